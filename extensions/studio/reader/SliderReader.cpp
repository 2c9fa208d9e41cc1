/*
 * Configures a slider's images, stretching, length and percent from JSON or binary options. The
 * JSON path asks for each key in a fixed order and has fallbacks; the binary path takes the
 * children as stored and holds percent and length back until all are read. The paths differ for a
 * widget that is no slider: JSON still applies the basic and colour options, while binary returns
 * before touching it.
 */
#include "extensions/studio/reader/SliderReader.h"

#include <cstring>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Slider;

namespace {

SliderReader* s_sharedReader = nullptr;

CCObject* createSliderReaderObject() { return SliderReader::shared(); }

ObjectFactory::TypeEntry s_sliderReaderEntry("SliderReader", &createSliderReaderObject);

// The slider's image loaders share this signature, so one helper and one table can serve them all
// through a member pointer.
typedef void (Slider::*LoadImage)(const char*, ui::TextureResType);

// A reference without a usable path still reaches the slider, as no name.
void loadJsonImage(Slider* slider, LoadImage load, const rapidjson::Value& options, const char* key) {
  const ResourceReference image = jsonResourceInside(options, key);
  // Without a reference to load, the loader is not called and the slider keeps the image it has.
  if (!image.loads) return;
  (slider->*load)(image.named ? image.name.c_str() : nullptr, static_cast<ui::TextureResType>(image.type));
}

}  // namespace

SliderReader* SliderReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new SliderReader();
  return s_sharedReader;
}

void SliderReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  if (auto* slider = dynamic_cast<Slider*>(widget)) {
    JsonReadHelper* json = JsonReadHelper::shared();
    // Must precede the size step below, which asks the slider whether stretching is on.
    slider->setScale9Enabled(json->getBool(options, "scale9Enable", false));
    const float length = json->getFloat(options, "length", 290);
    loadJsonImage(slider, &Slider::loadBarTexture, options, "barFileNameData");
    // Only the width comes from the file. The height is the slider's content height at this
    // moment, read after the bar image is loaded: length 290 with a content height of 20 gives 290
    // by 20.
    if (slider->isScale9Enabled()) slider->setSize(CCSize(length, slider->getContentSize().height));
    loadJsonImage(slider, &Slider::loadSlidBallTextureNormal, options, "ballNormalData");
    loadJsonImage(slider, &Slider::loadSlidBallTexturePressed, options, "ballPressedData");
    loadJsonImage(slider, &Slider::loadSlidBallTextureDisabled, options, "ballDisabledData");
    slider->setPercent(json->getInt(options, "percent", 0));
    loadJsonImage(slider, &Slider::loadProgressBarTexture, options, "progressBarData");
  }
  WidgetReader::readJsonColorOptions(widget, options);
}

void SliderReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  auto* slider = dynamic_cast<Slider*>(widget);
  if (slider == nullptr || options == nullptr) return;
  static const struct {
    const char* key;
    LoadImage load;
  } kImages[] = {{"barFileNameData", &Slider::loadBarTexture},
                 {"ballNormalData", &Slider::loadSlidBallTextureNormal},
                 {"ballPressedData", &Slider::loadSlidBallTexturePressed},
                 {"ballDisabledData", &Slider::loadSlidBallTextureDisabled},
                 {"progressBarData", &Slider::loadProgressBarTexture}};
  // Paired with endBinaryBasics() after the loop. The only early return stands above this line, so
  // a begun pass is also ended.
  beginBinaryBasics(widget);
  int percent = 0;
  float length = 0;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    // The base gets each child first; a key it claims never reaches the comparisons below.
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (std::strcmp(key, "scale9Enable") == 0) {
      slider->setScale9Enabled(textToBool(value));
    } else if (std::strcmp(key, "percent") == 0) {
      percent = textToInt(value);
    } else if (std::strcmp(key, "length") == 0) {
      length = textToFloat(value);
    } else {
      for (const auto& image : kImages) {
        if (std::strcmp(key, image.key) != 0) continue;
        int type = 0;
        const std::string name = binaryResourceInside(document, node, &type);
        (slider->*image.load)(name.c_str(), static_cast<ui::TextureResType>(type));
        break;
      }
    }
  }
  endBinaryBasics(widget);
  // Percent and size wait until here because "length" may be stored before "scale9Enable" or the
  // bar image, and the size depends on both. A repeated key counts with its last value; a missing
  // one counts as 0.
  slider->setPercent(percent);
  if (slider->isScale9Enabled()) slider->setSize(CCSize(length, slider->getContentSize().height));
}

}  // namespace cocostudio
