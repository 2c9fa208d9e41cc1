/*
 * Keeps a process-wide map from class name to selector to Entry, which the bridge searches before
 * each call. Registration writes the map through shared(), and lookups return pointers into it
 * instead of copies.
 */
#include "scripting/lua/bridge/NativeClassRegistry.h"

#include <utility>

namespace cocos2d {

NativeClassRegistry& NativeClassRegistry::shared() {
  static auto* registry = new NativeClassRegistry();
  return *registry;
}

void NativeClassRegistry::addMethod(const std::string& className, const std::string& selector, char resultType,
                                    Method method) {
  // The inner operator[] overwrites an existing Entry in place, so a pointer obtained earlier from
  // findMethod then sees the new method.
  m_classes[className][selector] = Entry{resultType, std::move(method)};
}

void NativeClassRegistry::addClass(const std::string& className) { m_classes[className]; }

void NativeClassRegistry::removeClass(const std::string& className) { m_classes.erase(className); }

bool NativeClassRegistry::hasClass(const std::string& className) const { return m_classes.count(className) != 0; }

const NativeClassRegistry::Entry* NativeClassRegistry::findMethod(const std::string& className,
                                                                  const std::string& selector) const {
  auto found = m_classes.find(className);
  if (found == m_classes.end()) return nullptr;
  auto method = found->second.find(selector);
  // Other insertions leave this pointer valid, but removeClass on its class makes it dangle.
  return method != found->second.end() ? &method->second : nullptr;
}

}  // namespace cocos2d
