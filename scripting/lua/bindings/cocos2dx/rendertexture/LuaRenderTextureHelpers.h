#pragma once

// A pixel format arrives as a number and must be one of the texture's
// formats. Saving needs a file name; the format number plays no part beyond
// the engine's call, where the file name decides the kind of file.

#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_rendertexture {

inline CCRenderTexture* create(int w, int h, int format, lua_State* L) {
  return CCRenderTexture::create(w, h, luaEnumArgument<CCTexture2DPixelFormat>(L, format));
}

inline CCRenderTexture* create(int w, int h, int format, unsigned int depthStencilFormat, lua_State* L) {
  return CCRenderTexture::create(w, h, luaEnumArgument<CCTexture2DPixelFormat>(L, format), depthStencilFormat);
}

inline bool saveToFile(CCRenderTexture* self, const char* filePath, lua_State* L) {
  if (filePath == nullptr) luaRaiseNilArgument(L, "saveToFile", 2, "string");
  return self->saveToFile(filePath);
}

inline bool saveToFile(CCRenderTexture* self, const char* fileName, int format, lua_State* L) {
  if (fileName == nullptr) luaRaiseNilArgument(L, "saveToFile", 2, "string");
  return self->saveToFile(fileName, format == kCCImageFormatJPEG ? kCCImageFormatJPEG : kCCImageFormatPNG);
}

}  // namespace cocos2d::lua_rendertexture
