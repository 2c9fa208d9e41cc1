#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/label/CCBMFontConfiguration.h"
#include "cocos2dx/label/CCLabelProtocol.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"

namespace cocos2d {

class CCDictionary;
class CCSprite;

enum { kCCLabelAutomaticWidth = -1 };

// Text drawn with a bitmap font: one sprite per UTF-16 code unit, children of
// the label, which batches them over the font's page image. Lines break at
// line feeds and, with a width, between words (or anywhere with
// lineBreakWithoutSpace); each line aligns left, centre or right.
class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol {
 public:
  static CCLabelBMFont* create();
  // Null when the font or its page image cannot be loaded.
  static CCLabelBMFont* create(const char* str, const char* fntFile, float width = kCCLabelAutomaticWidth,
                               CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPointZero);
  // Drops the shared configuration cache.
  static void purgeCachedData();

  CCLabelBMFont() = default;
  ~CCLabelBMFont() override;

  bool init() override;
  bool initWithString(const char* str, const char* fntFile, float width = kCCLabelAutomaticWidth,
                      CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPointZero);

  void setScale(float scale) override;
  void setScaleX(float scaleX) override;
  void setScaleY(float scaleY) override;
  void setAnchorPoint(const CCPoint& point) override;

  // Every call lays the text out again; invalid UTF-8 lays out as empty text.
  void setString(const char* newString) override;
  virtual void setString(const char* newString, bool needUpdateLabel);
  const char* getString() override { return m_sInitialStringUTF8.c_str(); }
  virtual void setCString(const char* label);
  virtual void updateLabel();
  virtual void setAlignment(CCTextAlignment alignment);
  virtual void setWidth(float width);
  virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
  virtual void setUTF16String(const unsigned short* units, bool needUpdateLabel);

  // Keeps the current font (with a log line) when fntFile cannot be loaded.
  void setFntFile(const char* fntFile);
  const char* getFntFile() const { return m_sFntFile.c_str(); }
  CCBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }

  CCTextAlignment getAlignment() const { return m_pAlignment; }
  float getWidth() const { return m_fWidth; }
  bool isLineBreakWithoutSpace() const { return m_bLineBreakWithoutSpace; }
  // The text as laid out, line feeds of the wrapping included.
  const std::vector<unsigned short>& getLaidOutText() const { return m_sString; }

 protected:
  // Makes text the current text and lays it out.
  void showText(std::vector<unsigned short> text);
  void layoutCharacters();  // lays out the current text
  void wrapLines();
  void alignLines();
  CCSprite* characterSprite(int index);
  // Once per font and character.
  void sayCharacterLacking(unsigned short c) const;

  std::vector<unsigned short> m_sString;
  std::string m_sFntFile;
  std::vector<unsigned short> m_sInitialString;
  std::string m_sInitialStringUTF8;
  CCTextAlignment m_pAlignment = kCCTextAlignmentCenter;
  float m_fWidth = -1.0f;
  CCBMFontConfiguration* m_pConfiguration = nullptr;
  bool m_bLineBreakWithoutSpace = false;
  CCPoint m_tImageOffset;
  // Character sprites by tag: entry i is the child tagged i, kept for reuse
  // (a part, as a script may take one out of the label and keep it).
  CCHeldPart<CCDictionary> m_pCharacters{this, "character sprites"};
};

}  // namespace cocos2d
