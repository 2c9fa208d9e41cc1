#include "scripting/lua/engine/CZHelperFunc.h"

#include <cstring>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

unsigned char* CZHelperFunc::loadFileData(const char* path, const char* mode, unsigned long* size) {
  if (path == nullptr) return nullptr;
  unsigned long length = 0;
  unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(path, mode != nullptr ? mode : "rb", &length);
  if (raw == nullptr || length == 0) {
    delete[] raw;
    return nullptr;
  }

  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  CCLuaStack* stack = engine != nullptr ? engine->getLuaStack() : nullptr;
  std::vector<unsigned char> plain;
  if (stack != nullptr && stack->decipherIfSigned(raw, length, &plain)) {
    delete[] raw;
    if (plain.empty()) return nullptr;
    // One way to release whatever path produced the buffer: delete[].
    auto* out = new unsigned char[plain.size() + 1];
    std::memcpy(out, plain.data(), plain.size());
    out[plain.size()] = 0;
    if (size != nullptr) *size = plain.size();
    return out;
  }
  if (size != nullptr) *size = length;
  return raw;
}

bool CZHelperFunc::getFileData(const char* path) {
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  if (engine == nullptr) return false;
  unsigned long size = 0;
  unsigned char* bytes = loadFileData(path, "rb", &size);
  if (bytes == nullptr) return false;
  lua_State* L = engine->getLuaStack()->getLuaState();
  lua_settop(L, 0);
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes), size);
  delete[] bytes;
  return true;
}

}  // namespace cocos2d
