#pragma once

// Platform operations as scripts reach them. Each helper is named after its
// Lua method, which the self error names.

#include <cstddef>
#include <string>

#include <tolua++.h>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/cocos2dx/base/LuaContainerHelpers.h"

namespace cocos2d::lua_platform {

// The image formats as Lua names them.
enum { kFmtJpg = CCImage::kFmtJpg, kFmtPng = CCImage::kFmtPng };

// A number that names no format reads as unknown (the decoder then guesses).
inline CCImage::EImageFormat imageFormat(int format) {
  return format >= CCImage::kFmtJpg && format <= CCImage::kFmtUnKnown ? static_cast<CCImage::EImageFormat>(format)
                                                                      : CCImage::kFmtUnKnown;
}

inline bool initWithImageFile(CCImage* self, const char* path, int format = kFmtPng) {
  return path != nullptr && self->initWithImageFile(path, imageFormat(format));
}

inline bool initWithImageFileThreadSafe(CCImage* self, const char* fullPath, int format = kFmtPng) {
  return fullPath != nullptr && self->initWithImageFileThreadSafe(fullPath, imageFormat(format));
}

// The bytes at argument 2: a light userdata's address, trusted for the length
// given (nothing tells how far it reaches); a full userdata's own memory, whose
// size bounds the length.
inline bool initWithImageData(CCImage* self, lua_State* L, void* data, int dataLen, int format = CCImage::kFmtUnKnown,
                              int width = 0, int height = 0, int bitsPerComponent = 8) {
  if (lua_type(L, 2) == LUA_TUSERDATA) {
    data = lua_touserdata(L, 2);
    const size_t size = lua_objlen(L, 2);
    if (dataLen > 0 && static_cast<size_t>(dataLen) > size) {
      ccSayOnceOf(self, "initWithImageData: %d bytes asked of a userdata of %zu", dataLen, size);
      return false;
    }
  }
  if (self->initWithImageData(data, dataLen, imageFormat(format), width, height, bitsPerComponent)) return true;
  ccSayOnceOf(self, "initWithImageData: %s; it holds no new image", self->whyNotDecoded().c_str());
  return false;
}

// A relative path is written below the writable folder and may not climb out
// of it with "..".
inline bool saveToFile(CCImage* self, const char* path, bool toRGB = true) {
  const std::string target = lua_containers::scriptWritePath(path);
  return !target.empty() && self->saveToFile(target.c_str(), toRGB);
}

}  // namespace cocos2d::lua_platform
