#pragma once

#include "cocos2dx/layer/CCLayer.h"

namespace cocos2d::extension {

class CCBReader;

// Where scripts load scene files: readers over the shared loader library,
// class names for casts, and script handlers on menu items and controls.
class CCBProxy : public CCLayer {
 public:
  static CCBProxy* create();

  // Autoreleased, over the shared library, without resolvers or listener.
  CCBReader* createCCBReader();
  // Null for an empty name or no reader; the proxy is the owner when asked.
  CCNode* readCCBFromFile(const char* fileName, CCBReader* reader, bool setOwner = false);
  // The most derived of the known classes, "CCNode" for others; null for null.
  const char* getNodeTypeName(CCObject* node);
  // A menu item gets the handler for clicks; a control once per event bit set
  // in controlEvents. The proxy owns the handler: one no node takes is released.
  void setCallback(CCNode* node, int handler, int controlEvents = 0);
};

}  // namespace cocos2d::extension
