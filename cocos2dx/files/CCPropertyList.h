#pragma once

#include <functional>
#include <map>
#include <string>

namespace cocos2d {

class CCArray;
class CCDictionary;

// Property lists (XML or binary) mapped to the engine's containers:
// dictionaries → CCDictionary, arrays → CCArray, strings → CCString, numbers
// and booleans → CCString of their value ("3", "0.5", "1" for true); data,
// dates and UIDs are left out. Written back as XML from CCDictionary, CCArray
// and CCString only.
//
// Input is outside data: it is refused (log line naming the source, null
// result) when it is larger than kMaxDataSize, nests deeper than kMaxDepth or
// would expand to more than kMaxNodes values.
class CCPropertyList {
 public:
  static constexpr unsigned long kMaxDataSize = 64ul * 1024 * 1024;
  static constexpr int kMaxDepth = 256;
  static constexpr unsigned long kMaxNodes = 1000000;

  // A new dictionary the caller owns, or null when the data is not a property
  // list whose root is a dictionary. `source` names the data in log lines.
  static CCDictionary* createDictionaryFromData(const unsigned char* data, unsigned long size, const char* source);
  // The same, read from a file by its full path through the resource reader
  // (logged when it cannot be read). With written given, it also gets the
  // texts of the root's numbers as the file writes them (writtenRootNumbers).
  static CCDictionary* createDictionaryFromFile(const std::string& path,
                                                std::map<std::string, std::string>* written = nullptr);
  // The texts of the root dictionary's numbers (<integer>, <real>) in XML
  // data, by key, trimmed. A number the parser cannot read whole arrives as
  // the number it begins with ("0,8" as 0): a reader quotes the file's own
  // text in its log lines. Empty for binary data and a root of another kind.
  static std::map<std::string, std::string> writtenRootNumbers(const unsigned char* data, unsigned long size);
  // A new array the caller owns, or null when the root is not an array.
  static CCArray* createArrayFromData(const unsigned char* data, unsigned long size, const char* source);
  // The same, read from a file by its full path through the file utilities'
  // own reader, not the resource reader (logged when it cannot be read).
  static CCArray* createArrayFromFile(const std::string& path);

  // The libplist node (a plist_t the caller frees with plist_free) of data
  // that passes the same checks, whatever its root; null otherwise.
  static void* checkedNodeFromData(const unsigned char* data, unsigned long size, const char* source);
  // Calls visit with each key (null where libplist gives none) and value of a
  // libplist dictionary node, in its order.
  static void forEachEntry(void* dict, const std::function<void(const char* key, void* value)>& visit);

  // The XML property list of dict (null writes an empty dictionary); false
  // when dict nests deeper than kMaxDepth (a container holding itself does),
  // or when the list would not read back: more than kMaxNodes values (those
  // left out too) or kMaxDataSize bytes, a container held in several places
  // counting in each.
  static bool xmlFromDictionary(CCDictionary* dict, std::string* xml);
  // Writes the XML form of dict to path through a temporary file renamed over
  // it, so that path holds either the old or the new list, never a torn one.
  static bool writeDictionaryToFile(CCDictionary* dict, const std::string& path);
};

}  // namespace cocos2d
