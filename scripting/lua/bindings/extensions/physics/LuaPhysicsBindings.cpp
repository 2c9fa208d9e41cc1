// The physics unit: the registrations generated from physics.pkg, preceded by
// the unit's declared types and followed by the Lua-table vertex forms, which
// read the vertex table from the state that calls them (a coroutine's too).

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <string>
#include <typeinfo>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCPointArray.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsCollisionEvent.h"
#include "extensions/physics/CCPhysicsDebugNode.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/extensions/physics/LuaPhysicsBindings.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

// Fills the physics class tables from the generated unit, then swaps two of the generated
// functions for forms that take a plain Lua table of vertices. Each form tests its arguments
// without raising an error and, when they do not fit, passes the untouched stack to the generated
// function it replaced, held in a file-level pointer. The order is therefore fixed: types are
// declared first, the generated unit is opened next, and only then can replaceRegistered find the
// functions to save. The stack is left at the height it had on entry.
TOLUA_API int tolua_extensions_physics_physics_open(lua_State* tolua_S);

namespace cocos2d {

namespace {

// The generated point-array forms, which the table forms fall back to; the
// same functions in every state.
lua_CFunction g_createPolygonBodyFromArray = nullptr;
lua_CFunction g_addPolygonShapeFromArray = nullptr;

// Nil is refused on its own, so a nil in the vertex position goes to the generated form instead of
// the table path.
bool isVertexTable(lua_State* L, int index, tolua_Error* error) {
  return !tolua_isvaluenil(L, index, error) && toluafix_check_table(L, index, "LUA_TABLE", 0, error);
}

// An argument the script left out reads as 0, the default given to tolua_tonumber; the optional
// trailing numbers rely on this.
float floatArgument(lua_State* L, int index) { return luaNumberTo<float>(tolua_tonumber(L, index, 0)); }

int worldCreatePolygonBody(lua_State* L) {
  tolua_Error error;
  // Arguments 4 and 5 may be missing (their flag is 1) and a sixth is refused, so a call with
  // self, a number and a table passes. No check changes the stack, so the generated form sees the
  // same arguments and reports what is wrong with them.
  if (!tolua_isnoobj(L, 6, &error) || !tolua_isnumber(L, 2, 0, &error) || !isVertexTable(L, 3, &error) ||
      !tolua_isnumber(L, 4, 1, &error) || !tolua_isnumber(L, 5, 1, &error) ||
      !tolua_isusertype(L, 1, "CCPhysicsWorld", 0, &error))
    return g_createPolygonBodyFromArray(L);
  auto* self = static_cast<CCPhysicsWorld*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) tolua_error(L, "invalid 'self' in function 'createPolygonBody'", nullptr);
  // The table goes over as the state and its stack index, not as converted points, so it must
  // still stand at index 3 when the world reads it.
  CCPhysicsBody* body = self->createPolygonBody(floatArgument(L, 2), L, 3, floatArgument(L, 4), floatArgument(L, 5));
  luaPushPointer(L, body, "CCPhysicsBody");
  return 1;
}

// Works as worldCreatePolygonBody does, with each index one lower because no number precedes the
// table: vertices at 2, optional numbers at 3 and 4, nothing at 5.
int bodyAddPolygonShape(lua_State* L) {
  tolua_Error error;
  if (!tolua_isnoobj(L, 5, &error) || !isVertexTable(L, 2, &error) || !tolua_isnumber(L, 3, 1, &error) ||
      !tolua_isnumber(L, 4, 1, &error) || !tolua_isusertype(L, 1, "CCPhysicsBody", 0, &error))
    return g_addPolygonShapeFromArray(L);
  auto* self = static_cast<CCPhysicsBody*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) tolua_error(L, "invalid 'self' in function 'addPolygonShape'", nullptr);
  CCPhysicsShape* shape = self->addPolygonShape(L, 2, floatArgument(L, 3), floatArgument(L, 4));
  luaPushPointer(L, shape, "CCPhysicsShape");
  return 1;
}

// Registers form under the name in place of the generated function, which it
// reaches through previous.
void replaceRegistered(lua_State* L, const char* type, const char* name, lua_CFunction form, lua_CFunction* previous) {
  // The raw read sees only the class's own entry, so the generated function must already be
  // registered under this very type. It has to be saved before form is written: read afterwards,
  // previous would hold form itself, and the fallback would call itself without end.
  luaL_getmetatable(L, type);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  *previous = lua_tocfunction(L, -1);
  lua_pop(L, 2);
  tolua_module(L, nullptr, 0);
  // tolua_beginmodule looks a name up in the table on top of the stack, so the global module is
  // entered before the class, and each begin needs its own end.
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, type);
  tolua_function(L, name, form);
  tolua_endmodule(L);
  tolua_endmodule(L);
}

}  // namespace

void registerPhysicsLuaBindings(lua_State* L) {
  const int top = lua_gettop(L);
  const LuaBindingType types[] = {
      {"CCPivotJoint", typeid(CCPivotJoint).name()},
      {"CCPinJoint", typeid(CCPinJoint).name()},
      {"CCPhysicsVector", typeid(CCPhysicsVector).name()},
      {"CCPhysicsDebugNode", typeid(CCPhysicsDebugNode).name()},
      {"CCNode", typeid(CCNode).name()},
      {"CCArray", typeid(CCArray).name()},
      {"CCPoint", typeid(CCPoint).name()},
      {"CCDampedSpringJoint", typeid(CCDampedSpringJoint).name()},
      {"CCPhysicsWorld", typeid(CCPhysicsWorld).name()},
      {"CCPointArray", typeid(CCPointArray).name()},
      {"CCGrooveJoint", typeid(CCGrooveJoint).name()},
      {"CCPhysicsCollisionEvent", typeid(CCPhysicsCollisionEvent).name()},
      {"CCJoint", typeid(CCJoint).name()},
      {"CCPhysicsBody", typeid(CCPhysicsBody).name()},
      {"cpConstraint", typeid(cpConstraint).name()},
      {"CCObject", typeid(CCObject).name()},
      {"CCSlideJoint", typeid(CCSlideJoint).name()},
      {"CCPhysicsShape", typeid(CCPhysicsShape).name()},
  };
  luaRegisterBindingTypes(L, types, std::size(types));
  tolua_extensions_physics_physics_open(L);
  // Opening the unit has just written the generated functions again, so the pointers saved here
  // are the generated ones even if registration runs more than once.
  replaceRegistered(L, "CCPhysicsWorld", "createPolygonBody", luaGuarded<worldCreatePolygonBody>,
                    &g_createPolygonBodyFromArray);
  replaceRegistered(L, "CCPhysicsBody", "addPolygonShape", luaGuarded<bodyAddPolygonShape>,
                    &g_addPolygonShapeFromArray);
  lua_settop(L, top);
}

int openPhysicsLuaBindings(lua_State* L) {
  registerPhysicsLuaBindings(L);
  return 1;
}

}  // namespace cocos2d
