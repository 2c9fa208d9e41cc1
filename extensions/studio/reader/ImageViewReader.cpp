/*
 * Fills an image view from the options of an interface file, either JSON or binary. Both paths let
 * the shared WidgetReader code handle the options common to widgets, then set the texture, the
 * nine-patch flag, the size and the cap insets. JSON options are looked up by name with defaults,
 * while binary ones are walked node by node in file order, between beginBinaryBasics and
 * endBinaryBasics. One shared reader serves each request from the object factory.
 */
#include "extensions/studio/reader/ImageViewReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/ImageView.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::ImageView;

namespace {

ImageViewReader* s_sharedReader = nullptr;

CCObject* createImageViewReaderObject() { return ImageViewReader::shared(); }

// Pairs the type name with a function rather than with a reader, so this static needs no reader to
// exist yet.
ObjectFactory::TypeEntry s_imageViewReaderEntry("ImageViewReader", &createImageViewReaderObject);

}  // namespace

ImageViewReader* ImageViewReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new ImageViewReader();
  return s_sharedReader;
}

void ImageViewReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* view = dynamic_cast<ImageView*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    const ResourceReference reference = jsonResourceInside(options, "fileNameData");
    // Both conditions must hold, otherwise loadTexture is not called and the view keeps the
    // texture it had.
    if (reference.loads && reference.named) {
      view->loadTexture(reference.name.c_str(), static_cast<ui::TextureResType>(reference.type));
    }
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    view->setScale9Enabled(scale9);
    // Size and insets are read only for a nine-patch; without further keys it is 80 x 80 with
    // insets (0, 0, 1, 1).
    if (scale9) {
      view->setSize(CCSize(json->getFloat(options, "scale9Width", 80), json->getFloat(options, "scale9Height", 80)));
      view->setCapInsets(CCRect(json->getFloat(options, "capInsetsX", 0), json->getFloat(options, "capInsetsY", 0),
                                json->getFloat(options, "capInsetsWidth", 1),
                                json->getFloat(options, "capInsetsHeight", 1)));
    }
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void ImageViewReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* view = dynamic_cast<ImageView*>(widget);
  if (view == nullptr || options == nullptr) return;
  WidgetReader::readBinaryOptions(widget, document, options);
  beginBinaryBasics(widget);
  // The four inset parts come as separate nodes, so they are gathered here and applied together
  // after the loop.
  CCRect insets;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "scale9Enable") == 0) {
      view->setScale9Enabled(textToBool(value));
    } else if (std::strcmp(key, "fileNameData") == 0) {
      int type = 0;
      const std::string name = binaryResourceInside(document, node, &type);
      view->loadTexture(name.c_str(), static_cast<ui::TextureResType>(type));
    } else if (std::strcmp(key, "scale9Width") == 0) {
      // Each size key replaces one side and keeps the other: on a 40 x 30 view, a scale9Width of
      // 120 gives 120 x 30, and a scale9Height of 50 then gives 120 x 50.
      view->setSize(CCSize(textToFloat(value), view->getSize().height));
    } else if (std::strcmp(key, "scale9Height") == 0) {
      view->setSize(CCSize(view->getSize().width, textToFloat(value)));
    } else if (std::strcmp(key, "capInsetsX") == 0) {
      insets.origin.x = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsY") == 0) {
      insets.origin.y = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsWidth") == 0) {
      insets.size.width = textToFloat(value);
    } else if (std::strcmp(key, "capInsetsHeight") == 0) {
      insets.size.height = textToFloat(value);
    }
  }
  // The flag is asked of the view after the loop, so it does not matter whether "scale9Enable"
  // came before or after the inset keys.
  if (view->isScale9Enabled()) view->setCapInsets(insets);
  endBinaryBasics(widget);
}

}  // namespace cocostudio
