#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/ccTypes.h"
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

}  // namespace cocostudio
