/*
 * Recolours pixels through shader programs fed with a few numbers. The filters with a single
 * number limit or convert it in setParameter, pass it to the base class and read it back from
 * m_param in applyUniforms. The others keep fields of their own and call ensureProgram themselves
 * once these are set. Constructors set only the shader name and, where 0 would change the picture,
 * a neutral m_param, so a filter made without arguments leaves the image as it is, except for the
 * grey and sepia ones.
 */
#include "cocos2dx/filters/CCColorFilters.h"

#include <cmath>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/filters/CCFilterShaders.h"
#include "cocos2dx/render/CCGLProgram.h"

namespace cocos2d {

namespace shaders = filter_shaders;

namespace {

// The pool takes over the creator's reference, so the result lives on only if someone retains it.
template <typename Filter>
Filter* autoreleased(Filter* filter) {
  filter->autorelease();
  return filter;
}

void setFloatUniform(CCGLProgram* program, const char* name, float value) {
  program->setUniformFloat(program->getUniformLocation(name), value);
}

}  // namespace

CCExposureFilter* CCExposureFilter::create() { return autoreleased(new CCExposureFilter()); }

CCExposureFilter* CCExposureFilter::create(float exposure) {
  CCExposureFilter* filter = create();
  filter->setParameter(exposure);
  return filter;
}

CCExposureFilter::CCExposureFilter() { shaderName = "ccFilterShader_exposure"; }

// The qualified call is essential: an unqualified one would call this override again without end.
// Clamping comes first, so 15 is stored as 10, a factor of 2^10 = 1024.
void CCExposureFilter::setParameter(float exposure) {
  CCSingleFloatParamFilter::setParameter(clampf(exposure, -10.0f, 10.0f));
}

CCGLProgram* CCExposureFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentExposure);
}

void CCExposureFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

// Sends m_param as it stands, relying on setParameter for the range; code that writes m_param
// directly bypasses the clamp.
void CCExposureFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_exposure", m_param); }

CCBrightnessFilter* CCBrightnessFilter::create() { return autoreleased(new CCBrightnessFilter()); }

CCBrightnessFilter* CCBrightnessFilter::create(float brightness) {
  CCBrightnessFilter* filter = create();
  filter->setParameter(brightness);
  return filter;
}

CCBrightnessFilter::CCBrightnessFilter() { shaderName = "ccFilterShader_brightness"; }

// At the limits the sum already saturates: adding 1 brings any channel to full, and adding -1
// brings it to 0. A value of 1.5 is therefore stored as 1.
void CCBrightnessFilter::setParameter(float brightness) {
  CCSingleFloatParamFilter::setParameter(clampf(brightness, -1.0f, 1.0f));
}

CCGLProgram* CCBrightnessFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentBrightness);
}

void CCBrightnessFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCBrightnessFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_brightness", m_param); }

CCContrastFilter* CCContrastFilter::create() { return autoreleased(new CCContrastFilter()); }

CCContrastFilter* CCContrastFilter::create(float contrast) {
  CCContrastFilter* filter = create();
  filter->setParameter(contrast);
  return filter;
}

// 1 is the neutral contrast; 0 would flatten the picture to mid grey. The field is assigned
// directly because the setter would also build the program.
CCContrastFilter::CCContrastFilter() {
  shaderName = "ccFilterShader_contrast";
  m_param = 1.0f;
}

// With contrast 2 a channel of 0.6 becomes (0.6 - 0.5) × 2 + 0.5 = 0.7. The lower limit of 0 keeps
// the picture from being inverted.
void CCContrastFilter::setParameter(float contrast) {
  CCSingleFloatParamFilter::setParameter(clampf(contrast, 0.0f, 4.0f));
}

CCGLProgram* CCContrastFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentContrast);
}

void CCContrastFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCContrastFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_contrast", m_param); }

CCSaturationFilter* CCSaturationFilter::create() { return autoreleased(new CCSaturationFilter()); }

CCSaturationFilter* CCSaturationFilter::create(float saturation) {
  CCSaturationFilter* filter = create();
  filter->setParameter(saturation);
  return filter;
}

// Starts at 1, the unchanged image, since 0 would show only the luminance.
CCSaturationFilter::CCSaturationFilter() {
  shaderName = "ccFilterShader_saturation";
  m_param = 1.0f;
}

// A negative value ends as 0, which is fully grey, and anything above 2 ends as 2.
void CCSaturationFilter::setParameter(float saturation) {
  CCSingleFloatParamFilter::setParameter(clampf(saturation, 0.0f, 2.0f));
}

CCGLProgram* CCSaturationFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentSaturation);
}

void CCSaturationFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCSaturationFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_saturation", m_param); }

CCGammaFilter* CCGammaFilter::create() { return autoreleased(new CCGammaFilter()); }

CCGammaFilter* CCGammaFilter::create(float gamma) {
  CCGammaFilter* filter = create();
  filter->setParameter(gamma);
  return filter;
}

// Starts at 1 because an exponent of 0 would turn coloured channels to full white.
CCGammaFilter::CCGammaFilter() {
  shaderName = "ccFilterShader_gamma";
  m_param = 1.0f;
}

// Exponents above 1 darken the middle tones and those below 1 lighten them: gamma 2 takes 0.5 to
// 0.25, while gamma 0.5 takes it to about 0.71.
void CCGammaFilter::setParameter(float gamma) { CCSingleFloatParamFilter::setParameter(clampf(gamma, 0.0f, 3.0f)); }

CCGLProgram* CCGammaFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentGamma);
}

void CCGammaFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCGammaFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_gamma", m_param); }

CCHueFilter* CCHueFilter::create() { return autoreleased(new CCHueFilter()); }

CCHueFilter* CCHueFilter::create(float degrees) {
  CCHueFilter* filter = create();
  filter->setParameter(degrees);
  return filter;
}

CCHueFilter::CCHueFilter() { shaderName = "ccFilterShader_hue"; }

// Takes degrees, but m_param then holds radians, so reading it back does not return the argument.
void CCHueFilter::setParameter(float degrees) {
  // fmod keeps the sign and drops whole turns: 450 becomes 90 and is stored as about 1.571, -450
  // becomes -90 and is stored as about -1.571, and 360 becomes 0.
  const double radians = std::fmod(static_cast<double>(degrees), 360.0) * M_PI / 180.0;
  CCSingleFloatParamFilter::setParameter(static_cast<float>(radians));
}

CCGLProgram* CCHueFilter::createProgram() { return programFromSources(shaders::kVertexTexture, shaders::kFragmentHue); }

void CCHueFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCHueFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_hueAdjust", m_param); }

CCRGBFilter* CCRGBFilter::create() { return autoreleased(new CCRGBFilter()); }

CCRGBFilter* CCRGBFilter::create(float red, float green, float blue) {
  CCRGBFilter* filter = create();
  filter->setParameter(red, green, blue);
  return filter;
}

CCRGBFilter::CCRGBFilter() { shaderName = "ccFilterShader_rgb"; }

// A factor of 0 removes its channel and one above 1 brightens it; none is clamped. These fields
// bypass the single-number base setter, hence the explicit ensureProgram.
void CCRGBFilter::setParameter(float red, float green, float blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
  ensureProgram();
}

CCGLProgram* CCRGBFilter::createProgram() { return programFromSources(shaders::kVertexTexture, shaders::kFragmentRGB); }

void CCRGBFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCRGBFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_redAdj", m_red);
  setFloatUniform(program, "u_greenAdj", m_green);
  setFloatUniform(program, "u_blueAdj", m_blue);
}

CCHazeFilter* CCHazeFilter::create() { return autoreleased(new CCHazeFilter()); }

CCHazeFilter* CCHazeFilter::create(float hazeDistance, float slope) {
  CCHazeFilter* filter = create();
  filter->setParameter(hazeDistance, slope);
  return filter;
}

CCHazeFilter::CCHazeFilter() { shaderName = "ccFilterShader_haze"; }

// Each value is limited on its own, so (0.8, -0.2) is kept as (0.5, -0.2). The getters return the
// limited values.
void CCHazeFilter::setParameter(float hazeDistance, float slope) {
  m_hazeDistance = clampf(hazeDistance, -0.5f, 0.5f);
  m_slope = clampf(slope, -0.5f, 0.5f);
  ensureProgram();
}

CCGLProgram* CCHazeFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentHaze);
}

void CCHazeFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCHazeFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_hazeDistance", m_hazeDistance);
  setFloatUniform(program, "u_slope", m_slope);
}

CCGrayFilter* CCGrayFilter::create() {
  CCGrayFilter* filter = autoreleased(new CCGrayFilter());
  // No setParameter call happens on this path, so the program has to be requested here.
  filter->ensureProgram();
  return filter;
}

CCGrayFilter* CCGrayFilter::create(float r, float g, float b, float a) {
  CCGrayFilter* filter = autoreleased(new CCGrayFilter());
  filter->setParameter(r, g, b, a);
  return filter;
}

CCGrayFilter::CCGrayFilter() { shaderName = "ccFilterShader_gray"; }

// The weights are neither clamped nor scaled to a sum of 1. The defaults add up to 1 and so keep
// white white: pure red turns into a grey of 0.299. Larger sums brighten the result.
void CCGrayFilter::setParameter(float r, float g, float b, float a) {
  m_param = {r, g, b, a};
  ensureProgram();
}

CCGLProgram* CCGrayFilter::createProgram() {
  return programFromSources(shaders::kVertexTextureColor, shaders::kFragmentGray);
}

// Includes the colour attribute because this vertex shader passes the vertex colour on; the
// filters using kVertexTexture bind only position and texture coordinates.
void CCGrayFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCGrayFilter::applyUniforms(CCGLProgram* program) {
  program->setUniformVec4(program->getUniformLocation("u_grayParam"), m_param.r, m_param.g, m_param.b, m_param.a);
}

CCDropShadowFilter* CCDropShadowFilter::create() { return autoreleased(new CCDropShadowFilter()); }

CCDropShadowFilter::CCDropShadowFilter() { shaderName = "ccFilterShader_drop_shadow"; }

void CCDropShadowFilter::setParameter() {}

void CCDropShadowFilter::initSprite(CCFilteredSprite* sprite) {
  (void)sprite;
  // The frame is fixed whatever the sprite's size, and it is set only here, so the filter must be
  // attached before applyUniforms sends it.
  m_resolution = CCSize(480, 320);
  ensureProgram();
}

// Despite the class name, the fragment shader gives a sepia tone and a vignette, not a shadow.
CCGLProgram* CCDropShadowFilter::createProgram() {
  return programFromSources(shaders::kVertexTextureColor, shaders::kFragmentSepiaVignette);
}

void CCDropShadowFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCDropShadowFilter::applyUniforms(CCGLProgram* program) {
  program->setUniformVec2(program->getUniformLocation("u_resolution"), m_resolution.width, m_resolution.height);
}

}  // namespace cocos2d
