#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/label/CCAtlasNode.h"

namespace cocos2d {

class CCDictionary;
struct ccTGAImage;

// A tile map stored as a true-colour TGA: each pixel is a cell (row 0 the
// bottom row) whose red value picks the tile from a grid of equal tiles; red
// 0 is an empty cell. One quad per non-empty cell, in column-major order.
// Cells outside the map, and cell operations after releaseMap, are refused
// with a log line.
class CCTileMapAtlas : public CCAtlasNode {
 public:
  // Autoreleased; null (logged) when the tile image or the map does not load.
  static CCTileMapAtlas* create(const char* tile, const char* mapFile, int tileWidth, int tileHeight);

  CCTileMapAtlas() = default;
  ~CCTileMapAtlas() override;

  bool initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight);
  // Changes a non-empty cell.
  void setTile(const ccColor3B& tile, const CCPoint& position);
  // The cell's red, green and blue; black outside the map.
  ccColor3B tileAt(const CCPoint& position);
  // Drops the map and the cell index; the quads stay and draw.
  void releaseMap();
  void updateAtlasValues() override;

  virtual ccTGAImage* getTGAImage() { return m_pTGAInfo; }
  virtual void setTGAImage(ccTGAImage* image) { m_pTGAInfo = image; }

  // The atlas index of a non-empty cell, or -1.
  int atlasIndexAt(int x, int y);

 private:
  void loadTGAfile(const char* file);
  void calculateItemsToRender();
  void updateAtlasValueAt(const CCPoint& position, const ccColor3B& value, unsigned int index);
  // The cell's pixel, or null (logged) outside the map or without one.
  unsigned char* pixelAt(const CCPoint& position, const char* operation);

  ccTGAImage* m_pTGAInfo = nullptr;
  CCHeldPart<CCDictionary> m_pPosToAtlasIndex{this, "atlas indexes"};
  int m_nItemsToRender = 0;
};

}  // namespace cocos2d
