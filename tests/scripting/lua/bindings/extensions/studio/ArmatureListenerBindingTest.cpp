// Lua functions as an armature animation's movement and frame listeners and
// as the callback of the asynchronous armature loader.

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioListenerTest.h"

namespace cocos2d::testing {
namespace {

using cocostudio::CCArmature;
using cocostudio::CCArmatureDataManager;
using cocostudio::CCDataReaderHelper;

// One armature "hero" with one bone and a movement "walk" of 10 frames.
const char* kArmatureJson =
    R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"body"}]}],)"
    R"("animation_data":[{"name":"hero","mov_data":[{"name":"walk","dr":10,"lp":false,"mov_bone_data":[)"
    R"({"name":"body","frame_data":[{"fi":0},{"fi":5,"evt":"step"},{"fi":9}]}]}]}]})";

// Sets Lua functions as listeners on a real armature and on the loader, then compares what they
// heard as text. makeArmature decodes the JSON above into the shared data manager and publishes
// three globals, so it has to run before a chunk names them. The tests then play "walk", step it
// in ticks of 1/60 and read heardText(), which collects the calls the logger functions received.
// The manager and the reader are shared statics, so TearDown purges both before the base class
// cleans up.
class ArmatureListenerBinding : public StudioListenerTest {
 protected:
  void TearDown() override {
    CCArmatureDataManager::purge();
    CCDataReaderHelper::purge();
    StudioListenerTest::TearDown();
  }

  // The global `armature` holds an armature of kArmatureJson, `animation` its
  // animation and `manager` the data manager.
  CCArmature* makeArmature() {
    cocostudio::DecodeContext context;
    context.filename = "hero.json";
    // length() stops before the terminating zero, so just the JSON text is decoded. This has to
    // come before create, which finds "hero" by name in the decoded data.
    CCDataReaderHelper::addDataFromJsonCache(kArmatureJson, std::char_traits<char>::length(kArmatureJson), &context);
    CCArmature* armature = CCArmature::create("hero");
    pushGlobal("armature", armature, "CCArmature");
    pushGlobal("animation", armature->getAnimation(), "CCArmatureAnimation");
    pushGlobal("manager", CCArmatureDataManager::sharedArmatureDataManager(), "CCArmatureDataManager");
    return armature;
  }
};

TEST_F(ArmatureListenerBinding, ANewListenerReplacesTheOldOneAndFreesItsHandler) {
  CCArmature* armature = makeArmature();
  CCDictionary* table = nullptr;
  for (const char* add : {"setMovementEventCallFunc", "setFrameEventCallFunc"}) {
    run(std::string("animation:") + add + "(logger('first'))");
    table = armature->getAnimation()->getScriptObjectDict();
    ASSERT_NE(table, nullptr);
    // Compared as std::string because == on two const char* would compare addresses, not text.
    const char* key = std::string(add) == "setMovementEventCallFunc" ? "moveEvent" : "frameEvent";
    // The old number is read before the second call, since afterwards the same key yields the new
    // handler.
    const int firstHandler = handlerOf(table->objectForKey(key));
    ASSERT_TRUE(handlerKept(firstHandler)) << add;
    run(std::string("animation:") + add + "(logger('second'))");
    EXPECT_FALSE(handlerKept(firstHandler)) << add << ": the first listener is gone with its handler";
    EXPECT_TRUE(handlerKept(handlerOf(table->objectForKey(key)))) << add;
  }
  EXPECT_EQ(table->count(), 2u) << "one entry per key";
  armature->getAnimation()->play("walk");
  // Eight ticks pass frame 5 with its "step" event but stop short of the 10 frames, so the text
  // holds a start (0) and a frame event but no end (1).
  for (int frame = 0; frame < 8; ++frame) armature->update(1.0f / 60);
  EXPECT_EQ(eval("heardText()"), "second:CCArmature:0:walk second:CCBone:step:5:5");
}

TEST_F(ArmatureListenerBinding, WrongArgumentsRaiseTheFunctionsErrorAndStoreNothing) {
  makeArmature();
  run("f = function() end");
  // The error text carries this name, not the addArmatureFileInfoAsync that scripts call.
  const std::string async = "addArmatureFileInfoAsyncCallFunc";
  struct Case {
    const char* code;
    std::string error;
  };
  // Handler numbers count up by one, so a handler stored by a refused call in between would push
  // the later result past before + 1.
  const int before = handler("f");
  // Argument numbers count self as 1, so a missing first argument is number 2. The last case
  // passes five arguments but is judged by the short form, path and function, which wants the
  // function at 3.
  for (const auto& [code, error] : {
           Case{"animation:setMovementEventCallFunc()",
                positioned(argumentError("setMovementEventCallFunc", 2, "[no object]", "[not function]"))},
           {"animation:setFrameEventCallFunc(f, f)",
            positioned(argumentError("setFrameEventCallFunc", 3, "function", "[no object]"))},
           {"CCArmatureAnimation.setFrameEventCallFunc(armature, f)",
            positioned(argumentError("setFrameEventCallFunc", 1, "CCArmature", "CCArmatureAnimation"))},
           {"manager:addArmatureFileInfoAsync('a.json')",
            positioned(argumentError(async, 3, "[no object]", "[not function]"))},
           {"manager:addArmatureFileInfoAsync('a.png', 'a.plist', 'a.json', f, 1)",
            positioned(argumentError(async, 3, "string", "[not function]"))},
       }) {
    EXPECT_EQ(errorOf(code), error) << code;
  }
  // nil for a path is not used: no error, and no handler stored either.
  for (const char* code :
       {"manager:addArmatureFileInfoAsync(nil, f)", "manager:addArmatureFileInfoAsync('a.png', nil, 'a.json', f)"})
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  EXPECT_EQ(handler("f"), before + 1) << "a refused call stores no handler";
}

TEST_F(ArmatureListenerBinding, ArmatureMovementAndFrameEventsReachLua) {
  CCArmature* armature = makeArmature();
  run("animation:setMovementEventCallFunc(logger('move')) animation:setFrameEventCallFunc(logger('frame'))");
  armature->getAnimation()->play("walk");
  // Fourteen ticks run past the 10 frames, and as "lp" is false the movement ends once, with type
  // 1.
  for (int frame = 0; frame < 14; ++frame) armature->update(1.0f / 60);
  EXPECT_EQ(eval("heardText()"), "move:CCArmature:0:walk frame:CCBone:step:5:5 move:CCArmature:1:walk");
  EXPECT_EQ(lua_gettop(L), 0);
}

// A listener may replace the listeners (itself included) or let go of the
// last reference to its armature while it runs.
TEST_F(ArmatureListenerBinding, ListenersMayReplaceThemselvesOrLetGoOfTheirArmature) {
  CCArmature* armature = makeArmature();
  // The running listener drops its own handler and then forces a collection, so its closure and
  // arguments must be kept alive by the call itself for the last logger to work. "later frame"
  // hears nothing because "walk" has a single event, while "later" still gets the end.
  run("animation:setFrameEventCallFunc(function(...) "
      "  animation:setFrameEventCallFunc(logger('later frame')) animation:setMovementEventCallFunc(logger('later')) "
      "  collectgarbage() logger('frame')(...) end)");
  armature->getAnimation()->play("walk");
  for (int frame = 0; frame < 14; ++frame) armature->update(1.0f / 60);
  EXPECT_EQ(eval("heardText()"), "frame:CCBone:step:5:5 later:CCArmature:1:walk");

  run("parent = CCNode:create() parent:retain() parent:addChild(armature) "
      "animation:setMovementEventCallFunc(function(...) parent:removeAllChildren() collectgarbage() "
      "logger('move')(...) end)");
  // Popping the pool drops the reference that create left there, and the push gives later
  // autoreleases a pool again. The parent was retained in the chunk above so that it survives
  // this.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  ASSERT_EQ(armature->retainCount(), 1u) << "the parent holds the armature alone";
  // Playing updates the armature at once: the start goes out from there.
  armature->getAnimation()->play("walk");
  // The listener gave up the last reference during play, so from here on the test asks Lua and
  // must not use the C++ pointer again.
  EXPECT_EQ(eval("heardText()"), "move:CCArmature:0:walk");
  EXPECT_EQ(eval("parent:getChildrenCount()"), "0");
  run("parent:release()");
}

TEST_F(ArmatureListenerBinding, AsyncLoadReportsAtOnceForAFileRequestedBefore) {
  ScratchFolder folder;
  const std::string first = folder.write("first.json", bytesOf(kArmatureJson));
  const std::string second = folder.write("second.json", bytesOf(kArmatureJson));
  CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(first);
  makeArmature();
  run("first, second = '" + first + "', '" + second + "'");

  // The text is saved inside the same chunk, right after the call, so it shows whether the
  // callback ran before the function returned.
  run("manager:addArmatureFileInfoAsync(first, logger('again')) seen = heardText()");
  EXPECT_EQ(eval("seen"), "again:1") << "called before returning";

  // The earlier "again:1" is gone from the text because reading heardText() empties it. The empty
  // result therefore belongs to this request alone.
  run("manager:addArmatureFileInfoAsync('i.png', 'i.plist', second, logger('new')) seen = heardText()");
  EXPECT_EQ(eval("seen"), "") << "a new file is read on the loader thread";
  // Decoding has to finish first; the callback is then delivered from the scheduler's update, not
  // from the loader thread.
  CCDataReaderHelper::sharedDataReaderHelper()->waitForDecoding();
  // The scheduler's first tick of a new update only starts its clock.
  for (int frame = 0; frame < 2; ++frame) CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
  EXPECT_EQ(eval("heardText()"), "new:1");
  EXPECT_EQ(CCDataReaderHelper::sharedDataReaderHelper()->pendingCount(), 0u);
}

}  // namespace
}  // namespace cocos2d::testing
