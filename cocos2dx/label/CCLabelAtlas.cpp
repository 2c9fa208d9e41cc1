/*
 * Turns a string of bytes into textured quads, one equal cell of an image per byte. The
 * property-list route reads cell sizes, start character and image name, then passes them to the
 * image-file route, which loads the texture and passes it to the texture route, where the atlas is
 * set up and the first text laid out. From then on setString makes room in the atlas, stores the
 * text and has updateAtlasValues write the quads. Complaints about an image are keyed by
 * m_sMapName, so labels sharing an image do not repeat them.
 */
#include "cocos2dx/label/CCLabelAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Cells wider or taller than any texture the GL allows are refused.
constexpr float kMaxItemSize = 65535.0f;

// The value of a character-map key in points; false when it is missing or not
// a usable cell size.
bool itemSizeFrom(CCDictionary* dict, const char* key, float scale, const char* file, unsigned int* out) {
  if (dict->objectForKey(key) == nullptr) {
    ccSayOnceOfFile(file, "CCLabelAtlas: " + ccQuoted(file) + " has no \"" + key + "\"");
    return false;
  }
  // The list gives pixels and the label works in points: 32 at scale 2 becomes 16. A fraction is
  // dropped by the cast below, so 33 gives 16.5 and is stored as 16.
  const float points = static_cast<float>(dict->valueForKey(key)->intValue()) / scale;
  // Written as a negated range test so that NaN is refused too. Anything under one point fails,
  // such as 1 pixel at scale 2, so the cast can never yield a zero size, which later serves as a
  // divisor.
  if (!(points >= 1.0f && points <= kMaxItemSize)) {
    ccSayOnceOfFile(file,
                    "CCLabelAtlas: \"" + std::string(key) + "\" of " + ccQuoted(file) + " is not a usable cell size");
    return false;
  }
  *out = static_cast<unsigned int>(points);
  return true;
}

// A character as a line quotes it: its code, and the character when it prints.
std::string quotedCharacter(unsigned int code) {
  // Code 65 becomes "A" (65), while 10 stays 10, which keeps control bytes and bytes above 126 out
  // of the log line.
  std::string text = std::to_string(code);
  if (code >= 32 && code < 127) text = "\"" + std::string(1, char(code)) + "\" (" + text + ")";
  return text;
}

}  // namespace

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
  // The new label starts with one reference held here: release gives it up on failure, autorelease
  // hands it to the pool on success.
  auto* label = new CCLabelAtlas();
  if (!label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* fntFile) {
  auto* label = new CCLabelAtlas();
  if (!label->initWithString(string, fntFile)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

bool CCLabelAtlas::initWithString(const char* string, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
  // The image's reader said why a named map gave no texture.
  if (texture == nullptr) {
    if (charMapFile == nullptr || *charMapFile == '\0')
      ccSayOnceHere("CCLabelAtlas: no character map is named; no label is made");
    return false;
  }
  // Set before the texture overload runs, which asks the texture cache for a name only when this
  // one is still empty.
  m_sMapName = ccQuoted(charMapFile);
  return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
  const char* text = string != nullptr ? string : "";
  // The byte count serves as the atlas capacity, since each byte takes one quad. The base call
  // comes first because the steps below rely on the cell sizes and the cell counts.
  if (!CCAtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned int>(std::strlen(text))))
    return false;
  m_uMapStartChar = startCharMap;
  if (m_sMapName.empty()) m_sMapName = CCTextureCache::sharedTextureCache()->nameForTexture(texture);
  // Needs the start character and the map name, both of which its message quotes, so it follows
  // them.
  reportUndividedImage(texture);
  setString(text);
  return true;
}

// Cells that do not divide the image leave part of it out, or stretch its
// edge, and most often come of a cell size given in pixels where points are
// asked, or the reverse.
void CCLabelAtlas::reportUndividedImage(CCTexture2D* texture) {
  // Taken in the same unit as the cell sizes, or the remainders would mean nothing. An image 100
  // wide with cells of 32 leaves 4 across.
  const CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
  const float across = std::fmod(size.width, float(m_uItemWidth));
  const float down = std::fmod(size.height, float(m_uItemHeight));
  if (across == 0 && down == 0) return;
  if (!ccFirstMistakeOfFile(m_sMapName,
                            "label atlas cells " + std::to_string(m_uItemWidth) + "x" + std::to_string(m_uItemHeight)))
    return;
  const char* unit = m_bIgnoreContentScaleFactor ? "pixels" : "points";
  std::string left;
  if (across != 0) left = "the last " + std::to_string(int(across)) + " " + unit + " at its right are in no cell";
  // Tested before the remainder: an image 20 high with cells of 32 also leaves 20, yet those rows
  // are shown, not left out.
  if (m_uItemsPerColumn == 0) {
    left += std::string(left.empty() ? "" : ", and ") +
            "a cell is taller than the image: each shows the image at its top and the image's bottom row of pixels "
            "repeated below it";
  } else if (down != 0) {
    left += std::string(left.empty() ? "" : ", and ") + "the last " + std::to_string(int(down)) + " " + unit +
            " at its bottom are in no cell";
  }
  CCLog(
      "CCLabelAtlas of %s: cells of %u x %u %s do not divide its image of %g x %g %s: %s; it holds %u cells, %u "
      "across and %u down, for the characters from %s on (said once per image and cell size)",
      m_sMapName.c_str(), m_uItemWidth, m_uItemHeight, unit, size.width, size.height, unit, left.c_str(), cellsHeld(),
      m_uItemsPerRow, std::max(m_uItemsPerColumn, 1u), quotedCharacter(m_uMapStartChar).c_str());
}

void CCLabelAtlas::reportLackingCell(unsigned char byte) {
  if (m_lackingChecked.test(byte)) return;
  // Marked before the file-wide check, so a byte that another label has already reported is not
  // looked up again by this one either.
  m_lackingChecked.set(byte);
  if (!ccFirstMistakeOfFile(m_sMapName, "label atlas character " + std::to_string(byte))) return;
  CCLog(
      "CCLabelAtlas of %s: the text \"%s\" has %s, which is none of its %u cells, for the characters from %s "
      "on, so in its place it draws what lies past its cells: the image's edge pixels, stretched (said once per "
      "image and character)",
      m_sMapName.c_str(), m_sString.c_str(), quotedCharacter(byte).c_str(), cellsHeld(),
      quotedCharacter(m_uMapStartChar).c_str());
}

bool CCLabelAtlas::initWithString(const char* string, const char* fntFile) {
  if (fntFile == nullptr) {
    ccSayOnceHere("CCLabelAtlas: no character-map file given");
    return false;
  }
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
  const size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "/" : path.substr(0, slash) + "/";

  // The list's reader said why it gave no dictionary.
  CCDictionary* dict = CCDictionary::createWithContentsOfFile(path.c_str());
  if (dict == nullptr) return false;
  // Only these two are checked here; itemSizeFrom checks the cell sizes itself.
  const char* required[] = {"textureFilename", "firstChar"};
  for (const char* key : required) {
    if (dict->objectForKey(key) == nullptr) {
      ccSayOnceOfFile(path, "CCLabelAtlas: " + ccQuoted(path) + " has no \"" + key + "\"");
      return false;
    }
  }
  const float scale = directorContentScaleFactor();
  unsigned int itemWidth = 0, itemHeight = 0;
  if (!itemSizeFrom(dict, "itemWidth", scale, path.c_str(), &itemWidth) ||
      !itemSizeFrom(dict, "itemHeight", scale, path.c_str(), &itemHeight))
    return false;
  // The image name is relative to the list's own folder: "ui/digits.plist" naming "digits.png"
  // loads "ui/digits.png".
  const std::string textureFile = directory + dict->valueForKey("textureFilename")->getCString();
  const auto startChar = static_cast<unsigned int>(dict->valueForKey("firstChar")->intValue());
  return initWithString(string, textureFile.c_str(), itemWidth, itemHeight, startChar);
}

void CCLabelAtlas::setString(const char* label) {
  const char* text = label != nullptr ? label : "";
  const auto length = static_cast<unsigned int>(std::strlen(text));
  // Room is made before the quads are written, because updateAtlasValues stops at the capacity. A
  // failed resize does not end the call: the text is still stored.
  if (m_pTextureAtlas != nullptr && length > m_pTextureAtlas->getTotalQuads() &&
      !m_pTextureAtlas->resizeCapacity(length))
    ccSayOnceOf(this, "no room for a text of %u bytes", length);
  m_sString = text;
  updateAtlasValues();
  // Three bytes with cells of 16 x 20 measure 48 x 20. An empty text is 0 wide but keeps the
  // height of one cell.
  setContentSize(CCSize(static_cast<float>(length * m_uItemWidth), static_cast<float>(m_uItemHeight)));
  m_uQuadsToDraw = length;
}

void CCLabelAtlas::updateAtlasValues() {
  if (m_pTextureAtlas == nullptr || m_pTextureAtlas->getTexture() == nullptr) return;
  CCTexture2D* texture = m_pTextureAtlas->getTexture();
  // Quads past a capacity the atlas could not reach are left out.
  const unsigned int count = std::min(static_cast<unsigned int>(m_sString.size()), m_pTextureAtlas->getCapacity());
  if (count == 0) return;

  const float textureWide = static_cast<float>(texture->getPixelsWide());
  const float textureHigh = static_cast<float>(texture->getPixelsHigh());
  // Texture coordinates are fractions of the pixel size, so cells in points are scaled up to
  // pixels first; with m_bIgnoreContentScaleFactor they are pixels already. A cell of 16 points at
  // scale 2 covers 32 pixels, or 0.125 of a 256-pixel texture.
  const float scale = m_bIgnoreContentScaleFactor ? 1.0f : directorContentScaleFactor();
  const float cellWide = static_cast<float>(m_uItemWidth) * scale;
  const float cellHigh = static_cast<float>(m_uItemHeight) * scale;
  const ccColor3B& color = getDisplayedColor();
  const ccColor4B corner = {color.r, color.g, color.b, getDisplayedOpacity()};

  ccV3F_C4B_T2F_Quad* quads = m_pTextureAtlas->getQuads();
  for (unsigned int i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(m_sString[i]);
    // The subtraction is unsigned and may wrap, which the modulo makes harmless because 256
    // divides the wrap-around range. With start 48, byte 53 gives cell 5 and byte 32 gives cell
    // 240.
    const unsigned int cell = (byte - m_uMapStartChar) % 256u;
    // Only reports; the quad is still written, so later characters keep their places.
    if (cell >= cellsHeld()) reportLackingCell(byte);
    // Cells run row by row: with 16 across, cell 20 is column 4 of row 1. A zero count would
    // divide by zero, so the first cell position is used instead.
    const unsigned int column = m_uItemsPerRow != 0 ? cell % m_uItemsPerRow : 0;
    const unsigned int row = m_uItemsPerRow != 0 ? cell / m_uItemsPerRow : 0;
    const float left = cellWide * static_cast<float>(column) / textureWide;
    const float right = left + cellWide / textureWide;
    const float top = cellHigh * static_cast<float>(row) / textureHigh;
    const float bottom = top + cellHigh / textureHigh;
    const auto x0 = static_cast<float>(i * m_uItemWidth);
    const auto x1 = static_cast<float>(i * m_uItemWidth + m_uItemWidth);
    const auto y1 = static_cast<float>(m_uItemHeight);

    ccV3F_C4B_T2F_Quad& quad = quads[i];
    // Vertex y grows upwards while the texture's vertical coordinate grows down the image, so the
    // upper corners pair y1 with top and the lower ones pair 0 with bottom.
    quad.tl = {{x0, y1, 0.0f}, corner, {left, top}};
    quad.bl = {{x0, 0.0f, 0.0f}, corner, {left, bottom}};
    quad.tr = {{x1, y1, 0.0f}, corner, {right, top}};
    quad.br = {{x1, 0.0f, 0.0f}, corner, {right, bottom}};
  }
  // The quads were written straight into the array, so the atlas must be told of the new ones: a
  // total of 3 and a count of 5 adds 2. A shorter text leaves the total alone.
  const unsigned int total = m_pTextureAtlas->getTotalQuads();
  if (count > total) m_pTextureAtlas->increaseTotalQuadsWith(count - total);
}

}  // namespace cocos2d
