#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// One glyph of a bitmap font, in pixels of the page image.
struct ccBMFontCharDef {
  unsigned int charID = 0;
  CCRect rect;
  short xOffset = 0;
  short yOffset = 0;
  short xAdvance = 0;
};

struct ccBMFontPadding {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;
};

// The parsed form of a bitmap-font description (.fnt, text form): the glyphs
// of one page image and the kerning pairs. Immutable once parsed; labels
// share it through the configuration cache.
class CCBMFontConfiguration : public CCObject {
 public:
  // Null (with a log line) when the file cannot be read or a line it
  // recognises is malformed.
  static CCBMFontConfiguration* create(const char* fntFile);

  CCBMFontConfiguration() = default;
  ~CCBMFontConfiguration() override;
  CCBMFontConfiguration(const CCBMFontConfiguration&) = delete;
  CCBMFontConfiguration& operator=(const CCBMFontConfiguration&) = delete;

  bool initWithFntFile(const char* fntFile);

  // Null for a code the font does not define.
  const ccBMFontCharDef* charDefinition(unsigned int charID) const;
  // The amount added to second's position when it follows first; 0 without a pair.
  int kerningAmount(unsigned short first, unsigned short second) const;
  bool hasKerning() const { return m_pKerningDictionary != nullptr; }

  const std::set<unsigned int>* getCharacterSet() const { return m_pCharacterSet; }
  const char* getAtlasName() const { return m_sAtlasName.c_str(); }

  // Logs, once for the font, the glyphs whose rectangle is not wholly inside
  // its page image of that many pixels.
  void reportGlyphsOutsideThePage(const char* fntFile, int pixelsWide, int pixelsHigh) const;

  // Line height in pixels.
  int m_nCommonHeight = 0;
  ccBMFontPadding m_tPadding;
  std::string m_sAtlasName;

 private:
  struct CharEntry;
  struct KerningEntry;

  std::set<unsigned int>* parseFntFile(const char* fntFile);
  // Logs, once per parse, the characters whose "page=" is not the page read
  // (pageRead: -1 without a page line, -2 when its id does not read).
  void reportCharactersOffThePage(const char* fntFile, long long pageRead,
                                  const std::vector<std::pair<unsigned int, long long>>& pagesNamed) const;
  void purge();

  CharEntry* m_pFontDefDictionary = nullptr;
  KerningEntry* m_pKerningDictionary = nullptr;
  std::set<unsigned int>* m_pCharacterSet = nullptr;
  mutable bool m_bPageChecked = false;
};

// The configuration of fntFile from the process-wide cache, keyed by the name
// exactly as given; parsed on first use. Not retained for the caller; null
// when the file does not parse.
CCBMFontConfiguration* loadFntConfiguration(const char* fntFile);
// Drops every cached configuration; labels keep the ones they hold.
void purgeFntConfigurations();

}  // namespace cocos2d
