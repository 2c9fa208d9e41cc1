#pragma once

// What the reading of one interface or node-timeline file could not use,
// said as the reading ends: one line per cause, naming the first. A file read
// again in the run says none of the lines it said already.

#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "cocos2dx/base/ccCountWords.h"
#include "extensions/editor_files/JsonReadHelper.h"

namespace cocostudio {

class InterfaceFileReport : public JsonNumberListener {
 public:
  // In the order the lines are said.
  enum class Cause {
    Number,
    Boolean,
    SpriteFrame,
    ImageEntry,
    Children,
    FontSize,
    LeavesResources,
    NegativeSize,
    NodeClass,
    FrameType,
    FrameIndexBelowZero,
    FrameIndexPastDuration,
    TimelineWithoutNode,
    Count
  };

  // Hears the value reads of this thread while it lives; prefix begins the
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
  const std::string& place() const { return place_; }
  static std::string widgetPlace(const rapidjson::Value& options, const char* className);
  static std::string widgetPlace(const char* name, const char* className);

  // A value read twice (a list view's "direction", read by the scroll view's
  // reader first) is one value, said with what its last read made of it.
  void notANumber(const char* key, const rapidjson::Value& value, double defaultValue) override;
  void notABoolean(const char* key, const rapidjson::Value& value) override;
  // An image entry of resource type 1 naming a frame the sprite-frame cache lacks.
  void noteMissingSpriteFrame(const char* key, const std::string& frame);
  // An image option written as something else than an image entry (an
  // object), such as the image's name alone.
  void noteImageNotAnEntry(const char* key, const rapidjson::Value& value);
  // A widget node's "children" of another kind than an array.
  void noteChildrenNotListed(const rapidjson::Value& children);
  // A text's font size of 0 or below, which draws it 1 pixel high.
  void noteFontSizeNotAboveZero(const char* key, double size);
  // A name of the file that leads out of the resource folders.
  void noteLeavesResources(const char* key, const std::string& name);
  // A widget's "width" or "height" below 0, which the widget keeps.
  void noteNegativeSize(const char* key, double size);

  // A line said at once, beginning as the report's do (once per file).
  void sayNow(const std::string& words) const;
  // The same for the file this thread reads; outside one, a line beginning
  // with outside, once per words and script place.
  static void sayOfCurrentFile(const char* outside, const std::string& words);

  bool has(Cause cause) const { return faults_[static_cast<int>(cause)].count > 0; }

  // Any other cause; the words are made for the first only.
  template <typename MakeWords>
  void note(Cause cause, MakeWords makeWords) {
    faults_[static_cast<int>(cause)].addWith(makeWords);
  }

 private:
  // False for a value heard before; the first fault's words are made again
  // when it is that fault's value.
  bool firstHearing(Cause cause, const rapidjson::Value& value, const std::string& words);

  std::string prefix_;
  std::string place_;
  std::vector<cocos2d::ccFaultCount> faults_;
  std::set<const rapidjson::Value*> heardValues_;
  const rapidjson::Value* firstValue_[2] = {nullptr, nullptr};
  InterfaceFileReport* outer_;
  JsonReadHelper::NumberListenerScope listening_;
};

}  // namespace cocostudio
