// Scripts that attack the engine through ordinary bound calls: each runs to
// its end, logs what it refused, and leaves nothing dangling (ASan watches).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessLuaScene.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

class HostileScript : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    director_->runWithScene(CCScene::create());
    frames(1);
  }

  static void frames(int count) { RunLoop::main().runFrames(count); }

  // What the Lua chunk returns, or the error it raises.
  std::string outcome(const std::string& chunk) { return eval("select(2, pcall(function() " + chunk + " end))"); }
};

TEST_F(HostileScript, SetParentRefusesItselfAndParentsThatDoNotHoldTheNode) {
  CapturedStdout log;
  run("n = CCNode:create() n:setParent(n) p = n:convertToWorldSpace(ccp(2, 3))");
  EXPECT_EQ(eval("p.x .. ',' .. p.y .. ' ' .. tostring(n:getParent())"), "2,3 nil");

  // A parent set by hand would dangle once the parent is gone.
  run("n = CCNode:create() n:retain() do local p = CCNode:create() n:setParent(p) end");
  frames(2);
  run("collectgarbage('collect')");
  EXPECT_EQ(eval("n:getParent()"), "nil");

  // The link addChild made is still the one setParent keeps.
  run("p = CCNode:create() p:addChild(n) n:setParent(p) same = n:getParent() == p");
  EXPECT_EQ(eval("same"), "true");
  run("p:removeChild(n) n:release()");
  EXPECT_NE(log.text().find("CCNode::setParent: CCNode is not among the children of CCNode; use addChild"),
            std::string::npos);
}

TEST_F(HostileScript, TheSchedulerIsNotItsOwnTarget) {
  CapturedStdout log;
  run("s = CCDirector:sharedDirector():getScheduler() s:scheduleUpdateForTarget(s, 0, false)");
  frames(3);
  EXPECT_NE(log.text().find("the scheduler cannot be its own target"), std::string::npos);
}

TEST_F(HostileScript, UserObjectsThatHoldTheirNodeAreRefusedOrLetItGo) {
  {
    CapturedStdout log;
    run("n = CCNode:create() n:setUserObject(n) "
        "a = CCNode:create() b = CCNode:create() a:setUserObject(b) b:setUserObject(a)");
    EXPECT_EQ(eval("n:getUserObject() == nil and b:getUserObject() == nil"), "true");
    EXPECT_EQ(occurrences(log.text(), "as its user object"), 2) << log.text();
  }
  // A list changed after it became a user object is not watched: the loop it
  // closes stays until the script opens it. Each setter may free its own node:
  // the field is set before the old object goes. b's setter frees a, whose
  // user object was b's last reference.
  run("list = CCArray:create() b:setUserObject(list) list:addObject(a) list = nil");
  frames(2);
  run("b:setUserObject(nil) a = nil b = nil n = nil");
  frames(1);
  run("collectgarbage('collect')");
}

TEST_F(HostileScript, DeepChainsStopAtTheDepthLimitAndEnterAndFreeWithoutOverflow) {
  std::string refusals;
  {
    CapturedStdout log;
    run("root = CCNode:create() root:retain() local top = root "
        "for i = 1, 3000 do local n = CCNode:create() top:addChild(n) if n:getParent() == top then top = n end end "
        "leaf = top depth = 1 while top:getParent() do depth = depth + 1 top = top:getParent() end");
    refusals = log.text();
  }
  EXPECT_NE(refusals.find("deeper than 1024 levels"), std::string::npos);
  EXPECT_EQ(eval("depth"), std::to_string(CCNode::kMaxTreeDepth));
  {
    CapturedStdout log;
    run("CCDirector:sharedDirector():getRunningScene():addChild(root)");
    log.text();
  }
  EXPECT_EQ(eval("root:isRunning()"), "false");  // one level too many under the scene
  run("local scene = CCDirector:sharedDirector():getRunningScene() "
      "leaf:getParent():removeChild(leaf, true) scene:addChild(root) running = root:isRunning()");
  EXPECT_EQ(eval("running"), "true");
  run("root:removeFromParentAndCleanup(true) root:release() root = nil");
  frames(2);
}

// A field is a view that writes through to its owner and keeps it alive.
TEST_F(HostileScript, FieldViewsKeepTheirOwnerAlive) {
  EXPECT_EQ(eval("(function() local o = CCRect(1, 2, 3, 4).origin collectgarbage('collect') return o.x end)()"), "1");
  EXPECT_EQ(eval("(function() local s = CCRect(1, 2, 3, 4).size collectgarbage('collect') "
                 "s.width = 9 collectgarbage('collect') return s.width + s.height end)()"),
            "13");
  EXPECT_EQ(eval("(function() local f = ccFontDefinition() local d, c = f.m_dimensions, f.m_fontFillColor f = nil "
                 "collectgarbage('collect') d.width = 5 c.r = 7 collectgarbage('collect') return d.width + c.r end)()"),
            "12");
  // The view writes through, and taking it leaves the owner what it was.
  run("r = CCRect(1, 2, 3, 4) r.origin.x = 7 r.size.height = 8");
  EXPECT_EQ(eval("tolua.type(r) .. ' ' .. r.origin.x .. ' ' .. r:getMaxY()"), "CCRect 7 10");
  EXPECT_EQ(eval("tolua.type(r.origin)"), "CCPoint");
  // Values with a destructor have delete; a view of one refuses it.
  run("f = ccFontDefinition()");
  EXPECT_NE(outcome("f.m_fontFillColor:delete()").find("a field of another value cannot be deleted"),
            std::string::npos);
  EXPECT_EQ(eval("f.m_fontFillColor.r .. tolua.type(f)"), "255ccFontDefinition");
  EXPECT_EQ(eval("r.origin.x"), "7");
  run("r = nil collectgarbage('collect')");
}

// A colour a node hands out reads through the node while it lives; once the
// node is gone it raises the self error, and as an argument the deleted
// value's, rather than reading freed memory: a view keeps no engine object alive.
TEST_F(HostileScript, ColoursOfANodeReadAsDeletedOnceTheNodeIsGone) {
  run("n = CCNode:create() n:setColor(ccc3(1, 2, 3)) c = n:getColor() d = n:getDisplayedColor() n = nil");
  EXPECT_EQ(eval("c.r .. c.g .. d.b"), "123");
  frames(2);  // the autorelease pool lets go of the node
  run("collectgarbage('collect')");
  EXPECT_EQ(outcome("return c.r"), "invalid 'self' in accessing variable 'r'");
  EXPECT_NE(outcome("CCSprite:create():setColor(d)").find("deleted value in argument #2"), std::string::npos);
  EXPECT_EQ(eval("tolua.isnull(c) and tolua.isnull(tolua.cast(d, 'ccColor3B'))"), "true");
  run("pcall(function() c.r = 9 end) c = nil d = nil collectgarbage('collect')");
}

// A size, point or colour a getter hands out reads what its object answers
// now, also after the object replaced what held the value (a widget's
// renderer, a timer's sprite) or the value's owner was deleted; read as a
// field, a method's self or an argument.
TEST_F(HostileScript, ViewsReadWhatTheirOwnerHoldsNow) {
  struct Case {
    const char* setup;
    const char* read;
    const char* expected;
  };
  const std::string argument =
      "(function() local n = CCNode:create() n:setContentSize(v) return n:getContentSize().width end)()";
  for (const auto& [setup, read, expected] : {
           Case{"w = LabelBMFont:create() v = w:getContentSize() w:setFntFile('missing.fnt')", "v.width", "0"},
           {"w = LabelBMFont:create() v = w:getContentSize() w:setFntFile('missing.fnt')", argument.c_str(), "0"},
           {"w = Slider:create() v = w:getContentSize() w:setScale9Enabled(true)", "v.height", "0"},
           {"w = CCProgressTimer:create(CCSprite:create()) v = w:getColor() "
            "local s = CCSprite:create() s:setColor(ccc3(4, 5, 6)) w:setSprite(s)",
            "v.r", "4"},
           {"local s = ScrollView:create() s:setSize(CCSize(7, 8)) w = s:getInnerContainer() v = w:getLayoutSize()",
            "v.width", "7"},
           {"w = Label:create() v = w:getContentSize() w:setText('hello')",
            "v.width > 0 and v.width == w:getContentSize().width", "true"},
           {"w = Button:create() w:setCapInsetsNormalRenderer(CCRect(1, 2, 3, 4)) "
            "v = w:getCapInsetNormalRenderer().size",
            "v.height", "4"},
           {"w = Bone:new() v = w.global w:delete()", "v.x", "invalid 'self' in accessing variable 'x'"},
           {"w = Bone:new() v = w.global w:delete()", "v:getRotation()", "invalid 'self' in function 'getRotation'"},
           {"w = Bone:new() v = w.global w:delete()", "DBTransform:new(v)", "deleted value in argument #2"},
           {"w = Bone:new() v = w.global w:delete()", "tolua.isnull(v)", "true"},
       }) {
    // A game keeps the object it reads from alive; a view does not.
    run(std::string("w, v = nil, nil ") + setup + " if w and w.retain then w:retain() held = w end");
    frames(2);  // the autorelease pool lets go of what was replaced
    run("collectgarbage('collect')");
    std::string got = outcome(std::string("return ") + read);
    if (got.rfind("[string", 0) == 0) got = got.substr(got.find(": ") + 2);  // the chunk's position
    EXPECT_EQ(got, expected) << setup << "\nread: " << read;
    run("if held then held:release() end held, w, v = nil, nil, nil collectgarbage('collect')");
  }
}

// A batched sprite draws its batch's texture and keeps none of its own, so a
// TrueType label there has nowhere to put a new rendering: it keeps what it
// shows, and draws its text again once out of the batch.
TEST_F(HostileScript, ALabelInASpriteBatchKeepsItsPictureUntilItLeaves) {
  run("scene = CCDirector:sharedDirector():getRunningScene() "
      "b = CCSpriteBatchNode:createWithTexture(CCRenderTexture:create(16, 16):getSprite():getTexture()) "
      "scene:addChild(b)");
  for (const char* label :
       {"CCLabelTTF:create('score', 'Arial', 20)", "CCTextFieldTTF:textFieldWithPlaceHolder('score', 'Arial', 20)"}) {
    run(std::string("l = ") + label + " l:setString('score') b:addChild(l) " +
        "texture, width = l:getTexture(), l:getContentSize().width");
    std::string log;
    {
      CapturedStdout captured;
      run("l:setString('score 1') l:setFontSize(30) l:enableShadow(CCSize(2, 2), 1, 1, true)");
      log = captured.text();
    }
    const std::string line = "a label in a sprite batch draws the batch's texture";
    EXPECT_NE(log.find(line), std::string::npos) << label;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << label << ": once for each label";
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("l:getString() .. ' ' .. l:getFontSize()"), "score 1 30") << label;
    EXPECT_EQ(eval("rawequal(l:getTexture(), texture) and l:getContentSize().width == width"), "true") << label;

    run("l:retain() b:removeChild(l, true) l:setString('score 12') scene:addChild(l) l:release()");
    EXPECT_EQ(eval("rawequal(l:getTexture(), texture) or l:getContentSize().width <= width"), "false") << label;
    frames(1);
    run("l:removeFromParent() l, texture = nil, nil collectgarbage('collect')");
  }
  run("b:removeFromParent() b = nil");
}

// A number that is no value of an enumeration is neither refused nor made
// into a value the engine cannot hold: it is stored as the int it truncates
// and clamps to, and the director goes on drawing with it.
TEST_F(HostileScript, EnumerationArgumentsTakeAnyNumberAsAnInt) {
  run("d = CCDirector:sharedDirector() before = d:getProjection() f = ccFontDefinition()");
  struct Case {
    const char* given;
    const char* stored;
  };
  for (auto [given, stored] : {Case{"2", "2"},
                               {"12", "12"},
                               {"-5", "-5"},
                               {"1.5", "1"},
                               {"-2.9", "-2"},
                               {"1e300", "2147483647"},
                               {"-1/0", "-2147483648"},
                               {"0/0", "0"}}) {
    const std::string value = given;
    EXPECT_EQ(eval("pcall(function() d:setProjection(" + value + ") end)"), "true") << given;
    EXPECT_EQ(eval("d:getProjection()"), stored) << given;
    run("d:setGLDefaultValues()");
    frames(1);
    EXPECT_EQ(eval("pcall(function() f.m_alignment = " + value + " f.m_vertAlignment = " + value + " end)"), "true")
        << given;
    EXPECT_EQ(eval("f.m_alignment .. ' ' .. f.m_vertAlignment"), std::string(stored) + " " + stored) << given;
  }
  run("d:setProjection(before)");
}

// A call made through a cast of an object to a class it is not holds the
// object as a call on the object does: its listener, run inside the call
// that lets go of the object's last holder, sees the call's hold.
TEST_F(HostileScript, ACallThroughALooseCastHoldsTheObject) {
  std::string seen[2];
  const char* calls[2] = {"n:removeFromParentAndCleanup(true)",
                          "tolua.cast(n, 'CCSprite'):removeFromParentAndCleanup(true)"};
  for (int i = 0; i < 2; ++i) {
    run("scene = CCDirector:sharedDirector():getRunningScene() n = CCNode:create() scene:addChild(n) "
        "n:addNodeEventListener(NODE_EVENT, function(e) if e.name == 'cleanup' then seen = n:retainCount() end end)");
    frames(2);  // the autorelease pool lets go
    run(calls[i]);
    seen[i] = eval("seen");
    EXPECT_EQ(eval("tolua.isnull(n)"), "true") << calls[i];
    run("n, seen = nil, nil");
  }
  EXPECT_EQ(seen[1], seen[0]);
}

// Each script leaves an object that only something its own call lets go of
// holds (a call-function action, a targeted action on the object or its
// child): the object lives to the end of the call and goes as the call
// returns, unless the call takes a holder again.
TEST_F(HostileScript, AnObjectLivesThroughItsOwnCallThatLetsGoOfItsLastHolder) {
  struct Case {
    const char* prepare;
    const char* act;
    bool alive;  // after the act
  };
  const char* targetedOnChild =
      "o = CCNode:create() local c = CCNode:create() o:addChild(c) "
      "c:runAction(CCTargetedAction:create(o, CCDelayTime:create(5)))";
  const char* targetedOnItself = "o = CCNode:create() o:runAction(CCTargetedAction:create(o, CCDelayTime:create(5)))";
  for (const auto& [prepare, act, alive] : {
           Case{"o = CCScrollView:create() o:setContentOffset(ccp(0, 500), true)", "o:cleanup()", false},
           {targetedOnChild, "o:cleanup()", false},
           {targetedOnItself, "o:cleanup()", false},
           {targetedOnItself, "o:stopAllActions()", false},
       }) {
    run(prepare);
    frames(3);  // the autorelease pool lets go
    ASSERT_EQ(eval("tolua.isnull(o)"), "false") << prepare;
    run(act);
    EXPECT_EQ(eval("tolua.isnull(o)"), alive ? "false" : "true") << prepare << " / " << act;
    if (alive) {
      run("o:onExit()");
      frames(1);  // the handler made for the new mode goes with the pool
    }
    EXPECT_EQ(eval("tolua.isnull(o)"), "true") << prepare << " / " << act;
    run("o = nil");
  }
}

// A bound call that raises an error after it took hold of its object (a
// hand-written one checks its arguments after) lets the object go no later
// than the host's protected call ends, however the error was caught; a
// generated one checks before it holds.
TEST_F(HostileScript, ABoundCallThatRaisesLetsGoOfItsObject) {
  struct Case {
    const char* raise;  // sets raised, or lets the error reach the host, which logs it
    const char* after;  // once the frames ran
  };
  for (const auto& [raise, after] : {
           Case{"n:setAnchorPoint('x')", ""},
           {"raised = not pcall(n.setContentSize, n, {})", ""},
           {"for i = 1, 3 do raised = not pcall(function() n:setAnchorPoint(n) end) end", ""},
           {"raised = not coroutine.resume(coroutine.create(function() n:setContentSize({}) end))", ""},
           {"raised = not pcall(n.setPosition, n, 'x')", ""},
           {"CCDirector:sharedDirector():getRunningScene():addChild(n) "
            "n:runAction(CCCallFunc:create(function() n:setAnchorPoint('x') end))",
            "n:removeFromParentAndCleanup(true)"},
       }) {
    std::string logged;
    {
      CapturedStdout log;
      engine_->runString((std::string("raised = false n = CCNode:create() n:retain() ") + raise).c_str());
      frames(2);
      logged = log.text();
    }
    EXPECT_TRUE(eval("raised") == "true" || logged.find("error in function") != std::string::npos) << raise;
    run(after);
    EXPECT_EQ(eval("n:retainCount()"), "1") << raise << ": held by the script alone";
    run("n:release()");
    EXPECT_EQ(eval("tolua.isnull(n)"), "true") << raise;
  }
}

// Found by random bound calls: a container that holds itself copied, a deep
// chain of containers freed, and a component pointed at a node that goes.
TEST_F(HostileScript, ContainersNestedWithoutBoundAndComponentOwnersStaySafe) {
  std::string logged;
  {
    CapturedStdout log;
    run("a = CCArray:create() a:addObject(CCString:create('x')) a:addObject(a) n = CCArray:createWithArray(a):count() "
        "a:removeObjectAtIndex(1) a = nil "
        "local top = CCArray:create() local at = top "
        "for i = 1, 200000 do local next = i % 2 == 0 and CCArray:create() or CCDictionary:create() "
        "  if tolua.type(at) == 'CCArray' then at:addObject(next) else at:setObject(next, 'k') end at = next end "
        "copied = CCArray:createWithArray(top) top = nil at = nil "
        "c = CCComponent:create() c:retain() do local gone = CCNode:create() c:setOwner(gone) end");
    frames(2);
    run("copied = nil collectgarbage('collect')");
    frames(1);
    logged = log.text();
  }
  EXPECT_EQ(eval("n"), "1");
  EXPECT_EQ(eval("tostring(c:getOwner())"), "nil");
  run("c:release() c = nil");
  EXPECT_NE(logged.find("array copy: the array holds itself"), std::string::npos);
  EXPECT_NE(logged.find("nesting deeper than 256 levels is not copied"), std::string::npos);
  EXPECT_NE(logged.find("is not one of that node's components"), std::string::npos);
}

// Found by random bound calls: a skin's data record lies inside the skin, so a
// script gets a copy of its own, which a table, a container or a node's user
// object may keep past the skin (alone, or the display of a bone).
TEST_F(HostileScript, ASkinsDataRecordOutlivesItsSkinInAnyHolder) {
  for (const char* skin : {"CCSkin:create()",
                           "(function() local b = CCBone:create('b') b:addDisplay(CCSkin:create(), 0) "
                           "b:changeDisplayWithIndex(0, true) return b:getDisplayRenderNode() end)()"}) {
    run(std::string("local s = ") + skin +
        " local placed = CCBaseData:create() placed:setColor(ccc4(1, 2, 3, 4)) s:setSkinData(placed) "
        "kept = {s:getSkinData()} "
        "a = CCArray:create() a:retain() a:addObject(s:getSkinData()) "
        "d = CCDictionary:create() d:retain() d:setObject(s:getSkinData(), 'k') "
        "n = CCNode:create() n:retain() n:setUserObject(s:getSkinData())");
    frames(2);  // the autorelease pool lets go of the skin and its bone
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("kept[1]:getColor().r .. a:objectAtIndex(0):getColor().g .. "
                   "d:objectForKey('k'):getColor().b .. n:getUserObject():getColor().a"),
              "1234")
        << skin;
    EXPECT_EQ(eval("tolua.type(kept[1]) .. ' ' .. tolua.type(a:objectAtIndex(0))"), "CCBaseData CCBaseData") << skin;
    run("kept = nil a:release() d:release() n:release() a, d, n = nil, nil, nil collectgarbage('collect')");
  }
}

// A game plays a long recorded path as one sequence: its copy, its reverse
// and a spawn of the same length run too, each on a node of its own.
TEST_F(HostileScript, ASequenceOfAHundredThousandActionsRuns) {
  run("local path = CCArray:create() "
      "for i = 1, 100000 do path:addObject(CCMoveBy:create(0.01, ccp(1, 0))) end "
      "local scene = CCDirector:sharedDirector():getRunningScene() "
      "local s = CCSequence:create(path) "
      "nodes = {} for i = 1, 4 do nodes[i] = CCNode:create() scene:addChild(nodes[i]) end "
      "local copy = s:copy() nodes[1]:runAction(s) nodes[2]:runAction(copy) copy:release() "
      "nodes[3]:runAction(s:reverse()) "
      "nodes[4]:runAction(CCSpawn:create(path))");
  frames(3);  // a start, then two frames of 1/60 s: 3.33 units along the path
  EXPECT_EQ(eval("string.format('%.2f %.2f %.2f %.0f', nodes[1]:getPositionX(), nodes[2]:getPositionX(), "
                 "nodes[3]:getPositionX(), nodes[4]:getPositionX() / 1000)"),
            "3.33 3.33 -3.33 100");
  run("for i = 1, 4 do nodes[i]:removeFromParentAndCleanup(true) end nodes = nil");
  frames(1);
}

// A finalizer of the script's (a userdata's __gc) runs wherever the collector
// steps: inside any push of the engine's, or as the engine's protected call
// returns. finalizerAt arms one that, once the collector steps inside a call
// of the function `at` (a bound function or a searcher), calls `act` there:
// that raises, or calls the engine; with `again`, at each such step. Until
// disarmed each allocation steps a whole cycle, and the finalizer makes
// itself again.
const char kFinalizerAt[] = R"lua(
function finalizerAt(at, act, again)
  fired = false
  armed = true
  collectgarbage('collect')
  collectgarbage('setstepmul', 100000000)
  collectgarbage('setpause', 0)
  collectgarbage('collect')
  local function arm()
    local p = newproxy(true)
    getmetatable(p).__gc = function()
      if not armed then return end
      local level = 2
      while debug.getinfo(level, 'f') and debug.getinfo(level, 'f').func ~= at do level = level + 1 end
      if not debug.getinfo(level, 'f') then return arm() end
      fired = true
      if again then arm() else disarm() end
      act()
    end
  end
  arm()
end
function disarm()
  armed = false
  collectgarbage('setpause', 200)
  collectgarbage('setstepmul', 200)
end
)lua";

// An error a finalizer raises inside the engine's own call into Lua (a
// destructor that lets go of a handler, an event's push, the module searcher)
// stops at a protected call around it and reaches the log (or the caller, the
// searcher's while it holds nothing); what the engine held or set up around
// that call (a parent's children, a container's elements, cleanup's hold of
// its node, the searcher's strings) is let go as if nothing had happened.
TEST_F(HostileScript, AFinalizerErrorInsideEngineCodeStopsThereAndReachesTheLog) {
  struct Case {
    const char* prepare;  // then frames run
    const char* act;      // arms the finalizer and makes the call
    const char* check;    // after frames, true when the engine is sound
  };
  // Each first call warms the argument checks: the collector steps first inside the engine.
  const char* children =
      "o = CCNode:create() o:retain() o:addNodeEventListener(NODE_EVENT, function() end) "
      "for i = 1, 3 do local c = CCNode:create() c:addNodeEventListener(NODE_EVENT, function() end) o:addChild(c) end "
      "local warm = CCNode:create() warm:retain() warm:release()";
  const char* releaseIt = "finalizerAt(o.release, function() error('finalizer raised', 0) end) pcall(o.release, o)";
  for (const auto& [prepare, act, check] : {
           // The next parent's children are freed with it.
           Case{children, releaseIt,
                "local p = CCNode:create() c = CCNode:create() p:addChild(c) "
                "function sound() return tolua.isnull(c) end"},
           // A container's elements are freed, nested ones too.
           {"o = CCArray:create() o:retain() local n = CCNode:create() "
            "n:addNodeEventListener(NODE_EVENT, function() end) o:addObject(n) "
            "local warm = CCArray:create() warm:retain() warm:release()",
            releaseIt,
            "local a = CCArray:create() c = CCArray:create() a:addObject(c) "
            "function sound() return tolua.isnull(c) end"},
           // cleanup holds its node while it runs, and lets go; the listener
           // still runs, with nil for the event the error cut short.
           {"o = CCNode:create() o:retain() o:addNodeEventListener(NODE_EVENT, function(e) got = type(e) end) "
            "o:cleanup()",
            "got = nil finalizerAt(o.cleanup, function() error('finalizer raised', 0) end) pcall(o.cleanup, o)",
            "function sound() local single = o:retainCount() == 1 and got == 'nil' o:release() return single end"},
           // A click's listener walk lets go of what it holds.
           {"o = CCMenuItem:create() o:retain() clicks = 0 "
            "o:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function() clicks = clicks + 1 end) o:activate()",
            "finalizerAt(o.activate, function() error('finalizer raised', 0) end) pcall(o.activate, o)",
            "o:activate() function sound() local single = o:retainCount() == 1 and clicks >= 2 "
            "o:release() return single end"},
           // The searcher's strings are freed (the leak check sees them at exit).
           {"o = nil",
            "finalizerAt(package.loaders[2], function() error('finalizer raised', 0) end) "
            "print(select(2, pcall(require, 'a.module.name.long.enough.to.need.the.heap')))",
            "function sound() return true end"},
       }) {
    run(kFinalizerAt);
    run(prepare);
    frames(2);
    std::string logged;
    {
      CapturedStdout log;
      run(act);
      run("disarm()");
      frames(1);
      logged = log.text();
    }
    run(check);
    frames(2);
    EXPECT_EQ(eval("sound()"), "true") << prepare;
    EXPECT_EQ(eval("fired"), "true") << prepare;
    EXPECT_NE(logged.find("finalizer raised"), std::string::npos) << prepare << "\n" << logged;
    run("o = nil c = nil sound = nil");
  }
}

// An object being destroyed (its last reference gone) reads as null to
// scripts from the start: a finalizer that runs inside its destruction, or
// inside the destruction of the parent that let go of it, gets the self error
// from a bound call on it, as on a freed object, and the object is freed once.
TEST_F(HostileScript, ABoundCallOnAnObjectBeingDestroyedRaisesTheSelfError) {
  for (const char* prepare : {
           // The node's destructor lets go of its listener's handler.
           "o = CCNode:create() o:retain() o:addNodeEventListener(NODE_EVENT, function() end) dying = o",
           // The parent lets go of its child, then of its handler.
           "o = CCNode:create() o:retain() o:addNodeEventListener(NODE_EVENT, function() end) "
           "dying = CCNode:create() dying:addNodeEventListener(NODE_EVENT, function() end) o:addChild(dying)",
       }) {
    run(kFinalizerAt);
    run(prepare);
    run("local warm = CCNode:create() warm:retain() warm:release()");
    frames(2);
    {
      CapturedStdout log;
      // Each call where the object is not null yet runs on a live object.
      run("calls = {} finalizerAt(o.release, function() "
          "  local null = tolua.isnull(dying) "
          "  local called, message = pcall(dying.setPosition, dying, 1, 2) "
          "  local counted = pcall(dying.retainCount, dying) "
          "  calls[#calls + 1] = {null = null, called = called, message = message, counted = counted} "
          "end, true) "
          "pcall(o.release, o) disarm()");
      frames(2);
      log.text();
    }
    EXPECT_EQ(eval("fired"), "true") << prepare;
    EXPECT_EQ(eval("tolua.isnull(dying) and tolua.isnull(o)"), "true") << prepare;
    run("nulls = 0 for _, call in ipairs(calls) do if call.null then nulls = nulls + 1 "
        "refused = (refused or 0) + ((not call.called and not call.counted and "
        "  tostring(call.message):find(\"invalid 'self'\")) and 1 or 0) "
        "elseif not call.called then alive = call.message end end");
    EXPECT_NE(eval("nulls"), "0") << prepare;
    EXPECT_EQ(eval("refused"), eval("nulls")) << prepare;
    EXPECT_EQ(eval("alive"), "nil") << prepare;
    run("o = nil dying = nil calls = nil nulls = nil refused = nil alive = nil");
  }
}

// Objects that hold each other (user objects, arrays, dictionaries, children,
// a sequence's actions) are freed one after the other, not one inside the
// other: a chain of any length frees in bounded stack.
TEST_F(HostileScript, ChainsOfOwnershipOfAnyLengthAreFreedWithoutRecursion) {
  struct Case {
    const char* link;  // makes `next`, held by `at`
    int links;
  };
  for (const auto& [link, links] : {
           Case{"next = CCNode:create() at:setUserObject(next)", 100000},
           {"next = CCNode:create() if i % 3 == 0 then at:setUserObject(next) "
            "elseif i % 3 == 1 then local a = CCArray:create() a:addObject(next) at:setUserObject(a) "
            "else local d = CCDictionary:create() d:setObject(next, 'k') at:setUserObject(d) end",
            60000},
           {"next = CCNode:create() if i % 2 == 0 then at:setUserObject(next) else at:addChild(next) end", 60000},
       }) {
    run(std::string("head = CCNode:create() head:retain() local at = head "
                    "for i = 1, ") +
        std::to_string(links) + " do local next " + link + " at = next end tail = at");
    frames(2);  // the pool lets go: each link is held by the one before
    ASSERT_EQ(eval("tolua.isnull(tail)"), "false") << link;
    run("head:release() head = nil");
    EXPECT_EQ(eval("tolua.isnull(tail)"), "true") << link;
    run("tail = nil collectgarbage('collect')");
  }
  // A sequence made from a long list is a chain of pairs.
  run("local list = CCArray:create() for i = 1, 100000 do list:addObject(CCDelayTime:create(0)) end "
      "s = CCSequence:create(list) s:retain() last = list:lastObject() list = nil");
  frames(2);
  ASSERT_EQ(eval("tolua.isnull(last)"), "false");
  run("s:release() s = nil");
  EXPECT_EQ(eval("tolua.isnull(last)"), "true");
  run("last = nil collectgarbage('collect')");
}

// A toggle is never made one of its own sub-items, directly or through
// another toggle. One a script puts there through the sub-item array, which
// the toggle does not watch, is passed over where it is reached again, and a
// chain of toggles of any length is walked without recursion.
TEST_F(HostileScript, AToggleAmongItsOwnSubItemsIsRefusedOrPassedOver) {
  {
    CapturedStdout log;
    run("t = CCMenuItemToggle:create() t:addSubItem(t) "
        "a = CCMenuItemToggle:create(CCMenuItemFont:create('a')) b = CCMenuItemToggle:create(a) a:addSubItem(b) "
        "c = CCMenuItemToggle:create(b) a:addSubItem(c)");
    EXPECT_EQ(eval("t:getSubItems():count() .. ' ' .. a:getSubItems():count()"), "0 1");
    const std::string refusal = "addSubItem: the item is the toggle or holds it;";
    const size_t first = log.text().find(refusal);
    ASSERT_NE(first, std::string::npos) << log.text();
    EXPECT_NE(log.text().find(refusal, first + 1), std::string::npos) << log.text();
    run("t = nil a = nil b = nil c = nil");
  }

  struct Case {
    const char* cycle;  // makes `t`, which leads back to itself
    const char* undo;
  };
  for (const auto& [cycle, undo] : {
           Case{"t = CCMenuItemToggle:create(CCMenuItemFont:create('x')) t:getSubItems():insertObject(t, 0)",
                "t:getSubItems():removeObject(t)"},
           {"t = CCMenuItemToggle:create() t:getSubItems():addObject(t) t:activate()",
            "t:getSubItems():removeObject(t)"},
           {"t = CCMenuItemToggle:create(CCMenuItemFont:create('a')) other = CCMenuItemToggle:create(t) "
            "t:getSubItems():insertObject(other, 0)",
            "t:getSubItems():removeObject(other) other = nil"},
       }) {
    CapturedStdout log;
    run(cycle);
    run("t:selected() selected = t:isSelected() t:unselected() unselected = t:isSelected() "
        "t:setEnabled(false) disabled = not t:isEnabled() t:activate() t:setEnabled(true)");
    EXPECT_EQ(eval("tostring(selected) .. ' ' .. tostring(unselected) .. ' ' .. tostring(disabled)"), "true false true")
        << cycle;
    run(undo);
    run("t = nil collectgarbage('collect')");
    frames(1);
  }

  run("first = CCMenuItemToggle:create(CCMenuItem:create()) local at = first "
      "for i = 1, 100000 do local toggle = CCMenuItemToggle:create(CCMenuItem:create()) "
      "at:getSubItems():insertObject(toggle, 0) at = toggle end last = at");
  run("first:selected() selected = last:isSelected() first:setEnabled(false) enabled = last:isEnabled() "
      "first:unselected() unselected = last:isSelected()");
  EXPECT_EQ(eval("tostring(selected) .. ' ' .. tostring(enabled) .. ' ' .. tostring(unselected)"), "true false false");
  run("first = nil last = nil collectgarbage('collect')");
  frames(2);
}

// A size cast to a point, a sprite's colour cast to its class, one made in a
// coroutine: each reads and writes through the node it points into while the
// node lives, a moment after it was made, and raises once the node is gone.
TEST_F(HostileScript, CastsOfWhatANodeHandsOutReadThroughTheNodeWhileItLives) {
  struct Case {
    const char* code;  // leaves the node, retained, in `n` and the alias in `a`
    const char* read;
    const char* expected;
    const char* use;  // passes `a` to a node and writes through it
  };
  for (const auto& [code, read, expected, use] : {
           Case{"n = Layout:create() n:setSize(CCSize(3, 4)) a = tolua.cast(n:getSize(), 'CCPoint')",
                "a.x .. ',' .. a.y", "3,4", "local t = CCNode:create() t:setPosition(a) a.x = 5"},
           {"n = CCSprite:create() n:setColor(ccc3(1, 2, 3)) a = tolua.cast(n:getColor(), 'ccColor3B')",
            "a.r .. a.g .. a.b", "123", "local t = CCSprite:create() t:setColor(a) a.r = 5"},
           {"local co = coroutine.create(function() n = Layout:create() n:setSize(CCSize(7, 8)) "
            "a = tolua.cast(n:getSize(), 'CCPoint') end) coroutine.resume(co)",
            "a.y", "8", "local t = CCNode:create() t:setPosition(a) a.x = 5"},
       }) {
    run(std::string("a = nil ") + code + " n:retain()");
    frames(2);  // the autorelease pool lets go of its reference
    run("collectgarbage('collect') collectgarbage('collect')");
    EXPECT_EQ(eval(read), expected) << code;
    run(use);
    EXPECT_EQ(eval("a.x or a.r"), "5") << code;
    run("n:release() n = nil collectgarbage('collect')");
    EXPECT_NE(outcome("return a.x or a.r").find("invalid 'self'"), std::string::npos) << code;
    EXPECT_EQ(eval("tolua.isnull(a)"), "true") << code;
    run("a = nil collectgarbage('collect')");
  }
}

// An owner that keeps a view of itself (in a field, its peer table, its own
// listener's upvalue; a cast of one; one handed to another owner that holds
// one back) is a plain Lua cycle: owners made and dropped by the dozen are
// all freed, a label with its texture too.
TEST_F(HostileScript, OwnersThatKeepAViewOfThemselvesAreFreed) {
  struct Case {
    const char* make;  // the owner, in `o`
    const char* keep;  // o keeps a view of itself
  };
  const char* label = "o = CCLabelTTF:create('score', 'Arial', 12) seen[o:getTexture()] = true";
  const char* rect = "o = CCRect(1, 2, 3, 4)";
  for (const auto& [make, keep] : {
           Case{label, "o.normalColor = o:getColor()"},
           {label, "tolua.setpeer(o, {color = o:getColor()})"},
           {label, "local c = o:getColor() o:addNodeEventListener(NODE_EVENT, function() return c.r end)"},
           {label, "o.tint = tolua.cast(o:getColor(), 'ccColor3B')"},
           {label, "o.asBatch = tolua.cast(o, 'CCSpriteBatchNode')"},
           {label,
            "o.other = CCLabelTTF:create('x', 'Arial', 12) o.other.mine = o:getColor() "
            "o.theirs = o.other:getColor()"},
           {"o = CCScrollView:create() local size = o:getContentSize()",
            "o:registerScriptHandler(function() return size.width end, CCScrollView.kScrollViewScroll)"},
           {rect, "o.corner = o.origin"},
           {rect, "o.corner = tolua.cast(o.size, 'CCPoint')"},
           {rect, "o.other = CCRect(5, 6, 7, 8) o.other.mine = o.origin o.theirs = o.other.size"},
           {"o = ccFontDefinition()", "o.dimensions = o.m_dimensions"},
           {"o = ccBezierConfig()", "local e = o.endPosition o.moved = function() return e.x end"},
       }) {
    run("seen = setmetatable({}, {__mode = 'k'}) scene = CCDirector:sharedDirector():getRunningScene()");
    run(std::string("for i = 1, 40 do ") + make + " seen[o] = true " + keep +
        " if o.removeFromParentAndCleanup then scene:addChild(o) "
        "o:removeFromParentAndCleanup(true) end end o = nil");
    frames(2);  // the autorelease pool lets go of the nodes
    run("collectgarbage('collect') collectgarbage('collect')");
    EXPECT_EQ(eval("(function() local left = 0 for _ in pairs(seen) do left = left + 1 end return left end)()"), "0")
        << make << "\n"
        << keep;
  }
  run("seen = nil");
}

// The owner sits in the view's own table, which a script never gets or
// replaces: fields a script sets on a view stay with it, and nothing a script
// does to them lets the owner go while the view lives.
TEST_F(HostileScript, AViewKeepsItsOwnerWhateverAScriptDoesToItsFields) {
  run("v = CCRect(1, 2, 3, 4).origin v.tag = 'corner' c = tolua.cast(v, 'CCSize') c.tag = 'size'");
  EXPECT_EQ(eval("tostring(tolua.getpeer(v)) .. ' ' .. tostring(tolua.getpeer(c))"), "nil nil");
  for (const char* attack : {"tolua.setpeer(v, {})", "tolua.setpeer(c, nil)"})
    EXPECT_NE(outcome(attack).find("takes no peer table"), std::string::npos) << attack;
  run("collectgarbage('collect') collectgarbage('collect')");
  EXPECT_EQ(eval("v.tag .. ' ' .. c.tag .. ' ' .. v.x .. ' ' .. c.height"), "corner size 1 2");
  run("v, c = nil, nil");
}

// A cast reinterprets memory, so one that would reach past what the value
// holds is refused at the cast, naming both classes: a value as an object
// or as a larger value, an object as a value, a value that holds more than
// numbers, what the engine did not make. Casts within the memory go on.
TEST_F(HostileScript, CastsThatWouldReachPastTheMemoryAreRefused) {
  struct Case {
    const char* value;
    const char* type;
    const char* answer;  // the cast's class, or its error
  };
  for (const auto& [value, type, answer] : {
           Case{"ccp(1, 2)", "CCNode", "cannot cast a CCPoint to CCNode: a value is never cast to an object class"},
           {"CCNode:create()", "CCPoint", "cannot cast a CCNode to CCPoint: an object is never cast to a value class"},
           {"CCNode:create()", "ccBezierConfig", "cannot cast a CCNode to ccBezierConfig: an object is never"},
           {"io.stdout", "CCNode", "cannot cast a userdata to CCNode: it is no engine object or value"},
           {"newproxy()", "CCPoint", "cannot cast a userdata to CCPoint: it is no engine object or value"},
           {"'CCNode'", "CCNode", "cannot cast a string to CCNode: it is no engine object or value"},
           {"CCSize(1, 2)", "ccFontDefinition", "cannot cast a CCSize to ccFontDefinition: the class holds more"},
           {"ccFontDefinition()", "CCSize", "cannot cast a ccFontDefinition to CCSize: only plain values"},
           {"ccp(1, 2)", "CCRect", "cannot cast a CCPoint to CCRect: it takes 16 bytes, and the value holds 8"},
           {"ccc3(1, 2, 3)", "ccColor4B",
            "cannot cast a ccColor3B to ccColor4B: it takes 4 bytes, and the value holds 3"},
           {"CCSprite:create():getColor()", "ccColor4B", "cannot cast a ccColor3B to ccColor4B: it takes 4 bytes"},
           {"CCRect(1, 2, 3, 4).origin", "CCRect", "cannot cast a CCPoint to CCRect: it takes 16 bytes"},
           {"tolua.cast(CCSize(1, 2), 'CCPoint')", "ccColor4F", "cannot cast a CCPoint to ccColor4F: it takes 16"},
           {"CCSize(3, 4)", "CCPoint", "CCPoint"},
           {"CCRect(1, 2, 3, 4)", "ccColor4F", "ccColor4F"},
           {"tolua.cast(CCRect(1, 2, 3, 4), 'CCPoint')", "CCRect", "CCRect"},
           {"ccc4f(1, 1, 1, 1)", "ccColor3B", "ccColor3B"},
           {"CCSprite:create()", "CCNode", "CCSprite"},
           {"tolua.cast(CCSprite:create(), 'CCNode')", "CCSprite", "CCSprite"},
           {"CCNode:create()", "CCSprite", "CCSprite"},
           {"nil", "CCNode", "nil"},
       }) {
    const std::string got = outcome(std::string("return tolua.type(tolua.cast(") + value + ", '" + type + "'))");
    EXPECT_NE(got.find(answer), std::string::npos) << value << " as " << type << "\ngot: " << got;
  }
}

// An object cast to a class it is not stands for the object: the methods and
// fields of the object's own classes work through it, and one of the class
// it was cast to raises, naming both, rather than running on memory that is
// not of that class. A cast to a class the object is answers its own
// userdata; once the object is gone the cast raises the self error.
TEST_F(HostileScript, AnObjectCastToAClassItIsNotRefusesThatClassesMethods) {
  run("n = CCNode:create() n:retain() n:setTag(5) s = tolua.cast(n, 'CCSprite') "
      "l = tolua.cast(n, 'CCTMXLayerInfo') t = tolua.cast(n, 'CCLabelTTF')");
  struct Case {
    const char* expression;
    const char* answer;
  };
  for (const auto& [expression, answer] : {
           Case{"tolua.type(s) .. ' ' .. tolua.type(n)", "CCSprite CCNode"},
           {"s:getTag() .. ' ' .. t:getTag()", "5 5"},
           {"(function() s:setPosition(3, 4) return n:getPositionX() end)()", "3"},
           {"(function() CCNode:create():addChild(s) return n:getParent() ~= nil end)()", "true"},
           {"(function() n.score = 5 s.extra = 1 return tostring(s.score) .. ' ' .. tostring(n.extra) end)()",
            "nil nil"},
           {"s:setFlipX(true)", "argument #1 is a CCNode cast to CCSprite, and no CCSprite"},
           {"s:getTexture()", "argument #1 is a CCNode cast to CCSprite, and no CCSprite"},
           {"t:setFlipX(true)", "argument #1 is a CCNode cast to CCLabelTTF, and no CCSprite"},
           {"t:setString('x')", "argument #1 is a CCNode cast to CCLabelTTF, and no CCLabelTTF"},
           {"l.m_uMinGID", "argument #1 is a CCNode cast to CCTMXLayerInfo, and no CCTMXLayerInfo"},
           {"CCProgressTimer:create(s)", "argument #2 is a CCNode cast to CCSprite, and no CCSprite"},
           {"rawequal(tolua.cast(s, 'CCNode'), n) and rawequal(tolua.cast(t, 'CCObject'), n)", "true"},
           {"tolua.type(tolua.cast(s, 'CCLabelTTF'))", "CCLabelTTF"},
       }) {
    const std::string got = outcome(std::string("return ") + expression);
    EXPECT_NE(got.find(answer), std::string::npos) << expression << "\ngot: " << got;
  }
  run("n:removeFromParentAndCleanup(true) n:release() n = nil");
  frames(2);
  run("collectgarbage('collect')");
  EXPECT_NE(outcome("return s:getTag()").find("invalid 'self' in function 'getTag'"), std::string::npos);
  EXPECT_EQ(eval("tolua.isnull(s) and tolua.cast(s, 'CCNode') == nil"), "true");
  run("s, l, t = nil, nil, nil");
}

// What a script writes into a class metatable (the one getmetatable answers)
// may break its own later calls, and nothing more: the runtime keeps what it
// trusts (what a class passes as, its one-userdata-per-address table, its
// collector, its accessors' class, its peer and value metatables) apart.
struct MetatableRewrite {
  const char* name;
  const char* rewrite;
  const char* probe;  // an expression; its value or error
  const char* expected;
};

class RewrittenClassMetatable : public HostileScript, public ::testing::WithParamInterface<MetatableRewrite> {};

TEST_P(RewrittenClassMetatable, NeverReachesEngineMemory) {
  const MetatableRewrite& c = GetParam();
  run("scene = CCDirector:sharedDirector():getRunningScene() node = CCSprite:create() node:setTag(7) "
      "scene:addChild(node)");
  run(c.rewrite);
  run("collectgarbage('collect') "
      "pcall(function() return scene:getChildByTag(7):getTag() end) "
      "pcall(function() scene:removeChild(node, true) end) "
      "pcall(function() local c = ccColor3B:new() tolua.takeownership(c) end) "
      "pcall(function() for i = 1, 10 do local p = ccp(i, i) p.x = p.y node:setPosition(p) end end) "
      "collectgarbage('collect')");
  frames(2);
  run("collectgarbage('collect') collectgarbage('collect')");
  const std::string got = outcome(std::string("return ") + c.probe);
  EXPECT_NE(got.find(c.expected), std::string::npos) << c.rewrite << "\nprobe: " << c.probe << "\ngot: " << got;
  run("collectgarbage('collect')");
}

const char kSwapCaches[] =
    "node:setFlipX(false) local a, b = getmetatable(CCNode), getmetatable(CCSprite) "
    "for _, m in ipairs({a, b}) do for k, v in pairs(m) do "
    "if type(k) == 'userdata' and type(v) == 'userdata' then rawset(a, k, rawget(b, k)) rawset(b, k, v) end "
    "end end collectgarbage('collect')";

INSTANTIATE_TEST_SUITE_P(
    Rewrites, RewrittenClassMetatable,
    ::testing::Values(
        MetatableRewrite{"CachesRemoved",
                         "local mt = getmetatable(node) for k, v in pairs(mt) do "
                         "if type(k) == 'userdata' and type(v) == 'userdata' then rawset(mt, k, nil) end end "
                         "collectgarbage('collect') scene:removeChild(node)",
                         "node:getTag()", "invalid 'self' in function 'getTag'"},
        MetatableRewrite{"CachesSwapped", kSwapCaches, "CCSprite.setFlipX(CCNode:create(), true)",
                         "error in function 'setFlipX'"},
        MetatableRewrite{"UboxSwapped",
                         "local a, b = getmetatable(CCSprite), getmetatable(CCPoint) "
                         "local u = rawget(a, 'tolua_ubox') rawset(a, 'tolua_ubox', rawget(b, 'tolua_ubox')) "
                         "rawset(b, 'tolua_ubox', u)",
                         "node:getTag()", "invalid 'self' in function 'getTag'"},
        MetatableRewrite{"UboxNotATable",
                         "rawset(getmetatable(CCSprite), 'tolua_ubox', 'nowhere') "
                         "rawset(getmetatable(CCPoint), 'tolua_ubox', 5)",
                         "node:getTag()", "invalid 'self' in function 'getTag'"},
        MetatableRewrite{
            "CollectorOfAnotherClass",
            "rawset(getmetatable(ccColor3B), '.collector', rawget(getmetatable(CCLabelTTF), '.collector'))",
            "(function() local c = ccColor3B:new() c.r = 1 tolua.takeownership(c) c = nil "
            "collectgarbage('collect') return 'collected' end)()",
            "collected"},
        MetatableRewrite{"CollectorNotAFunction", "rawset(getmetatable(ccColor3B), '.collector', 'x')",
                         "(function() local c = ccColor3B:new() tolua.takeownership(c) c = nil "
                         "collectgarbage('collect') return 'collected' end)()",
                         "collected"},
        MetatableRewrite{"AccessorsOfAnotherClass",
                         "rawset(getmetatable(CCPoint), '.get', rawget(getmetatable(CCRect), '.get'))",
                         "ccp(1, 2).origin", "invalid 'self' in accessing variable 'origin'"},
        MetatableRewrite{"AccessorCalledOnAnotherClass", "",
                         "rawget(getmetatable(CCPoint), '.set').x(CCDirector:sharedDirector():getRunningScene(), 5)",
                         "invalid 'self' in accessing variable 'x'"},
        MetatableRewrite{"PeerMetatableOfAnotherClass",
                         "rawset(getmetatable(CCSprite), '.class', getmetatable(CCPoint))",
                         "(function() local s = CCSprite:create() s.extra = 1 tolua.setpeer(s, nil) "
                         "pcall(function() s.x = 5 end) return tolua.type(s) end)()",
                         "CCSprite"},
        MetatableRewrite{"ValueMetatableOfAnotherClass", "rawset(getmetatable(CCSize), '.value', getmetatable(CCNode))",
                         "CCSizeMake(1, 2):isRunning()", "'isRunning'"},
        // The next push of the node would make it a second userdata, which
        // the registry does not empty when the node dies.
        MetatableRewrite{"UboxEntryRemoved",
                         "local u = getmetatable(node).tolua_ubox "
                         "for k, v in pairs(u) do if rawequal(v, node) then u[k] = nil end end",
                         "node:getTag()", "invalid 'self' in function 'getTag'"},
        MetatableRewrite{
            "UboxEntryOfAnotherObject",
            "other = CCLayer:create() other:retain() local u = getmetatable(node).tolua_ubox "
            "for k, v in pairs(u) do if rawequal(v, node) then u[k] = other end end",
            "(function() pcall(other.setFlipX, other, true) other:release() return tolua.type(other) end)()",
            "CCLayer"},
        MetatableRewrite{"UboxEntryNotAUserdata",
                         "local u = getmetatable(node).tolua_ubox "
                         "for k, v in pairs(u) do if rawequal(v, node) then u[k] = 'text' end end",
                         "('abc'):upper()", "ABC"}),
    [](const ::testing::TestParamInfo<MetatableRewrite>& info) { return std::string(info.param.name); });

// A class's collection event and ".collector" sit in the metatable, where a
// script calls them on a live value, and a finalizer of the script's own can
// keep a userdata whose value was collected. Either way a value is freed
// once, and a userdata that stood for it raises the self error.
TEST_F(HostileScript, CollectionEventsCalledOrOutlivedByScriptsLeaveNoFreedValue) {
  struct Case {
    std::string code;  // leaves a userdata in `v`
    const char* probe;
    std::string expected;
  };
  const std::string keptBy = "local p = newproxy(true) getmetatable(p).__gc = function() v = kept end ";
  const std::string collect = "end collectgarbage('collect') collectgarbage('collect') ";
  const std::string fontDead = "invalid 'self' in accessing variable 'm_fontName'";
  const std::string nodeDead = "invalid 'self' in function 'getTag'";
  const Case cases[] = {
      {"v = ccFontDefinition() v.m_fontName = 'Arial' getmetatable(v).__gc(v) getmetatable(v).__gc(v)", "v.m_fontName",
       fontDead},
      {"v = ccFontDefinition() rawget(getmetatable(v), '.collector')(v)", "v.m_fontName", fontDead},
      // Lua holds a point in its userdata: there is nothing to free.
      {"v = ccp(1, 2) rawget(getmetatable(CCPoint), '.collector')(v)", "v.x", "1"},
      {"v = scene rawget(getmetatable(CCLabelTTF), '.collector')(v) getmetatable(v).__gc(v)", "v:isRunning()", "true"},
      // What new_local makes of an engine object: the script's reference goes,
      // the scene's stays, and the registry empties the userdata at its end.
      {"v = CCLabelTTF() v:setTag(5) scene:addChild(v) getmetatable(v).__gc(v)", "v:getTag()", "5"},
      {"v = CCLabelTTF() scene:addChild(v) getmetatable(v).__gc(v) v:removeFromParentAndCleanup(true)", "v:getTag()",
       nodeDead},
      {"do local kept = ccFontDefinition() " + keptBy + collect, "v.m_fontName", fontDead},
      {"do local kept = CCLabelTTF() " + keptBy + collect, "v:getTag()", nodeDead},
      {"do local kept = CCLabelTTF() kept:setTag(9) scene:addChild(kept) " + keptBy + collect +
           "scene:removeChildByTag(9, true)",
       "v:getTag()", nodeDead},
  };
  for (const Case& c : cases) {
    CapturedStdout log;
    run("v = nil scene = CCDirector:sharedDirector():getRunningScene() " + c.code);
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_NE(eval(std::string("select(2, pcall(function() return ") + c.probe + " end))").find(c.expected),
              std::string::npos)
        << c.code;
    run("v = nil collectgarbage('collect')");
  }
}

// "Close the panel when its last item leaves": an item's listener removes its
// parent (a node, a layout, a list) while the item is being removed. The
// parent's own exit walks its children while the item is still among them;
// the item hears each of its events once, as does the item after it, which
// leaves with the parent. So do both where the panel itself is removed
// first, and the item's listener removes it again.
TEST_F(HostileScript, AChildWhoseListenerRemovesItsParentHearsEachEventOnce) {
  struct Parent {
    const char* make;
    const char* child;
    const char* add;                    // adds `c` to `panel`
    std::vector<const char*> removals;  // of `item`
  };
  const Parent parents[] = {
      {"CCNode:create()",
       "CCNode:create()",
       "panel:addChild(c)",
       {"item:removeFromParentAndCleanup(true)", "panel:removeChild(item, true)",
        "panel:removeAllChildrenWithCleanup(true)"}},
      {"Layout:create()",
       "Layout:create()",
       "panel:addChild(c)",
       {"item:removeFromParent()", "panel:removeChild(item)", "panel:removeAllChildren()"}},
      {"ListView:create()",
       "Layout:create()",
       "panel:pushBackCustomItem(c)",
       {"item:removeFromParent()", "panel:removeItem(0)", "panel:removeChild(item)", "panel:removeAllItems()"}},
  };
  const std::string panelFirst = "panel:removeFromParentAndCleanup(true)";
  for (const Parent& parent : parents) {
    std::vector<std::string> removals(parent.removals.begin(), parent.removals.end());
    removals.push_back(panelFirst);
    for (const std::string& removal : removals) {
      for (const char* trigger : {"exitTransitionStart", "exit", "cleanup", "none"}) {
        // Listeners as games make them: handler(obj, method), one table a node.
        run(std::string(
                "scene = CCDirector:sharedDirector():getRunningScene() heard = {item = {}, later = {}} "
                "local function handler(obj, method) return function(...) return method(obj, ...) end end "
                "local Watcher = {} "
                "function Watcher:onNodeEvent(e) "
                "  heard[self.name][e.name] = (heard[self.name][e.name] or 0) + 1 "
                "  if self.name == 'item' and e.name == self.closesOn then panel:removeFromParentAndCleanup(true) end "
                "end "
                "panel = ") +
            parent.make + " scene:addChild(panel) for _, name in ipairs({'item', 'later'}) do local c = " +
            parent.child + " " + parent.add + " local watcher = {name = name, closesOn = '" + trigger +
            "'} c:addNodeEventListener(NODE_EVENT, handler(watcher, Watcher.onNodeEvent)) _G[name] = c end");
        frames(2);
        run(removal);
        frames(1);
        const std::string where = std::string(parent.make) + " " + removal + " on " + trigger;
        for (const char* name : {"item", "later"}) {
          for (const char* event : {"exitTransitionStart", "exit", "cleanup"}) {
            const bool leaves = std::string(name) == "item" || std::string(trigger) != "none" ||
                                removal.find("All") != std::string::npos || removal == panelFirst;
            EXPECT_EQ(eval(std::string("heard.") + name + "." + event), leaves ? "1" : "nil")
                << name << " " << event << ", " << where;
          }
        }
        // Nothing else holds them: both are gone, but for a panel left open
        // (a list keeps an item taken from its container behind its back).
        EXPECT_EQ(eval("tolua.isnull(item) or item:getParent() == nil"), "true") << where;
        EXPECT_EQ(eval("tolua.isnull(panel)"),
                  std::string(trigger) == "none" && removal != panelFirst ? "false" : "true")
            << where;
        run("if not tolua.isnull(panel) then panel:removeFromParentAndCleanup(true) end panel, item, later = nil");
        frames(1);
      }
    }
  }
}

// The idiom for a node a game keeps: retained on enter, released on exit,
// while the game's own reference keeps it for later. Its exit listener
// closing its panel must not release it twice.
TEST_F(HostileScript, AKeptNodeRetainedOnEnterAndReleasedOnExitSurvivesClosingItsPanel) {
  for (const char* make : {"CCNode:create()", "Layout:create()", "ListView:create()"}) {
    run(std::string("scene = CCDirector:sharedDirector():getRunningScene() panel = ") + make +
        " scene:addChild(panel) kept = Layout:create() kept:retain() "
        "kept:addNodeEventListener(NODE_EVENT, function(e) "
        "  if e.name == 'enter' then kept:retain() "
        "  elseif e.name == 'exit' then "
        "    kept:release() if not tolua.isnull(panel) then panel:removeFromParentAndCleanup(true) end "
        "  end "
        "end) "
        "if panel.pushBackCustomItem then panel:pushBackCustomItem(kept) else panel:addChild(kept) end");
    frames(2);
    run("kept:removeFromParent()");
    frames(2);
    run("collectgarbage('collect')");
    ASSERT_EQ(eval("tolua.isnull(kept)"), "false") << make;
    EXPECT_EQ(eval("kept:retainCount()"), "1") << make;  // the game's own
    run("scene:addChild(kept)");
    frames(1);
    EXPECT_EQ(eval("kept:isRunning()"), "true") << make;
    run("kept:removeFromParent() kept:release() kept, panel = nil collectgarbage('collect')");
    frames(1);
  }
}

// A scroll view holds its container also once an item's cleanup listener,
// removing "its parent", took the container out of the view. Children added
// through the view then go where it draws nothing, which it says once; and
// hung below what it holds, the view would hold itself: a ring that is never
// freed. Each step says one line, however often it is repeated, and the view
// goes with its last holder.
TEST_F(HostileScript, AScrollViewNeverHangsBelowTheContainerItHolds) {
  struct Case {
    const char* prepare;
    const char* step;  // run twice
    const char* line;
    const char* refused;  // true once the step was refused
  };
  const char* const takenOut =
      "CCScrollView::addChild: the container of CCScrollView, CCLayer, was taken out of the view, so CCNode (tag 1) "
      "goes where the view does not draw it; addChild(getContainer()) puts the container back";
  for (const auto& [prepare, step, line, refused] : {
           Case{"", "view:addChild(view)", "CCNode::addChild: CCScrollView holds CCLayer, so it cannot hang below it",
                "view:getParent() == nil"},
           {"", "later:addChild(view)",
            "CCNode::addChild: CCScrollView holds CCNode (tag 1), so it cannot hang below it",
            "view:getParent() == nil"},
           // A node that holds the view, below the view's container.
           {"box = CCNode:create() box:setTag(9) box:addChild(view)", "later:addChild(box)",
            "CCNode::addChild: CCNode (tag 9) holds CCNode (tag 1), so it cannot hang below it",
            "box:getParent() == nil"},
           // The view's container, holding a scroll view whose own container holds the view.
           {"box = CCScrollView:create() box:addChild(view) box:getContainer():removeFromParent()",
            "view:setContainer(box)",
            "CCScrollView: a node that holds the view (the view itself, an ancestor) cannot be its container",
            "view:getContainer() ~= box"},
       }) {
    CapturedStdout log;
    run("view = CCScrollView:create() view:retain() item = CCNode:create() view:addChild(item) "
        "item:addNodeEventListener(NODE_EVENT, function(e) "
        "  if e.name == 'cleanup' and item:getParent() then item:getParent():removeFromParent() end "
        "end) "
        "item:removeFromParentAndCleanup(true) "
        "for i = 1, 2 do later = CCNode:create() later:setTag(i) view:addChild(later) end "
        "later = view:getContainer():getChildByTag(1)");
    run(prepare);
    run(step);
    run(step);
    EXPECT_EQ(eval(std::string("view:getContainer():getParent() == nil and ") + refused), "true") << step;
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, takenOut), 1) << step << "\n" << text;
    EXPECT_EQ(occurrences(text, line), 1) << step << "\n" << text;
    run("view:release() item, later, box = nil collectgarbage('collect')");
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("tolua.isnull(view)"), "true") << step;
  }
}

// A child whose parent link a script cleared (`setParent(nil)`) is still in
// its parent's children, which hold it: hung below it, the parent would hold
// itself. So is a studio scroll view's inner container, through which the
// view adds its children.
TEST_F(HostileScript, ANodeNeverHangsBelowAChildWhoseParentLinkWasCleared) {
  struct Case {
    const char* make;  // `holder`, and `held`, which it lists as a child
    const char* step;
    const char* line;
  };
  for (const auto& [make, step, line] : {
           Case{"holder = CCNode:create() holder:setTag(3) held = CCNode:create() holder:addChild(held)",
                "held:addChild(holder)", "CCNode::addChild: CCNode (tag 3) holds CCNode, so it cannot hang below it"},
           {"holder = ScrollView:create() held = holder:getInnerContainer()", "holder:addChild(holder)",
            "holds ScrollInnerContainer \"default\" (tag 1), so it cannot hang below it"},
       }) {
    CapturedStdout log;
    run(std::string(make) + " holder:retain() held:setParent(nil)");
    run(step);
    run(step);
    EXPECT_EQ(eval("holder:getParent() == nil"), "true") << step;
    EXPECT_EQ(occurrences(log.text(), line), 1) << step << "\n" << log.text();
    run("holder:release() held = nil collectgarbage('collect')");
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("tolua.isnull(holder)"), "true") << step;
  }
}

// The parts an owner keeps apart from the tree (a menu item's images and
// label, a widget's renderers, a list's items, a rich text's custom nodes, a
// touch group's root, an edit box's labels) are held through it as children
// are: taken out of the tree and given the owner as a child, each would keep
// the other alive for good.
TEST_F(HostileScript, APartItsOwnerKeepsNeverHoldsItsOwner) {
  struct Case {
    const char* make;  // `holder`, and `held`, a part it keeps
    const char* held;  // the class the line names
  };
  for (const auto& [make, held] : {
           Case{"holder = CCMenuItemLabel:create(CCLabelTTF:create('go', 'Arial', 12)) held = holder:getLabel()",
                "CCLabelTTF"},
           {"holder = CCMenuItemSprite:create(CCSprite:create(), CCSprite:create()) held = holder:getSelectedImage()",
            "CCSprite"},
           {"local a = CCMenuItemFont:create('a') holder = CCMenuItemToggle:create(a) "
            "holder:addSubItem(CCMenuItemFont:create('b')) held = a",
            "CCMenuItemFont"},
           {"holder = Button:create() held = holder:getVirtualRenderer()", "CCSprite"},
           {"holder = ListView:create() held = Layout:create() holder:pushBackCustomItem(held)", "Layout"},
           {"holder = RichText:create() held = CCNode:create() "
            "holder:pushBackElement(RichElementCustomNode:create(1, ccc3(255, 255, 255), 255, held))",
            "CCNode"},
           {"holder = TouchGroup:create() held = holder:getRootWidget()", "Widget"},
           {"holder = CCEditBox:create(CCSize(100, 20), CCScale9Sprite:create()) holder:setText('typed') "
            "local children = holder:getChildren() "
            "for i = 0, children:count() - 1 do "
            "  local child = tolua.cast(children:objectAtIndex(i), 'CCNode') "
            "  if tolua.type(child) == 'CCLabelTTF' then held = child end "
            "end",
            "CCLabelTTF"},
       }) {
    CapturedStdout log;
    run(std::string(make) + " holder:setTag(5) holder:retain() held:removeFromParentAndCleanup(true)");
    run("held:addChild(holder)");
    run("held:addChild(holder)");
    EXPECT_EQ(eval("holder:getParent() == nil"), "true") << make;
    const std::string line = std::string("holds ") + held;
    EXPECT_EQ(occurrences(log.text(), "(tag 5) " + line), 1) << make << "\n" << log.text();
    run("holder:release() held = nil collectgarbage('collect')");
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("tolua.isnull(holder)"), "true") << make;
  }
}

// An action aimed at the parent, however deep other actions wrap it, or a
// rich text's element whose node is the rich text's parent: the step that
// would close the loop is refused with one line, and the parent goes with
// the script's last reference.
TEST_F(HostileScript, AWrappedActionOrAnElementThatHoldsTheParentIsRefused) {
  struct Case {
    const char* make;  // `panel` and `item`
    const char* step;
    const char* line;
    const char* parentAfter;
  };
  for (const auto& [make, step, line, parentAfter] : {
           Case{"item = CCNode:create() item:setUserObject(CCSequence:createWithTwoActions("
                "CCTargetedAction:create(panel, CCDelayTime:create(1)), CCDelayTime:create(1)))",
                "panel:addChild(item)", "CCNode::addChild: CCNode holds CCNode, so it cannot hang below it", "nil"},
           {"item = CCNode:create() item:setUserObject(CCRepeatForever:create(CCSpawn:createWithTwoActions("
            "CCDelayTime:create(2), CCRepeat:create(CCTargetedAction:create(panel, CCDelayTime:create(1)), 2))))",
            "panel:addChild(item)", "CCNode::addChild: CCNode holds CCNode, so it cannot hang below it", "nil"},
           {"item = RichText:create() panel:addChild(item)",
            "item:pushBackElement(RichElementCustomNode:create(1, ccc3(255, 255, 255), 255, panel))",
            "cannot keep RichElementCustomNode as its element", "panel"},
       }) {
    CapturedStdout log;
    run(std::string("panel = CCNode:create() panel:retain() ") + make);
    run(step);
    EXPECT_EQ(eval(std::string("item:getParent() == ") + parentAfter), "true") << step;
    EXPECT_EQ(occurrences(log.text(), line), 1) << make << "\n" << log.text();
    run("panel:release() item = nil collectgarbage('collect')");
    frames(2);
    run("collectgarbage('collect')");
    EXPECT_EQ(eval("tolua.isnull(panel)"), "true") << make;
  }
}

}  // namespace
}  // namespace cocos2d::testing
