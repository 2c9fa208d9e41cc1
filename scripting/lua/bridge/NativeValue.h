#pragma once

#include <map>
#include <string>
#include <vector>

namespace cocos2d {

// A value on the native side of the script bridge: what the platform's number,
// string, null, array and dictionary objects carry. Nil is the absence of an
// object; Null is the explicit null object that "__nil__" and nil elements become.
class NativeValue {
 public:
  enum Kind { kNil, kNull, kBool, kInt, kNumber, kString, kArray, kDictionary };
  typedef std::vector<NativeValue> Array;
  typedef std::map<std::string, NativeValue> Dictionary;

  NativeValue() = default;
  NativeValue(bool value) : m_kind(kBool), m_int(value ? 1 : 0) {}  // NOLINT: values convert implicitly
  NativeValue(int value) : m_kind(kInt), m_int(value) {}            // NOLINT
  NativeValue(double value) : m_kind(kNumber), m_number(value) {}   // NOLINT
  NativeValue(const char* value) : m_kind(kString), m_string(value != nullptr ? value : "") {}  // NOLINT
  NativeValue(std::string value) : m_kind(kString), m_string(std::move(value)) {}               // NOLINT
  NativeValue(Array value) : m_kind(kArray), m_array(std::move(value)) {}                       // NOLINT
  NativeValue(Dictionary value) : m_kind(kDictionary), m_dictionary(std::move(value)) {}        // NOLINT

  static NativeValue null() {
    NativeValue value;
    value.m_kind = kNull;
    return value;
  }

  Kind kind() const { return m_kind; }
  bool isNil() const { return m_kind == kNil; }

  // Numbers read as any number kind; other kinds read as 0, false or empty.
  bool boolValue() const;
  int intValue() const;
  double numberValue() const;
  const std::string& stringValue() const { return m_string; }
  const Array& arrayValue() const { return m_array; }
  const Dictionary& dictionaryValue() const { return m_dictionary; }

  // The dictionary entry under key, or null.
  const NativeValue* find(const std::string& key) const;

 private:
  Kind m_kind = kNil;
  int m_int = 0;
  double m_number = 0.0;
  std::string m_string;
  Array m_array;
  Dictionary m_dictionary;
};

}  // namespace cocos2d
