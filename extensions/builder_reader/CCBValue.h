#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d::extension {

// One boxed property value of a scene file.
class CCBValue : public CCObject {
 public:
  enum Kind { kIntValue = 0, kFloatValue = 1, kBoolValue = 2, kUnsignedCharValue = 3, kStringValue = 4 };

  static CCBValue* create(int value);
  static CCBValue* create(float value);
  static CCBValue* create(bool value);
  static CCBValue* create(unsigned char value);
  // A null string is stored as the empty one.
  static CCBValue* create(const char* value);

  int getType() const { return m_nType; }
  int getIntValue() const;
  float getFloatValue() const;
  // True only when the stored integer is 1.
  bool getBoolValue() const;
  unsigned char getByteValue() const;
  const char* getStringValue() const { return m_sString.c_str(); }

 private:
  CCBValue() = default;
  static CCBValue* made(CCBValue* value);

  int m_nType = kIntValue;
  // The integer, float, bool or byte, by kind.
  union {
    int nValue;
    float fValue;
  } m_value{0};
  std::string m_sString;
};

// The value of colour properties and colour keyframes.
class ccColor3BWapper : public CCObject {
 public:
  static ccColor3BWapper* create(const ccColor3B& color);
  const ccColor3B& getColor() const { return m_color; }

 private:
  ccColor3B m_color{0, 0, 0};
};

}  // namespace cocos2d::extension
