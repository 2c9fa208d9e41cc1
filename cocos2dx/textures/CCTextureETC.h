#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// Holder for ETC-compressed ".pkm" textures. This platform has no ETC loader:
// loadFile always fails, so the name and size stay 0.
class CCTextureETC : public CCObject {
 public:
  CCTextureETC();
  ~CCTextureETC() override;

  bool loadFile(const char* path);

  GLuint getName() const { return m_uName; }
  unsigned int getWidth() const { return m_uWidth; }
  unsigned int getHeight() const { return m_uHeight; }

 private:
  GLuint m_uName = 0;
  unsigned int m_uWidth = 0;
  unsigned int m_uHeight = 0;
};

}  // namespace cocos2d
