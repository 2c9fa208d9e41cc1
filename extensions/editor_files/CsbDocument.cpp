/*
 * Opens a binary editor file and answers questions about its nodes straight from the file's bytes.
 * CsbDocument::load checks the header, takes the stored body or inflates a compressed one, and
 * lets validate walk each record reachable from the root before the document counts as loaded.
 * After that the CsbNode readers turn a record's two indices and two offsets into a type, name,
 * value and children, asking the document for its tables and texts. Those readers check no bounds
 * of their own, so they depend on load having succeeded and on the body staying in place.
 */
#include "extensions/editor_files/CsbDocument.h"

#include <zlib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocostudio {

namespace {

// Descriptions are numbered from the start of the body; the word at byte 4 is the name's text
// offset, the one at byte 8 where its attributes begin within the attribute table.
constexpr size_t kDescriptionSize = 12;
// Byte 0 is the type letter and the word at byte 4 the name's text offset.
constexpr size_t kAttributeSize = 8;
constexpr size_t kNodeSize = 16;
// zlib's deflate never shrinks data by more than about 1032 to 1: a body size
// past that for its compressed size is a lie, refused before any allocation.
constexpr uint64_t kMostInflateRatio = 1032;

// Assembled byte by byte, lowest first, so neither the host's byte order nor the alignment of the
// address matters: 58 00 00 00 in hexadecimal reads as 88.
uint32_t readWord(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The sign matters: FF FF reads as -1, and a negative index means the node has no such index.
int16_t readShort(const unsigned char* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// Editor files are also written as JSON, which opens with "{" or "[" past a
// byte-order mark and blanks; that mark, or 0 for a file that does not.
char jsonOpening(const unsigned char* image, size_t length) {
  size_t at = length >= 3 && image[0] == 0xEF && image[1] == 0xBB && image[2] == 0xBF ? 3 : 0;
  while (at < length && (image[at] == ' ' || image[at] == '\t' || image[at] == '\r' || image[at] == '\n')) ++at;
  return at < length && (image[at] == '{' || image[at] == '[') ? static_cast<char>(image[at]) : '\0';
}

}  // namespace

// strtoll saturates at its own limits, so even a number too long for 64 bits ends at the right
// clamp: "3000000000" gives 2147483647, "-7px" gives -7.
int csbTextToInt(const char* text) {
  if (text == nullptr) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float csbTextToFloat(const char* text) {
  if (text == nullptr) return 0.0f;
  // Decimal only: no hexadecimal, infinity or not-a-number spellings.
  const char* digits = text;
  while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r')) ++digits;
  if (*digits == '+' || *digits == '-') ++digits;
  // Rejects "inf" and "nan", which strtod would accept. A lone "." passes here and still reads as
  // 0.
  if (!((*digits >= '0' && *digits <= '9') || *digits == '.')) return 0.0f;
  // Without this strtod would read "0x10" as 16.
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return 0.0f;
  const double value = std::strtod(text, nullptr);
  if (std::isnan(value)) return 0.0f;
  // Clamped before narrowing, because a double outside the float range has no defined conversion:
  // "1e300" gives FLT_MAX.
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

int16_t CsbNode::objectIndex() const { return readShort(m_bytes); }

int16_t CsbNode::attributeIndex() const { return readShort(m_bytes + 2); }

uint32_t CsbNode::valueOffset() const { return readWord(m_bytes + 8); }

// Has two meanings: for a named value it is the text offset of the name, otherwise the byte offset
// of the first child from the start of the node table.
uint32_t CsbNode::childrenOffset() const { return readWord(m_bytes + 12); }

// The signs of the two indices choose the case: both set is an attribute of a described object,
// only the object index is an object, only the attribute index is a named value, and neither is an
// array.
int CsbNode::getType(const CsbDocument& document) const {
  int type = CSB_ARRAY;
  bool decidedByValue = false;
  if (objectIndex() >= 0 && attributeIndex() >= 0) {
    const int letter = document.attributeLetter(*this);
    decidedByValue = letter == 'O' || letter == 'P';
    // Letters run in the order of CsbType from 'N': 'S' minus 'N' is 5, CSB_STRING.
    type = letter - 'N';
  } else if (objectIndex() >= 0) {
    type = CSB_OBJECT;
  } else if (attributeIndex() >= 0) {
    type = countByte();
    decidedByValue = type == CSB_FALSE || type == CSB_TRUE;
  }
  // For booleans the text has the last word over the stored type: "0" is false, while "1" and even
  // an empty text are true.
  if (decidedByValue) type = document.text(valueOffset())[0] == '0' ? CSB_FALSE : CSB_TRUE;
  return type;
}

// Follows the same four cases as getType. An object prefers its own value text as its name and
// falls back to its description's name when that text is empty.
const char* CsbNode::getName(const CsbDocument& document) const {
  if (objectIndex() >= 0 && attributeIndex() >= 0) return document.text(document.attributeNameOffset(*this));
  if (objectIndex() >= 0) {
    const char* value = document.text(valueOffset());
    return value[0] != '\0' ? value : document.text(document.descriptionNameOffset(*this));
  }
  if (attributeIndex() >= 0) return document.text(childrenOffset());
  return document.text(valueOffset());
}

const char* CsbNode::getValue(const CsbDocument& document) const {
  const char* value = document.text(valueOffset());
  // The body may be the caller's bytes: the rule reads, it never writes.
  if (std::strcmp(value, "null") == 0 && getType(document) == CSB_STRING) return "";
  return value;
}

int CsbNode::getChildCount() const { return isNamedValue() ? 0 : countByte(); }

// The offset counts bytes, not records, so it is added before the cast; getChild then steps in
// whole 16-byte records.
const CsbNode* CsbNode::getChildren(const CsbDocument& document) const {
  if (getChildCount() == 0) return nullptr;
  return reinterpret_cast<const CsbNode*>(document.m_body + document.m_nodeTable + childrenOffset());
}

const CsbNode* CsbNode::getChild(const CsbDocument& document, int index) const {
  if (index < 0 || index >= getChildCount()) return nullptr;
  return getChildren(document) + index;
}

CsbDocument::~CsbDocument() { delete[] m_ownedBody; }

// Always returns false, so that a failing check can log and leave in one statement.
bool CsbDocument::refuse(const char* reason) const {
  if (m_fileName.empty())
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("Binary editor file: %s", reason));
  else
    cocos2d::ccSayOnceOfFile(
        m_fileName, cocos2d::ccFormat("Binary editor file %s: %s", cocos2d::ccQuoted(m_fileName).c_str(), reason));
  return false;
}

bool CsbDocument::load(const unsigned char* image, size_t length, const char* fileName) {
  // A loaded document ignores the new arguments; reading another file takes another CsbDocument.
  if (m_body != nullptr) return true;
  // Set before the first check, since refuse takes the name from here.
  m_fileName = fileName != nullptr ? fileName : "";
  // Tested ahead of the header size, so that a short JSON file is reported as JSON and not as a
  // truncated binary.
  if (const char opening = image != nullptr ? jsonOpening(image, length) : '\0') {
    const std::string reason = std::string("not a binary editor file: it begins with \"") + opening +
                               "\", as a JSON editor file does, and the binary reader does not read JSON; nothing "
                               "is read from it";
    return refuse(reason.c_str());
  }
  if (image == nullptr || length < kHeaderSize) return refuse("shorter than its 88-byte header");
  const uint32_t bodySize = readWord(image + 64);
  const uint32_t compressedSize = readWord(image + 68);
  const size_t available = length - kHeaderSize;
  if (bodySize > cocos2d::ccInflateLimit()) return refuse("body size past the inflate limit");

  const unsigned char* body = image + kHeaderSize;
  unsigned char* owned = nullptr;
  // A compressed size of 0 marks a stored body, which is used in place inside the caller's image.
  if (compressedSize == 0) {
    if (bodySize > available) return refuse("body past the end of the file");
  } else {
    if (compressedSize > available) return refuse("compressed body past the end of the file");
    // Ten compressed bytes may claim at most 10320; the product is taken in 64 bits so it cannot
    // wrap.
    if (bodySize > static_cast<uint64_t>(compressedSize) * kMostInflateRatio)
      return refuse("body size beyond what its compressed size can hold");
    owned = new (std::nothrow) unsigned char[bodySize == 0 ? 1 : bodySize];
    if (owned == nullptr) return refuse("no memory for the body");
    uLongf inflated = bodySize;
    const int status = uncompress(owned, &inflated, body, compressedSize);
    // A stream that ends early can still give Z_OK, so the length is compared as well.
    if (status != Z_OK || inflated != bodySize) {
      delete[] owned;
      return refuse("compressed body does not inflate to its body size");
    }
    body = owned;
  }

  // validate reads through m_body, so it is set first and taken back on failure; otherwise
  // isLoaded would answer true for a refused file.
  m_body = body;
  m_bodySize = bodySize;
  if (!validate(readWord(image + 76), readWord(image + 80), readWord(image + 84))) {
    delete[] owned;
    m_body = nullptr;
    m_bodySize = 0;
    return false;
  }
  m_image = image;
  // Ownership passes to the document only now; until here each failing path frees the buffer
  // itself.
  m_ownedBody = owned;
  return true;
}

bool CsbDocument::validate(uint32_t attributeTable, uint32_t nodeTable, uint32_t stringArea) {
  m_attributeTable = attributeTable;
  m_nodeTable = nodeTable;
  m_stringArea = stringArea;
  // Widened to 64 bits, as an offset near the 32-bit limit would otherwise wrap and pass.
  if (static_cast<uint64_t>(nodeTable) + kNodeSize > m_bodySize) return refuse("root node past the body");
  if (stringArea >= m_bodySize) return refuse("string area past the body");
  const void* lastZero = nullptr;
  // Searches backwards for the last zero byte of the string area, which bounds where a text may
  // start.
  for (size_t i = m_bodySize; i > stringArea; --i) {
    if (m_body[i - 1] == 0) {
      lastZero = m_body + i - 1;
      break;
    }
  }
  if (lastZero == nullptr) return refuse("string area without a terminated text");
  m_lastTerminator = static_cast<const unsigned char*>(lastZero) - m_body;

  // Each record may be reached once: a range that holds an ancestor, or a
  // record shared by two parents, would make the walks of the readers endless
  // or exponential.
  std::vector<bool> reached(m_bodySize, false);
  // An explicit stack instead of recursion, so the nesting depth of the file costs heap and not
  // call stack. An offset is pushed only after its whole record is known to lie inside the body.
  std::vector<size_t> pending{nodeTable};
  reached[nodeTable] = true;
  while (!pending.empty()) {
    const size_t at = pending.back();
    pending.pop_back();
    const CsbNode& node = *reinterpret_cast<const CsbNode*>(m_body + at);
    if (!validNode(node)) return refuse("node with an offset or index outside the body");
    const int count = node.getChildCount();
    if (count == 0) continue;
    const uint64_t first = static_cast<uint64_t>(nodeTable) + node.childrenOffset();
    // With the node table at 400, a children offset of 16 and 3 children, the range is 416 to 464,
    // and the body must hold at least 464 bytes.
    if (first + kNodeSize * count > m_bodySize) return refuse("children past the body");
    for (int i = 0; i < count; ++i) {
      const size_t child = static_cast<size_t>(first + kNodeSize * i);
      // Marks go by the byte where a record starts, so the loop visits each start at most once and
      // must end.
      if (reached[child]) return refuse("child range holding an ancestor or a shared node");
      reached[child] = true;
      pending.push_back(child);
    }
  }
  m_root = reinterpret_cast<const CsbNode*>(m_body + nodeTable);
  return true;
}

// Checks exactly the offsets the readers follow for this kind of node. The order counts: a record
// must be known to fit before a name offset is read out of it.
bool CsbDocument::validNode(const CsbNode& node) const {
  if (!stringAt(node.valueOffset())) return false;
  if (node.isNamedValue()) return stringAt(node.childrenOffset());
  if (node.objectIndex() < 0) return true;
  const uint64_t description = kDescriptionSize * static_cast<uint64_t>(node.objectIndex());
  if (description + kDescriptionSize > m_bodySize) return false;
  if (!stringAt(descriptionNameOffset(node))) return false;
  if (node.attributeIndex() < 0) return true;
  // With the attribute table at 120, the description's attributes starting at 16 and index 2, the
  // record lies at 120 + 16 + 16 = 152.
  const uint64_t attribute = static_cast<uint64_t>(m_attributeTable) + word(description + 8) +
                             kAttributeSize * static_cast<uint64_t>(node.attributeIndex());
  if (attribute + kAttributeSize > m_bodySize) return false;
  return stringAt(attributeNameOffset(node));
}

// With the string area at 500 and the last zero at 540, offset 40 is an empty text and 41 is
// refused.
bool CsbDocument::stringAt(uint32_t offset) const {
  return static_cast<uint64_t>(m_stringArea) + offset <= m_lastTerminator;
}

// Needs both indices set and a node that validNode accepted, as does attributeNameOffset.
int CsbDocument::attributeLetter(const CsbNode& node) const {
  const size_t description = kDescriptionSize * static_cast<size_t>(node.objectIndex());
  const size_t attribute = m_attributeTable + word(description + 8) + kAttributeSize * node.attributeIndex();
  return static_cast<signed char>(m_body[attribute]);
}

uint32_t CsbDocument::attributeNameOffset(const CsbNode& node) const {
  const size_t description = kDescriptionSize * static_cast<size_t>(node.objectIndex());
  const size_t attribute = m_attributeTable + word(description + 8) + kAttributeSize * node.attributeIndex();
  return word(attribute + 4);
}

uint32_t CsbDocument::descriptionNameOffset(const CsbNode& node) const {
  return word(kDescriptionSize * static_cast<size_t>(node.objectIndex()) + 4);
}

// Does no check: the offset must be one that stringAt accepted.
const char* CsbDocument::text(uint32_t offset) const {
  return reinterpret_cast<const char*>(m_body + m_stringArea + offset);
}

uint32_t CsbDocument::word(size_t offset) const { return readWord(m_body + offset); }

}  // namespace cocostudio
