/*
 * Holds the GLSL texts from which the filters' programs are built. The vertex sources place the
 * quad and pass on its texture coordinate, and some also work out the neighbouring coordinates
 * that a fragment source will sample. The fragment sources read CC_Texture0 and write the changed
 * colour. The two halves of a program meet only through their varyings, so a name or type changed
 * on one side must change on the other, or the link fails.
 */
#include "cocos2dx/filters/CCFilterShaders.h"

namespace cocos2d::filter_shaders {

// GLSL ES 1.00 bodies; the program adds the precision line and the built-in
// uniforms (CC_MVPMatrix ...) in front of each.

const char* const kVertexTexture = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
}
)";

// Passes the vertex colour on as well, for fragment sources that read v_fragmentColor, such as
// kFragmentGray; kVertexTexture does not write that varying and cannot be linked with them.
const char* const kVertexTextureColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
varying lowp vec4 v_fragmentColor;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
  v_fragmentColor = a_color;
}
)";

// Prepares a five-point sharpen for kFragmentSharpen. The centre weight 1 + 4s less four edge
// weights of s is 1, so flat areas keep their colour: with s = 0.5 a flat 0.5 gives 0.5 × 3 - 4 ×
// 0.5 × 0.5 = 0.5. The width and height factors are distances in texture coordinates.
const char* const kVertexSharpen = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_widthFactor;
uniform float u_heightFactor;
uniform float u_sharpness;
varying vec2 v_texCoord;
varying lowp vec4 v_fragmentColor;
varying vec2 v_leftTexCoord;
varying vec2 v_rightTexCoord;
varying vec2 v_topTexCoord;
varying vec2 v_bottomTexCoord;
varying float v_centerMultiplier;
varying float v_edgeMultiplier;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
  v_leftTexCoord = a_texCoord - vec2(u_widthFactor, 0.0);
  v_rightTexCoord = a_texCoord + vec2(u_widthFactor, 0.0);
  v_topTexCoord = a_texCoord + vec2(0.0, u_heightFactor);
  v_bottomTexCoord = a_texCoord - vec2(0.0, u_heightFactor);
  v_centerMultiplier = 1.0 + 4.0 * u_sharpness;
  v_edgeMultiplier = u_sharpness;
}
)";

// Fourteen taps, seven either side: tap i and 13 - i lie r / 7 × (7 - i) away.
#define VARNOWE_BLUR14_VERTEX(AXIS)                      \
  "attribute vec4 a_position;\n"                         \
  "attribute vec4 a_color;\n"                            \
  "attribute vec2 a_texCoord;\n"                         \
  "uniform float u_radius;\n"                            \
  "varying vec2 v_texCoord;\n"                           \
  "varying lowp vec4 v_fragmentColor;\n"                 \
  "varying vec2 v_blurTexCoords[14];\n"                  \
  "void main() {\n"                                      \
  "  gl_Position = CC_MVPMatrix * a_position;\n"         \
  "  v_texCoord = a_texCoord;\n"                         \
  "  v_fragmentColor = a_color;\n"                       \
  "  for (int i = 0; i < 7; ++i) {\n"                    \
  "    vec2 offset = " AXIS                              \
  " * (u_radius / 7.0 * float(7 - i));\n"                \
  "    v_blurTexCoords[i] = a_texCoord - offset;\n"      \
  "    v_blurTexCoords[13 - i] = a_texCoord + offset;\n" \
  "  }\n"                                                \
  "}\n"

// The axis is spliced in by joining string literals, so the macro's argument must itself be a
// literal. u_radius is in texture coordinates: at 0.07 taps 0 and 13 lie 0.07 away and taps 6 and
// 7 lie 0.01 away. The centre is not among the fourteen; it travels in v_texCoord.
const char* const kVertexHorizontalBlur14 = VARNOWE_BLUR14_VERTEX("vec2(1.0, 0.0)");
const char* const kVertexVerticalBlur14 = VARNOWE_BLUR14_VERTEX("vec2(0.0, 1.0)");

#undef VARNOWE_BLUR14_VERTEX

// Works out four taps on each side along one direction. The offsets are the same at every vertex,
// so interpolation keeps them exact across the quad. With a step of (0.01, 0) the farthest taps
// lie 0.04 to the left and right in texture coordinates.
const char* const kVertexMotion = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform vec2 u_directionalTexelStep;
varying vec2 v_texCoord;
varying vec2 v_oneStepBack;
varying vec2 v_twoStepsBack;
varying vec2 v_threeStepsBack;
varying vec2 v_fourStepsBack;
varying vec2 v_oneStepForward;
varying vec2 v_twoStepsForward;
varying vec2 v_threeStepsForward;
varying vec2 v_fourStepsForward;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
  v_oneStepBack = a_texCoord - u_directionalTexelStep;
  v_twoStepsBack = a_texCoord - 2.0 * u_directionalTexelStep;
  v_threeStepsBack = a_texCoord - 3.0 * u_directionalTexelStep;
  v_fourStepsBack = a_texCoord - 4.0 * u_directionalTexelStep;
  v_oneStepForward = a_texCoord + u_directionalTexelStep;
  v_twoStepsForward = a_texCoord + 2.0 * u_directionalTexelStep;
  v_threeStepsForward = a_texCoord + 3.0 * u_directionalTexelStep;
  v_fourStepsForward = a_texCoord + 4.0 * u_directionalTexelStep;
}
)";

// Exposure counts in stops: 1 doubles the colour, -1 halves it and 0 leaves it alone.
const char* const kFragmentExposure = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_exposure;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  gl_FragColor = vec4(c.rgb * pow(2.0, u_exposure), c.a);
}
)";

// Adds the same amount to each channel and keeps alpha: 0.2 turns 0.5 into 0.7. A negative value
// darkens.
const char* const kFragmentBrightness = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_brightness;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  gl_FragColor = vec4(c.rgb + vec3(u_brightness), c.a);
}
)";

// Scales the distance from middle grey: at 2, 0.75 becomes 1.0 and 0.25 becomes 0.0. At 1 nothing
// changes, and at 0 the whole image is 0.5 grey.
const char* const kFragmentContrast = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_contrast;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  gl_FragColor = vec4((c.rgb - vec3(0.5)) * u_contrast + vec3(0.5), c.a);
}
)";

// Blends between the texel's grey and its colour: 0 gives pure grey, 1 the original, and more than
// 1 pushes the colour away from grey. The weights add up to 1, so greys keep their brightness;
// pure red at 0 becomes 0.2125.
const char* const kFragmentSaturation = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_saturation;
const vec3 kLuminance = vec3(0.2125, 0.7154, 0.0721);
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  float luminance = dot(c.rgb, kLuminance);
  gl_FragColor = vec4(mix(vec3(luminance), c.rgb, u_saturation), c.a);
}
)";

// The uniform is the exponent itself, not its inverse: 2 darkens 0.5 to 0.25, and 0.5 brightens
// 0.25 to 0.5. Black and white stay put for a positive exponent.
const char* const kFragmentGamma = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_gamma;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  gl_FragColor = vec4(pow(c.rgb, vec3(u_gamma)), c.a);
}
)";

const char* const kFragmentHue = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_hueAdjust;
const vec4 kRGBToYPrime = vec4(0.299, 0.587, 0.114, 0.0);
const vec4 kRGBToI = vec4(0.595716, -0.274453, -0.321263, 0.0);
const vec4 kRGBToQ = vec4(0.211456, -0.522591, 0.31135, 0.0);
const vec4 kYIQToR = vec4(1.0, 0.9563, 0.6210, 0.0);
const vec4 kYIQToG = vec4(1.0, -0.2721, -0.6474, 0.0);
const vec4 kYIQToB = vec4(1.0, -1.1070, 1.7046, 0.0);
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  float y = dot(c, kRGBToYPrime);
  float i = dot(c, kRGBToI);
  float q = dot(c, kRGBToQ);
  float hue = atan(q, i) - u_hueAdjust;
  float chroma = sqrt(i * i + q * q);
  vec4 yiq = vec4(y, chroma * cos(hue), chroma * sin(hue), 0.0);
  gl_FragColor = vec4(dot(yiq, kYIQToR), dot(yiq, kYIQToG), dot(yiq, kYIQToB), c.a);
}
)";

// Each adjustment is a factor, not an amount to add: 1 leaves its channel alone and 0 removes it.
const char* const kFragmentRGB = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_redAdj;
uniform float u_greenAdj;
uniform float u_blueAdj;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  gl_FragColor = vec4(c.r * u_redAdj, c.g * u_greenAdj, c.b * u_blueAdj, c.a);
}
)";

const char* const kFragmentHaze = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_hazeDistance;
uniform float u_slope;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  float d = v_texCoord.y * u_slope + u_hazeDistance;
  gl_FragColor = (c - d * vec4(1.0)) / (1.0 - d);
}
)";

// The fourth component of u_grayParam weighs alpha into the grey. With (0.25, 0.5, 0.25, 0) the
// texel (0.8, 0.4, 0.0, 1.0) gives 0.2 + 0.2 + 0 = 0.4. The sprite's colour and opacity are
// multiplied in afterwards.
const char* const kFragmentGray = R"(
varying vec2 v_texCoord;
varying lowp vec4 v_fragmentColor;
uniform sampler2D CC_Texture0;
uniform vec4 u_grayParam;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  float g = dot(c, u_grayParam);
  gl_FragColor = vec4(g, g, g, c.a) * v_fragmentColor;
}
)";

// The vignette is centred by window pixel, not by texture coordinate, so it depends on where the
// sprite lands in the target. Scaling p.x by the aspect ratio keeps it round. Where the vignette
// is 1, a grey of 0.5 becomes (0.575, 0.5, 0.425): a quarter original and three quarters sepia.
const char* const kFragmentSepiaVignette = R"(
varying vec2 v_texCoord;
varying lowp vec4 v_fragmentColor;
uniform sampler2D CC_Texture0;
uniform vec2 u_resolution;
const vec3 kSepia = vec3(1.2, 1.0, 0.8);
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  vec2 p = gl_FragCoord.xy / u_resolution - 0.5;
  p.x *= u_resolution.x / u_resolution.y;
  float vignette = smoothstep(0.75, 0.75 - 0.45, length(p));
  vec3 rgb = mix(c.rgb, c.rgb * vignette, 0.5);
  float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
  gl_FragColor = vec4(mix(rgb, grey * kSepia, 0.75), 1.0);
}
)";

const char* const kFragmentSharpen = R"(
varying vec2 v_texCoord;
varying vec2 v_leftTexCoord;
varying vec2 v_rightTexCoord;
varying vec2 v_topTexCoord;
varying vec2 v_bottomTexCoord;
varying float v_centerMultiplier;
varying float v_edgeMultiplier;
uniform sampler2D CC_Texture0;
void main() {
  vec3 c = texture2D(CC_Texture0, v_texCoord).rgb;
  vec3 left = texture2D(CC_Texture0, v_leftTexCoord).rgb;
  vec3 right = texture2D(CC_Texture0, v_rightTexCoord).rgb;
  vec3 top = texture2D(CC_Texture0, v_topTexCoord).rgb;
  vec4 bottom = texture2D(CC_Texture0, v_bottomTexCoord);
  vec3 edges = left + right + top + bottom.rgb;
  gl_FragColor = vec4(c * v_centerMultiplier - edges * v_edgeMultiplier, bottom.a);
}
)";

// Pairs taps i and 13 - i, which lie equally far out, under one weight that grows towards the
// centre. The centre weight plus twice the other seven comes to 1 within rounding, so flat areas
// keep their brightness; keep that total when changing a weight.
const char* const kFragmentBlur15 = R"(
varying vec2 v_texCoord;
varying vec2 v_blurTexCoords[14];
uniform sampler2D CC_Texture0;
void main() {
  vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.159576912161;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[0]) + texture2D(CC_Texture0, v_blurTexCoords[13])) * 0.0044299121055113265;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[1]) + texture2D(CC_Texture0, v_blurTexCoords[12])) * 0.00895781211794;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[2]) + texture2D(CC_Texture0, v_blurTexCoords[11])) * 0.0215963866053;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[3]) + texture2D(CC_Texture0, v_blurTexCoords[10])) * 0.0443683338718;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[4]) + texture2D(CC_Texture0, v_blurTexCoords[9])) * 0.0776744219933;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[5]) + texture2D(CC_Texture0, v_blurTexCoords[8])) * 0.115876621105;
  sum += (texture2D(CC_Texture0, v_blurTexCoords[6]) + texture2D(CC_Texture0, v_blurTexCoords[7])) * 0.147308056121;
  gl_FragColor = sum;
}
)";

// Nine taps along one axis, spaced u_radius / u_resolution apart: a radius of 2 over a resolution
// of 200 steps by 0.01 and reaches 0.04 either way. All coordinates are computed per fragment, so
// the vertex source need only supply v_texCoord and v_fragmentColor.
#define VARNOWE_GAUSSIAN9_FRAGMENT(AXIS)                                                                             \
  "varying vec2 v_texCoord;\n"                                                                                       \
  "varying lowp vec4 v_fragmentColor;\n"                                                                             \
  "uniform sampler2D CC_Texture0;\n"                                                                                 \
  "uniform float u_radius;\n"                                                                                        \
  "uniform float u_resolution;\n"                                                                                    \
  "void main() {\n"                                                                                                  \
  "  vec2 b = " AXIS                                                                                                 \
  " * (u_radius / u_resolution);\n"                                                                                  \
  "  vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.16;\n"                                                        \
  "  sum += (texture2D(CC_Texture0, v_texCoord - b) + texture2D(CC_Texture0, v_texCoord + b)) * 0.15;\n"             \
  "  sum += (texture2D(CC_Texture0, v_texCoord - 2.0 * b) + texture2D(CC_Texture0, v_texCoord + 2.0 * b)) * 0.12;\n" \
  "  sum += (texture2D(CC_Texture0, v_texCoord - 3.0 * b) + texture2D(CC_Texture0, v_texCoord + 3.0 * b)) * 0.09;\n" \
  "  sum += (texture2D(CC_Texture0, v_texCoord - 4.0 * b) + texture2D(CC_Texture0, v_texCoord + 4.0 * b)) * 0.05;\n" \
  "  gl_FragColor = v_fragmentColor * sum;\n"                                                                        \
  "}\n"

// Each source blurs along one axis only; a blur in both directions takes one pass with each.
const char* const kFragmentGaussianHorizontal = VARNOWE_GAUSSIAN9_FRAGMENT("vec2(1.0, 0.0)");
const char* const kFragmentGaussianVertical = VARNOWE_GAUSSIAN9_FRAGMENT("vec2(0.0, 1.0)");

#undef VARNOWE_GAUSSIAN9_FRAGMENT

// Samples along the line to u_blurCenter, with steps that grow with the distance from it: at size
// 1, a texel 0.4 away steps by 0.004, while one at the centre has a step of zero and stays sharp.
// The weights add up to 0.18 + 2 × 0.41 = 1.
const char* const kFragmentZoomBlur = R"(
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform vec2 u_blurCenter;
uniform float u_blurSize;
void main() {
  vec2 o = (u_blurCenter - v_texCoord) * u_blurSize / 100.0;
  vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.18;
  sum += (texture2D(CC_Texture0, v_texCoord + o) + texture2D(CC_Texture0, v_texCoord - o)) * 0.15;
  sum += (texture2D(CC_Texture0, v_texCoord + 2.0 * o) + texture2D(CC_Texture0, v_texCoord - 2.0 * o)) * 0.12;
  sum += (texture2D(CC_Texture0, v_texCoord + 3.0 * o) + texture2D(CC_Texture0, v_texCoord - 3.0 * o)) * 0.09;
  sum += (texture2D(CC_Texture0, v_texCoord + 4.0 * o) + texture2D(CC_Texture0, v_texCoord - 4.0 * o)) * 0.05;
  gl_FragColor = sum;
}
)";

// Uses the taps from kVertexMotion, weighted alike forward and back, so the smear spreads evenly
// around the texel. The weights add up to 1.
const char* const kFragmentMotionBlur = R"(
varying vec2 v_texCoord;
varying vec2 v_oneStepBack;
varying vec2 v_twoStepsBack;
varying vec2 v_threeStepsBack;
varying vec2 v_fourStepsBack;
varying vec2 v_oneStepForward;
varying vec2 v_twoStepsForward;
varying vec2 v_threeStepsForward;
varying vec2 v_fourStepsForward;
uniform sampler2D CC_Texture0;
void main() {
  vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.18;
  sum += (texture2D(CC_Texture0, v_oneStepBack) + texture2D(CC_Texture0, v_oneStepForward)) * 0.15;
  sum += (texture2D(CC_Texture0, v_twoStepsBack) + texture2D(CC_Texture0, v_twoStepsForward)) * 0.12;
  sum += (texture2D(CC_Texture0, v_threeStepsBack) + texture2D(CC_Texture0, v_threeStepsForward)) * 0.09;
  sum += (texture2D(CC_Texture0, v_fourStepsBack) + texture2D(CC_Texture0, v_fourStepsForward)) * 0.05;
  gl_FragColor = sum;
}
)";

}  // namespace cocos2d::filter_shaders
