// The dragonBones objects, animations, events and data as scripts reach
// them, through the real host.

#include <cmath>
#include <string>

#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "scripting/lua/bindings/extensions/dragonbones/LuaDragonBonesBindings.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using DragonBonesBinding = BindingTest;

// MOVEMENT_CHANGE and FADE_IN share the text "fadeIn", so a handler registered under one constant
// is registered under the other too. The last rows look at placement: rawget reads the global
// table without its metatable, which shows that CCDBNode is reachable through the dragonBones
// table but is no global of its own.
TEST_F(DragonBonesBinding, ClassLevelTextsAndWhereTheClassesLive) {
  struct Case {
    const char* expression;
    const char* text;
  };
  for (auto [expression, text] : {Case{"AnimationEvent.START", "start"},
                                  {"AnimationEvent.MOVEMENT_CHANGE", "fadeIn"},
                                  {"AnimationEvent.FADE_IN", "fadeIn"},
                                  {"AnimationEvent.FADE_OUT_COMPLETE", "fadeOutComplete"},
                                  {"AnimationEvent.LOOP_COMPLETE", "loopComplete"},
                                  {"Animation.SAME_LAYER_AND_GROUP", "sameLayerAndGroup"},
                                  {"Animation.NONE", "none"},
                                  {"Animation.ALL", "all"},
                                  {"FrameEvent.MOVEMENT_FRAME_EVENT", "animationFrameEvent"},
                                  {"FrameEvent.BONE_FRAME_EVENT", "boneFrameEvent"},
                                  {"tolua.type(dragonBones.CCDBNode:new_local(nil))", "dragonBones::CCDBNode"},
                                  {"tostring(rawget(_G, 'CCDBNode'))", "nil"},
                                  {"tolua.type(Armature:new_local(nil).__EventDispatcher__)", "EventDispatcher"},
                                  {"tostring(Armature:new_local(nil).__EventDispatcher__.getType)", "nil"}}) {
    EXPECT_EQ(eval(expression), text) << expression;
  }
}

TEST_F(DragonBonesBinding, TransformsAreValuesAndFieldsWriteThrough) {
  // One rotation fills both skews: after setRotation(1.5), skewY reads 1.5 here and the copy made
  // below reads skewX 1.5. The scales of a new transform start at 1 rather than 0.
  run("t = DBTransform:new_local() t:setRotation(1.5)");
  EXPECT_EQ(eval("t.scaleX .. ',' .. t.scaleY .. ',' .. t.x"), "1,1,0");
  EXPECT_EQ(eval("t:getRotation() .. ',' .. t.skewY"), "1.5,1.5");
  EXPECT_EQ(eval("'[' .. t:toString() .. ']'"), "[]");
  // Argument numbers count the class table as 1, so the 5 is argument 2. The single argument that
  // new takes is a transform to copy.
  EXPECT_EQ(errorOf("DBTransform:new(5)"), positioned(argumentError("new", 2, "number", "const DBTransform")));
  // The copy is made while t.x is 3. Moving t.x to 4 afterwards must not reach it, or the two
  // would share storage.
  run("t.x = 3 c = DBTransform(t) t.x = 4");
  EXPECT_EQ(eval("c.x .. ',' .. c.skewX"), "3,1.5");

  // Reading b.global gives a handle on the transform inside the bone, not a copy, so g.x = 7
  // changes the bone itself.
  run("b = Bone:new() g = b.global g.x = 7");
  EXPECT_EQ(eval("b.global.x"), "7");
  // t.x is 4 when it is assigned and 9 afterwards. The bone has to keep 4, unlike the handle g
  // above, which shares the bone's memory.
  run("b.global = t t.x = 9");
  EXPECT_EQ(eval("b.global.x"), "4") << "assigning copies";
  EXPECT_EQ(errorOf("b.global = nil"),
            "invalid type in variable assignment.\n     value is 'nil'; 'value' expected.\n");
  // g points into the bone's memory, so the script drops it before deleting the bone.
  run("g = nil b:delete()");
}

TEST_F(DragonBonesBinding, ArmatureNamesFromAnyScalar) {
  run("a = Armature:new_local(nil)");
  // The name field takes nil as an empty string and a number as its text, but refuses a table with
  // tolua's assignment error.
  run("a.name = nil");
  EXPECT_EQ(eval("'[' .. a.name .. ']'"), "[]");
  run("a.name = 5");
  EXPECT_EQ(eval("a.name"), "5");
  EXPECT_EQ(errorOf("a.name = {}"),
            "invalid type in variable assignment.\n     value is 'table'; 'string' expected.\n");
}

TEST_F(DragonBonesBinding, FrameEventsAndStringResults) {
  // A string argument comes back as an extra result after the object, so a script that passes the
  // call straight into an argument list hands on two values. Many tests here use select or
  // table.concat to see these extra results.
  EXPECT_EQ(eval("select('#', FrameEvent:new_local('boneFrameEvent'))"), "2");
  run("e, t = FrameEvent:new_local('boneFrameEvent')");
  EXPECT_EQ(eval("tolua.type(e) .. ' ' .. t .. ' ' .. e:getType()"), "FrameEvent boneFrameEvent boneFrameEvent");
  EXPECT_EQ(eval("e.bone"), "nil");
  EXPECT_EQ(eval("'[' .. e.frameLabel .. ']'"), "[]");
  // The field gives back a handle that compares equal to b, so scripts can use == to find out
  // which bone an event names.
  run("b = Bone:new_local() e.bone = b");
  EXPECT_EQ(eval("e.bone == b"), "true");

  run("s = Slot:new_local(nil)");
  // table.concat over the call's results proves that the blend mode text is the only one: a second
  // string would show up after a comma.
  EXPECT_EQ(eval("table.concat({s:setBlendMode('add')}, ',')"), "add");
  EXPECT_EQ(eval("s:getBlendMode()"), "add");
  run("s:setZOrder(2.5) s:changeDisplay(1) s:setDisplay(Object:new_local())");
  EXPECT_EQ(eval("s:getZOrder()"), "2.5");
}

TEST_F(DragonBonesBinding, EventFieldsReadNilOnceTheirObjectsGo) {
  // The objects are locals of a do block, so nothing but the event refers to them when the
  // collector runs. The state goes another way: it is returned to the pool and the pool is then
  // cleared, which frees it. The event's three pointer fields must not keep the old addresses.
  run("e = FrameEvent:new_local('boneFrameEvent') do e.bone = Bone:new_local() e.armature = Armature:new_local(nil) "
      "local state = AnimationState:borrowObject() e.animationState = state AnimationState:returnObject(state) end "
      "AnimationState:clear() collectgarbage() collectgarbage()");
  EXPECT_EQ(eval("tostring(e.bone) .. ' ' .. tostring(e.armature) .. ' ' .. tostring(e.animationState)"),
            "nil nil nil");
  // Here the field is emptied before the bone goes, so the bone's end has no field left to reset
  // and must not disturb the event.
  run("b = Bone:new_local() e.bone = b e.bone = nil b = nil collectgarbage()");
  EXPECT_EQ(eval("tostring(e.bone)"), "nil");
}

TEST_F(DragonBonesBinding, ClassFunctionsWantTheClassTable) {
  // sortSlot orders by rising z: with 1 and 2 it answers true for (x, y) and false for (y, x).
  run("a = Armature:new_local(nil) x = Slot:new_local(nil) y = Slot:new_local(nil) x:setZOrder(1) y:setZOrder(2)");
  EXPECT_EQ(eval("Armature:sortSlot(x, y)"), "true");
  EXPECT_EQ(eval("Armature:sortSlot(y, x)"), "false");
  // Calling through an instance puts the instance where the class table belongs. The message then
  // has "Armature" both as the type found and the type wanted, since the two differ only in being
  // an object or the class.
  EXPECT_EQ(errorOf("a:sortSlot(x, y)"), positioned(argumentError("sortSlot", 1, "Armature", "Armature")));
  EXPECT_EQ(errorOf("Armature:sortBone(nil, nil)"), positioned(argumentError("sortBone", 2, "nil", "value")));
}

TEST_F(DragonBonesBinding, RuntimeErrorsBecomeLuaErrors) {
  // Neither the bone nor its parent is named, so the bone is added without a parent and is found
  // again under the empty name.
  run("a = Armature:new_local(nil) b = Bone:new_local() a:addChild(b)");
  EXPECT_EQ(eval("b:getArmature() == a and a:getBone('') == b"), "true") << "the parent name defaults to \"\"";
  struct Case {
    const char* code;
    const char* text;
  };
  for (auto [code, text] : {Case{"a:removeSlot(Slot:new_local(nil))", "slot not found"},
                            {"a:removeSlot(nil)", "slot is null"},
                            {"a:removeBone(Bone:new_local())", "bone not found"},
                            {"a:addBone(Bone:new_local(), 'nobody')", "parentName bone not found"},
                            {"b:contains(nil)", "child is null"},
                            {"b:removeChild(Bone:new_local())", "child not found"},
                            {"b:addChild(b)", "An Bone cannot be added as a child to itself or one of its children"}}) {
    // Only part of the message is compared, because the runtime's text may stand inside a longer
    // one that the binding builds.
    const std::string message = errorOf(code);
    EXPECT_NE(message.find(text), std::string::npos) << code << " -> " << message;
  }
  // The state goes on.
  EXPECT_EQ(eval("a:getBone('') == b"), "true");
  // An empty stack shows that the failed calls left no values behind. The lookup before it shows
  // that they did not unhook the bone either.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(DragonBonesBinding, CollectorsLeaveWhatAnArmatureHolds) {
  // Both handles go out of scope before the collector runs. Once added, the bone and the slot
  // belong to the armature, so collecting the handles must not delete them. Adding the slot to the
  // bone also enters it in the armature's slot list.
  run("a = Armature:new_local(nil) do local b = Bone:new_local() a:addBone(b) "
      "local s = Slot:new_local(nil) b:addChild(s) end collectgarbage() collectgarbage()");
  // The C++ pointer is read from the global so that the lists can be checked without making new
  // script handles. It stays valid after the pop because the global still holds the armature, up
  // to the dispose below.
  auto* armature = static_cast<dragonBones::Armature*>(([&] {
    lua_getglobal(L, "a");
    void* a = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    return a;
  })());
  ASSERT_NE(armature, nullptr);
  ASSERT_EQ(armature->getBoneList().size(), 1u);
  EXPECT_EQ(armature->getBoneList()[0]->getChildren().size(), 1u);
  EXPECT_EQ(armature->getSlotList().size(), 1u);

  // A handle on a bone the armature deletes holds nothing afterwards.
  run("b = a:getBone('') c = Bone:new_local() a:addBone(c) c:delete()");
  EXPECT_EQ(armature->getBoneList().size(), 2u) << "delete lets go of a bone the armature holds";
  run("a:dispose()");
  EXPECT_EQ(errorOf("b:getVisible()"), "test:1: invalid 'self' in function 'getVisible'");
  // The armature is already disposed of and its bones are gone when its finaliser runs, so the
  // collection must not delete them again.
  run("a = nil b = nil collectgarbage() collectgarbage()");

  // A display container and an armature that were handed over are not collected.
  run("do local n = dragonBones.CCDBNode:new_local(CCNode:create()) a = Armature:new_local(n) end "
      "collectgarbage() collectgarbage() a = nil collectgarbage()");

  // Left for the state's close, which finalises the armature before the bone
  // made ahead of it.
  run("early = Bone:new_local() late = Armature:new_local(nil) late:addBone(early)");
}

TEST_F(DragonBonesBinding, AnimationsAndTheirData) {
  run("a = Armature:new_local(nil) m = a:getAnimation()");
  EXPECT_EQ(eval("tolua.type(m)"), "Animation");
  // An unknown clip gives nil followed by the name that was asked for. tostring is needed because
  // table.concat refuses nil.
  EXPECT_EQ(
      eval("table.concat({tostring(m:getAnimationData('nothing')), select(2, m:getAnimationData('nothing'))}, ',')"),
      "nil,nothing");
  EXPECT_EQ(eval("m:gotoAndPlay('nothing')"), "nil");
  EXPECT_EQ(eval("'[' .. m:getMovementID() .. ']'"), "[]");
  // The expected text names getLastAnimationName although the script called getMovementID, so the
  // message does not tell which of the two names was used.
  EXPECT_EQ(errorOf("m.getMovementID(nil)"), "test:1: invalid 'self' in function 'getLastAnimationName'");
  // The index asked for is 2, but the animation has no layers yet, so the new one gets index 0 and
  // no gap is left below it.
  EXPECT_EQ(eval("m:addLayer(2)"), "0") << "one layer added";

  run("d = AnimationData:new_local()");
  EXPECT_EQ(eval("d.frameRate .. ',' .. d.loop .. ',' .. d.scale .. ',' .. d.duration .. ',' .. d.fadeInTime"),
            "0,0,1,0,0");
  // Only NaN differs from itself, so this shows that a clip starts with NaN as its easing. A test
  // for equality could not detect it.
  EXPECT_EQ(eval("d.tweenEasing ~= d.tweenEasing"), "true");
  // A NaN fade-in time does not reach the field, which still reads 0, while an ordinary value such
  // as 0.25 is stored as given.
  run("d:setFadeInTime(0/0)");
  EXPECT_EQ(eval("d.fadeInTime"), "0");
  run("d:setFadeInTime(0.25)");
  EXPECT_EQ(eval("d.fadeInTime"), "0.25");
  EXPECT_EQ(eval("table.concat({tostring(d:getTimeline('x')), select(2, d:getTimeline('x'))}, ',')"), "nil,x");
  EXPECT_EQ(eval("d:addTimeline(nil, 'x')"), "x");
  // Refused calls leave nothing behind (the test's leak check at exit).
  EXPECT_EQ(errorOf("d.addTimeline(nil, nil, 'x')"), "test:1: invalid 'self' in function 'addTimeline'");
  // tolua_pushusertype makes a handle that does not own the object, so the collector will not
  // delete the timeline. Adding it to the clip below gives it an owner. The second name is refused
  // because one timeline under two names would be deleted twice, and its length makes a string
  // left behind by the error show up as a leak.
  tolua_pushusertype(L, new dragonBones::TransformTimeline(), "TransformTimeline");
  lua_setglobal(L, "timeline");
  EXPECT_EQ(eval("d:addTimeline(timeline, 'a')"), "a");
  EXPECT_EQ(errorOf("d:addTimeline(timeline, 'a name past the short-string size')"),
            "test:1: error in function 'addTimeline': the clip holds this timeline under another name");

  run("s = AnimationState:borrowObject()");
  EXPECT_EQ(eval("tolua.type(s) .. ' ' .. tostring(s:getClip())"), "AnimationState nil");
  // -1 stands for a bone without a mixing transform, and the bone name follows it as the extra
  // result.
  EXPECT_EQ(eval("table.concat({s:getMixingTransform('arm')}, ',')"), "-1,arm");
  // With no argument there is no string to hand back, so the count is 0. With one, the name
  // returns, and a number is accepted as its text.
  EXPECT_EQ(eval("select('#', s:removeMixingTransform())"), "0");
  EXPECT_EQ(eval("s:removeMixingTransform('arm')"), "arm");
  EXPECT_EQ(eval("s:removeMixingTransform(5)"), "5");
  EXPECT_NE(errorOf("s:addMixingTransform('arm')").find("argument error"), std::string::npos);
  run("AnimationState:returnObject(s)");
}

TEST_F(DragonBonesBinding, StudioFramesAndTimelinesStayApart) {
  // A studio frame as the studio unit would push it.
  static int studioFrame = 0;
  // Only the type name and the address matter here. What lies behind the address is an int, so the
  // binding has to refuse the handle by its type before it reads anything through it. Being
  // static, the int outlives the handle.
  tolua_pushusertype(L, &studioFrame, "Frame");
  lua_setglobal(L, "frame");
  run("a = Armature:new_local(nil)");
  EXPECT_NE(errorOf("a:arriveAtFrame(frame, nil, nil, true)").find("studio frame"), std::string::npos);
  EXPECT_EQ(errorOf("a:arriveAtFrame(nil, nil, nil, true)"), "<no error>");

  // A clip reaches the studio's methods through its base but fails their checks.
  run("d = AnimationData:new_local()");
  // The checks use fixed stack positions, so the stack is emptied first: the clip is then value 1
  // and the frame becomes value 2.
  lua_settop(L, 0);
  lua_getglobal(L, "d");
  tolua_Error error;
  EXPECT_TRUE(tolua_isusertype(L, 1, "AnimationData", 0, &error));
  EXPECT_FALSE(tolua_isusertype(L, 1, "Timeline", 0, &error));
  EXPECT_FALSE(tolua_isusertype(L, 1, "CCObject", 0, &error));
  EXPECT_TRUE(luaIsDragonBonesValue(L, 1));
  lua_getglobal(L, "frame");
  EXPECT_FALSE(luaIsDragonBonesValue(L, 2));
  lua_settop(L, 0);
  run("frame = nil");
}

// A nil where the runtime would call through the pointer raises the
// argument error; states go to one animation's layers at most, and only to a
// layer the animation has.
TEST_F(DragonBonesBinding, PointersTheRuntimeCallsThroughRefuseNil) {
  run("a = Armature:new_local(nil) m = a:getAnimation() s = Slot:new_local(nil) d = AnimationData:new_local() "
      "spare = AnimationState:borrowObject()");
  struct Case {
    const char* code;
    // The expected messages are built at run time, so the case keeps its own std::string; a plain
    // pointer into a temporary would dangle.
    std::string error;
  };
  // The receiver counts as argument 1, which is why the nil in addState is argument 2, while the
  // second slot of sortSlot and the clip of fadeIn are argument 3.
  for (const auto& [code, error] : {
           Case{"m:addState(nil)", positioned(argumentError("addState", 2, "nil", "value"))},
           {"m:removeState(nil)", positioned(argumentError("removeState", 2, "nil", "value"))},
           {"Armature:sortSlot(nil, s)", positioned(argumentError("sortSlot", 2, "nil", "value"))},
           {"Armature:sortSlot(s, nil)", positioned(argumentError("sortSlot", 3, "nil", "value"))},
           {"spare:fadeIn(a, nil, 0, 1, 0, 0, true, true)", positioned(argumentError("fadeIn", 3, "nil", "value"))},
       }) {
    EXPECT_EQ(errorOf(code), error) << code;
  }

  // The animation has no layer at this point, so addState must drop the state. Had it made a layer
  // on the way, the addLayer that follows would not answer 0.
  run("state = AnimationState:borrowObject() state:fadeIn(a, d, 0, 1, 0, 0, true, true)");
  run("m:addState(state)");
  EXPECT_EQ(number("m:addLayer(5)"), 0) << "a state of a layer the animation lacks is not added";
  // Now the layer exists and m takes the state. The second animation also has a layer, so only the
  // rule that a state plays in one animation can keep it out there.
  run("m:addState(state) other = Armature:new_local(nil) other:getAnimation():addLayer(0) "
      "other:getAnimation():addState(state)");
  run("AnimationState:returnObject(state) AnimationState:clear()");
  EXPECT_EQ(eval("state:getLayer()"), "0") << "a state an animation plays is never pooled, nor freed with the pool";
  // Both animations are asked to let go and are then stepped, which would touch the state again if
  // either still listed it. The removal puts it in the pool, so the clear that follows frees it.
  run("m:removeState(state) other:getAnimation():removeState(state) m:advanceTime(1) "
      "other:getAnimation():advanceTime(1)");
  run("AnimationState:returnObject(spare) AnimationState:clear()");
  EXPECT_EQ(errorOf("state:getLayer()"), positioned("invalid 'self' in function 'getLayer'"))
      << "a freed state's handle holds nothing";
}

// A state a script borrows and lets go goes back to the pool when its handle
// is collected, unless an animation plays it by then; given back already, it
// is pooled once.
TEST_F(DragonBonesBinding, ABorrowedStateGoesBackToThePoolWithItsHandle) {
  // Gives the address behind a global, or null for nil. The addresses are only compared, so it
  // does not matter that a state may have gone back to the pool by then.
  auto held = [&](const char* name) {
    lua_getglobal(L, name);
    void* pointer = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    return pointer;
  };
  // Clearing first empties the pool, so the state dropped next is the only one the second borrow
  // can find there.
  run("AnimationState:clear() s = AnimationState:borrowObject()");
  void* dropped = held("s");
  ASSERT_NE(dropped, nullptr);
  run("s = nil collectgarbage() collectgarbage() s = AnimationState:borrowObject()");
  EXPECT_EQ(held("s"), dropped) << "the dropped state is the pool's next";

  // The layer has to be added first, or addState would refuse the state. The clip's name is what
  // getState looks it up by later.
  run("a = Armature:new_local(nil) m = a:getAnimation() m:addLayer(0) d = AnimationData:new_local() d.name = 'walk' "
      "s:fadeIn(a, d, 0, 1, 0, 0, true, true) m:addState(s) s = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(held("s"), nullptr);
  EXPECT_EQ(eval("tostring(m:getState('walk') ~= nil)"), "true") << "a state an animation plays stays there";
  run("m:removeState(m:getState('walk')) collectgarbage()");

  // The state goes back by hand and its handle is then collected. If both put it in the pool, the
  // next two borrows would give the same address.
  run("AnimationState:clear() s = AnimationState:borrowObject() AnimationState:returnObject(s) "
      "s = nil collectgarbage() collectgarbage() x = AnimationState:borrowObject() y = AnimationState:borrowObject()");
  EXPECT_NE(held("x"), held("y")) << "pooled once";
  run("AnimationState:returnObject(x) AnimationState:returnObject(y) AnimationState:clear()");
}

// A child a script disposes of, and then lets go, leaves its parent and its
// armature when it is collected.
TEST_F(DragonBonesBinding, ADisposedChildLeavesWhatHeldIt) {
  // dispose comes first and the handle goes at the end of the block, so the collector finds a
  // child that the root and the armature still list.
  run("a = Armature:new_local(nil) root = Bone:new_local() a:addBone(root) "
      "do local child = Bone:new_local() root:addChild(child) child:dispose() end collectgarbage() collectgarbage()");
  auto global = [&](const char* name) {
    lua_getglobal(L, name);
    void* pointer = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    return pointer;
  };
  auto* root = static_cast<dragonBones::Bone*>(global("root"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->getChildren().empty());
  auto* armature = static_cast<dragonBones::Armature*>(global("a"));
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->getBoneList().size(), 1u);
  // These calls give the armature work to do after the child is gone, so a pointer to it left in a
  // list is likely to be used here.
  run("root:setVisible(false) a:invalidUpdate() a:advanceTime(0.1) a:dispose()");
}

}  // namespace
}  // namespace cocos2d::testing
