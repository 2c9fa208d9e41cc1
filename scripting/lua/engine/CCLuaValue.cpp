/*
 * Builds, copies and frees a tagged union whose text, dictionary and array payloads live on the
 * heap and whose object payload is a counted reference. The factories fill a fresh value that
 * holds int 0; copying and assignment go through copy(), and destruction and assignment through
 * release(). The type tag alone decides which union member is read or freed, so tag and payload
 * must change together.
 */
#include "scripting/lua/engine/CCLuaValue.h"

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

CCLuaScriptValue CCLuaScriptValue::intValue(int value) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueInt;
  v.field_.intValue = value;
  return v;
}

CCLuaScriptValue CCLuaScriptValue::floatValue(float value) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueFloat;
  v.field_.floatValue = value;
  return v;
}

CCLuaScriptValue CCLuaScriptValue::booleanValue(bool value) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueBoolean;
  v.field_.booleanValue = value;
  return v;
}

CCLuaScriptValue CCLuaScriptValue::stringValue(const char* value) {
  // The explicit std::string selects the other overload; a bare pointer would call this one again
  // without end.
  return stringValue(std::string(value != nullptr ? value : ""));
}

CCLuaScriptValue CCLuaScriptValue::stringValue(const std::string& value) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueString;
  v.field_.stringValue = new std::string(value);
  return v;
}

CCLuaScriptValue CCLuaScriptValue::dictValue(const CCLuaScriptValueDict& dict) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueDict;
  v.field_.dictValue = new CCLuaScriptValueDict(dict);
  return v;
}

CCLuaScriptValue CCLuaScriptValue::arrayValue(const CCLuaScriptValueArray& array) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueArray;
  v.field_.arrayValue = new CCLuaScriptValueArray(array);
  return v;
}

CCLuaScriptValue CCLuaScriptValue::objectValue(CCObject* object, const char* typeName) {
  CCLuaScriptValue v;
  v.type_ = kScriptValueObject;
  v.field_.ccobjectValue = object;
  // Balanced by the release() of this value; each copy takes a reference of its own.
  if (object != nullptr) object->retain();
  v.objectTypename_ = typeName != nullptr ? typeName : "";
  return v;
}

CCLuaScriptValue::CCLuaScriptValue(const CCLuaScriptValue& other) { copy(other); }

CCLuaScriptValue& CCLuaScriptValue::operator=(const CCLuaScriptValue& other) {
  // On self-assignment, release() would free the payload that copy() is about to read.
  if (this != &other) {
    release();
    copy(other);
  }
  return *this;
}

CCLuaScriptValue::~CCLuaScriptValue() { release(); }

// Overwrites the field without freeing it, so the target must own nothing yet: newly constructed
// or just released.
void CCLuaScriptValue::copy(const CCLuaScriptValue& other) {
  type_ = other.type_;
  switch (type_) {
    case kScriptValueString:
      field_.stringValue = new std::string(*other.field_.stringValue);
      break;
    case kScriptValueDict:
      // Copying the map runs the copy constructor on each element, so nested containers are
      // duplicated to any depth.
      field_.dictValue = new CCLuaScriptValueDict(*other.field_.dictValue);
      break;
    case kScriptValueArray:
      field_.arrayValue = new CCLuaScriptValueArray(*other.field_.arrayValue);
      break;
    case kScriptValueObject:
      field_.ccobjectValue = other.field_.ccobjectValue;
      if (field_.ccobjectValue != nullptr) field_.ccobjectValue->retain();
      objectTypename_ = other.objectTypename_;
      break;
    default:
      field_ = other.field_;
      break;
  }
}

void CCLuaScriptValue::release() {
  switch (type_) {
    case kScriptValueString:
      delete field_.stringValue;
      break;
    case kScriptValueDict:
      delete field_.dictValue;
      break;
    case kScriptValueArray:
      delete field_.arrayValue;
      break;
    case kScriptValueObject:
      if (field_.ccobjectValue != nullptr) field_.ccobjectValue->release();
      objectTypename_.clear();
      break;
    default:
      break;
  }
  // Back to int 0, so a second release() frees nothing.
  type_ = kScriptValueInt;
  field_.intValue = 0;
}

}  // namespace cocos2d
