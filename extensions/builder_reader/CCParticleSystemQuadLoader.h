/*
 * Declares the loader that creates particle system nodes and fills them from named scene file
 * properties. The reader side works through the CCNodeLoader interface, and the overrides step in
 * only for the names they know.
 */
#pragma once

#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::extension {

// Holds no fields, so nothing carries over from one node to the next.
class CCParticleSystemQuadLoader : public CCNodeLoader {
 public:
  static CCParticleSystemQuadLoader* loader() { return createLoader<CCParticleSystemQuadLoader>(); }

 protected:
  CCNode* createNode(CCNode* parent, CCBReader* reader) override;
  void applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) override;
  void applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) override;
  void applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) override;
  void applyInteger(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) override;
  // Expects two consecutive floats, value then variance; applyColor4FVar expects two colours
  // likewise.
  void applyFloatVar(CCNode* node, CCNode* parent, const char* name, const float* value, CCBReader* reader) override;
  void applyColor4FVar(CCNode* node, CCNode* parent, const char* name, const ccColor4F* value,
                       CCBReader* reader) override;
  void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader) override;
  void applyTexture(CCNode* node, CCNode* parent, const char* name, CCTexture2D* value, CCBReader* reader) override;
};

}  // namespace cocos2d::extension
