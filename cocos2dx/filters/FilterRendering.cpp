/*
 * Copies a render target's pixels into a texture of their own by way of a temporary CCImage,
 * logging a failed read-back once.
 */
#include "cocos2dx/filters/FilterRendering.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

CCTexture2D* autoreleasedTextureOf(CCRenderTexture* target) {
  CCImage* image = target != nullptr ? target->newCCImage(true) : nullptr;
  if (image == nullptr) {
    ccSayOnceHere("CCFilter: the rendered image cannot be read back");
    return nullptr;
  }
  CCTexture2D* texture = new CCTexture2D();
  const bool made = texture->initWithImage(image);
  // The image only carries pixels to the upload, so it is released whether or not that worked.
  image->release();
  if (!made) {
    texture->release();
    return nullptr;
  }
  texture->autorelease();
  return texture;
}

}  // namespace cocos2d
