/*
 * Builds the menu items whose label is made from a text: one over a character map, one over a
 * TrueType font. The process-wide font name, size and default mark live in function statics, and
 * initWithString copies them into the item, so a later change reaches new items only. Both kinds
 * of item end in initWithLabel. A font change on one item stores the new value first and then
 * swaps the label, carrying its text over.
 */
#include <string>

#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/platform/text/FontResolver.h"

namespace cocos2d {

namespace {

unsigned int& globalFontSize() {
  static unsigned int size = 32;
  return size;
}

std::string& globalFontName() {
  // Allocated once and never destroyed, so the name stays readable while other statics are torn
  // down at exit.
  static auto* name = new std::string("Marker Felt");
  return *name;
}

// Turns false at the first setFontName and stays so, even if that call passes the same name again.
bool& globalFontNameIsDefault() {
  static bool isDefault = true;
  return isDefault;
}

CCLabelTTF* itemLabel(const char* text, const std::string& fontName, unsigned int fontSize, bool isDefault) {
  // Named so that it lives until the return and spans the label's creation; an unnamed temporary
  // would end before create runs.
  const DefaultFontScope fontChoice(isDefault);
  return CCLabelTTF::create(text, fontName.c_str(), static_cast<float>(fontSize));
}

}  // namespace

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap) {
  return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, CCObject* target,
                                                 SEL_MenuHandler selector) {
  CCMenuItemAtlasFont* item = new CCMenuItemAtlasFont();
  item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
  item->autorelease();
  return item;
}

bool CCMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                         char startCharMap, CCObject* target, SEL_MenuHandler selector) {
  CCLabelAtlas* label = new CCLabelAtlas();
  // Negative cell sizes from scripts count as 0: the label then shows nothing.
  label->initWithString(value, charMapFile, static_cast<unsigned int>(itemWidth > 0 ? itemWidth : 0),
                        static_cast<unsigned int>(itemHeight > 0 ? itemHeight : 0),
                        static_cast<unsigned char>(startCharMap));
  label->autorelease();
  return initWithLabel(label, target, selector);
}

void CCMenuItemFont::setFontSize(unsigned int size) { globalFontSize() = size; }

unsigned int CCMenuItemFont::fontSize() { return globalFontSize(); }

void CCMenuItemFont::setFontName(const char* name) {
  // Null becomes an empty name, as a std::string must not be assigned a null pointer.
  globalFontName() = name != nullptr ? name : "";
  globalFontNameIsDefault() = false;
}

const char* CCMenuItemFont::fontName() { return globalFontName().c_str(); }

CCMenuItemFont* CCMenuItemFont::create(const char* value) {
  CCMenuItemFont* item = new CCMenuItemFont();
  item->initWithString(value, nullptr, nullptr);
  item->autorelease();
  return item;
}

bool CCMenuItemFont::initWithString(const char* value, CCObject* target, SEL_MenuHandler selector) {
  m_strFontName = globalFontName();
  m_fontNameIsDefault = globalFontNameIsDefault();
  m_uFontSize = globalFontSize();
  return initWithLabel(itemLabel(value != nullptr ? value : "", m_strFontName, m_uFontSize, m_fontNameIsDefault),
                       target, selector);
}

void CCMenuItemFont::setFontSizeObj(unsigned int size) {
  m_uFontSize = size;
  recreateLabel();
}

void CCMenuItemFont::setFontNameObj(const char* name) {
  m_strFontName = name != nullptr ? name : "";
  m_fontNameIsDefault = false;
  recreateLabel();
}

void CCMenuItemFont::recreateLabel() {
  // The text is read from the old label before setLabel replaces it. A missing label, or one
  // without the protocol, gives an empty text.
  CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(m_pLabel.get());
  CCLabelTTF* label =
      itemLabel(text != nullptr ? text->getString() : "", m_strFontName, m_uFontSize, m_fontNameIsDefault);
  // The old label then stays, although the item already reports the new font.
  if (label == nullptr) return;
  // A disabled item keeps showing its disabled colour in the new font.
  if (!m_bEnabled) label->setColor(m_tDisabledColor);
  setLabel(label);
}

}  // namespace cocos2d
