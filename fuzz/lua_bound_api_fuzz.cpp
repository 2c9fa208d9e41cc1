// The bound API under hostile scripts: the input's bytes choose a sequence of
// calls of bound class functions with arguments from a pool that holds nil,
// wrong types, NaN, infinities, huge and negative numbers, long strings,
// deleted values and the results of earlier calls; collections are forced
// and frames run between calls. Every call is protected: a Lua error is an
// answer, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

// Calls that end the run or hand scripts the engine's reference counts are
// left out: a script may end the director, and release() twice frees an
// object by design.
const char kDriver[] = R"lua(
local input, skipped = ...
local position = 0
local function nextByte()
  position = position + 1
  return input:byte(position)
end

local classes = {}
for name, value in pairs(_G) do
  if type(value) == "table" and getmetatable(value) ~= nil and (name:match("^CC") or name:match("^cc")) then
    classes[#classes + 1] = name
  end
end
table.sort(classes)
local methods = {}
for _, name in ipairs(classes) do
  -- A class global is a proxy: its functions live in the tables behind it.
  local list, seen = {}, {}
  local class = _G[name]
  local meta = getmetatable(class)
  local sources = {class, meta, type(meta.__index) == "table" and meta.__index or nil}
  for _, source in pairs(sources) do
    for key, value in pairs(source) do
      if type(key) == "string" and type(value) == "function" and not skipped[key] and key:sub(1, 1) ~= "." and
         key:sub(1, 2) ~= "__" and not seen[key] then
        seen[key] = true
        list[#list + 1] = key
      end
    end
  end
  table.sort(list)
  methods[name] = list
end
local callable = {}
for _, name in ipairs(classes) do
  if #methods[name] > 0 then callable[#callable + 1] = name end
end
classes = callable

local deleted = ccc3(1, 2, 3)
deleted:delete()
local pool = {nil, true, false, 0, 1, -1, 2 ^ 31, -2 ^ 31 - 1, 1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, 0.5, "", "x",
              string.rep("a", 300), {}, function() end, deleted, ccp(3, 4), CCRect(1, 2, 3, 4), CCSize(5, 6),
              ccc3(1, 2, 3), CCNode:create(), CCDirector:sharedDirector()}
local fixed = 26
local slots = 64

local function pick()
  local b = nextByte() or 0
  return pool[b % slots + 1]
end

local stored = fixed
while true do
  local b = nextByte()
  if b == nil then break end
  if b % 16 == 0 then
    collectgarbage("collect")
  else
    local class = classes[(nextByte() or 0) % #classes + 1]
    local list = methods[class]
    if #list > 0 then
      local method = _G[class][list[(nextByte() or 0) % #list + 1]]
      local count = (nextByte() or 0) % 5
      -- The class itself (static functions), an object of the class from the
      -- pool when there is one, or anything.
      local self = pick()
      if b % 3 == 0 then
        self = _G[class]
      elseif b % 3 == 1 then
        for i = 1, slots do
          local value = pool[i]
          if tolua.type(value) == class then
            self = value
            break
          end
        end
      end
      local args = {}
      for i = 1, count do args[i] = pick() end
      local results = {pcall(method, self, unpack(args, 1, count))}
      if results[1] then
        for i = 2, #results do
          stored = stored % (slots - fixed) + 1
          pool[fixed + stored] = results[i]
        end
      end
    end
  end
end
)lua";

struct Engine {
  Engine() : gl(64, 64, HeadlessGL::kWithDirector) {
    if (!gl.ok()) return;
    engine = CCLuaEngine::defaultEngine();
    gl.session().installScriptEngine(engine);
    gl.director()->runWithScene(CCScene::create());
    RunLoop::main().runFrames(1);
  }
  HeadlessGL gl;
  CCLuaEngine* engine = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine* shared = new Engine();
  if (shared->engine == nullptr) {
    std::fprintf(stderr, "bound-api fuzz: no headless engine\n");
    return 0;
  }
  lua_State* L = shared->engine->getLuaStack()->getLuaState();
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, kDriver, sizeof kDriver - 1, "bound-api driver") != 0) {
    lua_settop(L, top);
    return 0;
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_newtable(L);
  for (const char* name : {"end", "release", "autorelease", "retain", "delete", "mainLoop", "purgeDirector",
                           "purgeCachedData", "setOpenGLView", "popToRootScene", "popScene", "replaceScene",
                           "pushScene", "runWithScene", "setScriptEngine", "removeScriptEngine", "collect"}) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
  }
  if (lua_pcall(L, 2, 0, 0) != 0) std::fprintf(stderr, "bound-api fuzz: %s\n", lua_tostring(L, -1));
  lua_settop(L, top);
  RunLoop::main().runFrames(2);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
