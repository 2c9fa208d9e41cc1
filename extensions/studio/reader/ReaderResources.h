#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/ccTypes.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/reader/WidgetReader.h"

namespace cocostudio {

// A name read from a file that climbs out of the resource folders ("..") or
// is absolute; logged once per refusal.
bool leavesResources(const char* name);

// A relative, non-empty name without a ".." part: one that stays under the
// folder of the file naming it.
bool staysInside(const std::string& path);

// The member's resource reference; a local path that leaves the resources is
// left unnamed.
ResourceReference jsonResourceInside(const rapidjson::Value& options, const char* key);

// The resource's type and name (WidgetReader::binaryResourcePath); a name that
// leaves the resources is empty.
std::string binaryResourceInside(const CsbDocument& document, const CsbNode* resource, int* type);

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
