// Menus and menu items from Lua, over a headless view with the director.

#include <memory>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/platform/CCImage.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Drives menus and menu items from Lua and checks what scripts read back, with a few looks at the
// C++ object where Lua cannot show enough. The fixture puts up a 64 by 48 headless view with the
// director, then the Lua state, and writes two opaque images whose paths the scripts know as block
// and digits. The lifetime tests pop and push the autorelease pool between script calls, so that
// objects survive just by the references under test. Font defaults belong to the process, so the
// test that changes them sets them back.
class OpaqueImage : public CCImage {
 public:
  OpaqueImage(int width, int height) {
    // Four bytes per pixel, widened before multiplying so the product is not computed in int: 16
    // by 8 gives 512.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    auto* pixels = new unsigned char[bytes];
    // 255 in each byte makes every pixel white with full alpha.
    for (size_t i = 0; i < bytes; ++i) pixels[i] = 255;
    adoptPixels(pixels, width, height, false);
  }
};

class MenuBinding : public BindingTest {
 protected:
  // A failed ASSERT leaves SetUp at once, and the test body is then not run, so tests can rely on
  // the view and on both image files.
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    // The block's width of 16 comes back as the content width of an item built from it.
    OpaqueImage block(16, 8), map(60, 10);
    ASSERT_TRUE(block.saveToFile(folder_.path("block.png").c_str(), false));
    ASSERT_TRUE(map.saveToFile(folder_.path("digits.png").c_str(), false));
    run("block = '" + folder_.path("block.png") + "' digits = '" + folder_.path("digits.png") + "'");
  }

  // Resetting an empty gl_ does nothing, so this also works after a SetUp that stopped early.
  void TearDown() override {
    gl_.reset();
    BindingTest::TearDown();
  }

  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

TEST_F(MenuBinding, RectFollowsPositionAnchorAndSize) {
  run("item = CCMenuItem:create() item:setPosition(100, 50) item:setContentSize(CCSize(40, 20))");
  struct Case {
    const char* anchor;
    const char* rect;
  };
  // The origin is the position less anchor times size. For the anchor 0.5, 0.5 that is 100 - 0.5 *
  // 40 = 80 and 50 - 0.5 * 20 = 40; for 1, 0.25 it is 60 and 45.
  for (auto [anchor, want] : {Case{"0.5, 0.5", "80 40 40 20"}, {"0, 0", "100 50 40 20"}, {"1, 0.25", "60 45 40 20"}}) {
    run(std::string("item:setAnchorPoint(ccp(") + anchor + "))");
    // The inline function takes the rectangle once as r, which lets one expression read all four
    // numbers.
    EXPECT_EQ(eval("(function(r) return r.origin.x .. ' ' .. r.origin.y .. ' ' .. r.size.width .. ' ' .. "
                   "r.size.height end)(item:rect())"),
              want)
        << anchor;
  }
  // Writes into a returned rectangle and then asks again. The 60 expected next belongs to the last
  // anchor of the loop, 1, 0.25.
  run("r = item:rect() r.origin.x = 7");
  EXPECT_EQ(eval("item:rect().origin.x"), "60") << "the rectangle is a copy";
  EXPECT_EQ(eval("tolua.type(item:rect())"), "CCRect");
}

TEST_F(MenuBinding, ItemCreateFormsAndTheirErrors) {
  // An explicit nil for the selected image is accepted, while leaving that argument out is an
  // error, as the create(block) case below shows.
  run("empty = CCMenuItemImage:create() two = CCMenuItemImage:create(block, block) "
      "three = CCMenuItemImage:create(block, block, block) noSelected = CCMenuItemImage:create(block, nil)");
  EXPECT_EQ(eval("tolua.type(empty) .. ' ' .. tostring(empty:getNormalImage())"), "CCMenuItemImage nil");
  EXPECT_EQ(eval("two:getContentSize().width .. ' ' .. tostring(two:getDisabledImage())"), "16 nil");
  EXPECT_EQ(eval("tolua.type(three:getDisabledImage())"), "CCSprite");
  EXPECT_EQ(eval("tostring(noSelected:getSelectedImage())"), "nil") << "nil names no image";
  EXPECT_EQ(eval("tolua.type(noSelected:getNormalImage())"), "CCSprite");
  EXPECT_EQ(errorOf("CCMenuItemImage:create(block)"), positioned(argumentError("create", 3, "[no object]", "string")));

  run("label = CCLabelTTF:create('go', 'DejaVu Sans', 10) labelItem = CCMenuItemLabel:create(label)");
  // Comparing with == shows that the item hands back the very label it was given, and its width
  // shows that it takes its size from that label.
  EXPECT_EQ(eval("labelItem:getLabel() == label and labelItem:getContentSize().width == label:getContentSize().width"),
            "true");
  // A trailing nil still counts as an argument, so it is refused at index 4 rather than ignored.
  EXPECT_EQ(errorOf("CCMenuItemLabel:create(label, labelItem, nil)"),
            positioned(argumentError("create", 4, "nil", "value")));
  EXPECT_EQ(errorOf("CCMenuItemLabel:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  run("labelItem:setString('longer text') labelItem:setDisabledColor(ccc3(1, 2, 3))");
  EXPECT_EQ(eval("label:getString() .. ' ' .. labelItem:getDisabledColor().b"), "longer text 3");
  EXPECT_EQ(errorOf("labelItem:setString(nil)"), positioned(argumentError("setString", 2, "nil", "value")));

  run("normal = CCSprite:create(block) selected = CCSprite:create(block) "
      "spriteItem = CCMenuItemSprite:create(normal, selected)");
  // Both getters must return the same objects that went in, not copies.
  EXPECT_EQ(eval("spriteItem:getNormalImage() == normal and spriteItem:getSelectedImage() == selected"), "true");
  EXPECT_EQ(eval("tostring(spriteItem:getDisabledImage())"), "nil");
  EXPECT_EQ(errorOf("CCMenuItemSprite:create(normal)"),
            positioned(argumentError("create", 3, "[no object]", "CCNode")));
  EXPECT_EQ(errorOf("spriteItem:setNormalImage(nil)"), positioned(argumentError("setNormalImage", 2, "nil", "value")));

  // Cell sizes lose their fraction on the way in: 24.8 by 10.2 becomes 24 by 10, read below from
  // the C++ label.
  run("atlasItem = CCMenuItemAtlasFont:create('12', digits, 24.8, 10.2, 48)");
  // The comma expression pushes the global first and then yields -1, the index at which it now
  // lies. The pop on the next line undoes the push.
  auto* item = static_cast<CCMenuItemLabel*>(tolua_tousertype(L, (lua_getglobal(L, "atlasItem"), -1), nullptr));
  lua_pop(L, 1);
  ASSERT_NE(item, nullptr);
  // The dynamic cast checks the real C++ class of the label, apart from the type name Lua reports.
  auto* atlas = dynamic_cast<CCLabelAtlas*>(item->getLabel());
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getItemWidth(), 24u);
  EXPECT_EQ(atlas->getItemHeight(), 10u);
  EXPECT_EQ(eval("tolua.type(atlasItem) .. ' ' .. tolua.type(atlasItem:getLabel())"),
            "CCMenuItemAtlasFont CCLabelAtlas");
}

// A label item's zoom action may hold the last reference to it: selecting,
// unselecting or activating it stops that action, and the item lives to the
// end of the call (and on while a new zoom holds it).
TEST_F(MenuBinding, LabelItemsHeldOnlyByTheirZoomOutliveItsStop) {
  // The column gone is what tolua.isnull answers after the call. Selecting and unselecting start a
  // new zoom that keeps the item alive; activating starts none, so the item dies as the call ends.
  const struct {
    const char* call;
    const char* gone;
  } cases[] = {{"selected", "false"}, {"unselected", "false"}, {"activate", "true"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // The first selected() starts the zoom that will hold the item.
    run("item = CCMenuItemFont:create('x') item:selected()");
    // Drops the pool's reference, which leaves the running zoom as the item's holder.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    run(std::string("item:") + c.call + "()");
    EXPECT_EQ(eval("tolua.isnull(item)"), c.gone);
    // Items that survived are still held by their new zoom; stopping it lets them go before the
    // next case.
    run("if not tolua.isnull(item) then item:stopAllActions() end item = nil");
  }
}

// An item's images or label are its children, which the node calls let a
// script take away; the item holds them, so its next state change works on a
// detached node rather than a freed one, and a new part lets the old one go.
TEST_F(MenuBinding, PartsTakenOutOfAnItemStayAliveForIt) {
  struct Case {
    const char* make;
    const char* removal;
    const char* use;
  };
  // Each make script leaves two globals: item, and part, the piece that the removal script will
  // detach.
  const char* const sprite =
      "item = CCMenuItemSprite:create(CCSprite:create(block), CCSprite:create(block), "
      "CCSprite:create(block)) part = item:getNormalImage()";
  // Goes through the state changes that touch the images and ends by replacing the detached one,
  // which makes the item release its old part.
  const char* const spriteUse =
      "item:selected() item:unselected() item:setEnabled(false) item:setEnabled(true) "
      "item:setNormalImage(CCSprite:create(block))";
  const char* const label = "item = CCMenuItemFont:create('x') part = item:getLabel()";
  const char* const labelUse = "item:setEnabled(false) item:setEnabled(true) item:setString('yz') item:activate()";
  // The rows vary how the part is lost: by its own removal, by clearing the item's children, or by
  // removing one child by tag or by reference.
  const Case cases[] = {
      {sprite, "part:removeFromParentAndCleanup(true)", spriteUse},
      {sprite, "item:removeAllChildrenWithCleanup(true)", spriteUse},
      {sprite, "item:removeChildByTag(1, true)", spriteUse},
      {sprite, "item:removeChild(part, true)", "item:selected() item:setEnabled(false) item:setEnabled(true)"},
      {"item = CCMenuItemImage:create(block, block, block) part = item:getDisabledImage()",
       "part:removeFromParentAndCleanup(true)", "item:setEnabled(false) item:setDisabledImage(CCSprite:create(block))"},
      {label, "part:removeFromParentAndCleanup(true)", labelUse},
      {label, "item:removeAllChildrenWithCleanup(true)", labelUse},
      {"item = CCMenuItemAtlasFont:create('12', digits, 6, 10, 48) part = item:getLabel()", "item:removeAllChildren()",
       "item:setEnabled(false) item:setEnabled(true) item:setString('21')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.make) + " / " + c.removal);
    // The extra retain keeps the item itself alive when the pool is popped, so that just its part
    // is put at risk.
    run(std::string(c.make) + " item:retain()");
    // Clearing part takes away the script's own name for the detached piece.
    run(std::string(c.removal) + " part = nil");
    // Pool and collector are both emptied before the item is used, so no leftover reference can
    // hide a part that the item failed to hold.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    run("collectgarbage('collect')");
    EXPECT_EQ(errorOf(c.use), "<no error>");
    // Actions are stopped first because a zoom may hold the item too; the release then balances
    // the retain above.
    run("item:stopAllActions() item:release() item = nil collectgarbage('collect')");
  }
}

TEST_F(MenuBinding, FontItemDefaultsAreProcessWideAndNarrowed) {
  // Expects the defaults untouched, so any test in this process that changes them has to restore
  // them.
  EXPECT_EQ(eval("CCMenuItemFont:fontSize() .. ' ' .. CCMenuItemFont:fontName()"), "32 Marker Felt");
  run("first = CCMenuItemFont:create('one')");
  EXPECT_EQ(eval("first:fontSizeObj() .. ' ' .. first:fontNameObj()"), "32 Marker Felt");
  // The size 20.9 is cut to 20, not rounded to 21, and applies to items made from here on.
  run("CCMenuItemFont:setFontSize(20.9) CCMenuItemFont:setFontName('DejaVu Sans') second = "
      "CCMenuItemFont:create('two')");
  EXPECT_EQ(eval("CCMenuItemFont:fontSize() .. ' ' .. second:fontSizeObj() .. ' ' .. second:fontNameObj()"),
            "20 20 DejaVu Sans");
  EXPECT_EQ(eval("first:fontSizeObj()"), "32") << "items made before keep theirs";
  // A negative size ends up as 0, and both setters change this one item, not the defaults.
  run("second:setFontSizeObj(-3) second:setFontNameObj('DejaVu Serif')");
  EXPECT_EQ(eval("second:fontSizeObj() .. ' ' .. second:fontNameObj()"), "0 DejaVu Serif");
  EXPECT_EQ(errorOf("CCMenuItemFont:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  // Called with a dot and no arguments, the function misses even its class, hence index 1.
  EXPECT_EQ(errorOf("CCMenuItemFont.fontSize()"),
            positioned(argumentError("fontSize", 1, "[no object]", "CCMenuItemFont")));
  // Puts back the values that the first check of this test relies on.
  run("CCMenuItemFont:setFontSize(32) CCMenuItemFont:setFontName('Marker Felt')");
}

TEST_F(MenuBinding, ToggleSelectsATruncatedIndex) {
  // Of the three items, 1.7 is cut to index 1, the one labelled b.
  run("toggle = CCMenuItemToggle:create(CCMenuItemFont:create('a')) toggle:addSubItem(CCMenuItemFont:create('b')) "
      "toggle:addSubItem(CCMenuItemFont:create('c')) toggle:setSelectedIndex(1.7)");
  EXPECT_EQ(eval("toggle:getSelectedIndex() .. ' ' .. toggle:getSubItems():count()"), "1 3");
  EXPECT_EQ(eval("toggle:selectedItem():getLabel():getString() .. ' ' .. tolua.type(toggle:selectedItem())"),
            "b CCMenuItemFont");
  // Activating moves on by one, from 1 to 2.
  run("toggle:activate()");
  EXPECT_EQ(eval("toggle:getSelectedIndex()"), "2");
  run("toggle:setEnabled(false) toggle:activate()");
  EXPECT_EQ(eval("toggle:getSelectedIndex() .. ' ' .. tostring(toggle:isEnabled())"), "2 false")
      << "a disabled item does not move";
  // With three items the step wraps: after index 2 comes 0.
  run("toggle:setEnabled(true) toggle:activate()");
  EXPECT_EQ(eval("toggle:getSelectedIndex()"), "0");
  EXPECT_EQ(eval("CCMenuItemToggle:create():getSubItems():count()"), "0");
  EXPECT_EQ(errorOf("CCMenuItemToggle:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  EXPECT_EQ(errorOf("toggle:addSubItem(nil)"), positioned(argumentError("addSubItem", 2, "nil", "value")));
}

TEST_F(MenuBinding, MenusFromNothingAndTheirLayouts) {
  // Nil for the array or the item still gives a menu, without children and, for the array form, as
  // large as the 64 by 48 view.
  run("fromNil = CCMenu:createWithArray(nil) fromNoItem = CCMenu:createWithItem(nil)");
  EXPECT_EQ(eval("fromNil:getChildrenCount() .. ' ' .. fromNil:getContentSize().width .. 'x' .. "
                 "fromNil:getContentSize().height .. ' ' .. fromNoItem:getChildrenCount()"),
            "0 64x48 0");
  // This is a function body, not an expression; the wrapping below calls it at once, so each menu
  // gets its own items and the local stays private.
  const char* build =
      "local items = CCArray:create() "
      "for _, text in ipairs({'a', 'b', 'c'}) do items:addObject(CCMenuItemFont:create(text)) end "
      "return CCMenu:createWithArray(items)";
  run(std::string("plain = (function() ") + build + " end)() padded = (function() " + build + " end)()");
  // Equal positions in the loop show that the plain form uses a padding of 5.
  run("plain:alignItemsVertically() padded:alignItemsVerticallyWithPadding(5)");
  for (int i = 0; i < 3; ++i) {
    const std::string at = "objectAtIndex(" + std::to_string(i) + "):getPositionY()";
    EXPECT_EQ(eval("plain:getChildren():" + at + " == padded:getChildren():" + at), "true") << i;
  }
  run("plain:alignItemsHorizontally() padded:alignItemsHorizontallyWithPadding(5)");
  // Checking the last item is enough, as its place depends on the gaps before it.
  EXPECT_EQ(eval("plain:getChildren():objectAtIndex(2):getPositionX() == "
                 "padded:getChildren():objectAtIndex(2):getPositionX()"),
            "true");
  // The numbers are items per row and add up to the menu's three: two in the first row, one in the
  // second. Items 0 and 1 therefore share a height.
  run("columns = CCArray:create() columns:addObject(CCInteger:create(2)) columns:addObject(CCInteger:create(1)) "
      "plain:alignItemsInColumnsWithArray(columns)");
  EXPECT_EQ(eval("plain:getChildren():objectAtIndex(0):getPositionY() == "
                 "plain:getChildren():objectAtIndex(1):getPositionY()"),
            "true");
  EXPECT_EQ(errorOf("plain:alignItemsInRowsWithArray(nil)"),
            positioned(argumentError("alignItemsInRowsWithArray", 2, "nil", "value")));
  EXPECT_EQ(eval("tostring(plain:isEnabled())"), "true");
  // The opacity call is there just to run without an error; nothing below reads it back.
  run("plain:setEnabled(false) plain:setOpacityModifyRGB(true)");
  EXPECT_EQ(eval("tostring(plain:isEnabled())"), "false");
  EXPECT_EQ(eval("tolua.type(CCMenu:create()) .. ' ' .. tolua.type(CCMenu:createWithItem(CCMenuItem:create()))"),
            "CCMenu CCMenu");
}

}  // namespace
}  // namespace cocos2d::testing
