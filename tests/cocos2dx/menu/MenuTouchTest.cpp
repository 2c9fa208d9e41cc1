#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/HeadlessLuaScene.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {
namespace {

// The native handler notes its call in the same Lua string as the listeners,
// so that one string shows the order of both.
class NativeHandler : public CCObject {
 public:
  lua_State* L = nullptr;
  void clicked(CCObject* sender) {
    const std::string code = "seen = seen .. 'native:" + std::to_string(static_cast<CCNode*>(sender)->getTag()) + " '";
    luaL_dostring(L, code.c_str());
    lua_settop(L, 0);
  }
};

// A full-window node under the menu that notes the touches it is offered.
class Floor : public CCNode {
 public:
  int began = 0;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override {
    (void)touch;
    (void)event;
    ++began;
    return true;
  }
};

// Taps played through the headless 64 × 64 view onto a menu of two items:
// A covers x 6..26 and B x 38..58, both y 22..42 (view pixels, y downward).
class MenuTouch : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    HeadlessLuaScene::SetUp();
    if (HasFatalFailure()) return;
    run("seen = ''");
    native_.L = L_;
    scene_ = CCScene::create();
    floor_ = new Floor();
    floor_->init();
    floor_->autorelease();
    floor_->setContentSize(CCSize(64, 64));
    floor_->setTouchEnabled(true);
    scene_->addChild(floor_, 0);

    holder_ = CCNode::create();
    scene_->addChild(holder_, 1);
    a_ = item(1, -16);
    b_ = item(2, 16);
    menu_ = CCMenu::createWithItems(a_, b_, nullptr);
    holder_->addChild(menu_);
    director_->runWithScene(scene_);
    RunLoop::main().runFrames(2);
  }

  void TearDown() override {
    if (a_ != nullptr) a_->removeAllScriptEventListeners();
    if (b_ != nullptr) b_->removeAllScriptEventListeners();
    HeadlessLuaScene::TearDown();
  }

  CCMenuItem* item(int tag, float x) {
    CCMenuItem* result = CCMenuItem::create(&native_, menu_selector(NativeHandler::clicked));
    result->setTag(tag);
    result->setContentSize(CCSize(20, 20));
    result->setPosition(CCPoint(x, 0));
    int handler = 0;
    if (luaL_dostring(
            L_, "return function(tag, item) seen = seen .. 'script:' .. tag .. ':' .. tolua.type(item) .. ' ' end") ==
        0)
      handler = toluafix_store_function(L_, -1, 0);
    lua_settop(L_, 0);
    result->addScriptEventListener(MENU_ITEM_CLICKED_EVENT, handler);
    return result;
  }

 public:
  NativeHandler native_;
  CCScene* scene_ = nullptr;
  Floor* floor_ = nullptr;
  CCNode* holder_ = nullptr;
  CCMenu* menu_ = nullptr;
  CCMenuItem* a_ = nullptr;
  CCMenuItem* b_ = nullptr;
};

TEST_F(MenuTouch, TapRunsTheNativeSelectorThenTheScriptListenerOnce) {
  play("0 began 0 16 32\n1 ended 0 16 32\n");
  EXPECT_EQ(eval("seen"), "native:1 script:1:CCMenuItem ");
  EXPECT_EQ(floor_->began, 0) << "a touch on an item is swallowed";
  EXPECT_EQ(menu_->getState(), kMenuStateWaiting);
}

TEST_F(MenuTouch, DragFromOneItemOntoAnotherActivatesOnlyTheLast) {
  play("0 began 0 16 32\n1 moved 0 30 32\n2 moved 0 48 32\n3 ended 0 48 32\n");
  EXPECT_EQ(eval("seen"), "native:2 script:2:CCMenuItem ");

  run("seen = ''");
  play("0 began 0 16 32\n1 moved 0 32 5\n2 ended 0 32 5\n");
  EXPECT_EQ(eval("seen"), "") << "lifting off every item activates nothing";
}

TEST_F(MenuTouch, MissPassesTheTouchBelow) {
  play("0 began 0 32 5\n1 ended 0 32 5\n");
  EXPECT_EQ(eval("seen"), "");
  EXPECT_EQ(floor_->began, 1);
}

// The menu turns its swallow flag on or off as each touch begins, by whether
// the touch came down on an item: what the flag answers is what the last
// touch found, and a flag set by hand lasts until the next touch.
TEST_F(MenuTouch, TheSwallowFlagIsWhatTheLastTouchFound) {
  EXPECT_FALSE(menu_->isTouchSwallowEnabled()) << "before any touch";
  play("0 began 0 16 32\n");
  EXPECT_TRUE(menu_->isTouchSwallowEnabled()) << "during a tap on an item";
  play("0 ended 0 16 32\n");
  EXPECT_TRUE(menu_->isTouchSwallowEnabled()) << "after a tap on an item";
  EXPECT_EQ(floor_->began, 0);
  play("0 began 0 32 5\n1 ended 0 32 5\n");
  EXPECT_FALSE(menu_->isTouchSwallowEnabled()) << "after a tap beside the items";
  EXPECT_EQ(floor_->began, 1);

  menu_->setTouchSwallowEnabled(true);
  play("0 began 0 32 5\n1 ended 0 32 5\n");
  EXPECT_EQ(floor_->began, 2) << "a flag set by hand lasts until the next touch";
  menu_->setTouchSwallowEnabled(false);
  play("0 began 0 16 32\n1 ended 0 16 32\n");
  EXPECT_EQ(floor_->began, 2);
  EXPECT_EQ(eval("seen"), "native:1 script:1:CCMenuItem native:1 script:1:CCMenuItem ");
}

TEST_F(MenuTouch, DisabledMenuInvisibleParentAndDisabledItemRefuse) {
  struct Case {
    const char* what;
    void (*apply)(MenuTouch*, bool refuse);
  };
  const Case cases[] = {
      {"disabled menu", [](MenuTouch* t, bool refuse) { t->menu_->setEnabled(!refuse); }},
      {"invisible parent", [](MenuTouch* t, bool refuse) { t->holder_->setVisible(!refuse); }},
      {"disabled item", [](MenuTouch* t, bool refuse) { t->a_->setEnabled(!refuse); }},
      {"invisible item", [](MenuTouch* t, bool refuse) { t->a_->setVisible(!refuse); }},
  };
  for (const Case& c : cases) {
    run("seen = ''");
    floor_->began = 0;
    c.apply(this, true);
    play("0 began 0 16 32\n1 ended 0 16 32\n");
    EXPECT_EQ(eval("seen"), "") << c.what;
    c.apply(this, false);
  }
}

// The menu forgets a selected item that leaves it, however it leaves: the
// item is freed with its last holder before the touch ends.
TEST_F(MenuTouch, RemovingTheSelectedItemMidTouchActivatesNothing) {
  struct Case {
    const char* what;
    void (*remove)(MenuTouch*);
  };
  const Case cases[] = {
      {"removeChild", [](MenuTouch* t) { t->menu_->removeChild(t->a_, true); }},
      {"removeAllChildrenWithCleanup", [](MenuTouch* t) { t->menu_->removeAllChildrenWithCleanup(true); }},
  };
  for (const Case& c : cases) {
    // A menu of two new items that only the menu holds.
    holder_->removeAllChildrenWithCleanup(true);
    a_ = item(1, -16);
    b_ = item(2, 16);
    menu_ = CCMenu::createWithItems(a_, b_, nullptr);
    holder_->addChild(menu_);
    RunLoop::main().runFrames(2);
    InputScript script;
    ASSERT_TRUE(script.loadText("0 began 0 16 32\n3 ended 0 16 32\n"));
    InputScriptPlayer player(script, gl_->view());
    player.start(RunLoop::main());
    RunLoop::main().runFrames(2);
    EXPECT_EQ(menu_->getSelectedItem(), a_) << c.what;
    a_->removeAllScriptEventListeners();
    b_->removeAllScriptEventListeners();
    c.remove(this);
    a_ = b_ = nullptr;
    while (!player.finished()) RunLoop::main().runFrames(1);
    player.stop();
    EXPECT_EQ(eval("seen"), "") << c.what;
    EXPECT_EQ(menu_->getSelectedItem(), nullptr) << c.what;
  }
}

TEST_F(MenuTouch, CancelledTouchOrLeavingTheSceneUnselectsWithoutActivating) {
  play("0 began 0 16 32\n1 cancelled 0 16 32\n");
  EXPECT_EQ(eval("seen"), "");
  EXPECT_FALSE(a_->isSelected());
  EXPECT_EQ(menu_->getState(), kMenuStateWaiting);

  play("0 began 0 48 32\n");
  EXPECT_TRUE(b_->isSelected());
  menu_->onExit();
  EXPECT_FALSE(b_->isSelected());
  EXPECT_EQ(menu_->getSelectedItem(), nullptr);
  EXPECT_EQ(menu_->getState(), kMenuStateWaiting);
  menu_->onEnter();
  play("0 ended 0 48 32\n");
  EXPECT_EQ(eval("seen"), "") << "the touch that the menu forgot activates nothing";
}

TEST_F(MenuTouch, SecondTouchWhileTrackingIsRefused) {
  play("0 began 0 16 32\n1 began 1 48 32\n2 ended 1 48 32\n3 ended 0 16 32\n");
  EXPECT_EQ(eval("seen"), "native:1 script:1:CCMenuItem ");
}

}  // namespace
}  // namespace cocos2d::testing
