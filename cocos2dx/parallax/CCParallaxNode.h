#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccCArray.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// One child's parallax parameters. The child is not retained: the parallax
// node's children array holds it.
class CCPointObject : public CCObject {
 public:
  // Autoreleased, without a child.
  static CCPointObject* create(const CCPoint& ratio, const CCPoint& offset);
  bool initWithPoint(const CCPoint& ratio, const CCPoint& offset);

  virtual const CCPoint& getRatio() const { return m_tRatio; }
  virtual void setRatio(const CCPoint& ratio) { m_tRatio = ratio; }
  virtual const CCPoint& getOffset() const { return m_tOffset; }
  virtual void setOffset(const CCPoint& offset) { m_tOffset = offset; }
  virtual CCNode* getChild() const { return m_pChild; }
  virtual void setChild(CCNode* child) { m_pChild = child; }

 private:
  CCPoint m_tRatio;
  CCPoint m_tOffset;
  CCNode* m_pChild = nullptr;
};

// Moves each registered child by its own fraction (ratio) of the node's
// absolute movement: ratio (1, 1) moves with the node, (0, 0) stays put on
// screen. Children are repositioned in visit, when the absolute position
// (own position plus the ancestors', scales and rotations ignored) changed.
class CCParallaxNode : public CCNode {
 public:
  CCParallaxNode();
  ~CCParallaxNode() override;

  // Autoreleased.
  static CCParallaxNode* create();

  virtual ccObjectArray* getParallaxArray() const { return m_pParallaxArray; }
  virtual void setParallaxArray(ccObjectArray* array) { m_pParallaxArray = array; }

  virtual void addChild(CCNode* child, int zOrder, const CCPoint& ratio, const CCPoint& offset);
  // Does nothing: a child without parallax parameters goes through the node's interface.
  virtual void addChild(CCNode* child, unsigned int zOrder, int tag);
  using CCNode::addChild;

  void visit() override;

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  CCPoint absolutePosition();

  ccObjectArray* m_pParallaxArray = nullptr;
  CCPoint m_tLastPosition;
};

}  // namespace cocos2d
