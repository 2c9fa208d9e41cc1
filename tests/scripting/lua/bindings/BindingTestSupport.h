#pragma once

// Runs Lua snippets against the core module through the real host and reads
// back results and error messages.

#include <string>

#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d::testing {

class BindingTest : public LuaHostTest {
 protected:
  // The message of the error that the chunk (named "test") raises; "<no
  // error>" when it runs through.
  std::string errorOf(const std::string& code) {
    const int top = lua_gettop(L);
    std::string message = "<no error>";
    if (runAsHost(L, code, "=test") != 0) message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<non-string error>";
    lua_settop(L, top);
    return message;
  }

  // The value of a Lua expression as a number; NaN after an error.
  double number(const std::string& expression) {
    const int top = lua_gettop(L);
    double value = 0.0 / 0.0;
    if (runAsHost(L, "return " + expression) == 0 && lua_isnumber(L, -1))
      value = lua_tonumber(L, -1);
    else
      ADD_FAILURE() << "not a number: " << expression << " -> "
                    << (lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_typename(L, lua_type(L, -1)));
    lua_settop(L, top);
    return value;
  }
};

// An error raised by a bound function called from line 1 of the chunk "test":
// the Lua library puts the caller's position in front.
inline std::string positioned(const std::string& message) { return "test:1: " + message; }

// "error in function 'f'." with its argument line, as tolua formats it.
inline std::string argumentError(const std::string& function, int index, const std::string& given,
                                 const std::string& expected) {
  return "error in function '" + function + "'.\n     argument #" + std::to_string(index) + " is '" + given + "'; '" +
         expected + "' expected.\n";
}

}  // namespace cocos2d::testing
