// Scripts that attack the engine through ordinary bound calls: each runs to
// its end, logs what it refused, and leaves nothing dangling (ASan watches).

#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessLuaScene.h"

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
  EXPECT_NE(log.text().find("CCNode::setParent: the node is not among the new parent's children"), std::string::npos);
}

TEST_F(HostileScript, TheSchedulerIsNotItsOwnTarget) {
  CapturedStdout log;
  run("s = CCDirector:sharedDirector():getScheduler() s:scheduleUpdateForTarget(s, 0, false)");
  frames(3);
  EXPECT_NE(log.text().find("the scheduler cannot be its own target"), std::string::npos);
}

TEST_F(HostileScript, UserObjectsThatHoldTheirNodeLetItGo) {
  run("n = CCNode:create() n:setUserObject(n) "
      "a = CCNode:create() b = CCNode:create() a:setUserObject(b) b:setUserObject(a)");
  frames(2);
  // Each setter may free its own node: the field is set before the old object goes.
  // b's setter frees a, whose user object was b's last reference.
  run("n:setUserObject(nil) n = nil b:setUserObject(nil) a = nil b = nil");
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
  EXPECT_NE(eval("select(2, pcall(function() f.m_fontFillColor:delete() end))")
                .find("a field of another value cannot be deleted"),
            std::string::npos);
  EXPECT_EQ(eval("f.m_fontFillColor.r .. tolua.type(f)"), "255ccFontDefinition");
  EXPECT_EQ(eval("r.origin.x"), "7");
  run("r = nil collectgarbage('collect')");
}

// A colour a node hands out stays readable after the script drops the node.
TEST_F(HostileScript, ColoursOfANodeKeepTheNodeAlive) {
  run("n = CCNode:create() n:setColor(ccc3(1, 2, 3)) c = n:getColor() d = n:getDisplayedColor() n = nil");
  frames(2);  // the autorelease pool lets go of the node
  run("collectgarbage('collect')");
  EXPECT_EQ(eval("c.r .. c.g .. d.b"), "123");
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
           {"local b = Button:create() b:setCapInsetsNormalRenderer(CCRect(1, 2, 3, 4)) "
            "v = b:getCapInsetNormalRenderer().size",
            "v.height", "4"},
           {"w = Bone:new() v = w.global w:delete()", "v.x", "invalid 'self' in accessing variable 'x'"},
           {"w = Bone:new() v = w.global w:delete()", "v:getRotation()", "invalid 'self' in function 'getRotation'"},
           {"w = Bone:new() v = w.global w:delete()", "DBTransform:new(v)", "deleted value in argument #2"},
           {"w = Bone:new() v = w.global w:delete()", "tolua.isnull(v)", "true"},
       }) {
    run(std::string("w, v = nil, nil ") + setup);
    frames(2);  // the autorelease pool lets go of what was replaced
    run("collectgarbage('collect')");
    std::string got = eval(std::string("select(2, pcall(function() return ") + read + " end))");
    if (got.rfind("[string", 0) == 0) got = got.substr(got.find(": ") + 2);  // the chunk's position
    EXPECT_EQ(got, expected) << setup << "\nread: " << read;
    run("w, v = nil, nil collectgarbage('collect')");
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

}  // namespace
}  // namespace cocos2d::testing
