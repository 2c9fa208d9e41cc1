#pragma once

namespace cocos2d {

// The sources of the built-in programs, GLSL ES 1.00. CCGLProgram puts its
// preamble (precision line and the CC_ matrix and time uniforms) before each.
extern const char* const ccPositionTextureColor_vert;
extern const char* const ccPositionTextureColor_frag;
extern const char* const ccPositionTextureGray_frag;
extern const char* const ccPositionTextureColorAlphaTest_frag;
extern const char* const ccPositionColor_vert;
extern const char* const ccPositionColor_frag;
extern const char* const ccPositionTexture_vert;
extern const char* const ccPositionTexture_frag;
extern const char* const ccPositionTexture_uColor_vert;
extern const char* const ccPositionTexture_uColor_frag;
extern const char* const ccPositionTextureA8Color_vert;
extern const char* const ccPositionTextureA8Color_frag;
extern const char* const ccPosition_uColor_vert;
extern const char* const ccPosition_uColor_frag;
extern const char* const ccPositionColorLengthTexture_vert;
extern const char* const ccPositionColorLengthTexture_frag;
extern const char* const ccControlSwitch_frag;

}  // namespace cocos2d
