#include "cocos2dx/filters/CCGraySprite.h"

#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"

namespace cocos2d {

namespace {

template <typename Init>
CCGraySprite* createWith(Init init) {
  CCGraySprite* sprite = new CCGraySprite();
  if (!init(sprite)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

}  // namespace

CCGraySprite* CCGraySprite::create() {
  return createWith([](CCGraySprite* sprite) { return sprite->init(); });
}

CCGraySprite* CCGraySprite::create(const char* filename) {
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithFile(filename); });
}

CCGraySprite* CCGraySprite::create(const char* filename, const CCRect& rect) {
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithFile(filename, rect); });
}

CCGraySprite* CCGraySprite::createWithTexture(CCTexture2D* texture) {
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithTexture(texture); });
}

CCGraySprite* CCGraySprite::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithTexture(texture, rect); });
}

CCGraySprite* CCGraySprite::createWithSpriteFrame(CCSpriteFrame* frame) {
  if (frame == nullptr) return nullptr;
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithSpriteFrame(frame); });
}

CCGraySprite* CCGraySprite::createWithSpriteFrameName(const char* name) {
  return createWith([&](CCGraySprite* sprite) { return sprite->initWithSpriteFrameName(name); });
}

bool CCGraySprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
  if (!CCSprite::initWithTexture(texture, rect, rotated)) return false;
  // The cache built the program with the fixed attribute locations bound, so
  // it is not linked again: a new link would reset its uniforms behind the
  // value cache that every other grey sprite relies on.
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray));
  return true;
}

}  // namespace cocos2d
