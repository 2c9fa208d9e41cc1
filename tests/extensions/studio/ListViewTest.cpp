/*
 * Checks how a ListView keeps its items, sizes its inner container and moves to a place in it.
 * Items pushed, inserted or removed change the list at once, while margins, gravity and container
 * size are brought up to date by refreshView(), by drawing, or by a jump or scroll that needs
 * them. The first tests read those results directly from the items' linear parameters and
 * positions. The later ones put the list into a scene, run frames, and check which items are
 * visible or which events a touch produces.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScrollingFixture.h"
#include "cocos2dx/base/CCArray.h"
#include "extensions/studio/gui/LayoutParameter.h"

namespace cocos2d::testing {
namespace {

using ui::ListView;
using ui::Widget;

ui::Layout* item(float width, float height) {
  ui::Layout* result = ui::Layout::create();
  result->setSize(CCSize(width, height));
  return result;
}

// Gives null if the widget has no linear parameter. The callers use the result unchecked, so the
// widget should be an item of a list.
ui::LinearLayoutParameter* parameterOf(Widget* widget) {
  return dynamic_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
}

class ListViewItems : public ScrollingScene {
 protected:
  ListView* list() {
    ListView* result = ListView::create();
    result->setDirection(ui::SCROLLVIEW_DIR_VERTICAL);
    result->setSize(CCSize(100, 100));
    return result;
  }
};

TEST_F(ListViewItems, MarginsAndItemHeightsSizeTheContainer) {
  ListView* view = list();
  view->setItemsMargin(10);
  for (int i = 0; i < 3; ++i) view->pushBackCustomItem(item(100, 50));
  view->refreshView();
  // Three heights and the two gaps between them: 3 * 50 + 2 * 10 = 170. Removing one item leaves 2
  // * 50 + 10 = 110, and a single item would give 50, which is raised to the view's 100.
  EXPECT_EQ(view->getInnerContainerSize().height, 170.0f);
  EXPECT_EQ(parameterOf(view->getItem(0))->getMargin().top, 0.0f) << "the first item has no top margin";
  EXPECT_EQ(parameterOf(view->getItem(2))->getMargin().top, 10.0f);
  // The z-order follows the index, so children sorted by it stay in list order.
  EXPECT_EQ(view->getItem(2)->getZOrder(), 2);

  view->removeLastItem();
  view->refreshView();
  EXPECT_EQ(view->getInnerContainerSize().height, 110.0f);
  view->removeItem(0);
  view->refreshView();
  EXPECT_EQ(view->getInnerContainerSize().height, 100.0f) << "never below the view";
}

TEST_F(ListViewItems, ContainerPlacesTheItemsTopDownWhenDrawn) {
  ListView* view = list();
  view->setItemsMargin(10);
  for (int i = 0; i < 3; ++i) view->pushBackCustomItem(item(40, 50));
  view->setGravity(ui::LISTVIEW_GRAVITY_RIGHT);
  // There is no refreshView() here: drawing alone has to apply the margin and the gravity and
  // place the items.
  view->visit();
  EXPECT_EQ(view->getInnerContainerSize().height, 170.0f);
  // From the top of the 170 high container, the first item's bottom is at 170 - 50 = 120; with a
  // gap of 10 the next ones are at 60 and 0. Right gravity gives x 100 - 40 = 60.
  EXPECT_FLOAT_EQ(view->getItem(0)->getPosition().y, 120.0f);
  EXPECT_FLOAT_EQ(view->getItem(2)->getPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(view->getItem(1)->getPosition().x, 60.0f) << "right gravity";
}

TEST_F(ListViewItems, GravityOfTheOtherAxisChangesNothing) {
  ListView* view = list();
  view->pushBackCustomItem(item(40, 50));
  // Top is a gravity for horizontal lists. In a vertical one the items keep the horizontal
  // centring they had, until a gravity for this axis is set.
  view->setGravity(ui::LISTVIEW_GRAVITY_TOP);
  view->refreshView();
  EXPECT_EQ(parameterOf(view->getItem(0))->getGravity(), ui::LINEAR_GRAVITY_CENTER_HORIZONTAL);
  view->setGravity(ui::LISTVIEW_GRAVITY_LEFT);
  view->refreshView();
  EXPECT_EQ(parameterOf(view->getItem(0))->getGravity(), ui::LINEAR_GRAVITY_LEFT);
}

TEST_F(ListViewItems, DefaultItemsNeedAModel) {
  ListView* view = list();
  // With no model set, both calls add nothing and do not fail.
  view->pushBackDefaultItem();
  view->insertDefaultItem(0);
  EXPECT_EQ(view->getItems()->count(), 0u);
  Widget* model = item(100, 30);
  model->setName("model");
  view->setItemModel(model);
  view->pushBackDefaultItem();
  view->insertDefaultItem(0);
  ASSERT_EQ(view->getItems()->count(), 2u);
  // The list adds copies of the model, not the model itself, and a copy carries the name over.
  EXPECT_NE(view->getItem(0), model);
  EXPECT_STREQ(view->getItem(1)->getName(), "model");
  view->insertDefaultItem(7);
  view->insertDefaultItem(-1);
  EXPECT_EQ(view->getItems()->count(), 2u) << "an index outside the list adds nothing";
}

TEST_F(ListViewItems, IndexOfANonItemIsMinusOne) {
  ListView* view = list();
  Widget* stray = item(10, 10);
  view->pushBackCustomItem(item(10, 10));
  view->pushBackCustomItem(item(10, 10));
  // A widget that was never added and a null pointer both give -1, and an index just outside
  // either end gives a null item.
  EXPECT_EQ(view->getIndex(stray), -1);
  EXPECT_EQ(view->getIndex(nullptr), -1);
  EXPECT_EQ(view->getIndex(view->getItem(1)), 1);
  EXPECT_EQ(view->getItem(2), nullptr);
  EXPECT_EQ(view->getItem(-1), nullptr);
  view->pushBackCustomItem(view->getItem(0));
  EXPECT_EQ(view->getItems()->count(), 2u) << "an item is listed once";
}

TEST_F(ListViewItems, OnlyVerticalAndHorizontalDirections) {
  ListView* view = list();
  view->setDirection(ui::SCROLLVIEW_DIR_BOTH);
  // The refused direction leaves both the direction and the layout type as they were; an accepted
  // one changes the two together.
  EXPECT_EQ(view->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
  EXPECT_EQ(view->getLayoutType(), ui::LAYOUT_LINEAR_VERTICAL);
  view->setDirection(ui::SCROLLVIEW_DIR_HORIZONTAL);
  EXPECT_EQ(view->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
  EXPECT_EQ(view->getLayoutType(), ui::LAYOUT_LINEAR_HORIZONTAL);
  view->setItemsMargin(5);
  view->pushBackCustomItem(item(60, 20));
  view->pushBackCustomItem(item(60, 20));
  view->refreshView();
  // Two widths and one gap: 60 + 5 + 60 = 125. In a horizontal list the gap is a left margin,
  // where a vertical list uses the top one.
  EXPECT_EQ(view->getInnerContainerSize().width, 125.0f);
  EXPECT_EQ(parameterOf(view->getItem(1))->getMargin().left, 5.0f);
}

TEST_F(ListViewItems, RemoveAllItemsTakesDirectChildrenToo) {
  ListView* view = list();
  view->pushBackCustomItem(item(10, 10));
  // addChild() makes the widget a child without listing it as an item, so the two counts differ
  // from here on until removeAllItems() clears both.
  view->addChild(item(10, 10));
  EXPECT_EQ(view->getChildrenCount(), 2u);
  view->removeAllItems();
  EXPECT_EQ(view->getChildrenCount(), 0u);
  EXPECT_EQ(view->getItems()->count(), 0u);
}

TEST_F(ListViewItems, CloneCopiesItemsAndSettings) {
  ListView* view = list();
  view->setItemsMargin(4);
  view->setGravity(ui::LISTVIEW_GRAVITY_LEFT);
  view->pushBackCustomItem(item(10, 10));
  view->addChild(item(10, 10));
  auto* copy = dynamic_cast<ListView*>(view->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getItems()->count(), 1u);
  // The source has two children but one item, and the copy is rebuilt from the items.
  EXPECT_EQ(copy->getChildrenCount(), 1u) << "children that are not items stay behind";
  EXPECT_EQ(copy->getItemsMargin(), 4.0f);
  EXPECT_EQ(copy->getGravity(), ui::LISTVIEW_GRAVITY_LEFT);
  EXPECT_EQ(copy->getDescription(), "ListView");
}

// The names of the items wholly inside the view, as they stand now: the
// container's place plus each item's.
std::string shownItems(ListView* view) {
  const float height = view->getSize().height;
  const float container = view->getInnerContainer()->getPosition().y;
  std::string shown;
  // The loop ends at the first index past the list, where getItem() returns null.
  for (int i = 0; Widget* item = view->getItem(i); ++i) {
    const float bottom = container + item->getBottomInParent();
    const float top = container + item->getTopInParent();
    // An item cut by an edge of the view does not count. The 0.01 allows for rounding when an item
    // lies exactly on an edge.
    if (bottom >= -0.01f && top <= height + 0.01f) shown += std::string(shown.empty() ? "" : " ") + item->getName();
  }
  return shown;
}

// A list 100 points high of items 20 points high: a jump or a scroll asked
// right after a push, an insertion or a removal, in the same call, goes to
// the items where they are about to be laid out, and shows them at once.
TEST_F(ListViewItems, AJumpOrScrollRightAfterAChangeGoesToTheItemsAsTheyWillBeLaidOut) {
  const auto named = [](const std::string& name) {
    ui::Layout* row = item(100, 20);
    row->setName(name.c_str());
    return row;
  };
  const auto pushTwenty = [&](ListView* view) {
    for (int i = 0; i < 20; ++i) view->pushBackCustomItem(named(std::to_string(i)));
  };
  const auto removeFirstTen = [](ListView* view) {
    // The remaining items move down one index after a removal, so taking index 0 ten times removes
    // the first ten.
    for (int i = 0; i < 10; ++i) view->removeItem(0);
  };
  const auto removeLastTen = [](ListView* view) {
    for (int i = 0; i < 10; ++i) view->removeLastItem();
  };
  struct Case {
    const char* what;
    bool twentyShownFirst;  // twenty items drawn, the list at its bottom, before the change
    std::function<void(ListView*)> change;
    std::function<void(ListView*)> move;
    bool scrolls;  // the move takes frames
    const char* shown;
  };
  // At the middle of 20 items the container is 400 high and moved down by (400 - 100) / 2 = 150,
  // so the view shows 150 to 250 of it. Item 8 spans 220 to 240 and item 11 spans 160 to 180;
  // items 7 and 12 are cut by the edges. With 10 items left the view shows 50 to 150 of 200, which
  // gives items 3 to 6.
  const Case cases[] = {
      {"20 pushed, jumpToBottom", false, pushTwenty, [](ListView* v) { v->jumpToBottom(); }, false, "15 16 17 18 19"},
      {"20 pushed, jumpToPercentVertical(50)", false, pushTwenty, [](ListView* v) { v->jumpToPercentVertical(50); },
       false, "8 9 10 11"},
      {"20 pushed, scrollToBottom", false, pushTwenty, [](ListView* v) { v->scrollToBottom(0.25f, false); }, true,
       "15 16 17 18 19"},
      {"the first 10 removed, jumpToTop", true, removeFirstTen, [](ListView* v) { v->jumpToTop(); }, false,
       "10 11 12 13 14"},
      {"the last 10 removed, jumpToPercentVertical(50)", true, removeLastTen,
       [](ListView* v) { v->jumpToPercentVertical(50); }, false, "3 4 5 6"},
      {"one inserted first, jumpToTop", true, [&](ListView* v) { v->insertCustomItem(named("new"), 0); },
       [](ListView* v) { v->jumpToTop(); }, false, "new 0 1 2 3"},
      {"5 inserted at the end, scrollToBottom", true,
       [&](ListView* v) {
         for (int i = 20; i < 25; ++i) v->insertCustomItem(named(std::to_string(i)), i);
       },
       [](ListView* v) { v->scrollToBottom(0.25f, true); }, true, "20 21 22 23 24"},
  };
  for (const Case& c : cases) {
    ListView* view = list();
    view->setInertiaScrollEnabled(false);
    group_->addWidget(view);
    if (c.twentyShownFirst) {
      // Drawing the list once and parking it at the bottom gives it a settled container and
      // position, so a jump that used those old values after the change would show the wrong
      // items.
      pushTwenty(view);
      RunLoop::main().runFrames(1);
      view->jumpToBottom();
      RunLoop::main().runFrames(1);
      ASSERT_EQ(shownItems(view), "15 16 17 18 19") << c.what;
    }
    c.change(view);
    c.move(view);
    // A jump has to be right before a frame has run. A scroll is still on its way at this point,
    // so it is checked after its frames.
    if (!c.scrolls) EXPECT_EQ(shownItems(view), c.shown) << c.what << ", at once";
    RunLoop::main().runFrames(c.scrolls ? 30 : 1);
    EXPECT_EQ(shownItems(view), c.shown) << c.what << ", drawn";
    // Takes this case's list out of the scene before the next one is added.
    group_->removeWidget(view);
  }
}

// Three items 64 x 20 in a vertical list filling the window, each with a
// button in its middle; the third item's button sits at window (32, 14)
// once the list has laid its items out from the top.
TEST_F(ScrollingScene, ButtonInTheThirdItemSelectsItAndReportsStartAndEnd) {
  ListView* view = ListView::create();
  view->setSize(CCSize(64, 64));
  view->setInertiaScrollEnabled(false);
  // The list and the buttons write to the same journal, so its text also shows the order in which
  // they report.
  view->addEventListenerListView(&journal_, listvieweventselector(ScrollJournal::onList));
  for (const char* name : {"b0", "b1", "b2"}) {
    ui::Layout* row = item(64, 20);
    row->addChild(probeButton(&journal_, name, 32, 10));
    view->pushBackCustomItem(row);
  }
  group_->addWidget(view);
  // One frame lays the items out before the touches arrive. They need 3 * 20 = 60, less than the
  // view, so the container stays 64 high and the third item's bottom is at 64 - 60 = 4.
  RunLoop::main().runFrames(1);
  ASSERT_EQ(view->getInnerContainerSize().height, 64.0f);
  EXPECT_FLOAT_EQ(view->getItem(2)->getPosition().y, 4.0f);

  // The touch's y counts from the top: 50 is window y 64 - 50 = 14, the middle of the third
  // button.
  play("0 began 0 32 50\n");
  EXPECT_EQ(view->getCurSelectedIndex(), 2);
  EXPECT_EQ(journal_.seen, "list0 b2:B ");
  play("0 moved 0 32 51\n1 moved 0 32 40\n");
  EXPECT_EQ(journal_.seen, "list0 b2:B b2:M b2:M ") << "moves send no selection";
  // The list reports ahead of the button both at the start and at the end, and the index chosen at
  // the start is not reported again for the moves between.
  play("0 ended 0 32 40\n");
  EXPECT_EQ(journal_.seen, "list0 b2:B b2:M b2:M list1 b2:C ");
}

}  // namespace
}  // namespace cocos2d::testing
