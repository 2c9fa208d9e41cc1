#pragma once

#include "extensions/studio/reader/WidgetReader.h"

namespace cocostudio {

// The keys of layouts: size, clipping, background colours and image, layout
// type. The JSON colour defaults depend on the class of the widget filled.
class LayoutReader : public WidgetReader {
 public:
  // Made on first request and never destroyed.
  static LayoutReader* shared();

  void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) override;
  void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) override;

 protected:
  LayoutReader() = default;
};

// A page view reads as a layout, with its own colour defaults.
class PageViewReader : public LayoutReader {
 public:
  static PageViewReader* shared();

 protected:
  PageViewReader() = default;
};

}  // namespace cocostudio
