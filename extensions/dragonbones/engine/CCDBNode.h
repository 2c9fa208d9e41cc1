#pragma once

#include "extensions/dragonbones/core/DBGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace dragonBones {

// An engine node seen as a dragonBones display object; holds one reference.
class CCDBNode : public Object {
 public:
  explicit CCDBNode(cocos2d::CCNode* node);
  ~CCDBNode() override;
  CCDBNode(const CCDBNode&) = delete;
  CCDBNode& operator=(const CCDBNode&) = delete;

  cocos2d::CCNode* getNode() const { return node; }

 private:
  cocos2d::CCNode* node;
};

}  // namespace dragonBones
