// The armature data cache, batch node, tween, base data and display manager,
// and the widget search, as scripts drive them: armature files the test
// writes, armatures made on the native side and handed to the script.

#include <string>
#include <vector>

#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using cocostudio::CCArmature;
using cocostudio::CCArmatureDataManager;

// One armature "hero": bone b0 shows the frame "a.png"; movement "run" of five frames.
constexpr const char* kHero =
    R"({"armature_data":[{"name":"hero","version":1.1,"bone_data":[{"name":"b0","display_data":[)"
    R"({"name":"a.png","displayType":0,"skin_data":[{}]}]}]}],)"
    R"("animation_data":[{"name":"hero","mov_data":[{"name":"run","dr":5,"mov_bone_data":[)"
    R"({"name":"b0","frame_data":[{"fi":0,"dI":0},{"fi":4,"dI":0}]}]}]}]})";

// Fixture that joins two views of the same objects: scripts reach them through Lua globals, while
// the tests hold the native pointers and check them directly. The armature file is written again
// for each test, so no test depends on what another did to it.
class ArmatureDataBinding : public StudioBindingTest {
 protected:
  // The base set-up runs first because setString already works on the Lua state L.
  void SetUp() override {
    StudioBindingTest::SetUp();
    heroPath_ = scratch_.write("hero.json", bytesOf(kHero));
    setString("heroPath", heroPath_);
  }

  // The data manager and the frame cache are shared by the whole process, so "hero" and "a.png"
  // would stay loaded for the next test if they were not purged here.
  void TearDown() override {
    CCArmatureDataManager::purge();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    StudioBindingTest::TearDown();
  }

  void setString(const char* name, const std::string& value) {
    lua_pushstring(L, value.c_str());
    lua_setglobal(L, name);
  }

  // The type string alone decides which script type the object appears as. A derived object may be
  // pushed under its base name, as the CCSpriteDisplayData pushed as "CCDisplayData" further down,
  // and a wrong name would mislead the binding's argument checks.
  void setObject(const char* name, CCObject* object, const char* type) {
    luaPushEngineObject(L, object, type);
    lua_setglobal(L, name);
  }

  // An 8 x 8 frame "a.png", and the armature "hero" at (16, 16) drawn once,
  // so that its skin has its place in the view.
  CCArmature* hero() {
    // Four bytes per RGBA8888 pixel, so 8 * 8 * 4 = 256 bytes, each 255: an opaque white square.
    std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8));
    // Gives up the reference that new returned; the sprite frame made from the texture holds its
    // own.
    texture->autorelease();
    // The frame is cached under the name that the display data in kHero uses, and before the
    // armature is created, so that bone b0 finds "a.png" when its skin is built.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 8, 8)), "a.png");
    // CCArmature::create looks "hero" up by name, so the data file has to be loaded first.
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(heroPath_);
    CCArmature* armature = CCArmature::create("hero");
    EXPECT_NE(armature, nullptr);
    // An ASSERT macro returns void and cannot be used in a function with a result. The helper
    // therefore records the failure and returns null, and each caller repeats the check with
    // ASSERT_NE before it uses the pointer.
    if (armature == nullptr) return nullptr;
    // With the anchor in the middle of the 8 x 8 skin, this place makes it cover 12 to 20 on both
    // axes. The containPoint cases rely on that: (16, 16) and (17, 15) are inside, (30, 30) is
    // outside.
    armature->setPosition(16, 16);
    armature->visit();
    setObject("armature", armature, "CCArmature");
    setObject("bone", armature->getBone("b0"), "CCBone");
    return armature;
  }

  ScratchFolder scratch_;
  std::string heroPath_;
};

TEST_F(ArmatureDataBinding, ManagerReadsDataFilesByEitherForm) {
  run("m = CCArmatureDataManager:sharedArmatureDataManager()");
  EXPECT_EQ(object<CCArmatureDataManager>("m"), CCArmatureDataManager::sharedArmatureDataManager());
  EXPECT_EQ(eval("tolua.type(m) .. ',' .. tostring(m:init())"), "CCArmatureDataManager,true");

  run("m:addArmatureFileInfo(heroPath)");
  auto* manager = CCArmatureDataManager::sharedArmatureDataManager();
  EXPECT_NE(manager->getArmatureData("hero"), nullptr);
  EXPECT_EQ(eval("m:isAutoLoadSpriteFile()"), "true") << "one path: sprite files found by the data";
  // Removal goes by the path of the data file, yet the armature is looked up by name afterwards:
  // what was read from a file leaves with it. It also clears the ground for the three-path form
  // below.
  run("m:removeArmatureFileInfo(heroPath)");
  EXPECT_EQ(manager->getArmatureData("hero"), nullptr);

  run("m:addArmatureFileInfo('hero.png', 'hero.plist', heroPath)");
  EXPECT_NE(manager->getArmatureData("hero"), nullptr);
  EXPECT_EQ(eval("m:isAutoLoadSpriteFile()"), "false") << "three paths: the sprite file given";
  EXPECT_EQ(manager->getRelativeData(heroPath_)->plistFiles, std::vector<std::string>{"hero.plist"});

  // Argument positions count self as 1, so the two strings fill 2 and 3 and the missing third path
  // is reported at 4.
  EXPECT_EQ(errorOf("m:addArmatureFileInfo('hero.png', heroPath)"),
            positioned(argumentError("addArmatureFileInfo", 4, "[no object]", "string")));
  // Lua numbers pass as strings, so 1, 2 and 3 are accepted at positions 2 to 4 and the complaint
  // is about the surplus argument at 5, not about the first number.
  EXPECT_EQ(errorOf("m:addArmatureFileInfo(1, 2, 3, 4)"),
            positioned(argumentError("addArmatureFileInfo", 5, "number", "[no object]")));
  EXPECT_EQ(errorOf("m:addArmatureFileInfo({})"),
            positioned(argumentError("addArmatureFileInfo", 2, "table", "string")));
  // A nil self gets through the type check and is caught by the separate null test, hence a
  // different message from the cases above.
  EXPECT_EQ(errorOf("CCArmatureDataManager.addArmatureFileInfo(nil, heroPath)"),
            positioned("invalid 'self' in function 'addArmatureFileInfo'"));

  run("m:addSpriteFrameFromFile('two.plist', 'two.png')");
  EXPECT_EQ(manager->getRelativeData("")->plistFiles, std::vector<std::string>{"two.plist"})
      << "no data path: the empty one";
  // nil is accepted where a string is expected, so neither call may raise an error.
  run("m:addArmatureFileInfo(nil) m:removeArmatureFileInfo(nil)");
  EXPECT_EQ(errorOf("m:addSpriteFrameFromFile('two.plist', 'two.png', nil)"), "<no error>")
      << "a nil path is the empty path";
}

TEST_F(ArmatureDataBinding, PurgeAndDeleteEndTheSharedManager) {
  // Both endings must have the same effect: the native object goes away while the script still
  // holds m, and a later call through m raises an error instead of reaching freed memory.
  for (const char* ending : {"CCArmatureDataManager:purge()", "m:delete()"}) {
    run("m = CCArmatureDataManager:sharedArmatureDataManager() m:addArmatureFileInfo(heroPath)");
    run(ending);
    EXPECT_EQ(errorOf("m:isAutoLoadSpriteFile()"), positioned("invalid 'self' in function 'isAutoLoadSpriteFile'"))
        << ending << ": the manager is gone";
    // Asking for the shared manager again builds a new one. It starts empty, so "hero", loaded
    // through the old manager, is no longer found.
    run("fresh = CCArmatureDataManager:sharedArmatureDataManager()");
    EXPECT_EQ(eval("fresh ~= m"), "true") << ending;
    EXPECT_EQ(CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData("hero"), nullptr) << ending;
  }
  EXPECT_EQ(eval("CCArmatureDataManager.new"), "nil");
  // The surplus argument is rejected before anything is deleted.
  EXPECT_EQ(errorOf("fresh:delete(1)"), positioned(argumentError("delete", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCArmatureDataManager.delete(nil)"), positioned("invalid 'self' in function 'delete'"));
  // Called with a dot, purge receives no class table, so position 1 itself is missing.
  EXPECT_EQ(errorOf("CCArmatureDataManager.purge()"),
            positioned(argumentError("purge", 1, "[no object]", "CCArmatureDataManager")));
}

TEST_F(ArmatureDataBinding, BatchNodeTakesArmaturesByEachAddChildForm) {
  CCArmature* armature = hero();
  ASSERT_NE(armature, nullptr);
  run("b = CCBatchNode:create()");
  auto* batch = object<cocostudio::CCBatchNode>("b");
  struct Case {
    const char* code;
    int zOrder;
    int tag;
  };
  // Only the first entry names Case; that fixes the element type of the list, and the plain braces
  // after it convert to it. The order matters too: addChild without a z order keeps the child's
  // own, which is not reset between rounds, so the case expecting 0 comes before those that set 4
  // and 5.
  for (const auto& [code, zOrder, tag] : {Case{"b:addChild(armature)", 0, -1},
                                          {"b:addChild(armature, 4)", 4, -1},
                                          {"b:addChild(armature, 5, 6)", 5, 6}}) {
    // The forms without a tag keep the one the child already has, so it is put back to -1 before
    // each round.
    armature->setTag(-1);
    run(code);
    EXPECT_EQ(armature->getParent(), batch) << code;
    EXPECT_EQ(armature->getZOrder(), zOrder) << code;
    EXPECT_EQ(armature->getTag(), tag) << code;
    EXPECT_EQ(armature->getBatchNode(), batch) << code;
    run("b:removeChild(armature, true)");
    EXPECT_EQ(armature->getParent(), nullptr) << code;
    EXPECT_EQ(armature->getBatchNode(), nullptr) << code;
  }
  // Self, child, z order and tag take positions 1 to 4, so the extra argument is number 5.
  EXPECT_EQ(errorOf("b:addChild(armature, 1, 2, 3)"),
            positioned(argumentError("addChild", 5, "number", "[no object]")));

  // The armature already has a parent when the batch node is asked to take it. The refusal must
  // come before the batch node is set on the armature, or it would be drawn through a batch it
  // does not belong to.
  run("other = CCNode:create() other:addChild(armature) b:addChild(armature, 1, 2)");
  EXPECT_EQ(armature->getBatchNode(), nullptr) << "a child held by another node is refused, not batched";
  run("b:addChild(nil) b:removeChild(nil, true)");
  // Zero covers both the refused armature and the nil child.
  EXPECT_EQ(number("b:getChildrenCount()"), 0);
}

TEST_F(ArmatureDataBinding, BatchNodeKeepsOneAtlasPerTexture) {
  run("b = CCBatchNode:create()");
  auto* texture = new CCTexture2D();
  std::vector<unsigned char> pixels(4 * 4 * 4, 255);
  texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
  texture->autorelease();
  setObject("texture", texture, "CCTexture2D");
  EXPECT_EQ(eval("tolua.type(b:getTexureAtlasWithTexture(texture))"), "CCTextureAtlas");
  // A second request must return the atlas made by the first; a new atlas per call would make this
  // comparison false.
  EXPECT_EQ(eval("b:getTexureAtlasWithTexture(texture) == b:getTexureAtlasWithTexture(texture)"), "true");
  EXPECT_EQ(eval("b:getTexureAtlasWithTexture(nil)"), "nil");
  run("n = CCBatchNode:new()");
  EXPECT_EQ(eval("tolua.type(n:getTexureAtlasWithTexture(texture))"), "CCTextureAtlas") << "never initialised";
  // An object from new belongs to the script and is ended with delete, while one from the call
  // form CCBatchNode() is left to Lua's collector.
  run("n:delete() c = CCBatchNode()");
  EXPECT_EQ(eval("tolua.type(c)"), "CCBatchNode");
}

TEST_F(ArmatureDataBinding, TweenOfABone) {
  CCArmature* armature = hero();
  ASSERT_NE(armature, nullptr);
  setObject("animation", armature->getAnimation(), "CCArmatureAnimation");
  cocostudio::CCMovementBoneData* track =
      armature->getAnimation()->getAnimationData()->getMovement("run")->getMovementBoneData("b0");
  ASSERT_NE(track, nullptr);
  armature->getAnimation()->play("run");  // gives the track the movement's length
  setObject("track", track, "CCMovementBoneData");
  run("tw = CCTween:create(bone)");
  auto* tween = object<cocostudio::CCTween>("tw");
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(eval("tolua.type(tw) .. ',' .. tostring(tw:getAnimation() == animation)"), "CCTween,true");
  run("tw:setAnimation(nil)");
  EXPECT_EQ(eval("tw:getAnimation()"), "nil");

  // The raw duration expected below is 5, the "dr" of movement "run" carried by the track, and not
  // the 10 passed here.
  run("tw:play(track, 0, 10, 1, 0)");
  EXPECT_TRUE(tween->isPlaying());
  EXPECT_EQ(tween->getRawDuration(), 5);
  run("tw:gotoAndPause(2)");
  EXPECT_TRUE(tween->isPause());
  EXPECT_EQ(tween->getCurrentFrameIndex(), 2);
  run("tw:gotoAndPlay(0)");
  EXPECT_FALSE(tween->isPause());

  struct Case {
    const char* code;
    std::string error;
  };
  // The first case leaves out the last of five arguments, which is position 6 once self is
  // counted. The nil cases show that an object argument may not be nil, and the last one that
  // CCTween is not registered as a kind of CCObject.
  for (const auto& [code, error] : {
           Case{"tw:play(track, 0, 10, 1)", argumentError("play", 6, "[no object]", "number")},
           {"tw:play(nil, 0, 10, 1, 0)", argumentError("play", 2, "nil", "value")},
           {"CCTween:create(nil)", argumentError("create", 2, "nil", "value")},
           {"CCArray:create():addObject(tw)", argumentError("addObject", 2, "CCTween", "CCObject")},
       }) {
    EXPECT_EQ(errorOf(code), positioned(error)) << code;
  }
  EXPECT_EQ(eval("tw.retain"), "nil") << "a tween offers none of CCObject's functions";

  run("lone = CCTween:new() lone:play(track, 0, 10, 1, 0)");
  EXPECT_FALSE(object<cocostudio::CCTween>("lone")->isPlaying()) << "a tween without a bone plays nothing";
  auto* blank = new cocostudio::CCBone();
  blank->autorelease();
  setObject("blank", blank, "CCBone");
  // init reports failure through its result and raises no error. The same tween then accepts the
  // bone of the armature, so a failed init does not spoil it.
  EXPECT_EQ(eval("lone:init(blank)"), "false") << "a bone never initialised has no pose to tween";
  EXPECT_EQ(eval("lone:init(bone)"), "true");
  // The forced collection makes the finalizer of the Lua-owned tween run inside this test.
  run("lone:delete() local t = CCTween() t = nil collectgarbage('collect')");
}

TEST_F(ArmatureDataBinding, BaseDataColourComesBackAsACopy) {
  // A pool of its own lets the test choose when autoreleased objects die. The pop takes d from a
  // count of 1 to 0, while kept, made with new, is in no pool and lives on.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("d = CCBaseData:create() kept = CCBaseData:new()");
  EXPECT_EQ(number("d:retainCount()"), 1);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(errorOf("d:getColor()"), positioned("invalid 'self' in function 'getColor'")) << "create autoreleases";

  // Writing 9 into c must not reach the stored colour, so the next read still gives r = 1 and a =
  // 4.
  run("kept:setColor(ccc4(1, 2, 3, 4)) c = kept:getColor() c.r = 9");
  EXPECT_EQ(eval("tolua.type(c) .. ',' .. kept:getColor().r .. ',' .. kept:getColor().a"), "ccColor4B,1,4");
  EXPECT_EQ(errorOf("kept:setColor(nil)"), positioned(argumentError("setColor", 2, "nil", "value")));
  EXPECT_EQ(eval("kept.delete"), "nil");
  auto* frozen = new cocostudio::CCBaseData();
  frozen->autorelease();
  // Pushed directly under the const name, so the script holds a read-only view. A setter needs the
  // non-const type and refuses it at position 1, as self.
  tolua_pushusertype(L, frozen, "const CCBaseData");
  lua_setglobal(L, "frozen");
  EXPECT_EQ(errorOf("CCBaseData.setColor(frozen, ccc4(0, 0, 0, 0))"),
            positioned(argumentError("setColor", 1, "const CCBaseData", "CCBaseData")));
  run("kept:release() local l = CCBaseData() l = nil collectgarbage('collect')");
}

TEST_F(ArmatureDataBinding, DisplayManagerOfABone) {
  CCArmature* armature = hero();
  ASSERT_NE(armature, nullptr);
  setObject("displays", armature->getBone("b0")->getDisplayManager(), "CCDisplayManager");
  struct Case {
    const char* expression;
    const char* value;
  };
  // The values are compared as text, because eval returns strings. The sizes and anchors follow
  // from the 8 x 8 frame: half of 8 gives the 4 in points. The '17' in quotes checks that a
  // numeric string is taken as a number.
  for (const auto& [expression, value] : {Case{"displays:getDecorativeDisplayList():count()", "1"},
                                          {"displays:getCurrentDisplayIndex()", "0"},
                                          {"displays:getDisplayRenderNodeType()", "0"},
                                          {"tolua.type(displays:getDisplayRenderNode())", "CCSkin"},
                                          {"displays:getContentSize().width", "8"},
                                          {"displays:getBoundingBox().size.height", "8"},
                                          {"displays:getAnchorPoint().x", "0.5"},
                                          {"displays:getAnchorPointInPoints().y", "4"},
                                          {"displays:containPoint(16, 16)", "true"},
                                          {"displays:containPoint('17', 15)", "true"},
                                          {"displays:containPoint(CCPoint(16, 16))", "true"},
                                          {"displays:containPoint(30, 30)", "false"},
                                          {"displays:isVisible()", "true"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // getPositionPercent hands out a const CCPoint, a simple way to get one in a script.
  // containPoint takes a point or two numbers, so the error names both types at position 2.
  run("constPoint = Widget:create():getPositionPercent()");
  EXPECT_EQ(eval("tolua.type(constPoint)"), "const CCPoint");
  EXPECT_EQ(errorOf("displays:containPoint(constPoint)"),
            positioned(argumentError("containPoint", 2, "const CCPoint", "CCPoint' or 'number")));
  EXPECT_EQ(errorOf("displays:containPoint(nil)"),
            positioned(argumentError("containPoint", 2, "nil", "value' or 'number")));

  run("displays:addDisplay(armature, 1)");
  EXPECT_EQ(number("displays:getDecorativeDisplayList():count()"), 1) << "an armature is never shown inside itself";
  run("displays:setVisible(false)");
  // The point (16, 16) was inside a moment ago; a hidden display contains no point.
  EXPECT_EQ(eval("tostring(displays:isVisible()) .. ',' .. tostring(displays:containPoint(16, 16))"), "false,false");
  // Index 0 holds the skin, so the sprite goes in at the next free index and is then chosen. The
  // render node is now a plain CCSprite, which tells it apart from the CCSkin.
  run("displays:setVisible(true) displays:addDisplay(CCSprite:create(), 1) displays:changeDisplayWithIndex(1, true)");
  EXPECT_EQ(eval("displays:getCurrentDisplayIndex() .. ',' .. tolua.type(displays:getDisplayRenderNode())"),
            "1,CCSprite");
  auto* data = new cocostudio::CCSpriteDisplayData();
  data->autorelease();
  // The display data refers to its frame by name only, so it depends on "a.png" still being in the
  // frame cache.
  data->displayName = "a.png";
  setObject("spriteData", data, "CCDisplayData");
  run("displays:addDisplay(spriteData, 2) displays:changeDisplayWithIndex(2, false)");
  // Three displays now: the skin at 0, the sprite at 1 and this one at 2. The type is back to 0,
  // the same as for the skin.
  EXPECT_EQ(eval("displays:getDecorativeDisplayList():count() .. ',' .. displays:getDisplayRenderNodeType()"), "3,0");
  // Removing the display being shown selects no neighbour: the index falls to -1 and there is no
  // render node, although two displays remain.
  run("displays:removeDisplay(2)");
  EXPECT_EQ(eval("displays:getCurrentDisplayIndex() .. ',' .. tostring(displays:getDisplayRenderNode())"), "-1,nil");
  EXPECT_EQ(errorOf("displays:addDisplay(1, 2)"),
            positioned(argumentError("addDisplay", 2, "number", "CCDisplayData' or 'CCNode")));
}

TEST_F(ArmatureDataBinding, DisplayManagerWithoutABoneShowsNothing) {
  CCArmature* armature = hero();
  ASSERT_NE(armature, nullptr);
  run("own = CCDisplayManager:create(bone)");
  // A manager created for the bone takes its one display from the bone's data but shows none until
  // one is chosen, hence a count of 1 with index -1.
  EXPECT_EQ(eval("own:getDecorativeDisplayList():count() .. ',' .. own:getCurrentDisplayIndex()"), "1,-1");
  // new runs no init, so this manager has neither a bone nor a display list. The calls below must
  // do nothing quietly, and the getters must answer with nil, false or zero size.
  run("lone = CCDisplayManager:new()");
  for (const char* code : {"lone:addDisplay(CCSprite:create(), 0)", "lone:addDisplay(nil, 0)",
                           "lone:changeDisplayWithIndex(0, true)", "lone:removeDisplay(0)", "lone:setVisible(false)"}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
  EXPECT_EQ(eval("tostring(lone:getDecorativeDisplayList()) .. ',' .. lone:getDisplayRenderNodeType()"), "nil,3");
  EXPECT_EQ(eval("tostring(lone:containPoint(0, 0)) .. ',' .. lone:getContentSize().width"), "false,0");
  EXPECT_EQ(errorOf("CCDisplayManager:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  // Giving it a bone afterwards still works, so the calls made before init left it usable.
  EXPECT_EQ(eval("lone:init(bone)"), "true");
  run("lone:delete() local l = CCDisplayManager() l = nil collectgarbage('collect')");
}

TEST_F(ArmatureDataBinding, WidgetSearches) {
  // The widgets deep and b share the name 'dup' and the tag 3 on purpose. Since deep sits below a,
  // the first child, and b is the second child, the result shows which way a search walks the
  // tree.
  run(R"(
    root = Widget:create() root:setName('root') root:setTag(1)
    a = Widget:create() a:setName('x') a:setTag(2) a:setActionTag(5) root:addChild(a)
    deep = Widget:create() deep:setName('dup') deep:setTag(3) a:addChild(deep)
    b = Widget:create() b:setName('dup') b:setTag(3) root:addChild(b)
    p = UIRelativeLayoutParameter:create() p:setRelativeName('rel') b:setLayoutParameter(p)
    q = UIRelativeLayoutParameter:create() q:setRelativeName('far') deep:setLayoutParameter(q))");
  struct Case {
    const char* expression;
    const char* value;
  };
  // By tag and by name the search goes depth first, starting with the root itself, so deep is
  // found before b. Names must match in full: 'du' does not find 'dup'. The relative name is
  // sought among direct children only, so 'rel' on b is found and 'far' on deep is not.
  for (const auto& [expression, value] : {Case{"UIHelper:seekWidgetByTag(root, 1) == root", "true"},
                                          {"UIHelper:seekWidgetByTag(root, 3) == deep", "true"},
                                          {"UIHelper:seekWidgetByTag(root, 9)", "nil"},
                                          {"UIHelper:seekWidgetByTag(nil, 1)", "nil"},
                                          {"UIHelper:seekWidgetByName(root, 'dup') == deep", "true"},
                                          {"UIHelper:seekWidgetByName(root, 'du')", "nil"},
                                          {"UIHelper:seekWidgetByName(root, nil)", "nil"},
                                          {"UIHelper:seekWidgetByRelativeName(root, 'rel') == b", "true"},
                                          {"UIHelper:seekWidgetByRelativeName(root, 'far')", "nil"},
                                          {"UIHelper:seekActionWidgetByActionTag(root, 5) == a", "true"},
                                          {"UIHelper:seekActionWidgetByActionTag(root, 6)", "nil"},
                                          {"tolua.type(UIHelper:seekWidgetByName(root, 'x'))", "Widget"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // With a dot instead of a colon, root lands in position 1, where the UIHelper class is expected.
  EXPECT_EQ(errorOf("UIHelper.seekWidgetByTag(root, 1)"),
            positioned(argumentError("seekWidgetByTag", 1, "Widget", "UIHelper")));
  EXPECT_EQ(eval("UIHelper.new"), "nil");
}

}  // namespace
}  // namespace cocos2d::testing
