#pragma once

#include <map>
#include <string>
#include <vector>

namespace cocos2d {

class CCObject;
class CCLuaScriptValue;

// Keys iterate in byte-wise order; arrays in insertion order.
typedef std::map<std::string, CCLuaScriptValue> CCLuaScriptValueDict;
typedef std::vector<CCLuaScriptValue> CCLuaScriptValueArray;

enum CCLuaScriptValueType {
  kScriptValueInt = 0,
  kScriptValueFloat = 1,
  kScriptValueBoolean = 2,
  kScriptValueString = 3,
  kScriptValueDict = 4,
  kScriptValueArray = 5,
  kScriptValueObject = 6,
};

// A tagged value that native code fills to hand structured data to Lua. It owns
// its text, dictionary or array and holds one reference on its object; copies
// are deep.
class CCLuaScriptValue {
 public:
  static CCLuaScriptValue intValue(int value);
  static CCLuaScriptValue floatValue(float value);
  static CCLuaScriptValue booleanValue(bool value);
  // Null is taken as the empty text.
  static CCLuaScriptValue stringValue(const char* value);
  static CCLuaScriptValue stringValue(const std::string& value);
  static CCLuaScriptValue dictValue(const CCLuaScriptValueDict& dict);
  static CCLuaScriptValue arrayValue(const CCLuaScriptValueArray& array);
  // Retains the object; typeName is the Lua class it is pushed as.
  static CCLuaScriptValue objectValue(CCObject* object, const char* typeName);

  CCLuaScriptValue() = default;
  CCLuaScriptValue(const CCLuaScriptValue& other);
  CCLuaScriptValue& operator=(const CCLuaScriptValue& other);
  ~CCLuaScriptValue();

  CCLuaScriptValueType getType() const { return type_; }
  const std::string& getObjectTypename() const { return objectTypename_; }

  int intValue() const { return field_.intValue; }
  float floatValue() const { return field_.floatValue; }
  bool booleanValue() const { return field_.booleanValue; }
  const std::string& stringValue() const { return *field_.stringValue; }
  const CCLuaScriptValueDict& dictValue() const { return *field_.dictValue; }
  const CCLuaScriptValueArray& arrayValue() const { return *field_.arrayValue; }
  CCObject* ccobjectValue() const { return field_.ccobjectValue; }

 private:
  void copy(const CCLuaScriptValue& other);
  void release();

  union Field {
    int intValue;
    float floatValue;
    bool booleanValue;
    std::string* stringValue;
    CCLuaScriptValueDict* dictValue;
    CCLuaScriptValueArray* arrayValue;
    CCObject* ccobjectValue;
  } field_ = {0};
  CCLuaScriptValueType type_ = kScriptValueInt;
  std::string objectTypename_;
};

}  // namespace cocos2d
