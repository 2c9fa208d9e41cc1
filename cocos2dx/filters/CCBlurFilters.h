#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/filters/CCFilter.h"

namespace cocos2d {

// Filters that mix neighbouring texels. Sizes and steps are in texture
// coordinates (0..1 across the sprite's texture) unless noted.

// Centre × (1 + 4s) minus s × the four neighbours. The neighbours lie the
// width and height factors away; a pixel amount turns into factors from the
// sprite's content size when the filter is attached.
class CCSharpenFilter : public CCFilter {
 public:
  static CCSharpenFilter* create();
  static CCSharpenFilter* create(float sharpness, float widthFactor, float heightFactor);
  static CCSharpenFilter* create(float sharpness, int amount);
  CCSharpenFilter();
  // Both forms only store; the program is built when the filter is attached.
  void setParameter(float sharpness, float widthFactor, float heightFactor);
  void setParameter(float sharpness, int amount);
  float getSharpness() const { return m_sharpness; }
  float getWidthFactor() const { return m_widthFactor; }
  float getHeightFactor() const { return m_heightFactor; }
  int getAmount() const { return m_amount; }
  void initSprite(CCFilteredSprite* sprite) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_sharpness = 0.0f;
  float m_widthFactor = 0.0f;
  float m_heightFactor = 0.0f;
  int m_amount = 0;
};

// A 15-tap blur along x over a radius of the blur size.
class CCHBlurFilter : public CCBlurBaseFilter {
 public:
  static CCHBlurFilter* create();
  static CCHBlurFilter* create(float blurSize);
  CCHBlurFilter();
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// The same along y.
class CCVBlurFilter : public CCBlurBaseFilter {
 public:
  static CCVBlurFilter* create();
  static CCVBlurFilter* create(float blurSize);
  CCVBlurFilter();
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// A 9-tap blur along x with taps blur size / resolution apart, times the
// vertex colour. Attaching sets the resolution to 1024.
class CCGaussianHBlurFilter : public CCBlurBaseFilter {
 public:
  static CCGaussianHBlurFilter* create();
  static CCGaussianHBlurFilter* create(float blurSize);
  CCGaussianHBlurFilter();
  float getResolution() const { return m_resolution; }
  void initSprite(CCFilteredSprite* sprite) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_resolution = 800.0f;
};

// The same along y.
class CCGaussianVBlurFilter : public CCBlurBaseFilter {
 public:
  static CCGaussianVBlurFilter* create();
  static CCGaussianVBlurFilter* create(float blurSize);
  CCGaussianVBlurFilter();
  float getResolution() const { return m_resolution; }
  void initSprite(CCFilteredSprite* sprite) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_resolution = 800.0f;
};

// Taps along the line towards a centre (texture coordinates); defaults
// size 1, centre (0.5, 0.5), no limits.
class CCZoomBlurFilter : public CCFilter {
 public:
  static CCZoomBlurFilter* create();
  static CCZoomBlurFilter* create(float blurSize, float centerX, float centerY);
  CCZoomBlurFilter();
  void setParameter(float blurSize, float centerX, float centerY);
  float getBlurSize() const { return m_blurSize; }
  const CCPoint& getBlurCenter() const { return m_blurCenter; }
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_blurSize = 1.0f;
  CCPoint m_blurCenter = CCPoint(0.5f, 0.5f);
};

// Taps along a direction (degrees) a step of size / content width apart.
// The step is computed when the filter is attached.
class CCMotionBlurFilter : public CCFilter {
 public:
  static CCMotionBlurFilter* create();
  static CCMotionBlurFilter* create(float blurSize, float blurAngle);
  CCMotionBlurFilter();
  // Stores max(size, 0) and the angle; builds nothing.
  void setParameter(float blurSize, float blurAngle);
  float getBlurSize() const { return m_blurSize; }
  float getBlurAngle() const { return m_blurAngle; }
  const CCPoint& getTexelStep() const { return m_texelStep; }
  void initSprite(CCFilteredSprite* sprite) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_blurSize = 1.0f;
  float m_blurAngle = 0.0f;
  CCPoint m_texelStep;
};

}  // namespace cocos2d
