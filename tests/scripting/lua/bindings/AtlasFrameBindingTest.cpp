// Atlas nodes, sprite frames and the sprite-frame cache from Lua.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Drives atlas nodes, sprite frames and the shared frame cache through their Lua bindings and
// compares what comes back as text. The fixture writes a small image and its property list into a
// scratch folder, then leaves their paths and the cache in the Lua globals image, sheet and
// frames. Tests change state with run, read it with eval and match exact messages with errorOf, so
// the snippets of one test share globals and depend on their order. The content scale and the
// frame cache outlive a Lua snippet, so tear-down puts both back before the base fixture goes.
struct Case {
  const char* expression;
  const char* expected;
};

// A 16x8 sheet of two 8x8 frames, "a.png" and "b.png", and its image.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>
)";

// Holds the set-up and tear-down that all tests here share; each test starts at its own content
// scale, with no sheet loaded.
class AtlasFrameBindings : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    // A fatal failure in the base only returns from the base's own function, so it is checked here
    // before anything uses a half-made fixture.
    if (HasFatalFailure()) return;
    writeImage("sheet.png", 16, 8);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // Lua reads it.
    std::ofstream(folder_.path("sheet.plist")) << kSheet;
    run("image = '" + folder_.path("sheet.png") + "' sheet = '" + folder_.path("sheet.plist") +
        "' frames = CCSpriteFrameCache:sharedSpriteFrameCache()");
  }
  void TearDown() override {
    // Some tests leave the shared director at a scale of 2 or 1e-30, which would change every size
    // in points for the next one.
    CCDirector::sharedDirector()->setContentScaleFactor(1);
    // Without this, a sheet loaded by one test could still count as loaded in another.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    DirectorBindingTest::TearDown();
  }
};

TEST_F(AtlasFrameBindings, AtlasNodeCreationAndItsColourCopies) {
  // A fractional item width is accepted. The last argument is the number of quads to draw and is
  // kept as given: 3, not the number of cells in the image.
  run("atlas = CCAtlasNode:create(image, 4.9, 4, 3)");
  // Only the first entry names Case: the list's element type is deduced from it, and the bare
  // braces after it convert to that type.
  for (auto [expression, want] : {
           Case{"tolua.type(atlas)", "CCAtlasNode"},
           {"atlas:getQuadsToDraw()", "3"},
           {"atlas:getTexture():getPixelsWide()", "16"},
           {"atlas:getBlendFunc().src .. ' ' .. atlas:getBlendFunc().dst", "1 771"},
           {"atlas:isOpacityModifyRGB()", "true"},
           {"CCAtlasNode:create('/no/such.png', 4, 4, 1)", "nil"},
           {"CCAtlasNode:create(image, 0, 4, 1)", "nil"},
           {"CCAtlasNode:create(nil, 4, 4, 1)", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;

  // The copy is taken before the colour changes, so its red must still be 10 after the second
  // setColor.
  run("atlas:setOpacityModifyRGB(false) atlas:setColor(ccc3(10, 20, 30)) copy = atlas:getColor()");
  run("atlas:setColor(ccc3(40, 50, 60))");
  EXPECT_EQ(eval("tolua.type(copy) .. ' ' .. copy.r"), "ccColor3B 10") << "a copy, not a view";
  EXPECT_EQ(eval("atlas:getColor().g"), "50");
  run("plain = CCNode:create()");
  // The plain node's getColor gives a const ccColor3B, which does not pass for the non-const type
  // setColor takes. Self is argument 1, so the colour is argument 2.
  EXPECT_EQ(errorOf("atlas:setColor(plain:getColor())"),
            positioned(argumentError("setColor", 2, "const ccColor3B", "ccColor3B")));
  EXPECT_EQ(errorOf("CCAtlasNode.setColor(nil, ccc3(1, 1, 1))"), positioned("invalid 'self' in function 'setColor'"));
  // Opacity is kept in one byte, so 300 wraps to 300 - 256 = 44. The direct updateAtlasValues call
  // only has to run without an error.
  run("atlas:setOpacity(300) atlas:updateAtlasValues()");
  EXPECT_EQ(eval("atlas:getOpacity()"), "44");

  // An object from new is bare until an init call succeeds. A refused init, here with a nil
  // texture, leaves it fit for another try.
  run("made = CCAtlasNode:new()");
  EXPECT_EQ(eval("made:initWithTexture(nil, 4, 4, 1)"), "false");
  // The init's true lets "and" pass on the quad count, so one expression checks both; a failed
  // init would give false instead of 2.
  EXPECT_EQ(eval("made:initWithTexture(atlas:getTexture(), 8, 8, 2) and made:getQuadsToDraw()"), "2");
  EXPECT_EQ(eval("made:initWithTileFile(image, 8, 8, 5) and made:getQuadsToDraw()"), "5");
  // An object from new is released by delete, while one from new_local belongs to the garbage
  // collector, hence the forced collection once its last reference is gone.
  run("made:delete() local collected = CCAtlasNode:new_local() collected = nil collectgarbage('collect')");
  EXPECT_EQ(errorOf("CCAtlasNode:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
}

// Sizes in points divide by the content scale: the director keeps its scale
// when given one that is not positive, and an atlas whose texture would then
// hold more items than a count can keep (a scale near 0) is not made.
TEST_F(AtlasFrameBindings, ContentScalesThatBreakAtlasesAreRefused) {
  // A scale of 2 differs from the default, so a refused call that reset the scale to 1 would show.
  run("director = CCDirector:sharedDirector() director:setContentScaleFactor(2)");
  // 0 / 0 is NaN, which fails every ordered comparison and so would slip past a plain "scale <= 0"
  // test; -0.0 compares equal to 0.
  for (const char* scale : {"0", "-1", "0 / 0", "-0.0"}) {
    run(std::string("director:setContentScaleFactor(") + scale + ")");
    EXPECT_EQ(eval("director:getContentScaleFactor()"), "2") << scale;
    // At the kept scale the image is 8 x 4 points, room for two 4 x 4 items, so a label can still
    // be made.
    EXPECT_EQ(eval("tolua.type(CCLabelAtlas:create('12', image, 4, 4, 48))"), "CCLabelAtlas") << scale;
  }
  // This scale is positive, so the director takes it. The image is then 16 / 1e-30 = 1.6e31 points
  // wide, or 1.6e30 items of width 10, more than a 64-bit integer holds.
  run("director:setContentScaleFactor(1e-30)");
  for (const char* atlas : {"CCLabelAtlas:create('12', image, 10, 10, 48)", "CCAtlasNode:create(image, 4, 4, 3)"})
    EXPECT_EQ(eval(atlas), "nil") << atlas;
}

// An item wider than the 16 x 8 image holds no whole item across: every item
// would be cut from cell 0, so none is made. A taller item is made.
TEST_F(AtlasFrameBindings, ItemsWiderThanTheirImageAreRefused) {
  // The first two items fill the image exactly, the limit that must still pass; the others are 9
  // high on an image 8 high.
  for (const char* atlas : {"CCLabelAtlas:create('12', image, 16, 8, 48)", "CCAtlasNode:create(image, 16, 8, 3)",
                            "CCLabelAtlas:create('12', image, 8, 9, 48)", "CCAtlasNode:create(image, 4, 9, 3)"})
    EXPECT_NE(eval(atlas), "nil") << atlas;
  // One pixel past the limit: 16 / 17 gives no whole column.
  for (const char* atlas : {"CCLabelAtlas:create('12', image, 17, 8, 48)", "CCAtlasNode:create(image, 17, 4, 3)"})
    EXPECT_EQ(eval(atlas), "nil") << atlas;
  // The label's height follows the item's 9, not the image's 8.
  EXPECT_EQ(eval("CCLabelAtlas:create('12', image, 8, 9, 48):getContentSize().height"), "9");
  // At a content scale of 2 the image is 8 x 4 points.
  CCDirector::sharedDirector()->setContentScaleFactor(2);
  // Ten is under the 16 pixels but over the 8 points, so the width check must work in points.
  EXPECT_EQ(eval("CCLabelAtlas:create('12', image, 10, 4, 48)"), "nil");
  EXPECT_NE(eval("CCLabelAtlas:create('12', image, 8, 4, 48)"), "nil");
}

TEST_F(AtlasFrameBindings, SpriteFramesInPointsAndPixels) {
  // From here a point is two pixels, so a value read in the wrong unit is off by a factor of two.
  CCDirector::sharedDirector()->setContentScaleFactor(2);
  run("f = CCSpriteFrame:create(image, CCRect(0, 0, 10, 20))");
  for (auto [expression, want] : {
           Case{"f:getRectInPixels().size.width .. 'x' .. f:getRectInPixels().size.height", "20x40"},
           {"tostring(f:isRotated()) .. ' ' .. f:getOffset().x .. ' ' .. f:getOffsetInPixels().y", "false 0 0"},
           {"f:getOriginalSizeInPixels().width .. 'x' .. f:getOriginalSizeInPixels().height", "20x40"},
           {"f:getTexture():getPixelsWide()", "16"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The two original sizes are stored apart: setting the one in points leaves the 20 pixels from
  // creation.
  run("f:setOriginalSize(CCSize(5, 5))");
  EXPECT_EQ(eval("f:getOriginalSize().width .. ' ' .. f:getOriginalSizeInPixels().width"), "5 20");
  // The rectangle and the offset do convert: y 2 in points reads as 4 pixels, and the offset of 6
  // pixels reads as 3 points.
  run("f:setRect(CCRect(1, 2, 3, 4)) f:setOffsetInPixels(ccp(6, 8))");
  EXPECT_EQ(eval("f:getRectInPixels().origin.y .. ' ' .. f:getOffset().x"), "4 3");
  // The longer form takes pixels, unlike create above: width 4 becomes 2 points and offset 1
  // becomes 0.5.
  run("g = CCSpriteFrame:createWithTexture(f:getTexture(), CCRect(2, 2, 4, 4), true, ccp(1, 1), CCSize(8, 8))");
  EXPECT_EQ(eval("tostring(g:isRotated()) .. ' ' .. g:getRect().size.width .. ' ' .. g:getOffset().x"), "true 2 0.5");
  run("g:setTexture(nil)");
  EXPECT_EQ(eval("g:getTexture()"), "nil");
  EXPECT_EQ(errorOf("CCSpriteFrame:create(image)"), positioned(argumentError("create", 3, "[no object]", "CCRect")));
  EXPECT_EQ(errorOf("CCSpriteFrame.getRect(nil)"), positioned("invalid 'self' in function 'getRect'"));
}

// A sheet loads once until the cache forgets it.
TEST_F(AtlasFrameBindings, FrameCacheLoadsASheetOnce) {
  run("frames:addSpriteFramesWithFile(sheet)");
  EXPECT_EQ(eval("frames:spriteFrameByName('b.png'):getRect().origin.x"), "8");
  EXPECT_EQ(eval("frames:spriteFrameByName('c.png')"), "nil");
  // The 1 x 1 frame put under 'a.png' is a marker: loading the sheet again would bring back the
  // width of 8.
  run("frames:addSpriteFrame(CCSpriteFrame:create(image, CCRect(0, 0, 1, 1)), 'a.png') "
      "frames:addSpriteFramesWithFile(sheet)");
  EXPECT_EQ(eval("frames:spriteFrameByName('a.png'):getRect().size.width"), "1") << "not loaded again";
  // Removing all frames also forgets the sheet, so this load takes effect; it names the image by
  // path.
  run("frames:removeSpriteFrames() frames:addSpriteFramesWithFile(sheet, image)");
  EXPECT_EQ(eval("frames:spriteFrameByName('a.png'):getRect().size.width"), "8");
  // A nil name is accepted and does nothing.
  run("frames:removeSpriteFrameByName('a.png') frames:removeSpriteFrameByName(nil)");
  EXPECT_EQ(eval("frames:spriteFrameByName('a.png')"), "nil");
  // Forgetting the one sheet lets it load again, this time with a texture object instead of a
  // path.
  run("frames:removeSpriteFramesFromFile(sheet) frames:addSpriteFramesWithFile(sheet, "
      "CCTextureCache:sharedTextureCache():addImage(image))");
  EXPECT_EQ(eval("tolua.type(frames:spriteFrameByName('a.png'))"), "CCSpriteFrame");
  // The texture is fetched through 'a.png' but both frames share it, so 'b.png' goes too.
  run("frames:removeSpriteFramesFromTexture(frames:spriteFrameByName('a.png'):getTexture())");
  EXPECT_EQ(eval("frames:spriteFrameByName('b.png')"), "nil");
  EXPECT_EQ(errorOf("frames:addSpriteFramesWithFile(sheet, {})"),
            positioned(argumentError("addSpriteFramesWithFile", 3, "table", "string' or 'CCTexture2D")));
  // No frame is cached now, so the name is unknown; the call must still not raise.
  run("sprite = CCSprite:createWithSpriteFrameName('a.png')");
  // The old global refers to the purged cache, so the shared one is fetched anew before use.
  run("CCSpriteFrameCache:purgeSharedSpriteFrameCache() frames = CCSpriteFrameCache:sharedSpriteFrameCache()");
  EXPECT_EQ(eval("frames:spriteFrameByName('a.png')"), "nil");
}

// A script's look-up of a name no sheet brought answers nil and says the
// name, once; a sprite made from such a name keeps its own line.
TEST_F(AtlasFrameBindings, AnUnknownFrameNameIsSaid) {
  run("frames:addSpriteFramesWithFile(sheet)");
  // Capture starts after the sheet has loaded, which keeps any output of the load out of the
  // counts.
  CapturedStdout out;
  run("for i = 1, 2 do missing = frames:spriteFrameByName('runner_9.png') end\n"
      "found = frames:spriteFrameByName('b.png') sprite = CCSprite:createWithSpriteFrameName('runner_8.png')");
  // Read before the checks below, so nothing they print is counted.
  const std::string log = out.text();
  EXPECT_EQ(eval("tostring(missing) .. ' ' .. tolua.type(found) .. ' ' .. tostring(sprite)"), "nil CCSpriteFrame nil");
  EXPECT_EQ(occurrences(log, "CCSpriteFrameCache: no sprite frame named \"runner_9.png\""), 1) << log;
  // One cache line in all: neither the found name nor the sprite's look-up adds another.
  EXPECT_EQ(occurrences(log, "CCSpriteFrameCache:"), 1) << log;
  EXPECT_EQ(occurrences(log, "CCSprite: no sprite frame named \"runner_8.png\""), 1) << log;
}

}  // namespace
}  // namespace cocos2d::testing
