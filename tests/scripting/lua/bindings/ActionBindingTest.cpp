// Actions and the action manager from Lua: creators, chains, composites and
// call-function actions, run on nodes by the director's action manager.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

struct Case {
  const char* expression;
  const char* expected;
};

class ActionBindings : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    if (HasFatalFailure()) return;
    // Nodes here are not in a running scene: their actions start unpaused.
    run("function start(node, action) CCDirector:sharedDirector():getActionManager():addAction(action, node, false) "
        "end");
  }
  // Steps every running action by seconds, in frames of 1/4 s; an action's
  // first frame only starts its clock.
  void advance(float seconds) {
    CCActionManager* actions = CCDirector::sharedDirector()->getActionManager();
    for (float done = 0; done < seconds - 1e-4f; done += 0.25f) actions->update(0.25f);
  }

  bool handlerRegistered(int handler) {
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    lua_rawgeti(L, -1, handler);
    const bool registered = lua_isfunction(L, -1);
    lua_pop(L, 2);
    return registered;
  }

  // The highest handler id in use, 0 when none.
  int lastHandler() {
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    int highest = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      if (lua_type(L, -2) == LUA_TNUMBER && lua_tointeger(L, -2) > highest) highest = int(lua_tointeger(L, -2));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return highest;
  }
};

TEST_F(ActionBindings, CompositesFromArraysAndPairs) {
  run("function array(...) local a = CCArray:create() for _, x in ipairs({...}) do a:addObject(x) end return a end");
  for (auto [expression, want] : {
           Case{"CCSequence:create(CCArray:create())", "nil"},
           {"CCSpawn:create(CCArray:create())", "nil"},
           {"CCSequence:create(array(CCDelayTime:create(2))):getDuration()", "2"},
           {"CCSequence:create(array(CCDelayTime:create(1), CCDelayTime:create(2), "
            "CCDelayTime:create(3))):getDuration()",
            "6"},
           {"CCSpawn:create(array(CCDelayTime:create(1), CCDelayTime:create(3))):getDuration()", "3"},
           {"CCSequence:createWithTwoActions(CCDelayTime:create(1), CCFadeIn:create(2)):getDuration()", "3"},
           {"tolua.type(CCSpawn:createWithTwoActions(CCDelayTime:create(1), CCFadeIn:create(2)))", "CCSpawn"},
           {"CCRepeat:create(CCDelayTime:create(1), -1):getDuration() < 1e-6", "true"},
           {"CCRepeat:create(CCDelayTime:create(1), 2.7):getDuration()", "2"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  EXPECT_EQ(errorOf("CCSequence:create(CCDelayTime:create(1), CCDelayTime:create(2))"),
            positioned(argumentError("create", 2, "CCDelayTime", "CCArray")));
  EXPECT_EQ(errorOf("CCSequence:create({})"), positioned(argumentError("create", 2, "table", "CCArray")));
  EXPECT_EQ(errorOf("CCSequence:createWithTwoActions(CCDelayTime:create(1))"),
            positioned(argumentError("createWithTwoActions", 3, "[no object]", "CCFiniteTimeAction")));
}

TEST_F(ActionBindings, OverloadChainsPickTheirForm) {
  run("n = CCNode:create()");
  run("start(n, CCRotateTo:create(1, 90))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getRotationX() .. ' ' .. n:getRotationY()"), "90 90");
  run("start(n, CCRotateTo:create(1, 30, 45))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getRotationX() .. ' ' .. n:getRotationY()"), "30 45");
  run("start(n, CCScaleBy:create(1, 2, 3))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getScaleX() .. ' ' .. n:getScaleY()"), "2 3");
  EXPECT_EQ(errorOf("CCRotateTo:create(1)"), positioned(argumentError("create", 3, "[no object]", "number")));
  EXPECT_EQ(errorOf("CCScaleTo:create(1, 'x')"), positioned(argumentError("create", 3, "string", "number")));
  for (auto [expression, want] : {
           Case{"CCFollow:create(n):isBoundarySet()", "false"},
           {"CCFollow:create(n, CCRect(0, 0, 480, 320)):isBoundarySet()", "true"},
           {"tolua.type(CCEaseElasticIn:create(CCDelayTime:create(1)))", "CCEaseElasticIn"},
           {"CCEaseElasticOut:create(CCDelayTime:create(2), 0.5):getDuration()", "2"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  run("f = CCFollow:create(n, CCRect(0, 0, 480, 320)) f:setBoudarySet(false)");
  EXPECT_EQ(eval("f:isBoundarySet()"), "false");
  EXPECT_EQ(errorOf("CCFollow.setBoudarySet(nil, true)"), positioned("invalid 'self' in function 'setBoudarySet'"));
}

TEST_F(ActionBindings, NumbersConvertAsTheEngineStoresThem) {
  run("n = CCNode:create() start(n, CCFadeTo:create(1, 300))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getOpacity()"), "44");
  run("start(n, CCTintTo:create(1, 256 + 10, 20, -1))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getColor().r .. ' ' .. n:getColor().g .. ' ' .. n:getColor().b"), "10 20 255");
  run("start(n, CCSequence:createWithTwoActions(CCMoveTo:create(1, ccp(10, 20)), CCMoveBy:create(1, ccp(1, 1))))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getPositionX() .. ',' .. n:getPositionY()"), "10,20");
  advance(1);
  EXPECT_EQ(eval("n:getPositionX() .. ',' .. n:getPositionY()"), "11,21");
  run("a = CCDelayTime:create(1)");
  EXPECT_EQ(eval("a:getTag()"), "-1");
  run("a:setTag(7.9)");
  EXPECT_EQ(eval("a:getTag()"), "7");
  run("c = a:copy()");
  EXPECT_EQ(eval("tolua.type(c) .. ' ' .. c:retainCount() .. ' ' .. c:getDuration()"), "CCDelayTime 1 1");
  run("c:release()");
}

TEST_F(ActionBindings, GridEffectsProgressActionsAndTheOrbitCameraAreMadeByTheirCreators) {
  run("g = CCSize(4, 4) c = ccp(8, 8)");
  for (auto [expression, want] : {
           Case{"tolua.type(CCWaves3D:create(1, g, 2, 5))", "CCWaves3D"},
           {"tolua.type(CCFlipY3D:create(1))", "CCFlipY3D"},
           {"tolua.type(CCLens3D:create(1, g, c, 4))", "CCLens3D"},
           {"tolua.type(CCRipple3D:create(1, g, c, 4, 2, 3))", "CCRipple3D"},
           {"tolua.type(CCShaky3D:create(1, g, 2, true))", "CCShaky3D"},
           {"tolua.type(CCWaves:create(1, g, 2, 5, true, false))", "CCWaves"},
           {"tolua.type(CCTwirl:create(1, g, c, 1, 2))", "CCTwirl"},
           {"tolua.type(CCPageTurn3D:create(1, g))", "CCPageTurn3D"},
           {"tolua.type(CCShatteredTiles3D:create(1, g, 2, false))", "CCShatteredTiles3D"},
           {"tolua.type(CCShuffleTiles:create(1, g, 7))", "CCShuffleTiles"},
           {"tolua.type(CCFadeOutDownTiles:create(1, g))", "CCFadeOutDownTiles"},
           {"tolua.type(CCTurnOffTiles:create(1, g))", "CCTurnOffTiles"},
           {"tolua.type(CCTurnOffTiles:create(1, g, 3))", "CCTurnOffTiles"},
           {"tolua.type(CCJumpTiles3D:create(1, g, 2, 3))", "CCJumpTiles3D"},
           {"CCSplitRows:create(2, 3):getDuration()", "2"},
           {"CCAccelAmplitude:create(CCWaves3D:create(1, g, 2, 5), 3):getDuration()", "3"},
           {"tolua.type(CCStopGrid:create())", "CCStopGrid"},
           {"tolua.type(CCReuseGrid:create(2))", "CCReuseGrid"},
           {"CCOrbitCamera:create(2, 1, 0, 0, 90, 0, 0):getDuration()", "2"},
           {"tolua.type(CCProgressTo:create(2, 50))", "CCProgressTo"},
           {"CCProgressFromTo:create(3, 0, 100):getDuration()", "3"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  EXPECT_EQ(errorOf("CCWaves3D:create(1, nil, 2, 5)"), positioned(argumentError("create", 3, "nil", "value")));
  EXPECT_EQ(errorOf("CCTurnOffTiles:create(1)"), positioned(argumentError("create", 3, "[no object]", "CCSize")));

  // The camera writes radius, zenith and azimuth of the node's eye; the three
  // arguments are places only.
  run("n = CCNode:create() o = CCOrbitCamera:create(1, 1, 0, 0, 0, 0, 0) start(n, o)");
  advance(0.25f);
  run("r, z, a = o:sphericalRadius(0, 0, 0)");
  EXPECT_EQ(eval("select('#', o:sphericalRadius(0, 0, 0))"), "3");
  EXPECT_EQ(eval("r > 0 and z >= 0"), "true");
  EXPECT_EQ(errorOf("o:sphericalRadius(0, 0)"),
            positioned(argumentError("sphericalRadius", 4, "[no object]", "number")));
}

TEST_F(ActionBindings, AnimateIsMadeFromAnAnimation) {
  CCAnimation* animation = CCAnimation::create();
  animation->setDelayPerUnit(0.5f);
  toluafix_push_ccobject(L, animation->objectId, &animation->luaId, animation, "CCAnimation");
  lua_setglobal(L, "walk");
  EXPECT_EQ(eval("tolua.type(CCAnimate:create(walk))"), "CCAnimate");
  EXPECT_EQ(errorOf("CCAnimate:create(CCNode:create())"),
            positioned(argumentError("create", 2, "CCNode", "CCAnimation")));
}

TEST_F(ActionBindings, SplinesRunThroughTheirPoints) {
  run("pts = CCPointArray:create(3) pts:add(ccp(0, 0)) pts:add(ccp(10, 0)) pts:add(ccp(10, 10))");
  for (auto [expression, want] : {
           Case{"tolua.type(CCCatmullRomTo:create(1, pts))", "CCCatmullRomTo"},
           {"tolua.type(CCCatmullRomBy:create(1, pts))", "CCCatmullRomBy"},
           {"tolua.type(CCCardinalSplineBy:create(1, pts, 0))", "CCCardinalSplineBy"},
           {"CCCardinalSplineTo:create(2, pts, 1):getDuration()", "2"},
           {"CCCardinalSplineTo:create(2, pts, 1):getPoints() == pts", "true"},
           {"CCCatmullRomTo:create(1, CCPointArray:create(0))", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;

  run("n = CCNode:create() n:setPosition(5, 5) start(n, CCCatmullRomTo:create(1, pts))");
  advance(0.25f);
  EXPECT_EQ(eval("n:getPositionX() .. ',' .. n:getPositionY()"), "0,0");
  advance(0.5f);
  EXPECT_EQ(eval("math.abs(n:getPositionX() - 10) < 1e-3 and math.abs(n:getPositionY()) < 1e-3"), "true");
  advance(0.5f);
  EXPECT_EQ(eval("n:getPositionX() .. ',' .. n:getPositionY()"), "10,10");
  // Halfway along the first segment the curve bends towards the last point,
  // (10, 10), which stands before the first.
  run("start(n, CCCatmullRomTo:create(1, pts))");
  advance(0.5f);
  EXPECT_EQ(eval("string.format('%.4f,%.4f', n:getPositionX(), n:getPositionY())"), "4.6875,-0.6250");
  advance(0.75f);
  run("b = CCCatmullRomBy:create(1, pts) start(n, CCSequence:createWithTwoActions(b, b:reverse()))");
  advance(2.25f);
  EXPECT_EQ(eval("math.abs(n:getPositionX() - 10) < 1e-3 and math.abs(n:getPositionY() - 10) < 1e-3"), "true");
}

// The reference's spline example, started on a ship at (10, 20): on its first
// point at once, on the second after a third of the time, on the last at the
// end. At tension 1 the middle of a stretch is on the straight line between
// its points, and at 0 it is not.
TEST_F(ActionBindings, TheReferencesSplineExampleRunsAsItsNoteSays) {
  const std::string example = blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")),
                                           "scripting/lua/bindings/cocos2dx/actions/actions.pkg", "lua",
                                           "CCCardinalSplineBy:create(3, path, 0)");
  const std::string where = "string.format('%.3f,%.3f', ship:getPositionX(), ship:getPositionY())";
  for (const char* tension : {"0", "1"}) {
    run("ship = CCNode:create() ship:setPosition(10, 20)\n" +
        replaced(replaced(example, "ship:runAction(", "start(ship, "), ", path, 0)",
                 std::string(", path, ") + tension + ")"));
    advance(0.25f);
    EXPECT_EQ(eval(where), "10.000,20.000") << tension;
    advance(0.5f);
    const std::string middle = eval(where);
    if (std::string(tension) == "1")
      EXPECT_EQ(middle, "60.000,70.000");
    else
      EXPECT_NE(middle, "60.000,70.000");
    advance(0.5f);
    EXPECT_EQ(eval(where), "110.000,120.000") << tension;
    advance(2.0f);
    EXPECT_EQ(eval(where), "310.000,120.000") << tension;
  }
  run("one = CCPointArray:create(1) one:add(ccp(1, 1))");
  EXPECT_EQ(eval("CCCardinalSplineTo:create(1, one, 0)"), "nil") << "fewer than two points make no action";
}

// The reference's Bézier example on a ball at (50, 50): 112.5 points up at
// half time, 200 to the right at the end; the same config as a CCBezierTo
// ends at its end position, from wherever the ball starts.
TEST_F(ActionBindings, TheReferencesBezierExampleRunsAsItsNoteSays) {
  const std::string example =
      blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")),
                   "scripting/lua/bindings/cocos2dx/actions/actions.pkg", "lua", "CCBezierBy:create(2, hop)");
  const std::string where = "string.format('%.3f,%.3f', ball:getPositionX(), ball:getPositionY())";
  run("ball = CCNode:create() ball:setPosition(50, 50)\n" + replaced(example, "ball:runAction(", "start(ball, ") +
      "\nsameHop = hop");
  advance(0.25f);
  EXPECT_EQ(eval(where), "50.000,50.000");
  advance(1.0f);
  EXPECT_EQ(eval(where), "150.000,162.500");
  advance(1.0f);
  EXPECT_EQ(eval(where), "250.000,50.000");
  run("start(ball, CCBezierTo:create(2, sameHop))");
  advance(2.25f);
  EXPECT_EQ(eval(where), "200.000,0.000");
}

// The reference's point array example prints what its comment says.
TEST_F(ActionBindings, TheReferencesPointArrayExamplePrintsItsComment) {
  const std::string example =
      blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")),
                   "scripting/lua/bindings/cocos2dx/base/containers.pkg", "lua", "CCPointArray:create(3)");
  run("local shown = print\n"
      "print = function(...) said = table.concat({...}, ' ') end\n" +
      example + "\nprint = shown");
  EXPECT_EQ(eval("said"), "3 0 200");
  EXPECT_NE(example.find("-- 3 0 200"), std::string::npos);
  EXPECT_NE(example.find("-- empty: count() is 0"), std::string::npos);
  EXPECT_EQ(eval("CCPointArray:create(3):count()"), "0");
}

TEST_F(ActionBindings, RemoveSelfCleansUpUnlessTold) {
  for (auto [args, cleansUp] : {Case{"", "true"}, {"false", "false"}, {"nil", "false"}}) {
    run(std::string("p = CCNode:create() c = CCNode:create() p:addChild(c) "
                    "start(c, CCRepeatForever:create(CCDelayTime:create(1))) "
                    "start(c, CCRemoveSelf:create(") +
        args + "))");
    advance(0.25f);
    EXPECT_EQ(eval("p:getChildrenCount()"), "0") << args;
    EXPECT_EQ(eval("c:numberOfRunningActions() == 0"), cleansUp) << args;
    run("CCDirector:sharedDirector():getActionManager():removeAllActions()");
  }
}

// Each call-function action holds its own handler id, a copy a new one; each
// gives its id back when it dies.
TEST_F(ActionBindings, CallFunctionActionsCallTheirFunctionAndReleaseTheirIds) {
  run("calls = {} n = CCNode:create() n:retain() "
      "a = CCCallFuncN:create(function(node) calls[#calls + 1] = node == n end) a:retain()");
  const int original = lastHandler();
  ASSERT_GT(original, 0);
  run("b = a:copy()");
  const int copied = lastHandler();
  EXPECT_GT(copied, original);
  run("start(n, a) start(n, b)");
  advance(0.25f);
  EXPECT_EQ(eval("#calls .. ' ' .. tostring(calls[1]) .. ' ' .. tostring(calls[2])"), "2 true true");
  EXPECT_TRUE(handlerRegistered(original));
  run("a:release() b:release() a = nil b = nil");
  advance(0.25f);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_FALSE(handlerRegistered(original));
  EXPECT_FALSE(handlerRegistered(copied));

  run("plain = 0 start(n, CCCallFunc:create(function(...) plain = select('#', ...) + 1 end))");
  advance(0.25f);
  EXPECT_EQ(eval("plain"), "1") << "called without arguments";
  EXPECT_EQ(errorOf("CCCallFunc:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  EXPECT_EQ(errorOf("CCCallFuncN:create('f')"), positioned(argumentError("create", 2, "string", "[not function]")));
  run("CCDirector:sharedDirector():getActionManager():removeAllActions() n:release()");
}

// What copy answers is the script's. A copy of a sequence ending in a call
// function holds handler ids of its own until it dies, so the ids show which
// copies live: 100 run and dropped live until their actions end, then go; 100
// only dropped go at the next collection; one added to an array lives as long
// as the array holds it; one the script releases itself, after a retain and
// release of its own, ends once.
TEST_F(ActionBindings, CopiesAreTheScriptsToDrop) {
  run("n = CCNode:create() n:retain() ran = 0 "
      "template = CCSequence:createWithTwoActions(CCDelayTime:create(0.5), "
      "CCCallFunc:create(function() ran = ran + 1 end)) template:retain()");
  const auto living = [this](int from, int to) {
    int count = 0;
    for (int handler = from; handler <= to; ++handler) count += handlerRegistered(handler) ? 1 : 0;
    return count;
  };
  const auto endFrame = [] {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  };

  int first = lastHandler() + 1;
  run("for i = 1, 100 do start(n, template:copy()) end collectgarbage() collectgarbage()");
  int last = lastHandler();
  ASSERT_GE(living(first, last), 100);
  advance(0.75f);
  EXPECT_EQ(eval("ran"), "100") << "a running copy lives";
  endFrame();
  run("collectgarbage() collectgarbage()");
  EXPECT_EQ(living(first, last), 0) << "a copy that ran is gone once its action ends";

  first = lastHandler() + 1;
  run("for i = 1, 100 do local dropped = template:copy() end collectgarbage() collectgarbage()");
  last = lastHandler();
  endFrame();
  ASSERT_GE(last - first + 1, 100);
  EXPECT_EQ(living(first, last), 0) << "a dropped copy is collected";

  first = lastHandler() + 1;
  run("box = CCArray:create() box:retain() box:addObject(template:copy()) collectgarbage() collectgarbage()");
  last = lastHandler();
  EXPECT_GE(living(first, last), 1) << "a copy added to an array lives";
  EXPECT_EQ(eval("box:objectAtIndex(0):getDuration()"), "0.5");
  run("box:removeAllObjects() box:release() box = nil");
  endFrame();
  EXPECT_EQ(living(first, last), 0);

  first = lastHandler() + 1;
  run("c = template:copy() c:retain() c:release() c:release() collectgarbage() collectgarbage()");
  last = lastHandler();
  endFrame();
  ASSERT_GE(last, first);
  EXPECT_EQ(living(first, last), 0) << "released by the script";
  EXPECT_EQ(errorOf("c:getDuration()"), positioned("invalid 'self' in function 'getDuration'"));
  run("c = nil collectgarbage() collectgarbage() template:release() n:release()");
}

TEST_F(ActionBindings, ManagerPausesAndResumesTheTargetsItPaused) {
  run("m = CCDirector:sharedDirector():getActionManager() "
      "a = CCNode:create() b = CCNode:create() c = CCNode:create() "
      "m:addAction(CCMoveBy:create(1, ccp(4, 0)), a, false) m:addAction(CCMoveBy:create(1, ccp(4, 0)), b, false) "
      "m:addAction(CCMoveBy:create(1, ccp(4, 0)), c, true)");
  EXPECT_EQ(eval("m:numberOfRunningActionsInTarget(a)"), "1");
  run("paused = m:pauseAllRunningActions()");
  EXPECT_EQ(eval("paused:count() .. tostring(paused:containsObject(c))"), "2false");
  advance(0.5f);
  EXPECT_EQ(eval("a:getPositionX()"), "0");
  run("m:resumeTargets(paused)");
  advance(0.5f);
  EXPECT_EQ(eval("a:getPositionX() .. ' ' .. b:getPositionX() .. ' ' .. c:getPositionX()"), "1 1 0");
  run("tagged = CCDelayTime:create(5) tagged:setTag(3) m:addAction(tagged, a, false)");
  EXPECT_EQ(eval("m:getActionByTag(3, a) == tagged"), "true");
  run("m:removeActionByTag(3, a)");
  EXPECT_EQ(eval("m:getActionByTag(3, a)"), "nil");
  EXPECT_EQ(errorOf("m:numberOfRunningActionsInTarget()"),
            positioned(argumentError("numberOfRunningActionsInTarget", 2, "[no object]", "CCObject")));
  EXPECT_EQ(errorOf("CCActionManager.resumeTargets(nil, paused)"),
            positioned("invalid 'self' in function 'resumeTargets'"));
  run("m:removeAllActions()");
}

// One action object run on two nodes of the running scene; a frame later the
// second is removed with cleanup and collected. The first node's record does
// not step the action into the freed node: it drops it, and a keeps its own.
// A wrapper, held by nothing but the records, is freed with what it wraps.
TEST_F(ActionBindings, AnActionRunOnTwoNodesEndsForBothWhenTheSecondGoes) {
  run("director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  for (auto [sharing, keptByA] :
       {Case{"local move = CCMoveBy:create(1, ccp(5, 5)) a:runAction(move) b:runAction(move)", "0"},
        {"local path = CCSequence:createWithTwoActions(CCMoveBy:create(1, ccp(5, 5)), CCMoveBy:create(1, ccp(0, 5))) "
         "a:runAction(path) b:runAction(path)",
         "0"},
        {"local move = CCMoveBy:create(1, ccp(5, 5)) "
         "a:runAction(CCRepeatForever:create(move)) b:runAction(CCRepeatForever:create(move))",
         "1"},
        {"local bob = CCRepeatForever:create(CCMoveBy:create(0.5, ccp(0, 10))) a:runAction(bob) b:runAction(bob)", "0"},
        {"local bob = CCEaseSineInOut:create(CCMoveBy:create(0.5, ccp(0, 10))) a:runAction(bob) b:runAction(bob)", "0"},
        {"local bob = CCSpawn:createWithTwoActions(CCMoveBy:create(0.5, ccp(0, 10)), CCRotateBy:create(1, 90)) "
         "a:runAction(bob) b:runAction(bob)",
         "0"},
        {"local bob = CCSpeed:create(CCMoveBy:create(0.5, ccp(0, 10)), 0.5) a:runAction(bob) b:runAction(bob)", "0"},
        {"local bob = CCRepeatForever:create(CCEaseIn:create(CCMoveBy:create(0.5, ccp(0, 10)), 2)):reverse() "
         "a:runAction(bob) b:runAction(bob)",
         "0"},
        {"local bob = CCRepeat:create(CCMoveBy:create(0.5, ccp(0, 10)), 4) a:runAction(bob) b:runAction(bob)", "0"},
        {"local bob = CCRepeatForever:create(CCEaseOut:create(CCSpawn:createWithTwoActions("
         "CCRepeat:create(CCSequence:createWithTwoActions(CCMoveBy:create(0.5, ccp(0, 10)), "
         "CCReverseTime:create(CCMoveBy:create(0.5, ccp(5, 0)))), 2), CCEaseBounceIn:create(CCRotateBy:create(1, "
         "30))), 2)) "
         "a:runAction(bob) b:runAction(bob)",
         "0"},
        {"local bob = CCRepeatForever:create(CCMoveBy:create(0.5, ccp(0, 10))) a:runAction(bob) b:runAction(bob) "
         "b:stopAllActions()",
         "0"}}) {
    run(std::string("a = CCNode:create() b = CCNode:create() scene:addChild(a) scene:addChild(b) ") + sharing);
    RunLoop::main().runFrames(1);
    run("b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')");
    RunLoop::main().runFrames(3);
    EXPECT_EQ(eval("a:numberOfRunningActions()"), keptByA) << sharing;
    EXPECT_EQ(eval("a:getPositionX() .. ',' .. a:getPositionY()"), "0,0") << sharing;
    run("a:removeFromParentAndCleanup(true) a = nil");
  }
}

// A parent and its child on the scene run one repeat whose call-func is made
// by a handler helper. Both records step it each frame and it turns the
// child, started on it last: the child turns twice as fast and the call
// comes twice as often, while the parent keeps its angle.
TEST_F(ActionBindings, AParentAndChildSharingARepeatSeeTheStepsTheyAlwaysSaw) {
  run("director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  run("local function handler(obj, method) return function(...) return method(obj, ...) end end "
      "counter = {turns = 0} function counter:onTurn() self.turns = self.turns + 1 end "
      "parent, child = CCNode:create(), CCNode:create() parent:addChild(child) scene:addChild(parent) "
      "local spin = CCRepeatForever:create(CCSequence:createWithTwoActions(CCRotateBy:create(0.05, 90), "
      "CCCallFunc:create(handler(counter, counter.onTurn)))) "
      "parent:runAction(spin) child:runAction(spin) "
      "seen = {} entry = director:getScheduler():scheduleScriptFunc(function() seen[#seen + 1] = "
      "string.format('%.0f/%.0f/%d', parent:getRotation(), child:getRotation(), counter.turns) end, 0, false)");
  RunLoop::main().runFrames(8);
  EXPECT_EQ(eval("table.concat(seen, ' ')"), "0/90/0 0/150/1 0/210/2 0/270/2 0/330/3 0/390/4 0/450/4");
  run("director:getScheduler():unscheduleScriptEntry(entry) parent:removeFromParentAndCleanup(true) "
      "parent, child = nil, nil");
}

// A wrapper shared by nodes that come and go the ways a game has them go,
// each step a couple of frames after the last: whatever it wrapped is never
// read after it is freed, and a ends with the actions it keeps.
TEST_F(ActionBindings, AWrapperSharedByNodesThatComeAndGoFreesNothingInUse) {
  struct Attack {
    const char* name;
    std::vector<const char*> steps;
    const char* keptByA;
  };
  const char* nested =
      "bob = CCRepeatForever:create(CCEaseOut:create(CCSpawn:createWithTwoActions(CCRepeat:create("
      "CCSequence:createWithTwoActions(CCMoveBy:create(0.5, ccp(0, 10)), CCReverseTime:create(CCMoveBy:create(0.5, "
      "ccp(5, 0)))), 2), CCEaseBounceIn:create(CCRotateBy:create(1, 30))), 2)) ";
  run("director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  const Attack attacks[] = {
      {"three nodes, the last and then the middle one removed",
       {"c = CCNode:create() scene:addChild(c) a:runAction(bob) b:runAction(bob) c:runAction(bob) bob = nil",
        "c:removeFromParentAndCleanup(true) c = nil collectgarbage('collect')",
        "b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')"},
       "0"},
      {"removed by the shared sequence's own call",
       {"bob = CCRepeatForever:create(CCSequence:createWithTwoActions(CCMoveBy:create(0.05, ccp(0, 10)), "
        "CCCallFunc:create(function() if b then b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect') "
        "end end))) a:runAction(bob) b:runAction(bob) bob = nil"},
       "0"},
      {"run again on the freed node's replacement",
       {"a:runAction(bob) b:runAction(bob)", "b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')",
        "b = CCNode:create() scene:addChild(b) a:runAction(bob) b:runAction(bob) bob = nil",
        "b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')"},
       "0"},
      {"added again and cleaned up twice",
       {"a:runAction(bob) b:runAction(bob)", "b:retain() b:removeFromParentAndCleanup(true)",
        "scene:addChild(b) b:release() a:runAction(bob) b:runAction(bob) bob = nil",
        "b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')"},
       "0"},
      {"the first node removed, then the second",
       {"a2 = CCNode:create() scene:addChild(a2) a2:runAction(bob) b:runAction(bob) bob = nil",
        "a2:removeFromParentAndCleanup(true) a2 = nil collectgarbage('collect')",
        "b:removeFromParentAndCleanup(true) b = nil collectgarbage('collect')"},
       "0"},
  };
  for (const Attack& attack : attacks) {
    run(std::string("a = CCNode:create() b = CCNode:create() scene:addChild(a) scene:addChild(b) ") + nested);
    for (const char* step : attack.steps) {
      run(step);
      RunLoop::main().runFrames(2);
    }
    // A record drops an action whose node went at its next step, which may
    // come a frame after the last step's frames.
    RunLoop::main().runFrames(2);
    EXPECT_EQ(eval("b"), "nil") << attack.name;
    EXPECT_EQ(eval("a:numberOfRunningActions()"), attack.keptByA) << attack.name;
    EXPECT_EQ(eval("a:getPositionX() .. ',' .. a:getPositionY()"), "0,0") << attack.name;
    run("a:removeFromParentAndCleanup(true) a = nil bob = nil collectgarbage('collect')");
    RunLoop::main().runFrames(1);
  }
}

// A parent off the scene (never added, or removed without cleanup) and its
// child run one repeat, so the parent's record is the parent's last holder.
// A frame later the child is removed with cleanup through its own call: the
// parent lives on with the repeat it runs, and once it is back on the scene
// it drops the repeat, whose node is gone, and moves nothing.
TEST_F(ActionBindings, AParentOffTheSceneOutlivesItsChildsCleanupOfTheRepeatTheyShare) {
  run("director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  for (const char* mode : {"never_added", "removed"}) {
    run(std::string("mode = '") + mode +
        "' parent = CCNode:create() child = CCNode:create() "
        "if mode == 'removed' then scene:addChild(parent) end "
        "parent:addChild(child) local spin = CCRepeatForever:create(CCRotateBy:create(1, 90)) "
        "parent:runAction(spin) child:runAction(spin)");
    RunLoop::main().runFrames(1);
    run("if mode == 'removed' then parent:removeFromParentAndCleanup(false) end");
    RunLoop::main().runFrames(1);
    run("child:removeFromParentAndCleanup(true) child = nil collectgarbage('collect')");
    ASSERT_EQ(eval("tolua.isnull(parent)"), "false") << mode;
    EXPECT_EQ(eval("parent:numberOfRunningActions()"), "1") << mode;
    run("scene:addChild(parent)");
    RunLoop::main().runFrames(2);
    EXPECT_EQ(eval("parent:numberOfRunningActions()"), "0") << mode;
    EXPECT_EQ(eval("parent:getRotation()"), "0") << mode;
    run("parent:removeFromParentAndCleanup(true) parent = nil");
  }
}

// A sequence holds a targeted action, which alone holds its node and its
// inner move, a move another node ran first. When the sequence's holder is
// stopped or cleaned up, the targeted action lets go of its node and then of
// the move, and both go with nothing holding them again.
TEST_F(ActionBindings, ATargetedActionsNodeAndMoveGoWithTheSequenceThatHoldsThem) {
  run("director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  for (const char* end : {"holder:stopAllActions()", "holder:removeFromParentAndCleanup(true)"}) {
    run("first = CCNode:create() holder = CCNode:create() scene:addChild(first) scene:addChild(holder) "
        "move = CCMoveBy:create(1, ccp(5, 0)) first:runAction(move)");
    RunLoop::main().runFrames(1);
    run("forced = CCNode:create() "
        "holder:runAction(CCSequence:createWithTwoActions(CCTargetedAction:create(forced, move), "
        "CCDelayTime:create(5))) first:stopAllActions()");
    RunLoop::main().runFrames(2);
    ASSERT_EQ(eval("tolua.isnull(forced)"), "false") << end;
    run(end);
    EXPECT_EQ(eval("tolua.isnull(forced)"), "true") << end;
    EXPECT_EQ(eval("tolua.isnull(move)"), "true") << end;
    run("first:removeFromParentAndCleanup(true) "
        "if not tolua.isnull(holder) then holder:removeFromParentAndCleanup(true) end "
        "first, holder, forced, move = nil, nil, nil, nil");
  }
}

// A parent and its child (or grandchild) share a repeat; the parent is
// removed without cleanup, and the game later quits, or first replaces its
// scene. The quit lets go of the records while the director is destroyed:
// the parent goes first and its child after it, and the repeat, whose count
// is already 0, is neither held again nor reached.
class SharedRepeatAtTheEnd : public ActionBindings, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedRepeatAtTheEnd, GoesWithTheGame) {
  run(std::string("mode = '") + GetParam() +
      "' director = CCDirector:sharedDirector() scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  run("local parent, child = CCNode:create(), CCNode:create() scene:addChild(parent) parent:addChild(child) "
      "local spin = CCRepeatForever:create(CCRotateBy:create(1, 90)) parent:runAction(spin) "
      "if mode == 'grandchild' then local grand = CCNode:create() child:addChild(grand) grand:runAction(spin) "
      "else child:runAction(spin) end "
      "held = parent");
  RunLoop::main().runFrames(1);
  run("held:removeFromParentAndCleanup(false) held = nil collectgarbage('collect')");
  RunLoop::main().runFrames(2);
  run("if mode == 'replace' then director:replaceScene(CCScene:create()) end");
  RunLoop::main().runFrames(2);
  run("director:popScene()");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, SharedRepeatAtTheEnd, ::testing::Values("parent_child", "grandchild", "replace"));

// The seeds of the churn below: ACTION_CHURN_SEEDS="first-last" runs others
// by hand (the tests run eight).
std::pair<int, int> churnSeeds() {
  int first = 1;
  int last = 8;
  if (const char* given = std::getenv("ACTION_CHURN_SEEDS")) std::sscanf(given, "%d-%d", &first, &last);
  return {first, last};
}

std::string churnScript() {
  const char* fixtures = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(fixtures != nullptr ? fixtures : ".") + "/ActionChurn.lua";
}

// A seeded churn of actions shared between the nodes of a tree
// (ActionChurn.lua): every wrapper nested, targeted and follow actions,
// call-funcs that stop, run again and remove, nodes moved, cleaned up and
// added again within a frame, pauses, stops and collections. The sanitizer
// build sees every read and release; once the churn lets go of what it holds
// and the scene and records are emptied, every node it made is gone.
TEST_F(ActionBindings, ActionsSharedInAChurnOfNodesFreeNothingInUseAndLeaveNothing) {
  run("director = CCDirector:sharedDirector() director:runWithScene(CCScene:create()) dofile('" + churnScript() + "')");
  const auto [first, last] = churnSeeds();
  for (int seed = first; seed <= last; ++seed) {
    run("startActionChurn(" + std::to_string(seed) + ")");
    RunLoop::main().runFrames(300);
    run("made, errors = stopActionChurn()");
    EXPECT_EQ(eval("errors"), "0") << "seed " << seed;
    run("director:getRunningScene():removeAllChildrenWithCleanup(true) director:getActionManager():removeAllActions() "
        "collectgarbage('collect')");
    RunLoop::main().runFrames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("livingChurnNodes()"), "0") << "seed " << seed << ", of " << eval("made") << " made";
  }
}

// The game quits with the churn's actions still running: the script lets go
// of what it retained, and the director's end lets go of every record, node
// and action in whatever state the churn left them.
TEST_F(ActionBindings, AGameQuitsWhileActionsSharedInAChurnRun) {
  run("director = CCDirector:sharedDirector() director:runWithScene(CCScene:create()) dofile('" + churnScript() + "')");
  run("startActionChurn(" + std::to_string(churnSeeds().second + 1) + ")");
  RunLoop::main().runFrames(200);
  run("stopActionChurn() director:popScene()");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
}

TEST_F(ActionBindings, BezierConfigFieldsAreViews) {
  run("c = ccBezierConfig:new()");
  EXPECT_EQ(eval("c.endPosition.x .. c.controlPoint_1.y .. c.controlPoint_2.x"), "000");
  run("c.endPosition.x = 5 c.controlPoint_1 = ccp(1, 2)");
  EXPECT_EQ(eval("c.endPosition.x .. ' ' .. c.controlPoint_1.y"), "5 2");
  run("n = CCNode:create() start(n, CCBezierTo:create(1, c))");
  advance(1.25f);
  EXPECT_EQ(eval("n:getPositionX()"), "5");
  EXPECT_EQ(errorOf("c.endPosition = 3"),
            "invalid type in variable assignment.\n     value is 'number'; 'CCPoint' expected.\n");
  run("c:delete()");
  EXPECT_EQ(errorOf("c:delete()"), positioned("invalid 'self' in function 'delete'"));
}

}  // namespace
}  // namespace cocos2d::testing
