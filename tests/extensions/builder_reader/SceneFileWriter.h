/*
 * Encodes scene documents as byte vectors, built from the bottom up: the free functions encode
 * single values, cat joins them, and Writer assembles sequences, node records and at last the
 * whole file. A name passed to Writer::ref is entered in the string table and leaves only its
 * index in the record. The table stands ahead of the records in the file but is filled by encoding
 * them, so sequences and nodes have to be encoded before file writes the table.
 */
#pragma once

// Writes binary scene files for the tests: the variable-length integers,
// floats and strings of the format, a string table filled as names are
// referred to, sequences and node records.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace scene_file {

using Bytes = std::vector<unsigned char>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The variable-length form of v >= 1: n zero bits, a one bit, then the n low
// bits of v, most significant first; bits fill each byte from bit 0.
inline Bytes varint(uint64_t v) {
  // Finds the highest set bit; zero has none, so callers must map their values to 1 or more. For v
  // = 6, n is 2, the bits are 0 0 1 1 0 and the single byte is 0x0C.
  int n = 63;
  while (((v >> n) & 1) == 0) --n;
  std::vector<bool> bits(static_cast<size_t>(n), false);
  bits.push_back(true);
  for (int bit = n - 1; bit >= 0; --bit) bits.push_back(((v >> bit) & 1) != 0);
  Bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) out[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  return out;
}

// Shifts by one because varint cannot take 0; the sum is made in 64 bits, so 0xFFFFFFFF does not
// wrap round to 0.
inline Bytes u(uint32_t value) { return varint(uint64_t{value} + 1); }
// Interleaves the signs: 0, -1, 1, -2 go to varint as 1, 2, 3, 4. Widening before the negation
// keeps the lowest int32_t representable.
inline Bytes s(int32_t value) {
  return value >= 0 ? varint(2 * uint64_t(value) + 1) : varint(2 * uint64_t(-int64_t(value)));
}
inline Bytes byte(unsigned char value) { return Bytes{value}; }
// Always the full 4-byte form.
inline Bytes f(float value) {
  // The four bytes keep the machine's own memory order.
  unsigned char raw[4];
  std::memcpy(raw, &value, 4);
  return Bytes{5, raw[0], raw[1], raw[2], raw[3]};
}
// A two-byte length, high byte first, then the text without a terminator: "OK" gives 0, 2, 'O',
// 'K'. The length field limits the text to 65535 bytes.
inline Bytes str(const std::string& text) {
  Bytes out(2 + text.size());
  out[0] = static_cast<unsigned char>(text.size() >> 8);
  out[1] = static_cast<unsigned char>(text.size() & 0xFF);
  std::copy(text.begin(), text.end(), out.begin() + 2);
  return out;
}

struct Property {
  Property(int type, std::string name, Bytes value, unsigned char platform = 0)
      : type(type), name(std::move(name)), value(std::move(value)), platform(platform) {}
  int type;
  std::string name;
  Bytes value;  // encoded with the writer (names as refs)
  unsigned char platform;
};

struct Keyframe {
  Keyframe(float time, int easing, Bytes value, float option = 0)
      : time(time), easing(easing), value(std::move(value)), option(option) {}
  float time;
  int easing;
  Bytes value;
  // Reaches the file only with an easing from 2 to 7.
  float option;
};

struct AnimatedProperty {
  std::string name;
  int type;
  std::vector<Keyframe> keyframes;
};

struct AnimatedSequence {
  int sequenceId;
  std::vector<AnimatedProperty> properties;
};

struct Node {
  explicit Node(std::string className, std::vector<Property> properties = {}, std::vector<Node> children = {})
      : className(std::move(className)), properties(std::move(properties)), children(std::move(children)) {}
  std::string className;
  std::vector<Property> properties;
  std::vector<Node> children;
  std::vector<Property> extra;
  std::vector<AnimatedSequence> animations;
  int assignmentType = 0;
  // Goes into the record only when assignmentType is not 0.
  std::string assignmentName;
  std::string controllerName;
};

class Writer {
 public:
  // Set this before encoding nodes: node decides by it whether a record has a controller name, and
  // file puts the same flag in the header.
  bool scriptControlled = false;
  int autoPlaySequenceId = -1;
  uint32_t version = 5;

  // Appends the text at first sight, so equal names share one index and indices already handed out
  // stay valid.
  int index(const std::string& text) {
    for (size_t i = 0; i < strings_.size(); ++i)
      if (strings_[i] == text) return static_cast<int>(i);
    strings_.push_back(text);
    return static_cast<int>(strings_.size() - 1);
  }
  Bytes ref(const std::string& text) { return u(static_cast<uint32_t>(index(text))); }

  // Callbacks: (time, name, target type); sounds: (time, file).
  struct Callback {
    float time;
    std::string name;
    int targetType;
  };
  struct Sound {
    float time;
    std::string file;
  };
  // Each call adds to sequences_; file later writes the count and then the collected bytes. The
  // chained id uses the signed form because it may be -1.
  void sequence(float duration, const std::string& name, int id, int chainedId,
                const std::vector<Callback>& callbacks = {}, const std::vector<Sound>& sounds = {}) {
    Bytes record = cat({f(duration), ref(name), u(uint32_t(id)), s(chainedId), u(uint32_t(callbacks.size()))});
    for (const Callback& c : callbacks) record = cat({record, f(c.time), ref(c.name), u(uint32_t(c.targetType))});
    record = cat({record, u(uint32_t(sounds.size()))});
    for (const Sound& sound : sounds) record = cat({record, f(sound.time), ref(sound.file), f(1), f(0), f(1)});
    sequences_ = cat({sequences_, record});
    ++sequenceCount_;
  }

  // Encodes depth first: the node's own fields, then each child by recursion after the child
  // count. The refs made on the way fill the string table.
  Bytes node(const Node& n) {
    Bytes out = ref(n.className);
    if (scriptControlled) out = cat({out, ref(n.controllerName)});
    out = cat({out, u(uint32_t(n.assignmentType))});
    if (n.assignmentType != 0) out = cat({out, ref(n.assignmentName)});
    out = cat({out, u(uint32_t(n.animations.size()))});
    for (const AnimatedSequence& sequence : n.animations) {
      out = cat({out, u(uint32_t(sequence.sequenceId)), u(uint32_t(sequence.properties.size()))});
      for (const AnimatedProperty& property : sequence.properties) {
        out = cat({out, ref(property.name), u(uint32_t(property.type)), u(uint32_t(property.keyframes.size()))});
        for (const Keyframe& k : property.keyframes) {
          out = cat({out, f(k.time), u(uint32_t(k.easing))});
          if (k.easing >= 2 && k.easing <= 7) out = cat({out, f(k.option)});
          out = cat({out, k.value});
        }
      }
    }
    // Both counts come first; the two lists then follow each other with no mark between them.
    out = cat({out, u(uint32_t(n.properties.size())), u(uint32_t(n.extra.size()))});
    for (const std::vector<Property>* list : {&n.properties, &n.extra})
      for (const Property& p : *list) out = cat({out, u(uint32_t(p.type)), ref(p.name), byte(p.platform), p.value});
    out = cat({out, u(uint32_t(n.children.size()))});
    for (const Node& child : n.children) out = cat({out, node(child)});
    return out;
  }

  // The whole file around an already encoded root node record.
  Bytes file(const Bytes& rootRecord) {
    Bytes out{0x69, 0x62, 0x63, 0x63};
    // Writes the table as it stands now, so a name referred to later would have an index beyond
    // it.
    out = cat({out, u(version), byte(scriptControlled ? 1 : 0), u(uint32_t(strings_.size()))});
    for (const std::string& text : strings_) out = cat({out, str(text)});
    return cat({out, u(uint32_t(sequenceCount_)), sequences_, s(autoPlaySequenceId), rootRecord});
  }
  // The argument is encoded before the other overload's body runs, so the root's names are in the
  // table by then.
  Bytes file(const Node& root) { return file(node(root)); }

 private:
  std::vector<std::string> strings_;
  Bytes sequences_;
  int sequenceCount_ = 0;
};

// Property values.
inline Bytes position(float x, float y, int type) { return cat({f(x), f(y), u(uint32_t(type))}); }
// The form of a position keyframe, without the type that position appends for a property.
inline Bytes pair(float x, float y) { return cat({f(x), f(y)}); }
inline Bytes colour(unsigned char r, unsigned char g, unsigned char b) { return Bytes{r, g, b}; }

}  // namespace scene_file
