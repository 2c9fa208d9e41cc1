// The bound API under hostile scripts: the input's bytes choose a sequence of
// calls of bound class functions and field accesses, on every class table of
// every binding module, with arguments from a pool that holds nil, wrong
// types, NaN, infinities, huge and negative numbers, long strings, resource
// names, deleted values and the results of earlier calls; methods get live
// objects of their class, made by the class's own makers where the pool has
// none. Collections are forced and frames run between calls. Every call is
// protected: a Lua error is an answer, a crash or a sanitizer report is a
// finding.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/native/CCNative.h"
#include "fuzz/FuzzSupport.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

// Scripts may name any host: every look-up answers loopback and every
// connection elsewhere is refused, so that requests and sockets run their
// whole course without reaching outside the machine.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  // RTLD_NEXT asks for the next definition after this one in the search order, which is the
  // system's own; calling getaddrinfo by name here would only come back to this function. The
  // static makes the search happen once, on the first call.
  static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  // With nothing to forward to, the caller sees an ordinary look-up failure instead of a jump
  // through a null pointer.
  if (next == nullptr) return EAI_FAIL;
  if (node != nullptr) node = hints != nullptr && hints->ai_family == AF_INET6 ? "::1" : "127.0.0.1";
  return next(node, service, hints, result);
}

namespace {

// Decides for both connect and sendto whether a call may go on. The address must really have the
// layout its family field announces, since the casts below rely on that field alone.
bool isLoopback(const struct sockaddr* address) {
  // sendto on a connected socket may pass no address; the peer was settled earlier, so there is
  // nothing to judge here.
  if (address == nullptr) return true;
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) {
    const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&ip) || (IN6_IS_ADDR_V4MAPPED(&ip) && ip.s6_addr[12] == 127);
  }
  // Other families, such as local sockets named by a path, hold no IP address to compare and are
  // let through.
  return true;
}

}  // namespace

// Takes the place of the system's connect for this program and forwards only addresses that
// isLoopback accepts. A refused call looks like a network without a route, -1 with errno set, so
// the calling code takes its usual error path.
extern "C" int connect(int socket, const struct sockaddr* address, socklen_t length) {
  using Connect = int (*)(int, const struct sockaddr*, socklen_t);
  static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  if (next == nullptr || !isLoopback(address)) {
    errno = ENETUNREACH;
    return -1;
  }
  return next(socket, address, length);
}

// A datagram socket can send to an address without ever calling connect, so the check there does
// not cover it and is repeated here. A refused call sends nothing and reports the same error as
// connect does.
extern "C" ssize_t sendto(int socket, const void* data, size_t size, int flags, const struct sockaddr* address,
                          socklen_t length) {
  using Send = ssize_t (*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
  static const auto next = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "sendto"));
  if (next == nullptr || !isLoopback(address)) {
    errno = ENETUNREACH;
    return -1;
  }
  // The system's result is handed back as it is: the number of bytes sent, or -1 with errno
  // already set.
  return next(socket, data, size, flags, address, length);
}

namespace {

// Loaded once: the class tables are listed before any call runs, so that the
// same input makes the same calls however many inputs ran before it (the
// binding runtime copies inherited methods into class tables as they are
// used, and lists only those in ".inherited"). Returns the function that runs
// one input.
//
// Calls that end the run or hand scripts the engine's reference counts are
// left out (by name, or as Class.name): a script may end the director,
// release() twice frees an object by design, and what new() makes is the
// script's to delete (new_local's is collected).
const char kDriver[] = R"lua(
local skipped, frame, resources, transcriptPath = ...
local registry = debug.getregistry()
local supers = registry.tolua_super

-- Every class table of every binding module: the runtime marks them
-- ".isclass", in the global table or in a module's namespace table.
local classes = {}
local function collect(space, prefix, depth, seen)
  seen[space] = true
  for key, value in pairs(space) do
    if type(key) == "string" and type(value) == "table" and not seen[value] then
      if rawget(value, ".isclass") then
        classes[#classes + 1] = {name = prefix .. key, class = value}
      elseif depth < 3 and value ~= package then
        collect(value, prefix .. key .. ".", depth + 1, seen)
      end
    end
  end
end
collect(_G, "", 1, {})
table.sort(classes, function(a, b) return a.name < b.name end)

local function isMaker(name)
  return name == "create" or name == "new_local" or name == "getInstance" or
         name:match("^create") ~= nil or name:match("^share") ~= nil
end

for _, entry in ipairs(classes) do
  local class = entry.class
  local meta = getmetatable(class)
  entry.type = registry[meta]
  local inherited = rawget(meta, ".inherited") or {}
  local list, seen = {}, {}
  for _, source in ipairs({class, meta}) do
    for key, value in pairs(source) do
      if type(key) == "string" and type(value) == "function" and not skipped[key] and not seen[key] and
         not skipped[entry.name .. "." .. key] and not inherited[key] and key:sub(1, 1) ~= "." and
         key:sub(1, 2) ~= "__" then
        seen[key] = true
        list[#list + 1] = key
      end
    end
  end
  table.sort(list)
  local makers = {}
  for _, key in ipairs(list) do
    if isMaker(key) then makers[#makers + 1] = key end
  end
  local fields = {}
  for key in pairs(rawget(meta, ".get") or {}) do
    if type(key) == "string" then fields[#fields + 1] = key end
  end
  table.sort(fields)
  entry.methods, entry.makers, entry.fields = list, makers, fields
end

-- Each class's table by type name, and the classes derived from it, so that
-- an object of an abstract class can be made by a maker of a derived one.
local byType, derived = {}, {}
for _, entry in ipairs(classes) do
  if entry.type then byType[entry.type] = entry end
end
for _, entry in ipairs(classes) do
  for base in pairs(supers[getmetatable(entry.class)] or {}) do
    if type(base) == "string" and base ~= entry.type then
      derived[base] = derived[base] or {}
      table.insert(derived[base], entry)
    end
  end
end

local function isa(value, typeName)
  if type(value) ~= "userdata" or typeName == nil then return false end
  local name = tolua.type(value)
  if name == typeName then return true end
  local meta = registry[name]
  local bases = meta and supers[meta]
  return bases ~= nil and bases[typeName] == true
end

-- The objects every input starts with, as code (the transcript repeats it):
-- plain values, then objects made from the resources, so that the pool holds
-- loaded sprites, fonts, maps, particles, armatures of both runtimes, widget
-- trees and scenes, and their getters reach the objects only they hand out.
-- The armature file is loaded once: loading it again replaces the data that
-- live armatures use.
local objectCode = {
  "ccp(3, 4)", "CCRect(1, 2, 3, 4)", "CCSize(5, 6)", "ccc3(1, 2, 3)", "CCNode:create()", "CCScene:create()",
  "CCDirector:sharedDirector()", "CCDirector:sharedDirector():getRunningScene()",
}
local starterCode = {
  "CCSprite:create('sprite.png')",
  "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile('sheet.plist') " ..
    "return CCSprite:createWithSpriteFrameName('plain.png')",
  "CCLabelBMFont:create('AB', 'font.fnt')",
  "CCTMXTiledMap:create('map.tmx')",
  "CCParticleSystemQuad:create('particle.plist')",
  "CCArmature:create('hero')",
  "CCDragonBones:createByFiles('hero/skeleton.xml', 'hero/texture.xml', 'hero', 'idle', 'hero', 'hero')",
  "GUIReader:shareReader():widgetFromJsonFile('widget.json')",
  "SceneReader:sharedSceneReader():createNodeWithSceneFile('scene.json')",
  "local proxy = CCBProxy:create() return proxy:readCCBFromFile('scene.ccbi', proxy:createCCBReader(), false)",
}
local loadArmature = "CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo('armature.ExportJson')"
local armatureLoaded = false
local function chunk(code)
  return assert(loadstring(code:find("return") and code or "return " .. code))
end
local objectMakers, starters = {}, {}
for i, code in ipairs(objectCode) do objectMakers[i] = chunk(code) end
for i, code in ipairs(starterCode) do starters[i] = chunk(code) end

local numbers = {0, 1, -1, 2 ^ 31, -2 ^ 31 - 1, 1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, 0.5, 3, 100}
local strings = {"", "x", string.rep("a", 300)}
for _, name in ipairs(resources) do strings[#strings + 1] = name end
local slots = 128

-- With a transcript file, every call is written as a Lua script for the
-- player, a frame per step: the calls that succeeded, and ("--?") each call
-- as it starts, so that the one that crashes is the last line.
local transcript = transcriptPath and assert(io.open(transcriptPath, "w"))
local named = setmetatable({}, {__mode = "k"})
local function literal(value)
  local kind = type(value)
  if kind == "number" then
    if value ~= value then return "0/0" end
    if value == 1 / 0 then return "1/0" end
    if value == -1 / 0 then return "-1/0" end
    return string.format("%.17g", value)
  elseif kind == "string" then
    if #value > 40 and value == string.rep(value:sub(1, 1), #value) then
      return string.format("string.rep(%q, %d)", value:sub(1, 1), #value)
    end
    return string.format("%q", value)
  elseif kind == "nil" or kind == "boolean" then
    return tostring(value)
  end
  return named[value] or "nil --[[unnamed " .. kind .. "]]"
end
local function write(line)
  if transcript then
    transcript:write(line, "\n")
    transcript:flush()
  end
end

return function(input)
  local position = 0
  local function nextByte()
    position = position + 1
    return input:byte(position)
  end

  write("local director = CCDirector:sharedDirector()\n" ..
        "if director:getRunningScene() == nil then director:runWithScene(CCScene:create()) end\n" ..
        "r, steps = {}, {}\nsteps[1] = function()\ndeleted = ccc3(1, 2, 3)\ndeleted:delete()")
  local deleted = ccc3(1, 2, 3)
  deleted:delete()
  named[deleted] = "deleted"
  local pool = {nil, true, false, {}, function() end, deleted}
  named[pool[4]], named[pool[5]] = "{}", "function() end"
  for _, value in ipairs(numbers) do pool[#pool + 1] = value end
  for _, value in ipairs(strings) do pool[#pool + 1] = value end
  for i, make in ipairs(objectMakers) do
    local value = make()
    pool[#pool + 1] = value
    named[value] = "o" .. i
    write("o" .. i .. " = (function() return " .. objectCode[i] .. " end)()")
  end
  local point, node = pool[#pool - 7], pool[#pool - 4]

  -- On a stage in the running scene, so that they live and are drawn until
  -- the input ends (or a call takes them away).
  local stage = CCNode:create()
  CCDirector:sharedDirector():getRunningScene():addChild(stage)
  write("stage = CCNode:create()\nCCDirector:sharedDirector():getRunningScene():addChild(stage)")
  if not armatureLoaded then
    armatureLoaded = true
    pcall(chunk(loadArmature))
  end
  write(loadArmature)
  for i, starter in ipairs(starters) do
    local ok, made = pcall(starter)
    if ok and made ~= nil then
      pool[#pool + 1] = made
      pcall(stage.addChild, stage, made)
      named[made] = "s" .. i
      write("s" .. i .. " = (function() " .. (starterCode[i]:find("return") and "" or "return ") ..
            starterCode[i] .. " end)()\nstage:addChild(s" .. i .. ")")
    end
  end
  local fixed = #pool
  local stored = 0
  local results = 0

  local function pick()
    return pool[(nextByte() or 0) % slots + 1]
  end
  local function keep(value)
    stored = stored % (slots - fixed) + 1
    pool[fixed + stored] = value
  end
  local function pickClass()
    local high, low = nextByte() or 0, nextByte() or 0
    return classes[(high * 256 + low) % #classes + 1]
  end

  -- A call whose arguments the binding refuses is repaired from its answer
  -- ("argument #3 is 'string'; 'CCNode' expected.") a few times: a value of
  -- the expected kind replaces the refused one, a missing one is added, a
  -- surplus one dropped. The values cycle, so an input still makes the same
  -- calls every time; the fuzzer keeps its hold on the first choice.
  local repairs = 0
  local making = {}
  local unmade = {}
  local liveObject

  -- Makers get plain values (they refuse hostile ones, and an object is what
  -- is wanted of them); other calls get the hostile ones too.
  local plainNumbers = {1, 2, 0.5, 0}
  local function substitute(expected, depth, plain)
    repairs = repairs + 1
    if expected == "number" or expected == "value" then
      local list = plain and plainNumbers or numbers
      return list[repairs % #list + 1]
    end
    if expected == "string" then
      if plain then return resources[repairs % #resources + 1] end
      return strings[repairs % #strings + 1]
    end
    if expected == "boolean" then return repairs % 2 == 0 end
    if expected == "table" then return {} end
    if expected == "function" or expected == "LUA_FUNCTION" then return function() end end
    local target = byType[(expected:gsub("^const ", ""))]
    return target and liveObject(target, repairs, depth) or nil
  end

  local function call(entry, name, self, args, count, depth, plain)
    for _ = 1, 8 do
      local line
      if transcript then
        local parts = {}
        for i = 1, count do parts[i] = literal(args[i]) end
        line = entry.name .. "." .. name .. "(" .. (self == entry.class and entry.name or literal(self)) ..
               (count > 0 and ", " or "") .. table.concat(parts, ", ") .. ")"
        write("--? " .. line)
      end
      local answer = {pcall(entry.class[name], self, unpack(args, 1, count))}
      if answer[1] then
        local names = {}
        for i = 2, #answer do
          keep(answer[i])
          if type(answer[i]) == "userdata" and not named[answer[i]] then
            results = results + 1
            named[answer[i]] = "r[" .. results .. "]"
          end
          names[#names + 1] = literal(answer[i])
        end
        if line then
          local assigned = {}
          for _, value in ipairs(names) do
            if value:sub(1, 2) == "r[" then assigned[#assigned + 1] = value end
          end
          write("  " .. (#assigned > 0 and table.concat(assigned, ", ") .. " = " or "") .. line)
        end
        return true, answer[2]
      end
      local message = tostring(answer[2])
      local index, given, expected = message:match("argument #(%d+) is '([^']*)'; '([^']*)' expected")
      if index == nil then
        -- A dead object: another of its class.
        index = message:match("deleted value in argument #(%d+)")
        if index ~= nil then
          local value = tonumber(index) == 1 and self or args[tonumber(index) - 1]
          given, expected = "", type(value) == "userdata" and tolua.type(value) or "?"
        end
      end
      index = tonumber(index)
      if index == nil or depth > 3 then return false end
      if index == 1 then
        -- A static function wants the class table, a method an object.
        local target = byType[(expected:gsub("^const ", ""))] or entry
        if given == expected and self ~= target.class then
          self = target.class
        else
          self = liveObject(target, repairs, depth + 1)
          if self == nil then return false end
        end
      elseif expected == "[no object]" then
        count = index - 2
      else
        args[index - 1] = substitute(expected, depth + 1, plain)
        if index - 1 > count then count = index - 1 end
      end
    end
    return false
  end

  -- An object of the class: a live one from the pool (from a chosen slot on),
  -- else one its makers make, else one of a derived class.
  liveObject = function(entry, start, depth)
    for i = 0, slots - 1 do
      local value = pool[(start + i) % slots + 1]
      if isa(value, entry.type) and not tolua.isnull(value) then return value end
    end
    if unmade[entry] or making[entry] or depth > 3 then return nil end
    making[entry] = true
    for _, maker in ipairs(entry.makers) do
      local ok, made = call(entry, maker, entry.class, {}, 0, depth, true)
      if ok and isa(made, entry.type) then
        making[entry] = nil
        return made
      end
    end
    making[entry] = nil
    for i, other in ipairs(derived[entry.type] or {}) do
      if i > 4 then break end
      local made = liveObject(other, start, depth + 1)
      if made then return made end
    end
    unmade[entry] = true
    return nil
  end

  local step = 1
  while true do
    local b = nextByte()
    if b == nil then break end
    local op = b % 16
    if op == 0 then
      collectgarbage("collect")
      write("  collectgarbage('collect')")
    elseif op == 1 then
      step = step + 1
      write("end\nsteps[" .. step .. "] = function()")
      frame()
    elseif op == 2 then
      local entry = pickClass()
      local fields = entry.fields
      if #fields > 0 then
        local field = fields[(nextByte() or 0) % #fields + 1]
        local self = liveObject(entry, nextByte() or 0, 1) or pick()
        if (nextByte() or 0) % 2 == 0 then
          write("--? local _ = " .. literal(self) .. "." .. field)
          pcall(function() keep(self[field]) end)
        else
          local value = pick()
          write("  pcall(function() " .. literal(self) .. "." .. field .. " = " .. literal(value) .. " end)")
          pcall(function() self[field] = value end)
        end
      end
    else
      local entry = pickClass()
      local list = entry.methods
      if #list > 0 then
        local name = list[(nextByte() or 0) % #list + 1]
        -- The class itself (static functions), a live object of the class, or anything.
        local self
        if b % 3 == 0 then
          self = entry.class
        elseif b % 3 == 1 then
          self = liveObject(entry, nextByte() or 0, 1) or entry.class
        else
          self = pick()
        end
        local count = (nextByte() or 0) % 5
        local args = {}
        for i = 1, count do args[i] = pick() end
        call(entry, name, self, args, count, 1)
      end
    end
  end
  pcall(stage.removeFromParentAndCleanup, stage, true)
  write("end\nlocal step = 0\nlocal scheduler = CCDirector:sharedDirector():getScheduler()\n" ..
        "scheduler:scheduleScriptFunc(function()\n  step = step + 1\n  if steps[step] then steps[step]() end\n" ..
        "end, 0, false)")
end
)lua";

// The files of the engine's resource root (fuzz/resources/lua_bound_api) and
// names inside them, for the pool: makers and loaders then get past their
// answers to missing files.
const char* const kResourceNames[] = {"sprite.png",       "sheet.png",        "sheet.plist",    "hero/skeleton.xml",
                                      "hero/texture.xml", "hero/texture.png", "sound.wav",      "scene.ccbi",
                                      "font.fnt",         "map.tmx",          "particle.plist", "armature.ExportJson",
                                      "widget.json",      "scene.json",       "hero",           "m",
                                      "plain.png",        "ground",           "button"};

// Holds what lives across inputs: the headless engine, the script engine and the function the
// driver chunk returned. The constructor works in stages, each needing the one before: graphics,
// settings, script engine, a running scene, then the driver with its four arguments. Only when all
// of them succeed does run receive a value, so the entry point needs to test that one field.
struct Engine {
  Engine() : files(varnowe_fuzz::scratchPath("-files")), gl(64, 64, HeadlessGL::kWithDirector) {
    // Leaves both engine and run at their defaults, so engine must not be used before run has been
    // tested.
    if (!gl.ok()) return;
    std::error_code error;
    // The overload with an error code does not throw, so set-up goes on whether or not the folder
    // could be made.
    std::filesystem::create_directories(files, error);
    HostSettings& settings = HostSettings::shared();
    // The settings are filled in before the script engine is made and the first frame runs, so
    // that code started by either already finds them.
    settings.set("path.writable", files);
    settings.set("path.caches", files);
    settings.set("resource.root", VARNOWE_FUZZ_RESOURCES);
    settings.set("audio.device", "null");
    settings.set("accelerometer.port", "0");
    settings.set("network.hostLookupSeconds", "0.1");
    settings.set("assets.timeoutSeconds", "1");
    // Answers success and ignores the addresses, so a script that opens a URL goes on as if it had
    // worked and nothing is launched.
    extra::CCNative::setURLOpener([](const std::vector<std::string>&) { return true; });
    engine = CCLuaEngine::defaultEngine();
    gl.session().installScriptEngine(engine);
    // The driver adds its stage to the running scene at the start of every input, so one has to be
    // running by then. runWithScene only names the next scene; the frame after it makes that scene
    // the running one.
    gl.director()->runWithScene(CCScene::create());
    RunLoop::main().runFrames(1);

    lua_State* L = engine->getLuaStack()->getLuaState();
    // sizeof counts the array's closing zero, which is not part of the chunk, hence the minus one.
    // On success the compiled chunk stays on the stack, below the four arguments pushed next; on
    // failure an error message lies there instead.
    if (luaL_loadbuffer(L, kDriver, sizeof kDriver - 1, "bound-api driver") != 0) {
      std::fprintf(stderr, "bound-api fuzz: %s\n", lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    }
    // First argument, the driver's skipped table: a set whose keys are the names to leave out. A
    // bare name such as "release" hides that method on every class, while "CCDirector.endToLua"
    // hides it on one class only. The makers are picked from the list that remains, so a name
    // added here is no longer used to make objects either.
    lua_newtable(L);
    for (const char* name :
         {"end", "release", "autorelease", "retain", "delete", "new", "mainLoop", "purgeDirector", "purgeCachedData",
          "setOpenGLView", "popToRootScene", "popScene", "replaceScene", "pushScene", "runWithScene", "setScriptEngine",
          "removeScriptEngine", "collect", "CCDirector.endToLua"}) {
      lua_pushboolean(L, 1);
      // The value is on top and the table just below it, at -2; the call pops the value, so the
      // table is on top again for the next name.
      lua_setfield(L, -2, name);
    }
    // More to leave out, comma-separated: calls whose known faults would end
    // every run while they are being mended.
    if (const char* more = std::getenv("VARNOWE_FUZZ_SKIP")) {
      const std::string list = more;
      // For "a,,b" start goes 0, 2, 3: the first pass adds "a", the second finds the comma at its
      // own start and adds nothing, the third adds "b". start is then 5, past the length of 4, and
      // the loop ends. An empty variable makes one pass and adds nothing.
      for (size_t start = 0; start <= list.size();) {
        // Without a further comma, find returns npos; min turns that into the length, so the last
        // name ends where the text ends and comma + 1 cannot wrap to zero.
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) {
          lua_pushboolean(L, 1);
          lua_setfield(L, -2, list.substr(start, comma - start).c_str());
        }
        start = comma + 1;
      }
    }
    // Second argument, the driver's frame function, called for its frame operation. The lambda
    // captures nothing, which is what lets it serve as a plain Lua C function. The frame runs in
    // the middle of the input, while the driver's own call is still on the Lua stack.
    lua_pushcfunction(L, [](lua_State*) {
      RunLoop::main().runFrames(1);
      return 0;
    });
    // Third argument, the resource names as a Lua array. The driver appends them to its own three
    // strings, so 19 names make 22 strings in the pool. Adding a name, or moving one, shifts the
    // pool slots after it, and a saved input then picks other values than before.
    lua_newtable(L);
    int index = 0;
    for (const char* name : kResourceNames) {
      lua_pushstring(L, name);
      // ++index makes the first key 1, as ipairs and the length operator in the driver expect;
      // starting at 0 would hide the first name from both.
      lua_rawseti(L, -2, ++index);
    }
    // Set to a file name, the replay writes each input's calls there as a script for the player.
    if (const char* transcript = std::getenv("VARNOWE_FUZZ_TRANSCRIPT"))
      lua_pushstring(L, transcript);
    else
      lua_pushnil(L);
    // Runs the chunk's body once: it lists the classes and returns the function for single inputs,
    // the one result asked for. The arguments are matched by position, which is why nil is pushed
    // when no transcript is wanted. A transcript file that cannot be opened raises an error and
    // ends up in this branch.
    if (lua_pcall(L, 4, 1, 0) != 0) {
      std::fprintf(stderr, "bound-api fuzz: %s\n", lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    }
    // luaL_ref pops the function and stores it in the registry, which protects it from collection
    // and gives a number to fetch it by. It comes last, so a value other than LUA_NOREF means that
    // the whole set-up is done.
    run = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  ~Engine() {
    std::error_code error;
    std::filesystem::remove_all(files, error);
  }

  std::string files;
  HeadlessGL gl;
  // Stays null when the graphics set-up fails; the destructor does not delete it.
  CCLuaEngine* engine = nullptr;
  // Registry reference of the driver's function for one input. LUA_NOREF marks a set-up that
  // stopped at one of the constructor's three early returns.
  int run = LUA_NOREF;
};

}  // namespace

// Runs one input in three parts: reset the scales, pass the bytes to the driver's function, then
// clear away what the calls left behind. The clearing has an order: actions and updates first,
// then the scene, then frames that carry out the change, and the Lua collection last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the whole process, so that the driver lists the class
  // tables just once, before any input has made a call.
  static Engine* shared = new Engine();
  // Must come before the first use of engine, which is null if the graphics set-up failed. Every
  // input then ends here with the same message.
  if (shared->run == LUA_NOREF) {
    std::fprintf(stderr, "bound-api fuzz: no headless engine\n");
    return 0;
  }
  // Scales a script may turn for the whole process start at 1 for every
  // input, so that an input does the same whatever ran before it.
  if (CCDirector* director = shared->gl.director()) director->setContentScaleFactor(1);
  extension::CCBReader::setResolutionScale(1);
  lua_State* L = shared->engine->getLuaStack()->getLuaState();
  // The height to return to: anything above it after the call, an error message included, belongs
  // to this input.
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, shared->run);
  // Pushed with its length, so zero bytes in the input survive. The driver reads it from left to
  // right, and the low four bits of an operation byte choose: 0 collects, 1 runs a frame, 2
  // touches a field, 3 to 15 make a call. For a call the whole byte modulo 3 picks the receiver: 3
  // gives the class itself, 19 (operation 3, remainder 1) a live object, 5 any pool value.
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  // As the host runs a chunk: nothing a call held when it raised outlives the input.
  if (luaProtectedCall(L, 1, 0, 0) != 0) std::fprintf(stderr, "bound-api fuzz: %s\n", lua_tostring(L, -1));
  // Comes after the message is printed, since the text belongs to the string on the stack. Errors
  // of the single calls are caught inside the driver, so what is reported above was raised outside
  // those.
  lua_settop(L, top);
  // A fresh scene for the next input, and no actions or node updates left:
  // what this input made goes with them, and the process does not grow input
  // by input (a running action or a scheduled update keeps its node).
  if (CCDirector* director = shared->gl.director()) {
    director->getActionManager()->removeAllActions();
    // The director registers its action manager for updates at kCCPrioritySystem, the lowest
    // priority. Starting one above spares it; without the + 1 it would be unscheduled as well, and
    // no action would advance in later inputs.
    director->getScheduler()->unscheduleAllWithMinPriority(kCCPrioritySystem + 1);
    // Replaces instead of running, because a scene is already in place; the call only names the
    // successor.
    director->replaceScene(CCScene::create());
  }
  // The change of scenes takes place while a frame is drawn, so the old scene and its nodes are
  // still held until then. Collecting before these frames would come too early for whatever they
  // release.
  RunLoop::main().runFrames(2);
  // The driver's pool was local to the finished call, so its values can be collected now. A full
  // collection here keeps one input's leftovers from being finalized in the middle of the next.
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
