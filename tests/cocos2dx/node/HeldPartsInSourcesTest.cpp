// The loop test sees what a node holds apart from its children through
// CCHeldPart members. This reads the engine's sources for every class a node
// can reach through what it keeps (nodes, part holders, the classes of their
// members, at any depth), and finds the members that hold by hand (released
// in the class's code) an object able to hold a node, which that test would
// not see: a class added later is read too.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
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

// A member that keeps an object: a pointer the class releases by hand, a
// container of pointers, or a CCHeldPart.
struct Member {
  std::string type;
  std::string field;
  bool heldPart;
  bool container = false;
};

// The statements at the top level of a class body ("{…}"), each without its
// initialiser's braces: function bodies and nested classes are left out.
std::vector<std::string> topLevelStatements(const std::string& body) {
  std::vector<std::string> statements;
  std::string current;
  for (size_t i = 1; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      int depth = 0;
      size_t close = i;
      for (; close < body.size(); ++close) {
        if (body[close] == '{') ++depth;
        if (body[close] == '}' && --depth == 0) break;
      }
      size_t next = close + 1;
      while (next < body.size() && std::isspace(static_cast<unsigned char>(body[next])) != 0) ++next;
      // A braced initialiser ends its statement; a body ends a function.
      if (next < body.size() && (body[next] == ';' || body[next] == ',')) {
        current += "{}";
      } else {
        current.clear();
      }
      i = close;
      continue;
    }
    if (c == ';') {
      statements.push_back(current);
      current.clear();
      continue;
    }
    if (c == ':' && (i + 1 >= body.size() || body[i + 1] != ':') && (i == 0 || body[i - 1] != ':')) {
      const std::string label = wordBefore(current, current.size());
      if (label == "public" || label == "protected" || label == "private") {
        current.clear();
        continue;
      }
    }
    current += c;
  }
  return statements;
}

// The text with every run of spaces made one space, trimmed.
std::string squeezed(const std::string& text) {
  std::string result;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += c;
    }
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// The type a standard container of pointers keeps ("std::vector<CCNode*>",
// "std::map<int, CCArray*>" -> the class pointed at), or "".
std::string pointedAtByContainer(const std::string& type) {
  static const char* const kContainers[] = {"vector",   "list", "deque",         "set",      "unordered_set",
                                            "multiset", "map",  "unordered_map", "multimap", "array"};
  const size_t open = type.find('<');
  if (open == std::string::npos || type.compare(0, 5, "std::") != 0) return "";
  const std::string kind = type.substr(5, open - 5);
  bool known = false;
  for (const char* container : kContainers) known = known || kind == container;
  if (!known) return "";
  const size_t star = type.find('*', open);
  if (star == std::string::npos) return "";
  return wordBefore(type, star);
}

// The data members a class body declares that point at objects, by type and
// however they are initialised ("CCNode* m_pStencil;", "= nullptr", "{nullptr}",
// "= NULL", "CCNode* m_pPair[2]", "std::vector<CCNode*> m_nodes"), as type and
// name.
std::vector<Member> pointerMembers(const std::string& body) {
  std::vector<Member> members;
  for (const std::string& statement : topLevelStatements(body)) {
    std::string declaration = squeezed(statement);
    size_t cursor = 0;
    const std::string first = wordAfter(declaration, cursor);
    if (first == "using" || first == "typedef" || first == "friend" || first == "static" || first == "enum" ||
        first == "class" || first == "struct" || first == "template")
      continue;
    // Its initialiser goes; a function declaration has a parameter list.
    const size_t initialiser = declaration.find_first_of("={");
    if (initialiser != std::string::npos) declaration.erase(initialiser);
    if (declaration.find('(') != std::string::npos) continue;
    const size_t bracket = declaration.find('[');
    if (bracket != std::string::npos) declaration.erase(bracket);
    declaration = squeezed(declaration);
    const std::string field = wordBefore(declaration, declaration.size());
    if (field.empty() || field.size() == declaration.size()) continue;
    std::string type = squeezed(declaration.substr(0, declaration.size() - field.size()));
    if (type.compare(0, 8, "mutable ") == 0) type.erase(0, 8);
    if (type.compare(0, 6, "const ") == 0) type.erase(0, 6);
    if (!type.empty() && type.back() == '*') {
      if (type.find("**") != std::string::npos) continue;
      while (!type.empty() && (type.back() == '*' || type.back() == ' ')) type.pop_back();
      members.push_back({wordBefore(type, type.size()), field, false});
      continue;
    }
    const std::string pointed = pointedAtByContainer(type);
    if (!pointed.empty()) members.push_back({pointed, field, false, true});
  }
  return members;
}

// The CCHeldPart members a class body declares ("CCHeldPart<CCNode> m_pStencil{…};").
std::vector<Member> heldPartMembers(const std::string& body) {
  static const std::string kHeldPart = "CCHeldPart<";
  std::vector<Member> members;
  for (size_t at = body.find(kHeldPart); at != std::string::npos; at = body.find(kHeldPart, at + 1)) {
    const size_t close = body.find('>', at);
    if (close == std::string::npos) break;
    size_t cursor = close + 1;
    const std::string field = wordAfter(body, cursor);
    if (field.size() > 2 && field[0] == 'm') members.push_back({wordBefore(body, close), field, true});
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
  for (const std::string& call : {"CC_SAFE_RELEASE(" + field + ")", "CC_SAFE_RELEASE_NULL(" + field + ")",
                                  "CC_SAFE_RELEASE(" + field + "[", "CC_SAFE_RELEASE_NULL(" + field + "["}) {
    if (code.find(call) != std::string::npos) return true;
  }
  const std::string call = field + "->release()";
  for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    if (at == 0 || !isWord(code[at - 1])) return true;
  }
  return false;
}

// The functions of the class that the code defines ("void CCNode::f() {…}"),
// each where a line begins (the sources are formatted), to the end of its body:
// a member initialiser's braces are followed by a comma or the body.
std::string definitionsOf(const std::string& code, const std::string& name) {
  std::string definitions;
  const std::string qualified = name + "::";
  for (size_t at = code.find(qualified); at != std::string::npos; at = code.find(qualified, at + 1)) {
    if (at > 0 && isWord(code[at - 1])) continue;
    const size_t lineStart = code.rfind('\n', at) == std::string::npos ? 0 : code.rfind('\n', at) + 1;
    if (std::isspace(static_cast<unsigned char>(code[lineStart])) != 0) continue;
    size_t end = code.find('{', at);
    while (end != std::string::npos) {
      int depth = 0;
      for (; end < code.size(); ++end) {
        if (code[end] == '{') ++depth;
        if (code[end] == '}' && --depth == 0) break;
      }
      size_t next = end + 1;
      while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next])) != 0) ++next;
      if (next >= code.size() || (code[next] != ',' && code[next] != '{')) break;
      end = next;
    }
    if (end == std::string::npos) break;
    definitions += code.substr(lineStart, end + 1 - lineStart) + "\n";
    at = end;
  }
  return definitions;
}

// The engine's classes as its sources declare them, with the members each
// keeps an object through.
class Sources {
 public:
  explicit Sources(const fs::path& root) {
    std::map<fs::path, std::vector<std::string>> sourcesByFolder;
    for (const char* library : {"cocos2dx", "extensions"}) {
      for (const auto& entry : fs::recursive_directory_iterator(root / library)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".h") readClasses(codeOf(readFile(entry.path())), entry.path().parent_path(), classes);
        if (extension == ".cpp") sourcesByFolder[entry.path().parent_path()].push_back(codeOf(readFile(entry.path())));
      }
    }
    for (const auto& [name, info] : classes) {
      std::string code;
      for (const std::string& source : sourcesByFolder[info.folder]) code += definitionsOf(source, name);
      auto releasedByHand = [&](const std::string& field) { return releases(code, field); };
      // A container of pointers keeps what it lists or only points at it:
      // the test asks which, of each.
      for (const Member& member : pointerMembers(info.body)) {
        if (member.container || releasedByHand(member.field)) keeps[name].push_back(member);
      }
      for (const Member& member : heldPartMembers(info.body)) {
        keeps[name].push_back(member);
        if (releasedByHand(member.field)) releasedTwice.push_back(name + "::" + member.field);
      }
    }
  }

  bool derives(const std::string& name, const std::string& base) const { return derivesFrom(classes, name, base); }

  // The classes whose objects can hold a node: nodes, containers, and every
  // class that keeps one of those or any object (a CCObject member), at any
  // depth; and their bases, as a pointer of a base's type may point at one of
  // them (a CCFiniteTimeAction* at a targeted action).
  std::set<std::string> holdingNodes() const {
    std::set<std::string> holding;
    for (const auto& [name, info] : classes) {
      for (const char* base : {"CCNode", "CCArray", "CCDictionary", "CCSet"}) {
        if (derives(name, base)) holding.insert(name);
      }
    }
    std::set<std::string> pointingAt;
    auto addBases = [&]() {
      std::vector<std::string> pending(holding.begin(), holding.end());
      while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!pointingAt.insert(name).second) continue;
        auto found = classes.find(name);
        if (found != classes.end())
          pending.insert(pending.end(), found->second.bases.begin(), found->second.bases.end());
      }
    };
    addBases();
    auto holds = [&](const std::string& type) { return type == "CCObject" || pointingAt.count(type) != 0; };
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [name, info] : classes) {
        if (holding.count(name) != 0) continue;
        bool keepsOne = false;
        for (const std::string& base : info.bases) keepsOne = keepsOne || holding.count(base) != 0;
        auto kept = keeps.find(name);
        for (size_t i = 0; kept != keeps.end() && i < kept->second.size(); ++i)
          keepsOne = keepsOne || holds(kept->second[i].type);
        if (keepsOne) grew = holding.insert(name).second || grew;
      }
      if (grew) addBases();
    }
    pointingAt.insert("CCObject");
    return pointingAt;
  }

  // The classes an object reached from a node can be of: nodes, part
  // holders, and the classes of what those keep, and of what that keeps in
  // turn, with their bases; but for the shared classes.
  std::set<std::string> reachedFromNodes(const std::set<std::string>& shared) const {
    std::vector<std::string> pending;
    for (const auto& [name, info] : classes) {
      if (derives(name, "CCNode") || derives(name, "CCPartHolder")) pending.push_back(name);
    }
    std::set<std::string> reached;
    while (!pending.empty()) {
      const std::string name = pending.back();
      pending.pop_back();
      if (shared.count(name) != 0 || !reached.insert(name).second) continue;
      auto found = classes.find(name);
      if (found != classes.end()) pending.insert(pending.end(), found->second.bases.begin(), found->second.bases.end());
      auto kept = keeps.find(name);
      if (kept == keeps.end()) continue;
      for (const Member& member : kept->second) pending.push_back(member.type);
    }
    return reached;
  }

  std::map<std::string, ClassInfo> classes;
  std::map<std::string, std::vector<Member>> keeps;
  // CCHeldPart members the code also releases by hand.
  std::vector<std::string> releasedTwice;
};

std::string listed(const std::vector<std::string>& entries) {
  std::string list;
  for (const std::string& entry : entries) list += "\n  " + entry;
  return list;
}

// Each way of writing a member that points at an object is read as one, by
// its type; functions, statics, values and nested classes are not.
TEST(HeldPartsInSources, MembersAreFoundByTypeHoweverInitialised) {
  const std::string body = codeOf(R"({
 public:
  CCNode* getTarget() const { return m_pTarget; }
  static CCNode* s_shared;
  struct Nested { CCNode* m_inner; };
 protected:
  CCNode* m_pBare;
  CCNode* m_pAssigned = nullptr;
  CCNode *m_pBraced{nullptr};
  CCAction* m_pOld = NULL;
  CCFiniteTimeAction* m_pPair[2] = {nullptr, nullptr};
  std::vector<CCNode*> m_nodes;
  std::map<int, CCArray*> m_arrays;
  std::unordered_set<CCObject*> kept_;
  CCHeldPart<CCNode> m_pPart{this, "part"};
  int m_count = 0;
  std::vector<int> m_numbers;
)");
  struct Case {
    const char* field;
    const char* type;
    bool container;
  };
  const Case expected[] = {{"m_pBare", "CCNode", false},
                           {"m_pAssigned", "CCNode", false},
                           {"m_pBraced", "CCNode", false},
                           {"m_pOld", "CCAction", false},
                           {"m_pPair", "CCFiniteTimeAction", false},
                           {"m_nodes", "CCNode", true},
                           {"m_arrays", "CCArray", true},
                           {"kept_", "CCObject", true}};
  const std::vector<Member> found = pointerMembers(body);
  ASSERT_EQ(found.size(), std::size(expected)) << [&] {
    std::string names;
    for (const Member& member : found) names += member.field + " ";
    return names;
  }();
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].field, expected[i].field);
    EXPECT_EQ(found[i].type, expected[i].type) << expected[i].field;
    EXPECT_EQ(found[i].container, expected[i].container) << expected[i].field;
  }
  EXPECT_TRUE(releases("CC_SAFE_RELEASE(m_pPair[0]);", "m_pPair"));
}

TEST(HeldPartsInSources, EveryObjectAPartCanHoldIsKeptAsAHeldPart) {
  const char* root = std::getenv("VARNOWE_SOURCE_ROOT");
  ASSERT_NE(root, nullptr) << "VARNOWE_SOURCE_ROOT is not set: run through ctest";
  const Sources sources{fs::path(root)};
  ASSERT_GT(sources.classes.size(), 300u);
  ASSERT_TRUE(sources.derives("CCClippingNode", "CCNode"));

  // The scheduler runs the timers of every node that names it: it holds what
  // it runs, its targets included, without being a part of any.
  const std::set<std::string> shared{"CCScheduler"};
  const std::set<std::string> holding = sources.holdingNodes();
  const std::set<std::string> reached = sources.reachedFromNodes(shared);
  // The children array, which the walk reads itself.
  const std::set<std::string> walkedAsChildren{"CCNode::m_pChildren"};
  // Members that point at objects without keeping them, each with the reason
  // nothing is held through it.
  const std::map<std::string, std::string> notOwning{
      {"RichText::m_elementLines", "filled and emptied within one layout"},
      {"CCParticleBatchNode::m_attachedSystems", "not retained: the systems are its children"},
      {"CCPhysicsWorld::m_stepping", "held for the length of one step only"},
      {"CCPhysicsWorld::m_knownBodies", "not retained: a look-up of the bodies its bodies array holds"},
      {"CCPhysicsWorld::m_debugNodes", "not retained: each debug node watches the world instead"},
      {"CCBAnimationManager::m_watchedNodes", "not retained: a link tells the manager when a node goes"},
      {"AnimationData::timelines", "records of a data file, which keep no node"},
      {"CCScriptEventDispatcher::scriptEventListeners", "records of listener handles, which scripts never get"},
      {"CCScene::m_touchableNodeSet", "not retained: a look-up of the nodes its touchable array holds"},
  };

  std::vector<std::string> heldByHand;
  for (const std::string& name : reached) {
    auto kept = sources.keeps.find(name);
    if (kept == sources.keeps.end()) continue;
    for (const Member& member : kept->second) {
      if (member.heldPart || holding.count(member.type) == 0 || shared.count(member.type) != 0) continue;
      if (walkedAsChildren.count(name + "::" + member.field) != 0) continue;
      if (notOwning.count(name + "::" + member.field) != 0) continue;
      heldByHand.push_back(name + "::" + member.field + " (" + member.type + ")");
    }
  }
  EXPECT_GT(reached.size(), 100u) << "the classes read";
  EXPECT_TRUE(heldByHand.empty()) << "held by hand, so the loop test does not see them; make each a CCHeldPart, or "
                                     "list it as keeping nothing, with the reason:"
                                  << listed(heldByHand);
  EXPECT_TRUE(sources.releasedTwice.empty())
      << "released by hand and by their CCHeldPart:" << listed(sources.releasedTwice);
}

}  // namespace
