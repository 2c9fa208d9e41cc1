/*
 * Declares the loader that creates scroll views and applies the properties particular to them,
 * leaving the others to CCNodeLoader.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

class CCScrollViewLoader : public CCNodeLoader {
 public:
  static CCScrollViewLoader* loader() { return createLoader<CCScrollViewLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  // Treats "contentSize" as the size of the visible window.
  void applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) override;
  void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) override;
  // Takes "container" as the node to be scrolled; null changes nothing.
  void applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value, CCBReader* reader) override;
  void applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) override;
  void applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
