#pragma once

#include <string>

#include "extensions/studio/components/ComponentSerialData.h"

namespace cocos2d::extension {

// Where a component kind keeps its members in a binary component object;
// -1 for a member the kind does not read.
struct ComponentLayout {
  int fileData;
  int selectedActionName;
  int loop;
};

// The members every component reads from its scene entry, JSON or binary.
struct ComponentFields {
  bool binary = false;
  bool hasClassName = false;
  std::string className;
  // The entry's "name", else the class name.
  std::string name;
  bool hasFileData = false;
  bool hasPath = false;
  std::string path;
  bool hasPlistFile = false;
  std::string plistFile;
  int resourceType = -1;
  bool hasSelectedActionName = false;
  std::string selectedActionName;
  int loop = 0;
};

// False when the data holds neither source.
bool readComponentFields(const void* data, const ComponentLayout& layout, ComponentFields* fields);

// The full path of a resource a scene file names; false with a log line for a
// name that leads out of the resource folders.
bool resolveSceneResource(const std::string& name, std::string* fullPath);

// The part of the path from its last "." on, upper-cased; empty without a ".".
std::string upperExtension(const std::string& path);

}  // namespace cocos2d::extension
