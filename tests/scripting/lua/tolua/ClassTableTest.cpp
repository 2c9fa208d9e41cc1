/*
 * Tests how tolua presents C++ classes and their objects to Lua. The fixtures register small
 * classes by hand, in the way generated bindings do, and push objects whose class in Lua is given
 * by name, apart from their C++ type: Widget is Panel and Button is Knob. The tests follow lookups
 * through peer tables, classes and bases, replace native methods from Lua and restore them, and
 * check types by name and by number. Objects made with new carry a C++ reference that has to be
 * released or handed to the autorelease pool.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cocos2dx/base/CCObject.h"
#include "scripting/lua/tolua/tolua_additions.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

class Widget : public CCObject {
 public:
  int value = 42;
};

// Adds no members, so whatever a Knob answers beyond its own table comes from its bases.
class Button : public Widget {};

// Fetches the object from argument 1 for the bound functions below. luaL_error leaves by a jump
// and does not return, so callers can use the result without testing it for null.
Widget* self(lua_State* L, const char* function) {
  auto* widget = static_cast<Widget*>(tolua_tousertype(L, 1, nullptr));
  if (widget == nullptr) luaL_error(L, "invalid 'self' in function '%s'", function);
  return widget;
}

int getValue(lua_State* L) {
  lua_pushinteger(L, self(L, "getValue")->value);
  return 1;
}

int getValueField(lua_State* L) { return getValue(L); }

// A setter finds the object in slot 1 and the assigned value in slot 2.
int setValueField(lua_State* L) {
  self(L, "setValue")->value = static_cast<int>(lua_tointeger(L, 2));
  return 0;
}

// A class function: only the Widget class table itself passes the check.
int create(lua_State* L) {
  tolua_Error err;
  // Slot 1 must be the class table and slot 2 must be empty, as in Panel:create(). A refusal
  // records the slot and type in err, from which tolua_error builds the message that a test below
  // compares in full.
  if (!tolua_isusertable(L, 1, "Panel", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
    tolua_error(L, "#ferror in function 'create'.", &err);
    return 0;
  }
  auto* widget = new Widget();
  // Hands the reference from new to the autorelease pool, so a script that creates an object owes
  // no release.
  widget->autorelease();
  CCLuaEngine::defaultEngine()->getLuaStack()->pushObject(widget, "Panel");
  return 1;
}

// Runs when the class itself is called, as Panel(). The class table arrives as the first argument,
// which the answer makes visible.
int callNew(lua_State* L) {
  lua_pushstring(L, lua_istable(L, 1) ? "called with the class" : "called without");
  return 1;
}

int add(lua_State* L) {
  lua_pushinteger(L, self(L, "add")->value + static_cast<Widget*>(tolua_tousertype(L, 2, nullptr))->value);
  return 1;
}

// Registers CCObject, Panel and Knob as a chain of three classes and puts one Panel and one Knob
// into the globals widget and button.
class ClassTables : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    tolua_open(L);
    // The type names are made known first, because the class declarations below refer to them as
    // their own type and as bases.
    for (const char* type : {"CCObject", "Panel", "Knob"}) tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CCObject", "CCObject", "", nullptr);
    tolua_cclass(L, "Panel", "Panel", "CCObject", nullptr);
    // beginmodule leaves the class table on the stack for the registrations that follow, and
    // endmodule takes it off. The pairs must match, or later functions would land in the wrong
    // table.
    tolua_beginmodule(L, "Panel");
    tolua_function(L, "getValue", getValue);
    tolua_function(L, "create", create);
    // Names with a leading dot bind operators: .call answers a call of the class and .add the plus
    // sign.
    tolua_function(L, ".call", callNew);
    tolua_function(L, ".add", add);
    tolua_variable(L, "value", getValueField, setValueField);
    tolua_constant(L, "kDefaultValue", 42);
    tolua_endmodule(L);
    tolua_cclass(L, "Knob", "Knob", "Panel", nullptr);
    tolua_endmodule(L);

    // The fixture keeps the reference from new, so tests can look at the C++ objects directly
    // whatever Lua does with its side.
    widget = new Widget();
    button = new Button();
    stack->pushObject(widget, "Panel");
    lua_setglobal(L, "widget");
    stack->pushObject(button, "Knob");
    lua_setglobal(L, "button");
  }

  void TearDown() override {
    // Gives back the two references made in SetUp.
    widget->release();
    button->release();
    LuaHostTest::TearDown();
  }

  Widget* widget = nullptr;
  Button* button = nullptr;
};

TEST_F(ClassTables, ClassEntriesAreProxiesOverTheClassMetatable) {
  EXPECT_EQ(eval("rawget(Panel, '.isclass')"), "true");
  luaL_getmetatable(L, "Panel");
  lua_getglobal(L, "Panel");
  // The stack now holds the registered metatable, the class table and that table's own metatable.
  // Index -3 is therefore compared with -1, and they must be the same table.
  ASSERT_TRUE(lua_getmetatable(L, -1));
  EXPECT_TRUE(lua_rawequal(L, -1, -3));
  lua_settop(L, 0);
  EXPECT_EQ(eval("Panel.kDefaultValue"), "42");
  EXPECT_EQ(eval("Panel:create():getValue()"), "42");
  EXPECT_EQ(eval("Panel()"), "called with the class");
  // Knob finds create through its base, but the check wants the Panel table itself and names the
  // mismatch.
  EXPECT_EQ(eval("select(2, pcall(Knob.create, Knob))"),
            "error in function 'create'.\n     argument #1 is 'table'; 'Panel' expected.\n");
  // The call operator of Panel is not inherited: Knob has none of its own, so calling it fails.
  EXPECT_EQ(eval("select(2, pcall(Knob))"), "Attempt to call a non-callable object.");
}

TEST_F(ClassTables, ObjectsFindMethodsVariablesOperatorsAndTheirPeer) {
  EXPECT_EQ(eval("button:getValue()"), "42") << "inherited along the bases";
  // value is a bound variable, so the assignment goes through the setter and changes the C++
  // member instead of storing a Lua field.
  run("widget.value = 9");
  EXPECT_EQ(widget->value, 9);
  EXPECT_EQ(eval("widget.value"), "9");
  // widget now holds 9 and button still has its initial 42.
  EXPECT_EQ(eval("widget + button"), "51");
  // A name the class does not bind is stored for this object alone, so widget does not see it.
  run("button.label = 'ok'");
  EXPECT_EQ(eval("button.label"), "ok");
  EXPECT_EQ(eval("widget.label"), "nil");
  // The peer's own index function takes part in the lookup. It answers nil for other names, which
  // lets getValue fall through to the class.
  run("tolua.setpeer(widget, setmetatable({}, {__index = function(t, k) if k == 'anything' then return 'from peer ' .. "
      "k end end}))");
  EXPECT_EQ(eval("widget.anything"), "from peer anything");
  EXPECT_EQ(eval("widget:getValue()"), "9");
}

TEST_F(ClassTables, AFirstOverrideKeepsTheNativeFunctionInBackup) {
  run("Panel.getValue = function(self) return 'script' end");
  EXPECT_EQ(eval("widget:getValue()"), "script");
  // The native function stays reachable after the override. It is called with the object passed by
  // hand, as a plain function value.
  EXPECT_EQ(eval("tolua.getcfunction(Panel, 'getValue')(widget)"), "42");
  run("Panel.getValue = function(self) return 'again' end");
  EXPECT_EQ(eval("tolua.getcfunction(widget, 'getValue')(widget)"), "42") << "later overrides keep the backup";

  // The text that the core module embeds to undo an override.
  run("function tolua.resetcfunction(cls, methodname)\nlocal cfunction = tolua.getcfunction(cls, methodname)\n"
      "if cfunction then\ncls[methodname] = cfunction\nend\nend");
  // Restoring is an ordinary assignment of the saved native function to the class.
  run("tolua.resetcfunction(Panel, 'getValue')");
  EXPECT_EQ(eval("widget:getValue()"), "42");
}

TEST_F(ClassTables, OverridingAnInheritedMethodBacksItUpWhereItLives) {
  run("Knob.getValue = function(self) return 'button' end");
  EXPECT_EQ(eval("button:getValue()"), "button");
  EXPECT_EQ(eval("widget:getValue()"), "42");
  // The native function belongs to Panel, so the backup is kept in Panel's metatable although the
  // assignment was made on Knob.
  EXPECT_EQ(eval("rawget(getmetatable(Panel), '.backup').getValue ~= nil"), "true");
  EXPECT_EQ(eval("tolua.getcfunction(Knob, 'getValue')(button)"), "42");
  run("Knob.newMethod = function() return 'new' end");
  EXPECT_EQ(eval("button.newMethod()"), "new");
  // Counting with '#' tells no result at all from a single nil; a method that was never native
  // gives no result.
  EXPECT_EQ(eval("select('#', tolua.getcfunction(Knob, 'newMethod'))"), "0");
}

TEST_F(ClassTables, AnInheritedMethodFoundOnceStillFollowsOverridesOfItsBase) {
  // This first call gives the lookup a chance to remember where the inherited method was found.
  // The override on the next line must still reach button afterwards.
  EXPECT_EQ(eval("button:getValue()"), "42");
  run("Panel.getValue = function(self) return 'script' end");
  EXPECT_EQ(eval("button:getValue()"), "script");
  EXPECT_EQ(eval("tolua.getcfunction(Knob, 'getValue')(button)"), "42");
  run("tolua.setpeer(button, {getValue = function() return 'peer' end})");
  EXPECT_EQ(eval("button:getValue()"), "peer") << "the peer table still comes first";
  run("tolua.setpeer(button, nil)");
  // Assigning the native function back to the base must show through the derived class as well.
  run("Panel.getValue = tolua.getcfunction(Panel, 'getValue')");
  EXPECT_EQ(eval("button:getValue()"), "42");
  EXPECT_EQ(eval("widget:getValue()"), "42");
}

// The type check as hand-written code calls it (by name) and as the
// generated code does (by number), answering what it found.
int answer(lua_State* L, int passes, const tolua_Error& err) {
  // The index and type are read on failure alone, when the check has filled them in. The joined
  // string is a temporary that lasts until the end of this statement, and lua_pushstring copies it
  // before then.
  lua_pushstring(L, passes ? "yes" : ("no #" + std::to_string(err.index) + " " + err.type).c_str());
  return 1;
}

int checkType(lua_State* L) {
  tolua_Error err{};
  return answer(L, tolua_isusertype(L, 1, lua_tostring(L, 2), 0, &err), err);
}

// The number is looked up from the name on each call, so both checks can be driven by the same
// table of cases.
int checkTypeById(lua_State* L) {
  tolua_Error err{};
  const char* type = lua_tostring(L, 2);
  return answer(L, tolua_isusertype_id(L, 1, type, tolua_class_id(type), 0, &err), err);
}

TEST_F(ClassTables, TypeChecksAnswerTheSameOnEveryCall) {
  lua_register(L, "checkTypeByName", checkType);
  lua_register(L, "checkTypeById", checkTypeById);
  // Asked twice each: the second answer comes from what the first one learnt.
  const struct {
    const char* value;
    const char* type;
    const char* expected;
  } cases[] = {
      {"button", "Knob", "yes"},
      {"button", "Panel", "yes"},
      {"button", "CCObject", "yes"},
      {"widget", "Panel", "yes"},
      {"widget", "Knob", "no #1 Knob"},
      {"button", "const Panel", "yes"},
      {"nil", "Knob", "yes"},
      {"1", "Panel", "no #1 Panel"},
      {"'Panel'", "Panel", "no #1 Panel"},
      {"Panel", "Panel", "no #1 Panel"},
  };
  // Ten cases, two rounds and two checks give 40 answers. nil passes as a missing object of any
  // class asked for here, a const type accepts the plain object, and the class table is refused
  // because it is not an object.
  for (const char* check : {"checkTypeByName", "checkTypeById"}) {
    for (int round = 0; round < 2; ++round) {
      for (const auto& c : cases) {
        EXPECT_EQ(eval(std::string(check) + "(" + c.value + ", '" + c.type + "')"), c.expected)
            << check << ": " << c.value << " as " << c.type << ", round " << round;
      }
    }
  }
}

// An object first pushed as its base and later as its own class passes the
// checks of the class it has now, however often the base was checked before.
TEST_F(ClassTables, ATypeCheckFollowsTheObjectToItsMoreDerivedClass) {
  lua_register(L, "checkTypeById", checkTypeById);
  // Created with a reference of its own, which the test holds until its last line.
  auto* later = new Button();
  stack->pushObject(later, "Panel");
  lua_setglobal(L, "later");
  EXPECT_EQ(eval("checkTypeById(later, 'Panel')"), "yes");
  EXPECT_EQ(eval("checkTypeById(later, 'Knob')"), "no #1 Knob");
  // Pushing the same C++ object again changes the Lua object that the global already refers to, so
  // the new stack slot can be dropped at once.
  stack->pushObject(later, "Knob");
  lua_pop(L, 1);
  EXPECT_EQ(eval("checkTypeById(later, 'Knob')"), "yes");
  EXPECT_EQ(eval("checkTypeById(later, 'Panel')"), "yes");
  // The Lua side is dropped and collected first, while the C++ object is still held; the release
  // then gives up the test's own reference.
  run("later = nil");
  lua_gc(L, LUA_GCCOLLECT, 0);
  later->release();
}

// Any other userdata of the same size is not taken for an object.
TEST_F(ClassTables, AForeignUserdataOfTheSameSizeFailsTheCheck) {
  lua_register(L, "checkTypeById", checkTypeById);
  // Three pointers' worth of bytes matches the size but not the content. The check must refuse it
  // without following the filler bytes as pointers.
  void* bytes = lua_newuserdata(L, 3 * sizeof(void*));
  std::memset(bytes, 0xAB, 3 * sizeof(void*));
  lua_setglobal(L, "foreign");
  EXPECT_EQ(eval("checkTypeById(foreign, 'Panel')"), "no #1 Panel");
}

// Classes without accessors, whose objects without a peer table find their
// methods without the index event.
int getName(lua_State* L) {
  // Called for its error on a missing object; the result is not needed.
  self(L, "getName");
  lua_pushstring(L, "native");
  return 1;
}

int getKind(lua_State* L) {
  self(L, "getKind");
  lua_pushstring(L, "thumb");
  return 1;
}

// Registers Slider and its derived class Thumb with functions but no variables, so the tests can
// also see what changes when a variable is added later.
class PlainClasses : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    for (const char* type : {"Slider", "Thumb"}) tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Slider", "Slider", "CCObject", nullptr);
    tolua_beginmodule(L, "Slider");
    tolua_function(L, "getName", getName);
    tolua_endmodule(L);
    tolua_cclass(L, "Thumb", "Thumb", "Slider", nullptr);
    tolua_beginmodule(L, "Thumb");
    tolua_function(L, "getKind", getKind);
    tolua_endmodule(L);
    tolua_endmodule(L);
  }

  // A new object under the global name, pushed as the class.
  void push(const char* name, const char* type) {
    // The C++ object is a Button whatever class is asked for; type decides how Lua sees it. The
    // autorelease pool takes over the reference from new.
    auto* object = new Button();
    object->autorelease();
    stack->pushObject(object, type);
    lua_setglobal(L, name);
  }
};

TEST_F(PlainClasses, PeerTablesComeFirstAndObjectsKeepTheirClass) {
  const struct {
    const char* script;
    const char* expression;
    const char* expected;
  } cases[] = {
      {"", "thumb:getName() .. thumb:getKind()", "nativethumb"},
      {"thumb.getName = function() return 'field' end", "thumb:getName() .. other:getName()", "fieldnative"},
      {"tolua.setpeer(slider, {getName = function() return 'peer' end})", "slider:getName()", "peer"},
      {"tolua.setpeer(slider, {getName = 1}) tolua.setpeer(slider, nil)", "slider:getName()", "native"},
      {"thumb.extra = 1", "getmetatable(thumb) == getmetatable(other) and getmetatable(thumb) == getmetatable(Thumb)",
       "true"},
      {"slider.extra = 1", "tolua.type(slider) .. ' ' .. tolua.type(other)", "Slider Thumb"},
      {"slider.extra = 1", "slider.missing == nil and slider[1] == nil", "true"},
      {"thumb.extra = 1 Slider.getName = function() return 'class' end", "thumb:getName() .. other:getName()",
       "classclass"},
  };
  // New objects replace the three globals in each round, so peer tables do not carry over. Changes
  // to a class do, which is why the case that overrides Slider.getName must stay last.
  for (const auto& c : cases) {
    push("slider", "Slider");
    push("thumb", "Thumb");
    push("other", "Thumb");
    run(c.script);
    EXPECT_EQ(eval(c.expression), c.expected) << c.script;
  }
}

// The object keeps its peer table when it is pushed again as a more derived
// class, and a class that gains an accessor after its objects were pushed
// answers it.
TEST_F(PlainClasses, UpgradesAndLaterAccessorsKeepWorking) {
  auto* object = new Button();
  object->value = 7;
  stack->pushObject(object, "Slider");
  lua_setglobal(L, "thumb");
  run("thumb.label = 'kept'");
  // As a Slider the object cannot see getKind, which belongs to Thumb.
  EXPECT_EQ(eval("thumb.getKind"), "nil");
  // The second push upgrades the existing Lua object in place. Its label must survive next to the
  // newly visible method.
  stack->pushObject(object, "Thumb");
  lua_pop(L, 1);
  EXPECT_EQ(eval("thumb.label .. thumb:getKind() .. tolua.type(thumb)"), "keptthumbThumb");

  push("plain", "Thumb");
  // Opens the global module and then Slider again to add a variable to a class whose objects
  // already exist. plain has no peer table and thumb has one, so both kinds of lookup are covered.
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, "Slider");
  tolua_variable(L, "value", getValueField, setValueField);
  tolua_endmodule(L);
  tolua_endmodule(L);
  lua_settop(L, 0);
  // thumb reads the 7 set above and plain the initial 42; joined with the method's answer they
  // give 742native.
  EXPECT_EQ(eval("thumb.value .. plain.value .. plain:getName()"), "742native");
  // The Lua object goes before the test's reference, so the collector never meets it after the C++
  // object has lost its last owner here.
  run("thumb = nil");
  lua_gc(L, LUA_GCCOLLECT, 0);
  object->release();
}

}  // namespace
}  // namespace cocos2d
