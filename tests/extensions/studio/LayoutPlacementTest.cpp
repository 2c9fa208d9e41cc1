/*
 * Builds small widget trees, places them with doLayout() and compares the resulting positions with
 * hand-worked numbers for linear, absolute and relative layouts. A test makes a parent of one
 * layout type and adds children through it, which gives them the layout parameter whose gravity,
 * align or margins the test then adjusts before placing. The origin is at the bottom left with y
 * upwards, and a position is that of the anchor point, so an expected value is a box edge plus
 * anchor times size, moved by margins. Further tests cover references that cannot be resolved and
 * the dirty mark that decides whether placing runs.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"

namespace cocos2d::ui {
namespace {

class Placement : public ::testing::Test {
 protected:
  // Widgets come from create() autoreleased, so this pool has to be pushed before the first one is
  // made; popping it in TearDown releases a tree that nothing else retains.
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }

  static Layout* layout(LayoutType type, float width, float height) {
    Layout* result = Layout::create();
    result->setSize(CCSize(width, height));
    result->setLayoutType(type);
    return result;
  }

  // The parent's addChild does two jobs: it keeps the widget alive and hands it the parameter that
  // linear() and relative() fetch, so those helpers must come after this one.
  static Widget* child(Layout* parent, float width, float height, const CCPoint& anchor) {
    Widget* widget = Widget::create();
    // While a widget adapts to its content it does not follow a size set by hand, so this goes
    // before setSize.
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(width, height));
    widget->setAnchorPoint(anchor);
    parent->addChild(widget);
    return widget;
  }

  // The cast is unchecked and a missing parameter stays null, so call this just for children that
  // a linear layout has handed a parameter.
  static LinearLayoutParameter* linear(Widget* widget) {
    return static_cast<LinearLayoutParameter*>(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
  }
  static RelativeLayoutParameter* relative(Widget* widget) {
    return static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
  }
};

// The do/while wrapper makes the two checks one statement, so the macro also works as the body of
// an if. The widget argument is evaluated twice and must have no side effects.
#define EXPECT_AT(widget, wantX, wantY)                \
  do {                                                 \
    EXPECT_FLOAT_EQ((widget)->getPosition().x, wantX); \
    EXPECT_FLOAT_EQ((widget)->getPosition().y, wantY); \
  } while (0)

TEST_F(Placement, VerticalColumnFromTheTop) {
  Layout* column = layout(LAYOUT_LINEAR_VERTICAL, 100, 100);
  Widget* first = child(column, 40, 20, CCPoint(0.5f, 0.5f));
  Widget* second = child(column, 40, 20, CCPoint(0.5f, 0.5f));
  EXPECT_TRUE(column->isLayoutDirty());
  column->doLayout();
  EXPECT_FALSE(column->isLayoutDirty());
  // The first box spans y 80 to 100, so its middle anchor is at 90; the second follows directly
  // below at 60 to 80, giving 70. With no gravity set the boxes sit at the left, where half of 40
  // gives x 20.
  EXPECT_AT(first, 20, 90);
  EXPECT_AT(second, 20, 70);
}

TEST_F(Placement, VerticalGravityAndMargins) {
  struct Case {
    LinearGravity gravity;
    float wantX;
  };
  // The anchor adds 0.2 * 20 = 4 to the left edge. Centred, the left edge is 50 - 10 = 40, so x is
  // 44 + 2 = 46; at the right it is 80, so x is 84 + 2 = 86. The left margin is added under each
  // of these gravities, and the right margin is 0 here.
  for (auto [gravity, wantX] :
       {Case{LINEAR_GRAVITY_NONE, 4 + 2}, Case{LINEAR_GRAVITY_LEFT, 4 + 2},
        Case{LINEAR_GRAVITY_CENTER_HORIZONTAL, 50 - 6 + 2}, Case{LINEAR_GRAVITY_RIGHT, 100 - 16 + 2}}) {
    Layout* column = layout(LAYOUT_LINEAR_VERTICAL, 100, 100);
    Widget* first = child(column, 20, 10, CCPoint(0.2f, 0.0f));
    Widget* second = child(column, 20, 10, CCPoint(0.2f, 0.0f));
    linear(first)->setGravity(gravity);
    linear(first)->setMargin(Margin(2, 3, 0, 5));
    column->doLayout();
    EXPECT_FLOAT_EQ(first->getPosition().x, wantX) << gravity;
    // The top margin lowers the first box to 87; the second box then starts 5 below that and is 10
    // high, so its bottom is at 72.
    EXPECT_FLOAT_EQ(first->getPosition().y, 100 - 10 - 3) << gravity;
    EXPECT_FLOAT_EQ(second->getPosition().y, 87 - 5 - 10) << "the bottom margin pushes the next one down";
  }
}

TEST_F(Placement, HorizontalRowFromTheLeft) {
  struct Case {
    LinearGravity gravity;
    float wantY;
  };
  const Margin m(2, 3, 4, 5);
  // The top margin 3 is taken off under each of these gravities, even at the bottom, where y
  // becomes -3; the bottom margin 5 has no effect across the row. Centred, y is 50 - 10 - 3 = 37.
  for (auto [gravity, wantY] :
       {Case{LINEAR_GRAVITY_NONE, 100 - 20 - 3}, Case{LINEAR_GRAVITY_TOP, 100 - 20 - 3},
        Case{LINEAR_GRAVITY_BOTTOM, 0 - 3}, Case{LINEAR_GRAVITY_CENTER_VERTICAL, 50 - 10 - 3}}) {
    Layout* row = layout(LAYOUT_LINEAR_HORIZONTAL, 100, 100);
    Widget* first = child(row, 30, 20, CCPoint(0, 0));
    Widget* second = child(row, 30, 20, CCPoint(0, 0));
    linear(first)->setGravity(gravity);
    linear(first)->setMargin(m);
    row->doLayout();
    EXPECT_FLOAT_EQ(first->getPosition().x, 2) << gravity;
    EXPECT_FLOAT_EQ(first->getPosition().y, wantY) << gravity;
    // Along the row both side margins count: left 2, width 30 and right 4 put the second child at
    // 36.
    EXPECT_FLOAT_EQ(second->getPosition().x, 2 + 30 + 4);
  }
}

TEST_F(Placement, ChildWithoutTheParameterKeepsItsPlaceAndTheColumnGoesOn) {
  Layout* column = layout(LAYOUT_LINEAR_VERTICAL, 100, 100);
  Widget* first = child(column, 20, 20, CCPoint(0, 0));
  // The widget base's own addChild hands out no parameter.
  Widget* bare = Widget::create();
  bare->setPosition(CCPoint(55, 55));
  // The qualified call bypasses the layout's own addChild, which is the way to get a child with no
  // linear parameter into the column.
  column->Widget::addChild(bare, 0, -1);
  Widget* third = child(column, 20, 20, CCPoint(0, 0));
  column->doLayout();
  EXPECT_AT(first, 0, 80);
  EXPECT_AT(bare, 55, 55);
  // The bare child takes up no room: the third one lands directly under the first, at 80 - 20 =
  // 60.
  EXPECT_AT(third, 0, 60);
}

TEST_F(Placement, AbsoluteLayoutPlacesNothing) {
  Layout* free = layout(LAYOUT_ABSOLUTE, 100, 100);
  Widget* widget = child(free, 10, 10, CCPoint(0, 0));
  widget->setPosition(CCPoint(33, 44));
  free->doLayout();
  EXPECT_AT(widget, 33, 44);
  EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
}

TEST_F(Placement, RelativeToTheParentWithMargins) {
  struct Case {
    RelativeAlign align;
    float x, y;
  };
  // Layout (100, 80); child (20, 10) anchored at (0, 0); margin (1, 2, 3, 4).
  const Case cases[] = {
      {RELATIVE_ALIGN_NONE, 0 + 1, 70 - 2},
      {RELATIVE_ALIGN_PARENT_TOP_LEFT, 0 + 1, 70 - 2},
      {RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL, 40, 70 - 2},
      {RELATIVE_ALIGN_PARENT_TOP_RIGHT, 80 - 3, 70 - 2},
      {RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL, 0 + 1, 35},
      {RELATIVE_CENTER_IN_PARENT, 40, 35},
      {RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL, 80 - 3, 35},
      {RELATIVE_ALIGN_PARENT_LEFT_BOTTOM, 0 + 1, 0 + 4},
      {RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL, 40, 0 + 4},
      {RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM, 80 - 3, 0 + 4},
      {static_cast<RelativeAlign>(40), 0, 0},
  };
  for (const Case& c : cases) {
    Layout* parent = layout(LAYOUT_RELATIVE, 100, 80);
    Widget* widget = child(parent, 20, 10, CCPoint(0, 0));
    relative(widget)->setAlign(c.align);
    relative(widget)->setMargin(Margin(1, 2, 3, 4));
    parent->doLayout();
    EXPECT_FLOAT_EQ(widget->getPosition().x, c.x) << c.align;
    EXPECT_FLOAT_EQ(widget->getPosition().y, c.y) << c.align;
  }
}

TEST_F(Placement, RelativeToASiblingWithMargins) {
  struct Case {
    RelativeAlign align;
    float x, y;
  };
  // Sibling box x 40..60, y 30..50; child (10, 6) anchored at (0.5, 0.5); margin (1, 2, 3, 4).
  const Case cases[] = {
      {RELATIVE_LOCATION_ABOVE_LEFTALIGN, 45 + 1, 53 + 4},
      {RELATIVE_LOCATION_ABOVE_CENTER, 50, 53 + 4},
      {RELATIVE_LOCATION_ABOVE_RIGHTALIGN, 55 - 3, 53 + 4},
      {RELATIVE_LOCATION_LEFT_OF_TOPALIGN, 35 - 3, 47 - 2},
      {RELATIVE_LOCATION_LEFT_OF_CENTER, 35 - 3, 40},
      {RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN, 35 - 3, 33 + 4},
      {RELATIVE_LOCATION_RIGHT_OF_TOPALIGN, 65 + 1, 47 - 2},
      {RELATIVE_LOCATION_RIGHT_OF_CENTER, 65 + 1, 40},
      {RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN, 65 + 1, 33 + 4},
      {RELATIVE_LOCATION_BELOW_LEFTALIGN, 45 + 1, 27 - 2},
      {RELATIVE_LOCATION_BELOW_CENTER, 50, 27 - 2},
      {RELATIVE_LOCATION_BELOW_RIGHTALIGN, 55 - 3, 27 - 2},
  };
  for (const Case& c : cases) {
    Layout* parent = layout(LAYOUT_RELATIVE, 100, 80);
    // Added after the child, so the child waits one pass for it.
    Widget* widget = child(parent, 10, 6, CCPoint(0.5f, 0.5f));
    Widget* sibling = child(parent, 20, 20, CCPoint(0, 0));
    relative(sibling)->setRelativeName("anchor");
    relative(sibling)->setAlign(RELATIVE_ALIGN_PARENT_LEFT_BOTTOM);
    // Left margin 40 and bottom margin 30 from the bottom left corner give the sibling box named
    // in the table above.
    relative(sibling)->setMargin(Margin(40, 0, 0, 30));
    relative(widget)->setAlign(c.align);
    relative(widget)->setRelativeToWidgetName("anchor");
    relative(widget)->setMargin(Margin(1, 2, 3, 4));
    parent->doLayout();
    EXPECT_AT(sibling, 40, 30);
    EXPECT_FLOAT_EQ(widget->getPosition().x, c.x) << c.align;
    EXPECT_FLOAT_EQ(widget->getPosition().y, c.y) << c.align;
  }
}

TEST_F(Placement, UnknownSiblingGoesToTheOriginPlusMargin) {
  Layout* parent = layout(LAYOUT_RELATIVE, 100, 80);
  Widget* widget = child(parent, 10, 10, CCPoint(0, 0));
  relative(widget)->setAlign(RELATIVE_LOCATION_ABOVE_LEFTALIGN);
  relative(widget)->setRelativeToWidgetName("nobody");
  relative(widget)->setMargin(Margin(1, 2, 3, 4));
  parent->doLayout();
  // With nobody to refer to, the align still picks the margins: left 1 and bottom 4.
  EXPECT_AT(widget, 1, 4);
}

TEST_F(Placement, CyclesAndSelfReferencesEnd) {
  Layout* parent = layout(LAYOUT_RELATIVE, 100, 80);
  Widget* a = child(parent, 10, 10, CCPoint(0, 0));
  Widget* b = child(parent, 10, 10, CCPoint(0, 0));
  Widget* self = child(parent, 10, 10, CCPoint(0, 0));
  Widget* free = child(parent, 10, 10, CCPoint(0, 0));
  relative(a)->setRelativeName("a");
  relative(a)->setRelativeToWidgetName("b");
  relative(a)->setAlign(RELATIVE_LOCATION_BELOW_LEFTALIGN);
  relative(b)->setRelativeName("b");
  relative(b)->setRelativeToWidgetName("a");
  relative(b)->setAlign(RELATIVE_LOCATION_ABOVE_LEFTALIGN);
  relative(b)->setMargin(Margin(1, 2, 3, 4));
  relative(self)->setRelativeName("self");
  relative(self)->setRelativeToWidgetName("self");
  relative(self)->setAlign(RELATIVE_LOCATION_RIGHT_OF_CENTER);
  relative(free)->setAlign(RELATIVE_ALIGN_PARENT_TOP_RIGHT);
  // The two children waiting for each other and the one waiting for itself must not keep
  // doLayout() looping. They end at the origin plus the margins of their align, marked as laid
  // out, and the unrelated child is still placed at 100 - 10 and 80 - 10.
  parent->doLayout();
  EXPECT_AT(free, 90, 70);
  EXPECT_AT(a, 0, 0);
  EXPECT_AT(b, 1, 4);
  EXPECT_AT(self, 0, 0);
  EXPECT_TRUE(relative(a)->isLaidOut());
  EXPECT_TRUE(relative(self)->isLaidOut());
}

TEST_F(Placement, ChangesBetweenFramesCostOnePlacement) {
  Layout* column = layout(LAYOUT_LINEAR_VERTICAL, 100, 100);
  Widget* widget = child(column, 10, 10, CCPoint(0, 0));
  column->doLayout();
  widget->setPosition(CCPoint(3, 3));
  // Moving the child does not mark the layout dirty, so this second call places nothing and (3, 3)
  // stays.
  column->doLayout();
  EXPECT_AT(widget, 3, 3);
  column->requestDoLayout();
  // After an explicit request the placement happens inside sortAllChildren(), with no direct
  // doLayout() call, and puts the child back at 100 - 10 = 90.
  column->sortAllChildren();
  EXPECT_AT(widget, 0, 90);
}

}  // namespace
}  // namespace cocos2d::ui
