#pragma once

// The dragonBones unit: its open function (declared with the others of the
// opening order in LuaPendingBindings.h), what its generated code needs, and
// the seam between the two runtimes that share the Lua type names "Frame" and
// "Timeline".

#include "extensions/dragonbones/core/DBLink.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace dragonBones {
class Armature;
class Bone;
class CCDBNode;
class DBObject;
class Object;
class Slot;
}  // namespace dragonBones

namespace cocos2d {

// The float whose 32 bits are all set: the default loop of gotoAndPlay ("the
// clip's own") and the tween easing of a new AnimationData.
extern const float kDragonBonesLuaNaN;

// A bone or slot that an armature or a bone holds belongs to it: its
// userdata lets go without deleting it. The runtime tells the unit of every
// object it deletes, whose userdata then holds null, so no collector reaches
// an object that is gone; the objects an armature, a slot or a node takes
// over leave the collection when they are handed over.
// An event's bone, armature and state read as the pointers they are now
// (nil once the object has gone).
template <typename T>
void luaPushPointer(lua_State* L, const dragonBones::Link<T>& link, const char* type) {
  luaPushPointer(L, link.get(), type);
}

template <>
void luaCollect<dragonBones::Object>(dragonBones::Object* pointer);
template <>
void luaCollect<dragonBones::Armature>(dragonBones::Armature* pointer);
template <>
void luaCollect<dragonBones::CCDBNode>(dragonBones::CCDBNode* pointer);
template <>
void luaCollect<dragonBones::Bone>(dragonBones::Bone* pointer);
template <>
void luaCollect<dragonBones::Slot>(dragonBones::Slot* pointer);
template <>
void luaCollect<dragonBones::DBObject>(dragonBones::DBObject* pointer);

// Whether the value at index is a userdata of a class of the dragonBones
// unit. The studio classes own the Lua types "Frame" and "Timeline": a studio
// function given a dragonBones value (an AnimationData, whose Lua base is
// "Timeline") fails its type check, as this unit's Armature:arriveAtFrame
// fails for a studio frame; a unit that takes either name checks with this.
bool luaIsDragonBonesValue(lua_State* L, int index);

}  // namespace cocos2d
