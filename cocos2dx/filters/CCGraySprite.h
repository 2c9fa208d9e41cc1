#pragma once

#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d {

// A sprite that always draws in grey through the built-in
// "ShaderPositionTextureGray" program; its vertex colour plays no part.
class CCGraySprite : public CCSprite {
 public:
  static CCGraySprite* create();
  static CCGraySprite* create(const char* filename);
  static CCGraySprite* create(const char* filename, const CCRect& rect);
  static CCGraySprite* createWithTexture(CCTexture2D* texture);
  static CCGraySprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
  static CCGraySprite* createWithSpriteFrame(CCSpriteFrame* frame);
  static CCGraySprite* createWithSpriteFrameName(const char* name);

  using CCSprite::initWithTexture;
  // The sprite's initialiser, then the grey program.
  bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) override;
};

}  // namespace cocos2d
