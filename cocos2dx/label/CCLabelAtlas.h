#pragma once

#include <algorithm>
#include <bitset>
#include <string>

#include "cocos2dx/label/CCAtlasNode.h"
#include "cocos2dx/label/CCLabelProtocol.h"

namespace cocos2d {

// A one-line label of single-byte characters drawn from a character map: one
// texture cut into equal cells holding consecutive character codes, row by row,
// from the start character. One quad per byte, all in one draw call.
class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
 public:
  // Item sizes in points. Null when the map does not load.
  static CCLabelAtlas* create(const char* string, const char* charMapFile, unsigned int itemWidth,
                              unsigned int itemHeight, unsigned int startCharMap);
  // From a character-map property list; null when it is unreadable or
  // incomplete, or its image does not load.
  static CCLabelAtlas* create(const char* string, const char* fntFile);

  CCLabelAtlas() = default;
  ~CCLabelAtlas() override = default;

  bool initWithString(const char* string, const char* charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                      unsigned int startCharMap);
  bool initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                      unsigned int startCharMap);
  bool initWithString(const char* string, const char* fntFile);

  // Rebuilds the quads from the string: cell (byte - start character) mod 256.
  void updateAtlasValues() override;
  // Null counts as empty. Grows the atlas when needed; the quad count never
  // shrinks, only the quads drawn follow the length.
  void setString(const char* label) override;
  const char* getString() override { return m_sString.c_str(); }

 protected:
  std::string m_sString;
  unsigned int m_uMapStartChar = 0;

 private:
  // The map's image as its lines name it, and the bytes already looked up
  // among those said to lack a cell, so that a label set every frame looks
  // each one up once.
  std::string m_sMapName;
  std::bitset<256> m_lackingChecked;
  // A cell taller than the image still shows it: its first row of cells counts.
  unsigned int cellsHeld() const { return m_uItemsPerRow * std::max(m_uItemsPerColumn, 1u); }
  void reportUndividedImage(CCTexture2D* texture);
  void reportLackingCell(unsigned char byte);
};

}  // namespace cocos2d
