/*
 * Draws a node's children through a stencil shape by putting a StencilLayer around two visits: the
 * stencil node marks the layer's bit, then the children are tested against it. The stencil is a
 * held part and not a child, so node events are passed on to it by hand. One flag, set while the
 * stencil is being walked, stops events and drawing from looping when this node is reached again
 * from inside it.
 */
#include "cocos2dx/clipping/CCClippingNode.h"

#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/clipping/StencilLayer.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

void assignProgram(CCNode* node, CCGLProgram* program) {
  node->setShaderProgram(program);
  if (CCArray* children = node->getChildren()) {
    for (unsigned int i = 0; i < children->count(); ++i) {
      if (CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i))) assignProgram(child, program);
    }
  }
}

}  // namespace

int CCClippingNode::stencilBits() { return StencilLayer::bits(); }

int CCClippingNode::currentStencilLayer() { return StencilLayer::current(); }

CCClippingNode::~CCClippingNode() = default;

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
  // -1 means not read yet; a surface that has no stencil reads as 0 and is not asked again.
  if (StencilLayer::bits() == -1) StencilLayer::readBits();
  return true;
}

void CCClippingNode::setStencil(CCNode* stencil) {
  // The stencil's events and drawing would come back to this node without end.
  if (stencil != nullptr && ccHolds(stencil, this)) {
    ccSayOnceOf(this,
                "setStencil: the stencil cannot be the clipping node, one of its ancestors or hold it; "
                "the stencil is unchanged");
    return;
  }
  m_pStencil.hold(stencil);
}

void CCClippingNode::sendToStencil(void (CCNode::*event)()) {
  if (m_pStencil == nullptr || m_bInStencil) return;
  m_bInStencil = true;
  (m_pStencil->*event)();
  m_bInStencil = false;
}

void CCClippingNode::onEnter() {
  CCNode::onEnter();
  sendToStencil(&CCNode::onEnter);
}

void CCClippingNode::onEnterTransitionDidFinish() {
  CCNode::onEnterTransitionDidFinish();
  sendToStencil(&CCNode::onEnterTransitionDidFinish);
}

// Leaving reverses the order of entering: the stencil hears of it before this node does.
void CCClippingNode::onExitTransitionDidStart() {
  sendToStencil(&CCNode::onExitTransitionDidStart);
  CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit() {
  sendToStencil(&CCNode::onExit);
  CCNode::onExit();
}

void CCClippingNode::visit() {
  if (!m_bVisible) return;
  // Reached again from inside its own stencil: drawn unclipped, once.
  if (m_bInStencil || !StencilLayer::boundHasStencil("CCClippingNode")) {
    CCNode::visit();
    return;
  }
  // With no shape to mark, a normal clip shows nothing and an inverted one shows all its children.
  if (m_pStencil == nullptr || !m_pStencil->isVisible()) {
    if (m_bInverted) CCNode::visit();
    return;
  }
  StencilLayer layer;
  // A refused begin has changed no state, so this path must not call end.
  if (!layer.begin(m_bInverted)) {
    CCNode::visit();
    return;
  }

  if (m_fAlphaThreshold < 1.0f) {
    CCGLProgram* alphaTest = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    if (alphaTest != nullptr) {
      // The program comes from a shared cache, where another clipping node may have left its own
      // threshold, so the value is written on each visit.
      const GLint location = alphaTest->getUniformLocation(kCCUniformAlphaTestValue);
      alphaTest->use();
      alphaTest->setUniformFloat(location, m_fAlphaThreshold);
      // Kept afterwards: the stencil draws through it wherever else it is shown.
      assignProgram(m_pStencil, alphaTest);
    }
  }

  // This transform serves the stencil alone; popping it gives CCNode::visit the matrix this visit
  // started with.
  ccMatrixStackPush();
  transform();
  m_bInStencil = true;
  m_pStencil->visit();
  m_bInStencil = false;
  ccMatrixStackPop();

  // This has to follow the stencil's visit, since it turns marking into testing.
  layer.clipContent();
  CCNode::visit();
  layer.end();
}

}  // namespace cocos2d
