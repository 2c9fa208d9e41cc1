/*
 * Declares the loaders for plain sprites and nine-part sprites. Both derive directly from
 * CCNodeLoader, so a property handled by one is not inherited by the other and has to be
 * overridden in each.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Applies frame, flip, colour, opacity and blend function to a CCSprite.
class CCSpriteLoader : public CCNodeLoader {
 public:
  static CCSpriteLoader* loader() { return createLoader<CCSpriteLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                        CCBReader* reader) override;
  // Expects two consecutive bools, for the x and then the y direction.
  void applyFlip(CCNode* node, CCNode* parent, const char* name, const bool* value, CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
};

// Casts nodes to CCScale9Sprite, so its overrides must not be given a node made by CCSpriteLoader.
class CCScale9SpriteLoader : public CCNodeLoader {
 public:
  static CCScale9SpriteLoader* loader() { return createLoader<CCScale9SpriteLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                        CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  // Swallows "blendFunc" without setting anything.
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
  // Swallows "contentSize"; the size comes from "preferedSize".
  void applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) override;
  // Handles the four insets, one for each call.
  void applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
