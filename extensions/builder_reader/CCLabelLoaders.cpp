/*
 * Builds bitmap-font and TrueType labels and sets their properties from a scene file. Each loader
 * makes a label in createNode and then takes one value at a time through the apply methods, which
 * compare the property name and call the matching setter. A name that does not match goes to
 * CCNodeLoader, which stores or reports it depending on the value's type. The casts are not
 * checked, so a loader must be given the kind of label it creates.
 */
#include "extensions/builder_reader/CCLabelLoaders.h"

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::extension {

CCNode* CCLabelBMFontLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCLabelBMFont::create();
}

void CCLabelBMFontLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value,
                                      CCBReader* reader) {
  // CCNodeLoader has no colour property, so any other name is reported there as unexpected.
  if (std::string(name) != "color") return CCNodeLoader::applyColor3(node, parent, name, value, reader);
  static_cast<CCLabelBMFont*>(node)->setColor(value);
}

void CCLabelBMFontLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value,
                                    CCBReader* reader) {
  if (std::string(name) != "opacity") return CCNodeLoader::applyByte(node, parent, name, value, reader);
  static_cast<CCLabelBMFont*>(node)->setOpacity(value);
}

void CCLabelBMFontLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                         CCBReader* reader) {
  if (std::string(name) != "blendFunc") return CCNodeLoader::applyBlendFunc(node, parent, name, value, reader);
  static_cast<CCLabelBMFont*>(node)->setBlendFunc(value);
}

void CCLabelBMFontLoader::applyFntFile(CCNode* node, CCNode* parent, const char* name, const char* value,
                                       CCBReader* reader) {
  // The value is already a resolved path, as readProperty calls this only after resolveFileName
  // has succeeded. If the file cannot be resolved, the label keeps the font it has.
  if (std::string(name) != "fntFile") return CCNodeLoader::applyFntFile(node, parent, name, value, reader);
  static_cast<CCLabelBMFont*>(node)->setFntFile(value);
}

void CCLabelBMFontLoader::applyText(CCNode* node, CCNode* parent, const char* name, const char* value,
                                    CCBReader* reader) {
  // The label's text has to arrive as the text type. A property called "string" that has the plain
  // string type goes to applyString instead and is kept as a custom property.
  if (std::string(name) != "string") return CCNodeLoader::applyText(node, parent, name, value, reader);
  static_cast<CCLabelBMFont*>(node)->setString(value);
}

CCNode* CCLabelTTFLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCLabelTTF::create();
}

void CCLabelTTFLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) {
  if (std::string(name) != "color") return CCNodeLoader::applyColor3(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setColor(value);
}

void CCLabelTTFLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value,
                                 CCBReader* reader) {
  if (std::string(name) != "opacity") return CCNodeLoader::applyByte(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setOpacity(value);
}

void CCLabelTTFLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                      CCBReader* reader) {
  if (std::string(name) != "blendFunc") return CCNodeLoader::applyBlendFunc(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setBlendFunc(value);
}

void CCLabelTTFLoader::applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value,
                                    CCBReader* reader) {
  // Unlike the bitmap font's file, the font name is passed on as read, without going through
  // resolveFileName.
  if (std::string(name) != "fontName") return CCNodeLoader::applyFontTTF(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setFontName(value);
}

void CCLabelTTFLoader::applyText(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) {
  if (std::string(name) != "string") return CCNodeLoader::applyText(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setString(value);
}

void CCLabelTTFLoader::applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  // The size already includes the resolution scale where the file asks for it, because
  // parseFloatScale multiplies it in.
  if (std::string(name) != "fontSize") return CCNodeLoader::applyFloatScale(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setFontSize(value);
}

void CCLabelTTFLoader::applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value,
                                           CCBReader* reader) {
  const std::string property = name;
  auto* label = static_cast<CCLabelTTF*>(node);
  const bool alignment = property == "horizontalAlignment" || property == "verticalAlignment";
  // The range test covers the two alignment names only, so another labeled integer of, say, 7
  // still reaches the base loader. It stands before the casts so that just 0, 1 and 2 become enum
  // values; 3 or -1 is logged and the label keeps its alignment.
  if (alignment && (value < 0 || value > 2)) {
    ccSayOnceOfSource("", ccFormat("CCBReader: %d is not an alignment; '%s' is ignored", value, name));
    return;
  }
  if (property == "horizontalAlignment") {
    label->setHorizontalAlignment(static_cast<CCTextAlignment>(value));
  } else if (property == "verticalAlignment") {
    label->setVerticalAlignment(static_cast<CCVerticalTextAlignment>(value));
  } else {
    CCNodeLoader::applyIntegerLabeled(node, parent, name, value, reader);
  }
}

void CCLabelTTFLoader::applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) {
  // Percentages and scaling have been worked out by parseSize before the value gets here.
  if (std::string(name) != "dimensions") return CCNodeLoader::applySize(node, parent, name, value, reader);
  static_cast<CCLabelTTF*>(node)->setDimensions(value);
}

}  // namespace cocos2d::extension
