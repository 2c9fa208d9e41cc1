/*
 * Reads the members a scene component needs from its serialized entry into one ComponentFields, so
 * that callers need not know whether the scene was JSON or binary. readComponentFields picks the
 * source and hands over to readJson, which looks members up by key, or to readBinary, which takes
 * them by child position with the help of a ComponentLayout. The has flags tell a member that was
 * present from one left at its default. The two path helpers work on names found this way: one
 * turns a name into a full path, the other yields an extension for comparison.
 */
#include "extensions/studio/components/ComponentFields.h"

#include <cctype>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"

namespace cocos2d::extension {

using cocostudio::CsbDocument;
using cocostudio::CsbNode;
using cocostudio::JsonReadHelper;

namespace {

// Members missing from the entry leave their has flag alone, so the caller should pass a freshly
// constructed ComponentFields.
void readJson(const rapidjson::Value& entry, ComponentFields* fields) {
  JsonReadHelper* json = JsonReadHelper::shared();
  if (const char* className = json->getString(entry, "classname", nullptr)) {
    fields->hasClassName = true;
    fields->className = className;
  }
  // Must follow the class name, which is the fallback here.
  fields->name = json->getString(entry, "name", fields->className.c_str());
  const rapidjson::Value& fileData = json->getMember(entry, "fileData");
  // Anything but an object counts as no file data; path and plistFile then stay empty and
  // resourceType stays as it was.
  fields->hasFileData = fileData.IsObject();
  if (fields->hasFileData) {
    if (const char* path = json->getString(fileData, "path", nullptr)) {
      fields->hasPath = true;
      fields->path = path;
    }
    if (const char* plist = json->getString(fileData, "plistFile", nullptr)) {
      fields->hasPlistFile = true;
      fields->plistFile = plist;
    }
    fields->resourceType = json->getInt(fileData, "resourceType", -1);
  }
  if (const char* action = json->getString(entry, "selectedactionname", nullptr)) {
    fields->hasSelectedActionName = true;
    fields->selectedActionName = action;
  }
  fields->loop = json->getInt(entry, "loop", 0);
}

// The value text of child index, or null when the node has no such child.
const char* childText(const CsbDocument& document, const CsbNode* node, int index) {
  if (node == nullptr || index < 0) return nullptr;
  const CsbNode* child = node->getChild(document, index);
  return child != nullptr ? child->getValue(document) : nullptr;
}

// Positions 1 and 2 are the same for each component kind, while the later members move about and
// come from the layout.
void readBinary(const CsbDocument& document, const CsbNode* entry, const ComponentLayout& layout,
                ComponentFields* fields) {
  fields->binary = true;
  if (const char* className = childText(document, entry, 1)) {
    fields->hasClassName = true;
    fields->className = className;
  }
  const char* name = childText(document, entry, 2);
  // An empty name falls back to the class name just as a missing one does.
  fields->name = name != nullptr && name[0] != '\0' ? name : fields->className;
  // The layout's -1 must be caught here because this call goes straight to getChild; childText
  // does its own check for negative positions.
  const CsbNode* fileData = layout.fileData >= 0 ? entry->getChild(document, layout.fileData) : nullptr;
  fields->hasFileData = fileData != nullptr;
  if (fileData != nullptr) {
    if (const char* path = childText(document, fileData, 0)) {
      fields->hasPath = true;
      fields->path = path;
    }
    // An empty text stands for a sheet the editor left unset.
    const char* plist = childText(document, fileData, 1);
    if (plist != nullptr && plist[0] != '\0') {
      fields->hasPlistFile = true;
      fields->plistFile = plist;
    }
    if (const char* type = childText(document, fileData, 2)) fields->resourceType = cocostudio::csbTextToInt(type);
  }
  if (const char* action = childText(document, entry, layout.selectedActionName)) {
    fields->hasSelectedActionName = true;
    fields->selectedActionName = action;
  }
  if (const char* loop = childText(document, entry, layout.loop)) fields->loop = cocostudio::csbTextToInt(loop);
}

}  // namespace

// JSON wins when both sources are set. A binary node is of use only together with its document, so
// one without the other counts as no source.
bool readComponentFields(const void* data, const ComponentLayout& layout, ComponentFields* fields) {
  if (data == nullptr) return false;
  const auto* serial = static_cast<const ComponentSerialData*>(data);
  if (serial->jsonValue != nullptr) {
    readJson(*serial->jsonValue, fields);
    return true;
  }
  if (serial->binaryNode != nullptr && serial->binaryDocument != nullptr) {
    readBinary(*serial->binaryDocument, serial->binaryNode, layout, fields);
    return true;
  }
  return false;
}

// On false, fullPath is left untouched. An empty name skips the folder check and goes on to the
// lookup.
bool resolveSceneResource(const std::string& name, std::string* fullPath) {
  if (!name.empty() && ccPathInsideResources("", name).empty()) {
    ccSayOnceOfFile(name,
                    ccFormat("scene component: the file '%s' leaves the resource folders; ignored", name.c_str()));
    return false;
  }
  *fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
  return true;
}

// For example, "ui/hero.plist" gives ".PLIST", dot included.
std::string upperExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  std::string extension = path.substr(dot);
  // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
  // char first.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace cocos2d::extension
