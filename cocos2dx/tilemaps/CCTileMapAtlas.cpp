/*
 * Turns a TGA map into textured quads, one per pixel whose red byte is not zero. Initialisation
 * loads the image, counts the filled cells, lets the base class build an atlas of that capacity,
 * then makes the index dictionary and fills the quads; each step reads what an earlier one left,
 * so the order is fixed. The fill numbers quads in walk order and stores each number under its
 * cell's key, which lets a later edit rewrite a single quad. Releasing the map drops image and
 * dictionary together, and reads and edits are refused from then on.
 */
#include "cocos2dx/tilemaps/CCTileMapAtlas.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/tilemaps/CCTGAlib.h"

namespace cocos2d {

namespace {

// The fill and the lookup both build their key here, so they must agree on its form. Cell x 3, y
// 12 gives "3,12"; the comma keeps (1, 23) apart from (12, 3).
std::string cellKey(int x, int y) {
  char key[32];
  std::snprintf(key, sizeof(key), "%d,%d", x, y);
  return key;
}

}  // namespace

CCTileMapAtlas* CCTileMapAtlas::create(const char* tile, const char* mapFile, int tileWidth, int tileHeight) {
  auto* atlas = new CCTileMapAtlas();
  if (!atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
    // This drops the reference that new gave; the destructor then frees a map image loaded before
    // the failure.
    atlas->release();
    return nullptr;
  }
  atlas->autorelease();
  return atlas;
}

CCTileMapAtlas::~CCTileMapAtlas() { ccTGADestroy(m_pTGAInfo); }

bool CCTileMapAtlas::initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight) {
  // The TGA reader said why a file it could not read gives no map.
  loadTGAfile(mapFile);
  if (m_pTGAInfo == nullptr || m_pTGAInfo->status != kCCTGAOk || m_pTGAInfo->imageData == nullptr) {
    // Without a name nothing was loaded, so the reader had no chance to log and the reason is
    // given here.
    if (mapFile == nullptr || *mapFile == '\0') ccSayOnceHere("CCTileMapAtlas: no map file is named; no map is made");
    return false;
  }
  // Cells are read as three bytes. An 8-bit image would have a stride of 1, and the next cells'
  // bytes would pass for green and blue.
  if (m_pTGAInfo->pixelDepth < 24) {
    ccSayOnceOfFile(mapFile, ccFormat("CCTileMapAtlas: map %s is a TGA of %d bits per pixel; a map is one of 24 or 32",
                                      ccQuoted(mapFile).c_str(), int(m_pTGAInfo->pixelDepth)));
    return false;
  }
  // Tested before the casts to unsigned below, which would turn -1 into a huge tile size.
  if (tileWidth <= 0 || tileHeight <= 0) {
    ccSayOnceHere("CCTileMapAtlas: tiles of %d x %d cannot tile a texture; no map is made", tileWidth, tileHeight);
    return false;
  }
  calculateItemsToRender();
  // An atlas needs room for one quad even when every cell is empty.
  if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned int>(tileWidth), static_cast<unsigned int>(tileHeight),
                                     static_cast<unsigned int>(std::max(m_nItemsToRender, 1))))
    return false;
  // The draw count keeps the true number, so an empty map draws 0 quads although its atlas has
  // room for one.
  m_uQuadsToDraw = static_cast<unsigned int>(m_nItemsToRender);
  // updateAtlasValues refuses to run without this dictionary, so it must exist first.
  m_pPosToAtlasIndex.adopt(new CCDictionary());
  updateAtlasValues();
  setContentSize(
      CCSize(float(m_pTGAInfo->width) * float(m_uItemWidth), float(m_pTGAInfo->height) * float(m_uItemHeight)));
  return true;
}

void CCTileMapAtlas::loadTGAfile(const char* file) {
  ccTGADestroy(m_pTGAInfo);
  // Cleared at once, because a null file name returns below and the destructor would otherwise
  // free the old image again.
  m_pTGAInfo = nullptr;
  if (file == nullptr) return;
  m_pTGAInfo = ccTGALoad(CCFileUtils::sharedFileUtils()->fullPathForFilename(file).c_str());
}

// The test for a filled cell must match the one in updateAtlasValues, since this count sets both
// the atlas capacity and the point where the fill stops.
void CCTileMapAtlas::calculateItemsToRender() {
  const unsigned int stride = m_pTGAInfo->pixelDepth / 8u;
  m_nItemsToRender = 0;
  for (int x = 0; x < m_pTGAInfo->width; ++x) {
    for (int y = 0; y < m_pTGAInfo->height; ++y) {
      const unsigned char* pixel = m_pTGAInfo->imageData + (size_t(x) + size_t(y) * m_pTGAInfo->width) * stride;
      if (pixel[0] != 0) ++m_nItemsToRender;
    }
  }
}

unsigned char* CCTileMapAtlas::pixelAt(const CCPoint& position, const char* operation) {
  if (m_pTGAInfo == nullptr || m_pTGAInfo->imageData == nullptr) {
    ccSayOnceOf(this, "CCTileMapAtlas::%s: the map has been released", operation);
    return nullptr;
  }
  // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison, is
  // refused too.
  if (!(position.x >= 0 && position.y >= 0 && position.x < m_pTGAInfo->width && position.y < m_pTGAInfo->height)) {
    ccSayOnceOf(this, "CCTileMapAtlas::%s: cell (%g, %g) is outside the %d x %d map", operation, position.x, position.y,
                m_pTGAInfo->width, m_pTGAInfo->height);
    return nullptr;
  }
  // Fractions are cut off, so (2.9, 1.2) means cell (2, 1). In a 24-bit map 10 cells wide that is
  // byte (2 + 1 * 10) * 3 = 36.
  const auto x = static_cast<size_t>(position.x), y = static_cast<size_t>(position.y);
  return m_pTGAInfo->imageData + (x + y * size_t(m_pTGAInfo->width)) * (m_pTGAInfo->pixelDepth / 8u);
}

void CCTileMapAtlas::setTile(const ccColor3B& tile, const CCPoint& position) {
  unsigned char* pixel = pixelAt(position, "setTile");
  if (pixel == nullptr || pixel[0] == 0) return;
  // The quad is looked up before the pixel is written, so a cell without one leaves the map
  // unchanged.
  const int index = atlasIndexAt(static_cast<int>(position.x), static_cast<int>(position.y));
  if (index < 0) {
    ccSayOnceOf(this, "setTile: cell (%g, %g) has no quad", position.x, position.y);
    return;
  }
  pixel[0] = tile.r;
  pixel[1] = tile.g;
  pixel[2] = tile.b;
  updateAtlasValueAt(position, tile, static_cast<unsigned int>(index));
}

ccColor3B CCTileMapAtlas::tileAt(const CCPoint& position) {
  const unsigned char* pixel = pixelAt(position, "tileAt");
  if (pixel == nullptr) return ccc3(0, 0, 0);
  return ccc3(pixel[0], pixel[1], pixel[2]);
}

int CCTileMapAtlas::atlasIndexAt(int x, int y) {
  if (m_pPosToAtlasIndex == nullptr) return -1;
  auto* index = dynamic_cast<CCInteger*>(m_pPosToAtlasIndex->objectForKey(cellKey(x, y)));
  return index != nullptr ? index->getValue() : -1;
}

void CCTileMapAtlas::releaseMap() {
  ccTGADestroy(m_pTGAInfo);
  m_pTGAInfo = nullptr;
  m_pPosToAtlasIndex.hold(nullptr);
}

void CCTileMapAtlas::updateAtlasValueAt(const CCPoint& position, const ccColor3B& value, unsigned int index) {
  CCTextureAtlas* atlas = m_pTextureAtlas;
  // An index past the capacity would write beyond the quad array.
  if (atlas == nullptr || index >= atlas->getCapacity()) return;
  CCTexture2D* texture = atlas->getTexture();
  const float textureWide = float(texture->getPixelsWide());
  const float textureHigh = float(texture->getPixelsHigh());
  // Texture sizes are in pixels and tile sizes in points, so the tile is scaled before dividing:
  // 32 points at scale 2 cover 64 pixels.
  const float scale = directorContentScaleFactor();
  const float itemWide = float(m_uItemWidth) * scale;
  const float itemHigh = float(m_uItemHeight) * scale;

  // Red alone picks the tile. With 8 tiles per row, red 19 is column 19 % 8 = 3, row 19 / 8 = 2.
  const unsigned int tile = value.r;
  const unsigned int column = tile % m_uItemsPerRow;
  const unsigned int row = tile / m_uItemsPerRow;
  const float left = float(column) * itemWide / textureWide;
  const float right = left + itemWide / textureWide;
  const float top = float(row) * itemHigh / textureHigh;
  const float bottom = top + itemHigh / textureHigh;

  const float x0 = float(static_cast<int>(position.x)) * float(m_uItemWidth);
  const float y0 = float(static_cast<int>(position.y)) * float(m_uItemHeight);
  const float x1 = x0 + float(m_uItemWidth);
  const float y1 = y0 + float(m_uItemHeight);
  const ccColor3B& colour = getDisplayedColor();
  const ccColor4B corner = {colour.r, colour.g, colour.b, getDisplayedOpacity()};

  ccV3F_C4B_T2F_Quad& quad = atlas->getQuads()[index];
  quad.tl = {{x0, y1, 0.0f}, corner, {left, top}};
  quad.bl = {{x0, y0, 0.0f}, corner, {left, bottom}};
  quad.tr = {{x1, y1, 0.0f}, corner, {right, top}};
  quad.br = {{x1, y0, 0.0f}, corner, {right, bottom}};

  atlas->setDirty(true);
  const unsigned int total = atlas->getTotalQuads();
  // Grows the total just enough to take in this quad: index 5 with a total of 3 adds 3, while
  // rewriting an existing quad adds none.
  if (total < index + 1) atlas->increaseTotalQuadsWith(index + 1 - total);
}

void CCTileMapAtlas::updateAtlasValues() {
  if (m_pTGAInfo == nullptr || m_pTGAInfo->imageData == nullptr || m_pPosToAtlasIndex == nullptr) {
    ccSayOnceOf(this, "updateAtlasValues: the map has been released");
    return;
  }
  const unsigned int stride = m_pTGAInfo->pixelDepth / 8u;
  int index = 0;
  for (int x = 0; x < m_pTGAInfo->width; ++x) {
    // The bound on index keeps the fill within the number of cells counted at load.
    for (int y = 0; y < m_pTGAInfo->height && index < m_nItemsToRender; ++y) {
      const unsigned char* pixel = m_pTGAInfo->imageData + (size_t(x) + size_t(y) * m_pTGAInfo->width) * stride;
      if (pixel[0] == 0) continue;
      updateAtlasValueAt(CCPoint(float(x), float(y)), ccc3(pixel[0], pixel[1], pixel[2]),
                         static_cast<unsigned int>(index));
      m_pPosToAtlasIndex->setObject(CCInteger::create(index), cellKey(x, y));
      ++index;
    }
  }
}

}  // namespace cocos2d
