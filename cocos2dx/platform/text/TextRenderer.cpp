#include "cocos2dx/platform/text/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr int kMaxFontPixels = 1024;
constexpr size_t kMaxCachedFaces = 16;
// The shadow of the platform's text drawing: black at one third opacity.
constexpr float kShadowAlpha = 1.0f / 3.0f;

struct LoadedFace {
  FT_Face face = nullptr;
  std::unique_ptr<unsigned char[]> bytes;  // an application font stays in memory while its face lives
};

// One FreeType library and its open faces, for the life of the process.
class FontLibrary {
 public:
  FT_Face face(const ResolvedFont& font) {
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      CCLog("cannot start the font engine");
      return nullptr;
    }
    auto found = faces_.find(font.path);
    if (found != faces_.end()) return found->second.face;

    LoadedFace loaded;
    FT_Error error = 0;
    if (font.fromApplication) {
      unsigned long size = 0;
      loaded.bytes.reset(CCFileUtils::readResourceData(font.path.c_str(), "rb", &size));
      if (loaded.bytes == nullptr || size == 0) {
        ccSayFileNotRead("font", font.path);
        return nullptr;
      }
      error = FT_New_Memory_Face(library_, loaded.bytes.get(), FT_Long(size), 0, &loaded.face);
    } else {
      error = FT_New_Face(library_, font.path.c_str(), 0, &loaded.face);
    }
    if (error != 0 || loaded.face == nullptr) {
      ccSayFileOfAnotherKind("font", font.path, "a font it reads", ccFormat("FreeType error %d", int(error)));
      return nullptr;
    }
    FT_Face face = loaded.face;
    faces_[font.path] = std::move(loaded);
    return face;
  }

  FT_Library library() const { return library_; }

  // Only between renders: a layout holds face pointers until it is drawn.
  void trim() {
    if (faces_.size() >= kMaxCachedFaces) clearFaces();
  }

 private:
  void clearFaces() {
    for (auto& entry : faces_) FT_Done_Face(entry.second.face);
    faces_.clear();
  }

  FT_Library library_ = nullptr;
  std::map<std::string, LoadedFace> faces_;
};

FontLibrary& fontLibrary() {
  static auto* library = new FontLibrary();
  return *library;
}

std::vector<char32_t> decodeUtf8(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    unsigned c = *p;
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    int i = 1;
    for (; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      value = (value << 6) | (p[i] & 0x3F);
    }
    if (i <= extra) {
      out.push_back(0xFFFD);
      p += i;
      continue;
    }
    out.push_back(value);
    p += extra + 1;
  }
  return out;
}

// Fonts draw control characters as missing-glyph boxes: a tab becomes a
// space, a carriage return (of "\r\n" line ends) and other controls vanish.
std::vector<char32_t> visibleText(std::vector<char32_t> text) {
  size_t kept = 0;
  for (char32_t c : text) {
    if (c == '\t') c = ' ';
    if ((c < 0x20 && c != '\n') || c == 0x7F) continue;
    text[kept++] = c;
  }
  text.resize(kept);
  return text;
}

struct LaidGlyph {
  FT_Face face;  // the requested font, or a fallback font that has the character
  FT_UInt index;
  int x;  // pen position within the line
};

struct LaidLine {
  std::vector<LaidGlyph> glyphs;
  int width = 0;
};

struct TextLayout {
  std::vector<LaidLine> lines;
  int lineHeight = 0;
  int ascender = 0;
  int width = 0;
  int height = 0;
};

bool isBreakSpace(char32_t c) { return c == ' ' || c == 0x3000; }

// The font a text asked for, as its lines name it.
struct NamedFont {
  std::string name;  // as the game gave it
  std::string path;  // the file drawn from
};

// A character the font lacks is drawn from another font, or as the font's
// empty box where no installed font has it: either is said once per font
// name and character.
void sayCharacterLacking(const NamedFont& font, char32_t c, const std::string& fallback) {
  const std::string named = font.name.empty() ? std::string("the system font") : "font " + ccQuoted(font.name);
  if (!ccFirstMistakeOfFile(named, "no character " + std::to_string(c))) return;
  const std::string lacking = named + " (" + ccQuoted(font.path) + ") has no character " + ccCharacterNamed(c);
  ccSayMistake(fallback.empty() ? lacking + ", nor has any installed font, so it is drawn as the font's empty box"
                                : lacking + ", so it is drawn from " + ccQuoted(fallback) + ", another font");
}

class LineBreaker {
 public:
  LineBreaker(FT_Face face, const NamedFont& font, int pixels, int maxWidth)
      : face_(face), font_(font), pixels_(pixels), maxWidth_(maxWidth) {}

  // Greedy word wrap; a word wider than the line is broken between characters.
  void layParagraph(const std::vector<char32_t>& text, size_t begin, size_t end, std::vector<LaidLine>* lines) {
    LaidLine line;
    int pen = 0;
    size_t i = begin;
    while (i < end) {
      size_t wordEnd = i;
      while (wordEnd < end && !isBreakSpace(text[wordEnd])) ++wordEnd;
      int wordWidth = 0;
      for (size_t k = i; k < wordEnd; ++k) wordWidth += advance(text[k]);
      if (!line.glyphs.empty() && maxWidth_ > 0 && pen + wordWidth > maxWidth_) {
        lines->push_back(std::move(line));
        line = LaidLine();
        pen = 0;
      }
      for (size_t k = i; k < wordEnd; ++k) {
        int a = advance(text[k]);
        if (!line.glyphs.empty() && maxWidth_ > 0 && pen + a > maxWidth_ && line.width > 0) {
          lines->push_back(std::move(line));
          line = LaidLine();
          pen = 0;
        }
        const GlyphRef& glyph = lookup(text[k]);
        line.glyphs.push_back({glyph.face, glyph.index, pen});
        pen += a;
        line.width = pen;
      }
      // Spaces move the pen but a line never ends wider because of them.
      size_t spaceEnd = wordEnd;
      while (spaceEnd < end && isBreakSpace(text[spaceEnd])) {
        const GlyphRef& glyph = lookup(text[spaceEnd]);
        line.glyphs.push_back({glyph.face, glyph.index, pen});
        pen += advance(text[spaceEnd]);
        ++spaceEnd;
      }
      i = spaceEnd;
    }
    lines->push_back(std::move(line));
  }

 private:
  struct GlyphRef {
    FT_Face face;
    FT_UInt index;
    int advance;
  };

  // A character the requested font lacks is taken from the font fontconfig
  // names for it, as the platform's text drawing falls back per character.
  const GlyphRef& lookup(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    GlyphRef glyph{face_, FT_Get_Char_Index(face_, FT_ULong(c)), 0};
    ResolvedFont fallback;
    if (glyph.index == 0) {
      std::string drawnFrom;
      if (resolveFallbackFont(c, &fallback)) {
        FT_Face other = fontLibrary().face(fallback);
        if (other != nullptr && FT_Set_Pixel_Sizes(other, 0, FT_UInt(pixels_)) == 0) {
          FT_UInt index = FT_Get_Char_Index(other, FT_ULong(c));
          if (index != 0) {
            glyph = GlyphRef{other, index, 0};
            drawnFrom = fallback.path;
          }
        }
      }
      sayCharacterLacking(font_, c, drawnFrom);
    }
    if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_DEFAULT) == 0)
      glyph.advance = int((glyph.face->glyph->advance.x + 32) >> 6);
    return glyphs_.emplace(c, glyph).first->second;
  }

  int advance(char32_t c) { return lookup(c).advance; }

  FT_Face face_;
  const NamedFont& font_;
  int pixels_;
  int maxWidth_;
  std::map<char32_t, GlyphRef> glyphs_;
};

FT_Face prepareFace(const TextRenderRequest& request, NamedFont* named) {
  ResolvedFont font;
  if (!resolveFont(request.fontName, &font)) return nullptr;
  *named = NamedFont{request.fontName, font.path};
  fontLibrary().trim();
  FT_Face face = fontLibrary().face(font);
  if (face == nullptr) return nullptr;
  // Size 0 comes with empty labels (the edit box makes them); it draws nothing visible.
  int pixels = std::clamp(request.fontSize, 1, kMaxFontPixels);
  if (request.fontSize > kMaxFontPixels)
    ccSayOnceHere("font size %d is above %d; using %d", request.fontSize, kMaxFontPixels, pixels);
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
    ccSayOnceOfFile(font.path, ccFormat("font %s has no size %d", ccQuoted(font.path).c_str(), pixels));
    return nullptr;
  }
  return face;
}

// Each "\n"-separated paragraph is measured on its own, as wide as the width
// constraint allows and with as many whole lines as the height constraint
// allows (at least one).
void layOutText(FT_Face face, const NamedFont& font, const TextRenderRequest& request, TextLayout* layout) {
  const FT_Size_Metrics& metrics = face->size->metrics;
  layout->ascender = int((metrics.ascender + 63) >> 6);
  layout->lineHeight = std::max(1, int((metrics.height + 63) >> 6));
  int maxLinesPerParagraph = request.height > 0 ? std::max(1, request.height / layout->lineHeight) : 0;

  std::vector<char32_t> text = visibleText(decodeUtf8(request.text));
  LineBreaker breaker(face, font, int(face->size->metrics.y_ppem), request.width > 0 ? request.width : 0);
  size_t begin = 0;
  while (true) {
    size_t end = begin;
    while (end < text.size() && text[end] != '\n') ++end;
    std::vector<LaidLine> paragraph;
    breaker.layParagraph(text, begin, end, &paragraph);
    if (maxLinesPerParagraph > 0 && paragraph.size() > size_t(maxLinesPerParagraph))
      paragraph.resize(size_t(maxLinesPerParagraph));
    for (LaidLine& line : paragraph) {
      layout->width = std::max(layout->width, line.width);
      layout->lines.push_back(std::move(line));
    }
    if (end >= text.size()) break;
    begin = end + 1;
  }
  // An empty text has no lines to show.
  if (text.empty()) layout->lines.clear();
  layout->height = int(layout->lines.size()) * layout->lineHeight;
}

// Coverage masks combine the way source-over draws one glyph after another.
void blendCoverage(const FT_Bitmap& bitmap, int left, int top, std::vector<float>* mask, int width, int height) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return;
  float scale = bitmap.num_grays > 1 ? 1.0f / float(bitmap.num_grays - 1) : 1.0f;
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    int y = top + int(r);
    if (y < 0 || y >= height) continue;
    const unsigned char* source = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
    for (unsigned c = 0; c < bitmap.width; ++c) {
      int x = left + int(c);
      if (x < 0 || x >= width || source[c] == 0) continue;
      float& target = (*mask)[size_t(y) * size_t(width) + size_t(x)];
      float coverage = source[c] * scale;
      target = coverage + target * (1.0f - coverage);
    }
  }
}

void drawGlyph(FT_Face face, FT_Stroker stroker, FT_UInt index, int penX, int baseline, std::vector<float>* fill,
               std::vector<float>* stroke, int width, int height) {
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
  FT_Vector origin = {0, 0};
  if (stroker != nullptr && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Glyph border = nullptr;
    if (FT_Glyph_Copy(glyph, &border) == 0) {
      if (FT_Glyph_Stroke(&border, stroker, 1) == 0 &&
          FT_Glyph_To_Bitmap(&border, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(border);
        blendCoverage(bitmap->bitmap, penX + bitmap->left, baseline - bitmap->top, stroke, width, height);
      }
      FT_Done_Glyph(border);
    }
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    blendCoverage(bitmap->bitmap, penX + bitmap->left, baseline - bitmap->top, fill, width, height);
  }
  FT_Done_Glyph(glyph);
}

// One horizontal and one vertical box pass; three rounds approach a Gaussian.
// Each pass keeps a running sum over its window, so its time does not depend
// on the radius; samples beyond the edges count as transparent.
void boxBlur(std::vector<float>* mask, int width, int height, int radius) {
  if (radius <= 0 || width <= 0 || height <= 0) return;
  const size_t w = size_t(width);
  std::vector<float> scratch(mask->size());
  std::vector<double> columnSums(w);
  const double norm = 1.0 / double(2 * radius + 1);
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y) {
      const float* row = mask->data() + size_t(y) * w;
      float* out = scratch.data() + size_t(y) * w;
      double sum = 0;
      for (int k = 0; k <= radius && k < width; ++k) sum += row[k];
      for (int x = 0; x < width; ++x) {
        out[x] = float(sum * norm);
        if (x + radius + 1 < width) sum += row[x + radius + 1];
        if (x - radius >= 0) sum -= row[x - radius];
      }
    }
    // Rows are summed whole, in memory order, rather than walking columns.
    std::fill(columnSums.begin(), columnSums.end(), 0.0);
    auto addRow = [&](int y, double sign) {
      const float* row = scratch.data() + size_t(y) * w;
      for (size_t x = 0; x < w; ++x) columnSums[x] += sign * row[x];
    };
    for (int k = 0; k <= radius && k < height; ++k) addRow(k, 1.0);
    for (int y = 0; y < height; ++y) {
      float* out = mask->data() + size_t(y) * w;
      for (size_t x = 0; x < w; ++x) out[x] = float(columnSums[x] * norm);
      if (y + radius + 1 < height) addRow(y + radius + 1, 1.0);
      if (y - radius >= 0) addRow(y - radius, -1.0);
    }
  }
}

unsigned char toByte(float value) {
  return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

namespace {

float finiteIn(float value, float low, float high) { return std::isfinite(value) ? std::clamp(value, low, high) : low; }

// Scripts can pass any numbers: sizes and offsets are bounded so that the box
// arithmetic cannot overflow, and NaN counts as 0 (colours, offsets) or off.
TextRenderRequest sanitized(const TextRenderRequest& request) {
  constexpr int kMaxBox = 1 << 20;
  constexpr float kMaxOffset = 4096.0f;
  TextRenderRequest r = request;
  r.width = std::min(r.width, kMaxBox);
  r.height = std::min(r.height, kMaxBox);
  for (int c = 0; c < 3; ++c) {
    r.fill[c] = finiteIn(r.fill[c], 0.0f, 1.0f);
    r.strokeColor[c] = finiteIn(r.strokeColor[c], 0.0f, 1.0f);
  }
  r.shadowOffsetX = std::isfinite(r.shadowOffsetX) ? std::clamp(r.shadowOffsetX, -kMaxOffset, kMaxOffset) : 0.0f;
  r.shadowOffsetY = std::isfinite(r.shadowOffsetY) ? std::clamp(r.shadowOffsetY, -kMaxOffset, kMaxOffset) : 0.0f;
  r.shadowBlur = finiteIn(r.shadowBlur, 0.0f, 256.0f);
  r.strokeSize = finiteIn(r.strokeSize, 0.0f, 256.0f);
  return r;
}

// Every length of the request in pixels times scale (below 1); a box that
// was asked for stays at least one pixel.
TextRenderRequest scaledDown(const TextRenderRequest& request, double scale) {
  TextRenderRequest r = request;
  r.fontSize = std::max(1, int(std::clamp(request.fontSize, 1, kMaxFontPixels) * scale));
  if (request.width > 0) r.width = std::max(1, int(request.width * scale));
  if (request.height > 0) r.height = std::max(1, int(request.height * scale));
  r.shadowOffsetX = float(request.shadowOffsetX * scale);
  r.shadowOffsetY = float(request.shadowOffsetY * scale);
  r.shadowBlur = float(request.shadowBlur * scale);
  r.strokeSize = float(request.strokeSize * scale);
  return r;
}

}  // namespace

TextBoxGeometry computeTextBoxGeometry(int textWidth, int textHeight, const TextRenderRequest& unchecked) {
  TextRenderRequest request = sanitized(unchecked);
  TextBoxGeometry g;
  int vertical = (request.alignMask >> 4) & 0xF;
  int start = 0;
  if (request.height > textHeight) {
    if (vertical == 3)
      start = int((request.height - textHeight) * 0.5);
    else if (vertical == 2)
      start = request.height - textHeight;
  }
  int boxWidth = request.width != 0 && request.width > textWidth ? request.width : textWidth;
  int boxHeight = request.height != 0 && request.height > textHeight ? request.height : textHeight;
  boxWidth = int(boxWidth * 0.5) * 2 + 2;
  boxHeight = int(boxHeight * 0.5) * 2 + 2;

  float offsetX = request.shadow ? request.shadowOffsetX : 0.0f;
  float offsetY = request.shadow ? request.shadowOffsetY : 0.0f;
  if (request.stroke) g.marginX = g.marginY = int(std::ceil(request.strokeSize));
  if (request.shadow) {
    g.marginX = std::max(g.marginX, std::abs(int(offsetX)));
    g.marginY = std::max(g.marginY, std::abs(int(offsetY)));
  }
  g.bitmapWidth = boxWidth + g.marginX;
  g.bitmapHeight = boxHeight + g.marginY;
  g.drawX = offsetX < 0 ? g.marginX : 0;
  // A shadow cast upward needs the margin above the text, one cast downward below it.
  g.drawTop = offsetY > 0 ? start + g.marginY : start;
  g.drawWidth = g.bitmapWidth - g.marginX;
  return g;
}

bool measureText(const TextRenderRequest& unchecked, int* width, int* height) {
  if (unchecked.text == nullptr) return false;
  TextRenderRequest request = sanitized(unchecked);
  NamedFont font;
  FT_Face face = prepareFace(request, &font);
  if (face == nullptr) return false;
  TextLayout layout;
  layOutText(face, font, request, &layout);
  *width = layout.width;
  *height = layout.height;
  return true;
}

bool renderText(const TextRenderRequest& unchecked, RenderedText* out) {
  if (unchecked.text == nullptr) return false;
  const TextRenderRequest asked = sanitized(unchecked);
  TextRenderRequest request = asked;
  NamedFont font;
  FT_Face face = prepareFace(request, &font);
  if (face == nullptr) return false;
  TextLayout layout;
  layOutText(face, font, request, &layout);
  TextBoxGeometry g = computeTextBoxGeometry(layout.width, layout.height, request);
  int width = g.bitmapWidth, height = g.bitmapHeight;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      uint64_t(width) * uint64_t(height) > CCImage::kMaxPixels) {
    ccSayOnceHere("text bitmap of %d x %d pixels is too large", width, height);
    return false;
  }
  // Layout does not scale exactly (whole pixels, margins), so a few rounds
  // may be needed; a text too long to fit even at the smallest size is refused.
  double scale = 1.0;
  for (int round = 0; round < 8 && uint64_t(width) * uint64_t(height) > kMaxTextBitmapPixels; ++round) {
    scale *= std::sqrt(double(kMaxTextBitmapPixels) / (double(width) * double(height))) * 0.99;
    request = scaledDown(asked, scale);
    face = prepareFace(request, &font);
    if (face == nullptr) return false;
    layout = TextLayout();
    layOutText(face, font, request, &layout);
    g = computeTextBoxGeometry(layout.width, layout.height, request);
    width = g.bitmapWidth;
    height = g.bitmapHeight;
  }
  if (scale < 1.0) {
    if (uint64_t(width) * uint64_t(height) > kMaxTextBitmapPixels) {
      ccSayOnceHere("text bitmap of %d x %d pixels stays above %llu pixels at the smallest size; refused", width,
                    height, static_cast<unsigned long long>(kMaxTextBitmapPixels));
      return false;
    }
    ccSayOnceHere("text bitmap above %llu pixels; drawn at %.3g of its size, %d x %d pixels",
                  static_cast<unsigned long long>(kMaxTextBitmapPixels), scale, width, height);
  }

  size_t count = size_t(width) * size_t(height);
  std::vector<float> fill(count, 0.0f);
  std::vector<float> stroke;
  FT_Stroker stroker = nullptr;
  if (request.stroke && request.strokeSize > 0) {
    stroke.assign(count, 0.0f);
    if (FT_Stroker_New(fontLibrary().library(), &stroker) == 0)
      FT_Stroker_Set(stroker, FT_Fixed(request.strokeSize * 0.5f * 64.0f), FT_STROKER_LINECAP_ROUND,
                     FT_STROKER_LINEJOIN_ROUND, 0);
    else
      stroker = nullptr;
  }
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const LaidLine& line = layout.lines[i];
    int horizontal = request.alignMask & 0xF;
    int x = g.drawX;
    if (horizontal == 2)
      x += g.drawWidth - line.width;
    else if (horizontal == 3)
      x += (g.drawWidth - line.width) / 2;
    int baseline = g.drawTop + int(i) * layout.lineHeight + layout.ascender;
    for (const LaidGlyph& glyph : line.glyphs)
      drawGlyph(glyph.face, stroker, glyph.index, x + glyph.x, baseline, &fill, stroker ? &stroke : nullptr, width,
                height);
  }
  if (stroker != nullptr) FT_Stroker_Done(stroker);

  // Text alpha and premultiplied colour, worked out per pixel as they are
  // needed rather than kept for the whole bitmap: the stroke lies over the fill.
  auto strokeAt = [&](size_t i) { return stroke.empty() ? 0.0f : stroke[i]; };
  auto textAlpha = [&](size_t i) {
    const float sa = strokeAt(i);
    return sa + fill[i] * (1.0f - sa);
  };
  std::vector<float> shadow;
  if (request.shadow) {
    shadow.assign(count, 0.0f);
    int dx = int(std::lround(request.shadowOffsetX));
    int dy = -int(std::lround(request.shadowOffsetY));
    for (int y = 0; y < height; ++y) {
      int sy = y - dy;
      if (sy < 0 || sy >= height) continue;
      for (int x = 0; x < width; ++x) {
        int sx = x - dx;
        if (sx >= 0 && sx < width)
          shadow[size_t(y) * size_t(width) + size_t(x)] = textAlpha(size_t(sy) * size_t(width) + size_t(sx));
      }
    }
    boxBlur(&shadow, width, height, int(std::lround(request.shadowBlur * 0.5f)));
  }
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[count * 4]);
  for (size_t i = 0; i < count; ++i) {
    const float fa = fill[i], sa = strokeAt(i);
    const float a = textAlpha(i);
    float shadowAlpha = shadow.empty() ? 0.0f : shadow[i] * kShadowAlpha;
    unsigned char* p = pixels.get() + i * 4;
    for (int c = 0; c < 3; ++c) p[c] = toByte(request.strokeColor[c] * sa + request.fill[c] * fa * (1.0f - sa));
    p[3] = toByte(a + shadowAlpha * (1.0f - a));
  }
  out->pixels = std::move(pixels);
  out->width = width;
  out->height = height;
  return true;
}

}  // namespace cocos2d
