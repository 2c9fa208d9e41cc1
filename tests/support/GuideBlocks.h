#pragma once

// The fenced blocks of the documentation's pages, which the tests run or
// compare with what the engine does, so that the pages cannot drift from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace cocos2d::testing {

struct Block {
  std::string info;     // the word after the opening fence
  std::string text;     // the lines between the fences
  std::string section;  // the "## " heading it is under
  int line = 0;
};

// The blocks of a Markdown text; an indented fence (in a list item) counts,
// its indent taken off the block's lines.
inline std::vector<Block> fencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream lines(markdown);
  std::string line, section;
  Block* open = nullptr;
  size_t indent = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (open == nullptr && line.rfind("## ", 0) == 0) section = line.substr(3);
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 3, "```") == 0) {
      if (open == nullptr) {
        blocks.push_back(Block{line.substr(start + 3), "", section, number});
        open = &blocks.back();
        indent = start;
      } else {
        open = nullptr;
      }
    } else if (open != nullptr) {
      open->text += line.substr(std::min({indent, line.size(), line.find_first_not_of(' ')})) + "\n";
    }
  }
  EXPECT_EQ(open, nullptr) << "a fence is not closed";
  return blocks;
}

// The text of the one block of a section with the info word that holds a
// text; "" with a failure when there is none or more than one.
inline std::string blockHolding(const std::string& markdown, const std::string& section, const std::string& info,
                                const std::string& holding) {
  std::vector<std::string> found;
  for (const Block& block : fencedBlocks(markdown))
    if (block.section == section && block.info == info && block.text.find(holding) != std::string::npos)
      found.push_back(block.text);
  EXPECT_EQ(found.size(), 1u) << "blocks of " << info << " holding " << holding << " under " << section;
  return found.empty() ? std::string() : found.front();
}

// The anchors a Markdown page's headings get where it is shown: lower case,
// blanks as hyphens, other punctuation dropped, and "-1", "-2" after a
// repeated one; a line in a fenced block is no heading.
inline std::set<std::string> headingAnchors(const std::string& markdown) {
  std::set<std::string> anchors;
  std::istringstream lines(markdown);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 3, "```") == 0) fenced = !fenced;
    const size_t hashes = line.find_first_not_of('#');
    if (fenced || hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string anchor;
    for (char c : line.substr(hashes + 1)) {
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) || c == '_' || c == '-' || byte >= 0x80)
        anchor += static_cast<char>(std::tolower(byte));
      else if (c == ' ')
        anchor += '-';
    }
    std::string unique = anchor;
    for (int n = 1; anchors.count(unique) != 0; ++n) unique = anchor + "-" + std::to_string(n);
    anchors.insert(unique);
  }
  return anchors;
}

// The row of a class's function in the Lua API reference: its first row when
// the function has several forms; "" when there is none.
inline std::string referenceRow(const std::string& reference, const std::string& className,
                                const std::string& function) {
  std::istringstream lines(reference);
  std::string row;
  while (std::getline(lines, row) && row != "### " + className) {
  }
  while (std::getline(lines, row) && row.rfind("### ", 0) != 0)
    if (row.rfind("| `" + function + "` |", 0) == 0) return row;
  return "";
}

// A page's text with its lines run together, for words a paragraph wraps.
inline std::string inOneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The log without the prefix of its lines and the times print puts in front
// of what it prints, as the guide shows it.
inline std::string asTheGuideShowsIt(const std::string& log) {
  static const std::regex prefix(R"(^[A-Za-z0-9]+: (\[[0-9]+\.[0-9]+\] )?)");
  std::istringstream lines(log);
  std::string shown;
  for (std::string line; std::getline(lines, line);) shown += std::regex_replace(line, prefix, "") + "\n";
  return shown;
}

// A page's example with its first `from` made `to`; unchanged, with a failure,
// when the example no longer holds `from`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the example no longer holds " << from;
    return text;
  }
  return text.replace(at, from.size(), to);
}

}  // namespace cocos2d::testing
