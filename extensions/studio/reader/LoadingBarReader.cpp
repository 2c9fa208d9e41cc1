/*
 * Fills a loading bar widget from an interface file, in its JSON or its binary form. Both paths
 * leave the keys shared by widgets to the WidgetReader base and handle the texture, scale-nine
 * mode, direction and percentage here. JSON options are fetched by name in a fixed order, while
 * binary options are walked in file order, so the values that depend on others are collected and
 * applied after the walk. A static entry registers the reader with ObjectFactory, which then hands
 * out the one shared instance.
 */
#include "extensions/studio/reader/LoadingBarReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::LoadingBar;

namespace {

LoadingBarReader* s_sharedReader = nullptr;

// Returns the shared reader instead of a new object, so repeated lookups by this name give the
// same instance.
CCObject* createLoadingBarReaderObject() { return LoadingBarReader::shared(); }

ObjectFactory::TypeEntry s_loadingBarReaderEntry("LoadingBarReader", &createLoadingBarReaderObject);

}  // namespace

LoadingBarReader* LoadingBarReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new LoadingBarReader();
  return s_sharedReader;
}

void LoadingBarReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  // A widget of another class still gets the common options and the colours; only the bar's own
  // keys are skipped.
  if (auto* bar = dynamic_cast<LoadingBar*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    // A local image without a path is not loaded at all.
    const ResourceReference image = jsonResourceInside(options, "textureData");
    if (image.loads && image.named) bar->loadTexture(image.name.c_str(), static_cast<ui::TextureResType>(image.type));
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    bar->setScale9Enabled(scale9);
    // Insets and size are read only in scale-nine mode. With the flag set and no inset keys, the
    // insets are origin 0, 0 and size 1 by 1.
    if (scale9) {
      bar->setCapInsets(CCRect(json->getFloat(options, "capInsetsX", 0), json->getFloat(options, "capInsetsY", 0),
                               json->getFloat(options, "capInsetsWidth", 1),
                               json->getFloat(options, "capInsetsHeight", 1)));
      bar->setSize(CCSize(json->getFloat(options, "width", 0), json->getFloat(options, "height", 0)));
    }
    bar->setDirection(static_cast<ui::LoadingBarType>(json->getInt(options, "direction", 0)));
    bar->setPercent(json->getInt(options, "percent", 100));
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void LoadingBarReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* bar = dynamic_cast<LoadingBar*>(widget);
  // Stricter than the JSON path: a widget of another class is left untouched, without even the
  // common keys.
  if (bar == nullptr || options == nullptr) return;
  WidgetReader::readBinaryOptions(widget, document, options);
  beginBinaryBasics(widget);
  CCRect insets;
  int percent = 0;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    // Keys the base recognises are consumed here, so the comparisons below see only the rest.
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "scale9Enable") == 0) {
      bar->setScale9Enabled(textToBool(value));
    } else if (std::strcmp(key, "textureData") == 0) {
      int type = 0;
      const std::string name = binaryResourceInside(document, node, &type);
      bar->loadTexture(name.c_str(), static_cast<ui::TextureResType>(type));
    } else if (std::strcmp(key, "direction") == 0) {
      bar->setDirection(static_cast<ui::LoadingBarType>(textToInt(value)));
    } else if (std::strcmp(key, "capInsetsX") == 0) {
      insets.origin.x = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsY") == 0) {
      insets.origin.y = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsWidth") == 0) {
      insets.size.width = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsHeight") == 0) {
      insets.size.height = textToFloat(value);
    } else if (std::strcmp(key, "percent") == 0) {
      percent = textToInt(value);
    }
  }
  endBinaryBasics(widget);
  // Percentage and insets wait until the loop is over, as their keys may come before the texture
  // or the scale-nine flag. Insets read for a bar that did not end up in scale-nine mode are
  // dropped.
  bar->setPercent(percent);
  if (bar->isScale9Enabled()) bar->setCapInsets(insets);
}

}  // namespace cocostudio
