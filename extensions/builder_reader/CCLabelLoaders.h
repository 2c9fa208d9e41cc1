/*
 * Declares the loaders for two kinds of label. Both sit directly on CCNodeLoader and share no code
 * with each other, so a property that both support, such as colour or text, is overridden in each,
 * and a change to its handling has to be made twice.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Takes its font from a font file through applyFntFile; a font name, size or alignment is left to
// the base loader, which reports it.
class CCLabelBMFontLoader : public CCNodeLoader {
 public:
  static CCLabelBMFontLoader* loader() { return createLoader<CCLabelBMFontLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
  void applyFntFile(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
  void applyText(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
};

// Takes its font by name and adds size, alignment and dimensions; a font file is left to the base
// loader, which reports it.
class CCLabelTTFLoader : public CCNodeLoader {
 public:
  static CCLabelTTFLoader* loader() { return createLoader<CCLabelTTFLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) override;
  void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
  void applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
  void applyText(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) override;
  void applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) override;
  // For the alignment names, values outside 0 to 2 are dropped.
  void applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) override;
  void applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
