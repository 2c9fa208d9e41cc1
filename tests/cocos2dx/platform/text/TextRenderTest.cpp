#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/platform/text/TextRenderer.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

const char kMonoFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Where the visible pixels are (alpha above a threshold); empty when none.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  int centreX() const { return (left + right) / 2; }
};

Ink inkOf(CCImage& image, int threshold = 128) {
  Ink ink;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      if (image.getData()[(size_t(y) * image.getWidth() + size_t(x)) * 4 + 3] > threshold) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TextRenderRequest request(int width, int height, int align) {
  TextRenderRequest r;
  r.width = width;
  r.height = height;
  r.alignMask = align;
  return r;
}

TEST(TextBoxGeometry, BoxesMarginsAndStartsFollowTheMeasuredText) {
  struct Case {
    const char* what;
    int textWidth, textHeight;
    TextRenderRequest request;
    TextBoxGeometry want;
  };
  TextRenderRequest stroke = request(0, 0, 0x33);
  stroke.stroke = true;
  stroke.strokeSize = 1.5f;
  TextRenderRequest shadowDown = request(0, 0, 0x33);
  shadowDown.shadow = true;
  shadowDown.shadowOffsetX = 3;
  shadowDown.shadowOffsetY = -2;
  TextRenderRequest shadowUpLeft = request(0, 100, 0x31);
  shadowUpLeft.shadow = true;
  shadowUpLeft.shadowOffsetX = -3.7f;
  shadowUpLeft.shadowOffsetY = 2;
  TextRenderRequest shadowOff = request(0, 0, 0x33);
  shadowOff.shadowOffsetX = 9;  // offsets count only with the shadow on
  const Case cases[] = {
      {"text decides", 101, 30, request(0, 0, 0x33), {102, 32, 0, 0, 0, 0, 102}},
      {"stroke 1.5", 101, 30, stroke, {104, 34, 2, 2, 0, 0, 102}},
      {"shadow (3,-2)", 101, 30, shadowDown, {105, 34, 3, 2, 0, 0, 102}},
      {"shadow (-3.7,2), centred", 101, 41, shadowUpLeft, {105, 104, 3, 2, 3, 31, 102}},
      {"shadow off", 101, 30, shadowOff, {102, 32, 0, 0, 0, 0, 102}},
      {"centred in 100", 20, 41, request(0, 100, 0x33), {22, 102, 0, 0, 0, 29, 22}},
      {"bottom in 100", 20, 41, request(0, 100, 0x23), {22, 102, 0, 0, 0, 59, 22}},
      {"top in 100", 20, 41, request(0, 100, 0x13), {22, 102, 0, 0, 0, 0, 22}},
      {"box lower than text", 20, 41, request(0, 30, 0x23), {22, 42, 0, 0, 0, 0, 22}},
      {"wider box", 30, 10, request(50, 0, 0x11), {52, 12, 0, 0, 0, 0, 52}},
      {"narrower box", 30, 10, request(20, 0, 0x11), {32, 12, 0, 0, 0, 0, 32}},
      {"odd box", 30, 10, request(51, 13, 0x11), {52, 14, 0, 0, 0, 0, 52}},
  };
  for (const Case& c : cases) {
    TextBoxGeometry g = computeTextBoxGeometry(c.textWidth, c.textHeight, c.request);
    EXPECT_EQ(g.bitmapWidth, c.want.bitmapWidth) << c.what;
    EXPECT_EQ(g.bitmapHeight, c.want.bitmapHeight) << c.what;
    EXPECT_EQ(g.marginX, c.want.marginX) << c.what;
    EXPECT_EQ(g.marginY, c.want.marginY) << c.what;
    EXPECT_EQ(g.drawX, c.want.drawX) << c.what;
    EXPECT_EQ(g.drawTop, c.want.drawTop) << c.what;
    EXPECT_EQ(g.drawWidth, c.want.drawWidth) << c.what;
  }
}

TEST(FontResolver, NamesLeadToFamiliesFilesOrTheFallback) {
  struct Case {
    const char* name;
    const char* family;
  };
  for (auto [name, family] : {Case{"fonts/Marker Felt.ttf", "Marker Felt"},
                              {"Arial", "Arial"},
                              {"a/b/c.otf", "c"},
                              {"Helvetica-Bold", "Helvetica-Bold"},
                              {"", ""},
                              {"dir\\Font.ttc", "Font"},
                              {".hidden", ".hidden"}})
    EXPECT_EQ(fontFamilyForName(name), family) << name;

  ResolvedFont file;
  ASSERT_TRUE(resolveFont(kMonoFontFile, &file));
  EXPECT_TRUE(file.fromApplication);
  EXPECT_EQ(file.path, kMonoFontFile);

  // Names no font has still lead to a readable font (fontconfig's best match).
  for (const char* name : {"No Such Family 12345", "fonts/Marker Felt.ttf", ""}) {
    ResolvedFont font;
    ASSERT_TRUE(resolveFont(name, &font)) << name;
    EXPECT_FALSE(font.fromApplication) << name;
    EXPECT_FALSE(font.path.empty()) << name;
  }
}

// A font that is not the one asked for says so once, with the one used
// instead; fonts found as asked, and generic families, say nothing.
TEST(FontResolver, AFontNotFoundIsLoggedWithItsNameAndTheFallback) {
  purgeFontResolverCache();
  struct Case {
    const char* name;
    const char* logged;  // null: nothing is logged
  };
  const Case cases[] = {
      {"Dejavu Sanz", "font \"Dejavu Sanz\" is not installed; using \""},
      {"fonts/NoSuchFont.ttf", "font file \"fonts/NoSuchFont.ttf\" is missing (looked for in \""},
      {"DejaVu Sans", nullptr},
      {"dejavusans", nullptr},
      {"sans-serif", nullptr},
      {"", nullptr},
      {kMonoFontFile, nullptr},
  };
  for (const Case& c : cases) {
    CapturedStdout log;
    ResolvedFont font;
    ASSERT_TRUE(resolveFont(c.name, &font)) << c.name;
    const std::string text = log.text();
    if (c.logged == nullptr) {
      EXPECT_EQ(text, "") << c.name;
      continue;
    }
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    EXPECT_NE(text.find("(" + font.path + ") instead"), std::string::npos) << text;
    CapturedStdout again;
    ASSERT_TRUE(resolveFont(c.name, &font));
    EXPECT_EQ(again.text(), "") << "said once per name: " << c.name;
  }
  purgeFontResolverCache();
}

// A default the engine chose, which the game never wrote, is replaced quietly
// however often it is resolved; once the game names it, its line comes, once.
// The innermost scope decides.
TEST(FontResolver, ADefaultFontIsReplacedQuietlyUntilTheGameNamesIt) {
  purgeFontResolverCache();
  struct Step {
    bool isDefault;
    bool logged;
  };
  for (auto [isDefault, logged] : {Step{true, false}, {true, false}, {false, true}, {false, false}, {true, false}}) {
    CapturedStdout log;
    const DefaultFontScope scope(isDefault);
    ResolvedFont font;
    ASSERT_TRUE(resolveFont("Dejavu Sanz", &font));
    EXPECT_FALSE(font.path.empty());
    EXPECT_EQ(log.text().find("font \"Dejavu Sanz\" is not installed; using \"") != std::string::npos, logged)
        << (isDefault ? "as a default: " : "named: ") << log.text();
  }
  EXPECT_FALSE(DefaultFontScope::active());
  {
    const DefaultFontScope outer;
    {
      const DefaultFontScope inner(false);
      EXPECT_FALSE(DefaultFontScope::active());
    }
    EXPECT_TRUE(DefaultFontScope::active());
  }
  EXPECT_FALSE(DefaultFontScope::active());
  purgeFontResolverCache();
}

TEST(TextRender, FillColourIsPremultipliedOverATransparentBackground) {
  CCImage image;
  ASSERT_TRUE(
      image.initWithStringShadowStroke("Hello", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 24, 1.0f, 0.0f, 0.5f));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_TRUE(image.isPremultipliedAlpha());
  EXPECT_EQ(image.getWidth() % 2, 0);
  EXPECT_EQ(image.getHeight() % 2, 0);
  EXPECT_GE(image.getHeight(), 24);
  int solid = 0;
  for (int i = 0; i < image.getDataLen(); i += 4) {
    const unsigned char* p = image.getData() + i;
    ASSERT_LE(p[0], p[3]);
    ASSERT_EQ(p[1], 0);
    ASSERT_LE(p[2], (p[3] + 1) / 2 + 1);
    if (p[3] == 255) {
      ++solid;
      EXPECT_EQ(p[0], 255);
      EXPECT_NEAR(p[2], 128, 1);
    }
  }
  EXPECT_GT(solid, 20);
  // The corners are clear.
  EXPECT_EQ(image.getColor4B(1, 1).a, 0);
  EXPECT_EQ(image.getColor4B(image.getWidth(), image.getHeight()).a, 0);
}

TEST(TextRender, HorizontalAlignmentPlacesLinesInTheBox) {
  Ink ink[3];
  int i = 0;
  for (CCImage::ETextAlign align : {CCImage::kAlignTopLeft, CCImage::kAlignTop, CCImage::kAlignTopRight}) {
    CCImage image;
    ASSERT_TRUE(image.initWithStringShadowStroke("ab", 200, 40, align, "DejaVu Sans", 20));
    EXPECT_EQ(image.getWidth(), 202);
    EXPECT_EQ(image.getHeight(), 42);
    ink[i++] = inkOf(image);
  }
  EXPECT_LT(ink[0].left, 5);
  EXPECT_NEAR(ink[1].centreX(), 101, 4);
  EXPECT_GT(ink[2].right, 195);
  EXPECT_EQ(ink[0].top, ink[2].top);
}

TEST(TextRender, VerticalAlignmentPlacesTheTextInTheBox) {
  Ink ink[3];
  int i = 0;
  for (CCImage::ETextAlign align : {CCImage::kAlignTop, CCImage::kAlignCenter, CCImage::kAlignBottom}) {
    CCImage image;
    ASSERT_TRUE(image.initWithStringShadowStroke("Xx", 60, 120, align, "DejaVu Sans", 20));
    EXPECT_EQ(image.getHeight(), 122);
    ink[i++] = inkOf(image);
  }
  EXPECT_LT(ink[0].top, 10);
  EXPECT_NEAR((ink[1].top + ink[1].bottom) / 2, 60, 8);
  EXPECT_GT(ink[2].bottom, 105);
}

TEST(TextRender, LinesSplitAtNewlinesAndWrapAtTheBoxWidth) {
  auto measure = [](const char* text, int width, int height = 0) {
    TextRenderRequest r = request(width, height, 0x11);
    r.text = text;
    r.fontName = "DejaVu Sans";
    r.fontSize = 20;
    int w = 0, h = 0;
    EXPECT_TRUE(measureText(r, &w, &h));
    return std::pair{w, h};
  };
  auto [oneWidth, lineHeight] = measure("one two three four", 0);
  EXPECT_GT(oneWidth, 100);
  EXPECT_GE(lineHeight, 20);
  EXPECT_LT(lineHeight, 30);

  auto [wrappedWidth, wrappedHeight] = measure("one two three four", 70);
  EXPECT_LE(wrappedWidth, 70);
  EXPECT_GE(wrappedHeight, 3 * lineHeight);

  EXPECT_EQ(measure("a\nb", 0).second, 2 * lineHeight);
  EXPECT_EQ(measure("a\n\nb", 0).second, 3 * lineHeight);
  // A word wider than the box is broken between characters.
  auto [brokenWidth, brokenHeight] = measure("WWWWWWWWWW", 40);
  EXPECT_LE(brokenWidth, 40);
  EXPECT_GE(brokenHeight, 3 * lineHeight);
  // The height constraint keeps whole lines only.
  EXPECT_EQ(measure("one two three four", 70, 2 * lineHeight + 3).second, 2 * lineHeight);
  EXPECT_EQ(measure("", 0).second, 0);
  // Windows line ends and tabs draw no missing-glyph boxes.
  EXPECT_EQ(measure("a\r\nb", 0), measure("a\nb", 0));
  EXPECT_EQ(measure("a\tb", 0), measure("a b", 0));
}

TEST(TextRender, StrokeIsDrawnOverTheFillAndWidensTheBitmap) {
  CCImage plain;
  ASSERT_TRUE(plain.initWithStringShadowStroke("O", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 60));
  CCImage stroked;
  ASSERT_TRUE(stroked.initWithStringShadowStroke("O", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 60, 1, 1, 1, false, 0,
                                                 0, 0, 0, true, 0, 0, 1, 2.5f));
  EXPECT_EQ(stroked.getWidth(), plain.getWidth() + 3);
  EXPECT_EQ(stroked.getHeight(), plain.getHeight() + 3);
  int blue = 0, white = 0;
  for (int i = 0; i < stroked.getDataLen(); i += 4) {
    const unsigned char* p = stroked.getData() + i;
    if (p[3] > 240 && p[2] > 240 && p[0] < 15) ++blue;
    if (p[3] > 240 && p[0] > 240 && p[2] > 240) ++white;
  }
  EXPECT_GT(blue, 20);
  EXPECT_GT(white, 5);
  EXPECT_GT(inkOf(stroked).right - inkOf(stroked).left, inkOf(plain).right - inkOf(plain).left);
}

TEST(TextRender, ShadowIsAFaintBlackCopyAtItsOffset) {
  CCImage image;
  ASSERT_TRUE(image.initWithStringShadowStroke("I", 0, 0, CCImage::kAlignTopLeft, "DejaVu Sans", 40, 1, 1, 1, true, 6,
                                               -6, 1.0f, 0));
  CCImage plain;
  ASSERT_TRUE(plain.initWithStringShadowStroke("I", 0, 0, CCImage::kAlignTopLeft, "DejaVu Sans", 40));
  EXPECT_EQ(image.getWidth(), plain.getWidth() + 6);
  EXPECT_EQ(image.getHeight(), plain.getHeight() + 6);
  // The text keeps its place (a shadow cast down and right needs no shift);
  // the shadow lies 6 pixels right of and below it.
  Ink text = inkOf(image, 200);
  Ink all = inkOf(image, 40);
  EXPECT_EQ(text.left, inkOf(plain, 200).left);
  EXPECT_EQ(all.right, text.right + 6);
  EXPECT_EQ(all.bottom, text.bottom + 6);
  // Just below the text's bottom-left, inside the shadow's full-coverage part.
  ccColor4B shadow = image.getColor4B(float(text.left + 6 + 2), float(text.bottom + 6 + 1));
  EXPECT_NEAR(shadow.a, 85, 3);
  EXPECT_EQ(shadow.r + shadow.g + shadow.b, 0);

  // A blur spreads the shadow beyond its sharp edge.
  CCImage blurred;
  ASSERT_TRUE(blurred.initWithStringShadowStroke("I", 0, 0, CCImage::kAlignTopLeft, "DejaVu Sans", 40, 1, 1, 1, true, 6,
                                                 -6, 1.0f, 6));
  EXPECT_LT(inkOf(blurred, 5).left, text.left);
}

// The shadow's blur as it was first written: three rounds of a horizontal and
// a vertical box that sums its whole window for every pixel.
std::vector<float> windowedBoxBlur(std::vector<float> mask, int width, int height, int radius) {
  std::vector<float> scratch(mask.size());
  const float norm = 1.0f / float(2 * radius + 1);
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k)
          if (x + k >= 0 && x + k < width) sum += mask[size_t(y) * width + size_t(x + k)];
        scratch[size_t(y) * width + size_t(x)] = sum * norm;
      }
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k)
          if (y + k >= 0 && y + k < height) sum += scratch[size_t(y + k) * width + size_t(x)];
        mask[size_t(y) * width + size_t(x)] = sum * norm;
      }
  }
  return mask;
}

TEST(TextRender, ShadowBlurLooksAsTheWindowedBoxBlur) {
  TextRenderRequest plain;
  plain.text = "Ag";
  plain.fontName = "DejaVu Sans";
  plain.fontSize = 24;
  RenderedText text;
  ASSERT_TRUE(renderText(plain, &text));
  const size_t count = size_t(text.width) * size_t(text.height);
  std::vector<float> alpha(count);
  for (size_t i = 0; i < count; ++i) alpha[i] = text.pixels[i * 4 + 3] / 255.0f;

  // A shadow right under the text keeps the bitmap's geometry: the expected
  // alpha is the text over a third of its own blurred alpha.
  for (float blur : {2.0f, 6.0f, 13.0f, 40.0f}) {
    TextRenderRequest shaded = plain;
    shaded.shadow = true;
    shaded.shadowBlur = blur;
    RenderedText rendered;
    ASSERT_TRUE(renderText(shaded, &rendered)) << blur;
    ASSERT_EQ(rendered.width, text.width) << blur;
    ASSERT_EQ(rendered.height, text.height) << blur;
    const std::vector<float> shadow = windowedBoxBlur(alpha, text.width, text.height, int(std::lround(blur * 0.5f)));
    int worst = 0;
    for (size_t i = 0; i < count; ++i) {
      const float want = alpha[i] + shadow[i] / 3.0f * (1.0f - alpha[i]);
      worst = std::max(worst, std::abs(int(rendered.pixels[i * 4 + 3]) - int(std::lround(want * 255.0f))));
    }
    EXPECT_LE(worst, 2) << "blur " << blur;
  }
}

// Whatever a request asks for, the bitmap stays within the budget: beyond it
// everything is drawn smaller; a bitmap inside it is drawn as asked.
TEST(TextRender, BitmapsBeyondTheBudgetAreDrawnSmaller) {
  TextRenderRequest base;
  base.fontName = "DejaVu Sans";
  base.fontSize = 24;
  base.text = "Score: 12345";
  TextRenderRequest largestShadow = base;
  largestShadow.shadow = true;
  largestShadow.shadowOffsetX = 4096;
  largestShadow.shadowOffsetY = -4096;
  largestShadow.shadowBlur = 512;
  largestShadow.stroke = true;
  largestShadow.strokeSize = 256;
  TextRenderRequest hugeFont = base;
  hugeFont.text = "The quick brown fox";
  hugeFont.fontSize = 12 * 65536;  // what a content scale of 65536 asks for
  TextRenderRequest largeBox = base;
  largeBox.width = largeBox.height = 3000;
  TextRenderRequest boxJustInside = base;
  boxJustInside.width = boxJustInside.height = 2040;

  struct Case {
    const char* what;
    TextRenderRequest request;
    bool smaller;
    int width;  // 0: not checked
  };
  // The box of 3000 comes out about as wide as the budget's square; the one
  // inside it exactly as asked (rounded up to even, a pixel each side).
  // Drawn smaller is said once: at the first text drawn so.
  bool saidSmaller = false;
  for (const Case& c : {Case{"largest shadow and stroke", largestShadow, true, 0},
                        {"huge font", hugeFont, true, 0},
                        {"3000 x 3000 box", largeBox, true, 2048},
                        {"2040 x 2040 box", boxJustInside, false, 2042}}) {
    CapturedStdout captured;
    RenderedText rendered;
    ASSERT_TRUE(renderText(c.request, &rendered)) << c.what;
    EXPECT_LE(uint64_t(rendered.width) * uint64_t(rendered.height), kMaxTextBitmapPixels) << c.what;
    EXPECT_EQ(captured.text().find("drawn at") != std::string::npos, c.smaller && !saidSmaller)
        << c.what << ": " << captured.text();
    saidSmaller = saidSmaller || c.smaller;
    bool ink = false;
    for (size_t i = 0; i < size_t(rendered.width) * size_t(rendered.height) && !ink; ++i)
      ink = rendered.pixels[i * 4 + 3] > 200;
    EXPECT_TRUE(ink) << c.what << ": the text is still drawn";
    if (c.width != 0) {
      EXPECT_NEAR(rendered.width, c.width, c.smaller ? 30 : 0) << c.what;
    }
  }
}

TEST(TextRender, ApplicationFontFilesAndMissingFontsStillRender) {
  // A narrow text is wider in the monospaced font of the application file.
  CCImage mono, sans, missing;
  ASSERT_TRUE(mono.initWithStringShadowStroke("iiiiii", 0, 0, CCImage::kAlignCenter, kMonoFontFile, 20));
  ASSERT_TRUE(sans.initWithStringShadowStroke("iiiiii", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 20));
  ASSERT_TRUE(missing.initWithStringShadowStroke("iiiiii", 0, 0, CCImage::kAlignCenter, "fonts/Marker Felt.ttf", 20));
  EXPECT_GT(mono.getWidth(), sans.getWidth());
  EXPECT_FALSE(inkOf(missing).empty());
}

// Characters the requested font lacks come from a font that has them
// (fonts-droid-fallback has CJK); a character no font has shows the requested
// font's missing-glyph box.
TEST(TextRender, MissingCharactersFallBackToAFontThatHasThem) {
  ResolvedFont fallback;
  ASSERT_TRUE(resolveFallbackFont(U'\u4E2D', &fallback)) << "no installed font has CJK characters";
  EXPECT_FALSE(resolveFallbackFont(0xE000, &fallback)) << "private-use character";

  auto width = [](const char* text) {
    TextRenderRequest r;
    r.text = text;
    r.fontName = "DejaVu Sans";
    r.fontSize = 40;
    int w = 0, h = 0;
    EXPECT_TRUE(measureText(r, &w, &h));
    return w;
  };
  // Ideographs are a full em wide; the missing-glyph box is much narrower.
  EXPECT_NEAR(width("\xE4\xB8\xAD\xE6\x96\x87"), 80, 4);
  EXPECT_LT(width("\xEE\x80\x80"), 32);

  CCImage image;
  ASSERT_TRUE(image.initWithStringShadowStroke("\xE4\xB8\xAD", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 40));
  Ink ink = inkOf(image);
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(ink.right - ink.left, 25);
  EXPECT_GT(ink.bottom - ink.top, 25);
}

TEST(TextRender, EmptyNullAndOversizedTexts) {
  CCImage empty;
  ASSERT_TRUE(empty.initWithStringShadowStroke("", 0, 0, CCImage::kAlignCenter, "", 0));
  EXPECT_EQ(empty.getWidth(), 2);
  EXPECT_EQ(empty.getHeight(), 2);
  EXPECT_TRUE(inkOf(empty, 0).empty());

  CCImage none;
  EXPECT_FALSE(none.initWithStringShadowStroke(nullptr));
  CapturedStdout captured;
  EXPECT_FALSE(none.initWithStringShadowStroke("x", 70000, 10));
  EXPECT_FALSE(none.initWithStringShadowStroke("x", 20000, 20000));
  EXPECT_EQ(none.getData(), nullptr);
  EXPECT_NE(captured.text().find("too large"), std::string::npos);

  // Numbers no script should pass are bounded rather than overflowing the box
  // arithmetic; NaN and infinite offsets and sizes count as 0.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(none.initWithStringShadowStroke("x", 2147483647, 0));
  CCImage odd;
  ASSERT_TRUE(odd.initWithStringShadowStroke("x", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 12, nan, inf, -1, true,
                                             nan, -inf, 1, nan, true, nan, 2, 0, nan));
  CCImage plainX;
  ASSERT_TRUE(plainX.initWithStringShadowStroke("x", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 12));
  EXPECT_EQ(odd.getWidth(), plainX.getWidth());
  EXPECT_EQ(odd.getHeight(), plainX.getHeight());

  // Bytes that are not UTF-8 are drawn as replacement characters, not skipped over the end.
  CCImage broken;
  EXPECT_TRUE(broken.initWithStringShadowStroke("a\xC3", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 12));
  EXPECT_TRUE(broken.initWithStringShadowStroke("\xF0\x9F", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 12));
}

}  // namespace
}  // namespace cocos2d::testing
