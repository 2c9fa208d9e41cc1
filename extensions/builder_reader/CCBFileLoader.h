#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Makes the node of a nested scene file; its "ccbFile" property holds the nested root.
class CCBFileLoader : public CCNodeLoader {
 public:
  static CCBFileLoader* loader() { return createLoader<CCBFileLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
