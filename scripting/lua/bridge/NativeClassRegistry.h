#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scripting/lua/bridge/NativeValue.h"

namespace cocos2d {

// The native classes and class methods that scripts may call through
// CCLuaObjcBridge.callStaticMethod, in place of the platform's class and
// selector lookup. It is an allow-list: what is not registered cannot be called.
//
// A selector names the method as the platform would, one colon per argument
// ("share:" takes one). The result type uses the platform's encodings:
// 'v' nothing, '@' an object, 'c' a char (a boolean in Lua), 'i' an int,
// 'f' a float. A method may throw; the bridge answers that as a failed call.
class NativeClassRegistry {
 public:
  typedef std::function<NativeValue(const NativeValue::Array& arguments)> Method;

  struct Entry {
    char resultType;
    Method call;
  };

  static NativeClassRegistry& shared();

  // Adds the class when it is new; a method added again replaces the old one.
  void addMethod(const std::string& className, const std::string& selector, char resultType, Method method);
  void addClass(const std::string& className);
  void removeClass(const std::string& className);

  bool hasClass(const std::string& className) const;
  // Null when the class or the method is not registered.
  const Entry* findMethod(const std::string& className, const std::string& selector) const;

 private:
  std::map<std::string, std::map<std::string, Entry>> m_classes;
};

}  // namespace cocos2d
