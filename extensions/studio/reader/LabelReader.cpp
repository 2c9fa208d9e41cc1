/*
 * Fills a text label from JSON or binary options: text, font size, font name, text area, alignment
 * and whether a touch scales it. The JSON path passes the font name and text layout to shared
 * helpers, while the binary path handles each key itself and applies it at once. Both put the font
 * size through reportedFontSize before the label gets it.
 */
#include "extensions/studio/reader/LabelReader.h"

#include <cstring>
#include <string>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Label;

namespace {

LabelReader* s_sharedReader = nullptr;

CCObject* createLabelReaderObject() { return LabelReader::shared(); }

ObjectFactory::TypeEntry s_labelReaderEntry("LabelReader", &createLabelReaderObject);

}  // namespace

LabelReader* LabelReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new LabelReader();
  return s_sharedReader;
}

void LabelReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* label = dynamic_cast<Label*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    label->setTouchScaleChangeEnabled(json->getBool(options, "touchScaleEnable", false));
    label->setText(json->getString(options, "text", "Text Label"));
    label->setFontSize(reportedFontSize(json->getInt(options, "fontSize", 20), label->getLabelRenderer()));
    // The helper works out the name and hands it to the lambda, so the label is touched only if
    // the helper calls it.
    applyJsonFontName(options, true, [label](const std::string& name) { label->setFontName(name); });
    readJsonTextLayout(label, options);
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void LabelReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* label = dynamic_cast<Label*>(widget);
  if (label == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "touchScaleEnable") == 0) {
      label->setTouchScaleChangeEnabled(textToBool(value));
    } else if (std::strcmp(key, "text") == 0) {
      label->setText(value);
    } else if (std::strcmp(key, "fontSize") == 0) {
      label->setFontSize(reportedFontSize(textToInt(value), label->getLabelRenderer()));
    } else if (std::strcmp(key, "fontName") == 0) {
      // A name leading out of the resource folders leaves the font as it was. Others are taken as
      // files below the interface file's folder: "menu.ttf" in "res/ui/" becomes
      // "res/ui/menu.ttf".
      if (!leavesResources(GUIReader::shareReader()->getFilePath(), value, key))
        label->setFontName(GUIReader::shareReader()->getFilePath() + value);
    } else if (std::strcmp(key, "areaWidth") == 0) {
      // Width and height come as separate nodes, so each keeps the other side: from 0 x 0, an
      // areaWidth of 200 gives 200 x 0, and an areaHeight of 50 then gives 200 x 50.
      label->setTextAreaSize(CCSize(textToFloat(value), label->getTextAreaSize().height));
    } else if (std::strcmp(key, "areaHeight") == 0) {
      label->setTextAreaSize(CCSize(label->getTextAreaSize().width, textToFloat(value)));
    } else if (std::strcmp(key, "hAlignment") == 0) {
      CCTextAlignment horizontal;
      // horizontal has no value until the helper returns true, so it must not be used otherwise. A
      // number the helper turns down keeps the label's alignment; the vertical case works the same
      // way.
      if (horizontalAlignmentOf(textToInt(value), &horizontal)) label->setTextHorizontalAlignment(horizontal);
    } else if (std::strcmp(key, "vAlignment") == 0) {
      CCVerticalTextAlignment vertical;
      if (verticalAlignmentOf(textToInt(value), &vertical)) label->setTextVerticalAlignment(vertical);
    }
  }
  endBinaryBasics(widget);
}

}  // namespace cocostudio
