/*
 * Checks what a newly opened Lua environment offers and the order in which its parts are
 * installed. Two tests use the fixture's finished state and look at print, the module loaders, the
 * globals and the preloaded modules. The last opens a bare state of its own and passes a callback
 * that is told the name of each step, so it can see which globals exist between one step and the
 * next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "scripting/lua/bridge/CCLuaNativeBridge.h"
#include "scripting/lua/engine/CCLuaArchiveLoader.h"
#include "scripting/lua/environment/LuaEnvironment.h"
#include "tests/scripting/lua/LuaTestSupport.h"
#include "tests/support/CapturedStdout.h"

namespace cocos2d {
namespace {

using OpeningOrder = testing::LuaHostTest;

// Each name must load through require; the list is kept by hand, so a newly preloaded module is
// covered only once it is added here.
const char* const kPreloadNames[] = {
    "cjson",       "zlib",        "pack",      "socket.core", "mime.core",      "lfs",
    "lsqlite3",    "ltn12",       "mime",      "socket.ftp",  "socket.headers", "socket.http",
    "socket.mbox", "socket.smtp", "socket.tp", "socket.url",  "socket",
};

TEST_F(OpeningOrder, TheCreatedStackReplacesPrintAndLoadsScriptsSecond) {
  {
    // The inner block ends the capture before the other checks, so their failure messages are not
    // swallowed.
    CapturedStdout out;
    run("print('opened', 1, nil, true)");
    // The replaced print separates its arguments with two spaces, where Lua's own uses a tab, and
    // puts a prefix ending in "]" before them.
    EXPECT_NE(out.text().find("] opened  1  nil  true"), std::string::npos) << out.text();
  }
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  // require tries package.loaders in order. With the preload searcher at 1 and the script loader
  // at 2, a preloaded module wins over a script of the same name.
  lua_rawgeti(L, -1, 2);
  EXPECT_EQ(lua_tocfunction(L, -1), &scriptModuleLoader);
  lua_settop(L, 0);
  EXPECT_EQ(eval("type(package.loaders[1])"), "function") << "the preload searcher stays first";
  EXPECT_EQ(eval("type(CCLuaObjcBridge.callStaticMethod)"), "function");
  EXPECT_EQ(eval("type(CCLuaStackSnapshot)"), "function");
  EXPECT_EQ(eval("type(CCLuaLoadChunksFromZIP)"), "function");
  EXPECT_EQ(eval("type(CCNode)"), "table") << "the core module is open";
}

TEST_F(OpeningOrder, EveryPreloadedNameLoads) {
  for (const char* name : kPreloadNames) {
    // pcall keeps a failed require from ending the chunk and leaves the error text in module,
    // which the failure message then shows.
    const std::string code = std::string("ok, module = pcall(require, '") + name + "')";
    run(code);
    EXPECT_EQ(eval("ok"), "true") << name << ": " << eval("module");
    EXPECT_NE(eval("module"), "nil") << name;
  }
  // require answers true when a module's loader returns nothing, so this module is used through
  // the functions it adds to the string table.
  EXPECT_EQ(eval("require('pack')"), "true");
  EXPECT_EQ(eval("type(string.pack) .. type(string.unpack)"), "functionfunction");
}

// Opens a bare state step by step and looks at it between the steps.
TEST(OpeningOrderSteps, RegistrationsRunInTheirFixedOrder) {
  // The native bridge keeps one state for the whole process, and opening an environment points it
  // at the new one. The previous state is saved here and put back at the end so that later tests
  // find their own.
  lua_State* previousBridge = CCLuaNativeBridge::getLuaState();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "print");
  // Read before the environment is opened, because one of its steps replaces print.
  const lua_CFunction basePrint = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  // A lambda without captures converts to a plain C function; only its address matters, as the
  // mark to look for later.
  const lua_CFunction stackPrint = [](lua_State*) { return 0; };

  // This helper and the two after it pop whatever they push, so the empty-stack check at the end
  // measures the environment alone.
  auto globalType = [L](const char* name) {
    lua_getglobal(L, name);
    const int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
  };
  auto printIs = [L](lua_CFunction function) {
    lua_getglobal(L, "print");
    const bool same = lua_tocfunction(L, -1) == function;
    lua_pop(L, 1);
    return same;
  };
  auto preloaded = [L](const char* name) {
    luaL_dostring(L, (std::string("return package.preload['") + name + "'] ~= nil").c_str());
    const bool present = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return present;
  };

  std::vector<std::string> steps;
  // The callback runs after the step it names: CCNode is already a table when
  // registerCoreLuaBindings is reported. Many of the checks pair a global the step has just added
  // with one that a later step brings, which pins the step from both sides.
  openLuaEnvironment(L, stackPrint, [&](const char* step) {
    steps.push_back(step);
    const std::string name = step;
    if (name == "registerCoreLuaBindings") {
      EXPECT_EQ(globalType("CCNode"), LUA_TTABLE);
      EXPECT_EQ(globalType("CCLuaObjcBridge"), LUA_TNIL);
    }
    if (name == "registerCoreManualLuaBindings") {
      // Widget is still missing here and is a table after the next step, so it is the studio
      // bindings that add it.
      EXPECT_EQ(globalType("Widget"), LUA_TNIL);
    }
    if (name == "registerStudioLuaBindings") {
      EXPECT_EQ(globalType("Widget"), LUA_TTABLE);
      EXPECT_EQ(globalType("UIRelativeLayoutParameter"), LUA_TTABLE);
    }
    if (name == "registerCCBLuaBindings") {
      EXPECT_EQ(globalType("CCBProxy"), LUA_TTABLE);
      EXPECT_EQ(globalType("CCFilteredSprite"), LUA_TNIL);
    }
    if (name == "openFilterLuaBindings") {
      EXPECT_EQ(globalType("CCFilteredSpriteWithMulti"), LUA_TTABLE);
    }
    if (name == "registerLuaObjcBridge") {
      EXPECT_EQ(globalType("CCLuaObjcBridge"), LUA_TTABLE);
      EXPECT_TRUE(printIs(basePrint)) << "print is replaced after the bridge";
    }
    if (name == "print") {
      EXPECT_TRUE(printIs(stackPrint));
    }
    if (name == "CCLuaLoadChunksFromZIP") {
      EXPECT_EQ(globalType("CCLuaStackSnapshot"), LUA_TNIL);
    }
    if (name == "registerLuaStackSnapshot") {
      EXPECT_EQ(globalType("CCLuaStackSnapshot"), LUA_TFUNCTION);
      EXPECT_EQ(globalType("CCPhysicsWorld"), LUA_TNIL);
    }
    if (name == "openPhysicsLuaBindings") {
      EXPECT_EQ(globalType("CCPhysicsWorld"), LUA_TTABLE);
      EXPECT_EQ(globalType("CCCrypto"), LUA_TNIL);
    }
    if (name == "registerWebSocketLuaBindings") {
      EXPECT_EQ(globalType("WebSocket"), LUA_TTABLE);
      // The preloads come near the end, so cjson must still be absent once the web socket bindings
      // are in.
      EXPECT_FALSE(preloaded("cjson"));
    }
    if (name == "registerPreloadedLuaModules") {
      EXPECT_TRUE(preloaded("socket.http"));
    }
  });

  // The comparison is exact, so a missing, extra or swapped step fails. It also proves that the
  // checks in the callback ran, since a renamed step would skip its block without a word.
  const std::vector<std::string> expected = {
      "registerCoreLuaBindings",
      "registerCCBLuaBindings",
      "registerCoreManualLuaBindings",
      "registerStudioLuaBindings",
      "registerScrollViewManualLuaBindings",
      "registerStudioManualLuaBindings",
      "openFilterLuaBindings",
      "openDragonBonesLuaBindings",
      "registerLuaObjcBridge",
      "print",
      "CCLuaLoadChunksFromZIP",
      "registerLuaStackSnapshot",
      "openPhysicsLuaBindings",
      "openExtraLuaBindings",
      "openCZHelperFuncLuaBindings",
      "openAssetsManagerLuaBindings",
      "openNetworkLuaBindings",
      "registerWebSocketLuaBindings",
      "registerPreloadedLuaModules",
      "addLoader",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(lua_gettop(L), 0);

  EXPECT_EQ(CCLuaNativeBridge::getLuaState(), L);
  lua_close(L);
  // Closing the state must clear the bridge's pointer, which would otherwise refer to freed
  // memory.
  EXPECT_EQ(CCLuaNativeBridge::getLuaState(), nullptr) << "a closed state is forgotten";
  CCLuaNativeBridge::setLuaState(previousBridge);
}

}  // namespace
}  // namespace cocos2d
