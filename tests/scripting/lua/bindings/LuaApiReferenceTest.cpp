// The Lua API reference, docs/lua-api.md, against what it is made from: the
// reference the build writes from the packages and the listeners, and a
// running Lua state.

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "extensions/controls/CCScrollView.h"
#include "extensions/controls/CCTableView.h"
#include "extensions/native/CCNative.h"
#include "scripting/lua/bindings/LuaApiValues.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/delegates/LuaWebSocketHandlers.h"
#include "scripting/lua/modules/LuaPreloadedModules.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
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
  bool inListeners = false;
  while (std::getline(lines, line)) {
    // The listeners' and the preloaded modules' headings name no class.
    if (line.rfind("## ", 0) == 0) inListeners = line == "## Listeners" || line == "## Preloaded modules";
    if (line.rfind("#", 0) == 0) {
      const bool isClass = !inListeners && line.rfind("### ", 0) == 0 && line.find(' ', 4) == std::string::npos;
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

// What the reference's last column says frees what a class's new makes, and
// what the README says of delete and of new, against the running state.
TEST_F(LuaApiReferenceState, SaysWhatFreesWhatNewMakes) {
  const auto hasDelete = [&](const std::string& type) {
    return eval("(function() local mt = debug.getregistry()['" + type +
                "'] "
                "return mt ~= nil and rawget(mt, 'delete') ~= nil end)()") == "true";
  };
  const auto newIsCollected = [&](const std::string& type) {
    return eval("(function() local weak = setmetatable({" + type +
                ":new()}, {__mode = 'v'}) "
                "collectgarbage('collect') collectgarbage('collect') return next(weak) == nil end)()") == "true";
  };

  std::istringstream lines(readFile("VARNOWE_LUA_API_DOC"));
  std::string type;
  std::map<std::string, std::set<std::string>> notes;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("### ", 0) == 0) type = line.substr(4);
    if (line.rfind("| `new` |", 0) == 0) notes[type].insert(line.substr(line.rfind("| ", line.size() - 3) + 2));
  }
  ASSERT_GT(notes.size(), 20u);
  for (const auto& [name, said] : notes) {
    ASSERT_EQ(said.size(), 1u) << name << ": one note for every form of new";
    // What nil does for an argument of new follows what frees what it makes.
    std::string note = *said.begin();
    const size_t nils = note.find(", nil for ");
    if (nils != std::string::npos) note = note.substr(0, nils) + " |";
    std::string registered = name;
    for (size_t dot = registered.find('.'); dot != std::string::npos; dot = registered.find('.', dot))
      registered.replace(dot, 1, "::");
    // Written by hand: its own note says what it makes.
    if (note.find("written by hand") != std::string::npos || note.find("module table") != std::string::npos) continue;
    if (note == "owned by the script until `delete` |") {
      EXPECT_TRUE(hasDelete(registered)) << name;
    } else if (note == "freed by the Lua collector, as `new_local` (no `delete`) |") {
      EXPECT_FALSE(hasDelete(registered)) << name;
      EXPECT_TRUE(newIsCollected(name)) << name;
    } else if (note == "the script's reference, which its `release` or `delete` ends |") {
      EXPECT_TRUE(hasDelete(registered)) << name;
      EXPECT_EQ(eval(name + ".release ~= nil"), "true") << name;
    } else if (note == "the script's reference, which its `release` ends (no `delete`) |") {
      EXPECT_FALSE(hasDelete(registered)) << name;
      EXPECT_EQ(eval(name + ".release ~= nil"), "true") << name;
    } else if (note == "never freed by Lua (no `delete`) |") {
      EXPECT_FALSE(hasDelete(registered)) << name;
    } else {
      ADD_FAILURE() << name << ": " << note;
    }
  }

  // The value paragraph: which classes have delete, and whose new is collected.
  const std::string readme = readFile("VARNOWE_README");
  const auto namesIn = [&](const std::string& from, const std::string& to) {
    std::vector<std::string> names;
    const size_t start = readme.find(from);
    const size_t end = readme.find(to, start + from.size());
    EXPECT_NE(start, std::string::npos) << from;
    EXPECT_NE(end, std::string::npos) << to;
    if (start == std::string::npos || end == std::string::npos) return names;
    const std::string text = readme.substr(start + from.size(), end - start - from.size());
    for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', text.find('`', at + 1) + 1))
      names.push_back(text.substr(at + 1, text.find('`', at + 1) - at - 1));
    return names;
  };
  const std::vector<std::string> withDelete =
      namesIn("`delete` where its class has one (the colours, ", ": it empties");
  const std::vector<std::string> withoutDelete = namesIn("and a later use raises the self error", "have no `delete`");
  const std::vector<std::string> collected = namesIn("What `new` makes of ", ", which have no `delete`");
  EXPECT_FALSE(withDelete.empty() || withoutDelete.empty() || collected.empty());
  for (const char* colour : {"ccColor3B", "ccColor4B", "ccColor4F"}) EXPECT_TRUE(hasDelete(colour)) << colour;
  for (const std::string& name : withDelete) EXPECT_TRUE(hasDelete(name)) << name;
  for (const std::string& name : withoutDelete) EXPECT_FALSE(hasDelete(name)) << name;
  for (const std::string& name : collected) {
    EXPECT_FALSE(hasDelete(name)) << name;
    EXPECT_TRUE(newIsCollected(name)) << name;
  }
}

// Every constant the reference shows, with the value it shows: the rows of
// the constant tables and the "Constants:" lines of the listeners.
std::vector<std::pair<std::string, std::string>> referenceConstants(const std::string& markdown) {
  std::vector<std::pair<std::string, std::string>> constants;
  std::istringstream lines(markdown);
  bool inConstants = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| constant |", 0) == 0) {
      inConstants = true;
      continue;
    }
    if (line.rfind("|", 0) != 0) inConstants = false;
    if (inConstants && line.rfind("| `", 0) == 0) {
      const std::string name = line.substr(3, line.find('`', 3) - 3);
      const size_t cell = line.rfind("| ", line.size() - 3);
      std::string value = line.substr(cell + 2, line.size() - cell - 4);
      if (value.size() >= 2 && value.front() == '`' && value.back() == '`') value = value.substr(1, value.size() - 2);
      constants.emplace_back(name, value);
    }
    if (line.rfind("Constants: ", 0) == 0) {
      // "`NAME` = `VALUE`, ..."
      for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
        const size_t nameEnd = line.find('`', at + 1);
        const size_t valueStart = line.find("= `", nameEnd);
        if (nameEnd == std::string::npos || valueStart != nameEnd + 2) break;
        const size_t valueEnd = line.find('`', valueStart + 3);
        constants.emplace_back(line.substr(at + 1, nameEnd - at - 1),
                               line.substr(valueStart + 3, valueEnd - valueStart - 3));
        at = valueEnd + 1;
      }
    }
  }
  return constants;
}

// Constants declared without a value take the engine's: the reference shows
// what a running state holds, for every constant, and shows no constant the
// state lacks.
TEST_F(LuaApiReferenceState, GivesEveryConstantTheValueOfTheLuaState) {
  const auto constants = referenceConstants(readFile("VARNOWE_LUA_API_DOC"));
  ASSERT_GT(constants.size(), 300u);
  for (const auto& [name, shown] : constants) {
    const std::string value = luaApiValue(L, name);
    EXPECT_NE(value, "nil") << "the reference lists the constant " << name << ", which the Lua state lacks";
    EXPECT_EQ(shown, value) << name;
  }
  // The values the guide's readers ask for.
  const std::map<std::string, std::string> asked = {
      {"NODE_ENTER_FRAME_EVENT", "1"}, {"kResolutionShowAll", "2"}, {"CCControlEventValueChanged", "256"}};
  for (const auto& [name, value] : asked) {
    bool found = false;
    for (const auto& constant : constants) found = found || (constant.first == name && constant.second == value);
    EXPECT_TRUE(found) << name << " = " << value << " is not in the reference";
  }
}

// The anchors a Markdown renderer gives the reference's headings: lower case,
// only letters, digits, "_", "-" and spaces (as "-"); a repeat gets "-1", "-2".
std::set<std::string> referenceAnchors(const std::string& markdown) {
  std::set<std::string> anchors;
  std::map<std::string, int> counts;
  std::istringstream lines(markdown);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '#') continue;
    std::string anchor;
    for (char c : line.substr(line.find(' ') + 1)) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else if (c == ' ')
        anchor += '-';
    }
    const int seen = counts[anchor]++;
    anchors.insert(seen == 0 ? anchor : anchor + "-" + std::to_string(seen));
  }
  return anchors;
}

// The guide sends its readers to sections of the reference by anchor: each one
// is a heading there.
TEST(LuaApiReference, HasEverySectionTheGuideLinksTo) {
  const std::set<std::string> anchors = referenceAnchors(readFile("VARNOWE_LUA_API_DOC"));
  const std::string guide = readFile("VARNOWE_GUIDE");
  int links = 0;
  for (size_t at = guide.find("lua-api.md#"); at != std::string::npos; at = guide.find("lua-api.md#", at + 1)) {
    const size_t start = at + 11;
    const std::string anchor = guide.substr(start, guide.find(')', start) - start);
    EXPECT_EQ(anchors.count(anchor), 1u) << "the guide links to #" << anchor << ", which the reference lacks";
    ++links;
  }
  EXPECT_GE(links, 5);
}

// The paragraph on Lua's own libraries names only libraries and functions the
// engine's Lua state has, io and os among them, and its link to the guide
// lands on a heading there.
TEST_F(LuaApiReferenceState, NamesOnlyLuasOwnLibrariesAndFunctionsTheStateHas) {
  const std::string reference = readFile("VARNOWE_LUA_API_DOC");
  const size_t start = reference.find("Lua 5.1's own libraries are there");
  ASSERT_NE(start, std::string::npos);
  const std::string paragraph = reference.substr(start, reference.find("\n\n", start) - start);
  std::set<std::string> named;
  const std::regex name("`(io|os|string|table|math|debug|package)(\\.[a-z]+)?[`(]");
  for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), name), end; it != end; ++it)
    named.insert((*it)[1].str() + (*it)[2].str());
  for (const char* library : {"io", "os", "io.open", "os.time", "os.rename"})
    EXPECT_EQ(named.count(library), 1u) << library << " in:\n" << paragraph;
  for (const std::string& library : named) {
    const std::string kind = library.find('.') == std::string::npos ? "table" : "function";
    EXPECT_EQ(errorOf("assert(type(" + library + ") == '" + kind + "')"), "<no error>") << library;
  }
  const std::string link = "(writing-a-game.md#";
  const size_t at = paragraph.find(link);
  ASSERT_NE(at, std::string::npos);
  const std::string anchor = paragraph.substr(at + link.size(), paragraph.find(')', at) - at - link.size());
  EXPECT_EQ(headingAnchors(readFile("VARNOWE_GUIDE")).count(anchor), 1u) << anchor;
}

// Checks preloaded_modules.lua, loaded as `listed`, against the modules the
// state preloads; answers the problems, one a line.
const char* const kPreloadedModulesCheck = R"lua(
local listed = ...
local problems = {}
local function problem(text) problems[#problems + 1] = text end

-- A name with dots is a function of a table of the module.
local function lookUp(tbl, name)
  local value = tbl
  for part in name:gmatch("[^.]+") do
    if type(value) ~= "table" then return nil end
    value = value[part]
  end
  return value
end

-- Each function listed is one; with complete, every function of the table is
-- listed (its own fields, those not in `except`, without the metamethods).
local function compare(what, tbl, functions, complete, except)
  local names = {}
  for _, func in ipairs(functions) do
    names[func[1]] = true
    if type(lookUp(tbl, func[1])) ~= "function" then problem(what .. " has no function " .. func[1]) end
  end
  if not complete then return end
  for key, value in pairs(tbl) do
    if type(value) == "function" and not names[key] and not (except or {})[key] and not key:find("^__") then
      problem(what .. " has the function " .. key .. ", which is not listed")
    end
  end
end

local preloaded = {}
for name in pairs(package.preload) do preloaded[name] = true end
for _, module in ipairs(listed) do
  if not preloaded[module.name] then problem(module.name .. " is listed but not preloaded") end
  preloaded[module.name] = nil
  local before = {}
  if module.into then for key in pairs(_G[module.into]) do before[key] = true end end
  local ok, given = pcall(require, module.name)
  if not ok then
    problem(module.name .. " does not load: " .. tostring(given))
  elseif module.into then
    if given ~= true then problem(module.name .. " gives " .. tostring(given) .. ", not true") end
    compare(module.name .. " (in " .. module.into .. ")", _G[module.into], module.functions, module.complete, before)
  elseif type(given) ~= "table" then
    problem(module.name .. " gives a " .. type(given))
  else
    compare(module.name, given, module.functions, module.complete)
    for _, object in ipairs(module.objects or {}) do
      local made = assert(loadstring("local module = ... return " .. object.make))(given)
      local methods = getmetatable(made) and getmetatable(made).__index
      if type(methods) ~= "table" then
        problem(module.name .. ": " .. object.make .. " makes no object with functions")
      else
        compare(module.name .. ": " .. object.title, methods, object.functions, module.complete)
      end
    end
  end
end
for name in pairs(preloaded) do problem(name .. " is preloaded but not listed") end
table.sort(problems)
return table.concat(problems, "\n")
)lua";

// Every module the engine preloads is in the reference, each function listed
// is in the module `require` gives, and for the modules written here every
// function of their tables and their objects is listed. A state of its own:
// "pack" adds to the string table, which is checked from before its require.
TEST(LuaApiReference, ListsThePreloadedModulesAndTheirFunctions) {
  const char* path = std::getenv("VARNOWE_LUA_PRELOADED_MODULES");
  ASSERT_NE(path, nullptr) << "VARNOWE_LUA_PRELOADED_MODULES is not set: run through ctest";
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  registerPreloadedLuaModules(L);
  ASSERT_EQ(luaL_loadstring(L, kPreloadedModulesCheck), 0) << lua_tostring(L, -1);
  ASSERT_EQ(luaL_dofile(L, path), 0) << lua_tostring(L, -1);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_close(L);

  // The reference holds a section per module.
  const std::string reference = readFile("VARNOWE_LUA_API_DOC");
  for (const char* module : {"lsqlite3", "pack", "cjson", "zlib", "lfs", "socket", "socket.http", "mime", "ltn12"})
    EXPECT_NE(reference.find(std::string("\n### ") + module + "\n\n`require(\"" + module + "\")`"), std::string::npos)
        << module;
}

// The listener kinds of listeners.lua, loaded into the state as listenerKinds,
// and a recorder and a checker of what listeners receive.
const char* const kListenerCheck = R"(
received = {}
kinds = {}
for _, kind in ipairs(listenerKinds) do kinds[kind.key] = kind end

-- A listener that keeps its arguments under key and answers answer (called
-- with the arguments when it is a function).
function record(key, answer)
  return function(...)
    local calls = received[key] or {}
    received[key] = calls
    calls[#calls + 1] = {n = select('#', ...), ...}
    if type(answer) == 'function' then return answer(...) end
    return answer
  end
end

local basic = {number = true, string = true, boolean = true, table = true, userdata = true}

local function isA(value, className)
  local class = rawget(_G, className)
  if type(value) ~= 'userdata' or type(class) ~= 'table' then return false end
  local want, mt = getmetatable(class), getmetatable(value)
  while mt ~= nil and mt ~= want do mt = getmetatable(mt) end
  return mt ~= nil
end

local function check(value, listed, path)
  if value == nil then return not listed.optional and (path .. ' is missing') or nil end
  if basic[listed.type] then
    if type(value) ~= listed.type then return path .. ' is a ' .. type(value) .. ', not a ' .. listed.type end
  elseif not isA(value, listed.type) then
    return path .. ' is a ' .. tostring(tolua.type(value)) .. ', not a ' .. listed.type
  end
  if listed.values then
    local found = false
    for _, allowed in ipairs(listed.values) do found = found or allowed == value end
    if not found then return path .. ' is ' .. tostring(value) .. ', which is not listed' end
  end
  if listed.fields then
    local names = {}
    for _, field in ipairs(listed.fields) do
      names[field.name] = true
      local problem = check(value[field.name], field, path .. '.' .. field.name)
      if problem then return problem end
    end
    for name in pairs(value) do
      if not names[name] then return path .. ' has the field ' .. tostring(name) .. ', which is not listed' end
    end
  end
  if listed.entries then
    for name, entry in pairs(value) do
      local problem = check(entry, {type = 'table', fields = listed.entries}, path .. '[' .. tostring(name) .. ']')
      if problem then return problem end
    end
  end
end

-- Every call the kind's listeners got, against its listed arguments: "" when
-- they all match.
function conforms(key)
  local kind = kinds[key]
  if not kind then return 'listeners.lua has no kind ' .. key end
  local calls = received[key]
  if not calls then return 'no listener of ' .. key .. ' was called' end
  for i, arguments in ipairs(calls) do
    if arguments.n > #kind.arguments then
      return 'call ' .. i .. ' got ' .. arguments.n .. ' arguments, ' .. #kind.arguments .. ' are listed'
    end
    for j, listed in ipairs(kind.arguments) do
      local problem = check(arguments[j], listed, listed.name)
      if problem then return 'call ' .. i .. ': ' .. problem end
    end
  end
  return ''
end

-- The functions and constants each kind names that the state lacks.
function missingNames()
  local missing = {}
  for _, kind in ipairs(listenerKinds) do
    for _, name in ipairs(kind.functions) do
      local class, function_name = name:match('^(.*)%.([^.]+)$')
      local found
      if class then
        local ok, table = pcall(loadstring('return ' .. class))
        local mt = ok and type(table) == 'table' and getmetatable(table)
        found = mt and type(rawget(mt, function_name)) == 'function'
      else
        found = type(rawget(_G, name)) == 'function'
      end
      if not found then missing[#missing + 1] = kind.key .. ': ' .. name end
    end
    for _, name in ipairs(kind.constants or {}) do
      local ok, value = pcall(loadstring('return ' .. name))
      if not ok or value == nil then missing[#missing + 1] = kind.key .. ': ' .. name end
    end
  end
  return table.concat(missing, ', ')
end
)";

// drop(listener): a type-1 ball falls from y = 20 onto a type-2 floor whose
// top is at y = 5 while the listener hears their collisions; one second of
// steps later, "held" when the floor held the ball, "passed" when it fell
// through.
const char* const kDrop = R"(
function drop(listener)
  local world = CCPhysicsWorld:create(0, -100)
  local floor = world:createBoxBody(0, 200, 10)
  floor:setCollisionType(2)
  local ball = world:createCircleBody(1, 5)
  ball:setPosition(0, 20)
  ball:setCollisionType(1)
  world:addCollisionScriptListener(listener, 1, 2)
  for i = 1, 60 do world:step(1 / 60) end
  local y = ball:getPositionY()
  world:removeAllCollisionListeners()
  world:removeAllBodies()
  return y > 5 and 'held' or y < 0 and 'passed' or 'at ' .. y
end
)";

// A scene entered by hand over a 64 x 64 view, given to the scripts as
// `stage`, and one finger sent through the scene's own dispatch, the one the
// view's touches take: at (10, 20) from the view's top left, inside every
// node whose box covers the view (`cover(node)` in the scripts).
class TouchStage {
 public:
  explicit TouchStage(lua_State* L) : L_(L), scene_(CCScene::create()), touch_(new CCTouch()) {
    scene_->retain();
    scene_->onEnter();
    scene_->onEnterTransitionDidFinish();
    luaPushEngineObject(L, scene_, "CCScene");
    lua_setglobal(L, "stage");
    luaL_dostring(L, "function cover(node) node:setContentSize(CCSize(64, 64)) return node end");
    touch_->setTouchInfo(1, 10.0f, 20.0f);
  }
  ~TouchStage() {
    scene_->onExitTransitionDidStart();
    scene_->onExit();
    scene_->cleanup();
    scene_->release();
    touch_->release();
    luaL_dostring(L_, "stage = nil cover = nil");
  }
  TouchStage(const TouchStage&) = delete;
  TouchStage& operator=(const TouchStage&) = delete;

  // The phases in order, each a name of the touch listener's event.
  void send(std::initializer_list<const char*> phases) {
    CCSet* touches = CCSet::create();
    touches->addObject(touch_);
    for (const std::string phase : phases) {
      if (phase == "began") {
        // Candidates are tried in the order the last frame drew them.
        scene_->visit();
        scene_->ccTouchesBegan(touches, nullptr);
      } else if (phase == "moved") {
        scene_->ccTouchesMoved(touches, nullptr);
      } else if (phase == "ended") {
        scene_->ccTouchesEnded(touches, nullptr);
      } else if (phase == "cancelled") {
        scene_->ccTouchesCancelled(touches, nullptr);
      } else {
        ADD_FAILURE() << "no touch phase " << phase;
      }
    }
  }

 private:
  lua_State* L_;
  CCScene* scene_;
  CCTouch* touch_;
};

class LuaApiListeners : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 64, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    BindingTest::SetUp();
    const char* path = std::getenv("VARNOWE_LUA_LISTENERS");
    ASSERT_NE(path, nullptr) << "VARNOWE_LUA_LISTENERS is not set: run through ctest";
    ASSERT_EQ(luaL_dofile(L, path), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "listenerKinds");
    run(kListenerCheck);
  }

  void TearDown() override {
    BindingTest::TearDown();
    gl_.reset();
  }

  // Hands a C++ object to the scripts as a global.
  void give(const char* name, CCObject* object, const char* type) {
    luaPushEngineObject(L, object, type);
    lua_setglobal(L, name);
  }

  // How the engine's dispatch read the answer the Lua global `answer` gives,
  // for a kind whose listeners.lua lists answers: "yes", "no", or what it did
  // that is neither.
  std::string dispatchedAnswer(const std::string& key) {
    if (key == "physics") {
      // The answer to "begin", then to every "preSolve": both decide alike.
      const std::string begin = eval(
          "drop(function(phase) if phase == 'begin' then return answer() end "
          "return true end)");
      const std::string preSolve = eval(
          "drop(function(phase) if phase == 'preSolve' then return answer() end "
          "return true end)");
      if (begin != preSolve) return "begin: " + begin + ", preSolve: " + preSolve;
      return begin == "held" ? "yes" : begin == "passed" ? "no" : begin;
    }
    TouchStage stage(L);
    std::string result = "no dispatch for " + key;
    if (key == "touch") {
      // A touch taken goes on to the listener; one let go does not.
      run("heard = '' node = cover(CCNode:create()) stage:addChild(node) node:setTouchEnabled(true)\n"
          "node:addNodeEventListener(NODE_TOUCH_EVENT, function(e) heard = heard .. e.name .. ' ' "
          "return answer() end)");
      stage.send({"began", "moved", "ended"});
      const std::string heard = eval("heard");
      result = heard == "began moved ended " ? "yes" : heard == "began " ? "no" : "heard " + heard;
    } else if (key == "capture") {
      // The parent's capture listener answers each "began" with the answer and
      // every later event with a no, which nobody looks at: the touch goes on
      // to the node's own capture listener and the node, or reaches neither.
      run("heard = '' parent = cover(CCNode:create()) stage:addChild(parent)\n"
          "node = cover(CCNode:create()) parent:addChild(node) node:setTouchEnabled(true)\n"
          "parent:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, function(e) "
          "if e.name == 'began' then return answer() end return false end)\n"
          "node:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, function(e) heard = heard .. '(' .. e.name .. ') ' "
          "return true end)\n"
          "node:addNodeEventListener(NODE_TOUCH_EVENT, function(e) heard = heard .. e.name .. ' ' return true end)");
      stage.send({"began", "moved", "ended", "began", "cancelled"});
      const std::string heard = eval("heard");
      result = heard == "(began) began (moved) moved (ended) ended "
                        "(began) began (cancelled) cancelled "
                   ? "yes"
               : heard.empty() ? "no"
                               : "heard " + heard;
    }
    run("node = nil parent = nil");
    return result;
  }

  std::unique_ptr<HeadlessGL> gl_;
};

// A kind names only functions and constants scripts have: what the reference
// tells to call is there to be called.
TEST_F(LuaApiListeners, NameFunctionsAndConstantsTheLuaStateHas) {
  EXPECT_EQ(eval("#listenerKinds > 20"), "true");
  EXPECT_EQ(eval("missingNames()"), "");
}

// The engine's own dispatch calls a recording listener of each kind; what the
// listener receives is checked against the arguments listeners.lua lists: their
// count, types, listed values and every field of a table, none left unlisted.
TEST_F(LuaApiListeners, ReceiveWhatTheReferenceLists) {
  // Node, frame, touch and capture listeners, through the engine's pushers.
  CCNode* node = CCNode::create();
  give("node", node, "CCNode");
  run("node:addNodeEventListener(NODE_EVENT, record('node'))\n"
      "node:addNodeEventListener(NODE_ENTER_FRAME_EVENT, record('frame'))\n"
      "node:addNodeEventListener(NODE_TOUCH_EVENT, record('touch', true))\n"
      "node:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, record('capture', true))");
  for (int kind = 0; kind < 5; ++kind) engine->dispatchNodeEvent(node, kind);
  engine->dispatchEnterFrame(node, 0.25f);
  CCTouch* touch = new CCTouch();
  touch->setTouchInfo(3, 10.0f, 20.0f);
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(engine->dispatchNodeTouch(node, kind, touch, 0), 1);
    EXPECT_EQ(engine->dispatchNodeTouch(node, kind, touch, 1), 1);
  }
  CCNode* many = CCNode::create();
  many->setTouchMode(kCCTouchesAllAtOnce);
  give("many", many, "CCNode");
  run("many:addNodeEventListener(NODE_TOUCH_EVENT, record('touches'))\n"
      "many:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, record('touches'))");
  CCTouch* second = new CCTouch();
  second->setTouchInfo(5, 30.0f, 40.0f);
  CCSet* touches = CCSet::create();
  touches->addObject(touch);
  touches->addObject(second);
  for (int kind = 0; kind < 6; ++kind) {
    engine->dispatchNodeTouches(many, kind, touches, 0);
    engine->dispatchNodeTouches(many, kind, touches, 1);
  }
  touch->release();
  second->release();

  // Menu items, keys and the accelerometer.
  run("item = CCMenuItem:create()\n"
      "item:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, record('menu'))\n"
      "item:activate()");
  CCLayer* layer = CCLayer::create();
  give("layer", layer, "CCLayer");
  run("layer:addNodeEventListener(KEYPAD_EVENT, record('keypad'))\n"
      "layer:addNodeEventListener(ACCELERATE_EVENT, record('accelerometer'))");
  engine->dispatchKeypadEvent(layer, kTypeBackClicked);
  engine->dispatchKeypadEvent(layer, kTypeMenuClicked);
  CCAcceleration sample;
  sample.x = 0.5;
  sample.timestamp = 3;
  engine->dispatchAccelerometerEvent(layer, &sample);

  // Scheduled functions, call-function actions and notifications.
  auto* scheduler = new CCScheduler();
  give("scheduler", scheduler, "CCScheduler");
  run("entry = scheduler:scheduleScriptFunc(record('schedule'), 0, false)");
  // The first tick starts the timer; the calls come with the ticks after it.
  for (int tick = 0; tick < 3; ++tick) scheduler->update(0.5f);
  run("scheduler:unscheduleScriptEntry(entry)");
  scheduler->update(0.5f);
  CCCallFunc* call = CCCallFunc::create(handler("record('callfunc')"));
  CCCallFuncN* callN = CCCallFuncN::create(handler("record('callfunc')"));
  call->startWithTarget(node);
  call->execute();
  callN->startWithTarget(node);
  callN->execute();
  run("local center = CCNotificationCenter:sharedNotificationCenter()\n"
      "center:registerScriptObserver(node, record('notification'), 'game.over')\n"
      "center:registerScriptObserver(layer, record('notification'), 'game.over')\n"
      "center:postNotification('game.over')\n"
      "center:postNotification('game.over', layer)\n"
      "center:unregisterScriptObserver(node, 'game.over')\n"
      "center:unregisterScriptObserver(layer, 'game.over')");

  // Controls, scroll and table views.
  run("button = CCControlButton:create()\n"
      "button:addHandleOfControlEvent(record('control'), CCControlEventValueChanged)\n"
      "button:sendActionsForControlEvents(CCControlEventValueChanged)");
  extension::CCScrollView* view = extension::CCScrollView::create(CCSize(100, 100));
  give("view", view, "CCScrollView");
  run("view:registerScriptHandler(record('scrollview'), CCScrollView.kScrollViewScroll)");
  view->setContentOffset(CCPoint(5, 5), false);
  extension::CCTableView* table = extension::CCTableView::create(nullptr, CCSize(320, 480));
  give("tableView", table, "CCTableView");
  run("tableView:registerScriptHandler(record('tableview'), CCTableView.kTableViewScroll)\n"
      "tableView:registerScriptHandler(record('tableview'), CCTableView.kTableCellTouched)\n"
      "tableView:setDataSource()\n"
      "tableView:registerScriptHandler(record('tablesource', 3), CCTableView.kNumberOfCellsInTableView)\n"
      "tableView:registerScriptHandler(record('tablesource', function() return 40, 320 end), "
      "CCTableView.kTableCellSizeForIndex)\n"
      "tableView:registerScriptHandler(record('tablesource', function() return CCTableViewCell:new() end), "
      "CCTableView.kTableCellSizeAtIndex)");
  auto* cell = new extension::CCTableViewCell();
  table->getDelegate()->scrollViewDidScroll(table);
  table->getDelegate()->tableCellTouched(table, cell);
  cell->release();
  extension::CCTableViewDataSource* source = table->getDataSource();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->numberOfCellsInTableView(table), 3u);
  const CCSize size = source->tableCellSizeForIndex(table, 2);
  EXPECT_EQ(size.width, 320) << "the listed answer is the height, then the width";
  EXPECT_EQ(size.height, 40);
  EXPECT_NE(source->tableCellForIndex(table, 2), nullptr);

  // WebSocket events, a native alert and the trigger configuration.
  {
    // A socket whose URL never connects: only these calls reach its listeners.
    run("socket = WebSocket:create('ws://127.0.0.1:0/')\n"
        "for _, kind in ipairs({kWebSocketScriptHandlerOpen, kWebSocketScriptHandlerMessage, "
        "kWebSocketScriptHandlerClose, kWebSocketScriptHandlerError}) do\n"
        "  socket:registerScriptHandler(record('websocket'), kind)\n"
        "end");
    lua_getglobal(L, "socket");
    LuaWebSocketHandlers socket(L, tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    socket.onOpen();
    socket.onMessage("hi", 2, false);
    const char bytes[] = {'a', '\0', 'b'};
    socket.onMessage(bytes, 3, true);
    socket.onError(1);
    socket.onClose();
    run("socket = nil");
  }
  run("CCNative:createAlert('Quit?', 'The run is lost.', 'Stay')\n"
      "CCNative:addAlertButton('Quit')\n"
      "CCNative:showAlert(record('alert'))");
  EXPECT_TRUE(extra::CCNativeIOS::sharedInstance()->clickButton(1));
  run("__onParseConfig = record('config', true)");
  EXPECT_TRUE(engine->parseConfigText(1, "{}"));
  run("__onParseConfig = nil");
  run(kDrop);
  run("drop(record('physics', true))");

  const std::set<std::string> dispatched = {"node",         "frame",   "touch",         "capture",   "touches",
                                            "menu",         "keypad",  "accelerometer", "schedule",  "callfunc",
                                            "notification", "control", "scrollview",    "tableview", "tablesource",
                                            "websocket",    "alert",   "config",        "physics"};
  for (const std::string& key : dispatched) EXPECT_EQ(eval("conforms('" + key + "')"), "") << key;
  EXPECT_EQ(eval("#received.node .. ' ' .. #received.schedule .. ' ' .. #received.notification"), "5 2 4");
  EXPECT_EQ(eval("received.alert[1][1].buttonIndex"), "2") << "the added button, after the cancel button";

  // Kinds whose events need a server, files or a running world are checked by
  // their names alone; a kind added to listeners.lua is placed in one list or
  // the other.
  const std::set<std::string> namedOnly = {
      "editbox", "widget", "armature-movement", "armature-frame", "armature-load",   "timeline",
      "http",    "assets", "texture",           "dragonbones",    "dragonbones-load"};
  std::istringstream keys(
      eval("(function() local keys = {} for _, kind in ipairs(listenerKinds) do "
           "keys[#keys + 1] = kind.key end return table.concat(keys, ' ') end)()"));
  for (std::string key; keys >> key;)
    EXPECT_TRUE(dispatched.count(key) + namedOnly.count(key) == 1) << key << " is checked in neither way";

  scheduler->release();
  CCNotificationCenter::purgeNotificationCenter();
}

// Every answer a kind lists as a yes is taken as one by the engine's dispatch,
// and every answer it lists as a no is not: the reference's text on answers is
// made from those lists.
TEST_F(LuaApiListeners, AnswerAsTheReferenceSays) {
  run(kDrop);
  std::istringstream keys(
      eval("(function() local keys = {} for _, kind in ipairs(listenerKinds) do "
           "if kind.answers then keys[#keys + 1] = kind.key end end return table.concat(keys, ' ') end)()"));
  std::set<std::string> answering;
  for (std::string key; keys >> key;) answering.insert(key);
  EXPECT_EQ(answering, (std::set<std::string>{"touch", "capture", "physics"}))
      << "a kind that lists answers gets its dispatch here";
  for (const std::string& key : answering) {
    for (const char* side : {"yes", "no"}) {
      const int count = std::stoi(eval("#kinds['" + key + "'].answers." + side));
      ASSERT_GT(count, 0) << key << " " << side;
      for (int i = 1; i <= count; ++i) {
        const std::string source = eval("kinds['" + key + "'].answers." + side + "[" + std::to_string(i) + "]");
        lua_pushstring(L, source.c_str());
        lua_setglobal(L, "answerSource");
        run("answer = assert(loadstring('return function() return ' .. answerSource .. ' end'))()");
        EXPECT_EQ(dispatchedAnswer(key), side) << key << " answering `" << source << "`";
      }
    }
  }
}

// Two nodes under the finger: the one drawn on top ends the search when it
// swallows touches, whatever its listener answers to "began", unless its
// capture listener declined the touch; the one below hears the touch
// otherwise.
TEST_F(LuaApiListeners, ASwallowingNodeEndsTheSearchUnlessItsCaptureDeclined) {
  struct Case {
    bool swallows;
    const char* touchAnswer;
    const char* captureAnswer;
    const char* heard;
  };
  const Case cases[] = {
      {true, "true", "true", "top "},     {true, "false", "true", "top "},       {true, "true", "false", "below "},
      {true, "false", "false", "below "}, {false, "true", "true", "top below "}, {false, "false", "true", "top below "},
  };
  for (const Case& c : cases) {
    TouchStage stage(L);
    run(std::string("heard = ''\n"
                    "local function listen(node, name, answer) node:setTouchEnabled(true) "
                    "node:addNodeEventListener(NODE_TOUCH_EVENT, function(e) "
                    "if e.name == 'began' then heard = heard .. name .. ' ' end return answer end) end\n"
                    "below = cover(CCNode:create()) stage:addChild(below) listen(below, 'below', true)\n"
                    "top = cover(CCNode:create()) stage:addChild(top) listen(top, 'top', ") +
        c.touchAnswer + ")\ntop:setTouchSwallowEnabled(" + (c.swallows ? "true" : "false") +
        ")\ntop:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, function() return " + c.captureAnswer + " end)");
    stage.send({"began", "ended"});
    EXPECT_EQ(eval("heard"), c.heard) << "swallows " << c.swallows << ", touch answers " << c.touchAnswer
                                      << ", capture answers " << c.captureAnswer;
    run("below = nil top = nil");
  }
}

// Each observer of a name runs its own listener, once per posting, in the
// order the observers were registered; a target registered again under the
// same name keeps its first listener.
TEST_F(LuaApiListeners, NotificationObserversRunTheirOwnListeners) {
  CCNode* first = CCNode::create();
  CCNode* second = CCNode::create();
  CCNode* other = CCNode::create();
  give("first", first, "CCNode");
  give("second", second, "CCNode");
  give("other", other, "CCNode");
  run("heard = ''\n"
      "local function hear(mark) return function(name) heard = heard .. mark .. name .. ' ' end end\n"
      "center = CCNotificationCenter:sharedNotificationCenter()\n"
      "center:registerScriptObserver(first, hear('1:'), 'game.over')\n"
      "center:registerScriptObserver(second, hear('2:'), 'game.over')\n"
      "center:registerScriptObserver(other, hear('3:'), 'game.won')\n"
      "center:registerScriptObserver(first, hear('again:'), 'game.over')\n"
      "center:postNotification('game.over')\n"
      "center:postNotification('game.over', first)");
  EXPECT_EQ(eval("heard"), "1:game.over 2:game.over 1:game.over 2:game.over ");
  run("heard = '' center:unregisterScriptObserver(first, 'game.over') center:postNotification('game.over')");
  EXPECT_EQ(eval("heard"), "2:game.over ");
  run("heard = '' center:postNotification('game.won')");
  EXPECT_EQ(eval("heard"), "3:game.won ");
  CCNotificationCenter::purgeNotificationCenter();
}

}  // namespace
}  // namespace cocos2d::testing
