/*
 * Checks how menu items behave without drawing them: zooming, enabling, activation, child handling
 * and script listeners. The fixture gives each test its own autorelease pool and action manager,
 * so actions advance only when the test steps them. A receiver writes each callback to a journal
 * shared with the script engine's replies, which makes both the number of calls and their order
 * visible. An item must be entered through running() before its zoom can be stepped, and it leaves
 * again at the end of its test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/node/CCActionManager.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d {
namespace {

// Notes each activation, with the item's scale at that moment.
class Receiver : public CCObject {
 public:
  // Not owned. SetUp has to point it at the fixture's journal before any item is activated,
  // because clicked() uses it unchecked.
  std::vector<std::string>* journal = nullptr;
  void clicked(CCObject* sender) {
    // The sender is the activated item, which is a node. std::to_string writes six decimals, so
    // scale 1 becomes "native 1.000000"; the tests build their expected text the same way.
    journal->push_back("native " + std::to_string(static_cast<CCNode*>(sender)->getScale()));
  }
};

// A node that is not a label: it only has a colour and a size.
CCNode* colouredNode(const ccColor3B& color, const CCSize& size) {
  CCNode* node = CCNode::create();
  node->setColor(color);
  node->setContentSize(size);
  return node;
}

class MenuItems : public ::testing::Test {
 protected:
  void SetUp() override {
    // Objects made with create() belong to this pool and stay alive until TearDown pops it, so
    // tests can still look at nodes their item has let go of.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    manager_ = new CCActionManager();
    receiver_.journal = &journal_;
  }
  void TearDown() override {
    // The manager holds on to the targets of its actions, so it lets go of them before the pool is
    // popped.
    manager_->removeAllActions();
    manager_->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // A running item whose actions this test steps.
  template <typename Item>
  Item* running(Item* item) {
    // The manager is set before the item enters, so its zoom runs here and not in the shared one.
    // Without onEnter the actions would stay paused.
    item->setActionManager(manager_);
    item->onEnter();
    entered_.push_back(item);
    return item;
  }

  void step(float seconds) {
    // Advances in ticks of 0.01 s. The small slack keeps rounding in t from adding a tick, so 0.05
    // s makes exactly five.
    for (float t = 0; t < seconds - 1e-6f; t += 0.01f) manager_->update(0.01f);
  }

  std::vector<std::string> journal_;
  Receiver receiver_;
  CCActionManager* manager_ = nullptr;
  std::vector<CCNode*> entered_;
};

TEST_F(MenuItems, LabelZoomsToTheRememberedScaleNotTheCurrentOne) {
  CCMenuItemLabel* item = running(CCMenuItemLabel::create(colouredNode(ccc3(255, 0, 0), CCSize(30, 10))));
  EXPECT_FLOAT_EQ(item->getContentSize().width, 30);
  // The item is anchored at its centre, so it zooms about its middle.
  EXPECT_FLOAT_EQ(item->getAnchorPoint().x, 0.5f);

  item->selected();
  ASSERT_NE(item->getActionByTag(static_cast<int>(kZoomActionTag)), nullptr);
  step(0.15f);  // the manager's first step of an action is its start
  EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);

  item->unselected();
  // Short enough to catch the way back before it ends, which the two comparisons below confirm.
  step(0.05f);
  const float halfway = item->getScale();
  EXPECT_GT(halfway, 1.0f);
  EXPECT_LT(halfway, 1.2f);

  // Selected again mid-zoom: 1.2 × the remembered 1, not 1.2 × halfway.
  item->selected();
  step(0.15f);
  // Taking the current scale as the base would make repeated taps grow the item: from 1.1 the zoom
  // would end at 1.32.
  EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);
  item->onExit();
}

TEST_F(MenuItems, ActivatingDuringTheZoomSnapsBackBeforeTheCallback) {
  CCMenuItemLabel* item = running(
      CCMenuItemLabel::create(colouredNode(ccc3(1, 2, 3), CCSize(5, 5)), &receiver_, menu_selector(Receiver::clicked)));
  // Set before selected(), so 2 is the scale to remember and the zoom heads for 2.4.
  item->setScale(2.0f);
  item->selected();
  step(0.05f);
  item->activate();
  ASSERT_EQ(journal_.size(), 1u);
  // The receiver must already see 2, not a scale between 2 and 2.4, so the zoom is stopped and
  // undone before the call.
  EXPECT_EQ(journal_[0], "native " + std::to_string(2.0f));
  EXPECT_EQ(item->numberOfRunningActions(), 0u);
  item->onExit();
}

TEST_F(MenuItems, DisabledLabelGreysOutAndGetsItsColourBack) {
  CCNode* label = colouredNode(ccc3(255, 0, 0), CCSize(5, 5));
  CCMenuItemLabel* item = running(CCMenuItemLabel::create(label, &receiver_, menu_selector(Receiver::clicked)));
  item->setEnabled(false);
  EXPECT_TRUE(ccc3BEqual(label->getColor(), ccc3(126, 126, 126)));
  item->selected();
  EXPECT_EQ(item->numberOfRunningActions(), 0u) << "a disabled label item does not zoom";
  item->activate();
  EXPECT_TRUE(journal_.empty());
  item->setEnabled(true);
  EXPECT_TRUE(ccc3BEqual(label->getColor(), ccc3(255, 0, 0)));
  item->onExit();
}

TEST_F(MenuItems, LabelOfAnotherParentIsRefused) {
  CCNode* first = colouredNode(ccc3(1, 1, 1), CCSize(5, 6));
  CCMenuItemLabel* item = CCMenuItemLabel::create(first);
  CCNode* elsewhere = CCNode::create();
  CCNode* foreign = colouredNode(ccc3(2, 2, 2), CCSize(9, 9));
  elsewhere->addChild(foreign);
  item->setLabel(foreign);
  // The refusal comes before the old label is removed, so the item keeps the label it had.
  EXPECT_EQ(item->getLabel(), first);
  EXPECT_EQ(first->getParent(), item);

  CCNode* second = colouredNode(ccc3(3, 3, 3), CCSize(7, 8));
  item->setLabel(second);
  EXPECT_EQ(item->getLabel(), second);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_FLOAT_EQ(item->getContentSize().width, 7);
  // The label is anchored at its corner so that it fills the item, whose size it has just set.
  EXPECT_FLOAT_EQ(second->getAnchorPoint().x, 0);
}

TEST_F(MenuItems, SetStringOnANodeWithoutTextLeavesItAlone) {
  CCMenuItemLabel* item = CCMenuItemLabel::create(colouredNode(ccc3(1, 1, 1), CCSize(5, 6)));
  // The node cannot take text, so the call must neither fail nor change the item's size.
  item->setString("hello");
  EXPECT_FLOAT_EQ(item->getContentSize().width, 5);
}

TEST_F(MenuItems, SpriteItemShowsTheImageOfItsState) {
  struct Case {
    bool selectedImage, disabledImage, enabled, selected;
    const char* shown;  // "n", "s" or "d"
  };
  // The third and fifth cases lack the image for their state, so the normal one has to stay
  // visible.
  for (const Case& c :
       {Case{true, true, true, false, "n"}, Case{true, true, true, true, "s"}, Case{false, true, true, true, "n"},
        Case{true, true, false, false, "d"}, Case{true, false, false, false, "n"}}) {
    CCNode* normal = colouredNode(ccc3(1, 1, 1), CCSize(10, 12));
    CCNode* selected = c.selectedImage ? colouredNode(ccc3(2, 2, 2), CCSize(4, 4)) : nullptr;
    CCNode* disabled = c.disabledImage ? colouredNode(ccc3(3, 3, 3), CCSize(4, 4)) : nullptr;
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, selected, disabled);
    // The height is the normal image's 12, not the 4 of the other two.
    EXPECT_FLOAT_EQ(item->getContentSize().height, 12);
    EXPECT_EQ(item->getChildByTag(1), normal);
    item->setEnabled(c.enabled);
    if (c.selected) item->selected();
    // Collects a letter for each visible image, so showing two at once would give "ns" and fail as
    // well.
    const std::string shown = std::string(normal->isVisible() ? "n" : "") +
                              (selected != nullptr && selected->isVisible() ? "s" : "") +
                              (disabled != nullptr && disabled->isVisible() ? "d" : "");
    EXPECT_EQ(shown, c.shown) << c.selectedImage << c.disabledImage << c.enabled << c.selected;
    item->unselected();
    // This holds for the disabled cases too: unselected() brings the normal image back whatever
    // the enabled state.
    EXPECT_TRUE(normal->isVisible());
  }
}

TEST_F(MenuItems, SpriteItemRefusesImagesThatAlreadyHaveAParent) {
  CCNode* normal = colouredNode(ccc3(1, 1, 1), CCSize(10, 10));
  CCMenuItemSprite* item = CCMenuItemSprite::create(normal, nullptr, nullptr);
  // The node is already the item's child as its normal image, so both other slots turn it down.
  item->setSelectedImage(normal);
  item->setDisabledImage(normal);
  EXPECT_EQ(item->getSelectedImage(), nullptr);
  EXPECT_EQ(normal->getParent(), item);
  EXPECT_EQ(item->getChildrenCount(), 1u);

  // One node in two slots, or a node of another parent, would be kept without being a child.
  CCNode* shared = colouredNode(ccc3(2, 2, 2), CCSize(4, 4));
  item->setSelectedImage(shared);
  item->setDisabledImage(shared);
  EXPECT_EQ(item->getDisabledImage(), nullptr);
  CCNode* elsewhere = CCNode::create();
  CCNode* foreign = colouredNode(ccc3(3, 3, 3), CCSize(4, 4));
  elsewhere->addChild(foreign);
  item->setDisabledImage(foreign);
  EXPECT_EQ(item->getDisabledImage(), nullptr);
  // Emptying the slot also removes its node from the children, leaving only the normal image.
  item->setSelectedImage(nullptr);
  EXPECT_EQ(item->getChildrenCount(), 1u);
  EXPECT_EQ(shared->getParent(), nullptr);
}

TEST_F(MenuItems, ToggleCyclesThroughItsSubItemsAndTakesTheirSize) {
  CCMenuItem* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = CCMenuItem::create();
    items[i]->setContentSize(CCSize(10.0f * float(i + 1), 8));
  }
  CCMenuItemToggle* toggle = CCMenuItemToggle::create(items[0]);
  toggle->addSubItem(items[1]);
  toggle->addSubItem(items[2]);
  EXPECT_EQ(toggle->selectedItem(), items[0]);
  EXPECT_EQ(toggle->getChildByTag(static_cast<int>(kCurrentItemTag)), items[0]);
  toggle->setTarget(&receiver_, menu_selector(Receiver::clicked));

  // The index steps 1, 2 and then wraps to 0. Only the current sub-item is a child, so the
  // previous one has to be removed each time, and it sits at half its width: item 1 is 20 wide and
  // lies at x = 10.
  for (unsigned int expected : {1u, 2u, 0u}) {
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), expected);
    EXPECT_EQ(toggle->getChildByTag(static_cast<int>(kCurrentItemTag)), items[expected]);
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(toggle->getContentSize().width, 10.0f * float(expected + 1));
    EXPECT_FLOAT_EQ(items[expected]->getPosition().x, 5.0f * float(expected + 1));
  }
  EXPECT_EQ(journal_.size(), 3u);

  toggle->setEnabled(false);
  // Sub-item 0 is the one shown at this point, so disabling must also reach those that are not
  // children.
  EXPECT_FALSE(items[1]->isEnabled());
  toggle->activate();
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
  EXPECT_EQ(journal_.size(), 3u);

  // Three sub-items allow 0 to 2, so 3 is the first index out of range.
  toggle->setSelectedIndex(3);
  EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "an index past the sub-items is refused";
}

TEST_F(MenuItems, ToggleWithoutSubItemsAnswersNothing) {
  CCMenuItemToggle* toggle = CCMenuItemToggle::create();
  EXPECT_EQ(toggle->selectedItem(), nullptr);
  toggle->selected();
  toggle->unselected();
  // Stepping the index round a count of 0 would divide by zero, so an empty toggle needs its own
  // path.
  toggle->activate();
  toggle->setSelectedIndex(0);
  EXPECT_EQ(toggle->getChildrenCount(), 0u);

  CCArray* notItems = CCArray::create();
  notItems->addObject(CCNode::create());
  // The array holds a plain node rather than a menu item, and the toggle must not treat it as one.
  toggle->setSubItems(notItems);
  toggle->setSelectedIndex(0);
  EXPECT_EQ(toggle->selectedItem(), nullptr);
  EXPECT_EQ(toggle->getChildrenCount(), 0u);
}

TEST_F(MenuItems, NativeSelectorRunsBeforeTheScriptListeners) {
  ScopedRecordingScriptEngine engine;
  // The reply writes to the same journal as the receiver, which is what shows the order of native
  // and script calls.
  engine->reply = [this](const RecordedScriptCall& call) {
    if (call.operation == "dispatchMenuItemEvent") journal_.push_back("script");
    return 0;
  };
  CCMenuItem* item = CCMenuItem::create(&receiver_, menu_selector(Receiver::clicked));
  item->activate();
  EXPECT_EQ(journal_, std::vector<std::string>{"native " + std::to_string(1.0f)})
      << "without listeners the script engine is not asked";

  journal_.clear();
  item->addScriptEventListener(MENU_ITEM_CLICKED_EVENT, 7);
  item->activate();
  EXPECT_EQ(journal_, (std::vector<std::string>{"native " + std::to_string(1.0f), "script"}));
  ASSERT_EQ(engine->countOf("dispatchMenuItemEvent"), 1u);
  EXPECT_EQ(engine->callsOf("dispatchMenuItemEvent")[0].subject, item);

  journal_.clear();
  item->setEnabled(false);
  item->activate();
  EXPECT_TRUE(journal_.empty());
  // Removes the listener while the engine declared above still exists; the item itself lives on
  // until the pool is popped.
  item->removeAllScriptEventListeners();
}

TEST_F(MenuItems, RectIsTheBoxInTheParentSpace) {
  CCMenuItem* item = CCMenuItem::create();
  item->setContentSize(CCSize(20, 10));
  item->setPosition(CCPoint(100, 50));
  const CCRect box = item->rect();
  // The position is the item's centre, so the box starts at 100 - 20 / 2 = 90 and 50 - 10 / 2 =
  // 45.
  EXPECT_FLOAT_EQ(box.origin.x, 90);
  EXPECT_FLOAT_EQ(box.origin.y, 45);
  EXPECT_FLOAT_EQ(box.size.width, 20);
}

}  // namespace
}  // namespace cocos2d
