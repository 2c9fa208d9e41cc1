/*
 * Declares the shader sources so that each filter can pick one vertex and one fragment text.
 */
#pragma once

// Private to the filters: the GLSL ES 1.00 sources of their programs.

namespace cocos2d::filter_shaders {

// Namespace-scope constants are local to their source file by default; these extern declarations
// give the definitions external linkage.
extern const char* const kVertexTexture;
extern const char* const kVertexTextureColor;
extern const char* const kVertexSharpen;
extern const char* const kVertexHorizontalBlur14;
extern const char* const kVertexVerticalBlur14;
extern const char* const kVertexMotion;

// A fragment source needs a vertex source that writes the varyings it reads: kFragmentBlur15 goes
// with a Blur14 one.
extern const char* const kFragmentExposure;
extern const char* const kFragmentBrightness;
extern const char* const kFragmentContrast;
extern const char* const kFragmentSaturation;
extern const char* const kFragmentGamma;
extern const char* const kFragmentHue;
extern const char* const kFragmentRGB;
extern const char* const kFragmentHaze;
extern const char* const kFragmentGray;
extern const char* const kFragmentSepiaVignette;
extern const char* const kFragmentSharpen;
extern const char* const kFragmentBlur15;
extern const char* const kFragmentGaussianHorizontal;
extern const char* const kFragmentGaussianVertical;
extern const char* const kFragmentZoomBlur;
extern const char* const kFragmentMotionBlur;

}  // namespace cocos2d::filter_shaders
