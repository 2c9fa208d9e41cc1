/*
 * Boxes one number, flag, byte or string in a reference-counted object and converts it back on
 * request. Each create overload sets the kind together with the one storage slot that kind uses,
 * and the getters look at the kind to choose between the integer and the float side of the union.
 * A string leaves the integer side at 0. Boxes come back autoreleased, so a caller that keeps one
 * must retain it.
 */
#include "extensions/builder_reader/CCBValue.h"

#include "cocos2dx/base/ccTruncatedInt.h"

namespace cocos2d::extension {

CCBValue* CCBValue::made(CCBValue* value) {
  value->autorelease();
  return value;
}

CCBValue* CCBValue::create(int value) {
  auto* boxed = new CCBValue();
  boxed->m_nType = kIntValue;
  boxed->m_value.nValue = value;
  return made(boxed);
}

CCBValue* CCBValue::create(float value) {
  auto* boxed = new CCBValue();
  boxed->m_nType = kFloatValue;
  boxed->m_value.fValue = value;
  return made(boxed);
}

CCBValue* CCBValue::create(bool value) {
  auto* boxed = new CCBValue();
  boxed->m_nType = kBoolValue;
  boxed->m_value.nValue = value ? 1 : 0;
  return made(boxed);
}

CCBValue* CCBValue::create(unsigned char value) {
  auto* boxed = new CCBValue();
  boxed->m_nType = kUnsignedCharValue;
  boxed->m_value.nValue = value;
  return made(boxed);
}

CCBValue* CCBValue::create(const char* value) {
  auto* boxed = new CCBValue();
  boxed->m_nType = kStringValue;
  boxed->m_sString = value != nullptr ? value : "";
  return made(boxed);
}

int CCBValue::getIntValue() const { return m_nType == kFloatValue ? ccTruncatedInt(m_value.fValue) : m_value.nValue; }

float CCBValue::getFloatValue() const {
  return m_nType == kFloatValue ? m_value.fValue : static_cast<float>(m_value.nValue);
}

// A float box is false even when it holds 1.0f.
bool CCBValue::getBoolValue() const { return m_nType != kFloatValue && m_value.nValue == 1; }

// Keeps the low eight bits of getIntValue, so 300 gives 44 and -1 gives 255.
unsigned char CCBValue::getByteValue() const { return static_cast<unsigned char>(getIntValue() & 0xFF); }

ccColor3BWapper* ccColor3BWapper::create(const ccColor3B& color) {
  auto* wrapper = new ccColor3BWapper();
  wrapper->m_color = color;
  wrapper->autorelease();
  return wrapper;
}

}  // namespace cocos2d::extension
