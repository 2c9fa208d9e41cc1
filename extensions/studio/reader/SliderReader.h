#pragma once

#include "extensions/studio/reader/WidgetReader.h"

namespace cocostudio {

// The options of interface-file nodes of class "Slider".
class SliderReader : public WidgetReader {
 public:
  static SliderReader* shared();

  void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) override;
  void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) override;

 protected:
  SliderReader() = default;
};

}  // namespace cocostudio
