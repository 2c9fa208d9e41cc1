/*
 * Fills a bitmap-font label with its font file and text, from JSON or binary options. The shared
 * WidgetReader code takes the common options, and a font is set only when its resource type is 0.
 * The JSON path sets the font first and then the text, falling back to a default text; the binary
 * path applies each node as it comes.
 */
#include "extensions/studio/reader/LabelBMFontReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/LabelBMFont.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::LabelBMFont;

namespace {

LabelBMFontReader* s_sharedReader = nullptr;

CCObject* createLabelBMFontReaderObject() { return LabelBMFontReader::shared(); }

// Static, so the name is tied to its creating function without a call from elsewhere in this code.
ObjectFactory::TypeEntry s_labelBMFontReaderEntry("LabelBMFontReader", &createLabelBMFontReaderObject);

}  // namespace

LabelBMFontReader* LabelBMFontReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new LabelBMFontReader();
  return s_sharedReader;
}

void LabelBMFontReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* label = dynamic_cast<LabelBMFont*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    // A local font without a path, or one outside the resources, sets no font.
    const ResourceReference font = jsonResourceInside(options, "fileNameData");
    if (font.type == 0 && font.named) label->setFntFile(font.name.c_str());
    label->setText(json->getString(options, "text", "Text Label"));
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void LabelBMFontReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* label = dynamic_cast<LabelBMFont*>(widget);
  // Tested before beginBinaryBasics, so an early return never leaves the basics begun but not
  // ended.
  if (label == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    if (std::strcmp(key, "fileNameData") == 0) {
      int type = 0;
      const std::string file = binaryResourceInside(document, node, &type);
      // A font of another type is skipped and the label keeps the one it has.
      if (type == 0) label->setFntFile(file.c_str());
    } else if (std::strcmp(key, "text") == 0) {
      // Without a "text" node this is not reached, so the label's own text stays; the JSON path
      // would set "Text Label".
      label->setText(node->getValue(document));
    }
  }
  endBinaryBasics(widget);
}

}  // namespace cocostudio
