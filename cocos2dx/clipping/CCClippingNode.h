#pragma once

#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// Draws its children only where (inverted: only where not) its stencil node
// would draw. Each nesting level uses one bit of the stencil buffer; past the
// surface's stencil bits a level draws its children without its own clip
// (the enclosing levels still clip them). The stencil is not a child: only
// this node's visit draws it, in this node's space.
class CCClippingNode : public CCNode {
 public:
  ~CCClippingNode() override;

  // Autoreleased; null when init fails.
  static CCClippingNode* create();
  static CCClippingNode* create(CCNode* stencil);

  bool init() override;
  // Reads the surface's stencil bits on the first call in the process.
  virtual bool init(CCNode* stencil);

  CCNode* getStencil() const { return m_pStencil; }
  // Retains the new stencil; sends neither node enter or exit events. A
  // stencil that is this node, an ancestor, or holds this node among its
  // descendants or stencils is refused (logged).
  void setStencil(CCNode* stencil);
  // Below 1, stencil fragments whose texture alpha is at most the threshold
  // leave the stencil untouched: a visit gives the stencil and every
  // descendant the alpha-test program, which they keep.
  float getAlphaThreshold() const { return m_fAlphaThreshold; }
  void setAlphaThreshold(float threshold) { m_fAlphaThreshold = threshold; }
  bool isInverted() const { return m_bInverted; }
  void setInverted(bool inverted) { m_bInverted = inverted; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void visit() override;

  // The surface's stencil bits (-1 before the first clipping node) and the
  // bit of the innermost clipping node being visited (-1 outside any).
  static int stencilBits();
  static int currentStencilLayer();

 protected:
  // Passes a node event on to the stencil, unless this node is already inside
  // its stencil's walk (it was later added under its own stencil).
  void sendToStencil(void (CCNode::*event)());

  CCHeldPart<CCNode> m_pStencil{this, "stencil"};
  bool m_bInStencil = false;
  float m_fAlphaThreshold = 1.0f;
  bool m_bInverted = false;
};

}  // namespace cocos2d
