#pragma once

namespace cocos2d {

class CCNode;

// A pointer to a node that does not hold the node. The node keeps a list of
// every such pointer to it and empties them all as its destruction begins,
// so a WeakNode reads the node while it lives and null once it is gone;
// nothing is retained or released either way. Main thread only.
class WeakNode {
 public:
  WeakNode() = default;
  ~WeakNode() { point(nullptr); }
  WeakNode(const WeakNode&) = delete;
  WeakNode& operator=(const WeakNode&) = delete;

  WeakNode& operator=(CCNode* node) {
    if (node != m_pNode || m_uPlace == kLost) point(node);
    return *this;
  }
  CCNode* get() const { return m_pNode; }
  operator CCNode*() const { return m_pNode; }
  CCNode* operator->() const { return m_pNode; }
  // The node it was set to is gone, and it was not set since.
  bool lost() const { return m_uPlace == kLost; }

 private:
  friend class CCNode;
  static constexpr unsigned int kNoPlace = ~0u;
  static constexpr unsigned int kLost = ~0u - 1;

  void point(CCNode* node);
  // The node's destruction begins: every pointer on its list reads null and lost.
  static void nodeEnds(CCNode* node);

  CCNode* m_pNode = nullptr;
  // Its index in m_pNode's list while m_pNode is set; otherwise kNoPlace, or
  // kLost once the node went.
  unsigned int m_uPlace = kNoPlace;
};

}  // namespace cocos2d
