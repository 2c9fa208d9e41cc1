#pragma once

// What the reading of one interface file could not use, said as the
// reading ends: one line per kind of fault, naming the first.

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/ccCountWords.h"
#include "extensions/editor_files/JsonReadHelper.h"

namespace cocostudio {

class InterfaceFileReport : public JsonNumberListener {
 public:
  // Hears the number reads of this thread while it lives; prefix begins the
  // lines ("Interface file "res/ui/menu.json"").
  explicit InterfaceFileReport(std::string prefix);
  ~InterfaceFileReport();
  InterfaceFileReport(const InterfaceFileReport&) = delete;
  InterfaceFileReport& operator=(const InterfaceFileReport&) = delete;

  // The report of the file this thread reads, or null outside one.
  static InterfaceFileReport* current();

  // Where the reads that follow take their values from: a widget's options
  // ("of widget "start" (Button)"), or another part of the file.
  void setPlace(std::string place) { place_ = std::move(place); }
  static std::string widgetPlace(const rapidjson::Value& options, const char* className);
  static std::string widgetPlace(const char* name, const char* className);

  void notANumber(const char* key, const rapidjson::Value& value, double defaultValue) override;
  // An image entry of resource type 1 naming a frame the sprite-frame cache lacks.
  void noteMissingSpriteFrame(const char* key, const std::string& frame);
  // A widget node's "children" of another kind than an array.
  void noteChildrenNotListed(const rapidjson::Value& children);
  // A text's font size of 0 or below, which draws it 1 pixel high.
  void noteFontSizeNotAboveZero(const char* key, double size);

 private:
  std::string prefix_;
  std::string place_;
  cocos2d::ccFaultCount numbers_{"value"};
  cocos2d::ccFaultCount frames_{"image"};
  cocos2d::ccFaultCount children_{"widget"};
  cocos2d::ccFaultCount fontSizes_{"font size"};
  InterfaceFileReport* outer_;
  JsonReadHelper::NumberListenerScope listening_;
};

}  // namespace cocostudio
