#pragma once

// A log as a page shows it: the folder a run was in standing for the folder
// the page names, also where a line cut a long path to its end.

#include <regex>
#include <string>

#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::testing {

// The text with `shown` for each whole `folder` in it, and for the folder in
// each path under it that a line quoted cut to its last characters
// (ccQuoted, or ccShownName without the quotes): that path is cut anew as the
// same line names it in the folder shown, whole where it is short enough.
inline std::string withFolderShownAs(const std::string& text, const std::string& folder, const std::string& shown) {
  static const std::regex kCut(R"( \(the last ([0-9]+) of its [0-9]+ characters\))");
  std::string uncut;
  size_t copied = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), kCut), end; it != end; ++it) {
    const size_t marker = static_cast<size_t>(it->position());
    const bool quoted = marker > 0 && text[marker - 1] == '"';
    const size_t keptEnd = quoted ? marker - 1 : marker;
    const std::string preceding = text.substr(copied, keptEnd - copied);
    const size_t last = std::stoul((*it)[1]);
    const size_t count = ccUtf8CharacterCount(preceding);
    const size_t keptStart = copied + ccUtf8CharacterStart(preceding, count > last ? count - last : 0);
    const std::string before = quoted ? "...\"" : "...";
    if (keptStart < copied + before.size() || text.compare(keptStart - before.size(), before.size(), before) != 0)
      continue;
    const size_t start = keptStart - before.size();
    const std::string said = text.substr(start, marker + static_cast<size_t>(it->length()) - start);
    const std::string kept = text.substr(keptStart, keptEnd - keptStart);
    for (size_t split = 0; split <= kept.size() && split <= folder.size(); ++split) {
      if (folder.compare(folder.size() - split, split, kept, 0, split) != 0) continue;
      const std::string rest = kept.substr(split);
      if ((quoted ? ccQuoted(folder + rest) : ccShownName(folder + rest)) != said) continue;
      uncut += text.substr(copied, start - copied) + (quoted ? ccQuoted(shown + rest) : ccShownName(shown + rest));
      copied = start + said.size();
      break;
    }
  }
  uncut += text.substr(copied);
  for (size_t at = uncut.find(folder); !folder.empty() && at != std::string::npos;
       at = uncut.find(folder, at + shown.size()))
    uncut.replace(at, folder.size(), shown);
  return uncut;
}

}  // namespace cocos2d::testing
