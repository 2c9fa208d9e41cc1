// The Lua API reference, docs/lua-api.md, against what it is made from: the
// reference the build writes from the packages, and a running Lua state.

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

std::string readFile(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr) {
    ADD_FAILURE() << variable << " is not set: run through ctest";
    return "";
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package changed without the reference, or the reference edited by hand:
// the committed copy is no longer what the build writes.
TEST(LuaApiReference, IsWhatThePackagesDeclare) {
  const std::string built = readFile("VARNOWE_LUA_API_BUILT");
  const std::string committed = readFile("VARNOWE_LUA_API_DOC");
  ASSERT_FALSE(built.empty());
  if (built == committed) return;
  std::istringstream builtLines(built), committedLines(committed);
  std::string fromBuild, fromDocs;
  int line = 1;
  while (std::getline(builtLines, fromBuild) && std::getline(committedLines, fromDocs) && fromBuild == fromDocs) ++line;
  ADD_FAILURE() << "docs/lua-api.md is not the reference the build wrote from the packages; from line " << line
                << ":\n  docs:  " << fromDocs << "\n  build: " << fromBuild
                << "\nBuild the target update_lua_api_reference to copy the build's reference to docs/.";
}

using Functions = std::map<std::string, std::set<std::string>>;  // class -> function names

// The reference's classes ("### Name") and the functions of their tables.
Functions referenceClasses(const std::string& markdown) {
  Functions classes;
  std::istringstream lines(markdown);
  std::string line, current;
  bool inFunctions = false;
  while (std::getline(lines, line)) {
    if (line.rfind("#", 0) == 0) {
      const bool isClass = line.rfind("### ", 0) == 0 && line.find(' ', 4) == std::string::npos;
      current = isClass ? line.substr(4) : "";
      if (isClass) classes[current];
      continue;
    }
    if (line.rfind("| function |", 0) == 0) inFunctions = true;
    if (line.rfind("|", 0) != 0) inFunctions = false;
    if (current.empty() || !inFunctions || line.rfind("| `", 0) != 0) continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    if (name[0] != '.') classes[current].insert(name);
  }
  return classes;
}

// Every class table of the state (a global, or a field of a global table such
// as dragonBones) with the functions of its own metatable.
Functions stateClasses(lua_State* L) {
  const char* walk = R"(
    local found = {}
    local function visit(tbl, prefix, depth)
      for name, value in pairs(tbl) do
        if type(name) == "string" and type(value) == "table" then
          if rawget(value, ".isclass") then
            local functions = {}
            for key, member in pairs(getmetatable(value)) do
              if type(key) == "string" and type(member) == "function" and not key:find("^__") and
                 not key:find("^%.") then
                functions[#functions + 1] = key
              end
            end
            found[#found + 1] = prefix .. name .. " " .. table.concat(functions, " ")
          elseif depth == 0 and name ~= "_G" and name ~= "package" then
            visit(value, prefix .. name .. ".", 1)
          end
        end
      end
    end
    visit(_G, "", 0)
    return table.concat(found, "\n"))";
  Functions classes;
  if (luaL_dostring(L, walk) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_settop(L, 0);
    return classes;
  }
  std::istringstream lines(lua_tostring(L, -1));
  lua_settop(L, 0);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, function;
    words >> name;
    std::set<std::string>& functions = classes[name];
    while (words >> function) functions.insert(function);
  }
  return classes;
}

using LuaApiReferenceState = BindingTest;

// Every class of the state and every function of its table is in the
// reference, and the reference lists nothing the state lacks: a class or
// function written by hand without its declaration fails here.
TEST_F(LuaApiReferenceState, ListsEveryClassAndFunctionOfTheLuaState) {
  const Functions reference = referenceClasses(readFile("VARNOWE_LUA_API_DOC"));
  const Functions state = stateClasses(L);
  ASSERT_FALSE(state.empty());
  for (const auto& [name, functions] : state) {
    const auto listed = reference.find(name);
    if (listed == reference.end()) {
      ADD_FAILURE() << "the class " << name << " is not in the reference";
      continue;
    }
    for (const std::string& function : functions)
      EXPECT_EQ(listed->second.count(function), 1u) << name << ":" << function << " is not in the reference";
    for (const std::string& function : listed->second)
      EXPECT_EQ(functions.count(function), 1u)
          << "the reference lists " << name << ":" << function << ", which the Lua state does not have";
  }
  for (const auto& [name, functions] : reference)
    EXPECT_EQ(state.count(name), 1u) << "the reference lists the class " << name << ", which the Lua state lacks";
}

}  // namespace
}  // namespace cocos2d::testing
