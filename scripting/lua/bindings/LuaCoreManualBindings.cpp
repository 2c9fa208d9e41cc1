/*
 * Replaces or adds a few methods on classes that already have metatables in the Lua registry.
 * Small form structs describe each setter by its classes, error texts and engine call, and one
 * template, valueOrNumbers, uses them to accept either two numbers or a single value object.
 * Registration wraps each function in luaGuarded and stores it by class name, so the core
 * registration has to run first. Errors are raised through tolua_error, which leaves the function
 * by way of Lua's error handling.
 */
#include "scripting/lua/bindings/LuaCoreManualBindings.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {

namespace {

// The value-or-numbers functions: the class of self, the value type and how
// to make it of two numbers, and the engine setter.
struct AnchorPoint {
  using Self = CCNode;
  using Value = CCPoint;
  static constexpr const char* kClass = "CCNode";
  static constexpr const char* kValueType = "CCPoint";
  static constexpr const char* kArgumentError = "#ferror in function 'setAnchorPoint'.";
  static constexpr const char* kSelfError = "invalid 'self' in function 'setAnchorPoint'";
  static void apply(Self* self, const Value& value) { self->setAnchorPoint(value); }
};

struct ContentSize {
  using Self = CCNode;
  using Value = CCSize;
  static constexpr const char* kClass = "CCNode";
  // The const form admits both const and plain CCSize objects, because tolua records a plain type
  // as also being its const one.
  static constexpr const char* kValueType = "const CCSize";
  static constexpr const char* kArgumentError = "#ferror in function 'setContentSize'.";
  static constexpr const char* kSelfError = "invalid 'self' in function 'setContentSize'";
  static void apply(Self* self, const Value& value) { self->setContentSize(value); }
};

template <typename Action, const char* name>
struct GridPosition {
  using Self = Action;
  using Value = CCPoint;
  static constexpr const char* kClass = name;
  static constexpr const char* kValueType = "CCPoint";
  static constexpr const char* kArgumentError = "#ferror in function 'setPosition'.";
  static constexpr const char* kSelfError = "invalid 'self' in function 'setPosition'";
  static void apply(Self* self, const Value& value) { self->setPosition(value); }
};

// The class names are named arrays because a string literal cannot itself be a template argument;
// GridPosition needs an object with a fixed address.
constexpr char kLens3D[] = "CCLens3D";
constexpr char kRipple3D[] = "CCRipple3D";
constexpr char kTwirl[] = "CCTwirl";

template <typename Form>
int valueOrNumbers(lua_State* L) {
  tolua_Error error;
  typename Form::Value value;
  // The number form needs exactly self and two numbers, so a fourth argument rules it out. The
  // value form tests for nil separately, because tolua_isusertype accepts nil.
  if (tolua_isnoobj(L, 4, &error) && tolua_isnumber(L, 2, 0, &error) && tolua_isnumber(L, 3, 0, &error) &&
      tolua_isusertype(L, 1, Form::kClass, 0, &error)) {
    value =
        typename Form::Value(luaNumberTo<float>(tolua_tonumber(L, 2, 0)), luaNumberTo<float>(tolua_tonumber(L, 3, 0)));
  } else if (tolua_isusertype(L, 1, Form::kClass, 0, &error) && !tolua_isvaluenil(L, 2, &error) &&
             tolua_isusertype(L, 2, Form::kValueType, 0, &error) && tolua_isnoobj(L, 3, &error)) {
    value = *static_cast<typename Form::Value*>(luaValueArgument(L, 2));
  } else {
    // The error holds the last failed check. For (node, 1, "x") that is the value form's, so the
    // message asks for a CCPoint at argument 2.
    tolua_error(L, Form::kArgumentError, &error);
    return 0;
  }
  auto* self = static_cast<typename Form::Self*>(tolua_tousertype(L, 1, nullptr));
  // A nil self passes the type check above and arrives here as null; tolua_error does not return,
  // so apply is not reached.
  if (self == nullptr) tolua_error(L, Form::kSelfError, nullptr);
  Form::apply(self, value);
  return 0;
}

// Every platform this engine answers for is an iPhone or an iPad; the word
// size of the processor plays no part.
int isIOS64bit(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "CCApplication", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
    tolua_error(L, "#ferror in function 'isIOS64bit'.", &error);
    return 0;
  }
  if (tolua_tousertype(L, 1, nullptr) == nullptr) tolua_error(L, "invalid 'self' in function 'isIOS64bit'", nullptr);
  // Self came from sharedApplication; without an application now it is gone.
  CCApplication* application = CCApplication::sharedApplication();
  if (application == nullptr) {
    ccSayOnceHere("isIOS64bit: the application has ended");
    lua_pushboolean(L, false);
    return 1;
  }
  const TargetPlatform platform = application->getTargetPlatform();
  lua_pushboolean(L, platform == kTargetIphone || platform == kTargetIpad);
  return 1;
}

struct Override {
  const char* field;
  lua_CFunction function;
};

// Stores the functions in the metatable the registry keeps under the class's
// name, without metamethods; nothing when there is none.
void addToClass(lua_State* L, const char* className, std::initializer_list<Override> overrides) {
  lua_pushstring(L, className);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    for (const Override& entry : overrides) {
      lua_pushstring(L, entry.field);
      lua_pushcfunction(L, entry.function);
      // The table sits at -3, below the key and value. A raw store overwrites an existing function
      // of that name without running __newindex.
      lua_rawset(L, -3);
    }
  }
  // Removes the metatable, or the nil found in its place, so the stack is balanced either way.
  lua_pop(L, 1);
}

}  // namespace

int registerCoreManualLuaBindings(lua_State* L) {
  addToClass(L, "CCNode",
             {{"setAnchorPoint", luaGuarded<valueOrNumbers<AnchorPoint>>},
              {"setContentSize", luaGuarded<valueOrNumbers<ContentSize>>}});
  addToClass(L, kLens3D, {{"setPosition", luaGuarded<valueOrNumbers<GridPosition<CCLens3D, kLens3D>>>}});
  addToClass(L, kRipple3D, {{"setPosition", luaGuarded<valueOrNumbers<GridPosition<CCRipple3D, kRipple3D>>>}});
  addToClass(L, kTwirl, {{"setPosition", luaGuarded<valueOrNumbers<GridPosition<CCTwirl, kTwirl>>>}});
  addToClass(L, "CCApplication", {{"isIOS64bit", luaGuarded<isIOS64bit>}});
  return 0;
}

}  // namespace cocos2d
