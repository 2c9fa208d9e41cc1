#pragma once

#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

class CCTexture2D;

// A node that draws with a blend function. Objects are never deleted through
// these interfaces, so they carry no virtual destructor.
class CCBlendProtocol {
 public:
  virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
  virtual ccBlendFunc getBlendFunc() = 0;

 protected:
  ~CCBlendProtocol() = default;
};

// A node that draws one texture with one blend function.
class CCTextureProtocol : public CCBlendProtocol {
 public:
  virtual CCTexture2D* getTexture() = 0;
  virtual void setTexture(CCTexture2D* texture) = 0;

 protected:
  ~CCTextureProtocol() = default;
};

}  // namespace cocos2d
