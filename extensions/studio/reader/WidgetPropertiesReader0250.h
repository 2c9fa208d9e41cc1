#pragma once

#include "extensions/studio/reader/GUIReader.h"

namespace cocostudio {

// Files of the older layout (no version, or below 250): widgets from a fixed
// table of class names, options applied here rather than by the registered
// widget readers. Image options are plain names, sprite frames when
// "useMergedTexture" is true. Binary files are never of this layout.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
 public:
  cocos2d::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* directory,
                                     const char* fileName) override;
  // Null for a class outside the table; such a node's children are skipped too.
  cocos2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
  void applyReaderJson(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget,
                       const rapidjson::Value& options) override;
  void applyCustomProperties(const std::string& className, cocos2d::ui::Widget* widget,
                             const rapidjson::Value& customProperties) override;
  cocos2d::ui::Widget* buildFromBinary(const CsbDocument& document, const CsbNode* root, const char* fileName) override;
  cocos2d::ui::Widget* widgetFromBinaryNode(const CsbDocument& document, const CsbNode* node) override;
  void applyReaderBinary(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget, const CsbDocument& document,
                         const CsbNode* options) override;

  virtual void applyCommonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyColorOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyButtonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyCheckBoxOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyImageViewOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyLabelOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyLabelAtlasOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyLabelBMFontOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyLoadingBarOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applySliderOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyTextFieldOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyLayoutOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  virtual void applyScrollViewOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);

 protected:
  std::string logPrefix() const override;

 private:
  cocos2d::ui::Widget* jsonWidget(const rapidjson::Value& node, int depth);
};

}  // namespace cocostudio
