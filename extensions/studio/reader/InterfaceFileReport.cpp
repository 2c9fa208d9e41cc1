#include "extensions/studio/reader/InterfaceFileReport.h"

#include <cstdio>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"

namespace cocostudio {

namespace {

thread_local InterfaceFileReport* t_current = nullptr;

}  // namespace

InterfaceFileReport::InterfaceFileReport(std::string prefix)
    : prefix_(std::move(prefix)), outer_(t_current), listening_(this) {
  t_current = this;
}

InterfaceFileReport::~InterfaceFileReport() {
  t_current = outer_;
  for (const cocos2d::ccFaultCount* fault : {&numbers_, &frames_, &children_, &fontSizes_}) {
    if (fault->count == 0) continue;
    const std::string more = fault->count > 1 ? " (" + fault->more() + ")" : "";
    cocos2d::CCLog("%s: %s%s", prefix_.c_str(), fault->first.c_str(), more.c_str());
  }
}

InterfaceFileReport* InterfaceFileReport::current() { return t_current; }

std::string InterfaceFileReport::widgetPlace(const rapidjson::Value& options, const char* className) {
  return widgetPlace(JsonReadHelper::shared()->getString(options, "name", nullptr), className);
}

std::string InterfaceFileReport::widgetPlace(const char* name, const char* className) {
  const std::string kind = std::string(" (") + (className != nullptr ? className : "") + ")";
  return name != nullptr ? "of widget \"" + std::string(name) + "\"" + kind : "of a widget without \"name\"" + kind;
}

void InterfaceFileReport::notANumber(const char* key, const rapidjson::Value& value, double defaultValue) {
  numbers_.addWith(
      [&] { return JsonReadHelper::notANumber("\"" + std::string(key) + "\" " + place_, value, defaultValue); });
}

void InterfaceFileReport::noteMissingSpriteFrame(const char* key, const std::string& frame) {
  frames_.addWith([&] {
    return "\"" + std::string(key) + "\" " + place_ + " names the sprite frame \"" + frame +
           "\" (resource type 1), which the sprite-frame cache does not have, so the widget draws nothing for "
           "it; a sheet the file names in \"textures\", or one loaded before it, adds its frames";
  });
}

void InterfaceFileReport::noteChildrenNotListed(const rapidjson::Value& children) {
  children_.addWith([&] {
    return "\"children\" " + place_ + " is " + JsonReadHelper::describe(children) +
           " where an array of widget nodes is needed, so none of its child widgets is read";
  });
}

void InterfaceFileReport::noteFontSizeNotAboveZero(const char* key, double size) {
  fontSizes_.addWith([&] {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", size);
    return "\"" + std::string(key) + "\" " + place_ + " is " + shown + ": font size " + shown +
           " is 0 or below; using 1 pixel, so its text is a speck";
  });
}

}  // namespace cocostudio
