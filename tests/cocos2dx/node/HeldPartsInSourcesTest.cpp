// The loop test sees what a node holds apart from its children through its
// CCHeldPart members. This reads the engine's sources for every class that
// is a node or keeps parts, and finds the members that hold a node, a
// container or any object by hand (released in the class's code), which that
// test would not see: a class added later is read too.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without comments and string literals, so that neither is read as code.
std::string codeOf(const std::string& text) {
  std::string code;
  code.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      code += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      code += ' ';
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += "\"\"";
    } else {
      code += text[i];
    }
  }
  return code;
}

struct ClassInfo {
  std::vector<std::string> bases;
  std::string body;
  fs::path folder;
};

bool isWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The last name of a base clause ("public cocos2d::CCNode" -> "CCNode").
std::string baseName(const std::string& clause) {
  size_t end = clause.size();
  while (end > 0 && !isWord(clause[end - 1])) --end;
  size_t start = end;
  while (start > 0 && isWord(clause[start - 1])) --start;
  return clause.substr(start, end - start);
}

// The word that ends just before at, or "".
std::string wordBefore(const std::string& text, size_t at) {
  while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1])) != 0) --at;
  size_t start = at;
  while (start > 0 && isWord(text[start - 1])) --start;
  return text.substr(start, at - start);
}

// The word that starts at or after at (past spaces), and where it ends.
std::string wordAfter(const std::string& text, size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  const size_t start = at;
  while (at < text.size() && isWord(text[at])) ++at;
  return text.substr(start, at - start);
}

// Every class definition with bases in the header: name, bases and body.
void readClasses(const std::string& code, const fs::path& folder, std::map<std::string, ClassInfo>& classes) {
  for (const char* keyword : {"class", "struct"}) {
    const std::string token(keyword);
    for (size_t at = code.find(token); at != std::string::npos; at = code.find(token, at + 1)) {
      if ((at > 0 && isWord(code[at - 1])) || isWord(code[at + token.size()])) continue;
      size_t cursor = at + token.size();
      const std::string name = wordAfter(code, cursor);
      if (name.empty()) continue;
      size_t afterName = cursor;
      if (wordAfter(code, afterName) == "final") cursor = afterName;
      while (cursor < code.size() && std::isspace(static_cast<unsigned char>(code[cursor])) != 0) ++cursor;
      if (cursor >= code.size() || code[cursor] != ':' || code.compare(cursor, 2, "::") == 0) continue;
      const size_t open = code.find_first_of("{;", cursor);
      if (open == std::string::npos || code[open] != '{') continue;
      ClassInfo info;
      info.folder = folder;
      std::stringstream bases(code.substr(cursor + 1, open - cursor - 1));
      for (std::string clause; std::getline(bases, clause, ',');) info.bases.push_back(baseName(clause));
      int depth = 0;
      size_t close = open;
      for (; close < code.size(); ++close) {
        if (code[close] == '{') ++depth;
        if (code[close] == '}' && --depth == 0) break;
      }
      info.body = code.substr(open, close - open);
      classes[name] = info;
    }
  }
}

// The pointer members a class body declares ("CCNode* m_pStencil = nullptr;"),
// as type and name.
std::vector<std::pair<std::string, std::string>> pointerMembers(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> members;
  for (size_t star = body.find('*'); star != std::string::npos; star = body.find('*', star + 1)) {
    size_t cursor = star + 1;
    const std::string field = wordAfter(body, cursor);
    if (field.size() < 2 || field[0] != 'm' ||
        (field[1] != '_' && std::isupper(static_cast<unsigned char>(field[1])) == 0))
      continue;
    size_t next = cursor;
    while (next < body.size() && std::isspace(static_cast<unsigned char>(body[next])) != 0) ++next;
    if (next < body.size() && body[next] == '=') {
      ++next;
      if (wordAfter(body, next) != "nullptr") continue;
      while (next < body.size() && std::isspace(static_cast<unsigned char>(body[next])) != 0) ++next;
    }
    if (next >= body.size() || body[next] != ';') continue;
    members.emplace_back(wordBefore(body, star), field);
  }
  return members;
}

bool derivesFrom(const std::map<std::string, ClassInfo>& classes, const std::string& name, const std::string& base) {
  std::vector<std::string> pending{name};
  std::set<std::string> seen;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    if (current == base) return true;
    if (!seen.insert(current).second) continue;
    auto found = classes.find(current);
    if (found == classes.end()) continue;
    for (const std::string& parent : found->second.bases) pending.push_back(parent);
  }
  return false;
}

// Whether the code releases the member by hand (the sources are formatted:
// no spaces inside the calls).
bool releases(const std::string& code, const std::string& field) {
  for (const std::string& call : {"CC_SAFE_RELEASE(" + field + ")", "CC_SAFE_RELEASE_NULL(" + field + ")"}) {
    if (code.find(call) != std::string::npos) return true;
  }
  const std::string call = field + "->release()";
  for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    if (at == 0 || !isWord(code[at - 1])) return true;
  }
  return false;
}

TEST(HeldPartsInSources, EveryPartANodeOrPartHolderKeepsIsAHeldPart) {
  const char* root = std::getenv("VARNOWE_SOURCE_ROOT");
  ASSERT_NE(root, nullptr) << "VARNOWE_SOURCE_ROOT is not set: run through ctest";
  std::map<std::string, ClassInfo> classes;
  std::map<fs::path, std::vector<std::string>> sourcesByFolder;
  for (const char* library : {"cocos2dx", "extensions"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / library)) {
      if (!entry.is_regular_file()) continue;
      const std::string extension = entry.path().extension().string();
      if (extension == ".h") readClasses(codeOf(readFile(entry.path())), entry.path().parent_path(), classes);
      if (extension == ".cpp") sourcesByFolder[entry.path().parent_path()].push_back(codeOf(readFile(entry.path())));
    }
  }
  ASSERT_GT(classes.size(), 300u);
  ASSERT_TRUE(derivesFrom(classes, "CCClippingNode", "CCNode"));

  // What can be or hold a node: nodes, containers, any object, and the
  // classes that keep parts.
  auto holdsNodes = [&](const std::string& type) {
    return type == "CCObject" || derivesFrom(classes, type, "CCNode") || derivesFrom(classes, type, "CCArray") ||
           derivesFrom(classes, type, "CCDictionary") || derivesFrom(classes, type, "CCSet") ||
           derivesFrom(classes, type, "CCPartHolder");
  };
  // The children array, which the walk reads itself.
  const std::set<std::string> walkedAsChildren{"CCNode::m_pChildren"};

  std::vector<std::string> heldByHand;
  size_t read = 0;
  for (const auto& [name, info] : classes) {
    if (!derivesFrom(classes, name, "CCNode") && !derivesFrom(classes, name, "CCPartHolder")) continue;
    ++read;
    // The class's own code: its folder's sources that define its functions.
    std::vector<const std::string*> code;
    for (const std::string& source : sourcesByFolder[info.folder]) {
      if (source.find(name + "::") != std::string::npos) code.push_back(&source);
    }
    for (const auto& [type, field] : pointerMembers(info.body)) {
      if (!holdsNodes(type) || walkedAsChildren.count(name + "::" + field) != 0) continue;
      for (const std::string* source : code) {
        if (!releases(*source, field)) continue;
        heldByHand.push_back(name + "::" + field + " (" + type + ")");
        break;
      }
    }
  }
  EXPECT_GT(read, 100u) << "the nodes and part holders read";
  std::string list;
  for (const std::string& entry : heldByHand) list += "\n  " + entry;
  EXPECT_TRUE(heldByHand.empty()) << "held by hand, so the loop test does not see them; make each a CCHeldPart:"
                                  << list;
}

}  // namespace
