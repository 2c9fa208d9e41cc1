/*
 * Runs the engine side of the dragonBones runtime against a headless GL view. Files are loaded
 * through CCDBManager, armatures are built as CCDragonBones nodes, and results are judged by
 * pixels read back, by captured log text or by what the factory has registered. The fixture sets
 * up the GL context, the matrices and the search path, and lets nodes, textures and shaders go
 * while that context still exists. Manager, texture cache, scheduler and script engine are shared
 * by the whole process, so what a test puts there has to be cleared again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/engine/CCDBAtlasNode.h"
#include "extensions/dragonbones/engine/CCDBDisplayBridge.h"
#include "extensions/dragonbones/engine/CCDBNode.h"
#include "extensions/dragonbones/engine/CCDBTextureAtlas.h"
#include "extensions/dragonbones/events/Event.h"
#include "extensions/dragonbones/manager/CCDBManager.h"
#include "extensions/dragonbones/manager/CCDragonBones.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/RecordingScriptEngine.h"

namespace dragonBones::testing {
namespace {

using cocos2d::CCNode;
using cocos2d::testing::occurrences;
using Pixel = HeadlessGL::Pixel;

// Falls back to the working directory when the variable is unset, giving "./fixtures/".
std::string fixturesDir() {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/";
}

// A 32 x 32 headless view, one pixel per point, with the fixtures folder on
// the search path so that data sets load by relative names.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;

  void SetUp() override {
    using namespace cocos2d;
    // Comes first, since the GL calls after it need a current context; without one the set-up
    // stops at the next line.
    gl = std::make_unique<HeadlessGL>(kSize, kSize);
    ASSERT_TRUE(gl->ok());
    // The state cache may still remember bindings from an earlier test's context and would then
    // skip calls this one needs.
    ccGLCacheInvalidate();
    // Autoreleased nodes of the test gather in this pool, so that TearDown can free them at a
    // moment of its choosing.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    glBindFramebuffer(GL_FRAMEBUFFER, gl->view()->renderer()->defaultFrameBuffer());
    glViewport(0, 0, kSize, kSize);
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    ccMat4 ortho;
    // Maps 0 to 32 on both axes onto the 32 pixels, with the origin at the bottom left, so node
    // positions are pixel positions.
    ccMat4Ortho(&ortho, 0, float(kSize), 0, float(kSize), -1024, 1024);
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMatrixStackMultiply(&ortho);
    // Left selected, as nodes being drawn push their transforms onto the current stack.
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
    // Kept because the search path is process-wide and TearDown has to put it back.
    savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    CCFileUtils::sharedFileUtils()->addSearchPath(fixturesDir().c_str());
    // The display order counter is shared between bridges and would otherwise carry on from the
    // test before.
    CCDBDisplayBridge::resetDisplayOrder();
  }

  void TearDown() override {
    using namespace cocos2d;
    // The manager, the pooled nodes and the two caches hold GL objects, so they go before
    // gl.reset() ends the context.
    CCDBManager::destroyInstance();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
    // Forgets file lookups resolved through the fixtures folder, which is no longer on the path.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    gl.reset();
  }

  // Fetched anew each time because some tests destroy the manager midway; a kept pointer would
  // dangle.
  static CCDBManager* manager() { return CCDBManager::getInstance(); }

  // The hero set loaded by relative names, its image sampled nearest.
  void loadHero() {
    // An ASSERT in a helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(manager()->loadData("res/hero/skeleton.xml", "res/hero/texture.xml"));
    ASSERT_TRUE(manager()->getFactory().hasTextureAtlas("hero"));
    auto* atlas = static_cast<CCDBTextureAtlas*>(manager()->getFactory().getTextureAtlas("hero"));
    // The image is 4 by 2 pixels and drawn enlarged; nearest sampling keeps neighbouring texels
    // from blending, so the pixel tests can expect plain colours.
    atlas->getTextureAtlas()->getTexture()->setAliasTexParameters();
  }

  // The hero armature centred in the view, each skeleton unit 8 pixels.
  CCDragonBones* placeHero() {
    CCDragonBones* node = CCDragonBones::createByName("hero", "", "hero");
    // ASSERT cannot be used in a function that returns a value, so the caller has to check the
    // result for null.
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return nullptr;
    node->setPosition(16, 16);
    node->setScale(8);
    return node;
  }

  // The default point lies 4 pixels left of and 2 below the centre at (16, 16), which at the
  // hero's scale of 8 is half a unit and a quarter of a unit.
  Pixel drawAndRead(CCNode* node, int x = 12, int y = 14) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit();
    // Also reports an error left behind by earlier GL calls, since the flag stays set until it is
    // read.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return gl->pixel(x, y);
  }

  // The tolerance takes up rounding in blending and colour conversion; the result carries both
  // pixels, so a failure shows the numbers.
  static ::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    if (HeadlessGL::near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(actual[0]) << "," << int(actual[1]) << ","
                                         << int(actual[2]) << "," << int(actual[3]) << "), want (" << int(expected[0])
                                         << "," << int(expected[1]) << "," << int(expected[2]) << ","
                                         << int(expected[3]) << ")";
  }

  std::unique_ptr<HeadlessGL> gl;
  std::vector<std::string> savedSearchPaths;
};

constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kClear = {0, 0, 0, 0};

TEST_F(EngineTest, TheAtlasImageIsFoundBesideItsXml) {
  // Climbing out of the atlas's folder is fine while the image stays in the resources.
  for (const char* file : {"res/hero/texture.xml", "res/skin/texture.xml"}) {
    // Both files have to end at the same path, with the climb resolved, because that path is the
    // key the texture cache is asked for below.
    std::unique_ptr<TextureAtlasData> data(CCDBFactory::readTextureAtlasDocument(file));
    ASSERT_NE(data, nullptr) << file;
    EXPECT_EQ(data->imagePath, "res/hero/texture.png") << file;
  }
  ASSERT_TRUE(manager()->loadData("", "res/skin/texture.xml"));
  EXPECT_TRUE(manager()->getFactory().hasTextureAtlas("skin"));
  loadHero();
  cocos2d::CCTexture2D* loaded = cocos2d::CCTextureCache::sharedTextureCache()->textureForKey("res/hero/texture.png");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getPixelsWide(), 4u);
}

TEST_F(EngineTest, BadFilesAndFailedImagesRegisterNothing) {
  struct Case {
    const char* file;
    const char* logged;
  };
  for (auto [file, logged] :
       {Case{"bad/escape.xml", "leaves the resource folders"}, Case{"bad/absolute.xml", "leaves the resource folders"},
        Case{"bad/noimage.xml", "image \"bad/missing.png\" cannot be read"},
        Case{"bad/truncated.xml", "not well-formed XML"}, Case{"bad/nothere.xml", "cannot be read: it is missing"}}) {
    CapturedStdout output;
    // The call answers true even though no atlas came of it; the failure shows only in the log and
    // in the missing registration. The skeleton that fails further down makes it answer false.
    EXPECT_TRUE(manager()->loadData("", file));
    const std::string log = output.text();
    EXPECT_NE(log.find(logged), std::string::npos) << file << ": " << log;
  }
  CCDBFactory& factory = manager()->getFactory();
  for (const char* name : {"away", "rooted", "lost", "broken"}) EXPECT_FALSE(factory.hasTextureAtlas(name)) << name;

  CapturedStdout output;
  EXPECT_FALSE(manager()->loadData("bad/oldskeleton.xml", ""));
  EXPECT_NE(output.text().find("Nonsupport version!"), std::string::npos);
  EXPECT_FALSE(factory.hasSkeletonData("old"));
}

// A skeleton and an atlas given in each other's place are named as such,
// not as a skeleton of the wrong version; nothing is registered.
TEST_F(EngineTest, ASkeletonAndAnAtlasGivenInEachOthersPlaceAreSaidSo) {
  struct Case {
    const char* skeleton;
    const char* atlas;
    const char* line;
  };
  for (auto [skeleton, atlas, line] :
       {Case{"res/hero/texture.xml", "res/hero/skeleton.xml",
             "dragonBones: loading \"res/hero/texture.xml\" and \"res/hero/skeleton.xml\" failed: "
             "\"res/hero/texture.xml\" has the root element <TextureAtlas>, not the <dragonBones> of a skeleton: the "
             "skeleton file is given first, then the texture atlas file\n"},
        Case{"", "res/hero/skeleton.xml",
             "dragonBones: \"res/hero/skeleton.xml\" has the root element <dragonBones>, not the <TextureAtlas> of a "
             "texture atlas: the skeleton file is given first, then the texture atlas file; nothing is read from "
             "it\n"}}) {
    CapturedStdout output;
    // Both names are given, so the checks below know under which name the data would have been
    // filed.
    manager()->loadData(skeleton, atlas, "swapped", "swapped");
    const std::string log = output.text();
    EXPECT_EQ(occurrences(log, line), 1) << log;
    EXPECT_EQ(log.find("Nonsupport version"), std::string::npos) << log;
    EXPECT_FALSE(manager()->getFactory().hasSkeletonData("swapped"));
    EXPECT_FALSE(manager()->getFactory().hasTextureAtlas("swapped"));
  }
}

// A skeleton is checked for values it leaves out when it is read, once per
// file until a new manager reads it anew.
TEST_F(EngineTest, ASkeletonsMissingValuesAreSaidOncePerFile) {
  const std::string file = "dragonBones: skeleton \"bad/noscales.xml\": ";
  {
    CapturedStdout output;
    ASSERT_TRUE(manager()->loadData("bad/noscales.xml", "", "flat"));
    // The same file under another name: it is registered again, but its two gaps are not said
    // again.
    ASSERT_TRUE(manager()->loadData("bad/noscales.xml", "", "again"));
    loadHero();
    const std::string log = output.text();
    EXPECT_EQ(occurrences(log, file + "bone \"root\" of armature \"flat\" has a transform without scX and scY"), 1)
        << log;
    EXPECT_EQ(occurrences(log, file + "animation \"still\" of armature \"flat\" has no scale"), 1) << log;
    EXPECT_EQ(occurrences(log, "dragonBones: skeleton"), 2) << "nothing of the hero's: " << log;
  }
  EXPECT_TRUE(manager()->getFactory().hasSkeletonData("again"));
  // What has been said is forgotten with the manager, so the next load says both lines again.
  CCDBManager::destroyInstance();
  CapturedStdout output;
  ASSERT_TRUE(manager()->loadData("bad/noscales.xml", "", "flat"));
  EXPECT_EQ(occurrences(output.text(), file), 2) << output.text();
}

// Numbers that are not numbers, and pieces past the atlas's image: one line
// per file and cause, whichever way the files are loaded.
TEST_F(EngineTest, WhatAFileCannotUseIsSaidOncePerFile) {
  const std::string outside =
      "Cocos2d: dragonBones: texture atlas \"res/hero/texture.xml\": SubTexture \"big\" (x 0, y 0, 100 by 50) reaches "
      "past its image \"res/hero/texture.png\", 4 by 2 pixels, so where it does it shows the image's edge pixels "
      "stretched (said once per file)\n";
  {
    CapturedStdout output;
    loadHero();
    ASSERT_TRUE(manager()->loadData("bad/notnumbers.xml", "", "odd"));
    ASSERT_TRUE(manager()->loadData("bad/notnumbers.xml", "", "again"));
    // With the atlas gone the next loadHero() has to file it anew, which still must not repeat the
    // line.
    manager()->getFactory().removeTextureAtlas("hero");
    loadHero();
    const std::string log = output.text();
    EXPECT_EQ(occurrences(log, outside), 1) << log;
    EXPECT_EQ(occurrences(log,
                          "Cocos2d: dragonBones: skeleton \"bad/notnumbers.xml\": the bone \"root\" on line 3 has "
                          "length=\"long\", which is not a number, so it reads as 0 (and 1 more value; said once per "
                          "file)\n"),
              1)
        << log;
    // One line for the atlas and one for the skeleton; a third of any wording would fail.
    EXPECT_EQ(occurrences(log, "dragonBones"), 2) << log;
  }
  // The skin's piece lies inside the same image; the hero's, loaded in the background, does not.
  CCDBManager::destroyInstance();
  CapturedStdout output;
  ASSERT_TRUE(manager()->loadData("", "res/skin/texture.xml"));
  EXPECT_TRUE(manager()->loadDataByDirAsync("res/hero", "", "hero", 0));
  cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
  cache->waitForAsyncDecoding();
  // No main loop runs here, so the test calls the cache's callback itself, with at most 4 tries in
  // case one call does not complete the image.
  for (int i = 0; i < 4 && !manager()->getFactory().hasTextureAtlas("hero"); ++i) cache->asyncLoadCallback(0);
  ASSERT_TRUE(manager()->getFactory().hasTextureAtlas("hero"));
  EXPECT_EQ(occurrences(output.text(), outside), 1) << output.text();
  EXPECT_EQ(occurrences(output.text(), "dragonBones"), 1) << output.text();
}

// gotoAndPlay of a name the armature lacks says so, and the animation before plays on.
TEST_F(EngineTest, AnAnimationTheArmatureLacksIsSaidAndPlaysNothingNew) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->gotoAndPlay("tint"), nullptr);
  CapturedStdout output;
  EXPECT_EQ(node->gotoAndPlay("tnit"), nullptr);
  EXPECT_EQ(output.text(),
            "Cocos2d: CCDragonBones: gotoAndPlay: armature \"hero\" has no animation \"tnit\" (it has \"idle\", "
            "\"tint\"); nothing new plays\n");
  EXPECT_EQ(node->getAnimation()->getLastAnimationName(), "tint");
}

// Displays whose image cannot be cut draw nothing: said once per armature and
// atlas when it is built.
TEST_F(EngineTest, ImagesWithoutTheirPieceAreSaidOncePerArmatureAndAtlas) {
  loadHero();
  CapturedStdout output;
  // Four armatures from two pairs of armature and atlas, so a line said per node would be counted
  // twice.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(placeHero(), nullptr);
    EXPECT_NE(CCDragonBones::createByName("hero", "", "hero", "elsewhere"), nullptr);
  }
  const std::string log = output.text();
  EXPECT_EQ(occurrences(log,
                        "Cocos2d: dragonBones: armature \"hero\" of skeleton \"hero\": display \"missing\" of "
                        "slot \"top\" names a SubTexture that texture atlas \"hero\" does not have, so it draws "
                        "nothing (said once per armature and atlas)\n"),
            1)
      << log;
  EXPECT_EQ(occurrences(log,
                        "Cocos2d: dragonBones: armature \"hero\" of skeleton \"hero\": no texture atlas is filed "
                        "under \"elsewhere\", so its images draw nothing; an atlas is filed under the name its "
                        "file gives (said once per armature and atlas)\n"),
            1)
      << log;
  EXPECT_EQ(occurrences(log, "dragonBones"), 2) << log;
}

TEST_F(EngineTest, AnchorsComeFromPivotsWithYFlipped) {
  loadHero();
  ITextureAtlas* atlas = manager()->getFactory().getTextureAtlas("hero");
  struct Case {
    const char* region;
    float pivotX, pivotY;
    float anchorX, anchorY;
  };
  // On the 100 by 50 region the anchor is (pivotX / 100, 1 - pivotY / 50): pivot (50, 25) gives
  // (0.5, 0.5) and pivot (0, 0) gives (0, 1), the top left. The last two cases expect (0, 0)
  // although their pivots are not zero.
  for (auto c : {Case{"big", 50, 25, 0.5f, 0.5f}, Case{"big", 0, 0, 0.0f, 1.0f}, Case{"flat", 3, 1, 0.0f, 0.0f},
                 Case{"missing", 4, 4, 0.0f, 0.0f}}) {
    // makeDisplay hands over ownership, so this pointer frees the display.
    std::unique_ptr<Object> display(manager()->getFactory().makeDisplay(atlas, c.region, c.pivotX, c.pivotY));
    auto* node = dynamic_cast<CCDBNode*>(display.get());
    ASSERT_NE(node, nullptr) << c.region;
    EXPECT_FLOAT_EQ(node->getNode()->getAnchorPoint().x, c.anchorX) << c.region;
    EXPECT_FLOAT_EQ(node->getNode()->getAnchorPoint().y, c.anchorY) << c.region;
  }
}

TEST_F(EngineTest, AnArmatureDrawsItsSlotsInZOrder) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  // "top" (z 1, green) covers "root" (z 0, red).
  EXPECT_TRUE(near(drawAndRead(node), kGreen));
  // A point outside the armature, which shows that the slots do not simply fill the whole view.
  EXPECT_TRUE(near(gl->pixel(4, 4), kClear));
  Slot* red = node->getArmature()->getSlot("root");
  // 5 lifts it over the other slot's 1; update(0) below then applies the change without moving the
  // animation on.
  red->setZOrder(5);
  node->getArmature()->invalidUpdate();
  node->update(0);
  EXPECT_TRUE(near(drawAndRead(node), kRed));
}

TEST_F(EngineTest, AFrameColourTintsThroughTheBridge) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  // A fade time of 0 shows the frame's full colour at once, with nothing of the earlier pose mixed
  // in.
  ASSERT_NE(node->gotoAndPlay("tint", 0), nullptr);
  node->update(0.1f);
  // Red multiplier 0.5 of a red texel; the green slot is hidden by display index -1.
  EXPECT_TRUE(near(drawAndRead(node), Pixel{127, 0, 0, 255}));
}

TEST_F(EngineTest, AMissingRegionDrawsNothing) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  // The root slot would show red at the point read, so it is hidden to leave only the display
  // without a region.
  node->getArmature()->getSlot("root")->changeDisplay(-1);
  Slot* top = node->getArmature()->getSlot("top");
  top->changeDisplay(1);
  node->getArmature()->invalidUpdate();
  node->update(0);
  EXPECT_TRUE(near(drawAndRead(node), kClear));
}

TEST_F(EngineTest, BridgeColourAndDisplayOrder) {
  CCNode* parent = CCNode::create();
  CCDBNode container(parent);
  std::vector<std::unique_ptr<CCDBDisplayBridge>> bridges;
  std::vector<std::unique_ptr<CCDBNode>> displays;
  for (int i = 0; i < 3; ++i) {
    displays.push_back(std::make_unique<CCDBNode>(CCNode::create()));
    bridges.push_back(std::make_unique<CCDBDisplayBridge>());
    bridges.back()->setDisplay(displays.back().get());
    // With index -1 the shared counter gives the order: 0, -1, -2 as the displays are added,
    // counted from the reset in SetUp.
    bridges.back()->addDisplay(&container, -1);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(displays[i]->getNode()->getZOrder(), -i) << i;
  // The multipliers come in the order alpha, red, green, blue: 0.25 * 255 gives opacity 63, 0.5
  // gives red 127 and 1.0 gives green 255, with fractions cut off.
  bridges[0]->updateColor(0, 0, 0, 0, 0.25f, 0.5f, 1.0f, 2.0f, true);
  const cocos2d::ccColor3B color = displays[0]->getNode()->getColor();
  EXPECT_EQ(color.r, 127);
  EXPECT_EQ(color.g, 255);
  EXPECT_EQ(color.b, 254);  // 510 keeps its low 8 bits
  EXPECT_EQ(displays[0]->getNode()->getOpacity(), 63);
  // displays is declared last and so destroyed first; the nodes are taken out of the container
  // before that.
  for (auto& bridge : bridges) bridge->removeDisplay();
}

TEST_F(EngineTest, DataFilesInADirectory) {
  struct Case {
    const char* dir;
    const char* skeleton;
    const char* texture;
  };
  // Backslashes turn into slashes, a closing slash is not doubled, and an empty folder still gets
  // its slash.
  for (auto c : {Case{"a\\b", "a/b/skeleton.xml", "a/b/texture.xml"},
                 Case{"a/b/", "a/b/skeleton.xml", "a/b/texture.xml"}, Case{"", "/skeleton.xml", "/texture.xml"}}) {
    std::string skeleton = "", texture = "";
    CCDBManager::getDataFilesInDir(c.dir, skeleton, texture);
    EXPECT_EQ(skeleton, c.skeleton) << c.dir;
    EXPECT_EQ(texture, c.texture) << c.dir;
  }
}

TEST_F(EngineTest, UnloadingDropsSkeletonAtlasAndImage) {
  loadHero();
  manager()->unloadData("hero");
  EXPECT_FALSE(manager()->getFactory().hasSkeletonData("hero"));
  EXPECT_FALSE(manager()->getFactory().hasTextureAtlas("hero"));
  EXPECT_EQ(cocos2d::CCTextureCache::sharedTextureCache()->textureForKey("res/hero/texture.png"), nullptr);
  // Names that were never loaded must pass without an error.
  manager()->unloadData("nobody", "nothing");
}

TEST_F(EngineTest, ScriptHandlersReplaceEachOtherAndGetTheEvent) {
  loadHero();
  auto* engine = new RecordingScriptEngine();
  engine->reply = [](const RecordedScriptCall& call) {
    return call.operation == "getEngineKind" ? int(cocos2d::kScriptTypeLua) : 0;
  };
  cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  {
    CapturedStdout output;
    node->registerScriptHandler(7, AnimationEvent::START);
    // Takes the place of 7 for the same event, so the START below makes one call, to 8, and not
    // two.
    node->registerScriptHandler(8, AnimationEvent::START);
    EXPECT_NE(output.text().find("registerScriptHandler 8 start"), std::string::npos);
  }
  EXPECT_EQ(node->getScriptHandler(AnimationEvent::START), 8);
  EXPECT_TRUE(node->hasScriptHandler(AnimationEvent::START));
  node->gotoAndPlay("idle", 0);
  node->update(0.01f);
  const auto calls = engine->callsOf("dispatchEventWithArgs");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].handler, 8);

  // Clears the listener but not the handler number the node keeps, so hasScriptHandler and
  // getScriptHandler disagree until unregisterAllScriptHandler() sets the number to 0.
  node->getArmature()->removeAllListeners();
  EXPECT_FALSE(node->hasScriptHandler(AnimationEvent::START));
  EXPECT_EQ(node->getScriptHandler(AnimationEvent::START), 8);
  node->unregisterAllScriptHandler();
  EXPECT_EQ(node->getScriptHandler(AnimationEvent::START), 0);
  // The holder outlives the test, so the engine is taken off again.
  cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
}

TEST_F(EngineTest, AsyncLoadsCallTheHandlerOnceTheAtlasIsThere) {
  auto* engine = new RecordingScriptEngine();
  cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  // Counts the finished loads told to the script; their text tells them apart from other
  // dispatched events.
  auto handled = [&] {
    int n = 0;
    for (const auto& call : engine->callsOf("dispatchEvent")) n += call.text == "loadDataFilesAsync" ? 1 : 0;
    return n;
  };

  // In the background: nothing until the texture cache completes the image.
  EXPECT_TRUE(manager()->loadDataByDirAsync("res/hero", "", "hero", 31));
  EXPECT_EQ(handled(), 0);
  EXPECT_EQ(manager()->pendingLoads(), 1u);
  cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
  cache->waitForAsyncDecoding();
  for (int i = 0; i < 4 && handled() == 0; ++i) cache->asyncLoadCallback(0);
  EXPECT_EQ(handled(), 1);
  EXPECT_TRUE(manager()->getFactory().hasTextureAtlas("hero"));
  EXPECT_EQ(manager()->pendingLoads(), 0u);

  // Already loaded: the handler runs before the call returns.
  EXPECT_TRUE(
      manager()->loadDataAsync("res/hero/skeleton.xml", "res/hero/texture.xml", "", "hero", nullptr, nullptr, 32));
  // The first load was counted before, so 2 means handler 32 ran inside the call, with no callback
  // pumped.
  EXPECT_EQ(handled(), 2);

  // Image already cached but atlas not registered: the cache answers at once.
  manager()->getFactory().removeTextureAtlas("hero");
  EXPECT_TRUE(manager()->loadDataAsync("", "res/hero/texture.xml", "", "hero", nullptr, nullptr, 33));
  EXPECT_EQ(handled(), 3);
  EXPECT_TRUE(manager()->getFactory().hasTextureAtlas("hero"));
  cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
}

TEST_F(EngineTest, OpacityTurnsOnColourModificationOfTheContainer) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  node->setOpacity(128);
  EXPECT_TRUE(node->getDisplayNode()->isOpacityModifyRGB());
  EXPECT_EQ(node->getDisplayNode()->getOpacity(), 128);
  node->setColor({10, 20, 30});
  EXPECT_EQ(node->getColor().g, 20);
  EXPECT_TRUE(node->getDisplayNode()->isCascadeColorEnabled());
}

TEST_F(EngineTest, TheNodeTicksAgainAfterReenteringAScene) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  AnimationState* state = node->gotoAndPlay("idle", 0);
  ASSERT_NE(state, nullptr);
  cocos2d::CCScheduler* scheduler = cocos2d::CCDirector::sharedDirector()->getScheduler();
  // A fresh timer starts counting on its first update and fires from the second.
  node->onEnter();
  scheduler->update(0.1f);
  scheduler->update(0.1f);
  const float first = state->getCurrentTime();
  EXPECT_GT(first, 0.0f);
  node->onExit();
  scheduler->update(0.1f);
  EXPECT_FLOAT_EQ(state->getCurrentTime(), first);
  node->onEnter();
  // Two updates again, because entering starts a fresh timer.
  scheduler->update(0.1f);
  scheduler->update(0.1f);
  EXPECT_GT(state->getCurrentTime(), first);
  // The scheduler is shared, so the node leaves it before the pool frees the node.
  node->onExit();
}

TEST_F(EngineTest, NodeListsClipsAndIgnoresAMissingBoneTexture) {
  loadHero();
  CCDragonBones* node = placeHero();
  ASSERT_NE(node, nullptr);
  cocos2d::CCArray* clips = node->getAnimationList();
  ASSERT_EQ(clips->count(), 2u);
  EXPECT_STREQ(static_cast<cocos2d::CCString*>(clips->objectAtIndex(0))->getCString(), "idle");
  // A bone the armature lacks is passed over without an error; the next call names a real one.
  node->setBoneTexture("nobody", "red", "hero");
  node->setBoneTexture("top", "red", "hero");
  // With the red root hidden, red pixels can only come from the new texture.
  node->getArmature()->getSlot("root")->changeDisplay(-1);
  node->getArmature()->invalidUpdate();
  node->update(0);
  // The green slot now shows the red region, pivoted at its top-left corner
  // as the registered pivots of displays are (0, 0).
  EXPECT_TRUE(near(drawAndRead(node, 20, 10), kRed));
  EXPECT_TRUE(near(gl->pixel(12, 14), kClear));
  EXPECT_EQ(CCDragonBones::createByName("nobody"), nullptr);
}

// With no display to make (no atlas named, an atlas not loaded, a texture the
// atlas lacks) the bone gets the null display: its green node goes and the
// red root below shows.
TEST_F(EngineTest, ABoneTextureThatCannotBeMadeTakesTheBonesNodeAway) {
  loadHero();
  struct Case {
    const char* texture;
    const char* atlas;
  };
  for (auto [texture, atlas] : {Case{"red", ""}, {"red", "elsewhere"}, {"nothing", "hero"}}) {
    CCDragonBones* node = placeHero();
    ASSERT_NE(node, nullptr);
    // Green first, so that red afterwards proves the node has gone and not that it was never
    // drawn.
    ASSERT_TRUE(near(drawAndRead(node), kGreen));
    node->setBoneTexture("top", texture, atlas);
    EXPECT_EQ(node->getArmature()->getBone("top")->getDisplay(), nullptr) << texture << " in " << atlas;
    node->getArmature()->invalidUpdate();
    node->update(0);
    EXPECT_TRUE(near(drawAndRead(node), kRed)) << texture << " in " << atlas;
  }
}

}  // namespace
}  // namespace dragonBones::testing
