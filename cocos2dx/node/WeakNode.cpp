#include "cocos2dx/node/WeakNode.h"

#include <vector>

#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

void WeakNode::point(CCNode* node) {
  if (m_pNode != nullptr) {
    std::vector<WeakNode*>& list = *m_pNode->m_pWeakNodes;
    WeakNode* last = list.back();
    list[m_uPlace] = last;
    last->m_uPlace = m_uPlace;
    list.pop_back();
  }
  m_pNode = nullptr;
  m_uPlace = kNoPlace;
  if (node == nullptr) return;
  // A node whose last reference went is going, its list emptied or about to
  // be: a pointer set to it would outlive it.
  if (node->retainCount() == 0) {
    m_uPlace = kLost;
    return;
  }
  if (node->m_pWeakNodes == nullptr) node->m_pWeakNodes = std::make_unique<std::vector<WeakNode*>>();
  std::vector<WeakNode*>& list = *node->m_pWeakNodes;
  m_uPlace = static_cast<unsigned int>(list.size());
  list.push_back(this);
  m_pNode = node;
}

void WeakNode::nodeEnds(CCNode* node) {
  if (node->m_pWeakNodes == nullptr) return;
  for (WeakNode* pointer : *node->m_pWeakNodes) {
    pointer->m_pNode = nullptr;
    pointer->m_uPlace = kLost;
  }
  node->m_pWeakNodes.reset();
}

}  // namespace cocos2d
