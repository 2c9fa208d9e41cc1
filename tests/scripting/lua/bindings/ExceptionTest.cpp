// A C++ exception that leaves a bound function becomes a Lua error with its
// text; the state goes on working.

#include <string>

#include "tests/scripting/lua/bindings/BindingTestSupport.h"

TOLUA_API int tolua_test_lua_thrower_open(lua_State* tolua_S);

namespace cocos2d::testing {
namespace {

class BoundException : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    tolua_test_lua_thrower_open(L);
    lua_settop(L, 0);
  }
};

TEST_F(BoundException, BecomesALuaErrorWithItsText) {
  struct Case {
    const char* call;
    std::string message;
  };
  const Case cases[] = {
      {"LuaThrower:fail('disk full')", positioned("disk full")},
      {"LuaThrower:fail('')", positioned("")},
      {"LuaThrower:failWithNumber(3)", positioned("unknown C++ exception")},
      // Cut to the buffer the text is copied into.
      {"LuaThrower:failWithLength(2000)", positioned(std::string(511, 'x'))},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.message) << c.call;
}

TEST_F(BoundException, LeavesTheStateUsable) {
  // Many throws in a row: the stack stays as it was and nothing leaks (ASan).
  run(R"(
    caught = 0
    for i = 1, 1000 do
      local ok, message = pcall(LuaThrower.fail, LuaThrower, 'round ' .. i)
      if not ok and message == 'round ' .. i then caught = caught + 1 end
    end)");
  EXPECT_EQ(eval("caught"), "1000");
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(eval("LuaThrower:succeed(41)"), "42");
  EXPECT_EQ(eval("CCNode:create():getTag()"), "-1");
  // The argument check still reports before the function runs.
  EXPECT_EQ(errorOf("LuaThrower:fail()"), positioned(argumentError("fail", 2, "[no object]", "string")));
}

}  // namespace
}  // namespace cocos2d::testing
