/*
 * Loads the images of a studio check box from JSON or binary options. One table pairs each option
 * key with the CheckBox method that takes its image, and both read paths run through it;
 * everything else is left to WidgetReader.
 */
#include "extensions/studio/reader/CheckBoxReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::CheckBox;

namespace {

CheckBoxReader* s_sharedReader = nullptr;

CCObject* createCheckBoxReaderObject() { return CheckBoxReader::shared(); }

ObjectFactory::TypeEntry s_checkBoxReaderEntry("CheckBoxReader", &createCheckBoxReaderObject);

typedef void (CheckBox::*ImageLoad)(const char*, ui::TextureResType);

struct ImageKey {
  const char* key;
  ImageLoad load;
};

// A further image needs only a row here to work in both formats. JSON loads follow this order,
// binary loads the order of the document.
const ImageKey kImageKeys[] = {
    {"backGroundBoxData", &CheckBox::loadTextureBackGround},
    {"backGroundBoxSelectedData", &CheckBox::loadTextureBackGroundSelected},
    {"frontCrossData", &CheckBox::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &CheckBox::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &CheckBox::loadTextureFrontCrossDisabled},
};

}  // namespace

CheckBoxReader* CheckBoxReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new CheckBoxReader();
  return s_sharedReader;
}

void CheckBoxReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* box = dynamic_cast<CheckBox*>(widget)) {
    for (const ImageKey& image : kImageKeys) {
      const ResourceReference reference = jsonResourceInside(options, image.key);
      // Skips just this image; the remaining rows are still tried.
      if (!reference.loads) continue;
      (box->*image.load)(reference.named ? reference.name.c_str() : nullptr,
                         static_cast<ui::TextureResType>(reference.type));
    }
  }
  // Outside the cast check, so it runs for any widget.
  WidgetReader::readJsonColorOptions(widget, options);
}

void CheckBoxReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* box = dynamic_cast<CheckBox*>(widget);
  // Returns before the begin and end calls, so those stay paired.
  if (box == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    for (const ImageKey& image : kImageKeys) {
      if (std::strcmp(key, image.key) != 0) continue;
      int type = 0;
      // An empty name arrives as an empty string here, whereas the JSON path passes null for an
      // unnamed image.
      const std::string name = binaryResourceInside(document, node, &type);
      (box->*image.load)(name.c_str(), static_cast<ui::TextureResType>(type));
      // Keys in the table are distinct, so no later row could match. This leaves only the table
      // loop; the next entry follows.
      break;
    }
  }
  endBinaryBasics(widget);
}

}  // namespace cocostudio
