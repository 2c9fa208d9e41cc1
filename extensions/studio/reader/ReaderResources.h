#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/reader/WidgetReader.h"

namespace cocostudio {

// A name read from a file that, resolved against the folder it is read
// from, leads out of the resource folders; said in the file's report, naming
// the key and where it is (or logged alone outside a file). A null or empty
// name leads nowhere.
bool leavesResources(const std::string& folder, const char* name, const char* key);

// A non-empty name that, resolved against the folder, stays in the resource
// folders.
bool staysInside(const std::string& folder, const std::string& name);

// Notes, in the file's report, an image option that is no image entry (an
// object) where the file has one.
void noteImageEntry(const rapidjson::Value& resource, const char* key);

// The member's resource reference; a local path that leaves the resources is
// left unnamed.
ResourceReference jsonResourceInside(const rapidjson::Value& options, const char* key);

// The resource's type and name (WidgetReader::binaryResourcePath); a name that
// leaves the resources is empty.
std::string binaryResourceInside(const CsbDocument& document, const CsbNode* resource, int* type);

// The font a text widget's JSON options name, or the readers' default when
// they name none or one that leaves the resource folders. With fontFiles, a
// .ttf name is a file of the interface file's folder.
struct JsonFontName {
  std::string name;
  bool isDefault = false;
};
JsonFontName jsonFontName(const rapidjson::Value& options, bool fontFiles);

// Gives that font to the widget's setter; the default is the engine's choice,
// which the game never wrote, so a stand-in for it goes unlogged.
template <class SetFontName>
void applyJsonFontName(const rapidjson::Value& options, bool fontFiles, SetFontName setFontName) {
  const JsonFontName font = jsonFontName(options, fontFiles);
  const cocos2d::DefaultFontScope fontChoice(font.isDefault);
  setFontName(font.name);
}

// A text widget's font size read from a JSON file, as read. One of 0 or below
// goes in the file's report, and the label that draws it leaves it unsaid.
void noteJsonFontSize(double size, cocos2d::CCLabelTTF* renderer);
template <typename Size>
Size reportedFontSize(Size size, cocos2d::CCLabelTTF* renderer) {
  noteJsonFontSize(static_cast<double>(size), renderer);
  return size;
}

// Alignment numbers read from a file; false, logged, for a number the
// enumeration does not have.
bool horizontalAlignmentOf(int value, cocos2d::CCTextAlignment* alignment);
bool verticalAlignmentOf(int value, cocos2d::CCVerticalTextAlignment* alignment);

// The text area and alignments of a label or text field in a JSON file; each
// is applied only when the file has it.
template <class TextWidget>
void readJsonTextLayout(TextWidget* widget, const rapidjson::Value& options) {
  JsonReadHelper* json = JsonReadHelper::shared();
  if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight")) {
    widget->setTextAreaSize(
        cocos2d::CCSize(json->getFloat(options, "areaWidth", 0), json->getFloat(options, "areaHeight", 0)));
  }
  cocos2d::CCTextAlignment horizontal;
  if (json->hasMember(options, "hAlignment") &&
      horizontalAlignmentOf(json->getInt(options, "hAlignment", 0), &horizontal)) {
    widget->setTextHorizontalAlignment(horizontal);
  }
  cocos2d::CCVerticalTextAlignment vertical;
  if (json->hasMember(options, "vAlignment") &&
      verticalAlignmentOf(json->getInt(options, "vAlignment", 0), &vertical)) {
    widget->setTextVerticalAlignment(vertical);
  }
}

}  // namespace cocostudio
