#pragma once

// Saving a render texture needs a file name; the format number plays no part
// beyond the engine's call, where the file name decides the kind of file.

#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_rendertexture {

inline bool saveToFile(CCRenderTexture* self, const char* filePath, lua_State* L) {
  if (filePath == nullptr) luaRaiseNilArgument(L, "saveToFile", 2, "string");
  return self->saveToFile(filePath);
}

inline bool saveToFile(CCRenderTexture* self, const char* fileName, int format, lua_State* L) {
  if (fileName == nullptr) luaRaiseNilArgument(L, "saveToFile", 2, "string");
  return self->saveToFile(fileName, format == kCCImageFormatJPEG ? kCCImageFormatJPEG : kCCImageFormatPNG);
}

}  // namespace cocos2d::lua_rendertexture
