#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

#include "extensions/editor_files/EditorFileLimits.h"

namespace cocostudio {

// Hears each number a typed read looks for and finds a value of another kind
// in (the read gives its default all the same), and each true or false that
// finds another kind (which reads as false): a reader of one format tells its
// author which value went unused.
class JsonNumberListener {
 public:
  virtual void notANumber(const char* key, const rapidjson::Value& value, double defaultValue) = 0;
  virtual void notABoolean(const char* /*key*/, const rapidjson::Value& /*value*/) {}

 protected:
  ~JsonNumberListener() = default;
};

// Typed reads out of parsed editor JSON. A key that is absent, or present with
// the JSON value null, gives the caller's default; so does a member of another
// kind than the read expects. Every navigation stays inside the document: an
// index or a kind that does not fit gives the shared null value. Texts point
// into the document and live as long as it does.
class JsonReadHelper {
 public:
  static JsonReadHelper* shared();
  static void purge();

  // Parses bytes that need not end in a terminator, with the iterative parser
  // so that deep nesting cannot exhaust the stack. False with one log line
  // naming the file when the text is not one well-formed JSON document.
  static bool parse(rapidjson::Document& document, const char* bytes, size_t length, const char* fileName);

  // The same value for every caller and thread; never freed.
  static const rapidjson::Value& nullValue();

  // The first member of that key, or the null value.
  const rapidjson::Value& getMember(const rapidjson::Value& object, const char* key) const;
  const rapidjson::Value& getArrayElement(const rapidjson::Value& object, const char* key, int index) const;
  const rapidjson::Value& getArrayElementAt(const rapidjson::Value& object, const char* key, int index) const;
  const rapidjson::Value& getElement(const rapidjson::Value& array, int index) const;

  // Any number, converted to int; out-of-range values are clamped. A value of
  // another kind reads as the default, told to the listener.
  int getInt(const rapidjson::Value& object, const char* key, int defaultValue) const;
  float getFloat(const rapidjson::Value& object, const char* key, float defaultValue) const;
  // True only for the literal true; a value of another kind than true or
  // false is told to the listener.
  bool getBool(const rapidjson::Value& object, const char* key, bool defaultValue) const;
  const char* getString(const rapidjson::Value& object, const char* key, const char* defaultValue) const;
  int getArraySize(const rapidjson::Value& object, const char* key, int defaultValue) const;
  float getFloatAt(const rapidjson::Value& object, const char* key, int index, float defaultValue) const;
  const char* getStringAt(const rapidjson::Value& object, const char* key, int index, const char* defaultValue) const;

  // What a value is, for a log line that says why it was not used: the text
  // "12" (quoted as written, cut after 40 characters), true, an object...
  static std::string describe(const rapidjson::Value& value);
  // The words for a value that is no number where one is needed: what (the
  // key and where it is) is the value, and reads as the default.
  static std::string notANumber(const std::string& what, const rapidjson::Value& value, double defaultValue);

  bool isValid(const rapidjson::Value& value) const { return !value.IsNull(); }
  // A member whose value is null counts as present.
  bool hasMember(const rapidjson::Value& object, const char* key) const;
  bool isValidIndex(const rapidjson::Value& value, int index) const;

  // Makes the listener hear the number reads of this thread while it lives,
  // and the one before it again afterwards.
  class NumberListenerScope {
   public:
    explicit NumberListenerScope(JsonNumberListener* listener);
    ~NumberListenerScope();
    NumberListenerScope(const NumberListenerScope&) = delete;
    NumberListenerScope& operator=(const NumberListenerScope&) = delete;

   private:
    JsonNumberListener* outer_;
  };

 private:
  JsonReadHelper() = default;
};

}  // namespace cocostudio
