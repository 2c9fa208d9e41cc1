/*
 * Confirms that the libraries linked into the program can be required and do a small piece of real
 * work. One test calls a function from each library and compares the text of its answer; the other
 * inspects the loaders in package.preload and then requires a socket module with the search paths
 * emptied.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using PreloadedModules = testing::LuaHostTest;

TEST_F(PreloadedModules, TheLinkedLibrariesWork) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  // The null in the JSON array keeps its place, so 3.5 is still found at index 3. The URL is
  // merely parsed; no connection is opened.
  for (auto [expression, expected] : {
           Case{"require('cjson').encode({1, 2, 'x'})", "[1,2,\"x\"]"},
           {"require('cjson').decode('{\"a\":[true,null,3.5]}').a[3]", "3.5"},
           {"type(require('lfs').currentdir())", "string"},
           {"require('mime').b64('varnowe')", "dmFybm93ZQ=="},
           {"require('socket.url').parse('http://example.invalid:8080/a?b=c').port", "8080"},
           {"require('ltn12').source.string('x') ~= nil", "true"},
           {"type(require('socket').gettime())", "number"},
       }) {
    EXPECT_EQ(eval(expression), expected) << expression;
  }
  // 'finish' makes deflate write out the end of its stream, so inflate receives complete data.
  // restored is a global because locals end with the chunk and eval could not see them.
  run("local zlib = require('zlib')\n"
      "local text = string.rep('abc', 100)\n"
      "restored = zlib.inflate()(zlib.deflate()(text, 'finish')) == text");
  EXPECT_EQ(eval("restored"), "true");
}

TEST_F(PreloadedModules, SocketModulesLoadFromPreloadUnderTheirChunkNames) {
  struct Case {
    const char* name;
    const char* chunk;
  };
  // The dot of a module name becomes a slash in its chunk name, as in socket.http and socket/http.
  for (auto [name, chunk] : {Case{"ltn12", "ltn12"},
                             {"mime", "mime"},
                             {"socket.ftp", "socket/ftp"},
                             {"socket.headers", "socket/headers"},
                             {"socket.http", "socket/http"},
                             {"socket.mbox", "socket/mbox"},
                             {"socket.smtp", "socket/smtp"},
                             {"socket.tp", "socket/tp"},
                             {"socket.url", "socket/url"},
                             {"socket", "socket"}}) {
    const std::string preload = std::string("package.preload['") + name + "']";
    // The loader is looked up and inspected without being called, so this check does not load the
    // module.
    EXPECT_EQ(eval("debug.getinfo(" + preload + ", 'S').source"), chunk) << name;
  }
  // Nothing on package.path can serve them: they come from the program itself.
  run("package.path = '' package.cpath = ''");
  // The type is enough here: calling request would need a network.
  EXPECT_EQ(eval("type(require('socket.http').request)"), "function");
}

}  // namespace
}  // namespace cocos2d
