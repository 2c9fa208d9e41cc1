/*
 * Moves children by their own fraction of the node's movement, which gives layers at different
 * depths. Adding a child with a ratio and an offset also appends a record to an array, and visit
 * walks those records to reposition the children before the ordinary node visit. The records hold
 * unretained child pointers, so both removal paths drop the record before the base class lets the
 * child go.
 */
#include "cocos2dx/parallax/CCParallaxNode.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCPointObject* CCPointObject::create(const CCPoint& ratio, const CCPoint& offset) {
  CCPointObject* record = new CCPointObject();
  record->initWithPoint(ratio, offset);
  record->autorelease();
  return record;
}

bool CCPointObject::initWithPoint(const CCPoint& ratio, const CCPoint& offset) {
  m_tRatio = ratio;
  m_tOffset = offset;
  m_pChild = nullptr;
  return true;
}

// The last position starts at (-100, -100), so a node standing anywhere else places its children
// on its first visit.
CCParallaxNode::CCParallaxNode() : m_pParallaxArray(ccObjectArrayNew(5)), m_tLastPosition(-100, -100) {}

CCParallaxNode::~CCParallaxNode() {
  if (m_pParallaxArray != nullptr) ccObjectArrayFree(&m_pParallaxArray);
}

CCParallaxNode* CCParallaxNode::create() {
  CCParallaxNode* node = new CCParallaxNode();
  node->autorelease();
  return node;
}

void CCParallaxNode::addChild(CCNode* child, unsigned int zOrder, int tag) {
  (void)child;
  (void)zOrder;
  (void)tag;
}

void CCParallaxNode::addChild(CCNode* child, int zOrder, const CCPoint& ratio, const CCPoint& offset) {
  if (child == nullptr || m_pParallaxArray == nullptr) {
    ccSayOnceOf(this, "addChild was given no child (nil); nothing is added");
    return;
  }
  // A refused child (one with a parent already) gets no record.
  const bool unparented = child->getParent() == nullptr;
  CCNode::addChild(child, zOrder, child->getTag());
  // Both tests are needed: a child already in this node still has it as parent after the refused
  // call and would otherwise get a second record.
  if (!unparented || child->getParent() != this) return;
  CCPointObject* record = CCPointObject::create(ratio, offset);
  record->setChild(child);
  ccObjectArrayAppendObjectWithResize(m_pParallaxArray, record);
  child->setPosition(CCPoint(m_obPosition.x * ratio.x + offset.x, m_obPosition.y * ratio.y + offset.y));
}

void CCParallaxNode::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (m_pParallaxArray != nullptr) {
    for (unsigned int i = 0; i < m_pParallaxArray->count; ++i) {
      CCPointObject* record = static_cast<CCPointObject*>(m_pParallaxArray->items[i]);
      if (record->getChild() != nullptr && record->getChild()->isEqual(child)) {
        ccObjectArrayRemoveObjectAtIndex(m_pParallaxArray, i, true);
        break;
      }
    }
  }
  CCNode::removeChildWhileHeld(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWhileHeld(bool cleanup) {
  if (m_pParallaxArray != nullptr) ccObjectArrayRemoveAllObjects(m_pParallaxArray);
  CCNode::removeAllChildrenWhileHeld(cleanup);
}

CCPoint CCParallaxNode::absolutePosition() {
  CCPoint position = m_obPosition;
  for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent())
    position = position + ancestor->getPosition();
  return position;
}

void CCParallaxNode::visit() {
  const CCPoint p = absolutePosition();
  if (!p.equals(m_tLastPosition) && m_pParallaxArray != nullptr) {
    for (unsigned int i = 0; i < m_pParallaxArray->count; ++i) {
      CCPointObject* record = static_cast<CCPointObject*>(m_pParallaxArray->items[i]);
      if (record->getChild() == nullptr) continue;
      const CCPoint& ratio = record->getRatio();
      const CCPoint& offset = record->getOffset();
      // The child inherits p from its ancestors, so p is subtracted first. With p.x 100, ratio 0.5
      // and offset 10 the child gets 50 - 100 + 10 = -40, which shows at 100 - 40 = 60.
      record->getChild()->setPosition(CCPoint(p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y));
    }
    m_tLastPosition = p;
  }
  CCNode::visit();
}

}  // namespace cocos2d
