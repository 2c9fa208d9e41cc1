#pragma once

// Platform operations as scripts reach them. Each helper is named after its
// Lua method, which the self error names.

#include <string>

#include "cocos2dx/platform/CCImage.h"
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

// A relative path is written below the writable folder and may not climb out
// of it with "..".
inline bool saveToFile(CCImage* self, const char* path, bool toRGB = true) {
  const std::string target = lua_containers::scriptWritePath(path);
  return !target.empty() && self->saveToFile(target.c_str(), toRGB);
}

}  // namespace cocos2d::lua_platform
