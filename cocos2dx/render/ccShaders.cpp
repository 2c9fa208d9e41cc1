/*
 * Holds the GLSL text of the built-in shader stages as string constants and exports each through a
 * constant pointer. A vertex and a fragment stage fit together through the varyings both declare,
 * so a name or type changed in one must change in its partners too. The vertex stages use
 * CC_MVPMatrix without declaring it and therefore compile only behind the preamble. Several
 * exported names share one text, so an edit to it reaches all of them.
 */
#include "cocos2dx/render/ccShaders.h"

namespace cocos2d {

// Colour varyings are low and texture-coordinate varyings medium precision;
// the vertex stage's default precision is high (set by the preamble).

constexpr char k_ccPositionTextureColor_vert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
}
)";
const char* const ccPositionTextureColor_vert = k_ccPositionTextureColor_vert;

constexpr char k_ccPositionTextureColor_frag[] = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";
const char* const ccPositionTextureColor_frag = k_ccPositionTextureColor_frag;

// The weights add up to 1, so white stays white and black stays black, while pure green becomes a
// grey of 0.587. The texel's alpha passes through unchanged.
constexpr char k_ccPositionTextureGray_frag[] = R"(
precision mediump float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  vec4 sample = texture2D(u_texture, v_texCoord);
  float grey = dot(sample.rgb, vec3(0.299, 0.587, 0.114));
  gl_FragColor = vec4(grey, grey, grey, sample.a);
}
)";
const char* const ccPositionTextureGray_frag = k_ccPositionTextureGray_frag;

constexpr char k_ccPositionTextureColorAlphaTest_frag[] = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float CC_alpha_value;
void main() {
  vec4 sample = texture2D(CC_Texture0, v_texCoord);
  if (sample.a <= CC_alpha_value) discard;
  gl_FragColor = sample * v_fragmentColor;
}
)";
const char* const ccPositionTextureColorAlphaTest_frag = k_ccPositionTextureColorAlphaTest_frag;

constexpr char k_ccPositionColor_vert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_fragmentColor = a_color;
}
)";
const char* const ccPositionColor_vert = k_ccPositionColor_vert;

constexpr char k_ccPositionColor_frag[] = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
void main() {
  gl_FragColor = v_fragmentColor;
}
)";
const char* const ccPositionColor_frag = k_ccPositionColor_frag;

constexpr char k_ccPositionTexture_vert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
}
)";
const char* const ccPositionTexture_vert = k_ccPositionTexture_vert;

constexpr char k_ccPositionTexture_frag[] = R"(
precision lowp float;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";
const char* const ccPositionTexture_frag = k_ccPositionTexture_frag;

// The colour comes from a uniform in the fragment stage, so the vertex stage needs no colour
// attribute.
const char* const ccPositionTexture_uColor_vert = k_ccPositionTexture_vert;

constexpr char k_ccPositionTexture_uColor_frag[] = R"(
precision lowp float;
uniform vec4 u_color;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";
const char* const ccPositionTexture_uColor_frag = k_ccPositionTexture_uColor_frag;

const char* const ccPositionTextureA8Color_vert = k_ccPositionTextureColor_vert;

constexpr char k_ccPositionTextureA8Color_frag[] = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";
const char* const ccPositionTextureA8Color_frag = k_ccPositionTextureA8Color_frag;

// The point size matters only when points are drawn, where GL leaves it undefined unless the
// shader writes it. The uniform colour is passed on as v_fragmentColor, the varying the position
// and colour fragment stage reads, which lets that text serve here as well.
constexpr char k_ccPosition_uColor_vert[] = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  gl_PointSize = u_pointSize;
  v_fragmentColor = u_color;
}
)";
const char* const ccPosition_uColor_vert = k_ccPosition_uColor_vert;

const char* const ccPosition_uColor_frag = k_ccPositionColor_frag;

// Multiplies the colour by its alpha, so (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5). This
// suits blending with GL_ONE as the source factor.
constexpr char k_ccPositionColorLengthTexture_vert[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying mediump vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
  v_color = vec4(a_color.rgb * a_color.a, a_color.a);
  v_texCoord = a_texCoord;
  gl_Position = CC_MVPMatrix * a_position;
}
)";
const char* const ccPositionColorLengthTexture_vert = k_ccPositionColorLengthTexture_vert;

// Cuts a disc of radius 1, taking the texture coordinate as the offset from its centre. At (0.6,
// 0.6) the length is about 0.85 and the colour is kept; at (0.8, 0.8) it is about 1.13 and step
// turns all four channels to 0.
constexpr char k_ccPositionColorLengthTexture_frag[] = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
  gl_FragColor = v_color * step(0.0, 1.0 - length(v_texCoord));
}
)";
const char* const ccPositionColorLengthTexture_frag = k_ccPositionColorLengthTexture_frag;

// The mask's alpha scales the texel's alpha while the colour stays the texel's own, so a mask
// alpha of 0 hides the fragment. Both samplers read at the same coordinate, so the two images must
// share one layout.
constexpr char k_ccControlSwitch_frag[] = R"(
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
void main() {
  vec4 texColor = texture2D(u_texture, v_texCoord);
  vec4 maskColor = texture2D(u_mask, v_texCoord);
  gl_FragColor = v_fragmentColor * vec4(texColor.rgb, maskColor.a * texColor.a);
}
)";
const char* const ccControlSwitch_frag = k_ccControlSwitch_frag;

}  // namespace cocos2d
