/*
 * Fills an existing sprite or nine-slice node from an image name and scales a node to a wanted
 * size. Loading never calls the stretching, so a caller that wants a fitted image runs it after
 * the load.
 */
#include "extensions/studio/gui/RendererImage.h"

#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/controls/CCScale9Sprite.h"

namespace cocos2d::ui {

bool loadRendererImage(CCNode* renderer, const char* name, TextureResType type) {
  if (renderer == nullptr || name == nullptr || *name == '\0') return false;
  if (type != UI_TEX_TYPE_LOCAL && type != UI_TEX_TYPE_PLIST) return false;
  // The plain sprite would take a missing frame as no frame at all.
  if (type == UI_TEX_TYPE_PLIST && CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) == nullptr) {
    return false;
  }
  if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(renderer)) {
    return type == UI_TEX_TYPE_LOCAL ? scale9->initWithFile(name) : scale9->initWithSpriteFrameName(name);
  }
  if (auto* sprite = dynamic_cast<CCSprite*>(renderer)) {
    return type == UI_TEX_TYPE_LOCAL ? sprite->initWithFile(name) : sprite->initWithSpriteFrameName(name);
  }
  return false;
}

bool stretchRendererTo(CCNode* renderer, const CCSize& size, float* scaleX, float* scaleY) {
  const CCSize content = renderer->getContentSize();
  if (content.width > 0.0f && content.height > 0.0f) {
    // Content of 50 by 20 in a size of 100 by 60 gives the factors 2 and 3; the aspect ratio is
    // not kept.
    const float x = size.width / content.width;
    const float y = size.height / content.height;
    renderer->setScaleX(x);
    renderer->setScaleY(y);
    if (scaleX != nullptr) *scaleX = x;
    if (scaleY != nullptr) *scaleY = y;
    return true;
  }
  // The caller's factors stay unwritten here, so they need a value beforehand.
  renderer->setScale(1.0f);
  return false;
}

}  // namespace cocos2d::ui
