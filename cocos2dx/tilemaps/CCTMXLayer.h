#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"

namespace cocos2d {

class CCDictionary;
class CCSprite;
class CCString;
class CCTMXLayerInfo;
class CCTMXMapInfo;
class CCTMXTilesetInfo;

// One layer of a TMX map drawn from one tileset in one batch. Every non-empty
// cell owns one quad, written through a single scratch sprite; a real sprite
// exists only for cells a caller asked for with tileAt, and it then owns the
// cell's quad. Quads are kept in row-major order of their cells: entry i of
// the atlas index list is the tile index (x + y x width) of quad i, ascending.
// Cells are (column from the left, row from the top); operations on a cell
// outside the layer, or after releaseMap, are refused with a log line, all
// but positionAt, which reads no tile.
class CCTMXLayer : public CCSpriteBatchNode {
 public:
  // Autoreleased; null (logged) without a tileset whose image loads, or
  // without tile data.
  static CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

  CCTMXLayer();
  ~CCTMXLayer() override;

  // Takes the layer info's tile array without copying it; the caller then
  // clears the info's m_bOwnTiles. A layer is set up once: false (logged) again.
  bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
  // Writes the quads of all cells, top row first.
  void buildTiles();
  // Frees the tile array and the atlas index list; the quads stay and draw.
  void releaseMap();

  // The cell's sprite, made on demand with the cell's flips; null for an empty cell.
  CCSprite* tileAt(const CCPoint& tileCoordinate);
  // Without the flag bits; 0 for an empty cell.
  unsigned int tileGIDAt(const CCPoint& tileCoordinate);
  void setTileGID(unsigned int gid, const CCPoint& tileCoordinate);
  // gid without flag bits (0 empties the cell); flags from kCCFlipedAll.
  void setTileGID(unsigned int gid, const CCPoint& tileCoordinate, unsigned int flags);
  void removeTileAt(const CCPoint& tileCoordinate);
  // The cell's lower-left corner in the layer, in points: arithmetic on the
  // layer's and the tiles' sizes, for any cell, fractions kept.
  CCPoint positionAt(const CCPoint& tileCoordinate) const;
  CCString* propertyNamed(const char* propertyName);
  const char* getLayerName() const { return m_sLayerName.c_str(); }
  void setLayerName(const char* name) { m_sLayerName = name != nullptr ? name : ""; }

  virtual const CCSize& getLayerSize() { return m_tLayerSize; }
  virtual void setLayerSize(const CCSize& size) { m_tLayerSize = size; }
  virtual const CCSize& getMapTileSize() { return m_tMapTileSize; }
  virtual void setMapTileSize(const CCSize& size) { m_tMapTileSize = size; }
  virtual unsigned int* getTiles() { return m_pTiles; }
  virtual void setTiles(unsigned int* tiles) { m_pTiles = tiles; }
  virtual CCTMXTilesetInfo* getTileSet() { return m_pTileSet; }
  virtual void setTileSet(CCTMXTilesetInfo* tileSet);
  virtual unsigned int getLayerOrientation() { return m_uLayerOrientation; }
  virtual void setLayerOrientation(unsigned int orientation) { m_uLayerOrientation = orientation; }
  virtual CCDictionary* getProperties() { return m_pProperties; }
  virtual void setProperties(CCDictionary* properties);

  bool isAutomaticVertexZ() const { return m_bUseAutomaticVertexZ; }
  int getVertexZValue() const { return m_nVertexZvalue; }
  // The tile index of each quad, in atlas order.
  const std::vector<unsigned int>& getAtlasIndexArray() const { return m_atlasIndices; }

  // Cells change through setTileGID and tileAt: these add nothing.
  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;

 protected:
  // Removes a tile sprite and empties its cell.
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;

 private:
  CCPoint positionInPixels(const CCPoint& cell) const;
  CCPoint positionForCell(unsigned int x, unsigned int y) const;
  float vertexZForCell(unsigned int x, unsigned int y) const;
  CCPoint layerOffset(const CCPoint& offsetInTiles) const;
  void parseInternalProperties();
  // Room in the atlas for `more` quads, grown here rather than by the batch
  // node, whose growth could pass the atlas limit and drop every quad; false
  // (logged) past the limit.
  bool reserveQuads(unsigned int more, const char* operation);
  CCRect tileRectInPoints(unsigned int value);
  CCSprite* reusedTileWithRect(const CCRect& rect);
  void setupTileSprite(CCSprite* sprite, unsigned int x, unsigned int y, unsigned int value);
  // The cell's tile index, or false (logged) outside the layer or without a map.
  bool cellIndex(const CCPoint& tileCoordinate, const char* operation, unsigned int* x, unsigned int* y,
                 unsigned int* index) const;
  unsigned int atlasIndexForExistantZ(unsigned int tileIndex) const;
  unsigned int atlasIndexForNewZ(unsigned int tileIndex) const;
  CCSprite* childForTileIndex(unsigned int tileIndex);
  void shiftChildrenAtlasIndices(unsigned int fromIndex, int delta);
  void appendTileForGID(unsigned int value, unsigned int x, unsigned int y);
  void insertTileForGID(unsigned int value, unsigned int x, unsigned int y, unsigned int tileIndex);
  void updateTileForGID(unsigned int value, unsigned int x, unsigned int y, unsigned int tileIndex);
  void reportGIDOutsideTileset(unsigned int gid, unsigned int x, unsigned int y) const;

  CCSize m_tLayerSize;
  CCSize m_tMapTileSize;
  unsigned int* m_pTiles = nullptr;
  CCTMXTilesetInfo* m_pTileSet = nullptr;
  unsigned int m_uLayerOrientation = 0;
  CCHeldPart<CCDictionary> m_pProperties{this, "properties"};
  std::string m_sLayerName;
  // The map as its log lines name it (CCTMXMapInfo::getMapName).
  std::string m_sMapName;
  std::string m_sMapKey;
  unsigned char m_cOpacity = 255;
  int m_nVertexZvalue = 0;
  bool m_bUseAutomaticVertexZ = false;
  CCHeldPart<CCSprite> m_pReusedTile{this, "reused tile"};
  std::vector<unsigned int> m_atlasIndices;
  float m_fContentScaleFactor = 1.0f;
};

}  // namespace cocos2d
