/*
 * Fills a label atlas, a text drawn from an image of equal-sized characters, from JSON or binary
 * options. The text, image file, cell size and first character go to the label in a single
 * setProperty call, so the binary path collects them in locals and makes that call after its loop.
 * Only resources of type 0, files on disk, are used; with another type setProperty is not called.
 */
#include "extensions/studio/reader/LabelAtlasReader.h"

#include <cstring>

#include "cocos2dx/base/ccTruncatedInt.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::LabelAtlas;

namespace {

LabelAtlasReader* s_sharedReader = nullptr;

CCObject* createLabelAtlasReaderObject() { return LabelAtlasReader::shared(); }

ObjectFactory::TypeEntry s_labelAtlasReaderEntry("LabelAtlasReader", &createLabelAtlasReaderObject);

}  // namespace

LabelAtlasReader* LabelAtlasReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new LabelAtlasReader();
  return s_sharedReader;
}

// A widget that is not a label atlas still gets the common and colour options here, whereas the
// binary path leaves such a widget untouched.
void LabelAtlasReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* label = dynamic_cast<LabelAtlas*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    const rapidjson::Value& resource = json->getMember(options, "charMapFileData");
    noteImageEntry(resource, "charMapFileData");
    if (json->getInt(resource, "resourceType", 0) == 0) {
      const char* path = json->getString(resource, "path", "");
      // A path that leads out of the resource folders becomes an empty file name, while the text
      // and cell size are still passed on. Otherwise the folder and path are joined as they stand:
      // "res/ui/" and "digits.png" give "res/ui/digits.png", so the folder must bring its own
      // slash.
      const std::string file = leavesResources(GUIReader::shareReader()->getFilePath(), path, "charMapFileData")
                                   ? ""
                                   : GUIReader::shareReader()->getFilePath() + path;
      label->setProperty(json->getString(options, "stringValue", "0123456789"), file,
                         json->getInt(options, "itemWidth", 24), json->getInt(options, "itemHeight", 32),
                         json->getString(options, "startCharMap", ""));
    }
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void LabelAtlasReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* label = dynamic_cast<LabelAtlas*>(widget);
  if (label == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  // Starting at 0 means that options without "charMapFileData" count as a local file with an empty
  // name. The cell size also starts at 0 here, not at the 24 x 32 of the JSON path.
  int type = 0;
  std::string file;
  std::string stringValue;
  float itemWidth = 0;
  float itemHeight = 0;
  std::string startCharMap;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    // Common keys are used up here, so the comparisons below see only what is left.
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "stringValue") == 0) {
      stringValue = value;
    } else if (std::strcmp(key, "startCharMap") == 0) {
      startCharMap = value;
    } else if (std::strcmp(key, "charMapFileData") == 0) {
      file = binaryResourceInside(document, node, &type);
    } else if (std::strcmp(key, "itemWidth") == 0) {
      itemWidth = textToFloat(value);
    } else if (std::strcmp(key, "itemHeight") == 0) {
      itemHeight = textToFloat(value);
    }
  }
  if (type == 0)
    label->setProperty(stringValue, file, ccTruncatedInt(itemWidth), ccTruncatedInt(itemHeight), startCharMap);
  endBinaryBasics(widget);
}

}  // namespace cocostudio
