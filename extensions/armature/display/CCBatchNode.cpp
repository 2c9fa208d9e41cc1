#include "extensions/armature/display/CCBatchNode.h"

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/armature/CCArmature.h"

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

CCBatchNode::~CCBatchNode() {
  // Before the node's destructor lets the children go: armatures held
  // elsewhere must not keep this node or its atlases.
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    auto* armature = dynamic_cast<CCArmature*>(object);
    if (armature != nullptr && armature->getParent() == this) armature->setBatchNode(nullptr);
  }
  m_pTextureAtlasDic.hold(nullptr);
}

bool CCBatchNode::init() {
  const bool ok = CCNode::init();
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  m_pTextureAtlasDic.adopt(new CCDictionary());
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
  // The armature's skins (and those of the armatures shown in it) take this
  // node's atlases.
  if (auto* armature = dynamic_cast<CCArmature*>(child)) armature->setBatchNode(this);
}

void CCBatchNode::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (auto* armature = dynamic_cast<CCArmature*>(child)) {
    if (armature->getParent() == this) armature->setBatchNode(nullptr);
  }
  CCNode::removeChildWhileHeld(child, cleanup);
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
  // Flushed, so nothing is lost; a pointer kept to the next frame could
  // outlive the armature whose atlas it is.
  m_pAtlas = nullptr;
}

CCTextureAtlas* CCBatchNode::getTexureAtlasWithTexture(CCTexture2D* texture) {
  if (texture == nullptr) return nullptr;
  // A batch node made without init (new from a script) has no table yet.
  if (m_pTextureAtlasDic == nullptr) m_pTextureAtlasDic.adopt(new CCDictionary());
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
