#include "cocos2dx/clipping/CCClippingNode.h"

#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/clipping/StencilLayer.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"

namespace cocos2d {

namespace {

// The programs of a node and its descendants, depth first, each retained
// while it is away.
void swapInProgram(CCNode* node, CCGLProgram* program, std::vector<std::pair<CCNode*, CCGLProgram*>>* saved) {
  CCGLProgram* own = node->getShaderProgram();
  if (own != nullptr) own->retain();
  saved->emplace_back(node, own);
  node->setShaderProgram(program);
  if (CCArray* children = node->getChildren()) {
    for (unsigned int i = 0; i < children->count(); ++i) {
      if (CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i))) swapInProgram(child, program, saved);
    }
  }
}

void restorePrograms(std::vector<std::pair<CCNode*, CCGLProgram*>>* saved) {
  for (auto& [node, program] : *saved) {
    node->setShaderProgram(program);
    if (program != nullptr) program->release();
  }
  saved->clear();
}

}  // namespace

int CCClippingNode::stencilBits() { return StencilLayer::bits(); }

int CCClippingNode::currentStencilLayer() { return StencilLayer::current(); }

CCClippingNode::~CCClippingNode() { CC_SAFE_RELEASE(m_pStencil); }

CCClippingNode* CCClippingNode::create() { return create(nullptr); }

CCClippingNode* CCClippingNode::create(CCNode* stencil) {
  CCClippingNode* node = new CCClippingNode();
  if (node->init(stencil)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

bool CCClippingNode::init() { return init(nullptr); }

bool CCClippingNode::init(CCNode* stencil) {
  setStencil(stencil);
  m_fAlphaThreshold = 1.0f;
  m_bInverted = false;
  if (StencilLayer::bits() == -1) StencilLayer::readBits();
  return true;
}

void CCClippingNode::setStencil(CCNode* stencil) {
  CC_SAFE_RETAIN(stencil);
  CC_SAFE_RELEASE(m_pStencil);
  m_pStencil = stencil;
}

void CCClippingNode::onEnter() {
  CCNode::onEnter();
  if (m_pStencil != nullptr) m_pStencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
  CCNode::onEnterTransitionDidFinish();
  if (m_pStencil != nullptr) m_pStencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExitTransitionDidStart() {
  if (m_pStencil != nullptr) m_pStencil->onExitTransitionDidStart();
  CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit() {
  if (m_pStencil != nullptr) m_pStencil->onExit();
  CCNode::onExit();
}

void CCClippingNode::visit() {
  if (!m_bVisible) return;
  if (StencilLayer::bits() < 1) {
    CCNode::visit();
    return;
  }
  if (m_pStencil == nullptr || !m_pStencil->isVisible()) {
    if (m_bInverted) CCNode::visit();
    return;
  }
  StencilLayer layer;
  if (!layer.begin(m_bInverted)) {
    CCNode::visit();
    return;
  }

  std::vector<std::pair<CCNode*, CCGLProgram*>> stencilPrograms;
  if (m_fAlphaThreshold < 1.0f) {
    CCGLProgram* alphaTest = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    if (alphaTest != nullptr) {
      const GLint location = alphaTest->getUniformLocation(kCCUniformAlphaTestValue);
      alphaTest->use();
      alphaTest->setUniformFloat(location, m_fAlphaThreshold);
      swapInProgram(m_pStencil, alphaTest, &stencilPrograms);
    }
  }

  ccMatrixStackPush();
  transform();
  m_pStencil->visit();
  ccMatrixStackPop();
  restorePrograms(&stencilPrograms);

  layer.clipContent();
  CCNode::visit();
  layer.end();
}

}  // namespace cocos2d
