// Frame animations and the animation cache from Lua.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/sprite/CCAnimationCache.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Runs Lua snippets against the engine's animation classes and compares what the scripts read
// back, as text or numbers, with expected values. Setup writes one small image to a scratch folder
// and leaves two Lua globals, the texture and an array of three sprite frames cut from it, which
// the tests build animations from. The frames start at x = 0, 1 and 2, so a sprite's texture
// rectangle tells which one it shows. Scripts keep their results in globals, so later snippets in
// a test depend on earlier ones. Teardown uses the script state once more, so it must run before
// the base class's own teardown.
class AnimationBinding : public BindingTest {
 protected:
  void SetUp() override {
    // The context comes first because the script at the end of setup loads a texture, which needs
    // working GL.
    gl_ = std::make_unique<HeadlessGL>(16, 16);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    auto* image = new CCImage();
    // Four bytes for each of 8 by 8 pixels, 256 in all, every one 255: opaque white.
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), int(rgba.size()), 8, 8, 8, true));
    ASSERT_TRUE(image->saveToFile(folder_.path("cell.png").c_str(), false));
    image->release();
    // Three sprite frames of one texture.
    run("texture = CCTextureCache:sharedTextureCache():addImage('" + folder_.path("cell.png") +
        "') spriteFrames = CCArray:create() "
        "for i = 0, 2 do spriteFrames:addObject(CCSpriteFrame:createWithTexture(texture, CCRect(i, 0, 2, 2))) end "
        "spriteFrames:retain()");
  }

  // The order matters: the script drops the reference that setup retained while Lua is still up,
  // and the animation cache lets go of its animations, and through them their frames, before the
  // GL context is destroyed.
  void TearDown() override {
    run("spriteFrames:release()");
    CCAnimationCache::purgeSharedAnimationCache();
    gl_.reset();
    BindingTest::TearDown();
  }

  // Held by pointer so that it can be created within setup and destroyed partway through teardown,
  // not with the fixture object.
  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

TEST_F(AnimationBinding, CreateFormsAndTheirDefaults) {
  // The loop count is the optional third argument: left out it gives 1, while -1 reads back as 0
  // and 3.9 is cut to 3.
  run("fromSprites = CCAnimation:createWithSpriteFrames(spriteFrames) "
      "frames = fromSprites:getFrames() "
      "once = CCAnimation:create(frames, 0.25) never = CCAnimation:create(frames, 0.25, -1) "
      "thrice = CCAnimation:create(frames, 0.25, 3.9) blank = CCAnimation:create() "
      "none = CCAnimation:createWithSpriteFrames(nil, 0.5)");
  EXPECT_EQ(eval("fromSprites:getDelayPerUnit() .. ' ' .. fromSprites:getLoops() .. ' ' .. frames:count() .. ' ' .. "
                 "fromSprites:getTotalDelayUnits()"),
            "0 1 3 3");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(eval("frames:objectAtIndex(" + std::to_string(i) + "):getDelayUnits()"), "1") << i;
  EXPECT_EQ(eval("tolua.type(frames:objectAtIndex(0)) .. ' ' .. tolua.type(frames:objectAtIndex(0):getSpriteFrame())"),
            "CCAnimationFrame CCSpriteFrame");
  EXPECT_EQ(eval("once:getLoops() .. ' ' .. never:getLoops() .. ' ' .. thrice:getLoops() .. ' ' .. blank:getLoops()"),
            "1 0 3 1");
  // Duration is total delay units times delay per unit: 3 x 0.25 = 0.75. With nil for the sprite
  // frames the animation is empty but keeps the delay it was given.
  EXPECT_EQ(eval("once:getDuration() .. ' ' .. none:getFrames():count() .. ' ' .. none:getDelayPerUnit()"),
            "0.75 0 0.5");

  // The animation holds copies: changing the frames given leaves it alone.
  run("frames:objectAtIndex(0):setDelayUnits(4)");
  EXPECT_EQ(eval("once:getFrames():objectAtIndex(0):getDelayUnits() .. ' ' .. once:getTotalDelayUnits()"), "1 3");
  EXPECT_EQ(eval("once:getFrames():objectAtIndex(0) ~= frames:objectAtIndex(0)"), "true");

  // The fraction of the loop count is dropped, so 2.5 becomes 2, and the new delay changes the
  // duration to 3 x 0.5 = 1.5.
  run("once:setLoops(2.5) once:setDelayPerUnit(0.5) once:setRestoreOriginalFrame(true)");
  EXPECT_EQ(eval("once:getLoops() .. ' ' .. once:getDuration() .. ' ' .. tostring(once:getRestoreOriginalFrame())"),
            "2 1.5 true");
  // Four additions but three frames: the missing file adds none. The frame made from the texture
  // lands at index 1, and its width of 4 tells it from the others.
  run("blank:addSpriteFrame(spriteFrames:objectAtIndex(1)) blank:addSpriteFrameWithTexture(texture, CCRect(0, 0, 4, "
      "4)) "
      "blank:addSpriteFrameWithFileName('" +
      folder_.path("cell.png") + "') blank:addSpriteFrameWithFileName('missing.png')");
  EXPECT_EQ(eval("blank:getFrames():count() .. ' ' .. blank:getTotalDelayUnits()"), "3 3");
  EXPECT_EQ(eval("blank:getFrames():objectAtIndex(1):getSpriteFrame():getRect().size.width"), "4");

  // Frames are required; the three-argument form reports.
  EXPECT_EQ(errorOf("CCAnimation:create(nil, 1)"), positioned(argumentError("create", 2, "nil", "value")));
  // The class before the colon counts as argument 1, so the frames are argument 2 and the absent
  // delay is argument 3.
  EXPECT_EQ(errorOf("CCAnimation:create(frames)"), positioned(argumentError("create", 3, "[no object]", "number")));
}

TEST_F(AnimationBinding, CopyIsTheScriptsWithFramesOfItsOwn) {
  run("source = CCAnimation:create(CCAnimation:createWithSpriteFrames(spriteFrames):getFrames(), 0.1, 4) "
      "source:setRestoreOriginalFrame(true) duplicate = source:copy()");
  // Yields false if both names mean one object and the reference count otherwise, so a single
  // comparison with 1 checks both.
  EXPECT_EQ(eval("duplicate ~= source and duplicate:retainCount()"), "1");
  // The delay is rounded to two places because 0.1 has no exact binary form and may print with
  // extra digits.
  EXPECT_EQ(eval("tolua.type(duplicate) .. ' ' .. duplicate:getFrames():count() .. ' ' .. duplicate:getLoops() .. ' ' "
                 ".. tostring(duplicate:getRestoreOriginalFrame()) .. ' ' .. "
                 "string.format('%.2f', duplicate:getDelayPerUnit())"),
            "CCAnimation 3 4 true 0.10");
  // Changes both levels below the copy, the animation frame and the sprite frame inside it. The
  // source must keep 1 unit and width 2, which fails if either level is shared.
  run("duplicate:getFrames():objectAtIndex(2):setDelayUnits(7) "
      "duplicate:getFrames():objectAtIndex(2):getSpriteFrame():setRect(CCRect(0, 0, 5, 5))");
  EXPECT_EQ(eval("source:getFrames():objectAtIndex(2):getDelayUnits() .. ' ' .. "
                 "source:getFrames():objectAtIndex(2):getSpriteFrame():getRect().size.width"),
            "1 2");
  // Outlives the frame's pool: the script holds the one reference.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Popping drained the pool, so a new one is pushed for objects autoreleased from here on.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(eval("duplicate:retainCount() .. ' ' .. duplicate:getFrames():count()"), "1 3");
  run("duplicate:release()");
}

TEST_F(AnimationBinding, CacheStoresReplacesAndForgetsByName) {
  run("cache = CCAnimationCache:sharedAnimationCache() "
      "a = CCAnimation:createWithSpriteFrames(spriteFrames, 0.1) b = CCAnimation:createWithSpriteFrames(spriteFrames, "
      "0.2) "
      "cache:addAnimation(a, 'walk') cache:addAnimation(b, 'walk')");
  EXPECT_EQ(eval("cache:animationByName('walk') == b"), "true") << "the second replaces the first";
  EXPECT_EQ(eval("tostring(cache:animationByName('run'))"), "nil");
  // A nil name removes nothing, so the second animation is still found afterwards.
  run("cache:removeAnimationByName(nil)");
  EXPECT_EQ(eval("cache:animationByName('walk') == b"), "true");
  run("cache:removeAnimationByName('walk')");
  EXPECT_EQ(eval("tostring(cache:animationByName('walk'))"), "nil");
  // nil for a name is not used: nothing is stored, and the look-up answers nil.
  EXPECT_EQ(errorOf("cache:addAnimation(a, nil)"), "<no error>");
  // Unlike a nil name, a nil animation is an error.
  EXPECT_EQ(errorOf("cache:addAnimation(nil, 'x')"), positioned(argumentError("addAnimation", 2, "nil", "value")));
  EXPECT_EQ(eval("tostring(cache:animationByName(nil))"), "nil");

  // A dictionary of format 2 whose frame names the sprite-frame cache knows.
  run("CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFrame(spriteFrames:objectAtIndex(0), 'cell0') "
      "local frame = CCDictionary:create() frame:setObject(CCString:create('cell0'), 'spriteframe') "
      "frame:setObject(CCString:create('2'), 'delayUnits') "
      "local list = CCArray:create() list:addObject(frame) "
      "local walk = CCDictionary:create() walk:setObject(list, 'frames') "
      "walk:setObject(CCString:create('0.5'), 'delayPerUnit') "
      "local animations = CCDictionary:create() animations:setObject(walk, 'blink') "
      "local properties = CCDictionary:create() properties:setObject(CCString:create('2'), 'format') "
      "local root = CCDictionary:create() root:setObject(animations, 'animations') "
      "root:setObject(properties, 'properties') cache:addAnimationsWithDictionary(root)");
  // The strings in the dictionary are read as numbers: its one frame lasts 2 units, and each unit
  // is 0.5.
  EXPECT_EQ(eval("cache:animationByName('blink'):getTotalDelayUnits() .. ' ' .. "
                 "cache:animationByName('blink'):getDelayPerUnit()"),
            "2 0.5");
  run("cache:addAnimationsWithFile('missing.plist')");
  run("CCAnimationCache:purgeSharedAnimationCache()");
  // Asks for the shared cache again instead of using the global, which still refers to the purged
  // object; the request creates a new cache.
  EXPECT_EQ(eval("tostring(CCAnimationCache:sharedAnimationCache() ~= nil)"), "true");
  // Teardown purges only the animation cache, so the frame registered here as cell0 is cleared by
  // hand, or it would stay for later tests.
  CCSpriteFrameCache::purgeSharedSpriteFrameCache();
}

// An animation's frames are an array scripts may change: every reader takes
// only its animation frames, passing over anything else with a log line.
TEST_F(AnimationBinding, ObjectsAmongTheFramesThatAreNoFramesArePassedOver) {
  // The array becomes frame 0, node, frame 1, frame 2, string, so the frames with x = 0, 1 and 2
  // now sit at indices 0, 2 and 3.
  run("walk = CCAnimation:createWithSpriteFrames(spriteFrames, 0.1) frames = walk:getFrames() "
      "frames:insertObject(CCNode:create(), 1) frames:addObject(CCString:create('stranger')) "
      "CCAnimationCache:sharedAnimationCache():addAnimation(walk, 'walk') "
      "sprite = CCSprite:createWithSpriteFrame(spriteFrames:objectAtIndex(0))");
  CapturedStdout captured;
  struct Case {
    int index;
    int shownX;
  };
  // The order counts, as the sprite carries its rectangle from case to case. Index 2 moves it from
  // x = 0 to 1; indices 1 and 4 hold the node and the string and must leave it at 1; indices 3 and
  // 0 then show that real frames still take effect.
  for (auto [index, shownX] : {Case{2, 1}, {1, 1}, {4, 1}, {3, 2}, {0, 0}}) {
    run("sprite:setDisplayFrameWithAnimationName('walk', " + std::to_string(index) + ")");
    EXPECT_EQ(number("sprite:getTextureRect().origin.x"), shownX) << index;
  }
  EXPECT_NE(captured.text().find("setDisplayFrameWithAnimationName: element 1 is not an animation frame"),
            std::string::npos)
      << captured.text();
  // No director here: an action manager of the test's own starts the animation.
  auto* manager = new CCActionManager();
  // Hands the reference from new to the pool, so the test needs no release of its own.
  manager->autorelease();
  luaPushEngineObject(L, manager, "CCActionManager");
  lua_setglobal(L, "manager");
  // The action is stepped by hand. An interval action's first step only starts its clock, hence
  // the step of 0; the next reaches 0.25 of 0.3 seconds, inside the third frame's span from 0.2 to
  // 0.3. Reversing and copying also walk the mixed array, and the copy is released because the
  // script owns it.
  run("animate = CCAnimate:create(walk) manager:addAction(animate, sprite, false) animate:step(0) animate:step(0.25) "
      "back = animate:reverse() copy = walk:copy() copy:release()");
  // The last case above left the sprite at x = 0, so 2 can only come from the animation.
  EXPECT_EQ(number("sprite:getTextureRect().origin.x"), 2);
  EXPECT_NEAR(number("back:getDuration()"), 0.3, 1e-6) << "the reverse holds the three animation frames";
}

}  // namespace
}  // namespace cocos2d::testing
