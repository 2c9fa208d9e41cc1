/*
 * Sharpens or blurs a sprite by pairing shader sources with the uniforms that place their texture
 * samples. A static create hands out an autoreleased object, and setters store the numbers that
 * applyUniforms later sends to the program. The sharpening and motion filters work in fractions of
 * the sprite, so their initSprite turns sizes into steps once a sprite is known. A size set after
 * that reaches the shader only when initSprite runs again.
 */
#include "cocos2dx/filters/CCBlurFilters.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/filters/CCFilterShaders.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/render/CCGLProgram.h"

namespace cocos2d {

namespace shaders = filter_shaders;

namespace {

// Hands the creator's reference to the autorelease pool and returns the same pointer, so a caller
// that wants to keep the filter must retain it.
template <typename Filter>
Filter* autoreleased(Filter* filter) {
  filter->autorelease();
  return filter;
}

// Shared by the four blurs whose only parameter is a size; Filter needs a default constructor and
// a setParameter that takes one float.
template <typename Filter>
Filter* createWithSize(float blurSize) {
  Filter* filter = autoreleased(new Filter());
  filter->setParameter(blurSize);
  return filter;
}

void setFloatUniform(CCGLProgram* program, const char* name, float value) {
  program->setUniformFloat(program->getUniformLocation(name), value);
}

}  // namespace

CCSharpenFilter* CCSharpenFilter::create() { return autoreleased(new CCSharpenFilter()); }

// The amount stays 0 on this path, so initSprite leaves the two factors given here alone.
CCSharpenFilter* CCSharpenFilter::create(float sharpness, float widthFactor, float heightFactor) {
  CCSharpenFilter* filter = create();
  filter->setParameter(sharpness, widthFactor, heightFactor);
  return filter;
}

// Both factors stay 0 until initSprite derives them from the amount and the sprite's size.
CCSharpenFilter* CCSharpenFilter::create(float sharpness, int amount) {
  CCSharpenFilter* filter = create();
  filter->setParameter(sharpness, amount);
  return filter;
}

CCSharpenFilter::CCSharpenFilter() { shaderName = "ccFilterShader_sharpen"; }

// Leaves m_amount as it was: these factors outlast initSprite only while the amount is 0.
void CCSharpenFilter::setParameter(float sharpness, float widthFactor, float heightFactor) {
  m_sharpness = sharpness;
  m_widthFactor = widthFactor;
  m_heightFactor = heightFactor;
}

void CCSharpenFilter::setParameter(float sharpness, int amount) {
  m_sharpness = sharpness;
  m_amount = amount;
}

void CCSharpenFilter::initSprite(CCFilteredSprite* sprite) {
  // An amount of 0 means the factors were given directly. Otherwise they are fractions of the
  // sprite: an amount of 2 on a 200 × 100 sprite gives 2 / 200 = 0.01 across and 2 / 100 = 0.02
  // down.
  if (m_amount != 0 && sprite != nullptr) {
    const CCSize size = sprite->getContentSize();
    // An empty sprite keeps the factors it had rather than dividing by zero.
    if (size.width > 0.0f) m_widthFactor = static_cast<float>(m_amount) / size.width;
    if (size.height > 0.0f) m_heightFactor = static_cast<float>(m_amount) / size.height;
  }
  // Stands outside the condition because directly given factors and a null sprite need the program
  // too; neither setter asks for it.
  ensureProgram();
}

CCGLProgram* CCSharpenFilter::createProgram() {
  return programFromSources(shaders::kVertexSharpen, shaders::kFragmentSharpen);
}

void CCSharpenFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCSharpenFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_sharpness", m_sharpness);
  setFloatUniform(program, "u_widthFactor", m_widthFactor);
  setFloatUniform(program, "u_heightFactor", m_heightFactor);
}

CCHBlurFilter* CCHBlurFilter::create() { return autoreleased(new CCHBlurFilter()); }

CCHBlurFilter* CCHBlurFilter::create(float blurSize) { return createWithSize<CCHBlurFilter>(blurSize); }

CCHBlurFilter::CCHBlurFilter() { shaderName = "ccFilterShader_hblur"; }

// The direction lies in the vertex shader; the fragment shader is the one the vertical blur uses,
// so a change to it affects both.
CCGLProgram* CCHBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexHorizontalBlur14, shaders::kFragmentBlur15);
}

void CCHBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCHBlurFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_radius", m_blurSize); }

CCVBlurFilter* CCVBlurFilter::create() { return autoreleased(new CCVBlurFilter()); }

CCVBlurFilter* CCVBlurFilter::create(float blurSize) { return createWithSize<CCVBlurFilter>(blurSize); }

CCVBlurFilter::CCVBlurFilter() { shaderName = "ccFilterShader_vblur"; }

CCGLProgram* CCVBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexVerticalBlur14, shaders::kFragmentBlur15);
}

void CCVBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCVBlurFilter::applyUniforms(CCGLProgram* program) { setFloatUniform(program, "u_radius", m_blurSize); }

CCGaussianHBlurFilter* CCGaussianHBlurFilter::create() { return autoreleased(new CCGaussianHBlurFilter()); }

CCGaussianHBlurFilter* CCGaussianHBlurFilter::create(float blurSize) {
  return createWithSize<CCGaussianHBlurFilter>(blurSize);
}

CCGaussianHBlurFilter::CCGaussianHBlurFilter() { shaderName = "ccFilterShader_gaussian_hblur"; }

// The sprite's own size plays no part. A blur size of 4 puts the taps 4 / 1024, about 0.0039,
// apart on any sprite; before this runs the default of 800 would give 0.005.
void CCGaussianHBlurFilter::initSprite(CCFilteredSprite* sprite) {
  (void)sprite;
  m_resolution = 1024.0f;
}

// Here the fragment shader sets the direction and the vertex shader is shared with the vertical
// version, the reverse of the plain blurs.
CCGLProgram* CCGaussianHBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexTextureColor, shaders::kFragmentGaussianHorizontal);
}

void CCGaussianHBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCGaussianHBlurFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_radius", m_blurSize);
  setFloatUniform(program, "u_resolution", m_resolution);
}

CCGaussianVBlurFilter* CCGaussianVBlurFilter::create() { return autoreleased(new CCGaussianVBlurFilter()); }

CCGaussianVBlurFilter* CCGaussianVBlurFilter::create(float blurSize) {
  return createWithSize<CCGaussianVBlurFilter>(blurSize);
}

CCGaussianVBlurFilter::CCGaussianVBlurFilter() { shaderName = "ccFilterShader_gaussian_vblur"; }

// Must use the same resolution as the horizontal version, or equal blur sizes would spread
// differently along x and y.
void CCGaussianVBlurFilter::initSprite(CCFilteredSprite* sprite) {
  (void)sprite;
  m_resolution = 1024.0f;
}

CCGLProgram* CCGaussianVBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexTextureColor, shaders::kFragmentGaussianVertical);
}

void CCGaussianVBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionColorAndTexCoord(program); }

void CCGaussianVBlurFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_radius", m_blurSize);
  setFloatUniform(program, "u_resolution", m_resolution);
}

CCZoomBlurFilter* CCZoomBlurFilter::create() { return autoreleased(new CCZoomBlurFilter()); }

CCZoomBlurFilter* CCZoomBlurFilter::create(float blurSize, float centerX, float centerY) {
  CCZoomBlurFilter* filter = create();
  filter->setParameter(blurSize, centerX, centerY);
  return filter;
}

CCZoomBlurFilter::CCZoomBlurFilter() { shaderName = "ccFilterShader_zoom_blur"; }

// Values are stored without limits, so the centre may lie outside 0..1. Nothing depends on the
// sprite, so the program can be requested right here.
void CCZoomBlurFilter::setParameter(float blurSize, float centerX, float centerY) {
  m_blurSize = blurSize;
  m_blurCenter = CCPoint(centerX, centerY);
  ensureProgram();
}

CCGLProgram* CCZoomBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexTexture, shaders::kFragmentZoomBlur);
}

void CCZoomBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

void CCZoomBlurFilter::applyUniforms(CCGLProgram* program) {
  setFloatUniform(program, "u_blurSize", m_blurSize);
  program->setUniformVec2(program->getUniformLocation("u_blurCenter"), m_blurCenter.x, m_blurCenter.y);
}

CCMotionBlurFilter* CCMotionBlurFilter::create() { return autoreleased(new CCMotionBlurFilter()); }

CCMotionBlurFilter* CCMotionBlurFilter::create(float blurSize, float blurAngle) {
  CCMotionBlurFilter* filter = create();
  filter->setParameter(blurSize, blurAngle);
  return filter;
}

CCMotionBlurFilter::CCMotionBlurFilter() { shaderName = "ccFilterShader_motion_blur"; }

// A negative size becomes 0 instead of reversing the direction; turn the angle by 180 for that.
// m_texelStep keeps its old value until initSprite runs.
void CCMotionBlurFilter::setParameter(float blurSize, float blurAngle) {
  m_blurSize = std::max(blurSize, 0.0f);
  m_blurAngle = blurAngle;
}

void CCMotionBlurFilter::initSprite(CCFilteredSprite* sprite) {
  // A null sprite counts as width 0 and so ends in the zero step below.
  const float width = sprite != nullptr ? sprite->getContentSize().width : 0.0f;
  const double radians = static_cast<double>(m_blurAngle) * M_PI / 180.0;
  // Both components are steps of the width, as the look of existing games expects.
  if (width > 0.0f) {
    // For size 5, angle 30 and width 100 the step is 5 × 0.866 / 100 = 0.0433 in x and 5 × 0.5 /
    // 100 = 0.025 in y.
    m_texelStep = CCPoint(m_blurSize * static_cast<float>(std::cos(radians)) / width,
                          m_blurSize * static_cast<float>(std::sin(radians)) / width);
  } else {
    // A zero step puts all taps on the same texel, so nothing is blurred and no division by zero
    // occurs.
    m_texelStep = CCPointZero;
  }
  ensureProgram();
}

CCGLProgram* CCMotionBlurFilter::createProgram() {
  return programFromSources(shaders::kVertexMotion, shaders::kFragmentMotionBlur);
}

void CCMotionBlurFilter::bindAttributes(CCGLProgram* program) { bindPositionAndTexCoord(program); }

// Sends the finished step, not the size and angle, so initSprite has to run before the values mean
// anything to the shader.
void CCMotionBlurFilter::applyUniforms(CCGLProgram* program) {
  program->setUniformVec2(program->getUniformLocation("u_directionalTexelStep"), m_texelStep.x, m_texelStep.y);
}

}  // namespace cocos2d
