/*
 * Numbers the nodes of a tree, collects their descriptions, attributes and strings in separate
 * lists, and then writes these behind an 88-byte header. Tests build the tree with the small
 * helper functions and pass it to the free function write. Offsets inside the lists count from the
 * start of their own table or of the string area, so they can be fixed before the tables' places
 * are known. File returns the bytes together with the positions a test needs to change them.
 */
#pragma once

// Writes binary editor files (.csb) for tests: a tree of nodes of the four
// kinds, laid out as description, attribute and node tables and a string
// area, stored or zlib-compressed. Each attribute node gets a description of
// its own, which the format allows.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace csbtest {

// Which members count depends on kind: letter is for attributes and typeByte for named values,
// whose children are not written. An array carries its name in value.
struct Node {
  enum Kind { Attribute, Object, NamedValue, Array };
  Kind kind = Attribute;
  std::string name;
  char letter = 'S';
  int typeByte = 5;
  std::string value;
  std::vector<Node> children;
};

// An attribute node: a key with its type letter ('N' null ... 'T' number).
inline Node key(std::string name, char letter, std::string value, std::vector<Node> children = {}) {
  Node node;
  node.kind = Node::Attribute;
  node.name = std::move(name);
  node.letter = letter;
  node.value = std::move(value);
  node.children = std::move(children);
  return node;
}

inline Node text(std::string name, std::string value) { return key(std::move(name), 'S', std::move(value)); }

// Unlike element, this makes an attribute node, with letter 'Q', so the object has a name of its
// own.
inline Node object(std::string name, std::vector<Node> children) {
  return key(std::move(name), 'Q', "", std::move(children));
}

// An array's record refers to no description or attribute, so the value offset is the one place
// left for its name.
inline Node array(std::string name, std::vector<Node> children) {
  Node node;
  node.kind = Node::Array;
  node.value = std::move(name);
  node.children = std::move(children);
  return node;
}

// A nameless object (an element of an array), named by its description.
inline Node element(std::vector<Node> children, std::string description = "Element") {
  Node node;
  node.kind = Node::Object;
  node.name = std::move(description);
  node.children = std::move(children);
  return node;
}

inline Node namedValue(std::string name, int typeByte, std::string value) {
  Node node;
  node.kind = Node::NamedValue;
  node.name = std::move(name);
  node.typeByte = typeByte;
  node.value = std::move(value);
  return node;
}

// bodySize is the size before compression, for compressed files too.
struct File {
  std::vector<unsigned char> bytes;
  size_t nodeTable = 0;  // file offset of the node table (stored files)
  uint32_t bodySize = 0;
};

// Serves one file: write resets only the records, while the other lists keep growing.
class Writer {
 public:
  File write(const Node& root, bool compressed) {
    // The root's slot must exist first, since place fills a slot and does not make its own.
    records_.assign(1, Record{});
    // Must come before the table offsets, which follow from the final list sizes.
    place(root, 0);
    std::vector<unsigned char> body;
    // Entries take 12, 8 and 16 bytes. Four descriptions, two attributes and five records put the
    // tables at 48 and 64 and the strings at 144.
    const uint32_t attributeTable = static_cast<uint32_t>(descriptions_.size() * 12);
    const uint32_t nodeTable = attributeTable + static_cast<uint32_t>(attributes_.size() * 8);
    const uint32_t stringArea = nodeTable + static_cast<uint32_t>(records_.size() * 16);
    for (const auto& [name, list] : descriptions_) {
      put32(body, 0);
      put32(body, name);
      put32(body, list);
    }
    for (const auto& [letter, name] : attributes_) {
      body.push_back(static_cast<unsigned char>(letter));
      body.insert(body.end(), 3, 0);
      put32(body, name);
    }
    // 2 + 2 + 1 + 3 + 4 + 4 bytes make the 16 of one record.
    for (const Record& record : records_) {
      put16(body, record.objectIndex);
      put16(body, record.attributeIndex);
      body.push_back(record.count);
      body.insert(body.end(), 3, 0);
      put32(body, record.value);
      put32(body, record.children);
    }
    body.insert(body.end(), strings_.begin(), strings_.end());

    File file;
    file.bodySize = static_cast<uint32_t>(body.size());
    // 88 is the 64 zero bytes plus six 32-bit words.
    file.nodeTable = 88 + nodeTable;
    std::vector<unsigned char> stored = body;
    uint32_t compressedSize = 0;
    if (compressed) {
      // compressBound gives the largest possible result; compress then sets length to the real
      // one, and the buffer is cut to it.
      uLongf length = compressBound(body.size());
      stored.assign(length, 0);
      compress(stored.data(), &length, body.data(), body.size());
      stored.resize(length);
      compressedSize = static_cast<uint32_t>(length);
    }
    file.bytes.assign(64, 0);
    put32(file.bytes, file.bodySize);
    put32(file.bytes, compressedSize);
    // The description table opens the body, so its offset is 0.
    put32(file.bytes, 0);
    put32(file.bytes, attributeTable);
    put32(file.bytes, nodeTable);
    put32(file.bytes, stringArea);
    file.bytes.insert(file.bytes.end(), stored.begin(), stored.end());
    return file;
  }

 private:
  // An index of -1 means none. Which of the two indices is set tells the four kinds apart.
  struct Record {
    int16_t objectIndex = -1;
    int16_t attributeIndex = -1;
    uint8_t count = 0;
    uint32_t value = 0;
    uint32_t children = 0;
  };

  // Fills the slot at, which must already exist, and then places the children recursively.
  void place(const Node& node, size_t at) {
    Record record;
    record.value = string(node.value);
    switch (node.kind) {
      case Node::Attribute:
        record.objectIndex = static_cast<int16_t>(descriptions_.size());
        record.attributeIndex = 0;
        // The list offset is taken before the attribute is added, so it points at the entry added
        // next. With one entry per list, the attribute index is 0.
        descriptions_.emplace_back(string("Attributes"), static_cast<uint32_t>(attributes_.size() * 8));
        attributes_.emplace_back(node.letter, string(node.name));
        break;
      case Node::Object:
        record.objectIndex = static_cast<int16_t>(descriptions_.size());
        descriptions_.emplace_back(string(node.name), 0);
        break;
      case Node::NamedValue:
        record.attributeIndex = 0;
        // A named value has no children, so the count byte holds its type and the children field
        // its name's offset.
        record.count = static_cast<uint8_t>(node.typeByte);
        record.children = string(node.name);
        break;
      case Node::Array:
        break;
    }
    const size_t first = records_.size();
    if (node.kind != Node::NamedValue) {
      // One byte holds at most 255; 256 children would be written as 0.
      record.count = static_cast<uint8_t>(node.children.size());
      record.children = static_cast<uint32_t>(first * 16);
      // Reserves all siblings in one block before any is placed, so that they stay adjacent and
      // deeper nodes come after them.
      records_.resize(first + node.children.size());
    }
    // Copied in after the resize, which may move the records; a reference taken earlier could
    // dangle.
    records_[at] = record;
    if (node.kind == Node::NamedValue) return;
    for (size_t i = 0; i < node.children.size(); ++i) place(node.children[i], first + i);
  }

  // Adds the text with a closing zero and returns its offset. Repeated texts are stored again, and
  // an empty one takes a single byte.
  uint32_t string(const std::string& text) {
    const uint32_t offset = static_cast<uint32_t>(strings_.size());
    strings_.insert(strings_.end(), text.begin(), text.end());
    strings_.push_back(0);
    return offset;
  }

  static void put16(std::vector<unsigned char>& out, int16_t value) {
    // Going through unsigned makes -1 the bytes FF FF.
    const auto bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<unsigned char>(bits & 0xFF));
    out.push_back(static_cast<unsigned char>(bits >> 8));
  }

  static void put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
  }

  std::vector<Record> records_;
  // Pairs of name offset and attribute list offset.
  std::vector<std::pair<uint32_t, uint32_t>> descriptions_;
  // Pairs of type letter and name offset.
  std::vector<std::pair<char, uint32_t>> attributes_;
  std::vector<unsigned char> strings_;
};

inline File write(const Node& root, bool compressed = false) { return Writer().write(root, compressed); }

}  // namespace csbtest
