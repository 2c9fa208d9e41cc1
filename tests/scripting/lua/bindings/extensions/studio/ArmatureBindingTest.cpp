// Armatures, their animation, skins and bones as scripts drive them, on an
// armature file the test writes.

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

// "hero": a body with an arm below it; "run" blends in over 3 frames, tweens
// over 7 and loops; "0" is a movement named like a number; "idle" plays once.
const char* const kHero = R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[
  {"name":"body"},{"name":"arm","parent":"body"}]}],
 "animation_data":[{"name":"hero","mov_data":[
  {"name":"run","dr":20,"to":3,"drTW":7,"lp":true,"twE":2,"mov_bone_data":[
    {"name":"body","frame_data":[{"fi":0},{"fi":19,"x":19}]}]},
  {"name":"0","dr":10,"to":4,"drTW":5,"lp":false,"twE":0,"mov_bone_data":[
    {"name":"arm","frame_data":[{"fi":0},{"fi":9,"y":9}]}]},
  {"name":"idle","dr":5,"lp":false,"mov_bone_data":[]}]}]})";

// Registers hero.json with the shared data manager before each test, so that scripts can build
// CCArmature:create('hero'). The helpers clock and bodyX look up the engine object behind a Lua
// global, so a test can drive an armature from a script and check it from C++.
class ArmatureBinding : public StudioBindingTest {
 protected:
  void SetUp() override {
    StudioBindingTest::SetUp();
    // write hands back what addArmatureFileInfo loads, and the file stays in the scratch folder
    // under this name, so a test that empties the manager can register it again by its path.
    cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(
        scratch_.write("hero.json", bytesOf(kHero)));
  }
  void TearDown() override {
    StudioBindingTest::TearDown();
    // The manager is shared by the whole process: without the purge, the armatures one test
    // registered would still be there in the next. It comes after the base class has torn down its
    // own part.
    cocostudio::CCArmatureDataManager::purge();
  }

  // The clock of the animation that the global `name` holds, as the engine sees it.
  std::string clock(const char* name) {
    auto* animation = object<cocostudio::CCArmatureAnimation>(name);
    if (animation == nullptr) return "<none>";
    // One line of text lets a single comparison cover all five values: playing 'run' with its own
    // numbers gives "run to 3 tween 7 loop -2 easing 2".
    return animation->getCurrentMovementID() + " to " + std::to_string(animation->getNextFrameIndex()) + " tween " +
           std::to_string(animation->getDurationTween()) + " loop " + std::to_string(animation->getLoopType()) +
           " easing " + std::to_string(animation->getTweenEasing());
  }

  // Where the bone "body" of the armature that the global `name` holds stands.
  float bodyX(const char* name) {
    // Gives -1 when the armature or its bone is missing, which fails the tests that ask for more
    // than 0. Played through 'run', the body goes from x = 0 at frame 0 to x = 19 at frame 19, so
    // a larger x means a later frame.
    auto* armature = object<cocostudio::CCArmature>(name);
    cocostudio::CCBone* body = armature != nullptr ? armature->getBone("body") : nullptr;
    return body != nullptr ? body->getWorldInfo()->x : -1;
  }

  // Lives as long as the fixture object, so hero.json can be registered again in the middle of a
  // test.
  ScratchFolder scratch_;
};

// Each call starts from the same known clock, "run to 5 tween 6 loop -3 easing 9". A call that
// finds no movement must leave exactly that text, while one that finds its movement takes each
// number left out from the movement's own data.
TEST_F(ArmatureBinding, PlayTakesAMovementNameWithDefaultedNumbers) {
  struct Case {
    const char* call;
    const char* clock;
  };
  // Loop -2 blends into a loop, -3 plays once; an easing of 10000 takes the movement's.
  for (const auto& [call, expected] : {
           // The number 0 is taken as the name "0", not as an index, since index 0 would be 'run'.
           // Here 10000 stands where the reset call below has its loop of 0, so the movement loops
           // although its lp is false, and the easing, left out, comes from its twE of 0.
           Case{"anim:play(0, 10, 1, 10000)", "0 to 10 tween 1 loop -2 easing 0"},
           {"anim:play('run')", "run to 3 tween 7 loop -2 easing 2"},
           {"anim:play('run', 5, 6, 0, 9)", "run to 5 tween 6 loop -3 easing 9"},
           {"anim:play('12')", "run to 5 tween 6 loop -3 easing 9"},
           {"anim:playWithIndex(1)", "0 to 4 tween 5 loop -3 easing 0"},
           {"anim:playWithIndex('0', 2)", "run to 2 tween 7 loop -2 easing 2"},
           {"anim:playWithIndex(7)", "run to 5 tween 6 loop -3 easing 9"},
       }) {
    // None of these numbers is the default of 'run' (3, 7, looping, 2), so what a call changed can
    // be told from what it left. The rows for '12' and for index 7, which match no movement,
    // expect this clock untouched.
    run("a = CCArmature:create('hero') anim = a:getAnimation() anim:play('run', 5, 6, 0, 9)");
    run(call);
    EXPECT_EQ(clock("anim"), expected) << call;
  }
  // 'run', '0' and 'idle'; an index from 0 to 2 is therefore the whole range playWithIndex can
  // find.
  EXPECT_EQ(number("anim:getMovementCount()"), 3);
}

// Positions in the messages count self as argument 1, so the first value a script writes between
// the parentheses is number 2. In play('run', 1, 2, 3, 4, 5) the surplus 5 is therefore number 7.
TEST_F(ArmatureBinding, PlayErrorsNameWhatItsFormsTakeWhereTheCallWentWrong) {
  run("anim = CCArmature:create('hero'):getAnimation()");
  struct Case {
    const char* call;
    std::string error;
  };
  // A nil that is written out is not the same as an argument left out: play('run') takes the
  // default, play('run', nil) raises an error. A nil self has a message of its own, without a
  // position.
  for (const auto& [call, error] : {
           Case{"anim:play('run', nil)", positioned(argumentError("play", 3, "nil", "number"))},
           {"anim:play()", positioned(argumentError("play", 2, "[no object]", "number' or 'string"))},
           {"anim:play('run', 1, 2, 3, 4, 5)", positioned(argumentError("play", 7, "number", "[no object]"))},
           {"anim:play({})", positioned(argumentError("play", 2, "table", "number' or 'string"))},
           {"anim:playWithIndex()", positioned(argumentError("playWithIndex", 2, "[no object]", "number"))},
           {"CCArmatureAnimation.play(nil, 'run')", positioned("invalid 'self' in function 'play'")},
           {"anim:gotoAndPlay(nil)", positioned(argumentError("gotoAndPlay", 2, "nil", "number"))},
       }) {
    // Comparing the whole message also pins the function name and the source position that
    // positioned adds.
    EXPECT_EQ(errorOf(call), error) << call;
  }
}

// Follows one animation through playing, pausing, resuming and stopping, with the body's x as the
// measure of its frame. The steps build on each other, so their order matters.
TEST_F(ArmatureBinding, AnimationClockFromScripts) {
  run("a = CCArmature:create('hero') anim = a:getAnimation() anim:play('run', 0, 20, 1)");
  // Five short steps keep the body well before frame 10, so the jump to that frame below must show
  // as a larger x.
  run("for i = 1, 5 do a:update(1 / 60) end");
  EXPECT_EQ(eval("anim:getCurrentMovementID()"), "run");
  const float moving = bodyX("a");
  EXPECT_GT(moving, 0);
  run("anim:gotoAndPause(10)");
  const float paused = bodyX("a");
  EXPECT_GT(paused, moving);
  // The update comes while the animation is paused and must not move the body. The speed is set
  // after it, and counts only once resume lets the clock run again.
  run("a:update(1 / 60) anim:setSpeedScale(2)");
  EXPECT_EQ(bodyX("a"), paused);
  EXPECT_EQ(number("anim:getSpeedScale()"), 2);
  run("anim:resume() a:update(1 / 60)");
  EXPECT_GT(bodyX("a"), paused);
  // Stopping clears the movement's name, which is why the ID reads as an empty string and not as
  // 'run'.
  run("anim:stop()");
  EXPECT_EQ(eval("anim:getCurrentMovementID()"), "");
  // 'idle' lasts 5 frames and plays once, so a step of 2 seconds would take it past its end if it
  // were counted.
  run("anim:play('idle') anim:update(2)");
  EXPECT_EQ(eval("anim:getCurrentMovementID()"), "idle") << "a step longer than a second is dropped";
  run("o = CCNode:create() anim:setUserObject(o)");
  // With "x and y", Lua gives y only if x holds, and "false" or "nil" otherwise. One comparison
  // thus checks both the user object and the type; other tests below use the same form.
  EXPECT_EQ(eval("anim:getUserObject() == o and tolua.type(anim:getAnimationData())"), "CCAnimationData");
}

// Neither class may be passed where a CCObject is asked for, since the engine would then retain
// and release something that has no reference count. The bindings must refuse them by type name.
TEST_F(ArmatureBinding, AnimationAndTweenAreNoCCObjects) {
  run("a = CCArmature:create('hero') anim = a:getAnimation() tween = a:getBone('body'):getTween()");
  EXPECT_EQ(eval("tolua.type(anim) .. ' ' .. tolua.type(tween)"), "CCArmatureAnimation CCTween");
  struct Case {
    const char* call;
    std::string error;
  };
  for (const auto& [call, error] : {
           Case{"anim:setUserObject(anim)",
                positioned(argumentError("setUserObject", 2, "CCArmatureAnimation", "CCObject"))},
           {"anim:setUserObject(tween)", positioned(argumentError("setUserObject", 2, "CCTween", "CCObject"))},
           {"CCArray:create():addObject(anim)",
            positioned(argumentError("addObject", 2, "CCArmatureAnimation", "CCObject"))},
       }) {
    EXPECT_EQ(errorOf(call), error) << call;
  }
  // Reading a missing method gives nil rather than an error, so this shows that scripts cannot
  // count references on an animation.
  EXPECT_EQ(eval("anim.retain == nil and anim.release == nil"), "true");
  EXPECT_EQ(eval("tolua.type(CCArmatureAnimation:create(a))"), "CCArmatureAnimation");
}

// The same name reaches two functions, chosen by the argument. With a boolean the bone leaves its
// parent bone but stays a child node of the armature; without one it leaves the armature node and
// keeps its parent bone.
TEST_F(ArmatureBinding, RemoveFromParentLeavesTheParentBoneOrTheParentNode) {
  struct Case {
    const char* call;
    const char* parentBone;
    const char* parentNode;
  };
  for (const auto& [call, parentBone, parentNode] : {
           Case{"arm:removeFromParent(true)", "nil", "true"},
           {"arm:removeFromParent(false)", "nil", "true"},
           {"arm:removeFromParent()", "body", "false"},
       }) {
    // A new armature for each row, as the call before has already taken the arm out of one of its
    // two parents.
    run("a = CCArmature:create('hero') arm = a:getBone('arm') body = a:getBone('body')");
    // Both links must stand before the call, or a "nil" or "false" afterwards would prove nothing.
    ASSERT_EQ(eval("arm:getParentBone() == body and arm:getParent() == a"), "true");
    run(call);
    EXPECT_EQ(eval("arm:getParentBone() and arm:getParentBone():getName()"), parentBone) << call;
    EXPECT_EQ(eval("arm:getParent() == a"), parentNode) << call;
  }
  // A number does not pass as a boolean, although Lua itself would treat 1 as true.
  EXPECT_EQ(errorOf("arm:removeFromParent(1)"), positioned(argumentError("removeFromParent", 2, "number", "boolean")));
}

// Slot 0 holds a skin, slot 1 an armature and slot 2 is asked for with nil. The type follows the
// display shown: 0 for the skin, 1 for the armature and 3 when there is no node, as with index -1
// or an index past the list.
TEST_F(ArmatureBinding, DisplayRenderNodeTypeIsANumber) {
  run("a = CCArmature:create('hero') b = a:getBone('body')");
  run("b:addDisplay(CCSkin:create(), 0) b:addDisplay(CCArmature:create(), 1) b:addDisplay(nil, 2)");
  struct Case {
    int index;
    const char* type;
    const char* node;
  };
  for (const auto& [index, type, node] :
       {Case{-1, "3", "nil"}, {0, "0", "CCSkin"}, {1, "1", "CCArmature"}, {5, "3", "nil"}}) {
    run("b:changeDisplayWithIndex(" + std::to_string(index) + ", true)");
    // The Lua type is put in front because a string "3" and a number 3 would read the same once
    // joined to text.
    EXPECT_EQ(eval("type(b:getDisplayRenderNodeType()) .. ' ' .. b:getDisplayRenderNodeType()"),
              std::string("number ") + type)
        << index;
    EXPECT_EQ(eval("tolua.type(b:getDisplayRenderNode())"), node) << index;
  }
  // Indexes outside the list, 99 and -1, are ignored and raise nothing.
  EXPECT_EQ(errorOf("b:removeDisplay(1) b:removeDisplay(99) b:removeDisplay(-1)"), "<no error>");
}

// The result reads as name, bone count and, if there is one, the parent bone's name: "hero 2 b" is
// the hero with its body and arm, hung on bone b. A nil name counts as no name, and a nil parent
// bone as none.
TEST_F(ArmatureBinding, CreateAndInitForms) {
  struct Case {
    const char* creation;
    const char* result;
  };
  for (const auto& [creation, result] : {
           Case{"CCArmature:create()", "new_armature 0"},
           {"CCArmature:create('hero')", "hero 2"},
           {"CCArmature:create('hero', nil)", "hero 2"},
           {"CCArmature:create('hero', CCBone:create('b'))", "hero 2 b"},
           {"CCArmature:create(nil)", "new_armature 0"},
           {"CCArmature:new_local()", "new_armature 0"},
           {"CCArmature()", "new_armature 0"},
       }) {
    run(std::string("x = ") + creation);
    EXPECT_EQ(eval("x:getName() .. ' ' .. x:getBoneDic():count() .. (x:getParentBone() and ' ' .. "
                   "x:getParentBone():getName() or '')"),
              result)
        << creation;
  }
  // A name the data manager does not know gives nil from create, but false from init, where the
  // object already exists.
  EXPECT_EQ(eval("CCArmature:create('missing')"), "nil");
  // The same object goes through init three times, and the failed one in the middle must not keep
  // the last from working.
  run("x = CCArmature:new()");
  EXPECT_EQ(eval("x:init('hero') and x:getBoneDic():count()"), "2");
  EXPECT_EQ(eval("x:init('missing')"), "false");
  EXPECT_EQ(eval("x:init() and x:getName()"), "new_armature");
  // Called with a dot, create lacks even the class as its argument 1, so the error is at position
  // 1.
  EXPECT_EQ(errorOf("CCArmature.create()"), positioned(argumentError("create", 1, "[no object]", "CCArmature")));
  EXPECT_EQ(errorOf("CCArmature:create('hero', 1)"), positioned(argumentError("create", 3, "number", "CCBone")));
  EXPECT_EQ(errorOf("CCBone:create('b', 1)"), positioned(argumentError("create", 3, "number", "[no object]")));
  EXPECT_EQ(errorOf("x:init('a', 1)"), positioned(argumentError("init", 3, "number", "CCBone")));
  // After delete the Lua variable still holds its userdata, so the binding must recognise it as
  // dead and raise an error instead of passing a freed pointer on.
  run("x:delete()");
  EXPECT_EQ(errorOf("x:getName()"), positioned("invalid 'self' in function 'getName'"));
}

// Builds a small skeleton by hand. An empty parent name puts a bone at the top, a bone's name puts
// it below that bone, and a nil bone is ignored, so the count is 2 after three calls.
TEST_F(ArmatureBinding, ArmatureBonesFromScripts) {
  run("a = CCArmature:create() b = CCBone:create('b') c = CCBone:create('c')");
  run("a:addBone(b, '') a:addBone(c, 'b') a:addBone(nil, 'b')");
  EXPECT_EQ(eval("a:getBone('c'):getParentBone() == b and a:getBoneDic():count()"), "2");
  EXPECT_EQ(eval("a:getBone(nil)"), "nil");
  run("a:changeBoneParent(c, '')");
  EXPECT_EQ(eval("c:getParentBone()"), "nil");
  // c is put back below b first, so that b has a child when it goes. Only b leaves: the count
  // drops to 1, c still belongs to the armature and b belongs to none.
  run("a:changeBoneParent(c, 'b') a:removeBone(b, true)");
  EXPECT_EQ(eval("a:getBoneDic():count() .. ' ' .. tostring(a:getBone('b'))"), "1 nil");
  EXPECT_EQ(eval("c:getArmature() == a and b:getArmature()"), "nil");
  EXPECT_EQ(eval("a:getBoneAtPoint(1, 1)"), "nil");
  EXPECT_EQ(eval("tolua.type(a:boundingBox()) .. ' ' .. tolua.type(a:nodeToParentTransform())"),
            "CCRect CCAffineTransform");
  EXPECT_EQ(eval("tolua.type(a:getArmatureData()) .. ' ' .. tolua.type(a:getAnimation())"),
            "CCArmatureData CCArmatureAnimation");
  EXPECT_EQ(eval("a:getTexureAtlasWithTexture(nil)"), "nil");
  // A nil name becomes an empty one, which the brackets make visible. 0.25 is exact in binary, so
  // the version prints without rounding digits.
  run("a:setName(nil) a:setVersion(0.25)");
  EXPECT_EQ(eval("'[' .. a:getName() .. '] ' .. a:getVersion()"), "[] 0.25");
  EXPECT_EQ(errorOf("a:getBoneAtPoint('x', 1)"), positioned(argumentError("getBoneAtPoint", 2, "string", "number")));
  EXPECT_EQ(errorOf("CCArmature.getBoneAtPoint(nil, 1, 1)"), positioned("invalid 'self' in function 'getBoneAtPoint'"));
}

// Each function gets a CCNode as self, and the error then names the type it wanted. That tells a
// getter bound as const from one that is not: getName asks for "const CCArmature", getBoneDic for
// plain "CCArmature".
TEST_F(ArmatureBinding, GettersThatLeaveTheObjectAsItIsAskForTheConstType) {
  run("n = CCNode:create()");
  struct Case {
    const char* function;
    const char* expected;
  };
  for (const auto& [function, expected] : {
           Case{"CCArmature.getName", "const CCArmature"},
           {"CCArmature.getVersion", "const CCArmature"},
           {"CCArmature.getBoneDic", "CCArmature"},
           {"CCArmatureAnimation.getSpeedScale", "const CCArmatureAnimation"},
           {"CCArmatureAnimation.getMovementCount", "CCArmatureAnimation"},
           {"CCSkin.getDisplayName", "const CCSkin"},
           {"CCBone.getWorldInfo", "const CCBone"},
           {"CCBone.getTween", "CCBone"},
       }) {
    // The message holds the bare function name, so the class and the dot are cut off:
    // "CCBone.getTween" gives "getTween".
    const std::string name = std::string(function).substr(std::string(function).find('.') + 1);
    EXPECT_EQ(errorOf(std::string(function) + "(n)"), positioned(argumentError(name, 1, "CCNode", expected)))
        << function;
  }
}

// The blend function crosses the binding as a struct with two fields, so nil is refused: there is
// no struct to read from it.
TEST_F(ArmatureBinding, BlendFunctionAndItsProtocol) {
  run("a = CCArmature:create() f = ccBlendFunc:new_local() f.src = 770 f.dst = 1 a:setBlendFunc(f)");
  EXPECT_EQ(eval("a:getBlendFunc().src .. ',' .. a:getBlendFunc().dst"), "770,1");
  EXPECT_EQ(errorOf("a:setBlendFunc(nil)"), positioned(argumentError("setBlendFunc", 2, "nil", "value")));
  // The protocol view is a separate Lua value with its own type, hence rawequal is false. It can
  // be read but not assigned, and the refused assignment must leave it readable.
  run("p = a.__CCBlendProtocol__");
  EXPECT_EQ(eval("tolua.type(p) .. ' ' .. tostring(rawequal(p, a))"), "CCBlendProtocol false");
  EXPECT_EQ(errorOf("a.__CCBlendProtocol__ = p"), "read-only variable '__CCBlendProtocol__'");
  EXPECT_EQ(eval("tolua.type(a.__CCBlendProtocol__)"), "CCBlendProtocol");
}

TEST_F(ArmatureBinding, BoneFunctions) {
  run("b = CCBone:create('b')");
  // The numbers are chosen to show the conversions: an opacity of 300 is cut to a byte, 300 - 256
  // = 44, and a z-order of 4.7 loses its fraction and becomes 4.
  run("b:setColor(ccc3(10, 20, 30)) b:setOpacity(300) b:setZOrder(4.7) b:setIgnoreMovementBoneData(true)");
  EXPECT_EQ(eval("b:getColor().g .. ' ' .. b:getOpacity() .. ' ' .. b:getZOrder()"), "20 44 4");
  EXPECT_EQ(eval("b:getIgnoreMovementBoneData()"), "true");
  run("b:setName('renamed') b:setTransformDirty(false)");
  EXPECT_EQ(eval("b:getName() .. ' ' .. tostring(b:isTransformDirty())"), "renamed false");
  EXPECT_EQ(eval("tolua.type(b:getWorldInfo()) .. ' ' .. tolua.type(b:getDisplayManager())"),
            "CCBaseData CCDisplayManager");
  EXPECT_EQ(eval("tolua.type(b:nodeToArmatureTransform()) .. ' ' .. tolua.type(b:nodeToWorldTransform())"),
            "CCAffineTransform CCAffineTransform");
  // Adding or removing a nil child is ignored, and removing c must also clear its link back to b.
  run("c = CCBone:create() b:addChildBone(c) b:addChildBone(nil)");
  EXPECT_EQ(eval("c:getParentBone() == b"), "true");
  run("b:removeChildBone(c, true) b:removeChildBone(nil, true)");
  EXPECT_EQ(eval("c:getParentBone()"), "nil");
  run("child = CCArmature:create() b:setChildArmature(child)");
  EXPECT_EQ(eval("b:getChildArmature() == child and b:getArmature()"), "nil");
  EXPECT_EQ(errorOf("b:setColor(nil)"), positioned(argumentError("setColor", 2, "nil", "value")));
  // Keeps the manager the bone has now, to show that the refused nil below did not replace it.
  run("manager = b:getDisplayManager()");
  EXPECT_EQ(errorOf("b:setDisplayManager(nil)"), positioned(argumentError("setDisplayManager", 2, "nil", "value")));
  EXPECT_EQ(eval("b:getDisplayManager() == manager"), "true") << "the bone keeps its display manager";
  EXPECT_EQ(errorOf("b:changeDisplayWithIndex(0, 1)"),
            positioned(argumentError("changeDisplayWithIndex", 3, "number", "boolean")));
}

// Covers a skin's creation, its link to a bone and above all its skin data, which scripts read and
// write as copies.
TEST_F(ArmatureBinding, SkinFunctions) {
  run("s = CCSkin:create()");
  EXPECT_EQ(eval("tolua.type(s) .. ' [' .. s:getDisplayName() .. ']'"), "CCSkin []");
  EXPECT_EQ(eval("CCSkin:create(nil)"), "nil");
  EXPECT_EQ(eval("CCSkin:create('absent.png')"), "nil");
  EXPECT_EQ(eval("CCSkin:createWithSpriteFrameName('absent')"), "nil");
  EXPECT_EQ(eval("s:initWithSpriteFrameName(nil)"), "false");
  // The data read back does not include the position just set, so setting it moves the skin from x
  // = 5 back to 0.
  run("s:setPosition(5, 5) s:setSkinData(s:getSkinData())");
  EXPECT_EQ(number("s:getPositionX()"), 0) << "placed by its skin data";
  EXPECT_EQ(errorOf("s:setSkinData(nil)"), positioned(argumentError("setSkinData", 2, "nil", "value")));
  // The rows say what nil does, once each.
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  struct Row {
    const char* className;
    const char* function;
    const char* nilSaid;
  };
  for (const auto& [className, function, nilSaid] :
       {Row{"CCSkin", "setSkinData", "nil for `skinData` raises the argument error"},
        {"CCArmature", "setAnimation", "nil for `animation` raises the argument error"},
        {"CCBone", "setDisplayManager", "nil for `displayManager` raises the argument error"}}) {
    // The phrase must appear in the function's row, and its first and last occurrence must be the
    // same one, which rules out a repeat.
    const std::string row = referenceRow(reference, className, function);
    EXPECT_NE(row.find(nilSaid), std::string::npos) << row;
    EXPECT_EQ(row.find("raises the argument error"), row.rfind("raises the argument error")) << row;
  }
  // rawget looks at the class's own table only, so a delete inherited from a base class would not
  // count.
  EXPECT_EQ(eval("rawget(getmetatable(s), 'delete')"), "nil") << "a skin lives by its references";
  run("b = CCBone:create('b') s:setBone(b)");
  EXPECT_EQ(eval("s:getBone() == b"), "true");
  EXPECT_EQ(eval("tolua.type(s:nodeToWorldTransformAR())"), "CCAffineTransform");
  run("s:updateArmatureTransform() s:updateTransform()");
  // A skin made with new is given up with release, in keeping with the missing delete.
  run("n = CCSkin:new() n:release()");

  // The skin data is a copy of the script's own: it outlives its skin, and
  // changing it leaves the skin as it is.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // gone is held by the inner pool alone, since a Lua variable does not retain it, and so dies
  // when that pool is popped. The data in the global oldData must still be usable after that.
  run("local gone = CCSkin:create() local placed = CCBaseData:create() placed:setColor(ccc4(1, 2, 3, 4)) "
      "gone:setSkinData(placed) oldData = gone:getSkinData() oldData:setColor(ccc4(9, 9, 9, 9))");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  run("collectgarbage('collect')");
  EXPECT_EQ(errorOf("s:setSkinData(oldData)"), "<no error>");
  // Changes a copy that is dropped at once. The skin keeps the 9 it got from oldData, and two
  // reads give two different Lua values.
  run("s:getSkinData():setColor(ccc4(5, 5, 5, 5))");
  EXPECT_EQ(eval("s:getSkinData():getColor().g .. ' ' .. tostring(rawequal(s:getSkinData(), s:getSkinData()))"),
            "9 false");
  run("oldData = nil");
}

// None of the three objects goes through init first, so each call meets an object with only what
// its constructor set up.
TEST_F(ArmatureBinding, ObjectsMadeWithNewAreReadyForUse) {
  run("a = CCArmature:new() b = CCBone:new() anim = CCArmatureAnimation:new() data = "
      "CCArmature:create('hero'):getAnimation():getAnimationData()");
  // The calls run in this order on the same objects, and some need an earlier one: b is added
  // before it is removed, and anim plays without data before setAnimationData gives it some.
  for (const char* code :
       {"a:addBone(b, '')", "a:update(1 / 60)", "a:removeBone(b, false)", "a:changeBoneParent(b, 'x')",
        "b:addDisplay(CCSkin:create(), 0)", "b:changeDisplayWithIndex(0, false)", "b:update(0.1)",
        "b:updateZOrder() b:updateColor()", "anim:play('run')", "anim:gotoAndPlay(1)",
        "anim:setAnimationData(data) anim:play('run') anim:gotoAndPause(2)", "anim:update(0.5)",
        "anim:stop() anim:pause() anim:resume()", "CCArmatureAnimation:create(nil):play('run')"}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
  // Here anim has its data, so 'run' is found and the ID proves it plays, which the absence of an
  // error alone would not.
  run("anim:play('run')");
  EXPECT_EQ(eval("anim:getCurrentMovementID()"), "run");
  // The script made these with new, so it ends them itself with delete.
  run("a:delete() b:delete() anim:delete()");
}

// The armature is retained, but the animation is not, so after the pool is popped only the
// armature's own hold can keep it alive. The updates that follow would fail on a freed animation.
TEST_F(ArmatureBinding, AnArmatureKeepsTheAnimationItIsGiven) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("a = CCArmature:create('hero') a:retain() anim = CCArmatureAnimation:create(a) "
      "anim:setAnimationData(a:getAnimation():getAnimationData()) a:setAnimation(anim)");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Blending over 0 frames starts the movement at once, so three steps are enough to move the body
  // off x = 0.
  run("a:getAnimation():play('run', 0) for i = 1, 3 do a:update(1 / 60) end");
  EXPECT_GT(bodyX("a"), 0) << "the body moves";
  // The armature's updates read its animation: nil is refused and it keeps
  // the one it has, and plays on.
  EXPECT_EQ(errorOf("a:setAnimation(nil)"), positioned(argumentError("setAnimation", 2, "nil", "value")));
  EXPECT_EQ(eval("a:getAnimation() == anim"), "true");
  // Taken after the refused nil, so the difference below comes from updates made since then.
  const float before = bodyX("a");
  run("for i = 1, 3 do a:update(1 / 60) end");
  EXPECT_NE(bodyX("a"), before) << "the body still moves";
  run("a:release()");
}

TEST_F(ArmatureBinding, AnArmatureKeepsTheAtlasItIsGiven) {
  // a is made before the inner pool is pushed and is retained as well, so it outlives other, which
  // is made inside that pool.
  run("a = CCArmature:create() a:retain()");
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("other = CCArmature:create() texture = CCRenderTexture:create(4, 4):getSprite():getTexture() "
      "atlas = other:getTexureAtlasWithTexture(texture) a:setTextureAtlas(atlas)");
  // Asking twice for the same texture must give the same atlas, so the atlas belongs to other
  // until a takes its own hold on it.
  EXPECT_EQ(eval("tolua.type(atlas) .. ' ' .. tostring(other:getTexureAtlasWithTexture(texture) == atlas)"),
            "CCTextureAtlas true");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(errorOf("other:getName()"), positioned("invalid 'self' in function 'getName'")) << "gone with the pool";
  // other is dead by now, so the atlas is still there only because a keeps it.
  EXPECT_EQ(eval("a:getTextureAtlas() == atlas"), "true");
  // Unlike setAnimation, setTextureAtlas takes nil, and a gives up the atlas before it is
  // released.
  run("a:setTextureAtlas(nil) a:release()");
}

// What a script links to an armature or keeps of one never reaches an
// object after it dies: each link is made in a pool that is then drained,
// and the armature is used after.
TEST_F(ArmatureBinding, LinksScriptsMakeNeverReachTheDead) {
  // link runs inside the pool and use after it is drained; use is a function body, so it may hold
  // several statements and must return what is compared with result.
  struct Case {
    const char* link;
    const char* use;
    const char* result;
  };
  // Links to something that died must read as nil or fall back: the arm given a temporary parent
  // bone is below the body again. What the armature owns must stay, such as the node added to the
  // body, which still counts as 1 child.
  const Case cases[] = {
      {"n = CCNode:create() n:retain() b = CCBone:create('stray') n:addChild(b) CCArmature:create('hero'):addBone(b, "
       "'')",
       "b:nodeToWorldTransform() local armature = b:getArmature() n:release() return tostring(armature)", "nil"},
      {"a:getBone('arm'):setParentBone(CCBone:create())",
       "a:update(1 / 60) return a:getBone('arm'):getParentBone() == a:getBone('body')", "true"},
      {"a:setBatchNode(CCBatchNode:create())", "a:visit() return tostring(a:getBatchNode())", "nil"},
      {"a:init('hero', CCBone:create())", "a:update(1 / 60) return tostring(a:getParentBone())", "nil"},
      {"a:changeBoneParent(CCArmature:create('hero'):getBone('arm'), '')",
       "a:update(1 / 60) return a:getBone('arm'):getParentBone() == a:getBone('body')", "true"},
      {"a:getBone('body'):addChild(CCNode:create())", "a:update(1 / 60) return a:getBone('body'):getChildrenCount()",
       "1"},
      {"CCArmatureDataManager:purge()",
       "a:getAnimation():play('run') a:update(1 / 60) return tolua.type(a:getArmatureData())", "CCArmatureData"},
  };
  for (const Case& c : cases) {
    // Made outside the inner pool and retained, so that draining the pool ends only what link
    // created.
    run("a = CCArmature:create('hero') a:retain()");
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    run(c.link);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    // Collects the userdata that link left behind as well, so that nothing on the Lua side hides a
    // link to a dead object.
    run("collectgarbage('collect')");
    EXPECT_EQ(eval(std::string("(function() ") + c.use + " end)()"), c.result) << c.link;
    run("a:release()");
    // One of the cases purges the data manager. Registering the file again after each case lets
    // the next one create its hero, whatever the order of the rows.
    cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(scratch_.path("hero.json"));
  }
}

// An armature reads its bone dictionary back as bones: the dictionary scripts
// get refuses their changes, which go through addBone and removeBone.
TEST_F(ArmatureBinding, BonesChangeOnlyThroughTheArmature) {
  // body is kept to compare with later, as a count of 2 alone would not show that the bone under
  // the key 'body' had been replaced. keys names a bone that exists, so its removal would show in
  // the count.
  run("a = CCArmature:create('hero') bones = a:getBoneDic() body = a:getBone('body') keys = CCArray:create() "
      "keys:addObject(CCString:create('arm'))");
  // Must stand before the changes, as the refusals are reported on stdout.
  CapturedStdout captured;
  // Tries adding, replacing, a number as key and three ways of removing. After each the hero must
  // still have its 2 bones, the same body and no 'stranger'.
  for (const char* change : {"setObject(CCString:create('stranger'), 'stranger')", "setObject(CCNode:create(), 'body')",
                             "setObject(CCNode:create(), 7)", "removeObjectForKey('arm')", "removeObjectsForKeys(keys)",
                             "removeAllObjects()"}) {
    run(std::string("bones:") + change);
    EXPECT_EQ(eval("bones:count() .. ' ' .. tostring(a:getBone('body') == body) .. ' ' .. "
                   "tostring(bones:objectForKey('stranger'))"),
              "2 true nil")
        << change;
  }
  // Playing, updating and drawing walk through the bones, so an object of another type left in the
  // dictionary would do its harm here.
  run("a:getAnimation():play('run') a:update(0.1) a:visit()");
  EXPECT_NE(captured.text().find("CCDictionary:setObject: the dictionary holds an armature's bones"), std::string::npos)
      << captured.text();
}

// A bone's display manager reads its display list back as displays: the
// array scripts get refuses their changes, which go through addDisplay and
// removeDisplay.
TEST_F(ArmatureBinding, DisplaysChangeOnlyThroughTheDisplayManager) {
  // The sprite becomes the one entry of the list, and first is that entry, so both a removal and a
  // replacement can be seen.
  run("a = CCArmature:create('hero') displays = a:getBone('body'):getDisplayManager() "
      "displays:addDisplay(CCSprite:create(), 0) list = displays:getDecorativeDisplayList() first = "
      "list:objectAtIndex(0)");
  for (const char* change :
       {"addObject(CCString:create('stranger'))", "insertObject(CCNode:create(), 0)",
        "replaceObjectAtIndex(0, CCString:create('stranger'))", "removeObject(first)", "removeAllObjects()"}) {
    run(std::string("list:") + change);
    EXPECT_EQ(eval("list:count() .. ' ' .. tostring(list:objectAtIndex(0) == first)"), "1 true") << change;
  }
  // The insert is refused, so index 1 is past the end of a list of one when it is shown, and index
  // 0 is still the sprite. The skin then goes in through the manager: the count becomes 2 while
  // the display shown stays 0.
  run("list:insertObject(CCNode:create(), 0) displays:changeDisplayWithIndex(1, true) "
      "displays:changeDisplayWithIndex(0, true) displays:addDisplay(CCSkin:create(), 1)");
  EXPECT_EQ(eval("list:count() .. ' ' .. displays:getCurrentDisplayIndex()"), "2 0");
}

}  // namespace
}  // namespace cocos2d::testing
