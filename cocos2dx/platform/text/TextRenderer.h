#pragma once

// Renders text into premultiplied RGBA pixels with FreeType, laid out as the
// image's string initialiser describes: lines split at "\n" and wrapped at word
// boundaries to the requested width, aligned in a box, with an optional stroke
// (drawn over the fill) and an optional drop shadow (black at one third
// opacity, blurred, drawn under the text). Characters the font lacks are drawn
// with a font that has them (resolveFallbackFont). Main thread.

#include <cstdint>
#include <memory>
#include <string>

namespace cocos2d {

struct TextRenderRequest {
  const char* text = nullptr;
  int width = 0;  // requested box in pixels; 0 lets the text decide
  int height = 0;
  int alignMask = 0x33;  // high nibble vertical 1 top/2 bottom/3 centre, low nibble 1 left/2 right/3 centre
  std::string fontName;
  int fontSize = 0;  // pixels
  float fill[3] = {1, 1, 1};
  bool shadow = false;
  float shadowOffsetX = 0;  // right is positive
  float shadowOffsetY = 0;  // up is positive
  float shadowBlur = 0;
  bool stroke = false;
  float strokeColor[3] = {0, 0, 0};
  float strokeSize = 0;
};

// Where the measured text goes in the bitmap; a pure function of the sizes so
// that the arithmetic is testable without fonts.
struct TextBoxGeometry {
  int bitmapWidth = 0;
  int bitmapHeight = 0;
  int marginX = 0;
  int marginY = 0;
  int drawX = 0;      // left of the drawing rectangle, from the bitmap's left
  int drawTop = 0;    // top row of the first line, from the bitmap's top
  int drawWidth = 0;  // lines are aligned within this width
};

TextBoxGeometry computeTextBoxGeometry(int textWidth, int textHeight, const TextRenderRequest& request);

struct RenderedText {
  std::unique_ptr<unsigned char[]> pixels;  // premultiplied RGBA, top row first
  int width = 0;
  int height = 0;
};

// The most pixels a text bitmap has: 2048 x 2048, more than a full screen of
// the largest display (2048 x 1536 pixels). Whatever a request asks for (a
// large content scale factor, the largest shadow offset), its time and memory
// stay bounded.
constexpr uint64_t kMaxTextBitmapPixels = uint64_t(1) << 22;

// False (with a log line) for a null text, when no font at all can be loaded,
// or when the bitmap would exceed the image size limit. A bitmap above
// kMaxTextBitmapPixels is drawn smaller (logged): font size, box, shadow and
// stroke all scaled down until it fits.
bool renderText(const TextRenderRequest& request, RenderedText* out);

// Measures like renderText without drawing: the text's width and height in
// pixels (ceil), after wrapping to the request's width and height.
bool measureText(const TextRenderRequest& request, int* width, int* height);

}  // namespace cocos2d
