#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCFilteredSprite;
class CCGLProgram;

// One image effect: a GL program, shared through the shader cache by every
// filter of the class, and the parameters this filter uploads to it before
// each draw of a sprite that uses it. A filter may serve several sprites.
class CCFilter : public CCObject {
 public:
  CCFilter() = default;
  ~CCFilter() override;

  // Called when the filter is attached to a sprite.
  virtual void initSprite(CCFilteredSprite* sprite);
  // Uploads this filter's uniforms; the sprite has made the program current.
  virtual void onDraw();

  // Links and caches the class's program on first use and holds it; a
  // program already held is kept.
  void ensureProgram();
  // Null until ensureProgram has found or built a program.
  CCGLProgram* getProgram() { return m_pProgram; }

  // A new, unlinked program (owned by the caller), or null.
  virtual CCGLProgram* createProgram();
  // Binds attribute names to the fixed locations before the link.
  virtual void bindAttributes(CCGLProgram* program);
  virtual void applyUniforms(CCGLProgram* program);

  // The program's key in the shader cache; null for filters without a program.
  const char* shaderName = nullptr;

 protected:
  // Helpers for the concrete filters.
  static CCGLProgram* programFromSources(const char* vertexSource, const char* fragmentSource);
  static void bindPositionAndTexCoord(CCGLProgram* program);
  static void bindPositionColorAndTexCoord(CCGLProgram* program);

  CCGLProgram* m_pProgram = nullptr;  // retained
};

// A filter driven by one number.
class CCSingleFloatParamFilter : public CCFilter {
 public:
  // Stores the value as it is and ensures the program; subclasses clamp or convert.
  virtual void setParameter(float param);
  float getParameter() const { return m_param; }

 protected:
  float m_param = 0.0f;
};

// The blurs keep their one number as the blur size; the inherited parameter stays 0.
class CCBlurBaseFilter : public CCSingleFloatParamFilter {
 public:
  void setParameter(float blurSize) override;
  float getBlurSize() const { return m_blurSize; }

 protected:
  float m_blurSize = 0.1f;
};

}  // namespace cocos2d
