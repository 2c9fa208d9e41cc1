#pragma once

#include "extensions/studio/reader/LayoutReader.h"

namespace cocostudio {

// A layout's keys, then the inner container size, the direction and bounce.
class ScrollViewReader : public LayoutReader {
 public:
  static ScrollViewReader* shared();

  void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) override;
  void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) override;

 protected:
  ScrollViewReader() = default;
};

// A scroll view's keys, then the list's direction, gravity and item margin.
class ListViewReader : public ScrollViewReader {
 public:
  static ListViewReader* shared();

  void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) override;
  void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) override;

 protected:
  ListViewReader() = default;
};

}  // namespace cocostudio
