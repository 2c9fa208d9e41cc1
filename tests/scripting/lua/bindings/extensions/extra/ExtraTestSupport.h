/*
 * Gives each test a temporary directory and the means to compare script results with those of
 * command line tools. A typical test writes its input with file, gets the expected output from
 * command, passes the same bytes to Lua with setGlobal and reads the answer with bytes. Lua
 * strings travel with their length, so zero bytes survive both ways.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

class ExtraBindingTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/extra-binding-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir + "'").c_str());
    BindingTest::TearDown();
  }

  // The bytes of a Lua expression's string result; "<nil>" for nil.
  std::string bytes(const std::string& expression) {
    const int top = lua_gettop(L);
    std::string value = "<error>";
    if (runAsHost(L, "return " + expression) == 0) {
      size_t size = 0;
      // A boolean or a table has no text and also reads as "<nil>", so tests wrap such results in
      // tostring.
      const char* text = lua_isnil(L, -1) ? nullptr : lua_tolstring(L, -1, &size);
      value = text != nullptr ? std::string(text, size) : "<nil>";
    } else {
      ADD_FAILURE() << "Lua error: " << lua_tostring(L, -1) << "\nin: " << expression;
    }
    lua_settop(L, top);
    return value;
  }

  // Sets a Lua global to exact bytes.
  void setGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
  }

  std::string file(const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Output of a shell command of the test's own, the oracle tools.
  static std::string command(const std::string& line) {
    std::string out;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

 public:
  static std::string hex(const std::string& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // As unsigned char, 0xff gives the indexes 15 and 15; a negative char would index outside
    // digits.
    for (unsigned char c : b) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }

 protected:
  std::string dir;
};

}  // namespace cocos2d::testing
