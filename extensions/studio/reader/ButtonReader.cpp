/*
 * Turns the stored options of a studio button into calls on a Button widget, from either JSON or
 * the binary document form. Both paths leave the general widget properties to WidgetReader and
 * handle only the images, the nine-patch settings and the title here. The JSON path looks values
 * up by key, so it chooses its own order; the binary path takes entries as they come and holds
 * back what depends on several of them. A single shared reader serves all callers and keeps no
 * state of its own between reads.
 */
#include "extensions/studio/reader/ButtonReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Button;

namespace {

ButtonReader* s_sharedReader = nullptr;

CCObject* createButtonReaderObject() { return ButtonReader::shared(); }

// Built during static initialisation; it is given the function, which makes the shared reader on
// its first call.
ObjectFactory::TypeEntry s_buttonReaderEntry("ButtonReader", &createButtonReaderObject);

// Wraps instead of clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }

ui::TextureResType textureType(int type) { return static_cast<ui::TextureResType>(type); }

// The member pointer picks which of the button's images is loaded. A reference that does not load
// leaves that image untouched, while one that loads without a name passes null rather than an
// empty string.
void loadJsonImage(Button* button, const rapidjson::Value& options, const char* key,
                   void (Button::*load)(const char*, ui::TextureResType)) {
  const ResourceReference reference = jsonResourceInside(options, key);
  if (!reference.loads) return;
  (button->*load)(reference.named ? reference.name.c_str() : nullptr, textureType(reference.type));
}

}  // namespace

ButtonReader* ButtonReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new ButtonReader();
  return s_sharedReader;
}

// The base options go first and the color options last, and both apply even when the widget is not
// a Button.
void ButtonReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  auto* button = dynamic_cast<Button*>(widget);
  if (button != nullptr) {
    JsonReadHelper* json = JsonReadHelper::shared();
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    // Set ahead of the images, insets and size, so those calls already find the button in its
    // final mode.
    button->setScale9Enabled(scale9);
    loadJsonImage(button, options, "normalData", &Button::loadTextureNormal);
    loadJsonImage(button, options, "pressedData", &Button::loadTexturePressed);
    loadJsonImage(button, options, "disabledData", &Button::loadTextureDisabled);
    if (scale9) {
      button->setCapInsets(CCRect(json->getFloat(options, "capInsetsX", 0), json->getFloat(options, "capInsetsY", 0),
                                  json->getFloat(options, "capInsetsWidth", 0),
                                  json->getFloat(options, "capInsetsHeight", 0)));
      // Both dimensions must be present; with only one, the size set by the earlier steps stays.
      if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height")) {
        button->setSize(CCSize(json->getFloat(options, "scale9Width", 0), json->getFloat(options, "scale9Height", 0)));
      }
    }
    const rapidjson::Value& text = json->getMember(options, "text");
    // A missing or non-string text leaves the title as it was.
    if (text.IsString()) button->setTitleText(text.GetString());
    // Each absent channel counts as 255, so options without any text color give a white title.
    button->setTitleColor(ccc3(lowByte(json->getInt(options, "textColorR", 255)),
                               lowByte(json->getInt(options, "textColorG", 255)),
                               lowByte(json->getInt(options, "textColorB", 255))));
    button->setTitleFontSize(reportedFontSize(json->getFloat(options, "fontSize", 14), button->getTitleRenderer()));
    applyJsonFontName(options, false, [button](const std::string& name) { button->setTitleFontName(name.c_str()); });
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

// Walks the entries in document order, applying self-contained values at once and collecting
// insets, size and title color until the loop is over. Unlike the JSON path, it does nothing at
// all for a widget that is not a Button.
void ButtonReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* button = dynamic_cast<Button*>(widget);
  if (button == nullptr || options == nullptr) return;
  WidgetReader::readBinaryOptions(widget, document, options);
  beginBinaryBasics(widget);
  CCRect insets;
  CCSize size;
  ccColor3B color = {255, 255, 255};
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    // Keys the base reader accepts end here, so the chain below sees only the rest.
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    // Reset for every entry, so one image's type never carries over to the next.
    int type = 0;
    if (std::strcmp(key, "scale9Enable") == 0) {
      button->setScale9Enabled(textToBool(value));
    } else if (std::strcmp(key, "normalData") == 0) {
      const std::string name = binaryResourceInside(document, node, &type);
      button->loadTextureNormal(name.c_str(), textureType(type));
    } else if (std::strcmp(key, "pressedData") == 0) {
      const std::string name = binaryResourceInside(document, node, &type);
      button->loadTexturePressed(name.c_str(), textureType(type));
    } else if (std::strcmp(key, "disabledData") == 0) {
      const std::string name = binaryResourceInside(document, node, &type);
      button->loadTextureDisabled(name.c_str(), textureType(type));
    } else if (std::strcmp(key, "text") == 0) {
      button->setTitleText(value);
    } else if (std::strcmp(key, "capInsetsX") == 0) {
      insets.origin.x = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsY") == 0) {
      insets.origin.y = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsWidth") == 0) {
      insets.size.width = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsHeight") == 0) {
      insets.size.height = textToFloat(value);
    } else if (std::strcmp(key, "scale9Width") == 0) {
      size.width = textToFloat(value);
    } else if (std::strcmp(key, "scale9Height") == 0) {
      size.height = textToFloat(value);
    } else if (std::strcmp(key, "textColorR") == 0) {
      color.r = lowByte(textToInt(value));
    } else if (std::strcmp(key, "textColorG") == 0) {
      color.g = lowByte(textToInt(value));
    } else if (std::strcmp(key, "textColorB") == 0) {
      color.b = lowByte(textToInt(value));
    } else if (std::strcmp(key, "fontSize") == 0) {
      button->setTitleFontSize(reportedFontSize(textToFloat(value), button->getTitleRenderer()));
    } else if (std::strcmp(key, "fontName") == 0) {
      // The name is applied only when leavesResources returns false for it; otherwise the title
      // keeps its current font.
      if (!leavesResources("", value, key)) button->setTitleFontName(value);
    }
  }
  endBinaryBasics(widget);
  // Asked only now because scale9Enable may come after the insets or size in the document. When
  // the mode is off, the collected values are dropped.
  if (button->isScale9Enabled()) {
    button->setCapInsets(insets);
    button->setSize(size);
  }
  // Channels without an entry keep 255: a lone textColorR of 0 gives (0, 255, 255).
  button->setTitleColor(color);
}

}  // namespace cocostudio
