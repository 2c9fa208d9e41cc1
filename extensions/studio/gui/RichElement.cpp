/*
 * Builds the pieces a rich text is laid out from. Each create function goes through one template,
 * which allocates the object, runs its init and hands back either an autoreleased element or null.
 * The derived inits leave tag, colour and opacity to the base init and then store their own
 * content.
 */
#include "extensions/studio/gui/RichElement.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::ui {

namespace {

// The arguments are taken by value: the colour is copied on its way to init, while text and node
// pointers pass through unchanged.
template <typename Element, typename... Arguments>
Element* createElement(Arguments... arguments) {
  auto* element = new Element();
  if (element->init(arguments...)) {
    element->autorelease();
    return element;
  }
  delete element;
  return nullptr;
}

}  // namespace

bool RichElement::init(int tag, const ccColor3B& color, GLubyte opacity) {
  m_nTag = tag;
  m_color = color;
  m_nOpacity = opacity;
  return true;
}

RichElementText* RichElementText::create(int tag, const ccColor3B& color, GLubyte opacity, const char* text,
                                         const char* fontName, float fontSize) {
  return createElement<RichElementText>(tag, color, opacity, text, fontName, fontSize);
}

bool RichElementText::init(int tag, const ccColor3B& color, GLubyte opacity, const char* text, const char* fontName,
                           float fontSize) {
  if (!RichElement::init(tag, color, opacity)) return false;
  // A std::string must not be built from a null pointer. The copy lets the caller free its buffer
  // after the call.
  m_strText = text != nullptr ? text : "";
  m_strFontName = fontName != nullptr ? fontName : "";
  m_fFontSize = fontSize;
  return true;
}

RichElementImage* RichElementImage::create(int tag, const ccColor3B& color, GLubyte opacity, const char* filePath) {
  return createElement<RichElementImage>(tag, color, opacity, filePath);
}

bool RichElementImage::init(int tag, const ccColor3B& color, GLubyte opacity, const char* filePath) {
  if (!RichElement::init(tag, color, opacity)) return false;
  m_strFilePath = filePath != nullptr ? filePath : "";
  return true;
}

// Defined here, where CCNode is a complete type; the header only forward-declares it.
RichElementCustomNode::~RichElementCustomNode() = default;

RichElementCustomNode* RichElementCustomNode::create(int tag, const ccColor3B& color, GLubyte opacity,
                                                     CCNode* customNode) {
  return createElement<RichElementCustomNode>(tag, color, opacity, customNode);
}

bool RichElementCustomNode::init(int tag, const ccColor3B& color, GLubyte opacity, CCNode* customNode) {
  if (customNode == nullptr) {
    ccSayOnceHere("RichElementCustomNode: the custom node is null");
    return false;
  }
  if (!RichElement::init(tag, color, opacity)) return false;
  // When hold returns false, init fails too, and create deletes the element and returns null.
  return m_pCustomNode.hold(customNode);
}

}  // namespace cocos2d::ui
