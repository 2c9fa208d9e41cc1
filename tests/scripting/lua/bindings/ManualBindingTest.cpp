// The hand-written functions: points and sizes as two numbers or a value, and
// the platform test of the application.

#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaCoreManualBindings.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

extern "C" {
#include <lualib.h>
}

namespace cocos2d::testing {
namespace {

// Exercises the hand-written Lua functions by running short scripts in the state L and checking
// the outcome from both sides, in C++ on the engine object and in Lua through eval. The scripts
// leave their objects in Lua globals, which the C++ checks fetch again by name. Error cases
// compare the raised text with the one argumentError and positioned build. A second fixture opens
// its own state so that the effect of the registration call can be seen, and a node that records
// its reference count shows how long a bound call holds its object.
class ManualBinding : public BindingTest {
 protected:
  // The cast is unchecked, so T has to be the class the script really stored under that name. The
  // pointer stays usable after the pop because the Lua global still refers to the object.
  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    T* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return object;
  }
};

TEST_F(ManualBinding, AnchorPointAndContentSizeTakeTwoNumbersOrAValue) {
  // Node a takes the two-number form and b the value form, so one set of expectations in the loop
  // proves both forms equal.
  run("a = CCNode:create() b = CCNode:create() a:setAnchorPoint(0.5, 0.25) b:setAnchorPoint(ccp(0.5, 0.25)) "
      "a:setContentSize(100, 50) b:setContentSize(CCSize(100, 50))");
  for (const char* name : {"a", "b"}) {
    CCNode* node = global<CCNode>(name);
    ASSERT_NE(node, nullptr);
    // 0.5 and 0.25 are exact in binary, so plain equality is enough here.
    EXPECT_EQ(node->getAnchorPoint().x, 0.5f) << name;
    EXPECT_EQ(node->getAnchorPoint().y, 0.25f) << name;
    EXPECT_EQ(node->getContentSize().width, 100.0f) << name;
    EXPECT_EQ(node->getContentSize().height, 50.0f) << name;
  }
  // Through a class below the node, whose metatable has no field of its own.
  run("s = CCSprite:create() s:setAnchorPoint(1, 0) s:setContentSize('8', 4.5)");
  // The text '8' passes as a number, by Lua's usual conversion, and the fraction of 4.5 is kept.
  EXPECT_EQ(eval("s:getAnchorPoint().x .. ' ' .. s:getContentSize().width .. 'x' .. s:getContentSize().height"),
            "1 8x4.5");
}

TEST_F(ManualBinding, WrongFormsRaiseTheTextsOfTheValueForm) {
  run("n = CCNode:create()");
  struct Case {
    const char* call;
    std::string message;
  };
  // Indexes in the messages count the object as 1, so the first written argument is 2. Calls that
  // are not exactly two numbers fall through to the value form: setAnchorPoint(1, 2, 3) complains
  // that argument 2 is no CCPoint, not that there is one number too many. With a dot instead of a
  // colon, as in n.setContentSize(1, 2), the 1 lands in the object's place and index 1 is
  // reported.
  for (const Case& c : {
           Case{"n:setAnchorPoint(1)", argumentError("setAnchorPoint", 2, "number", "CCPoint")},
           {"n:setAnchorPoint(1, 2, 3)", argumentError("setAnchorPoint", 2, "number", "CCPoint")},
           {"n:setAnchorPoint(ccp(1, 2), 3)", argumentError("setAnchorPoint", 3, "number", "[no object]")},
           {"n:setAnchorPoint(nil)", argumentError("setAnchorPoint", 2, "nil", "value")},
           {"n:setAnchorPoint()", argumentError("setAnchorPoint", 2, "[no object]", "CCPoint")},
           {"n:setContentSize(1)", argumentError("setContentSize", 2, "number", "const CCSize")},
           {"n.setContentSize(1, 2)", argumentError("setContentSize", 1, "number", "CCNode")},
           {"CCLayer:create():setAnchorPoint('x', 1)", argumentError("setAnchorPoint", 2, "string", "CCPoint")},
       })
    EXPECT_EQ(errorOf(c.call), positioned(c.message)) << c.call;
  // A nil object gets past the type check and is refused afterwards, with a text that carries no
  // index.
  EXPECT_EQ(errorOf("CCNode.setAnchorPoint(nil, 1, 2)"), positioned("invalid 'self' in function 'setAnchorPoint'"));
  EXPECT_EQ(errorOf("CCNode.setContentSize(nil, CCSize(1, 2))"),
            positioned("invalid 'self' in function 'setContentSize'"));
  EXPECT_EQ(eval("n:getAnchorPoint().x .. ' ' .. n:getContentSize().width"), "0 0") << "nothing changed";
}

TEST_F(ManualBinding, GridActionsTakeAPositionOfTwoNumbersOrAPoint) {
  // All three start at (0, 0), so the coordinates read below can come from setPosition alone.
  run("lens = CCLens3D:create(1, CCSize(4, 4), ccp(0, 0), 10) "
      "ripple = CCRipple3D:create(1, CCSize(4, 4), ccp(0, 0), 10, 2, 1) "
      "twirl = CCTwirl:create(1, CCSize(4, 4), ccp(0, 0), 2, 1) "
      "lens:setPosition(3, 4) ripple:setPosition(ccp(5, 6)) twirl:setPosition(7.5, '8')");
  EXPECT_EQ(global<CCLens3D>("lens")->getPosition().x, 3.0f);
  EXPECT_EQ(global<CCLens3D>("lens")->getPosition().y, 4.0f);
  EXPECT_EQ(global<CCRipple3D>("ripple")->getPosition().x, 5.0f);
  EXPECT_EQ(global<CCRipple3D>("ripple")->getPosition().y, 6.0f);
  EXPECT_EQ(global<CCTwirl>("twirl")->getPosition().x, 7.5f);
  EXPECT_EQ(global<CCTwirl>("twirl")->getPosition().y, 8.0f);
  EXPECT_EQ(errorOf("lens:setPosition(1)"), positioned(argumentError("setPosition", 2, "number", "CCPoint")));
  // A twirl is refused as a ripple although both take the same call: the check goes by class, not
  // by having a position.
  EXPECT_EQ(errorOf("ripple.setPosition(twirl, 1, 2)"),
            positioned(argumentError("setPosition", 1, "CCTwirl", "CCRipple3D")));
  EXPECT_EQ(errorOf("CCTwirl.setPosition(nil, ccp(1, 2))"), positioned("invalid 'self' in function 'setPosition'"));
}

// A state with the core module only, as before the hand-written registration.
class ManualRegistration : public ::testing::Test {
 protected:
  // registerCoreManualLuaBindings is left out on purpose here; the test calls it itself after
  // looking at the state without it.
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    registerCoreLuaBindings(L);
  }
  void TearDown() override { lua_close(L); }

  // Looks the class up in the registry by name. A class that is not there reads as nil and answers
  // false, and both paths leave the stack as they found it.
  bool hasField(const char* className, const char* field) {
    luaL_getmetatable(L, className);
    bool present = false;
    if (lua_istable(L, -1)) {
      lua_pushstring(L, field);
      // A raw read sees the class's own table and skips metamethods, so a function inherited from
      // a base class does not count as present.
      lua_rawget(L, -2);
      present = lua_iscfunction(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return present;
  }

  lua_State* L = nullptr;
};

TEST_F(ManualRegistration, AddsTheFieldsAndSkipsAClassWithoutMetatable) {
  for (const char* className : {"CCLens3D", "CCRipple3D", "CCTwirl"})
    EXPECT_FALSE(hasField(className, "setPosition")) << className;
  EXPECT_FALSE(hasField("CCApplication", "isIOS64bit"));
  // Without the node's metatable the other classes still get theirs.
  lua_pushstring(L, "CCNode");
  // Storing nil under a registry key removes it, which makes CCNode look like a class that was not
  // registered.
  lua_pushnil(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  // Taken before the call to show that registration leaves nothing behind on the stack, even when
  // it skips a class.
  const int top = lua_gettop(L);
  EXPECT_EQ(registerCoreManualLuaBindings(L), 0);
  EXPECT_EQ(lua_gettop(L), top);
  for (const char* className : {"CCLens3D", "CCRipple3D", "CCTwirl"})
    EXPECT_TRUE(hasField(className, "setPosition")) << className;
  EXPECT_TRUE(hasField("CCApplication", "isIOS64bit"));
}

// A node that notes its reference count while it is resized or moved.
class CountingNode : public CCNode {
 public:
  using CCNode::setPosition;
  void setContentSize(const CCSize& size) override {
    counted = retainCount();
    CCNode::setContentSize(size);
  }
  void setPosition(float x, float y) override {
    counted = retainCount();
    CCNode::setPosition(x, y);
  }
  // Zero means that neither override ran, since a live object counts at least 1.
  unsigned int counted = 0;
};

// A bound call holds its object while it runs: a hand-written one holds what
// is at index 1 when that is a live engine object, a generated method its
// self once its checks passed. Whatever else a call is given as its object,
// it holds nothing (a wrong hold of a plain value would write past it).
TEST_F(ManualBinding, ACallHoldsOnlyALiveEngineObjectAndOnlyWhileItRuns) {
  // The test owns the one reference that new gives. Pushing the node to Lua adds none, as the
  // count of 1 after each call shows.
  auto* node = new CountingNode();
  node->init();
  luaPushEngineObject(L, node, "CCNode");
  lua_setglobal(L, "n");
  for (const char* call : {"n:setContentSize(1, 2)", "n:setPosition(1, 2)"}) {
    // Cleared so that the value of the previous call cannot satisfy the check.
    node->counted = 0;
    run(call);
    // One reference is the test's and one is the call's.
    EXPECT_EQ(node->counted, 2u) << call << ": held while it ran";
    EXPECT_EQ(node->retainCount(), 1u) << call << ": let go as it returned";
  }
  EXPECT_EQ(eval("n:retainCount()"), "1") << "the readers of the count hold nothing";

  run("dead = CCNode:create()");
  // The pool has the last reference to the new node, so popping it destroys the node while the Lua
  // global still names it. The push gives later calls a pool again.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  for (const char* self : {"ccp(1, 2)", "CCNode", "nil", "dead", "{}"}) {
    // The wording differs with the kind of object, so it is enough that the error names the
    // function.
    EXPECT_NE(errorOf(std::string("CCNode.setAnchorPoint(") + self + ", 1, 2)").find("setAnchorPoint"),
              std::string::npos)
        << self;
  }
  // Userdata that no push made: a light one, and a full one of a box's size.
  char plain[8] = {};
  // The block has a box's size and pointers but no metatable, so size alone must not make it pass
  // for an engine object.
  void* block = lua_newuserdata(L, sizeof(tolua_ObjectBox));
  *static_cast<tolua_ObjectBox*>(block) = {plain, nullptr, plain};
  lua_setglobal(L, "foreign");
  lua_pushlightuserdata(L, plain);
  lua_setglobal(L, "light");
  for (const char* self : {"foreign", "light"}) {
    EXPECT_NE(errorOf(std::string("CCNode.setAnchorPoint(") + self + ", 1, 2)").find("setAnchorPoint"),
              std::string::npos)
        << self;
  }
  // The script's names go before the release below destroys the node.
  run("n = nil foreign = nil light = nil");
  node->release();
}

class TestApplication : public CCApplication {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

TEST_F(ManualBinding, IsIOS64bitAnswersTrueOnPhoneAndPad) {
  // Scripts reach this object through sharedApplication(), so it has to live as long as the calls
  // below.
  TestApplication application;
  for (const char* idiom : {"phone", "pad"}) {
    HostSettings::shared().set("device.idiom", idiom);
    EXPECT_EQ(eval("CCApplication:sharedApplication():getTargetPlatform()"), std::string(idiom) == "pad" ? "5" : "4");
    EXPECT_EQ(eval("CCApplication:sharedApplication():isIOS64bit()"), "true") << idiom;
  }
  // The settings are shared by the whole process; left alone, the last idiom, pad, would reach
  // later tests.
  HostSettings::shared().clear();
  EXPECT_EQ(errorOf("CCApplication:sharedApplication():isIOS64bit(1)"),
            positioned(argumentError("isIOS64bit", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCApplication.isIOS64bit(1)"),
            positioned(argumentError("isIOS64bit", 1, "number", "CCApplication")));
  EXPECT_EQ(errorOf("CCApplication.isIOS64bit(nil)"), positioned("invalid 'self' in function 'isIOS64bit'"));
}

}  // namespace
}  // namespace cocos2d::testing
