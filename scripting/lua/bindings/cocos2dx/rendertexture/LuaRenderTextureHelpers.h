#pragma once

// Pixel formats and image formats arrive as numbers. The image format plays
// no part beyond the engine's call, where the file name decides the kind of
// file.

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::lua_rendertexture {

// A number that names no pixel format gives null, with a log line, as a
// format the engine cannot render into does.
inline bool isPixelFormat(int format) {
  if (format >= kCCTexture2DPixelFormat_RGBA8888 && format <= kCCTexture2DPixelFormat_PVRTC2) return true;
  ccSayOnceHere("CCRenderTexture:create: %d is no pixel format", format);
  return false;
}

inline CCRenderTexture* create(int w, int h, int format) {
  return isPixelFormat(format) ? CCRenderTexture::create(w, h, static_cast<CCTexture2DPixelFormat>(format)) : nullptr;
}

inline CCRenderTexture* create(int w, int h, int format, unsigned int depthStencilFormat) {
  if (!isPixelFormat(format)) return nullptr;
  return CCRenderTexture::create(w, h, static_cast<CCTexture2DPixelFormat>(format), depthStencilFormat);
}

inline bool saveToFile(CCRenderTexture* self, const char* fileName, int format) {
  return self->saveToFile(fileName, format == kCCImageFormatJPEG ? kCCImageFormatJPEG : kCCImageFormatPNG);
}

}  // namespace cocos2d::lua_rendertexture
