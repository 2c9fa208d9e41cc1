/*
 * Checks the names, sizes and alignment numbers that widget readers take from interface files
 * before they reach a widget. Image and font paths are resolved against a folder and refused when
 * they lead out of the resource folders, and the caller then gets an empty name or the default
 * font. Problems go to the report of the file being read, if one is current; some checks fall back
 * to a plain log message, and others stay silent without a report.
 */
#include "extensions/studio/reader/ReaderResources.h"

#include <cctype>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/InterfaceFileReport.h"

namespace cocostudio {

// An empty result from ccPathInsideResources() is what marks a name as leaving. The result is true
// only after the problem has been noted or logged, so callers need not say it again.
bool leavesResources(const std::string& folder, const char* name, const char* key) {
  if (name == nullptr || name[0] == '\0' || !cocos2d::ccPathInsideResources(folder, name).empty()) return false;
  if (InterfaceFileReport* report = InterfaceFileReport::current()) {
    report->noteLeavesResources(key, name);
  } else {
    InterfaceFileReport::sayOfCurrentFile(
        "Interface widget",
        "\"" + std::string(key) + "\" names '" + name + "', which leaves the resource folders, so it is not used");
  }
  return true;
}

namespace {

// From the last '.' to the end, in any letter case.
bool namesFontFile(const std::string& name) {
  // Only the last dot counts: "title.bold.ttf" gives ".TTF" and matches, while a name without a
  // dot is no font file.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  // The cast to unsigned char is needed because toupper() is undefined for negative values, which
  // bytes of non-ASCII names can be where char is signed.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".TTF";
}

}  // namespace

JsonFontName jsonFontName(const rapidjson::Value& options, bool fontFiles) {
  const char* name = JsonReadHelper::shared()->getString(options, "fontName", nullptr);
  // The folder is set only for a font file. "title.ttf" is therefore checked and returned with the
  // interface file's folder in front, while "Arial" keeps an empty folder and is returned bare.
  const std::string folder =
      fontFiles && name != nullptr && namesFontFile(name) ? GUIReader::shareReader()->getFilePath() : "";
  if (name == nullptr || leavesResources(folder, name, "fontName")) return JsonFontName{"微软雅黑", true};
  return JsonFontName{folder + name, false};
}

bool staysInside(const std::string& folder, const std::string& name) {
  return !name.empty() && !cocos2d::ccPathInsideResources(folder, name).empty();
}

void noteImageEntry(const rapidjson::Value& resource, const char* key) {
  InterfaceFileReport* report = InterfaceFileReport::current();
  // A null value passes without a note; a string or a number in place of the entry is noted.
  if (report != nullptr && !resource.IsNull() && !resource.IsObject()) report->noteImageNotAnEntry(key, resource);
}

// Type 0 is checked as a path and type 1 as a sprite frame name. A refused path clears both the
// flag and the name, so a caller testing either one sees no image.
ResourceReference jsonResourceInside(const rapidjson::Value& options, const char* key) {
  JsonReadHelper* json = JsonReadHelper::shared();
  const rapidjson::Value& resource = json->getMember(options, key);
  noteImageEntry(resource, key);
  ResourceReference reference = WidgetReader::jsonResource(resource);
  if (reference.named && reference.type == 0 &&
      leavesResources(GUIReader::shareReader()->getFilePath(), json->getString(resource, "path", nullptr), key)) {
    reference.named = false;
    reference.name.clear();
  }
  // A file's image says when it cannot be read; a frame the cache lacks would draw nothing unsaid.
  InterfaceFileReport* report = InterfaceFileReport::current();
  // The frame cache is searched only while a report is current. A missing frame is noted, but the
  // reference is still returned unchanged.
  if (report != nullptr && reference.named && reference.type == 1 &&
      cocos2d::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(reference.name.c_str()) == nullptr)
    report->noteMissingSpriteFrame(key, reference.name);
  return reference;
}

std::string binaryResourceInside(const CsbDocument& document, const CsbNode* resource, int* type) {
  *type = WidgetReader::binaryResourceType(document, resource);
  // The path is the resource's first child. When it is refused the result is empty, but the type
  // has already been written and stays 0.
  const CsbNode* pathNode = resource != nullptr ? resource->getChild(document, 0) : nullptr;
  if (*type == 0 && pathNode != nullptr &&
      leavesResources(GUIReader::shareReader()->getFilePath(), pathNode->getValue(document),
                      resource->getName(document)))
    return "";
  return WidgetReader::binaryResourcePath(document, resource, *type);
}

void noteJsonFontSize(double size, cocos2d::CCLabelTTF* renderer) {
  InterfaceFileReport* report = InterfaceFileReport::current();
  // A size of 12 returns here. A size of 0 goes on only while a report is current, so without one
  // the label is not told that the size was reported.
  if (size > 0 || report == nullptr) return;
  report->noteFontSizeNotAboveZero("fontSize", size);
  if (renderer != nullptr) renderer->noteFontSizeReported(static_cast<float>(size));
}

// The range is checked before the cast, so no value outside the enumeration is produced. For 3 the
// result is false and the output is left unwritten; callers must not read it then.
bool horizontalAlignmentOf(int value, cocos2d::CCTextAlignment* alignment) {
  if (value < cocos2d::kCCTextAlignmentLeft || value > cocos2d::kCCTextAlignmentRight) {
    InterfaceFileReport::sayOfCurrentFile(
        "Interface file", "horizontal alignment " + std::to_string(value) + " is not one of 0, 1, 2; ignored");
    return false;
  }
  *alignment = static_cast<cocos2d::CCTextAlignment>(value);
  return true;
}

// Follows the same contract as horizontalAlignmentOf(): the output is written only when the result
// is true.
bool verticalAlignmentOf(int value, cocos2d::CCVerticalTextAlignment* alignment) {
  if (value < cocos2d::kCCVerticalTextAlignmentTop || value > cocos2d::kCCVerticalTextAlignmentBottom) {
    InterfaceFileReport::sayOfCurrentFile(
        "Interface file", "vertical alignment " + std::to_string(value) + " is not one of 0, 1, 2; ignored");
    return false;
  }
  *alignment = static_cast<cocos2d::CCVerticalTextAlignment>(value);
  return true;
}

}  // namespace cocostudio
