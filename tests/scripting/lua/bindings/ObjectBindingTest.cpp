// CCObject and CCString from Lua.

#include <cstdlib>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessLuaScene.h"
#include "support/LiveHeap.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using ObjectBindings = BindingTest;

TEST_F(ObjectBindings, ReferenceCountsFromLua) {
  run("s = CCString:create('x')");
  EXPECT_EQ(eval("s:retainCount() .. ' ' .. tostring(s:isSingleReference())"), "1 true");
  run("s:retain()");
  EXPECT_EQ(eval("s:retainCount() .. ' ' .. tostring(s:isSingleReference())"), "2 false");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(eval("s:retainCount()"), "1");
  EXPECT_EQ(eval("s:autorelease() == s"), "true");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(errorOf("s:getCString()"), positioned("invalid 'self' in function 'getCString'"));
}

TEST_F(ObjectBindings, CopyBelongsToTheScript) {
  run("s = CCString:create('text') c = s:copy()");
  EXPECT_EQ(eval("tolua.type(c) .. ' ' .. c:getCString() .. ' ' .. c:retainCount() .. ' ' .. tostring(c ~= s)"),
            "CCString text 1 true");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(eval("c:getCString()"), "text");
  run("c:release()");
  EXPECT_EQ(errorOf("c:length()"), positioned("invalid 'self' in function 'length'"));
}

// Every bound copy is the script's, whichever class the copy is: a thousand
// copies dropped leave the heap as they found it once the frame's pool is
// drained (each kept would hold 50 bytes or more).
TEST_F(ObjectBindings, DroppedCopiesOfEveryBoundCopyAreCollected) {
  struct Copied {
    const char* object;
    const char* copy;
  };
  for (const auto& [object, copy] : {
           Copied{"CCString:create('text')", "copy"},
           {"CCSpeed:create(CCDelayTime:create(1), 2)", "copy"},
           {"CCSet:create()", "copy"},
           {"CCSet:create()", "mutableCopy"},
           {"CCAnimation:create()", "copy"},
           {"CCPlace:create(ccp(1, 2))", "copy"},
           {"CCDelayTime:create(1)", "copy"},
       }) {
    run(std::string("o = ") + object + " o:retain()");
    const auto copies = [&] {
      run(std::string("for i = 1, 1000 do local c = o:") + copy + "() end collectgarbage() collectgarbage()");
      CCAutoreleasePoolStack::sharedPoolManager()->pop();
      CCAutoreleasePoolStack::sharedPoolManager()->push();
    };
    copies();
    const long long before = static_cast<long long>(liveHeapBytes());
    copies();
    EXPECT_LT(static_cast<long long>(liveHeapBytes()) - before, 8 << 10) << object << ":" << copy << "()";
    run("o:release() o = nil collectgarbage()");
  }
}

TEST_F(ObjectBindings, StringConversions) {
  struct Case {
    const char* text;
    const char* intValue;
    const char* boolValue;
  };
  for (auto [text, intValue, boolValue] : {Case{"", "0", "false"},
                                           {"0", "0", "false"},
                                           {"false", "0", "false"},
                                           {"False", "0", "true"},
                                           {"00", "0", "true"},
                                           {"no", "0", "true"},
                                           {"12abc", "12", "true"},
                                           {" -7", "-7", "true"}}) {
    run(std::string("s = CCString:create('") + text + "')");
    EXPECT_EQ(eval("s:intValue()"), intValue) << text;
    EXPECT_EQ(eval("s:boolValue()"), boolValue) << text;
  }
  EXPECT_EQ(eval("CCString:create('-1'):uintValue()"), "4294967295");
  EXPECT_EQ(eval("string.format('%.17g', CCString:create('0.1'):floatValue())"), "0.10000000149011612");
  EXPECT_EQ(eval("CCString:create('0.1'):doubleValue()"), "0.1");
  EXPECT_EQ(eval("CCString:create('b'):compare('a') > 0"), "true");
  EXPECT_EQ(eval("CCString:create('b'):compare('b')"), "0");
  EXPECT_EQ(eval("CCString:create('b'):compare('c') < 0"), "true");
  EXPECT_EQ(eval("CCString:create('héllo'):length()"), "6");
}

TEST_F(ObjectBindings, IsEqualTakesAnyObjectOrNil) {
  EXPECT_EQ(eval("CCString:create('a'):isEqual(CCString:create('a'))"), "true");
  EXPECT_EQ(eval("CCString:create('a'):isEqual(CCString:create('b'))"), "false");
  EXPECT_EQ(eval("CCString:create('a'):isEqual(nil)"), "false");
  EXPECT_EQ(errorOf("CCString:create('a'):isEqual(ccp(1, 2))"),
            positioned(argumentError("isEqual", 2, "CCPoint", "CCObject")));
}

TEST_F(ObjectBindings, CreateWithContentsOfFile) {
  const char* fixtures = std::getenv("VARNOWE_TEST_FIXTURES");
  ASSERT_NE(fixtures, nullptr) << "run through ctest";
  const std::string path = std::string(fixtures) + "/fixtures/zero_byte.txt";
  run("s = CCString:createWithContentsOfFile('" + path + "')");
  EXPECT_EQ(eval("s:getCString() .. ' ' .. s:length()"), "ab 2");
  EXPECT_EQ(eval("CCString:createWithContentsOfFile('/no/such/file')"), "nil");
}

class UpdateRecorder : public CCObject {
 public:
  void update(float dt) override { last = dt; }
  float last = 0;
};

TEST_F(ObjectBindings, UpdateReachesTheVirtualFunction) {
  auto* recorder = new UpdateRecorder();
  luaPushEngineObject(L, recorder, "CCObject");
  lua_setglobal(L, "r");
  run("r:update(0.5) CCString:create('x'):update(1)");
  EXPECT_EQ(recorder->last, 0.5f);
  run("r = nil");
  recorder->release();
}

// Fields a script adds give an object a peer table; collecting it still runs
// its class's collector, not the runtime's default, which would free() it.
TEST_F(ObjectBindings, ObjectsWithScriptFieldsAreCollectedByTheirClass) {
  CCArray* keep = CCArray::create();
  keep->retain();
  luaPushEngineObject(L, keep, "CCArray");
  lua_setglobal(L, "keep");
  run("local camera = CCCamera:new_local() camera.note = 'seen' keep:addObject(camera) "
      "local point = CCPoint:new_local(1, 2) point.label = 'kept' "
      "camera, point = nil, nil collectgarbage('collect')");
  ASSERT_EQ(keep->count(), 1u);
  EXPECT_EQ(keep->objectAtIndex(0)->retainCount(), 1u) << "the collector gave back the script's reference only";
  run("keep = nil");
  keep->release();
}

// An engine object that only its own userdata holds goes with it, and the
// registry's tables let go of it without a complaint in the log; one that
// the engine still holds stays and is pushed again as before.
TEST_F(ObjectBindings, AnObjectItsUserdataAloneHeldGoesWithItQuietly) {
  CapturedStdout log;
  run("for i = 1, 100 do local camera = CCCamera:new_local() local number = CCInteger:new_local(i) end "
      "collectgarbage('collect') collectgarbage('collect')");
  run("kept = CCArray:create() kept:retain() do local camera = CCCamera:new_local() kept:addObject(camera) end "
      "collectgarbage('collect')");
  EXPECT_EQ(eval("tolua.type(kept:objectAtIndex(0)) .. ' ' .. kept:objectAtIndex(0):retainCount()"), "CCCamera 1");
  run("kept:release() kept = nil collectgarbage('collect')");
  EXPECT_EQ(log.text().find("LUA ERROR"), std::string::npos) << log.text();
}

// Objects a script makes and puts in the running scene.
class ScriptReferences : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
    RunLoop::main().runFrames(1);
  }
};

// The script's one reference to an object from new, new_local or .call is
// given back once: by its release, autorelease or delete, or, for new_local
// and .call, by the collector once the script drops it unended; a retain and
// release pair of the script's own changes nothing, nor does a push of the
// object while the script still holds it. Each object stays in the scene past
// the collection and goes once it is removed, letting go of its user object,
// but for one from new that the script never ended, which is the script's
// until it does.
TEST_F(ScriptReferences, EachMakersReferenceIsGivenBackOnce) {
  struct End {
    const char* code;
    bool endsNew;  // whether it ends the reference new gave
  };
  const End ends[] = {{"", false}, {"o:release()", true}, {"o:autorelease()", true}, {"o:delete()", true}};
  for (const char* type : {"CCParticleSystemQuad", "CCTMXLayer"}) {
    for (const char* maker : {":new()", ":new_local()", "()"}) {
      for (const End& end : ends) {
        for (const char* before : {"", "o:retain() o:release()"}) {
          for (const char* pushed : {"", "scene:getChildByTag(77)"}) {
            const std::string made = std::string(type) + maker;
            const std::string where = made + " " + before + " " + pushed + " " + end.code;
            CapturedStdout log;
            run("scene = CCDirector:sharedDirector():getRunningScene() probe = CCNode:create() probe:retain() "
                "seen = setmetatable({}, {__mode = 'v'}) "
                "do local o = " +
                made + " " + before + " o:setUserObject(probe) o:setTag(77) scene:addChild(o) " + pushed + " " +
                end.code + " seen[1] = o end collectgarbage('collect') collectgarbage('collect')");
            RunLoop::main().runFrames(2);
            run("collectgarbage('collect')");
            EXPECT_EQ(eval("scene:getChildrenCount()"), "1") << where;
            run("scene:removeChildByTag(77, true)");
            RunLoop::main().runFrames(2);
            run("collectgarbage('collect') collectgarbage('collect')");
            const bool kept = std::string(maker) == ":new()" && !end.endsNew;
            EXPECT_EQ(eval("probe:retainCount()"), kept ? "2" : "1") << where;
            if (kept) {
              run("seen[1]:release()");
              RunLoop::main().runFrames(1);
              EXPECT_EQ(eval("probe:retainCount()"), "1") << where;
            }
            run("probe:release() probe, seen = nil collectgarbage('collect')");
            EXPECT_EQ(log.text().find("LUA ERROR"), std::string::npos) << where << "\n" << log.text();
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
