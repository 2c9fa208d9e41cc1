/*
 * Declares the menu item loaders: a shared base for the callback and enabled flag, and an image
 * item loader that adds node creation and the frames.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Properties shared by menu items; it makes no node of its own.
class CCMenuItemLoader : public CCNodeLoader {
 protected:
  void applyBlock(CCNode* node, CCNode* parent, const char* name, BlockData* value, CCBReader* reader) override;
  void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) override;
};

// The apply methods cast to CCMenuItemImage, so createNode must return that class or one derived
// from it.
class CCMenuItemImageLoader : public CCMenuItemLoader {
 public:
  static CCMenuItemImageLoader* loader() { return createLoader<CCMenuItemImageLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                        CCBReader* reader) override;
};

}  // namespace cocos2d::extension
