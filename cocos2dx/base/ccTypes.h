#pragma once

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "cocos2dx/base/CCGeometry.h"

// Plain value types shared by nodes, textures and labels. The vertex records
// are copied to GL as they are, so their layout is fixed (see the asserts).
namespace cocos2d {

typedef struct _ccColor3B {
  GLubyte r;
  GLubyte g;
  GLubyte b;
} ccColor3B;

inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }
inline bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

constexpr ccColor3B ccWHITE = {255, 255, 255};
constexpr ccColor3B ccYELLOW = {255, 255, 0};
constexpr ccColor3B ccBLUE = {0, 0, 255};
constexpr ccColor3B ccGREEN = {0, 255, 0};
constexpr ccColor3B ccRED = {255, 0, 0};
constexpr ccColor3B ccMAGENTA = {255, 0, 255};
constexpr ccColor3B ccBLACK = {0, 0, 0};
constexpr ccColor3B ccORANGE = {255, 127, 0};
constexpr ccColor3B ccGRAY = {166, 166, 166};

typedef struct _ccColor4B {
  GLubyte r;
  GLubyte g;
  GLubyte b;
  GLubyte a;
} ccColor4B;

inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { return ccColor4B{r, g, b, a}; }

typedef struct _ccColor4F {
  GLfloat r;
  GLfloat g;
  GLfloat b;
  GLfloat a;
} ccColor4F;

inline ccColor4F ccc4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { return ccColor4F{r, g, b, a}; }

inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

inline ccColor4F ccc4FFromccc4B(ccColor4B c) {
  return ccColor4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// component × 255, truncated toward zero, low 8 bits kept: no rounding and no
// clamping, so 1.5 gives 126 (382 wrapped). Written with fmod because a float
// out of a byte's (or an int's) range must not be converted directly.
inline GLubyte ccColorByteFromFloat(GLfloat component) {
  float wrapped = std::fmod(std::trunc(component * 255.0f), 256.0f);
  if (!(wrapped == wrapped)) return 0;  // NaN and infinities
  if (wrapped < 0) wrapped += 256.0f;
  return static_cast<GLubyte>(wrapped);
}

inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
  return ccColor4B{ccColorByteFromFloat(c.r), ccColorByteFromFloat(c.g), ccColorByteFromFloat(c.b),
                   ccColorByteFromFloat(c.a)};
}

inline bool ccc4FEqual(ccColor4F a, ccColor4F b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

typedef struct _ccVertex2F {
  GLfloat x;
  GLfloat y;
} ccVertex2F;

inline ccVertex2F vertex2(float x, float y) { return ccVertex2F{x, y}; }

typedef struct _ccVertex3F {
  GLfloat x;
  GLfloat y;
  GLfloat z;
} ccVertex3F;

inline ccVertex3F vertex3(float x, float y, float z) { return ccVertex3F{x, y, z}; }

typedef struct _ccTex2F {
  GLfloat u;
  GLfloat v;
} ccTex2F;

inline ccTex2F tex2(float u, float v) { return ccTex2F{u, v}; }

// Corners of a grid tile, in the tile order bottom-left, bottom-right, top-left, top-right.
typedef struct _ccQuad2 {
  ccVertex2F bl;
  ccVertex2F br;
  ccVertex2F tl;
  ccVertex2F tr;
} ccQuad2;

typedef struct _ccQuad3 {
  ccVertex3F bl;
  ccVertex3F br;
  ccVertex3F tl;
  ccVertex3F tr;
} ccQuad3;

// Texture coordinates of the four corners of a quad.
typedef struct _ccT2F_Quad {
  ccTex2F bl;
  ccTex2F br;
  ccTex2F tl;
  ccTex2F tr;
} ccT2F_Quad;

typedef struct _ccV2F_C4B_T2F {
  ccVertex2F vertices;
  ccColor4B colors;
  ccTex2F texCoords;
} ccV2F_C4B_T2F;

typedef struct _ccV2F_C4F_T2F {
  ccVertex2F vertices;
  ccColor4F colors;
  ccTex2F texCoords;
} ccV2F_C4F_T2F;

// The vertex of textured quads: position at byte 0, colour at 12, texture coordinates at 16.
typedef struct _ccV3F_C4B_T2F {
  ccVertex3F vertices;
  ccColor4B colors;
  ccTex2F texCoords;
} ccV3F_C4B_T2F;

typedef struct _ccV2F_C4B_T2F_Triangle {
  ccV2F_C4B_T2F a;
  ccV2F_C4B_T2F b;
  ccV2F_C4B_T2F c;
} ccV2F_C4B_T2F_Triangle;

typedef struct _ccV2F_C4B_T2F_Quad {
  ccV2F_C4B_T2F bl;
  ccV2F_C4B_T2F br;
  ccV2F_C4B_T2F tl;
  ccV2F_C4B_T2F tr;
} ccV2F_C4B_T2F_Quad;

typedef struct _ccV2F_C4F_T2F_Quad {
  ccV2F_C4F_T2F bl;
  ccV2F_C4F_T2F br;
  ccV2F_C4F_T2F tl;
  ccV2F_C4F_T2F tr;
} ccV2F_C4F_T2F_Quad;

// The quad of sprites, atlases and particles, in the order the index buffer
// expects: top-left, bottom-left, top-right, bottom-right.
typedef struct _ccV3F_C4B_T2F_Quad {
  ccV3F_C4B_T2F tl;
  ccV3F_C4B_T2F bl;
  ccV3F_C4B_T2F tr;
  ccV3F_C4B_T2F br;
} ccV3F_C4B_T2F_Quad;

// The texture atlas's names for the same records.
typedef ccV3F_C4B_T2F ccQuadVertex;
typedef ccV3F_C4B_T2F_Quad ccTexturedQuad;

static_assert(sizeof(ccColor3B) == 3, "ccColor3B is three bytes");
static_assert(sizeof(ccColor4B) == 4, "ccColor4B is four bytes");
static_assert(sizeof(ccColor4F) == 16, "ccColor4F is four floats");
static_assert(sizeof(ccVertex2F) == 8 && sizeof(ccVertex3F) == 12 && sizeof(ccTex2F) == 8,
              "vertex components are packed floats");
static_assert(sizeof(ccQuad2) == 32 && sizeof(ccQuad3) == 48 && sizeof(ccT2F_Quad) == 32,
              "quads of corners are packed");
static_assert(sizeof(ccV2F_C4B_T2F) == 20, "a 2D vertex is 20 bytes");
static_assert(sizeof(ccV2F_C4F_T2F) == 32, "a 2D vertex with float colour is 32 bytes");
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "a quad vertex is 24 bytes");
static_assert(offsetof(ccV3F_C4B_T2F, colors) == 12 && offsetof(ccV3F_C4B_T2F, texCoords) == 16,
              "colour at byte 12, texture coordinates at byte 16");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");
static_assert(offsetof(ccV3F_C4B_T2F_Quad, bl) == 24 && offsetof(ccV3F_C4B_T2F_Quad, tr) == 48 &&
                  offsetof(ccV3F_C4B_T2F_Quad, br) == 72,
              "quad vertices in the order top-left, bottom-left, top-right, bottom-right");
static_assert(sizeof(ccV2F_C4B_T2F_Triangle) == 60 && sizeof(ccV2F_C4B_T2F_Quad) == 80 &&
                  sizeof(ccV2F_C4F_T2F_Quad) == 128,
              "vertex groups are packed");

// Source and destination factors of glBlendFunc.
typedef struct _ccBlendFunc {
  GLenum src;
  GLenum dst;
} ccBlendFunc;

// Filters and wraps of a texture, in the order glTexParameteri receives them.
typedef struct _ccTexParams {
  GLuint minFilter;
  GLuint magFilter;
  GLuint wrapS;
  GLuint wrapT;
} ccTexParams;

// Both alignments are fixed to int so that any number a script passes is a
// valid value, stored and read back; text drawing decides what one it does
// not know looks like.
enum CCTextAlignment : int {
  kCCTextAlignmentLeft = 0,
  kCCTextAlignmentCenter = 1,
  kCCTextAlignmentRight = 2,
};

enum CCVerticalTextAlignment : int {
  kCCVerticalTextAlignmentTop = 0,
  kCCVerticalTextAlignmentCenter = 1,
  kCCVerticalTextAlignmentBottom = 2,
};

typedef struct _ccFontShadow {
  bool m_shadowEnabled = false;
  CCSize m_shadowOffset;
  float m_shadowBlur = 0.0f;
  float m_shadowOpacity = 0.0f;
} ccFontShadow;

typedef struct _ccFontStroke {
  bool m_strokeEnabled = false;
  ccColor3B m_strokeColor = ccBLACK;
  float m_strokeSize = 0.0f;
} ccFontStroke;

// Everything a text texture is rendered from. A zero m_dimensions lets the text
// decide the size.
typedef struct _ccFontDefinition {
  std::string m_fontName;
  int m_fontSize = 0;
  CCTextAlignment m_alignment = kCCTextAlignmentCenter;
  CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
  CCSize m_dimensions;
  ccColor3B m_fontFillColor = ccWHITE;
  ccFontShadow m_shadow;
  ccFontStroke m_stroke;
} ccFontDefinition;

}  // namespace cocos2d
