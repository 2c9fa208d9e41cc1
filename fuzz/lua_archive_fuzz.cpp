// Script archives as the Lua host loads them: a possibly signed zip whose
// entries, signed or plain, become chunks in package.preload.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "fuzz/FuzzSupport.h"
#include "scripting/lua/engine/CCLuaStack.h"

using namespace cocos2d;

namespace {

// The key and signature the seed corpus is signed with.
const char kKey[] = "tofuplinsa";
const char kSign[] = "KRET";

CCLuaStack* sharedStack() {
  static CCLuaStack* stack = [] {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    CCLuaStack* made = CCLuaStack::create();
    made->retain();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    made->setCipherKeyAndSign(kKey, 10, kSign, 4);
    return made;
  }();
  return stack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = varnowe_fuzz::scratchPath(".zip");
  CCLuaStack* stack = sharedStack();
  if (!varnowe_fuzz::writeScratch(path, data, size)) return 0;
  stack->loadChunksFromArchive(path.c_str());
  // Chunks are only stored, never run; clearing keeps runs independent.
  lua_State* L = stack->getLuaState();
  luaL_dostring(L, "for name in pairs(package.preload) do package.preload[name] = nil end");
  lua_settop(L, 0);
  return 0;
}
