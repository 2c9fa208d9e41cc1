/*
 * Reads a whole resource file through the shared file utilities and, when the Lua engine's stack
 * recognises it as signed, swaps the bytes for their deciphered form. One entry point hands the
 * buffer to a C++ caller; the other builds on it and leaves the bytes as a string on the Lua
 * stack.
 */
#include "scripting/lua/engine/CZHelperFunc.h"

#include <vector>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

unsigned char* CZHelperFunc::loadFileData(const char* path, const char* mode, unsigned long* size) {
  if (path == nullptr) return nullptr;
  unsigned long length = 0;
  unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(path, mode != nullptr ? mode : "rb", &length);
  ByteBuffer file(raw, length);
  if (file.size() == 0) return nullptr;

  // Without an engine there is no cipher to ask, so the bytes go out as read.
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  CCLuaStack* stack = engine != nullptr ? engine->getLuaStack() : nullptr;
  std::vector<unsigned char> plain;
  if (stack != nullptr && stack->decipherIfSigned(file.data(), file.size(), &plain)) {
    // A signed file that yields nothing counts as a failure; the enciphered bytes are not handed
    // out in its place.
    if (plain.empty()) return nullptr;
    // Deciphered or read as it is, the caller frees the result with delete[].
    file = ByteBuffer::copyOf(plain.data(), plain.size());
  }
  if (file && size != nullptr) *size = file.size();
  return file.release();
}

bool CZHelperFunc::getFileData(const char* path) {
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  if (engine == nullptr) return false;
  unsigned long size = 0;
  unsigned char* raw = loadFileData(path, "rb", &size);
  const ByteBuffer bytes(raw, size);
  if (!bytes) return false;
  lua_State* L = engine->getLuaStack()->getLuaState();
  lua_settop(L, 0);
  const ByteBuffer& data = bytes;
  return luaEngineCall(L, 0, 1, [&data](lua_State* state) { lua_pushlstring(state, data.chars(), data.size()); });
}

}  // namespace cocos2d
