#include "cocos2dx/clipping/CCClippingNode.h"

#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"

namespace cocos2d {

namespace {

int s_stencilBits = -1;
int s_layer = -1;

struct StencilState {
  GLboolean enabled = GL_FALSE;
  GLint writeMask = 0;
  GLint func = GL_ALWAYS;
  GLint ref = 0;
  GLint valueMask = 0;
  GLint fail = GL_KEEP;
  GLint passDepthFail = GL_KEEP;
  GLint passDepthPass = GL_KEEP;

  void save() {
    enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass);
  }

  void restore() const {
    glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(passDepthFail), static_cast<GLenum>(passDepthPass));
    glStencilMask(static_cast<GLuint>(writeMask));
    if (!enabled) glDisable(GL_STENCIL_TEST);
  }
};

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

// Writes only the stencil (the function always fails) over the whole
// viewport, whatever the model-view and projection hold.
void fillStencilLayer() {
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPush();
  ccMatrixStackLoadIdentity();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPush();
  ccMatrixStackLoadIdentity();
  ccDrawSolidRect(CCPoint(-1, -1), CCPoint(1, 1), ccColor4F{1, 1, 1, 1});
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPop();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPop();
}

}  // namespace

int CCClippingNode::stencilBits() { return s_stencilBits; }

int CCClippingNode::currentStencilLayer() { return s_layer; }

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
  if (s_stencilBits == -1) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    s_stencilBits = bits;
  }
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
  if (s_stencilBits < 1) {
    CCNode::visit();
    return;
  }
  if (m_pStencil == nullptr || !m_pStencil->isVisible()) {
    if (m_bInverted) CCNode::visit();
    return;
  }
  if (s_layer + 1 == s_stencilBits) {
    CCNode::visit();
    return;
  }

  ++s_layer;
  const GLuint mask = 1u << s_layer;
  const GLuint maskOrLower = mask | (mask - 1);

  StencilState saved;
  saved.save();
  glEnable(GL_STENCIL_TEST);
  glStencilMask(mask);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  glDepthMask(GL_FALSE);

  glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
  glStencilOp(m_bInverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  fillStencilLayer();

  glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
  glStencilOp(m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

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

  glDepthMask(depthWrites);

  glStencilFunc(GL_EQUAL, static_cast<GLint>(maskOrLower), maskOrLower);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  CCNode::visit();

  saved.restore();
  --s_layer;
}

}  // namespace cocos2d
