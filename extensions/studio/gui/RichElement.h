#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::ui {

enum RichElementType : int { RICH_TEXT = 0, RICH_IMAGE = 1, RICH_CUSTOM = 2 };

// One piece of a rich text: a run of text, an image or a node, with the colour
// and opacity it is drawn in. The tag is the caller's; the layout ignores it.
class RichElement : public CCObject {
 public:
  RichElement() = default;
  ~RichElement() override = default;

  virtual bool init(int tag, const ccColor3B& color, GLubyte opacity);

  RichElementType getType() const { return m_type; }
  int getTag() const { return m_nTag; }
  const ccColor3B& getColor() const { return m_color; }
  GLubyte getOpacity() const { return m_nOpacity; }

 protected:
  // A bare element is none of the three kinds, so a rich text leaves it out
  // rather than read it as a text element.
  RichElementType m_type = static_cast<RichElementType>(-1);
  int m_nTag = 0;
  ccColor3B m_color = {255, 255, 255};
  GLubyte m_nOpacity = 255;
};

class RichElementText : public RichElement {
 public:
  RichElementText() { m_type = RICH_TEXT; }
  ~RichElementText() override = default;

  // Autoreleased; a null text or font name counts as empty.
  static RichElementText* create(int tag, const ccColor3B& color, GLubyte opacity, const char* text,
                                 const char* fontName, float fontSize);

  using RichElement::init;
  virtual bool init(int tag, const ccColor3B& color, GLubyte opacity, const char* text, const char* fontName,
                    float fontSize);

  const std::string& getText() const { return m_strText; }
  const std::string& getFontName() const { return m_strFontName; }
  float getFontSize() const { return m_fFontSize; }

 protected:
  std::string m_strText;
  std::string m_strFontName;
  float m_fFontSize = 0.0f;
};

class RichElementImage : public RichElement {
 public:
  RichElementImage() { m_type = RICH_IMAGE; }
  ~RichElementImage() override = default;

  // Autoreleased; the file is read only when the rich text lays itself out.
  static RichElementImage* create(int tag, const ccColor3B& color, GLubyte opacity, const char* filePath);

  using RichElement::init;
  virtual bool init(int tag, const ccColor3B& color, GLubyte opacity, const char* filePath);

  const std::string& getFilePath() const { return m_strFilePath; }

 protected:
  std::string m_strFilePath;
};

class RichElementCustomNode : public RichElement, public CCPartHolder {
 public:
  RichElementCustomNode() { m_type = RICH_CUSTOM; }
  ~RichElementCustomNode() override;

  // Autoreleased; null (with a log line) when the node is null.
  static RichElementCustomNode* create(int tag, const ccColor3B& color, GLubyte opacity, CCNode* customNode);

  using RichElement::init;
  // Retains the node.
  virtual bool init(int tag, const ccColor3B& color, GLubyte opacity, CCNode* customNode);

  CCNode* getCustomNode() const { return m_pCustomNode; }

 protected:
  CCHeldPart<CCNode> m_pCustomNode{this, "custom node"};
};

}  // namespace cocos2d::ui
