/*
 * Checks the path from animation data to the frame a sprite shows. Animations are built in code or
 * read from property lists into the shared animation cache, which looks their sprite frames up in
 * the shared frame cache, so the sheet has to be loaded first or be named by the list. An animate
 * action then turns elapsed time into a frame index, which shown() reads back from the sprite.
 * Both caches are shared state, and the warnings about a file are remembered for the whole run, so
 * the order of calls inside a test matters. A last test feeds seeded random dictionaries through
 * the same path.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "cocos2dx/actions/CCActionAppearance.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCAnimationCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Fixture frames f0.png … f3.png: solid red, green, blue, yellow, 4 × 4.
class AnimationTest : public SpriteTest {
 protected:
  // The animation cache is a shared object that outlives a single test. Without the purge a name
  // such as "walk" would still be found by a later test that expects it to be absent.
  void TearDown() override {
    CCAnimationCache::purgeSharedAnimationCache();
    SpriteTest::TearDown();
  }

  static std::string anim(const char* name) { return spriteFixture(std::string("anim/") + name); }
  static CCAnimationCache* cache() { return CCAnimationCache::sharedAnimationCache(); }

  static void loadFrames() {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(anim("frames.plist").c_str());
  }
  static CCSpriteFrame* frame(int index) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(
        ("f" + std::to_string(index) + ".png").c_str());
  }

  // The index of the fixture frame the sprite shows, or -1.
  static int shown(CCSprite* sprite) {
    // The fixture frames must be in the frame cache before this runs, through loadFrames() or
    // through a list such as walk.plist that loads the sheet. The lowest matching index wins.
    for (int i = 0; i < 4; ++i) {
      if (sprite->isFrameDisplayed(frame(i))) return i;
    }
    return -1;
  }

  // Animation frames of the fixture frames with the given delay units.
  static CCArray* framesWithUnits(const std::vector<float>& units) {
    CCArray* frames = CCArray::create();
    for (size_t i = 0; i < units.size(); ++i) {
      auto* f = new CCAnimationFrame();
      // Frame i shows fixture frame i % 4, so a fifth unit would start again at f0.png.
      f->initWithSpriteFrame(frame(int(i % 4)), units[i], nullptr);
      frames->addObject(f);
      // The array holds its own reference, so giving up the one from new leaves the array as the
      // owner.
      f->release();
    }
    return frames;
  }

  static CCArray* arrayOf(std::initializer_list<CCObject*> objects) {
    CCArray* array = CCArray::create();
    for (CCObject* object : objects) array->addObject(object);
    return array;
  }

  // Position (16, 16) is the sprite's middle, so a 4 × 4 frame covers pixels 14 to 17 both ways.
  // Tests start the sprite on a frame other than the first expected one, so that the first update
  // has to change it.
  static CCSprite* spriteOnFrame(int index) {
    CCSprite* sprite = CCSprite::createWithSpriteFrame(frame(index));
    sprite->setPosition(CCPoint(16, 16));
    return sprite;
  }
};

TEST_F(AnimationTest, DurationsAndFramesFromDelayUnits) {
  loadFrames();
  CCAnimation* units = CCAnimation::create(framesWithUnits({1, 2, 1}), 0.1f, 1);
  // The units add up to 1 + 2 + 1 = 4, and 4 × 0.1 s gives 0.4 s for one loop.
  EXPECT_FLOAT_EQ(units->getTotalDelayUnits(), 4);
  EXPECT_FLOAT_EQ(units->getDuration(), 0.4f);

  CCArray* spriteFrames = arrayOf({frame(0), frame(1), frame(2), frame(3)});
  // Plain sprite frames get one delay unit each, so four of them at 0.25 s last one second.
  CCAnimation* even = CCAnimation::createWithSpriteFrames(spriteFrames, 0.25f);
  EXPECT_FLOAT_EQ(even->getTotalDelayUnits(), 4);
  EXPECT_FLOAT_EQ(even->getDuration(), 1.0f);
  EXPECT_EQ(even->getLoops(), 1u);
  EXPECT_EQ(static_cast<CCAnimationFrame*>(even->getFrames()->objectAtIndex(2))->getSpriteFrame(), frame(2));

  CCAnimation* empty = CCAnimation::create();
  EXPECT_EQ(empty->getFrames()->count(), 0u);
  EXPECT_EQ(empty->getLoops(), 1u);
  EXPECT_FLOAT_EQ(empty->getDelayPerUnit(), 0);
  // Each of the three ways to add a frame also adds one delay unit, which is why the total below
  // is 3 although the delay per unit is still 0.
  empty->addSpriteFrame(frame(1));
  empty->addSpriteFrameWithTexture(texture("anim/frames.png"), CCRect(8, 0, 4, 4));
  empty->addSpriteFrameWithFileName(spriteFixture("quad.png").c_str());
  EXPECT_EQ(empty->getFrames()->count(), 3u);
  EXPECT_FLOAT_EQ(empty->getTotalDelayUnits(), 3);
  auto* whole = static_cast<CCAnimationFrame*>(empty->getFrames()->objectAtIndex(2));
  // A frame made from a file name covers the whole 4 × 4 image.
  EXPECT_TRUE(whole->getSpriteFrame()->getRect().equals(CCRect(0, 0, 4, 4)));

  // Bad input adds nothing.
  empty->addSpriteFrameWithFileName(spriteFixture("broken.png").c_str());
  empty->addSpriteFrameWithFileName(nullptr);
  empty->addSpriteFrame(nullptr);
  empty->addSpriteFrameWithTexture(nullptr, CCRect(0, 0, 1, 1));
  EXPECT_EQ(empty->getFrames()->count(), 3u);

  // Elements of the wrong kind are left out of both arrays.
  CCArray* mixed = arrayOf({frame(0), CCString::create("f1.png"), frame(2)});
  // The first factory expects sprite frames and drops only the string, leaving two. The second
  // expects animation frames, and none of the three objects is one, so nothing is left.
  EXPECT_EQ(CCAnimation::createWithSpriteFrames(mixed, 1)->getFrames()->count(), 2u);
  EXPECT_EQ(CCAnimation::create(mixed, 1, 1)->getFrames()->count(), 0u);
}

TEST_F(AnimationTest, CopiesShareFramesAndFrameCopiesCopyTheirParts) {
  loadFrames();
  CCAnimation* animation = CCAnimation::create(framesWithUnits({1, 1}), 0.2f, 3);
  animation->setRestoreOriginalFrame(true);
  // The two kinds of copy go to different depths. Copying an animation makes a new array around
  // the same frame objects, while copying an animation frame also duplicates its sprite frame and
  // its user info.
  auto* copy = static_cast<CCAnimation*>(animation->copy());
  EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.2f);
  EXPECT_EQ(copy->getLoops(), 3u);
  EXPECT_TRUE(copy->getRestoreOriginalFrame());
  ASSERT_EQ(copy->getFrames()->count(), 2u);
  EXPECT_NE(copy->getFrames(), animation->getFrames());
  auto* shared = static_cast<CCAnimationFrame*>(copy->getFrames()->objectAtIndex(0));
  EXPECT_EQ(shared, animation->getFrames()->objectAtIndex(0));
  // Because the frame object is shared, a change made through the copy shows up in the original as
  // well.
  shared->setDelayUnits(5);
  EXPECT_FLOAT_EQ(static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(0))->getDelayUnits(), 5);
  // copy() hands its caller a reference, so the test has to release it.
  copy->release();

  CCDictionary* note = CCDictionary::create();
  note->setObject(CCString::create("step"), std::string("sound"));
  CCAnimationFrame source;
  source.initWithSpriteFrame(frame(3), 2.5f, note);
  auto* frameCopy = static_cast<CCAnimationFrame*>(source.copy());
  EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 2.5f);
  EXPECT_NE(frameCopy->getSpriteFrame(), frame(3));
  // The sprite frame is a new object, so only its contents can be compared; isFrameDisplayed() or
  // pointer checks are not used here.
  EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(frame(3)->getRect()));
  ASSERT_NE(frameCopy->getUserInfo(), nullptr);
  EXPECT_NE(frameCopy->getUserInfo(), note);
  EXPECT_STREQ(frameCopy->getUserInfo()->valueForKey(std::string("sound"))->getCString(), "step");
  frameCopy->release();
}

TEST_F(AnimationTest, Format2FileLoadsItsSheetAndAnimations) {
  // loadFrames() is left out on purpose of this path: the frames can only come from the sheet that
  // the list itself names.
  cache()->addAnimationsWithFile(anim("walk.plist").c_str());
  ASSERT_NE(frame(0), nullptr) << "the listed sprite sheet is loaded";

  CCAnimation* walk = cache()->animationByName("walk");
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->getFrames()->count(), 4u);
  EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.1f);
  // Units 1, 1, 2, 1 give 5, so one loop takes 0.5 s and both loops one second; the timing test
  // further down relies on these values.
  EXPECT_FLOAT_EQ(walk->getTotalDelayUnits(), 5);
  EXPECT_EQ(walk->getLoops(), 2u);
  EXPECT_TRUE(walk->getRestoreOriginalFrame());
  const float units[] = {1, 1, 2, 1};
  for (unsigned int i = 0; i < 4; ++i) {
    auto* f = static_cast<CCAnimationFrame*>(walk->getFrames()->objectAtIndex(i));
    EXPECT_EQ(f->getSpriteFrame(), frame(int(i)));
    EXPECT_FLOAT_EQ(f->getDelayUnits(), units[i]);
    EXPECT_EQ(f->getUserInfo(), nullptr);
  }

  struct Case {
    const char* name;
    unsigned int frames;
    unsigned int loops;
    bool restore;
  };
  // A loop count of 0 is kept as it is, and "lost", whose frames were not found, still enters the
  // cache with an empty frame array.
  for (const Case& c : {Case{"once", 1, 1, false}, Case{"never", 1, 0, false}, Case{"lost", 0, 1, false},
                        Case{"partly", 1, 3, false}}) {
    CCAnimation* a = cache()->animationByName(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->getFrames()->count(), c.frames) << c.name;
    EXPECT_EQ(a->getLoops(), c.loops) << c.name;
    EXPECT_EQ(a->getRestoreOriginalFrame(), c.restore) << c.name;
  }
  auto* noted = static_cast<CCAnimationFrame*>(cache()->animationByName("partly")->getFrames()->objectAtIndex(0));
  EXPECT_EQ(noted->getSpriteFrame(), frame(3));
  ASSERT_NE(noted->getUserInfo(), nullptr);
  EXPECT_STREQ(noted->getUserInfo()->valueForKey(std::string("sound"))->getCString(), "step");
  // One loop of "partly" lasts 0.5 s; its three loops are not part of the animation's duration.
  EXPECT_FLOAT_EQ(cache()->animationByName("partly")->getDuration(), 0.5f);

  // Unlike "lost", these two entries give no animation at all, so looking them up returns null.
  EXPECT_EQ(cache()->animationByName("noframes"), nullptr);
  EXPECT_EQ(cache()->animationByName("notadict"), nullptr);
}

TEST_F(AnimationTest, Format1FileWithoutPropertiesAndSheetsNextToTheFile) {
  // The frames are loaded beforehand because this list has to find them in the frame cache by
  // name.
  loadFrames();
  cache()->addAnimationsWithFile(anim("blink.plist").c_str());
  CCAnimation* blink = cache()->animationByName("blink");
  ASSERT_NE(blink, nullptr);
  ASSERT_EQ(blink->getFrames()->count(), 2u);
  EXPECT_EQ(static_cast<CCAnimationFrame*>(blink->getFrames()->objectAtIndex(1))->getSpriteFrame(), frame(2));
  EXPECT_FLOAT_EQ(blink->getDelayPerUnit(), 0.25f);
  EXPECT_EQ(blink->getLoops(), 1u);
  // The formats differ here: in format 1 an animation left without frames is not added, while
  // format 2 keeps "lost" with none.
  EXPECT_EQ(cache()->animationByName("ghost"), nullptr) << "no frame found: not added";
  EXPECT_EQ(cache()->animationByName("noframes"), nullptr);

  // The sheet is looked for relative to the folder of the list, here sub/, and its frames join the
  // frame cache before the animations are read.
  cache()->addAnimationsWithFile(anim("sub/heroes.plist").c_str());
  EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("hero3.png"), nullptr);
  CCAnimation* run = cache()->animationByName("run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->getFrames()->count(), 2u);
}

// A list is read anew at every call, but its missing frames are said once per
// file in a run, the cache purged or not; a dictionary without a file, once
// per place in the scripts.
TEST_F(AnimationTest, FramesTheFrameCacheLacksAreNamedOncePerFile) {
  // The expected lines are put together from these shared parts. Only the verb and the pronoun
  // change with the number: "2 frames name … are left out of their animation", but "1 frame names
  // … is left out of its animation".
  const std::string unknown = "a sprite frame the frame cache does not hold, and ";
  const std::string advice = "; load the sprite sheet first, or name it under \"spritesheets\"";
  const std::string walk = "CCAnimationCache: " + ccQuoted(anim("walk.plist")) + ": 2 frames name " + unknown +
                           "are left out of their animation (the first: \"nothere.png\" in animation \"lost\")" +
                           advice + " (said once per file)\n";
  // The line, alone of its kind in the log, as often as it is said.
  const auto expectSaid = [&](const std::string& log, const std::string& line, int times) {
    EXPECT_EQ(occurrences(log, "Cocos2d: " + line), times) << line << "\nin:\n" << log;
    EXPECT_EQ(occurrences(log, "does not hold"), times) << log;
  };
  {
    CapturedStdout log;
    cache()->addAnimationsWithFile(anim("walk.plist").c_str());
    cache()->addAnimationsWithFile(anim("walk.plist").c_str());
    // This third list lacks no frame, so it must not add a line of its own to the count.
    cache()->addAnimationsWithFile(anim("sub/heroes.plist").c_str());
    expectSaid(log.text(), walk, 1);
  }
  {
    // Format 1: the integer 7 reads as the frame name "7".
    CapturedStdout log;
    // walk.plist has already loaded the fixture sheet in the block above. Without that, blink's
    // good frames would be missing too and the count of 3 would be wrong. Each block captures its
    // own output, so the earlier line is not counted again.
    cache()->addAnimationsWithFile(anim("blink.plist").c_str());
    expectSaid(log.text(),
               "CCAnimationCache: " + ccQuoted(anim("blink.plist")) + ": 3 frames name " + unknown +
                   "are left out of their animation (the first: \"nothere.png\" in animation \"blink\")" + advice +
                   " (said once per file)\n",
               1);
  }
  CCDictionary* animation = CCDictionary::create();
  // One known and one unknown name: the animation survives with a single frame, and the message
  // has to use the singular.
  animation->setObject(arrayOf({CCString::create("f1.png"), CCString::create("gone.png")}), "frames");
  CCDictionary* animations = CCDictionary::create();
  animations->setObject(animation, "wave");
  CCDictionary* list = CCDictionary::create();
  list->setObject(animations, "animations");
  {
    CapturedStdout log;
    cache()->addAnimationsWithDictionary(list);
    cache()->addAnimationsWithDictionary(list);
    expectSaid(log.text(),
               "CCAnimationCache: (dictionary): 1 frame names " + unknown +
                   "is left out of its animation (the first: \"gone.png\" in animation \"wave\")" + advice + "\n",
               1);
  }
  ASSERT_NE(cache()->animationByName("wave"), nullptr);
  EXPECT_EQ(cache()->animationByName("wave")->getFrames()->count(), 1u);

  // Purging empties the cache but must not forget which files were already reported, so loading
  // walk.plist again stays silent.
  CCAnimationCache::purgeSharedAnimationCache();
  CapturedStdout log;
  cache()->addAnimationsWithFile(anim("walk.plist").c_str());
  expectSaid(log.text(), walk, 0);
}

// An animation whose "frames" is no array is left out, with one line a list
// naming how many and the first; said once per file, and the frames the
// cache lacks keep their own line.
TEST_F(AnimationTest, AnimationsWhoseFramesAreNoArrayAreNamedOncePerFile) {
  loadFrames();
  ScratchFolder folder;
  const std::string keyed = "<key>frames</key><dict><key>a</key><string>f0.png</string></dict>";
  struct Case {
    const char* format;
    std::string run, walk, line;
  };
  const std::string line = "2 animations have \"frames\" that are not an array, and are left out (the first: ";
  // The two rounds swap the wrong kinds between "run" and "walk". As "run" is the one named in the
  // message, both descriptions, "a dictionary" and "a text", get checked, each in one of the
  // formats.
  for (const Case& c :
       {Case{"1", keyed, "<key>frames</key><string>f1.png</string>",
             line + "\"run\", whose \"frames\" is a dictionary)"},
        Case{"2", "<key>frames</key><string>f1.png</string>", keyed, line + "\"run\", whose \"frames\" is a text)"}}) {
    // Format 1 lists plain frame names, format 2 a dictionary per frame. In both, "hop" holds one
    // known and one unknown frame, so the message about missing frames has to appear next to the
    // one about wrong arrays.
    const std::string good = std::string(c.format) == "1"
                                 ? "<key>frames</key><array><string>f0.png</string><string>gone.png</string></array>"
                                 : "<key>frames</key><array><dict><key>spriteframe</key><string>f0.png</string></dict>"
                                   "<dict><key>spriteframe</key><string>gone.png</string></dict></array>";
    const std::string path =
        folder.write(std::string("shapes") + c.format + ".plist",
                     bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>animations</key><dict>"
                             "<key>run</key><dict>" +
                             c.run + "</dict><key>walk</key><dict>" + c.walk +
                             "</dict>"
                             "<key>hop</key><dict>" +
                             good +
                             "</dict></dict>"
                             "<key>properties</key><dict><key>format</key><integer>" +
                             c.format + "</integer></dict></dict></plist>"));
    CapturedStdout log;
    cache()->addAnimationsWithFile(path.c_str());
    cache()->addAnimationsWithFile(path.c_str());
    EXPECT_EQ(occurrences(log.text(),
                          "Cocos2d: CCAnimationCache: " + ccQuoted(path) + ": " + c.line + " (said once per file)\n"),
              1)
        << log.text();
    // Besides the exact line, the bare phrase is counted, so a second message with other wording
    // would be caught too.
    EXPECT_EQ(occurrences(log.text(), "not an array"), 1) << log.text();
    EXPECT_EQ(occurrences(log.text(), "\"gone.png\" in animation \"hop\""), 1) << log.text();
    EXPECT_EQ(cache()->animationByName("run"), nullptr) << c.format;
    EXPECT_EQ(cache()->animationByName("walk"), nullptr) << c.format;
    ASSERT_NE(cache()->animationByName("hop"), nullptr) << c.format;
    EXPECT_EQ(cache()->animationByName("hop")->getFrames()->count(), 1u);
    // Without this, the second round could find the "hop" of the first one and pass although its
    // own file was not read.
    cache()->removeAnimationByName("hop");
  }
  // Without a file the line is said once per place in the scripts.
  CCDictionary* list = CCDictionary::createWithContentsOfFile(folder.path("shapes2.plist").c_str());
  ASSERT_NE(list, nullptr);
  CapturedStdout log;
  cache()->addAnimationsWithDictionary(list);
  cache()->addAnimationsWithDictionary(list);
  EXPECT_EQ(occurrences(log.text(), "CCAnimationCache: (dictionary): 2 animations have \"frames\""), 1) << log.text();
}

TEST_F(AnimationTest, CacheStoresReplacesRemovesAndRefusesBadFiles) {
  CCAnimation* first = CCAnimation::create();
  CCAnimation* second = CCAnimation::create();
  cache()->addAnimation(first, "a");
  EXPECT_EQ(cache()->animationByName("a"), first);
  // Adding under a name already in use replaces the old animation.
  cache()->addAnimation(second, "a");
  EXPECT_EQ(cache()->animationByName("a"), second);
  // Removing a null or unknown name leaves the other entries alone.
  cache()->removeAnimationByName(nullptr);
  cache()->removeAnimationByName("missing");
  EXPECT_EQ(cache()->animationByName("a"), second);
  cache()->removeAnimationByName("a");
  EXPECT_EQ(cache()->animationByName("a"), nullptr);
  EXPECT_EQ(cache()->animationByName(nullptr), nullptr);
  // A null animation or a null name is ignored, as are the null and empty paths and the null
  // dictionary below.
  cache()->addAnimation(nullptr, "b");
  cache()->addAnimation(first, nullptr);

  for (const char* bad : {"broken.plist", "format3.plist", "noanimations.plist", "does-not-exist.plist"}) {
    cache()->addAnimationsWithFile(anim(bad).c_str());
    // "walk" was never added in this test, so finding it would mean that a rejected file had still
    // delivered animations.
    EXPECT_EQ(cache()->animationByName("walk"), nullptr) << bad;
  }
  cache()->addAnimationsWithFile(nullptr);
  cache()->addAnimationsWithFile("");
  cache()->addAnimationsWithDictionary(nullptr, nullptr);

  cache()->addAnimation(first, "kept");
  CCAnimationCache::purgeSharedAnimationCache();
  // After a purge cache() returns a fresh object. Fetch the cache anew each time instead of
  // keeping its pointer across a purge.
  EXPECT_EQ(cache()->animationByName("kept"), nullptr);
}

TEST_F(AnimationTest, AnimateSplitsLoopsAndCatchesUpOnLongSteps) {
  loadFrames();
  // Delay units 1, 1, 2, 1 start at 0, 0.2, 0.4 and 0.8 of each loop.
  CCAnimation* animation = CCAnimation::create(framesWithUnits({1, 1, 2, 1}), 0.1f, 2);
  CCAnimate* animate = CCAnimate::create(animation);
  ASSERT_NE(animate, nullptr);
  // Five units of 0.1 s make 0.5 s per loop, and the action spans both loops: 1.0 s.
  EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);

  CCSprite* sprite = spriteOnFrame(3);
  animate->startWithTarget(sprite);
  struct Sample {
    float t;
    int frame;
  };
  // Progress covers both loops, so t is doubled and its whole part dropped to get the place in a
  // loop: 0.15 gives 0.3, frame 1, and 0.72 gives 1.44, so 0.44 in the second loop, frame 2. At t
  // = 1 the last frame stays instead of wrapping round to frame 0.
  for (Sample s : {Sample{0, 0}, {0.15f, 1}, {0.25f, 2}, {0.45f, 3}, {0.55f, 0}, {0.72f, 2}, {0.95f, 3}, {1, 3}}) {
    animate->update(s.t);
    EXPECT_EQ(shown(sprite), s.frame) << "t = " << s.t;
  }
  animate->stop();

  // A long step shows frames 0 to 3 in one update and ends on the last.
  CCAnimate* once = CCAnimate::create(CCAnimation::create(framesWithUnits({1, 1, 2, 1}), 0.1f, 1));
  // Starting on frame 1 makes update(0) prove that frame 0 is set at the very start.
  CCSprite* other = spriteOnFrame(1);
  once->startWithTarget(other);
  once->update(0);
  EXPECT_EQ(shown(other), 0);
  once->update(0.9f);
  EXPECT_EQ(shown(other), 3);
  once->stop();
  EXPECT_EQ(shown(other), 3) << "without the restoring flag the last frame stays";
}

// The sprite's frame after each 0.065 s step of a one-second, two-loop
// animation; the steps fall clear of every frame boundary. Read back from
// the sprite once through pixels.
TEST_F(AnimationTest, AnimationFromAFileChangesTheShownFrameOnTime) {
  cache()->addAnimationsWithFile(anim("walk.plist").c_str());
  CCAnimation* walk = cache()->animationByName("walk");
  ASSERT_NE(walk, nullptr);
  CCSprite* sprite = spriteOnFrame(3);
  CCAnimate* animate = CCAnimate::create(walk);
  animate->startWithTarget(sprite);
  // The first step only starts the clock, so step i is at 0.065 × i seconds. Step 7 is at 0.455 s,
  // which is 0.91 of the first 0.5 s loop, frame 3; step 8 is at 0.52 s, 0.04 of the second loop,
  // frame 0. Step 16 is at 1.04 s, past the end, which is why the action is done afterwards.
  const int expected[] = {0, 0, 1, 1, 2, 2, 2, 3, 0, 0, 1, 2, 2, 2, 3, 3, 3};
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
    animate->step(0.065f);
    EXPECT_EQ(shown(sprite), expected[i]) << "step " << i;
    // Step 5 shows frame 2, the blue one, over pixels 14 to 17.
    if (i == 5) {
      EXPECT_EQ(draw(sprite), 1u);
      EXPECT_TRUE(regionIs(14, 14, 4, 4, kBlue));
      EXPECT_TRUE(regionIs(0, 0, 32, 14, kClear));
    }
  }
  EXPECT_TRUE(animate->isDone());
  // The walk restores the frame the sprite had before.
  animate->stop();
  EXPECT_EQ(shown(sprite), 3);
  draw(sprite);
  EXPECT_TRUE(regionIs(14, 14, 4, 4, kYellow));
}

TEST_F(AnimationTest, ReverseCopyAndOddTargets) {
  loadFrames();
  // Four units of 0.25 s make one second per loop, so two loops last 2 s.
  CCAnimation* animation = CCAnimation::create(framesWithUnits({1, 1, 1, 1}), 0.25f, 2);
  animation->setRestoreOriginalFrame(true);
  CCAnimate* animate = CCAnimate::create(animation);

  // Reversing builds a new animation with the same loops and restore flag, but with copies of the
  // frames in opposite order. That is why index 0 and the original's index 3 are different
  // objects.
  auto* reversed = dynamic_cast<CCAnimate*>(animate->reverse());
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(reversed->getAnimation()->getLoops(), 2u);
  EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());
  EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f);
  EXPECT_NE(reversed->getAnimation()->getFrames()->objectAtIndex(0), animation->getFrames()->objectAtIndex(3));
  CCSprite* sprite = spriteOnFrame(0);
  reversed->startWithTarget(sprite);
  std::vector<int> seen;
  // With two loops t is doubled again: 0.3 gives 0.6, the third quarter, and so frame 1 in
  // reversed order. 0.6 gives 1.2, which is 0.2 into the second loop, back at frame 3.
  for (float t : {0.0f, 0.15f, 0.3f, 0.4f, 0.6f, 0.9f}) {
    reversed->update(t);
    seen.push_back(shown(sprite));
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 3, 0}));

  auto* copy = static_cast<CCAnimate*>(animate->copy());
  // A copied action gets its own animation, yet that animation still shares the frame objects,
  // unlike the reversed one.
  EXPECT_NE(copy->getAnimation(), animation);
  EXPECT_EQ(copy->getAnimation()->getFrames()->objectAtIndex(1), animation->getFrames()->objectAtIndex(1));
  EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
  copy->release();

  // Frames added after the action was made are never shown.
  CCAnimate* fixed = CCAnimate::create(CCAnimation::create(framesWithUnits({1}), 1, 1));
  // The action works out its frame times when it is created, so this later frame has no place in
  // them and update(1) ends on frame 0.
  fixed->getAnimation()->addSpriteFrame(frame(2));
  CCSprite* late = spriteOnFrame(3);
  fixed->startWithTarget(late);
  fixed->update(1);
  EXPECT_EQ(shown(late), 0);

  // A node that is not a sprite only lets the time pass, logged at the first start only.
  CCNode* plain = CCNode::create();
  CapturedStdout log;
  for (int run = 0; run < 3; ++run) {
    animate->startWithTarget(plain);
    // Two steps are needed: the first starts the clock at zero whatever time it is given, and the
    // second passes the 2 s duration.
    animate->step(0);
    animate->step(5);
    EXPECT_TRUE(animate->isDone());
    animate->stop();
  }
  const std::string text = log.text();
  const std::string line = "CCAnimate: the target is not a sprite";
  EXPECT_NE(text.find(line), std::string::npos);
  // Searching again behind the first hit shows that three starts wrote the line exactly once.
  EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);

  EXPECT_EQ(CCAnimate::create(nullptr), nullptr);
  // An animation without frames or time makes a zero-length animate.
  CCAnimate* nothing = CCAnimate::create(CCAnimation::create());
  ASSERT_NE(nothing, nullptr);
  nothing->startWithTarget(sprite);
  nothing->step(0);
  nothing->step(0.1f);
  EXPECT_TRUE(nothing->isDone());
  nothing->stop();
}

// Run by an action manager inside a repeat-forever, an animation cycles
// through its frames in order, loop after loop, and never finishes.
TEST_F(AnimationTest, RepeatedForeverByTheActionManagerCyclesInOrder) {
  loadFrames();
  CCSprite* sprite = spriteOnFrame(2);
  CCActionManager* manager = new CCActionManager();
  CCAnimate* animate = CCAnimate::create(CCAnimation::create(framesWithUnits({1, 1, 1, 1}), 0.1f));
  // The last argument adds the action unpaused, so the first update already drives it.
  manager->addAction(CCRepeatForever::create(animate), sprite, false);
  std::vector<int> changes;
  for (int frame = 0; frame < 100; ++frame) {  // 3 seconds
    // A step of 0.03 s is shorter than the 0.1 s a frame lasts, so no frame can be jumped over
    // between two samples.
    manager->update(0.03f);
    const int now = shown(sprite);
    // Only changes are recorded, and only after an update, so the list starts with the animation's
    // frame 0 and not with the sprite's initial frame 2.
    if (changes.empty() || changes.back() != now) changes.push_back(now);
  }
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite), 1u);
  // Three seconds hold seven full loops of 0.4 s, 2.8 s in all, hence at least 7 × 4 = 28 changes.
  ASSERT_GE(changes.size(), 28u) << "7 loops of 4 frames";
  // The order must hold across the loop seam as well: 3 is followed by 0, with no frame skipped or
  // repeated.
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], int(i % 4)) << "change " << i;
  manager->removeAllActions();
  manager->release();
}

// Seeded random animation dictionaries with values of every wrong kind and
// size: the reader and the animate actions made from what it kept never
// break, whatever time steps and progress values they get.
TEST_F(AnimationTest, HostileDictionariesNeverBreakTheReaderOrTheAnimate) {
  loadFrames();
  // The fixed seed makes every run build the same data, so a failing round can be repeated. Adding
  // or removing a call to random() shifts all the values drawn after it.
  std::mt19937 random(20261213);
  // Besides text that is no number, the list has values beyond the range of a float (1e39) or of a
  // 32-bit unsigned integer (4294967296), and negative ones for counts and delays.
  const char* numbers[] = {"",     "0",     "1",          "-1",         "2.5", "nan", "inf", "-inf",
                           "1e39", "-1e30", "4294967296", "4294967295", "abc", "0.1", "3"};
  const char* names[] = {"f0.png", "f1.png", "f2.png", "f3.png", "", "nothere.png"};
  // The array is taken by reference so that sizeof gives its length; a pointer passed here would
  // not compile to the right count.
  auto pick = [&random](auto& options) { return options[random() % (sizeof options / sizeof options[0])]; };
  auto number = [&] { return CCString::create(pick(numbers)); };
  // A value that is sometimes of the expected kind, sometimes not.
  auto anything = [&](CCObject* expected) -> CCObject* {
    // Seven draws out of ten keep the expected value, so that enough entries stay well formed to
    // reach the code behind the type checks.
    switch (random() % 10) {
      case 0:
        return number();
      case 1:
        return CCArray::create();
      case 2:
        return CCDictionary::create();
      default:
        return expected;
    }
  };
  CCSprite* sprite = spriteOnFrame(0);
  CCNode* plain = CCNode::create();
  int animated = 0;
  for (int round = 0; round < 200; ++round) {
    CCDictionary* root = CCDictionary::create();
    if (random() % 2) {
      CCDictionary* properties = CCDictionary::create();
      // Two draws in three pick format 1 or 2 evenly; the rest take any of the number texts, most
      // of which name no format.
      properties->setObject(CCString::create(random() % 3 ? (random() % 2 ? "1" : "2") : pick(numbers)),
                            std::string("format"));
      CCArray* sheets = CCArray::create();
      if (random() % 4 == 0) sheets->addObject(CCString::create("does-not-exist.plist"));
      if (random() % 4 == 0) sheets->addObject(CCDictionary::create());
      properties->setObject(anything(sheets), std::string("spritesheets"));
      root->setObject(anything(properties), std::string("properties"));
    }
    CCDictionary* animations = CCDictionary::create();
    // Up to four animations are made, named "a0" to "a3", and none at all in some rounds.
    for (int a = 0, count = int(random() % 5); a < count; ++a) {
      CCDictionary* entry = CCDictionary::create();
      CCArray* frames = CCArray::create();
      for (int f = 0, frameCount = int(random() % 6); f < frameCount; ++f) {
        // Plain names and frame dictionaries are mixed in one array, so each format's reader also
        // meets elements meant for the other.
        if (random() % 2) {
          frames->addObject(anything(CCString::create(pick(names))));
        } else {
          CCDictionary* frame = CCDictionary::create();
          frame->setObject(anything(CCString::create(pick(names))), std::string("spriteframe"));
          frame->setObject(anything(number()), std::string("delayUnits"));
          if (random() % 3 == 0) frame->setObject(anything(CCDictionary::create()), std::string("notification"));
          frames->addObject(anything(frame));
        }
      }
      entry->setObject(anything(frames), std::string("frames"));
      for (const char* key : {"delay", "delayPerUnit", "loops", "restoreOriginalFrame"}) {
        // Each key is missing in about one entry out of four, which exercises the defaults along
        // with the bad values.
        if (random() % 4) entry->setObject(anything(number()), std::string(key));
      }
      animations->setObject(anything(entry), "a" + std::to_string(a));
    }
    root->setObject(anything(animations), std::string("animations"));
    // The dictionary is the input in both cases; the path is given in only about half the rounds,
    // so reading works with and without one.
    cache()->addAnimationsWithDictionary(root, random() % 2 ? anim("walk.plist").c_str() : nullptr);

    // The loop goes one name further than the rounds ever create, so looking up a missing name is
    // part of each round.
    for (int a = 0; a < 5; ++a) {
      CCAnimation* animation = cache()->animationByName(("a" + std::to_string(a)).c_str());
      if (animation == nullptr) continue;
      CCAnimate* animate = CCAnimate::create(animation);
      // Whatever animation the reader kept has to yield an action, even one without frames or with
      // an odd delay.
      ASSERT_NE(animate, nullptr);
      ++animated;
      animate->startWithTarget(random() % 4 ? static_cast<CCNode*>(sprite) : plain);
      // No particular frame is expected here; the point is that tiny, huge and negative steps do
      // not crash or hang the action.
      for (float dt : {0.0f, 0.016f, 1e-9f, 0.5f, 1e30f, -2.0f}) animate->step(dt);
      // update() is called directly, so progress below 0, above 1 and not-a-number arrives without
      // step() in between.
      for (float t : {-1.0f, 0.0f, 0.3f, 0.999f, 1.0f, 7.0f, std::nanf("")}) animate->update(t);
      animate->stop();
      CCActionInterval* reversed = animate->reverse();
      ASSERT_NE(reversed, nullptr);
      // The reversed action runs on the sprite even if the forward one ran on the plain node, so
      // every kept animation is shown at least once by a sprite target.
      reversed->startWithTarget(sprite);
      reversed->step(0);
      reversed->step(0.25f);
      reversed->stop();
    }
    cache()->init();
  }
  // If the reader rejected nearly everything, the loop above would pass without testing any
  // action; this lower bound rules that out.
  EXPECT_GT(animated, 50) << "the rounds must reach the animate actions";
}

}  // namespace
}  // namespace cocos2d::testing
