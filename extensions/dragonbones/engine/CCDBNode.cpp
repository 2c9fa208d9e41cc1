/*
 * Holds one reference on an engine node for the wrapper's whole life; null is allowed.
 */
#include "extensions/dragonbones/engine/CCDBNode.h"

#include "cocos2dx/node/CCNode.h"

namespace dragonBones {

CCDBNode::CCDBNode(cocos2d::CCNode* node) : node(node) {
  if (node != nullptr) node->retain();
}

CCDBNode::~CCDBNode() {
  if (node != nullptr) node->release();
}

}  // namespace dragonBones
