#pragma once

// Texture operations as scripts reach them: format numbers read as the
// engine's unsigned answers, and nil arguments the engine would follow are
// refused with a log line. Each helper is named after its Lua method, which
// the self error names.

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d::lua_textures {

// An unknown format has all bits set, as the engine's -1 reads unsigned.
inline unsigned int bitsPerPixelForFormat(CCTexture2D* self) {
  return static_cast<unsigned int>(self->bitsPerPixelForFormat());
}
inline unsigned int bitsPerPixelForFormat(CCTexture2D* self, int format) {
  (void)self;
  return static_cast<unsigned int>(CCTexture2D::bitsPerPixelForFormat(static_cast<CCTexture2DPixelFormat>(format)));
}

inline void setTexParameters(CCTexture2D* self, ccTexParams* parameters) {
  if (parameters == nullptr) {
    ccSayOnceHere("setTexParameters: nil parameters refused");
    return;
  }
  self->setTexParameters(parameters);
}

inline CCTexture2D* addUIImage(CCTextureCache* self, CCImage* image, const char* key) {
  if (image == nullptr) {
    ccSayOnceHere("addUIImage: nil image refused");
    return nullptr;
  }
  return self->addUIImage(image, key);
}

inline CCTexture2D* textureForKey(CCTextureCache* self, const char* key) {
  return key != nullptr ? self->textureForKey(key) : nullptr;
}

// A nil path calls nothing back, and the handler is released.
inline void addImageAsync(CCTextureCache* self, const char* path, int handler) {
  ScriptHandler given(handler);
  if (path == nullptr) {
    ccSayOnceHere("addImageAsync: nil path refused");
    return;
  }
  self->addImageAsync(path, given.handOver());
}

}  // namespace cocos2d::lua_textures
