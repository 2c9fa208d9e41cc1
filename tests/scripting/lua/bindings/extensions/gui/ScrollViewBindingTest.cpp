// The Lua API of scroll views, table views and cells, through the real host.

#include <memory>
#include <string>

#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCTableView.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/HeadlessGL.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// Ten rows of 20 points.
struct TenRows : CCTableViewDataSource {
  CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override { return CCSize(50, 20); }
  CCTableViewCell* tableCellForIndex(CCTableView*, unsigned int) override { return CCTableViewCell::create(); }
  unsigned int numberOfCellsInTableView(CCTableView*) override { return 10; }
};

// Runs the tests on a 64 by 48 headless view with a director. Unlike a fixture with a ready
// object, it leaves each test to create the views it needs, from Lua or natively.
class ScrollViewBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
  }

  void TearDown() override {
    gl_.reset();
    BindingTest::TearDown();
  }

  // Drops what follows the first line of an error; a message of one line comes back whole, since
  // `substr` takes npos as its length.
  std::string errorHead(const std::string& code) {
    const std::string message = errorOf(code);
    return message.substr(0, message.find('\n'));
  }

  std::unique_ptr<HeadlessGL> gl_;
};

TEST_F(ScrollViewBinding, ConstantsAndClassTree) {
  // The joined text reads as -1, 0, 1 and 2.
  EXPECT_EQ(eval("kCCScrollViewDirectionNone .. kCCScrollViewDirectionHorizontal .. kCCScrollViewDirectionVertical "
                 ".. kCCScrollViewDirectionBoth"),
            "-1012");
  EXPECT_EQ(eval("kCCTableViewFillTopDown .. kCCTableViewFillBottomUp"), "01");
  EXPECT_EQ(eval("CCScrollView.kScrollViewScroll .. CCScrollView.kScrollViewZoom"), "01");
  // The joined text reads as 0, 5 and 8.
  EXPECT_EQ(eval("CCTableView.kTableViewScroll .. CCTableView.kTableCellWillRecycle .. "
                 "CCTableView.kNumberOfCellsInTableView"),
            "058");
  // Going through the metatable twice reaches the base class, so these three lines pin the direct
  // parent of each class.
  EXPECT_EQ(eval("getmetatable(getmetatable(CCScrollView)) == getmetatable(CCLayer)"), "true");
  EXPECT_EQ(eval("getmetatable(getmetatable(CCTableView)) == getmetatable(CCScrollView)"), "true");
  EXPECT_EQ(eval("getmetatable(getmetatable(CCTableViewCell)) == getmetatable(CCNode)"), "true");
}

TEST_F(ScrollViewBinding, CreateOverloadsAndTheLiveContentSize) {
  // A nil container is allowed together with a size: the view then makes a CCLayer of its own.
  // With no arguments the view is 200 by 200.
  run("plain = CCScrollView:create() sized = CCScrollView:create(CCSize(40, 30), nil)");
  EXPECT_EQ(eval("plain:getViewSize().width .. 'x' .. plain:getViewSize().height"), "200x200");
  EXPECT_EQ(eval("tolua.type(sized:getContainer()) .. ' ' .. sized:getViewSize().width"), "CCLayer 40");
  // A nil given as the only argument is not taken for the form without arguments.
  EXPECT_EQ(errorHead("CCScrollView:create(nil)"), positioned("error in function 'create'."));

  // The size is fetched before the content size changes, so reading 300x400 from it afterwards
  // shows that it refers to live data.
  run("size = sized:getContentSize() sized:setContentSize(CCSize(300, 400))");
  EXPECT_EQ(eval("size.width .. 'x' .. size.height"), "300x400") << "a view, not a copy";
  // Replacing the container and collecting garbage leaves `size` as the script's remaining tie to
  // the old layer, whose width must still read 300.
  run("sized:setContainer(CCLayer:create()) collectgarbage()");
  EXPECT_EQ(eval("size.width"), "300") << "the view keeps the old container alive";
  EXPECT_EQ(eval("sized:getContentSize().width ~= 300"), "true");
}

TEST_F(ScrollViewBinding, ZoomOverloads) {
  // The largest scale is raised to 4 so that the zooms to 2 and 3 are within range.
  run("v = CCScrollView:create(CCSize(40, 40)) v:setFmaxScale(4) v:setContentSize(CCSize(40, 40))");
  run("v:setZoomScale(2, nil)");
  EXPECT_EQ(eval("v:getZoomScale()"), "2") << "nil reads as false: at once";
  // No frame runs in this test, so an animated zoom has not moved the scale from 2 yet.
  run("v:setZoomScale(3, true)");
  EXPECT_EQ(eval("v:getZoomScale()"), "2") << "animated: later";
  run("v:setZoomScale(1.5)");
  EXPECT_EQ(eval("v:getZoomScale()"), "1.5");
  EXPECT_EQ(errorHead("v:setZoomScale('big')"), positioned("error in function 'setZoomScale'."));
  EXPECT_EQ(eval("v:getScriptHandler(CCScrollView.kScrollViewScroll)"), "0");
  EXPECT_EQ(errorHead("v:addChild(1, 2, 3)"), positioned("error in function 'addChild'."));
  // The forms are tried from one argument to three; the last one reports.
  EXPECT_EQ(errorOf("v:addChild(CCNode:create(), 1, 2, 3)"),
            positioned(argumentError("addChild", 5, "number", "[no object]")));
  // The 4 is the z order and the 9 the tag; the child is looked up in the container, which is
  // where the view puts it.
  run("v:addChild(CCNode:create(), 4, 9)");
  EXPECT_EQ(eval("v:getContainer():getChildByTag(9):getZOrder()"), "4");
  EXPECT_EQ(errorHead("CCScrollView.addChild(nil, CCNode:create())"),
            positioned("invalid 'self' in function 'addChild'"));
}

// A touch handler called by a script needs a touch: nil is an argument error.
TEST_F(ScrollViewBinding, TouchHandlersRefuseANilTouch) {
  // The name `table` hides Lua's own table library from later statements in this test.
  run("scroll = CCScrollView:create(CCSize(40, 30), nil) table = CCTableView:create(CCSize(40, 30))");
  for (const char* view : {"scroll", "table"}) {
    for (const char* handler : {"ccTouchBegan", "ccTouchMoved", "ccTouchEnded", "ccTouchCancelled"}) {
      // Argument 2 is the touch, as self is argument 1; it is refused before the nil event is
      // considered.
      EXPECT_EQ(errorOf(std::string(view) + ":" + handler + "(nil, nil)"),
                positioned(argumentError(handler, 2, "nil", "value")))
          << view;
    }
  }
}

TEST_F(ScrollViewBinding, CellIndicesAreUnsigned) {
  // The data source lives on the test's stack, so the table must not ask it anything after the
  // test returns.
  TenRows rows;
  CCTableView* table = CCTableView::create(&rows, CCSize(50, 60));
  table->setVerticalFillOrder(kCCTableViewFillTopDown);
  luaPushEngineObject(L, table, "CCTableView");
  lua_setglobal(L, "t");
  // An index of -1 is taken as 0 and finds the first cell. Wrapped round to a huge unsigned
  // number, it would find none.
  EXPECT_EQ(eval("t:cellAtIndex(-1) ~= nil and t:cellAtIndex(-1) == t:cellAtIndex(0)"), "true");
  EXPECT_EQ(eval("t:cellAtIndex(0):getIdx() .. ' ' .. tolua.type(t:cellAtIndex(1))"), "0 CCTableViewCell");
  EXPECT_EQ(eval("t:getVerticalFillOrder()"), "0");
  // The view is 60 high and the rows 20, so row 9 is far out of sight and has no cell.
  EXPECT_EQ(eval("t:cellAtIndex(9)"), "nil");
  EXPECT_EQ(eval("tolua.type(t:dequeueCell())"), "CCTableViewCell") << "the bottom-up cells went free on the change";
}

TEST_F(ScrollViewBinding, UninitialisedViewsRefuseEveryCallButTheInitialiser) {
  // `new` alone allocates the views without initialising them, the state in which the calls below
  // must be refused with an error naming the method and the class.
  run("t = CCTableView:new() s = CCScrollView:new()");
  EXPECT_EQ(errorHead("t:reloadData()"),
            positioned("'reloadData' needs an initialised CCTableView: call initWithViewSize first"));
  EXPECT_EQ(errorHead("t:cellAtIndex(0)"),
            positioned("'cellAtIndex' needs an initialised CCTableView: call initWithViewSize first"));
  EXPECT_EQ(errorHead("s:getContentSize()"),
            positioned("'getContentSize' needs an initialised CCScrollView: call initWithViewSize first"));
  EXPECT_EQ(errorHead("t:setContentOffset(CCPoint(0, 0))"),
            positioned("'setContentOffset' needs an initialised CCTableView: call initWithViewSize first"));
  // The initialiser gets past that refusal and checks its own argument, so a nil size gives the
  // ordinary argument error.
  EXPECT_EQ(errorHead("t:initWithViewSize(nil)"), positioned("error in function 'initWithViewSize'."));
  EXPECT_EQ(eval("t:initWithViewSize(CCSize(30, 30)) and s:init()"), "true");
  run("t:reloadData()");
  // The plain `init` gives the scroll view its 200 wide default, and a table without a data source
  // has content of height 0.
  EXPECT_EQ(eval("s:getViewSize().width .. ' ' .. t:getContentSize().height"), "200 0");
  run("t:delete() s:delete()");
}

TEST_F(ScrollViewBinding, DeleteGivesBackOnlyTheScriptsReference) {
  CCScene* scene = CCScene::create();
  luaPushEngineObject(L, scene, "CCScene");
  lua_setglobal(L, "scene");
  // `new` leaves one reference with the script and `addChild` adds the scene's; `delete` gives
  // back the first, so 2 - 1 leaves a count of 1.
  run("v = CCScrollView:new() v:init() scene:addChild(v) v:delete()");
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  // The dynamic cast confirms that the child is still a whole scroll view before its count and
  // size are read.
  auto* view = dynamic_cast<CCScrollView*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0)));
  ASSERT_NE(view, nullptr) << "the scene still holds a live view";
  EXPECT_EQ(view->retainCount(), 1u);
  EXPECT_TRUE(view->getViewSize().equals(CCSize(200, 200)));
  // An object from `new_local` is left to the garbage collector instead of `delete`, here without
  // ever having been initialised.
  run("local local_view = CCTableView:new_local() local_view = nil collectgarbage()");
}

}  // namespace
}  // namespace cocos2d::testing
