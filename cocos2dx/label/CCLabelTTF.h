#pragma once

#include <string>

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/label/CCLabelProtocol.h"
#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d {

// A sprite whose texture is a picture of its text in a system font (or a font
// file of the application), with optional box, alignment, shadow, stroke and
// fill colour. Every change that alters the picture renders a new texture, and
// the content size is that texture's; unchanged values render nothing.
class CCLabelTTF : public CCSprite, public CCLabelProtocol {
 public:
  static CCLabelTTF* create();
  // Centred horizontally, top-aligned, as large as the text.
  static CCLabelTTF* create(const char* string, const char* fontName, float fontSize);
  static CCLabelTTF* create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                            CCTextAlignment hAlignment);
  static CCLabelTTF* create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                            CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
  static CCLabelTTF* createWithFontDefinition(const char* string, ccFontDefinition& textDefinition);
  // As the three-argument create, in a font the engine chose where the game
  // named none (see isFontNameDefault).
  static CCLabelTTF* createWithDefaultFont(const char* string, const char* fontName, float fontSize);

  CCLabelTTF() = default;
  ~CCLabelTTF() override = default;

  // An empty label in 12-point "Helvetica", left-aligned.
  bool init() override;
  // Left-aligned unless told otherwise (unlike the three-argument create).
  bool initWithString(const char* string, const char* fontName, float fontSize);
  bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                      CCTextAlignment hAlignment);
  bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                      CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
  bool initWithStringAndTextDefinition(const char* string, ccFontDefinition& textDefinition);

  // Null counts as empty.
  void setString(const char* label) override;
  const char* getString() override { return m_string.c_str(); }

  CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
  void setHorizontalAlignment(CCTextAlignment alignment);
  CCVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
  void setVerticalAlignment(CCVerticalTextAlignment alignment);
  // In points; 0 in a direction lets the text decide.
  const CCSize& getDimensions() const { return m_tDimensions; }
  void setDimensions(const CCSize& dimensions);
  // In points; rendered at size x content scale, truncated.
  float getFontSize() const { return m_fFontSize; }
  void setFontSize(float fontSize);
  // A size of 0 or below draws the text 1 pixel high; the label says so once
  // for each such size, unless the file that gave it has said so already.
  void noteFontSizeReported(float fontSize) { m_speckSizeReported = fontSize; }
  const char* getFontName() const { return m_pFontName.c_str(); }
  void setFontName(const char* fontName);
  // Whether the font name was given inside a DefaultFontScope (init's is):
  // the engine chose it, and a stand-in for it is not logged.
  bool isFontNameDefault() const { return m_fontNameIsDefault; }

  // Callers changing several effects pass updateTexture false to all but the last.
  void enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur, bool updateTexture = true);
  void disableShadow(bool updateTexture = true);
  void enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTexture = true);
  void disableStroke(bool updateTexture = true);
  void setFontFillColor(const ccColor3B& tintColor, bool updateTexture = true);

  // A disabled shadow or stroke in the definition keeps the label's own.
  void setTextDefinition(ccFontDefinition* theDefinition);
  // A new definition in points; the caller deletes it.
  ccFontDefinition* getTextDefinition();

  // Renders the text into a new texture; false, rendering nothing, while the
  // label is in a sprite batch.
  bool updateTexture();

 protected:
  void updateWithTextDefinition(ccFontDefinition& textDefinition, bool mustUpdateTexture = true);
  ccFontDefinition prepareTextDefinition(bool adjustForResolution);
  // Renders when there is text to show.
  void renderIfText();

  CCSize m_tDimensions;
  CCTextAlignment m_hAlignment = kCCTextAlignmentCenter;
  CCVerticalTextAlignment m_vAlignment = kCCVerticalTextAlignmentTop;
  std::string m_pFontName;
  bool m_fontNameIsDefault = false;
  float m_fFontSize = 0.0f;
  std::string m_string;

  bool m_shadowEnabled = false;
  CCSize m_shadowOffset;
  float m_shadowOpacity = 0.0f;
  float m_shadowBlur = 0.0f;

  bool m_strokeEnabled = false;
  ccColor3B m_strokeColor = ccBLACK;
  float m_strokeSize = 0.0f;

  ccColor3B m_textFillColor = ccWHITE;

  bool m_batchedRenderLogged = false;
  float m_speckSizeReported = 1.0f;  // never a size to report
};

}  // namespace cocos2d
