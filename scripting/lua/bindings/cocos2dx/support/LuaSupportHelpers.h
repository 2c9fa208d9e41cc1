/*
 * Puts a null check on the key in front of the typed reads and writes of CCUserDefault, so that a
 * null key never reaches the engine; the getters also supply a fallback value when the caller
 * leaves it off.
 */
#pragma once

// User-default operations as scripts reach them: a nil key reads the default
// and writes nothing. Each helper is named after its Lua method, which the
// self error names.

#include <string>

#include "cocos2dx/support/CCUserDefault.h"

namespace cocos2d::lua_support {

inline bool getBoolForKey(CCUserDefault* self, const char* key, bool value = false) {
  return key ? self->getBoolForKey(key, value) : value;
}
inline int getIntegerForKey(CCUserDefault* self, const char* key, int value = 0) {
  return key ? self->getIntegerForKey(key, value) : value;
}
inline float getFloatForKey(CCUserDefault* self, const char* key, float value = 0) {
  return key ? self->getFloatForKey(key, value) : value;
}
inline double getDoubleForKey(CCUserDefault* self, const char* key, double value = 0) {
  return key ? self->getDoubleForKey(key, value) : value;
}
inline std::string getStringForKey(CCUserDefault* self, const char* key, const char* value = "") {
  // A std::string may not be built from a null pointer, so a null fallback is replaced first. This
  // happens before the key is tested because both outcomes below return or pass on this string.
  const std::string fallback = value ? value : "";
  return key ? self->getStringForKey(key, fallback) : fallback;
}
inline void setBoolForKey(CCUserDefault* self, const char* key, bool value) {
  if (key) self->setBoolForKey(key, value);
}
inline void setIntegerForKey(CCUserDefault* self, const char* key, int value) {
  if (key) self->setIntegerForKey(key, value);
}
inline void setFloatForKey(CCUserDefault* self, const char* key, float value) {
  if (key) self->setFloatForKey(key, value);
}
inline void setDoubleForKey(CCUserDefault* self, const char* key, double value) {
  if (key) self->setDoubleForKey(key, value);
}
inline void setStringForKey(CCUserDefault* self, const char* key, const char* value) {
  // A null value does not skip the write as a null key does: the key is still set, to the literal
  // given here.
  if (key) self->setStringForKey(key, value ? value : "");
}

}  // namespace cocos2d::lua_support
