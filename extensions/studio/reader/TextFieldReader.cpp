/*
 * Configures a text field's texts, font, touch area, length limit and password mode. The JSON path
 * runs the base options, then the field's own keys with a fallback for most of them, then the
 * colours. The binary path applies each child as it comes, between the begin and end calls of the
 * base, and has no fallbacks, so a missing key leaves the field's own value.
 */
#include "extensions/studio/reader/TextFieldReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::TextField;

namespace {

TextFieldReader* s_sharedReader = nullptr;

CCObject* createTextFieldReaderObject() { return TextFieldReader::shared(); }

ObjectFactory::TypeEntry s_textFieldReaderEntry("TextFieldReader", &createTextFieldReaderObject);

}  // namespace

TextFieldReader* TextFieldReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new TextFieldReader();
  return s_sharedReader;
}

void TextFieldReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* field = dynamic_cast<TextField*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    field->setPlaceHolder(json->getString(options, "placeHolder", "inputs words here"));
    field->setText(json->getString(options, "text", "Text Field"));
    field->setFontSize(reportedFontSize(json->getInt(options, "fontSize", 20), field->getTextFieldRenderer()));
    applyJsonFontName(options, false, [field](const std::string& name) { field->setFontName(name); });
    // Both sides must be present; a file with only one of them leaves the touch size alone.
    if (json->hasMember(options, "touchSizeWidth") && json->hasMember(options, "touchSizeHeight")) {
      field->setTouchSize(
          CCSize(json->getFloat(options, "touchSizeWidth", 0), json->getFloat(options, "touchSizeHeight", 0)));
    }
    const bool maxLengthEnabled = json->getBool(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit is read only when the switch is on, and then falls back to 10. With the switch off
    // or absent, a stored "maxLength" is ignored. The password text below follows the same
    // pattern.
    if (maxLengthEnabled) field->setMaxLength(json->getInt(options, "maxLength", 10));
    const bool passwordEnabled = json->getBool(options, "passwordEnable", false);
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) field->setPasswordStyleText(json->getString(options, "passwordStyleText", "*"));
    readJsonTextLayout(field, options);
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void TextFieldReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* field = dynamic_cast<TextField*>(widget);
  // Returns before the basics begin, so a widget that is no text field stays untouched, whereas
  // the JSON path still gives it the basic and colour options.
  if (field == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "placeHolder") == 0) {
      field->setPlaceHolder(value);
    } else if (std::strcmp(key, "text") == 0) {
      field->setText(value);
    } else if (std::strcmp(key, "fontSize") == 0) {
      field->setFontSize(reportedFontSize(textToInt(value), field->getTextFieldRenderer()));
    } else if (std::strcmp(key, "fontName") == 0) {
      // The name is checked with an empty directory because it goes to the field as stored,
      // without a folder in front. A refused name leaves the current font in place.
      if (!leavesResources("", value, key)) field->setFontName(value);
    } else if (std::strcmp(key, "touchSizeWidth") == 0) {
      // The two sides arrive as separate children, so each one keeps the other from the field.
      // Width 100 and then height 40 gives 100 by 40, and so does the reverse order. One side
      // alone also takes effect here, unlike in JSON.
      field->setTouchSize(CCSize(textToFloat(value), field->getTouchSize().height));
    } else if (std::strcmp(key, "touchSizeHeight") == 0) {
      field->setTouchSize(CCSize(field->getTouchSize().width, textToFloat(value)));
    } else if (std::strcmp(key, "maxLengthEnable") == 0) {
      field->setMaxLengthEnabled(textToBool(value));
    } else if (std::strcmp(key, "maxLength") == 0) {
      // Set whatever the switch says, since "maxLengthEnable" may come later among the children.
      field->setMaxLength(textToInt(value));
    } else if (std::strcmp(key, "passwordEnable") == 0) {
      field->setPasswordEnabled(textToBool(value));
    } else if (std::strcmp(key, "passwordStyleText") == 0) {
      field->setPasswordStyleText(value);
    }
  }
  endBinaryBasics(widget);
}

}  // namespace cocostudio
