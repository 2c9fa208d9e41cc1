#pragma once

namespace cocos2d {

// The face of every label node: the shown text, whose change resizes the node.
class CCLabelProtocol {
 public:
  // Replaces the shown text; the content size follows it.
  virtual void setString(const char* label) = 0;
  virtual const char* getString() = 0;

 protected:
  ~CCLabelProtocol() = default;
};

}  // namespace cocos2d
