#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/filters/CCFilter.h"

namespace cocos2d {

// Filters that change each pixel's colour on its own. create() without
// arguments keeps the defaults and builds no program (except the grey
// filter); the parameter forms and setParameter clamp as noted and build it.

// out = rgb × 2^exposure; exposure in -10..10, default 0.
class CCExposureFilter : public CCSingleFloatParamFilter {
 public:
  static CCExposureFilter* create();
  static CCExposureFilter* create(float exposure);
  CCExposureFilter();
  void setParameter(float exposure) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// out = rgb + brightness; brightness in -1..1, default 0.
class CCBrightnessFilter : public CCSingleFloatParamFilter {
 public:
  static CCBrightnessFilter* create();
  static CCBrightnessFilter* create(float brightness);
  CCBrightnessFilter();
  void setParameter(float brightness) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// out = (rgb - 0.5) × contrast + 0.5; contrast in 0..4, default 1.
class CCContrastFilter : public CCSingleFloatParamFilter {
 public:
  static CCContrastFilter* create();
  static CCContrastFilter* create(float contrast);
  CCContrastFilter();
  void setParameter(float contrast) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// Mixes from the luminance (0) through the image (1) to twice its colour;
// saturation in 0..2, default 1.
class CCSaturationFilter : public CCSingleFloatParamFilter {
 public:
  static CCSaturationFilter* create();
  static CCSaturationFilter* create(float saturation);
  CCSaturationFilter();
  void setParameter(float saturation) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// out = rgb ^ gamma; gamma in 0..3, default 1.
class CCGammaFilter : public CCSingleFloatParamFilter {
 public:
  static CCGammaFilter* create();
  static CCGammaFilter* create(float gamma);
  CCGammaFilter();
  void setParameter(float gamma) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// Turns every hue by an angle in YIQ space. Given in degrees, kept as
// radians of the angle reduced by fmod(degrees, 360).
class CCHueFilter : public CCSingleFloatParamFilter {
 public:
  static CCHueFilter* create();
  static CCHueFilter* create(float degrees);
  CCHueFilter();
  void setParameter(float degrees) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;
};

// Scales each channel; defaults 1, no limits.
class CCRGBFilter : public CCFilter {
 public:
  static CCRGBFilter* create();
  static CCRGBFilter* create(float red, float green, float blue);
  CCRGBFilter();
  void setParameter(float red, float green, float blue);
  float getRed() const { return m_red; }
  float getGreen() const { return m_green; }
  float getBlue() const { return m_blue; }
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_red = 1.0f;
  float m_green = 1.0f;
  float m_blue = 1.0f;
};

// A haze growing along the texture's y: distance and slope in -0.5..0.5, defaults 0.
class CCHazeFilter : public CCFilter {
 public:
  static CCHazeFilter* create();
  static CCHazeFilter* create(float hazeDistance, float slope);
  CCHazeFilter();
  void setParameter(float hazeDistance, float slope);
  float getHazeDistance() const { return m_hazeDistance; }
  float getSlope() const { return m_slope; }
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  float m_hazeDistance = 0.0f;
  float m_slope = 0.0f;
};

// Grey = dot(colour, weights) over all four channels, times the vertex
// colour; the default weights are (0.299, 0.587, 0.114, 0).
class CCGrayFilter : public CCFilter {
 public:
  // Builds the program at once.
  static CCGrayFilter* create();
  static CCGrayFilter* create(float r, float g, float b, float a);
  CCGrayFilter();
  void setParameter(float r, float g, float b, float a);
  const ccColor4F& getGrayParam() const { return m_param; }
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  ccColor4F m_param = {0.299f, 0.587f, 0.114f, 0.0f};
};

// A sepia tone with a vignette over a fixed 480 × 320 frame; always opaque.
class CCDropShadowFilter : public CCFilter {
 public:
  static CCDropShadowFilter* create();
  CCDropShadowFilter();
  // Takes no parameters.
  void setParameter();
  const CCSize& getResolution() const { return m_resolution; }
  void initSprite(CCFilteredSprite* sprite) override;
  CCGLProgram* createProgram() override;
  void bindAttributes(CCGLProgram* program) override;
  void applyUniforms(CCGLProgram* program) override;

 protected:
  CCSize m_resolution;
};

}  // namespace cocos2d
