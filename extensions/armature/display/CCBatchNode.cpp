#include "extensions/armature/display/CCBatchNode.h"

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/display/CCDecorativeDisplay.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"

using namespace cocos2d;

namespace cocostudio {

CCBatchNode* CCBatchNode::create() {
  auto* batchNode = new CCBatchNode();
  if (batchNode->init()) {
    batchNode->autorelease();
    return batchNode;
  }
  delete batchNode;
  return nullptr;
}

CCBatchNode::~CCBatchNode() { CC_SAFE_RELEASE_NULL(m_pTextureAtlasDic); }

bool CCBatchNode::init() {
  const bool ok = CCNode::init();
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  CC_SAFE_RELEASE(m_pTextureAtlasDic);
  m_pTextureAtlasDic = new CCDictionary();
  return ok;
}

void CCBatchNode::addChild(CCNode* child) {
  if (child != nullptr) addChild(child, child->getZOrder(), child->getTag());
}

void CCBatchNode::addChild(CCNode* child, int zOrder) {
  if (child != nullptr) addChild(child, zOrder, child->getTag());
}

void CCBatchNode::addChild(CCNode* child, int zOrder, int tag) {
  CCNode::addChild(child, zOrder, tag);
  // A child the node refused (null, or held by another parent) is not ours to batch.
  if (child == nullptr || child->getParent() != this) return;
  if (auto* armature = dynamic_cast<CCArmature*>(child)) {
    armature->setBatchNode(this);
    repointSkins(armature, true);
  }
}

void CCBatchNode::removeChild(CCNode* child, bool cleanup) {
  if (auto* armature = dynamic_cast<CCArmature*>(child)) {
    if (armature->getParent() == this) {
      armature->setBatchNode(nullptr);
      repointSkins(armature, false);
    }
  }
  CCNode::removeChild(child, cleanup);
}

void CCBatchNode::repointSkins(CCArmature* armature, bool toBatch) {
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(armature->getBoneDic(), element) {
    auto* bone = static_cast<CCBone*>(element->getObject());
    // The skins change space (batch node or armature): placed again at the next update.
    bone->setTransformDirty(true);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(bone->getDisplayManager()->getDecorativeDisplayList(), object) {
      auto* skin = dynamic_cast<CCSkin*>(static_cast<CCDecorativeDisplay*>(object)->getDisplay());
      if (skin == nullptr) continue;
      CCTexture2D* texture = skin->getTexture();
      skin->setTextureAtlas(toBatch ? getTexureAtlasWithTexture(texture)
                                    : armature->getTexureAtlasWithTexture(texture));
    }
  }
}

void CCBatchNode::visit() { visitDrawingChildren(); }

void CCBatchNode::draw() {
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  if (m_pShaderProgram != nullptr) {
    m_pShaderProgram->use();
    m_pShaderProgram->setBuiltinUniforms();
  }

  if (m_pChildren != nullptr) {
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
      auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
      if (auto* armature = dynamic_cast<CCArmature*>(child)) {
        if (m_pAtlas != nullptr && m_pAtlas != armature->getTextureAtlas()) CCArmature::flush(m_pAtlas);
        armature->visit();
        m_pAtlas = armature->getTextureAtlas();
      } else {
        child->visit();
      }
    }
  }
  if (m_pAtlas != nullptr) CCArmature::flush(m_pAtlas);
}

CCTextureAtlas* CCBatchNode::getTexureAtlasWithTexture(CCTexture2D* texture) {
  if (texture == nullptr) return nullptr;
  // A batch node made without init (new from a script) has no table yet.
  if (m_pTextureAtlasDic == nullptr) m_pTextureAtlasDic = new CCDictionary();
  const intptr_t key = static_cast<intptr_t>(texture->getName());
  auto* atlas = static_cast<CCTextureAtlas*>(m_pTextureAtlasDic->objectForKey(key));
  if (atlas == nullptr) {
    atlas = CCTextureAtlas::createWithTexture(texture, 4);
    if (atlas == nullptr) return nullptr;
    m_pTextureAtlasDic->setObject(atlas, key);
  }
  return atlas;
}

}  // namespace cocostudio
