/*
 * Draws one layer of a tile map as quads in a single batch node atlas. initWithTilesetInfo takes
 * the cell array from the layer record, buildTiles turns the non-empty cells into quads, and later
 * edits go through setTileGID and removeTileAt. m_atlasIndices ties cells to quads: entry i is the
 * cell index of quad i, in ascending order, so a binary search finds a cell's quad. A cell gets a
 * sprite of its own only when tileAt asks for it, tagged with the cell index. Every edit has to
 * keep the cell array, m_atlasIndices, the atlas and the children's atlas indexes in step.
 */
#include "cocos2dx/tilemaps/CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

namespace cocos2d {

namespace {

// Whole, positive and small enough that every cell index is exact.
bool isUsableLayerSize(const CCSize& size) {
  // The floats are widened to double so that their product is not rounded before it meets the
  // limit. A size that is not a number fails the first comparison.
  const double width = size.width, height = size.height;
  return width >= 1 && height >= 1 && width == std::floor(width) && height == std::floor(height) &&
         width * height <= double(kCCTMXMaxLayerCells);
}

// The gids a tileset holds: its first and as many after as its image has tiles.
struct TilesetGids {
  // 64 bits wide, so first + count cannot wrap for a first gid near the top of the 32-bit range. A
  // first gid of 101 with 40 tiles holds 101 to 140. The count comes from the tileset's columns
  // and rows, so the image size must be set before one of these is made.
  unsigned long long first = 0, count = 0;

  explicit TilesetGids(const CCTMXTilesetInfo* tileset)
      : first(tileset->m_uFirstGid), count(static_cast<unsigned long long>(tileset->columns()) * tileset->rows()) {}
  bool hold(unsigned int gid) const { return gid >= first && gid < first + count; }
  std::string text() const {
    if (count == 0) return "no whole tile";
    return "gids " + std::to_string(first) + " to " + std::to_string(first + count - 1);
  }
};

// Every non-empty cell takes one quad.
unsigned int tilesIn(const unsigned int* tiles, unsigned int cells) {
  unsigned int count = 0;
  // A cell with flip flags but no gid counts as empty, just as buildTiles treats it, so the count
  // matches the quads it will ask for.
  for (unsigned int i = 0; i < cells; ++i)
    if ((tiles[i] & kCCFlippedMask) != 0) ++count;
  return count;
}

}  // namespace

CCTMXLayer* CCTMXLayer::create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  auto* layer = new CCTMXLayer();
  if (!layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

CCTMXLayer::CCTMXLayer() = default;

CCTMXLayer::~CCTMXLayer() {
  CC_SAFE_RELEASE(m_pTileSet);
  delete[] m_pTiles;
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  if (layerInfo == nullptr || mapInfo == nullptr) {
    ccSayOnce(this, "no layer or map record", [] { return std::string("CCTMXLayer: no layer or map record"); });
    return false;
  }
  const char* name = layerInfo->m_sName.c_str();
  // A second set-up would replace the atlas and the children that tile
  // sprites a script still holds point into.
  if (getTextureAtlas() != nullptr) {
    ccSayOnce(this, "initWithTilesetInfo built", [&] {
      return "CCTMXLayer::initWithTilesetInfo: layer \"" + m_sLayerName + "\" is already built; it keeps its tiles";
    });
    return false;
  }
  // Comes before the cell count is worked out: only a size that passed here may be cast to an
  // integer and used to walk the array.
  if (!isUsableLayerSize(layerInfo->m_tLayerSize) || layerInfo->m_pTiles == nullptr) {
    mapInfo->sayOfMap(ccFormat("CCTMXLayer: layer %s has no usable tile data; not built", ccQuoted(name).c_str()));
    return false;
  }
  if (tilesetInfo == nullptr) {
    mapInfo->sayOfMap(ccFormat("CCTMXLayer: no tileset serves layer %s; not built", ccQuoted(name).c_str()));
    return false;
  }
  const auto cells = static_cast<unsigned int>(layerInfo->m_tLayerSize.width * layerInfo->m_tLayerSize.height);
  const unsigned int tiles = tilesIn(layerInfo->m_pTiles, cells);
  if (tiles > CCTextureAtlas::kMaxCapacity) {
    mapInfo->sayOfMap(ccFormat("CCTMXLayer: layer %s has %u tiles, more than one atlas holds (%u); not built",
                               ccQuoted(name).c_str(), tiles, CCTextureAtlas::kMaxCapacity));
    return false;
  }
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->m_sSourceImage.c_str());
  // The image's reader said why, once for every layer that draws from it.
  if (texture == nullptr) return false;
  // The image size decides the tile columns: a tileset without one whole
  // column cannot cut tiles.
  tilesetInfo->m_tImageSize = texture->getContentSizeInPixels();
  if (tilesetInfo->columns() == 0) {
    mapInfo->sayOfMap(
        ccFormat("CCTMXLayer: layer %s: tileset %s holds no whole tile of %g x %g in its image; not built",
                 ccQuoted(name).c_str(), ccQuoted(tilesetInfo->m_sName).c_str(), tilesetInfo->m_tTileSize.width,
                 tilesetInfo->m_tTileSize.height));
    return false;
  }

  // Past the atlas's limit a large sparse layer would be refused for room it
  // never needs: the atlas grows as tiles come.
  const float total = layerInfo->m_tLayerSize.width * layerInfo->m_tLayerSize.height;
  // Room for about a third of the cells to start with: a layer of 20 x 10 cells asks for 200 *
  // 0.35 + 1 = 71 quads. buildTiles reserves the exact number it needs later.
  const float capacity = std::min(total * 0.35f + 1, static_cast<float>(CCTextureAtlas::kMaxCapacity));
  if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(capacity))) return false;

  m_sLayerName = layerInfo->m_sName;
  m_sMapName = mapInfo->getMapName();
  m_sMapKey = mapInfo->getMapKey();
  m_tLayerSize = layerInfo->m_tLayerSize;
  // The pointer is taken, not the contents: later edits write into this same array, and the
  // destructor or releaseMap deletes it. The failure returns above leave it untouched.
  m_pTiles = layerInfo->m_pTiles;
  m_cOpacity = layerInfo->m_cOpacity;
  setProperties(CCDictionary::createWithDictionary(layerInfo->getProperties()));
  // Set before the position and the content size below, which both divide by it to get from pixels
  // to points.
  m_fContentScaleFactor = directorContentScaleFactor();
  setTileSet(tilesetInfo);

  // layerOffset reads the tile size and the orientation, so both must be in place before it is
  // called.
  m_tMapTileSize = mapInfo->getTileSize();
  m_uLayerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

  const CCPoint offset = layerOffset(layerInfo->m_tOffset);
  setPosition(CCPoint(offset.x / m_fContentScaleFactor, offset.y / m_fContentScaleFactor));

  // Starts empty and has room for every cell, so adding tiles later does not reallocate it.
  m_atlasIndices.clear();
  m_atlasIndices.reserve(static_cast<size_t>(total));
  setContentSize(CCSize(m_tLayerSize.width * m_tMapTileSize.width / m_fContentScaleFactor,
                        m_tLayerSize.height * m_tMapTileSize.height / m_fContentScaleFactor));
  m_bUseAutomaticVertexZ = false;
  m_nVertexZvalue = 0;
  return true;
}

void CCTMXLayer::setTileSet(CCTMXTilesetInfo* tileSet) {
  // Retained before the old one is released, so that setting the tileset the layer already holds
  // cannot destroy it in between.
  CC_SAFE_RETAIN(tileSet);
  CC_SAFE_RELEASE(m_pTileSet);
  m_pTileSet = tileSet;
}

void CCTMXLayer::setProperties(CCDictionary* properties) { m_pProperties.hold(properties); }

// Gives up the cell data but leaves the quads in the atlas. From then on cellIndex refuses every
// cell, so tiles can no longer be read or changed through it. Swapping with an empty vector gives
// the memory back, which clear() would not.
void CCTMXLayer::releaseMap() {
  delete[] m_pTiles;
  m_pTiles = nullptr;
  std::vector<unsigned int>().swap(m_atlasIndices);
}

// Walks the cells row by row, so cell indexes are appended in ascending order, as the binary
// searches need. It counts on m_atlasIndices being empty at the start, as initWithTilesetInfo
// leaves it, because the size of that vector is the next quad's position.
void CCTMXLayer::buildTiles() {
  if (m_pTiles == nullptr || m_pTileSet == nullptr) {
    ccSayOnce(this, "buildTiles without tiles",
              [&] { return "CCTMXLayer::buildTiles: layer \"" + m_sLayerName + "\" has no tiles to build"; });
    return;
  }
  const auto width = static_cast<unsigned int>(m_tLayerSize.width);
  const auto height = static_cast<unsigned int>(m_tLayerSize.height);
  // Room for the whole layer is made at once, so a layer that cannot fit is refused before its
  // first quad instead of being left half built.
  if (!reserveQuads(tilesIn(m_pTiles, width * height), "buildTiles")) return;
  m_pTileSet->m_tImageSize = getTextureAtlas()->getTexture()->getContentSizeInPixels();
  getTextureAtlas()->getTexture()->setAliasTexParameters();
  // Must run before the first tile is appended: it decides the depth that vertexZForCell gives
  // each one.
  parseInternalProperties();

  // Cells whose gid is no tile of the layer's tileset, as setTileGID says of one.
  const TilesetGids gids(m_pTileSet);
  unsigned int outside = 0, firstGid = 0, firstX = 0, firstY = 0;
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      unsigned int& value = m_pTiles[x + width * y];
      // Flags over an empty GID are no tile: the cell operations see it empty too.
      if ((value & kCCFlippedMask) == 0) {
        value = 0;
        continue;
      }
      // The count goes up only for gids the tileset does not hold, and the first such cell is
      // remembered for the message. The tile is appended all the same.
      if (!gids.hold(value & kCCFlippedMask) && outside++ == 0)
        firstGid = value & kCCFlippedMask, firstX = x, firstY = y;
      appendTileForGID(value, x, y);
    }
  }
  if (outside > 0) {
    const bool one = outside == 1;
    ccSayOnceOfFile(
        m_sMapKey,
        ccFormat("CCTMXLayer: map %s, layer %s: %u %s a gid that is not a tile of %s, the tileset the layer draws "
                 "from (it holds %s), and %s cut from outside that tileset's image (the first: gid %u at (%u, %u))",
                 m_sMapName.c_str(), ccQuoted(m_sLayerName).c_str(), outside, one ? "cell holds" : "cells hold",
                 ccQuoted(m_pTileSet->m_sName).c_str(), gids.text().c_str(), one ? "its tile is" : "their tiles are",
                 firstGid, firstX, firstY));
  }
}

bool CCTMXLayer::reserveQuads(unsigned int more, const char* operation) {
  CCTextureAtlas* atlas = getTextureAtlas();
  // Summed in 64 bits, so a large request cannot wrap round and pass the limit check.
  const uint64_t needed = uint64_t(atlas->getTotalQuads()) + more;
  if (needed > CCTextureAtlas::kMaxCapacity) {
    ccSayOnceOf(this, "CCTMXLayer::%s: layer %s would need %llu quads, more than one atlas holds (%u); refused",
                operation, ccQuoted(m_sLayerName).c_str(), static_cast<unsigned long long>(needed),
                CCTextureAtlas::kMaxCapacity);
    return false;
  }
  if (needed <= atlas->getCapacity()) return true;
  // A third more, as the batch node would grow it, but never past the limit.
  const uint64_t third = uint64_t(atlas->getCapacity()) * 4 / 3 + 1;
  // Takes the larger of the need and the usual growth, then the limit. With a capacity of 30 and
  // 31 quads needed, the usual growth gives 30 * 4 / 3 + 1 = 41, so the next ten inserts need no
  // resize.
  const uint64_t grown = std::min<uint64_t>(std::max(needed, third), CCTextureAtlas::kMaxCapacity);
  return atlas->resizeCapacity(static_cast<unsigned int>(grown));
}

void CCTMXLayer::parseInternalProperties() {
  CCString* vertexZ = propertyNamed("cc_vertexz");
  if (vertexZ == nullptr) return;
  // The word "automatic" gives each cell a depth by its place and switches to the alpha-test
  // program; any other text is read as one whole number used for all cells. Without the property,
  // init's depth of 0 stays.
  if (vertexZ->compare("automatic") == 0) {
    m_bUseAutomaticVertexZ = true;
    CCString* alphaFunc = propertyNamed("cc_alpha_func");
    const float alphaValue = alphaFunc != nullptr ? alphaFunc->floatValue() : 0.0f;
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    if (program == nullptr) {
      CCLog("CCTMXLayer: the alpha-test program is missing; layer %s keeps its program",
            ccQuoted(m_sLayerName).c_str());
      return;
    }
    setShaderProgram(program);
    // The program is made current first, since OpenGL sets uniforms on the program in use.
    program->use();
    program->setUniformFloat(program->getUniformLocation(kCCUniformAlphaTestValue), alphaValue);
  } else {
    m_nVertexZvalue = vertexZ->intValue();
  }
}

// In pixels; the caller divides by the scale factor. Tile rows count downwards while y grows
// upwards, hence the minus signs. On an isometric map of 64 x 32 tiles, an offset of (2, 0) gives
// (32 * 2, 16 * -2) = (64, -32). Other orientations get no offset.
CCPoint CCTMXLayer::layerOffset(const CCPoint& offsetInTiles) const {
  switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
      return CCPoint(offsetInTiles.x * m_tMapTileSize.width, -offsetInTiles.y * m_tMapTileSize.height);
    case CCTMXOrientationIso:
      return CCPoint(m_tMapTileSize.width / 2 * (offsetInTiles.x - offsetInTiles.y),
                     m_tMapTileSize.height / 2 * (-offsetInTiles.x - offsetInTiles.y));
    default:
      return CCPoint(0, 0);
  }
}

CCPoint CCTMXLayer::positionInPixels(const CCPoint& cell) const {
  const float x = cell.x, y = cell.y;
  const float tw = m_tMapTileSize.width, th = m_tMapTileSize.height;
  const float width = m_tLayerSize.width, height = m_tLayerSize.height;
  switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
      // Row 0 is the top row: in a layer 10 rows high with 32-pixel tiles it lies at y = 288, and
      // row 9 at y = 0.
      return CCPoint(x * tw, (height - y - 1) * th);
    case CCTMXOrientationIso:
      // A step in x moves half a tile right and half a tile down, a step in y half a tile left and
      // half a tile down. In a 10 x 10 layer of 64 x 32 tiles, cell (0, 0) lies at (288, 288) and
      // cell (9, 9) at (288, 0).
      return CCPoint(tw * 0.5f * (width + x - y - 1), th * 0.5f * (2 * height - x - y - 2));
    case CCTMXOrientationHex: {
      // Odd columns, by the whole part of the column, sit half a tile lower;
      // fmod keeps a column past int's range (or not a number) from a cast.
      const bool odd = std::fabs(std::fmod(std::trunc(x), 2.0f)) == 1.0f;
      const float lower = odd ? -th * 0.5f : 0.0f;
      // Neighbouring columns overlap by a quarter of a tile: with tiles 40 pixels wide, column 1
      // starts at x = 30.
      return CCPoint(x * tw * 3 * 0.25f, (height - y - 1) * th + lower);
    }
    default:
      return CCPoint(0, 0);
  }
}

CCPoint CCTMXLayer::positionForCell(unsigned int x, unsigned int y) const {
  return positionAt(CCPoint(float(x), float(y)));
}

float CCTMXLayer::vertexZForCell(unsigned int x, unsigned int y) const {
  // The automatic depths below rise towards the bottom of the map, so lower tiles are nearer. In
  // an orthogonal layer of 10 rows, row 0 gets -10 and row 9 gets -1. In an isometric one of 10 x
  // 10, cell (0, 0) gets -20 and cell (9, 9) gets -2.
  if (!m_bUseAutomaticVertexZ) return float(m_nVertexZvalue);
  const float height = m_tLayerSize.height;
  switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
      return float(static_cast<int>(-(height - float(y))));
    case CCTMXOrientationIso: {
      const auto maxValue = float(static_cast<unsigned int>(m_tLayerSize.width + height));
      return float(static_cast<int>(-(maxValue - float(x + y))));
    }
    default:
      return 0.0f;
  }
}

CCPoint CCTMXLayer::positionAt(const CCPoint& tileCoordinate) const {
  const CCPoint pixels = positionInPixels(tileCoordinate);
  return CCPoint(pixels.x / m_fContentScaleFactor, pixels.y / m_fContentScaleFactor);
}

CCString* CCTMXLayer::propertyNamed(const char* propertyName) {
  if (m_pProperties == nullptr || propertyName == nullptr) return nullptr;
  // A value that is not a string comes back as null, so callers treat it like a property that is
  // not there.
  return dynamic_cast<CCString*>(m_pProperties->objectForKey(std::string(propertyName)));
}

CCRect CCTMXLayer::tileRectInPoints(unsigned int value) {
  // The value still carries its flip flags when it comes from the append, insert and update paths,
  // but is a bare gid from tileAt and setTileGID.
  CCRect rect = m_pTileSet->rectForGID(value);
  return CCRect(rect.origin.x / m_fContentScaleFactor, rect.origin.y / m_fContentScaleFactor,
                rect.size.width / m_fContentScaleFactor, rect.size.height / m_fContentScaleFactor);
}

// One sprite serves as a scratch pad for working out the quads of all tiles without a sprite of
// their own. It is never added as a child, and the next call overwrites it, so a caller must be
// done with it by then.
CCSprite* CCTMXLayer::reusedTileWithRect(const CCRect& rect) {
  if (m_pReusedTile == nullptr) {
    m_pReusedTile.adopt(new CCSprite());
    m_pReusedTile->initWithTexture(getTextureAtlas()->getTexture(), rect, false);
    m_pReusedTile->setBatchNode(this);
  } else {
    // Unbatched while its rect changes, so the change does not mark a quad.
    m_pReusedTile->setBatchNode(nullptr);
    m_pReusedTile->setTextureRect(rect, false, rect.size);
    m_pReusedTile->setBatchNode(this);
  }
  return m_pReusedTile;
}

void CCTMXLayer::setupTileSprite(CCSprite* sprite, unsigned int x, unsigned int y, unsigned int value) {
  const CCPoint position = positionForCell(x, y);
  sprite->setPosition(position);
  sprite->setVertexZ(vertexZForCell(x, y));
  sprite->setAnchorPoint(CCPoint(0, 0));
  sprite->setOpacity(m_cOpacity);
  // Flips, rotation and anchor are reset each time because the shared sprite still carries those
  // of the tile before it.
  sprite->setFlipX(false);
  sprite->setFlipY(false);
  sprite->setRotation(0.0f);
  sprite->setAnchorPoint(CCPoint(0, 0));

  if (value & kCCTMXTileDiagonalFlag) {
    const CCSize& size = sprite->getContentSize();
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // A quarter turn swaps the tile's width and height, so the centre is offset by half of the
    // other side. A 32 x 64 tile placed at (100, 0) is centred at (132, 16) and, once turned,
    // covers x from 100 to 164 and y from 0 to 32.
    sprite->setPosition(CCPoint(position.x + size.height * 0.5f, position.y + size.width * 0.5f));
    // The diagonal flag swaps the tile's two axes, which no flip alone can show. Each of the four
    // combinations with the other two flags therefore becomes a quarter turn, with a horizontal
    // flip added when both or neither of them is set.
    const unsigned int flags = value & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
    if (flags == kCCTMXTileHorizontalFlag) {
      sprite->setRotation(90.0f);
    } else if (flags == kCCTMXTileVerticalFlag) {
      sprite->setRotation(270.0f);
    } else if (flags == (kCCTMXTileVerticalFlag | kCCTMXTileHorizontalFlag)) {
      sprite->setRotation(90.0f);
      sprite->setFlipX(true);
    } else {
      sprite->setRotation(270.0f);
      sprite->setFlipX(true);
    }
  } else {
    if (value & kCCTMXTileHorizontalFlag) sprite->setFlipX(true);
    if (value & kCCTMXTileVerticalFlag) sprite->setFlipY(true);
  }
}

bool CCTMXLayer::cellIndex(const CCPoint& tileCoordinate, const char* operation, unsigned int* x, unsigned int* y,
                           unsigned int* index) const {
  if (m_pTiles == nullptr) {
    ccSayOnce(this, std::string(operation) + " released", [&] {
      return ccFormat("CCTMXLayer::%s: layer %s has released its map", operation, ccQuoted(m_sLayerName).c_str());
    });
    return false;
  }
  const float fx = tileCoordinate.x, fy = tileCoordinate.y;
  // Written as a negated test so that a coordinate that is not a number is refused as well.
  // Fractions are cut off afterwards: (3.7, 2) in a layer 10 cells wide becomes cell 3 + 10 * 2 =
  // 23. The outputs are written only when the result is true.
  if (!(fx >= 0 && fy >= 0 && fx < m_tLayerSize.width && fy < m_tLayerSize.height)) {
    ccSayOnce(this, std::string(operation) + " outside", [&] {
      return ccFormat("CCTMXLayer::%s: cell (%g, %g) is outside layer %s of %g x %g", operation, fx, fy,
                      ccQuoted(m_sLayerName).c_str(), m_tLayerSize.width, m_tLayerSize.height);
    });
    return false;
  }
  *x = static_cast<unsigned int>(fx);
  *y = static_cast<unsigned int>(fy);
  *index = *x + static_cast<unsigned int>(m_tLayerSize.width) * *y;
  return true;
}

unsigned int CCTMXLayer::atlasIndexForExistantZ(unsigned int tileIndex) const {
  // The position in the sorted list is the quad's index. With entries 0, 3 and 7, cell 3 has quad
  // 1; cell 5 lands on the entry 7, which differs, so it has no quad.
  auto found = std::lower_bound(m_atlasIndices.begin(), m_atlasIndices.end(), tileIndex);
  if (found == m_atlasIndices.end() || *found != tileIndex) return CC_INVALID_INDEX;
  return static_cast<unsigned int>(found - m_atlasIndices.begin());
}

unsigned int CCTMXLayer::atlasIndexForNewZ(unsigned int tileIndex) const {
  // Gives the place that keeps the list sorted: with entries 0, 3 and 7, a new cell 5 goes to
  // position 2, between the quads of cells 3 and 7.
  auto after = std::upper_bound(m_atlasIndices.begin(), m_atlasIndices.end(), tileIndex);
  return static_cast<unsigned int>(after - m_atlasIndices.begin());
}

CCSprite* CCTMXLayer::childForTileIndex(unsigned int tileIndex) {
  // tileAt tags a tile sprite with its cell index, so changing the tag of such a sprite would hide
  // it from this lookup. The cast relies on addChild refusing other nodes.
  return static_cast<CCSprite*>(getChildByTag(static_cast<int>(tileIndex)));
}

void CCTMXLayer::shiftChildrenAtlasIndices(unsigned int fromIndex, int delta) {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    auto* sprite = static_cast<CCSprite*>(object);
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    // A delta of -1 becomes a huge unsigned number, but the sum wraps back to one less than the
    // old index.
    if (atlasIndex >= fromIndex) sprite->setAtlasIndex(atlasIndex + delta);
  }
}

void CCTMXLayer::appendTileForGID(unsigned int value, unsigned int x, unsigned int y) {
  CCSprite* tile = reusedTileWithRect(tileRectInPoints(value));
  setupTileSprite(tile, x, y, value);
  const auto atlasIndex = static_cast<unsigned int>(m_atlasIndices.size());
  const unsigned int before = getTextureAtlas()->getTotalQuads();
  insertQuadFromSprite(tile, atlasIndex);
  // An unchanged quad count means the insert was refused. Recording the cell anyway would make
  // each later entry point at the wrong quad. The cell keeps its gid, so later operations can meet
  // a tile without a quad and check for that.
  if (getTextureAtlas()->getTotalQuads() == before) return;
  m_atlasIndices.push_back(x + static_cast<unsigned int>(m_tLayerSize.width) * y);
}

void CCTMXLayer::insertTileForGID(unsigned int value, unsigned int x, unsigned int y, unsigned int tileIndex) {
  if (!reserveQuads(1, "setTileGID")) return;
  CCSprite* tile = reusedTileWithRect(tileRectInPoints(value));
  setupTileSprite(tile, x, y, value);
  // Looked up before the cell is added to the list. The cell value is written last, so an insert
  // that is refused leaves the cell empty and the list as it was.
  const unsigned int atlasIndex = atlasIndexForNewZ(tileIndex);
  const unsigned int before = getTextureAtlas()->getTotalQuads();
  insertQuadFromSprite(tile, atlasIndex);
  if (getTextureAtlas()->getTotalQuads() == before) return;
  m_atlasIndices.insert(m_atlasIndices.begin() + atlasIndex, tileIndex);
  // Sprites whose quads stood at or after the new one have moved up a place. The new cell has no
  // sprite yet.
  shiftChildrenAtlasIndices(atlasIndex, 1);
  m_pTiles[tileIndex] = value;
}

void CCTMXLayer::updateTileForGID(unsigned int value, unsigned int x, unsigned int y, unsigned int tileIndex) {
  const unsigned int atlasIndex = atlasIndexForExistantZ(tileIndex);
  if (atlasIndex == CC_INVALID_INDEX) {
    ccSayOnceOf(this, "cell %u of layer %s has no quad", tileIndex, ccQuoted(m_sLayerName).c_str());
    return;
  }
  CCSprite* tile = reusedTileWithRect(tileRectInPoints(value));
  setupTileSprite(tile, x, y, value);
  // Pointing the shared sprite at the cell's own quad makes updateTransform overwrite that quad in
  // place, so no index moves. The dirty mark is needed because an unmarked sprite skips the
  // update.
  tile->setAtlasIndex(atlasIndex);
  tile->setDirty(true);
  tile->updateTransform();
  m_pTiles[tileIndex] = value;
}

CCSprite* CCTMXLayer::tileAt(const CCPoint& tileCoordinate) {
  unsigned int x = 0, y = 0, tileIndex = 0;
  if (!cellIndex(tileCoordinate, "tileAt", &x, &y, &tileIndex)) return nullptr;
  const unsigned int gid = m_pTiles[tileIndex] & kCCFlippedMask;
  if (gid == 0) return nullptr;
  if (CCSprite* existing = childForTileIndex(tileIndex)) return existing;

  const unsigned int atlasIndex = atlasIndexForExistantZ(tileIndex);
  if (atlasIndex == CC_INVALID_INDEX) {
    ccSayOnceOf(this, "tileAt: cell %u of layer %s has no quad", tileIndex, ccQuoted(m_sLayerName).c_str());
    return nullptr;
  }
  auto* tile = new CCSprite();
  tile->initWithTexture(getTextureAtlas()->getTexture(), tileRectInPoints(gid));
  tile->setBatchNode(this);
  // The sprite rewrites the cell's quad when drawn: it carries the cell's flips.
  setupTileSprite(tile, x, y, m_pTiles[tileIndex]);
  // The cell's quad is already in the atlas, so the sprite is only attached to it. The children
  // then hold the sprite, which is why the reference from new is given up below.
  addSpriteWithoutQuad(tile, atlasIndex, static_cast<int>(tileIndex));
  tile->release();
  return tile;
}

unsigned int CCTMXLayer::tileGIDAt(const CCPoint& tileCoordinate) {
  unsigned int x = 0, y = 0, tileIndex = 0;
  if (!cellIndex(tileCoordinate, "tileGIDAt", &x, &y, &tileIndex)) return 0;
  // 0 stands for an empty cell as well as for one outside the layer or already released.
  return m_pTiles[tileIndex] & kCCFlippedMask;
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& tileCoordinate) { setTileGID(gid, tileCoordinate, 0); }

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& tileCoordinate, unsigned int flags) {
  unsigned int x = 0, y = 0, tileIndex = 0;
  if (!cellIndex(tileCoordinate, "setTileGID", &x, &y, &tileIndex)) return;
  // Flip bits inside the gid are dropped; only the flags argument sets them. The overload without
  // flags therefore also clears the flips a cell had.
  gid &= kCCFlippedMask;
  flags &= kCCFlipedAll;
  const unsigned int current = m_pTiles[tileIndex];
  // Setting what the cell already holds does nothing, so a sprite handed out by tileAt is left
  // alone.
  if ((current & kCCFlippedMask) == gid && (current & kCCFlipedAll) == flags) return;
  const unsigned int value = gid | flags;
  if (gid != 0) reportGIDOutsideTileset(gid, x, y);

  if (gid == 0) {
    // Flags given along with gid 0 are lost, since an empty cell is stored as plain 0.
    removeTileAt(tileCoordinate);
  } else if ((current & kCCFlippedMask) == 0) {
    insertTileForGID(value, x, y, tileIndex);
  } else if (CCSprite* sprite = childForTileIndex(tileIndex)) {
    // The sprite rewrites its own quad, so only its rect and the cell change here. Its full set-up
    // runs only if flips are involved before or after the change; otherwise a position or opacity
    // that a script gave the sprite is kept.
    const CCRect rect = tileRectInPoints(gid);
    sprite->setTextureRect(rect, false, rect.size);
    // Flips come and go with the value: a cell that loses its flags shows unflipped.
    if (flags != 0 || (current & kCCFlipedAll) != 0) setupTileSprite(sprite, x, y, value);
    m_pTiles[tileIndex] = value;
  } else {
    updateTileForGID(value, x, y, tileIndex);
  }
}

// A layer draws from one tileset: a GID outside it is still set, and its
// tile is cut from beyond that tileset's image.
void CCTMXLayer::reportGIDOutsideTileset(unsigned int gid, unsigned int x, unsigned int y) const {
  if (m_pTileSet == nullptr) return;
  const TilesetGids gids(m_pTileSet);
  if (gids.hold(gid)) return;
  ccSayOnce(this, "setTileGID outside the tileset", [&] {
    return ccFormat(
        "CCTMXLayer::setTileGID: gid %u at (%u, %u) is not a tile of %s, the tileset layer %s draws from (it "
        "holds %s); the cell takes it, and its tile is cut from outside that tileset's image",
        gid, x, y, ccQuoted(m_pTileSet->m_sName).c_str(), ccQuoted(m_sLayerName).c_str(), gids.text().c_str());
  });
}

void CCTMXLayer::removeTileAt(const CCPoint& tileCoordinate) {
  unsigned int x = 0, y = 0, tileIndex = 0;
  if (!cellIndex(tileCoordinate, "removeTileAt", &x, &y, &tileIndex)) return;
  if ((m_pTiles[tileIndex] & kCCFlippedMask) == 0) return;

  // Has to be found before the entry is erased, as the search goes through that same list.
  const unsigned int atlasIndex = atlasIndexForExistantZ(tileIndex);
  m_pTiles[tileIndex] = 0;
  if (atlasIndex == CC_INVALID_INDEX) {
    ccSayOnceOf(this, "removeTileAt: cell %u of layer %s had no quad", tileIndex, ccQuoted(m_sLayerName).c_str());
    return;
  }
  m_atlasIndices.erase(m_atlasIndices.begin() + atlasIndex);

  if (CCSprite* sprite = childForTileIndex(tileIndex)) {
    // The batch node's own removal takes the quad out and renumbers the sprites
    // after it. Held as removeChild holds it: the tile's exit may let go of this layer.
    const CCKeepAlive keep(this);
    // Calls the batch node's version directly. This class's own override would clear a cell and
    // erase a list entry again, and by now the entry at this index belongs to the next tile.
    CCSpriteBatchNode::removeChildWhileHeld(sprite, true);
  } else {
    getTextureAtlas()->removeQuadAtIndex(atlasIndex);
    // With no sprite to remove, the quad is taken out directly and the sprites behind it are moved
    // down one here.
    shiftChildrenAtlasIndices(atlasIndex, -1);
  }
}

void CCTMXLayer::addChild(CCNode* child) {
  ccSayOnce(this, "addChild", [&] {
    return "CCTMXLayer::addChild: cells change through setTileGID and tileAt; " + ccNameOf(child) +
           " is not added to layer " + ccQuoted(m_sLayerName);
  });
}

void CCTMXLayer::addChild(CCNode* child, int) { addChild(child); }

void CCTMXLayer::addChild(CCNode* child, int, int) { addChild(child); }

void CCTMXLayer::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  // Also guards the cast below: the children are tile sprites made by tileAt, while any other node
  // might not be a sprite at all.
  if (m_pChildren == nullptr || !m_pChildren->containsObject(child)) {
    ccSayOnce(child, "CCTMXLayer::removeChild not a tile", [&] {
      return "CCTMXLayer::removeChild: " + ccNameOf(child) + " is not a tile of layer " + ccQuoted(m_sLayerName);
    });
    return;
  }
  auto* sprite = static_cast<CCSprite*>(child);
  const unsigned int atlasIndex = sprite->getAtlasIndex();
  // Empties the cell of a tile sprite that is removed as a child, so the map data agrees with what
  // is drawn. The cell is found through the quad's index, not the tag, and must be read before its
  // entry is erased. After releaseMap there is no cell data, and only the sprite and its quad go.
  if (m_pTiles != nullptr && atlasIndex < m_atlasIndices.size()) {
    m_pTiles[m_atlasIndices[atlasIndex]] = 0;
    m_atlasIndices.erase(m_atlasIndices.begin() + atlasIndex);
  }
  CCSpriteBatchNode::removeChildWhileHeld(sprite, cleanup);
}

}  // namespace cocos2d
