#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cocostudio {

class CsbDocument;

// Values of binary nodes are text. A leading decimal integer (white space and
// one sign allowed, stopping at the first other character; no digits give 0),
// clamped to the int range.
int csbTextToInt(const char* text);
// A leading decimal number the same way, clamped to the float range.
float csbTextToFloat(const char* text);

// JSON value kinds, as the binary node tree reports them.
enum CsbType : int {
  CSB_NULL = 0,
  CSB_FALSE = 1,
  CSB_TRUE = 2,
  CSB_OBJECT = 3,
  CSB_ARRAY = 4,
  CSB_STRING = 5,
  CSB_NUMBER = 6
};

// One 16-byte record of the node table, read in place inside the document's
// body. Only records reached from the root of a loaded document are valid:
// load has checked each of them, so these reads stay inside the body.
class CsbNode {
 public:
  CsbNode() = delete;
  CsbNode(const CsbNode&) = delete;
  CsbNode& operator=(const CsbNode&) = delete;

  int getType(const CsbDocument& document) const;
  const char* getName(const CsbDocument& document) const;
  // A string node whose text is "null" reads as the empty text.
  const char* getValue(const CsbDocument& document) const;
  // A named value node has none: its count byte holds its type.
  int getChildCount() const;
  // The first of getChildCount() consecutive records, or null without children.
  const CsbNode* getChildren(const CsbDocument& document) const;
  // Child number index, or null outside.
  const CsbNode* getChild(const CsbDocument& document, int index) const;

 private:
  friend class CsbDocument;

  int16_t objectIndex() const;
  int16_t attributeIndex() const;
  uint8_t countByte() const { return m_bytes[4]; }
  uint32_t valueOffset() const;
  uint32_t childrenOffset() const;
  bool isNamedValue() const { return objectIndex() < 0 && attributeIndex() >= 0; }

  unsigned char m_bytes[16];
};

// The read-only view over a binary editor file (.csb): a 88-byte header, then
// a body, stored or zlib-compressed, holding the description, attribute and
// node tables and a string area. The caller keeps the file image alive and
// unchanged while the document and its nodes are used; a compressed body is
// inflated into a buffer the document owns.
class CsbDocument {
 public:
  static constexpr size_t kHeaderSize = 88;

  CsbDocument() = default;
  ~CsbDocument();
  CsbDocument(const CsbDocument&) = delete;
  CsbDocument& operator=(const CsbDocument&) = delete;

  // Checks the whole file before anything is read: header, body size against
  // the file and the inflate limit, inflation to exactly the body size, and
  // every record, offset and child range reached from the root (each record
  // reached once, so no range holds an ancestor). False with one log line on
  // any fault, naming fileName when given; a loaded document answers true
  // again at once.
  bool load(const unsigned char* image, size_t length, const char* fileName = nullptr);

  bool isLoaded() const { return m_body != nullptr; }
  // Null until loaded.
  const CsbNode* getRoot() const { return m_root; }

 private:
  friend class CsbNode;

  bool refuse(const char* reason) const;
  bool validate(uint32_t attributeTable, uint32_t nodeTable, uint32_t stringArea);
  bool validNode(const CsbNode& node) const;
  bool stringAt(uint32_t offset) const;
  // Type letter and name offset of an attribute record.
  int attributeLetter(const CsbNode& node) const;
  uint32_t attributeNameOffset(const CsbNode& node) const;
  uint32_t descriptionNameOffset(const CsbNode& node) const;
  const char* text(uint32_t offset) const;
  uint32_t word(size_t offset) const;

  const unsigned char* m_image = nullptr;
  const CsbNode* m_root = nullptr;
  const unsigned char* m_body = nullptr;
  unsigned char* m_ownedBody = nullptr;
  size_t m_bodySize = 0;
  uint32_t m_attributeTable = 0;
  uint32_t m_nodeTable = 0;
  uint32_t m_stringArea = 0;
  // Every text that starts at or before this body offset ends inside the body.
  size_t m_lastTerminator = 0;
  std::string m_fileName;  // for the log line of a refusal
};

}  // namespace cocostudio
