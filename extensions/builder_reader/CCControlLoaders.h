/*
 * Declares the loaders that map scene-file properties onto controls. CCControlLoader handles what
 * controls share and CCControlButtonLoader adds the button's own properties, with names that
 * neither knows passed up to CCNodeLoader. The apply methods are protected, since
 * CCNodeLoader::readProperty calls them once it has read a value.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Properties shared by controls; it makes no node of its own.
class CCControlLoader : public CCNodeLoader {
 protected:
  // Takes "enabled" and "selected"; other flags go to CCNodeLoader::applyCheck.
  void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) override;
  void applyBlockControl(CCNode* node, CCNode* parent, const char* name, BlockCCControlData* value,
                         CCBReader* reader) override;
};

// Per-state properties end in "|1", "|2" or "|3": normal, highlighted, disabled.
class CCControlButtonLoader : public CCControlLoader {
 public:
  static CCControlButtonLoader* loader() { return createLoader<CCControlButtonLoader>(); }

 protected:
  // Has to return a CCControlButton, because the apply methods below cast the node to one.
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) override;
  void applyString(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
  void applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
  void applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) override;
  void applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) override;
  void applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) override;
  // A null frame under a known name changes nothing.
  void applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                        CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
