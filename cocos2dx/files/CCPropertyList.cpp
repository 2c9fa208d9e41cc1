/*
 * Turns property list bytes into engine containers, and containers back into XML, with libplist
 * doing the parsing and the printing. On the way in, parse measures the raw bytes with
 * BinaryPlistChecker or checkXmlStructure and hands them to libplist only when they pass;
 * createObject then copies the node tree into CCDictionary, CCArray and CCString objects, and the
 * tree is freed. On the way out, nodeFromObject builds a node tree while a WriteBudget counts what
 * the reader would count, and a file is touched only once the XML text is complete. Both
 * directions share the limits in CCPropertyList.
 */
#include "cocos2dx/files/CCPropertyList.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <plist/plist.h>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/AtomicFile.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// A list's one line, once per file or source, whatever its fault: a reader
// that reads the list says nothing more of it.
void sayOfList(const char* source, const std::string& words) {
  ccSayOnceOfFile(source != nullptr ? source : "", "property list", [&] {
    return "property list " + ccQuoted(ccFileAsNamed(source != nullptr ? source : "")) + " " + words;
  });
}

// libplist's parsers recurse once per nesting level and copy shared binary
// objects at every reference, so the structure is measured here first.

bool startsWith(const char* p, const char* end, const char* text) {
  size_t n = std::strlen(text);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Skips to just past `terminator`; false when it never comes.
bool skipPast(const char*& p, const char* end, const char* terminator) {
  size_t n = std::strlen(terminator);
  // The length test comes first, so memcmp never reads past end; a text shorter than the
  // terminator fails at once.
  for (; static_cast<size_t>(end - p) >= n; ++p) {
    if (std::memcmp(p, terminator, n) == 0) {
      p += n;
      return true;
    }
  }
  return false;
}

// The '/' is in the set so that "<dict/>" yields the name "dict"; the slash of a closing tag is
// stepped over before the name is scanned.
bool isNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name points into the scanned text, so a tag is valid only while that text is.
struct XmlTag {
  std::string_view name;
  bool closing;
  bool empty;         // <name/>
  const char* after;  // just past its '>'
};

// Hands each tag of an XML text to visit, which answers false to stop there;
// markup inside comments, CDATA and processing instructions is skipped. Text
// cannot hold a raw '<'. False when the text ends inside markup.
template <typename Visit>
bool forEachXmlTag(const char* text, size_t size, Visit visit) {
  const char* p = text;
  const char* end = text + size;
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)))) != nullptr) {
    // The bare "<!" has to be tested last: it is also the beginning of comments and CDATA
    // sections, which may hold a '>' of their own.
    const char* skipTo = startsWith(p, end, "<!--")        ? "-->"
                         : startsWith(p, end, "<![CDATA[") ? "]]>"
                         : startsWith(p, end, "<?")        ? "?>"
                         : startsWith(p, end, "<!")        ? ">"
                                                           : nullptr;
    if (skipTo != nullptr) {
      if (!skipPast(p, end, skipTo)) return false;
      continue;
    }
    const bool closing = p + 1 < end && p[1] == '/';
    const char* name = p + (closing ? 2 : 1);
    const char* nameEnd = name;
    while (nameEnd < end && !isNameEnd(*nameEnd)) ++nameEnd;
    // This moves p past the '>', so p[-1] is the '>' and p[-2] the character before it: '/' for
    // "<dict/>". The '<' is always behind p too, which keeps p[-2] inside the text.
    if (!skipPast(p, end, ">")) return false;
    // A visitor that stops the scan still gets true, since false is kept for text cut off inside
    // markup. A visitor that stops for a fault has to record it itself, as checkXmlStructure does
    // with refused.
    if (!visit(XmlTag{std::string_view(name, static_cast<size_t>(nameEnd - name)), closing, p[-2] == '/', p}))
      return true;
  }
  return true;
}

bool isContainer(const XmlTag& tag) { return tag.name == "dict" || tag.name == "array"; }

// Counts elements and container nesting.
bool checkXmlStructure(const char* text, size_t size, const char* source) {
  int depth = 0;
  // Every opening or self-closed tag counts, so <plist> and each <key> use up the limit as well as
  // the values.
  unsigned long elements = 0;
  bool refused = false;
  const bool wellFormed = forEachXmlTag(text, size, [&](const XmlTag& tag) {
    if (isContainer(tag)) {
      if (tag.closing) {
        // An empty container such as <dict/> has no closing tag, so it must not raise the depth:
        // nothing would lower it again.
        --depth;
      } else if (!tag.empty && ++depth > CCPropertyList::kMaxDepth) {
        sayOfList(source, ccFormat("nests deeper than %d levels; refused", CCPropertyList::kMaxDepth));
        refused = true;
        return false;
      }
    }
    if (!tag.closing && ++elements > CCPropertyList::kMaxNodes) {
      sayOfList(source, ccFormat("holds more than %lu values; refused", CCPropertyList::kMaxNodes));
      refused = true;
      return false;
    }
    return true;
  });
  if (!wellFormed) sayOfList(source, "is not a well-formed XML property list");
  return wellFormed && !refused;
}

// Takes at most 8 bytes, or the first ones would be shifted out of the result. The bytes 01 02
// give 1 * 256 + 2 = 258.
uint64_t readBigEndian(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// Checks a binary list in place without building anything. The order matters: readTrailer proves
// the object table lies inside the data, and the other methods index by its fields without
// checking them again. The data is borrowed and must outlive the checker.
class BinaryPlistChecker {
 public:
  BinaryPlistChecker(const unsigned char* data, size_t size, const char* source)
      : data_(data), size_(size), source_(source) {}

  bool check() {
    if (!readTrailer()) return fail("is not a well-formed binary property list");
    return walk();
  }

 private:
  // One container or leaf on the current path of the walk. next is the index of the reference to
  // follow next, and nodes begins at 1 for the object itself and grows by the size of each
  // finished child.
  struct Frame {
    uint64_t object;
    uint64_t refsOffset;  // first reference of a container
    uint64_t refCount;
    uint64_t next = 0;
    uint32_t childHeight = 0;
    uint64_t nodes = 1;
  };

  bool fail(const char* what) {
    sayOfList(source_, std::string(what) + "; refused");
    return false;
  }

  bool readTrailer() {
    // The smallest possible file is the 8-byte header and the 32-byte trailer; anything shorter
    // would put the trailer pointer before the data or over the header.
    if (size_ < 8 + 32) return false;
    const unsigned char* trailer = data_ + size_ - 32;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    numObjects_ = readBigEndian(trailer + 8, 8);
    topObject_ = readBigEndian(trailer + 16, 8);
    tableOffset_ = readBigEndian(trailer + 24, 8);
    uint64_t objectsEnd = size_ - 32;
    // Sizes of 1 to 8 bytes fit readBigEndian's 64-bit result, and ruling out 0 protects the
    // divisions by offsetSize_ and refSize_ further on.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    // The cap on the object count also bounds the three vectors that walk allocates from it.
    if (numObjects_ == 0 || numObjects_ > CCPropertyList::kMaxNodes || topObject_ >= numObjects_) return false;
    if (tableOffset_ < 8 || tableOffset_ > objectsEnd) return false;
    // Dividing the room avoids the overflow that numObjects_ * offsetSize_ could have. With 10
    // bytes of table and 2-byte offsets there is room for 5 objects, so a count of 6 is refused.
    if ((objectsEnd - tableOffset_) / offsetSize_ < numObjects_) return false;
    return true;
  }

  // The object number must be below numObjects_: readTrailer checks it for the top object, and
  // walk for every child.
  bool objectOffset(uint64_t object, uint64_t* offset) const {
    *offset = readBigEndian(data_ + tableOffset_ + object * offsetSize_, offsetSize_);
    return *offset >= 8 && *offset < tableOffset_;
  }

  // libplist stops the process on a string holding a NUL (a key or a value),
  // so such strings are refused here, as are strings past the object area.
  bool stringIsReadable(uint64_t position, uint64_t count, uint64_t unitBytes) const {
    // The first test keeps the subtraction from wrapping, and the division keeps a huge count from
    // overflowing a product.
    if (position > tableOffset_ || count > (tableOffset_ - position) / unitBytes) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const unsigned char* unit = data_ + position + i * unitBytes;
      // In two-byte strings a single zero byte is ordinary, as in 00 41 for "A"; only a unit with
      // both bytes zero is a NUL.
      if (unit[0] == 0 && (unitBytes == 1 || unit[1] == 0)) return false;
    }
    return true;
  }

  // A container's references, or a count of 0 for a leaf.
  bool readObject(uint64_t object, Frame* frame) const {
    uint64_t offset;
    if (!objectOffset(object, &offset)) return false;
    frame->object = object;
    frame->refCount = 0;
    unsigned char marker = data_[offset];
    unsigned kind = marker >> 4;
    // The high half of the marker gives the kind: 0xA is an array, 0xC a set, 0xD a dictionary,
    // and 0x5 and 0x6 are strings of one-byte and two-byte units. Other kinds refer to no object
    // and pass as leaves.
    if (kind != 0xA && kind != 0xC && kind != 0xD && kind != 0x5 && kind != 0x6) return true;
    uint64_t count = marker & 0x0F;
    uint64_t position = offset + 1;
    // A low half of 0xF means the count follows as an integer object, whose own low half n stands
    // for 2^n bytes. For 5F 10 14, bytes is 1 << 0 = 1, count is 0x14 = 20, and position ends at
    // offset + 3, where the characters begin.
    if (count == 0x0F) {
      if (position >= tableOffset_ || (data_[position] >> 4) != 0x1 || (data_[position] & 0x0F) > 3) return false;
      int bytes = 1 << (data_[position] & 0x0F);
      if (tableOffset_ - position - 1 < static_cast<uint64_t>(bytes)) return false;
      count = readBigEndian(data_ + position + 1, bytes);
      position += 1 + bytes;
    }
    if (kind == 0x5 || kind == 0x6) return stringIsReadable(position, count, kind == 0x6 ? 2 : 1);
    // A dictionary stores a key reference and a value reference for each entry, so 3 entries make
    // 6 references. The walk follows keys and values alike.
    uint64_t perEntry = kind == 0xD ? 2 : 1;
    uint64_t room = (tableOffset_ - position) / refSize_;
    if (count > room / perEntry) return false;
    frame->refsOffset = position;
    frame->refCount = count * perEntry;
    return true;
  }

  // Post-order walk from the top object measuring each object's height and
  // expanded size once; an object met again while on the path is a cycle.
  bool walk() {
    // An object is kNew until reached, kOnPath while its references are being followed, and kDone
    // once its totals are final. The explicit path vector replaces recursion, so the input cannot
    // exhaust the call stack.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(numObjects_, kNew);
    std::vector<uint32_t> height(numObjects_, 0);
    std::vector<uint64_t> nodes(numObjects_, 0);
    std::vector<Frame> path;
    Frame top;
    if (!readObject(topObject_, &top)) return fail("is not a well-formed binary property list");
    state[topObject_] = kOnPath;
    path.push_back(top);
    while (!path.empty()) {
      // This reference dies when path grows or shrinks, so each branch that pushes goes straight
      // back to the loop head and the finishing branch copies what it needs before pop_back.
      Frame& frame = path.back();
      if (frame.next < frame.refCount) {
        uint64_t child = readBigEndian(data_ + frame.refsOffset + frame.next * refSize_, refSize_);
        ++frame.next;
        if (child >= numObjects_) return fail("is not a well-formed binary property list");
        if (state[child] == kOnPath) return fail("refers to itself");
        // A finished object adds its stored totals without being walked again, so shared objects
        // cost little time yet count at every reference. If an array refers twice to one array of
        // 3 strings, the inner has 4 nodes and the outer 1 + 4 + 4 = 9.
        if (state[child] == kDone) {
          if (height[child] > frame.childHeight) frame.childHeight = height[child];
          frame.nodes += nodes[child];
          // Testing after each addition also keeps the sum from overflowing, as both terms are at
          // most kMaxNodes.
          if (frame.nodes > CCPropertyList::kMaxNodes) return fail("holds too many values");
          continue;
        }
        // The path already holds the parent and its ancestors, so with kMaxDepth frames on it a
        // further object would be one level too many.
        if (path.size() >= static_cast<size_t>(CCPropertyList::kMaxDepth)) return fail("nests too deeply");
        Frame next;
        if (!readObject(child, &next)) return fail("is not a well-formed binary property list");
        state[child] = kOnPath;
        path.push_back(next);
        continue;
      }
      uint64_t object = frame.object;
      height[object] = frame.childHeight + 1;
      nodes[object] = frame.nodes;
      state[object] = kDone;
      path.pop_back();
      if (!path.empty()) {
        Frame& parent = path.back();
        if (height[object] > parent.childHeight) parent.childHeight = height[object];
        parent.nodes += nodes[object];
        if (parent.nodes > CCPropertyList::kMaxNodes) return fail("holds too many values");
      }
    }
    return true;
  }

  const unsigned char* data_;
  size_t size_;
  const char* source_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  uint64_t numObjects_ = 0;
  uint64_t topObject_ = 0;
  uint64_t tableOffset_ = 0;
};

// Returns a node tree that the caller must release with plist_free, or null after a log line. The
// structure check has to come before the libplist call, since libplist would otherwise recurse
// into input of unmeasured depth.
plist_t parse(const unsigned char* data, unsigned long size, const char* source) {
  if (source == nullptr) source = "";
  if (data == nullptr || size == 0) {
    sayOfList(source, "is empty");
    return nullptr;
  }
  // This limit of 64 MiB, or 67108864 bytes, also makes the uint32_t casts below lossless.
  if (size > CCPropertyList::kMaxDataSize) {
    sayOfList(source, ccFormat("is larger than %lu bytes; refused", CCPropertyList::kMaxDataSize));
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(data);
  plist_t root = nullptr;
  if (plist_is_binary(text, static_cast<uint32_t>(size))) {
    if (!BinaryPlistChecker(data, size, source).check()) return nullptr;
    plist_from_bin(text, static_cast<uint32_t>(size), &root);
  } else {
    if (!checkXmlStructure(text, size, source)) return nullptr;
    plist_from_xml(text, static_cast<uint32_t>(size), &root);
  }
  if (root == nullptr) sayOfList(source, "cannot be parsed");
  return root;
}

// NSNumber's text: integers in full, reals in the shortest form that reads back
// the same value, booleans as 1 and 0.
std::string realText(double value) {
  char text[40];
  // 0.1 already reads back at 15 digits and stays "0.1", while one third needs 16. 17 digits are
  // enough for every finite double. A NaN never equals itself, so it needs the separate test to
  // stop at the first round.
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(text, sizeof(text), "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value || std::isnan(value)) break;
  }
  return text;
}

// Declared ahead because it and the two fill functions call each other, one level deeper each
// time.
CCObject* createObject(plist_t node, int depth);

// createObject gives this function a reference of its own, which is released once the dictionary
// holds the object. An entry whose value has a kind the engine does not keep is simply missing
// from dict.
void fillDictionary(CCDictionary* dict, plist_t node, int depth) {
  CCPropertyList::forEachEntry(node, [&](const char* key, void* value) {
    CCObject* object = createObject(static_cast<plist_t>(value), depth + 1);
    if (object != nullptr && key != nullptr) dict->setObject(object, std::string(key));
    CC_SAFE_RELEASE(object);
  });
}

// Left-out items leave no gap, so indexes can shift: a date followed by the string "a" becomes an
// array with "a" at index 0.
void fillArray(CCArray* array, plist_t node, int depth) {
  uint32_t count = plist_array_get_size(node);
  for (uint32_t i = 0; i < count; ++i) {
    CCObject* object = createObject(plist_array_get_item(node, i), depth + 1);
    if (object != nullptr) array->addObject(object);
    CC_SAFE_RELEASE(object);
  }
}

// A new object (one reference owned by the caller), or null for kinds the
// engine does not keep.
CCObject* createObject(plist_t node, int depth) {
  if (node == nullptr || depth > CCPropertyList::kMaxDepth) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      auto* dict = new CCDictionary();
      fillDictionary(dict, node, depth);
      return dict;
    }
    case PLIST_ARRAY: {
      auto* array = new CCArray();
      fillArray(array, node, depth);
      return array;
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return new CCString(text != nullptr ? std::string(text, length) : std::string());
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return new CCString(value ? "1" : "0");
    }
    case PLIST_UINT: {
      // Negative integers arrive as their 64-bit two's complement.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      char text[24];
      // Reading the bits as signed restores negative numbers: with all 64 bits set, the text is
      // "-1".
      std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(value));
      return new CCString(text);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return new CCString(realText(value));
    }
    default:
      return nullptr;
  }
}

// What a write may take: no more than a read takes back. A container held
// in several places is written out in each, so the counts follow every place.
// Objects left out count too: a list of them held in many places is walked
// in each place, written or not.
struct WriteBudget {
  unsigned long values = 1;  // the reader counts the <plist> element too
  unsigned long bytes = 0;
  bool tooDeep = false;
  bool tooLarge = false;

  // Charges one value and its text. Comparing with the bytes still left avoids overflow, and
  // tooLarge stays set once it is. For a dictionary with the entry "a" = "b", values goes from 1
  // to 2 for the dictionary, 3 for the key and 4 for the string, just as checkXmlStructure counts
  // its tags.
  bool take(size_t textBytes) {
    if (tooLarge || ++values > CCPropertyList::kMaxNodes || textBytes > CCPropertyList::kMaxDataSize - bytes) {
      tooLarge = true;
      return false;
    }
    bytes += static_cast<unsigned long>(textBytes);
    return true;
  }

  bool stopped() const { return tooDeep || tooLarge; }
};

// Objects the property-list form cannot hold are left out.
plist_t nodeFromObject(CCObject* object, int depth, WriteBudget* budget) {
  if (object == nullptr || budget->stopped()) return nullptr;
  if (depth > CCPropertyList::kMaxDepth) {
    budget->tooDeep = true;
    return nullptr;
  }
  if (auto* string = dynamic_cast<CCString*>(object)) {
    if (!budget->take(string->length())) return nullptr;
    return plist_new_string(string->getCString());
  }
  if (auto* dict = dynamic_cast<CCDictionary*>(object)) {
    if (!budget->take(0)) return nullptr;
    plist_t node = plist_new_dict();
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
      // The key is charged apart from its value because it is written as an element of its own,
      // and it counts even if the value is then left out.
      if (budget->stopped() || !budget->take(std::strlen(element->getStrKey()))) break;
      plist_t child = nodeFromObject(element->getObject(), depth + 1, budget);
      // libplist takes over the child here, so it must not be freed separately.
      if (child != nullptr) plist_dict_set_item(node, element->getStrKey(), child);
    }
    return node;
  }
  if (auto* array = dynamic_cast<CCArray*>(object)) {
    if (!budget->take(0)) return nullptr;
    plist_t node = plist_new_array();
    for (unsigned int i = 0; i < array->count(); ++i) {
      CCObject* item = array->objectAtIndex(i);
      if (item == nullptr || budget->stopped()) break;
      plist_t child = nodeFromObject(item, depth + 1, budget);
      if (child != nullptr) plist_array_append_item(node, child);
    }
    return node;
  }
  budget->take(0);
  return nullptr;
}

}  // namespace

// The containers hold their own copies of the texts, so the node tree can be freed before
// returning. The root is filled at depth 0.
CCDictionary* CCPropertyList::createDictionaryFromData(const unsigned char* data, unsigned long size,
                                                       const char* source) {
  plist_t root = parse(data, size, source);
  if (root == nullptr) return nullptr;
  CCDictionary* dict = nullptr;
  if (plist_get_node_type(root) == PLIST_DICT) {
    dict = new CCDictionary();
    fillDictionary(dict, root, 0);
  } else {
    sayOfList(source, "does not hold a dictionary");
  }
  plist_free(root);
  return dict;
}

CCDictionary* CCPropertyList::createDictionaryFromFile(const std::string& path,
                                                       std::map<std::string, std::string>* written) {
  unsigned long size = 0;
  unsigned char* raw = CCFileUtils::readResourceData(path.c_str(), "rb", &size);
  ByteBuffer data(raw, size);
  if (!data) {
    ccSayFileNotRead("property list", path);
    return nullptr;
  }
  // Filled before the list is parsed, so the caller gets these texts even when the list is then
  // refused. When the file cannot be read, written stays untouched.
  if (written != nullptr) *written = writtenRootNumbers(data.data(), data.size());
  return createDictionaryFromData(data.data(), data.size(), path.c_str());
}

// Scans the XML itself instead of the parsed tree, because the tree holds only converted numbers.
// An entry <key>a</key><real> 0,8 </real> gives "a" the text "0,8". When a key occurs twice with a
// number, the later text wins.
std::map<std::string, std::string> CCPropertyList::writtenRootNumbers(const unsigned char* data, unsigned long size) {
  std::map<std::string, std::string> texts;
  if (data == nullptr || size == 0 || size > kMaxDataSize) return texts;
  const char* text = reinterpret_cast<const char*>(data);
  if (plist_is_binary(text, static_cast<uint32_t>(size))) return texts;
  const char* end = text + size;
  // The text up to the next tag, blanks around it dropped.
  const auto textFrom = [end](const char* from) {
    const char* to = static_cast<const char*>(std::memchr(from, '<', static_cast<size_t>(end - from)));
    std::string value(from, to != nullptr ? to : end);
    const size_t first = value.find_first_not_of(" \t\r\n");
    const size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  };
  int depth = 0;
  std::string key;
  bool keyed = false;
  forEachXmlTag(text, size, [&](const XmlTag& tag) {
    if (isContainer(tag)) {
      if (tag.closing) {
        --depth;
      } else if (!tag.empty) {
        ++depth;
      }
      // A container uses up the waiting key, so a number that comes after a nested dictionary is
      // not filed under that dictionary's key.
      keyed = false;
      return true;
    }
    // Only the root dictionary's own entries: depth 1 inside <plist><dict>.
    if (tag.closing || depth != 1) return true;
    if (tag.name == "key") {
      key = tag.empty ? std::string() : textFrom(tag.after);
      keyed = true;
      return true;
    }
    if (keyed && !tag.empty && (tag.name == "integer" || tag.name == "real")) texts[key] = textFrom(tag.after);
    // Any other value ends the key as well, which ties a number only to the key directly before
    // it.
    keyed = false;
    return true;
  });
  return texts;
}

void* CCPropertyList::checkedNodeFromData(const unsigned char* data, unsigned long size, const char* source) {
  return parse(data, size, source);
}

// Each key is freed right after its visit, so a visitor that wants to keep it must copy it, as
// fillDictionary does. The values still belong to the dictionary node and must not be freed by the
// visitor.
void CCPropertyList::forEachEntry(void* dict, const std::function<void(const char* key, void* value)>& visit) {
  plist_t node = static_cast<plist_t>(dict);
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) return;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &key, &value);
    if (value != nullptr) visit(key, value);
    std::free(key);
    // A null value marks the end of the entries; the key is freed first so that nothing is left
    // over on this last round.
    if (value == nullptr) break;
  }
  std::free(iter);
}

CCArray* CCPropertyList::createArrayFromData(const unsigned char* data, unsigned long size, const char* source) {
  plist_t root = parse(data, size, source);
  if (root == nullptr) return nullptr;
  CCArray* array = nullptr;
  if (plist_get_node_type(root) == PLIST_ARRAY) {
    array = new CCArray();
    fillArray(array, root, 0);
  } else {
    sayOfList(source, "does not hold an array");
  }
  plist_free(root);
  return array;
}

CCArray* CCPropertyList::createArrayFromFile(const std::string& path) {
  unsigned long size = 0;
  unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
  ByteBuffer data(raw, size);
  if (!data) {
    ccSayFileNotRead("property list", path);
    return nullptr;
  }
  return createArrayFromData(data.data(), data.size(), path.c_str());
}

// Sets xml only on success. The node tree is freed on every path, including the refusals, where it
// may be only partly built.
bool CCPropertyList::xmlFromDictionary(CCDictionary* dict, std::string* xml) {
  WriteBudget budget;
  plist_t root = dict != nullptr ? nodeFromObject(dict, 0, &budget) : plist_new_dict();
  if (budget.tooDeep) {
    plist_free(root);
    ccSayOnceHere("a dictionary nesting deeper than %d levels cannot be written as a property list", kMaxDepth);
    return false;
  }
  char* text = nullptr;
  uint32_t length = 0;
  if (!budget.tooLarge) plist_to_xml(root, &text, &length);
  plist_free(root);
  // The budget counts bare text only, while the XML adds tags and escapes, 11 characters for the
  // tags of each key alone. The finished length therefore has to be measured again.
  if (budget.tooLarge || (text != nullptr && length > kMaxDataSize)) {
    if (text != nullptr) plist_to_xml_free(text);
    ccSayOnceHere(
        "a dictionary holding more than %lu values (those left out too; a container held in several places "
        "counts in each) or writing more than %lu bytes cannot be written as a property list",
        kMaxNodes, kMaxDataSize);
    return false;
  }
  if (text == nullptr) return false;
  xml->assign(text, length);
  plist_to_xml_free(text);
  return true;
}

bool CCPropertyList::writeDictionaryToFile(CCDictionary* dict, const std::string& path) {
  if (path.empty()) {
    ccSayOnceHere("writeToFile: empty path");
    return false;
  }
  std::string xml;
  // The XML is complete in memory before the file is opened for writing, so a dictionary that is
  // refused leaves the file at path as it was.
  return xmlFromDictionary(dict, &xml) && ccWriteFileAtomically(path, xml.data(), xml.size());
}

}  // namespace cocos2d
