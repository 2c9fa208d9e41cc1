/*
 * Declares the loaders for layers and menus. CCLayerLoader supplies the shared flags, and the
 * other three derive from it and replace createNode so that those flags act on their own kind of
 * layer. The static loader methods give the instance that makes the node and receives its
 * properties.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Base of the other layer loaders, so a flag added to its applyCheck reaches them all.
class CCLayerLoader : public CCNodeLoader {
 public:
  static CCLayerLoader* loader() { return createLoader<CCLayerLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) override;
};

class CCLayerColorLoader : public CCLayerLoader {
 public:
  static CCLayerColorLoader* loader() { return createLoader<CCLayerColorLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
};

// Sits beside CCLayerColorLoader rather than below it, so it has to handle the blend function
// itself and does not accept "color" or "opacity".
class CCLayerGradientLoader : public CCLayerLoader {
 public:
  static CCLayerGradientLoader* loader() { return createLoader<CCLayerGradientLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  void applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
};

// Differs from CCLayerLoader only in the node it makes; menu properties are the layer ones.
class CCMenuLoader : public CCLayerLoader {
 public:
  static CCMenuLoader* loader() { return createLoader<CCMenuLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
