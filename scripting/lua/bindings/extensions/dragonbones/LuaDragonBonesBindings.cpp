// The dragonBones unit: its declared types, the registrations generated from
// dragonbones.pkg, and the functions that need more than a call.

#include "scripting/lua/bindings/extensions/dragonbones/LuaDragonBonesBindings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/animation/TimelineState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/engine/CCDBAtlasNode.h"
#include "extensions/dragonbones/engine/CCDBFactory.h"
#include "extensions/dragonbones/engine/CCDBNode.h"
#include "extensions/dragonbones/events/Event.h"
#include "extensions/dragonbones/events/EventDispatcher.h"
#include "extensions/dragonbones/manager/CCDBManager.h"
#include "extensions/dragonbones/manager/CCDragonBones.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/engine/CCLuaStack.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

TOLUA_API int tolua_extensions_dragonbones_dragonbones_open(lua_State* tolua_S);

namespace cocos2d {

const float kDragonBonesLuaNaN = [] {
  const std::uint32_t bits = 0xFFFFFFFFu;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}();

namespace {

using namespace dragonBones;

// The Lua types of the dragonBones runtime's own classes; "Frame" and
// "Timeline" are the studio's.
const char* const kOwnTypes[] = {
    "DBTransform",
    "TransformTimeline",
    "IDisplayBridge",
    "CCDragonBones",
    "AnimationData",
    "dragonBones::CCDBNode",
    "CCDBAtlasNode",
    "AnimationEvent",
    "Bone",
    "CCDBFactory",
    "IAnimatable",
    "dragonBones::Object",
    "CCDBManager",
    "Animation",
    "FrameEvent",
    "AnimationState",
    "Event",
    "std::pair<int,Bone*>",
    "EventDispatcher",
    "TimelineState",
    "Object",
    "Armature",
    "DBObject",
    "Slot",
};

// The studio's types whose handle tables the unit's clips share (their Lua
// base): a freed clip's handle is found there.
const char* const kSharedBaseTypes[] = {"Timeline", "Frame"};

const char kOwnTypeSet[] = "varnowe.dragonbones_types";

// The states the unit is open in. A state leaves the list when it closes:
// the marker that openDragonBonesLuaBindings leaves in its registry is its
// oldest finalised userdata, and Lua finalises the newest first, so every
// collector that runs while the state closes still finds it here. Main thread.
std::vector<lua_State*>& openStates() {
  static auto* states = new std::vector<lua_State*>();
  return *states;
}

const char kOpenMarker[] = "varnowe.dragonbones_open";

int stateClosing(lua_State* L) {
  auto** marked = static_cast<lua_State**>(lua_touserdata(L, 1));
  std::vector<lua_State*>& states = openStates();
  if (marked != nullptr) states.erase(std::remove(states.begin(), states.end(), *marked), states.end());
  return 0;
}

void markOpen(lua_State* L) {
  lua_State* main = L;
  if (CCLuaStack* stack = CCLuaStack::stackForState(L)) main = stack->getLuaState();
  std::vector<lua_State*>& states = openStates();
  if (std::find(states.begin(), states.end(), main) != states.end()) return;
  states.push_back(main);
  lua_pushstring(L, kOpenMarker);
  *static_cast<lua_State**>(lua_newuserdata(L, sizeof(lua_State*))) = main;
  lua_newtable(L);
  lua_pushcfunction(L, stateClosing);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// The userdata of the address in the table at index (a "tolua_ubox") now
// holds null, and the table forgets it.
void clearBox(lua_State* L, int table, void* address) {
  if (!lua_istable(L, table)) return;
  lua_pushlightuserdata(L, address);
  lua_rawget(L, table);
  if (lua_isuserdata(L, -1) && !lua_islightuserdata(L, -1)) {
    auto** box = static_cast<void**>(lua_touserdata(L, -1));
    if (*box == address) *box = nullptr;
  }
  lua_pop(L, 1);
  lua_pushlightuserdata(L, address);
  lua_pushnil(L);
  lua_rawset(L, table);
}

// The handles of every open state on an object that the runtime deletes hold
// null from now on, and no collector runs for it.
void forgetRuntimeObject(void* address) {
  for (lua_State* L : openStates()) {
    const int top = lua_gettop(L);
    auto clearBoxesOf = [&](const char* type) {
      luaL_getmetatable(L, type);
      if (lua_istable(L, -1)) {
        tolua_pushubox(L, -1);
        clearBox(L, lua_gettop(L), address);
      }
      lua_settop(L, top);
    };
    for (const char* type : kOwnTypes) clearBoxesOf(type);
    for (const char* type : kSharedBaseTypes) clearBoxesOf(type);
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
    clearBox(L, lua_gettop(L), address);
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, address);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
    lua_settop(L, top);
  }
}

// Only an armature's lists delete what they hold: an object merely pointed at
// an armature is the script's to delete, and so is a listed one the script
// disposed of (it leaves the list as it goes).
bool heldByArmature(const DBObject* object) {
  return object->isListed() && (object->getArmature() != nullptr || object->getParent() != nullptr);
}

// The userdata at index no longer collects its object.
void handOverValue(lua_State* L, void* address) {
  lua_pushstring(L, "tolua_gc");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, address);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

void* heldAddress(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, index));
}

// Upvalues: the generated function, the index of the argument it takes over
// and whether that argument is an armature (else any display object); once
// the callee owns the object, its userdata no longer collects it. A callee
// that refused it (another owner deletes it) leaves it as it was.
int callHandingOver(lua_State* L) {
  void* given = heldAddress(L, static_cast<int>(lua_tointeger(L, lua_upvalueindex(2))));
  const bool armature = lua_toboolean(L, lua_upvalueindex(3)) != 0;
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  if (given == nullptr) return lua_gettop(L);
  const Object* object =
      armature ? static_cast<const Object*>(static_cast<Armature*>(given)) : static_cast<const Object*>(given);
  if (object->getOwner() != nullptr) handOverValue(L, given);
  return lua_gettop(L);
}

// Upvalue: a generated creation of AnimationData; the new clip's tween
// easing is the unit's NaN.
int newAnimationData(lua_State* L) {
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  if (auto* data = static_cast<AnimationData*>(heldAddress(L, 1))) data->tweenEasing = kDragonBonesLuaNaN;
  return lua_gettop(L);
}

// Upvalue: the generated borrowObject. A state the script borrows is the
// script's until an animation plays it or the script gives it back; its
// handle's collector gives it back otherwise, so a state a script lets go is
// not lost to the pool.
int borrowState(lua_State* L) {
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  if (heldAddress(L, 1) != nullptr) tolua_register_gc(L, 1);
  return lua_gettop(L);
}

int collectBorrowedState(lua_State* L) {
  auto* state = static_cast<AnimationState*>(tolua_tousertype(L, 1, nullptr));
  if (state != nullptr && !state->isPlayedByAnimation()) AnimationState::returnObject(state);
  return 0;
}

void wrapFunction(lua_State* L, const char* type, const char* name, lua_CFunction wrapper, int argument,
                  bool armature = false) {
  luaL_getmetatable(L, type);
  lua_pushstring(L, name);
  lua_pushstring(L, name);
  lua_rawget(L, -3);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 3);
    return;
  }
  lua_pushinteger(L, argument);
  lua_pushboolean(L, armature ? 1 : 0);
  lua_pushcclosure(L, wrapper, 3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void addFunction(lua_State* L, const char* type, const char* name, lua_CFunction function) {
  luaL_getmetatable(L, type);
  lua_pushstring(L, name);
  lua_pushcfunction(L, function);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

template <typename T>
T* self(lua_State* L, const char* function) {
  auto* object = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
  if (object == nullptr) {
    // tolua_error jumps: nothing with a destructor may be alive here.
    char message[128];
    std::snprintf(message, sizeof message, "invalid 'self' in function '%s'", function);
    tolua_error(L, message, nullptr);
  }
  return object;
}

int armatureSortBone(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertable(L, 1, "Armature", 0, &error) || tolua_isvaluenil(L, 2, &error) ||
      !tolua_isusertype(L, 2, "const std::pair<int,Bone*>", 0, &error) || tolua_isvaluenil(L, 3, &error) ||
      !tolua_isusertype(L, 3, "const std::pair<int,Bone*>", 0, &error) || !tolua_isnoobj(L, 4, &error)) {
    tolua_error(L, "#ferror in function 'sortBone'.", &error);
    return 0;
  }
  using Pair = std::pair<int, Bone*>;
  const auto* a = static_cast<const Pair*>(luaValueArgument(L, 2));
  const auto* b = static_cast<const Pair*>(luaValueArgument(L, 3));
  tolua_pushboolean(L, Armature::sortBone(*a, *b));
  return 1;
}

int armatureArriveAtFrame(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "Armature", 0, &error) || !tolua_isusertype(L, 2, "Frame", 0, &error) ||
      !tolua_isusertype(L, 3, "TimelineState", 0, &error) || !tolua_isusertype(L, 4, "AnimationState", 0, &error) ||
      !tolua_isboolean(L, 5, 0, &error) || !tolua_isnoobj(L, 6, &error)) {
    tolua_error(L, "#ferror in function 'arriveAtFrame'.", &error);
    return 0;
  }
  auto* armature = self<Armature>(L, "arriveAtFrame");
  // No function of the unit hands a dragonBones frame to scripts: a "Frame"
  // userdata is the studio's.
  if (!lua_isnil(L, 2) && !luaIsDragonBonesValue(L, 2)) {
    tolua_error(L, "error in function 'arriveAtFrame': argument #2 is a studio frame, not a dragonBones frame",
                nullptr);
    return 0;
  }
  armature->arriveAtFrame(static_cast<Frame*>(tolua_tousertype(L, 2, nullptr)),
                          static_cast<TimelineState*>(tolua_tousertype(L, 3, nullptr)),
                          static_cast<AnimationState*>(tolua_tousertype(L, 4, nullptr)), tolua_toboolean(L, 5, 0) != 0);
  return 0;
}

// The timeline is stored under the name in place of the one there before,
// which is neither disposed nor deleted (a script may still hold it) and
// belongs to no clip from then on; nil takes the name out. A timeline the clip
// holds under another name, or another clip holds, is refused: it would be
// deleted twice.
int animationDataAddTimeline(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "AnimationData", 0, &error) || !tolua_isusertype(L, 2, "TransformTimeline", 0, &error) ||
      !tolua_iscppstring(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
    tolua_error(L, "#ferror in function 'addTimeline'.", &error);
    return 0;
  }
  auto* data = self<AnimationData>(L, "addTimeline");
  auto* timeline = static_cast<TransformTimeline*>(tolua_tousertype(L, 2, nullptr));
  const char* refusal = nullptr;
  {
    const std::string name = tolua_tocppstring(L, 3, nullptr);
    TransformTimeline* const hide = TransformTimeline::getHideTimeline();
    if (timeline != nullptr && timeline != hide) {
      if (timeline->holder != nullptr && timeline->holder != data)
        refusal = "error in function 'addTimeline': another clip holds this timeline";
      for (const auto& entry : data->timelines)
        if (refusal == nullptr && entry.second == timeline && entry.first != name)
          refusal = "error in function 'addTimeline': the clip holds this timeline under another name";
    }
    if (refusal == nullptr) {
      auto replaced = data->timelines.find(name);
      if (replaced != data->timelines.end() && replaced->second != nullptr && replaced->second != timeline &&
          replaced->second->holder == data)
        replaced->second->holder = nullptr;
      if (timeline == nullptr) {
        data->timelines.erase(name);
      } else {
        data->timelines[name] = timeline;
        if (timeline != hide) timeline->holder = data;
      }
      tolua_pushcppstring(L, name);
    }
  }
  // tolua_error jumps: raised once the name is gone.
  if (refusal != nullptr) tolua_error(L, refusal, nullptr);
  return 1;
}

void declareTypes(lua_State* L) {
  const LuaBindingType types[] = {
      {"DBTransform", typeid(DBTransform).name()},
      {"TransformTimeline", typeid(TransformTimeline).name()},
      {"Timeline", typeid(Timeline).name()},
      {"IDisplayBridge", typeid(IDisplayBridge).name()},
      {"CCDragonBones", typeid(CCDragonBones).name()},
      {"AnimationData", typeid(AnimationData).name()},
      {"CCArray", typeid(CCArray).name()},
      {"dragonBones::CCDBNode", nullptr},
      {"CCDBAtlasNode", typeid(CCDBAtlasNode).name()},
      {"AnimationEvent", typeid(AnimationEvent).name()},
      {"CCTextureProtocol", typeid(CCTextureProtocol).name()},
      {"Bone", typeid(Bone).name()},
      {"CCDBFactory", typeid(CCDBFactory).name()},
      {"CCNode", typeid(CCNode).name()},
      {"ccColor3B", typeid(ccColor3B).name()},
      {"IAnimatable", typeid(IAnimatable).name()},
      {"dragonBones::Object", nullptr},
      {"GLubyte", typeid(GLubyte).name()},
      {"CCDBManager", typeid(CCDBManager).name()},
      {"Animation", typeid(Animation).name()},
      {"FrameEvent", typeid(FrameEvent).name()},
      {"AnimationState", typeid(AnimationState).name()},
      {"Event", typeid(Event).name()},
      {"std::pair<int,Bone*>", nullptr},
      {"EventDispatcher", typeid(EventDispatcher).name()},
      {"TimelineState", typeid(TimelineState).name()},
      {"Object", typeid(Object).name()},
      {"Armature", typeid(Armature).name()},
      {"Frame", typeid(Frame).name()},
      {"DBObject", typeid(DBObject).name()},
      {"Slot", typeid(Slot).name()},
      // The other event classes reach a handler as "Event", which has getType.
      {"Event", typeid(ArmatureEvent).name()},
      {"Event", typeid(SoundEvent).name()},
  };
  luaRegisterBindingTypes(L, types, std::size(types));

  lua_pushstring(L, kOwnTypeSet);
  lua_newtable(L);
  for (const char* type : kOwnTypes) {
    lua_pushstring(L, type);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
}

bool isOwnTypeName(lua_State* L, const char* name) {
  if (std::strncmp(name, "const ", 6) == 0) name += 6;
  lua_pushstring(L, kOwnTypeSet);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool own = false;
  if (lua_istable(L, -1)) {
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    own = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return own;
}

// AnimationData's Lua base is "Timeline", a studio type: the clip keeps the
// base's methods in reach but passes no check for the studio's types, so
// they refuse it with a Lua error instead of reading it as a studio object.
void keepOnlyOwnBases(lua_State* L, const char* type) {
  const int top = lua_gettop(L);
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  luaL_getmetatable(L, type);
  if (!lua_istable(L, top + 1) || !lua_istable(L, top + 2)) {
    lua_settop(L, top);
    return;
  }
  lua_pushvalue(L, top + 2);
  lua_rawget(L, top + 1);
  lua_newtable(L);
  const int kept = lua_gettop(L);
  if (lua_istable(L, kept - 1)) {
    lua_pushnil(L);
    while (lua_next(L, kept - 1) != 0) {
      if (lua_type(L, -2) == LUA_TSTRING && isOwnTypeName(L, lua_tostring(L, -2))) {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, kept);
      }
      lua_pop(L, 1);
    }
  }
  lua_pushvalue(L, top + 2);
  lua_pushvalue(L, kept);
  lua_rawset(L, top + 1);
  lua_settop(L, top);
}

}  // namespace

template <>
void luaCollect<Object>(Object* pointer) {
  delete pointer;
}

template <>
void luaCollect<Armature>(Armature* pointer) {
  delete pointer;
}

template <>
void luaCollect<CCDBNode>(CCDBNode* pointer) {
  delete pointer;
}

template <>
void luaCollect<Bone>(Bone* pointer) {
  if (!heldByArmature(pointer)) delete pointer;
}

template <>
void luaCollect<Slot>(Slot* pointer) {
  if (!heldByArmature(pointer)) delete pointer;
}

template <>
void luaCollect<DBObject>(DBObject* pointer) {
  if (!heldByArmature(pointer)) delete pointer;
}

bool luaIsDragonBonesValue(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return false;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool own = lua_isstring(L, -1) && isOwnTypeName(L, lua_tostring(L, -1));
  lua_pop(L, 1);
  return own;
}

int openDragonBonesLuaBindings(lua_State* L) {
  const int top = lua_gettop(L);
  markOpen(L);
  Object::destroyListener = forgetRuntimeObject;
  declareTypes(L);
  tolua_extensions_dragonbones_dragonbones_open(L);
  keepOnlyOwnBases(L, "AnimationData");

  addFunction(L, "Armature", "sortBone", luaGuarded<armatureSortBone>);
  addFunction(L, "Armature", "arriveAtFrame", luaGuarded<armatureArriveAtFrame>);
  addFunction(L, "AnimationData", "addTimeline", luaGuarded<animationDataAddTimeline>);
  for (const char* creation : {"new", "new_local", ".call"}) {
    wrapFunction(L, "AnimationData", creation, newAnimationData, 0);
    // The armature's display container and the node's armature.
    wrapFunction(L, "Armature", creation, callHandingOver, 2);
  }
  // Each of these owns the object it is given from then on.
  wrapFunction(L, "CCDragonBones", "create", callHandingOver, 2, true);
  wrapFunction(L, "Slot", "setDisplayValue", callHandingOver, 2);
  wrapFunction(L, "Slot", "setChildArmature", callHandingOver, 2, true);
  wrapFunction(L, "Bone", "setDisplay", callHandingOver, 2);
  wrapFunction(L, "AnimationState", "borrowObject", borrowState, 0);
  tolua_setcollector(L, "AnimationState", collectBorrowedState);
  lua_settop(L, top);
  return 1;
}

}  // namespace cocos2d
