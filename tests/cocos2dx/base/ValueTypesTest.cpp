/*
 * Checks the plain value types by building each with its helper function and comparing fields,
 * floats or raw bytes. The tests share no state and can run in any order. Together they pin the
 * conversions between byte and float colours, the byte layout of a quad's vertex, and the defaults
 * of a font definition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "cocos2dx/base/ccTypes.h"

using namespace cocos2d;

TEST(ValueTypes, ColourConstructorsAndComparisons) {
  const ccColor3B c = ccc3(1, 2, 3);
  EXPECT_TRUE(ccc3BEqual(c, ccColor3B{1, 2, 3}));
  EXPECT_FALSE(ccc3BEqual(c, ccc3(1, 2, 4)));
  EXPECT_TRUE(ccc3BEqual(ccWHITE, ccc3(255, 255, 255)));
  const ccColor4B c4 = ccc4(9, 8, 7, 6);
  EXPECT_EQ(c4.a, 6);
  // The second pair differs by 0.001 in alpha alone, and that is enough to make the colours
  // unequal.
  EXPECT_TRUE(ccc4FEqual(ccc4f(0.5f, 0.25f, 0, 1), ccColor4F{0.5f, 0.25f, 0, 1}));
  EXPECT_FALSE(ccc4FEqual(ccc4f(0.5f, 0.25f, 0, 1), ccc4f(0.5f, 0.25f, 0, 0.999f)));
}

TEST(ValueTypes, ByteColoursBecomeFloatsOverTwoFiftyFive) {
  const ccColor4F f = ccc4FFromccc3B(ccc3(255, 0, 51));
  EXPECT_EQ(f.r, 1.0f);
  EXPECT_EQ(f.g, 0.0f);
  // EXPECT_EQ allows no tolerance, so the conversion has to give the very float that dividing by
  // 255.0f gives.
  EXPECT_EQ(f.b, 51 / 255.0f);
  EXPECT_EQ(f.a, 1.0f);
  // A four-byte colour keeps its own alpha, here 0, where the three-byte one above is given 1.
  const ccColor4F g = ccc4FFromccc4B(ccc4(0, 255, 127, 0));
  EXPECT_EQ(g.b, 127 / 255.0f);
  EXPECT_EQ(g.a, 0.0f);
}

TEST(ValueTypes, FloatColoursTruncateAndWrapToBytes) {
  struct Case {
    float component;
    int want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The expected byte is the component times 255, truncated toward zero, then its low eight bits:
  // 1.5 gives 382, and 382 - 256 is 126; -1 gives -255, which wraps to 1. Nothing is clamped, and
  // NaN and the infinities are expected as 0.
  for (auto [component, want] : {Case{1.0f, 255},
                                 {0.5f, 127},
                                 {0.999f, 254},
                                 {0.0f, 0},
                                 {1.5f, 126},
                                 {-1.0f, 1},
                                 {-0.001f, 0},
                                 {1e10f, 0},
                                 {nan, 0},
                                 {inf, 0},
                                 {-inf, 0}})
    EXPECT_EQ(ccc4BFromccc4F(ccc4f(component, 0, 0, 0)).r, want) << component;
  const ccColor4B b = ccc4BFromccc4F(ccc4f(1, 0.5f, 0, 1));
  EXPECT_TRUE(b.r == 255 && b.g == 127 && b.b == 0 && b.a == 255);
}

TEST(ValueTypes, QuadVerticesSitWhereTheGLAttributesReadThem) {
  ccV3F_C4B_T2F_Quad quad{};
  quad.bl.vertices = vertex3(1, 2, 3);
  quad.bl.colors = ccc4(10, 20, 30, 40);
  quad.bl.texCoords = tex2(0.25f, 0.75f);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&quad);
  // One vertex takes 24 bytes: 12 of position, 4 of colour and 8 of texture coordinates. Colour
  // therefore starts at byte 12 and texture coordinates at byte 16.
  const unsigned char* bottomLeft = bytes + 24;  // the second vertex of the strip order
  float x, u;
  // Copied out, since reading a float through a cast byte pointer would break the aliasing rules.
  std::memcpy(&x, bottomLeft, sizeof x);
  std::memcpy(&u, bottomLeft + 16, sizeof u);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(bottomLeft[12], 10);
  EXPECT_EQ(bottomLeft[15], 40);
  EXPECT_EQ(u, 0.25f);
}

TEST(ValueTypes, FontDefinitionDefaults) {
  const ccFontDefinition font;
  EXPECT_TRUE(font.m_fontName.empty());
  EXPECT_EQ(font.m_alignment, kCCTextAlignmentCenter);
  EXPECT_EQ(font.m_vertAlignment, kCCVerticalTextAlignmentTop);
  EXPECT_TRUE(font.m_dimensions.equals(CCSizeZero));
  EXPECT_TRUE(ccc3BEqual(font.m_fontFillColor, ccWHITE));
  EXPECT_FALSE(font.m_shadow.m_shadowEnabled);
  EXPECT_TRUE(font.m_shadow.m_shadowOffset.equals(CCSizeZero));
  EXPECT_FALSE(font.m_stroke.m_strokeEnabled);
}
