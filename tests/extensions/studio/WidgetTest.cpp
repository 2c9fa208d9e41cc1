/*
 * Checks the widget tree by calling widgets directly, with no view, scene or touch dispatch.
 * Widgets come from create() and are held through raw pointers, which stay good because the
 * fixture's pool keeps the objects until the test ends. The tests cover how sizes and positions
 * relate to the parent, what counts as a widget child, how layout parameters are kept, and what a
 * clone takes over. Where a test needs a running widget it calls onEnter() itself and pairs it
 * with onExit().
 */
#include <gtest/gtest.h>

#include <memory>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/UIHelper.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {
namespace {

// Each test runs inside its own autorelease pool, drained at the end. No GL
// here: nothing that draws (colour layers, stencils) is made.
class WidgetBase : public ::testing::Test {
 protected:
  // Objects from create() land in this pool, so a child or node taken out of its parent during a
  // test can still be examined afterwards.
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }

  // A widget whose size is its custom size, as the leaf widgets give theirs.
  static Widget* sized(float width, float height) {
    Widget* widget = Widget::create();
    // A plain Widget starts with this flag set, as ConstructionDefaults shows; while it is set,
    // the widget does not go by its custom size.
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(width, height));
    return widget;
  }

  static Layout* parentOf(float width, float height) {
    // No flag to clear here: a Layout starts out using its custom size.
    Layout* parent = Layout::create();
    parent->setSize(CCSize(width, height));
    return parent;
  }
};

using WidgetTree = WidgetBase;

TEST_F(WidgetTree, ConstructionDefaults) {
  Widget* widget = Widget::create();
  EXPECT_TRUE(widget->isEnabled());
  EXPECT_TRUE(widget->isBright());
  EXPECT_FALSE(widget->isTouchEnabled());
  EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
  EXPECT_STREQ(widget->getName(), "default");
  EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
  EXPECT_EQ(widget->getAnchorPoint().x, 0.5f);
  EXPECT_EQ(widget->getWidgetType(), WidgetTypeWidget);
  EXPECT_EQ(widget->getDescription(), "Widget");

  Layout* layout = Layout::create();
  EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
  EXPECT_EQ(layout->getAnchorPoint().x, 0.0f);
  EXPECT_EQ(layout->getWidgetType(), WidgetTypeContainer);
  EXPECT_EQ(layout->getDescription(), "Layout");
}

TEST_F(WidgetTree, UpdateSizeAndPositionAgainstTheParent) {
  struct Case {
    const char* what;
    SizeType sizeType;
    PositionType positionType;
    CCSize parent;
    CCSize wantSize;
    CCPoint wantSizePercent;
    CCPoint wantPosition;
    CCPoint wantPositionPercent;
  };
  // Each widget: custom size (50, 20), size percent (0.5, 0.25), position (40, 10), position percent (0.1, 0.2).
  const Case cases[] = {
      {"absolute", SIZE_ABSOLUTE, POSITION_ABSOLUTE, {200, 100}, {50, 20}, {0.25f, 0.2f}, {40, 10}, {0.2f, 0.1f}},
      {"percent", SIZE_PERCENT, POSITION_PERCENT, {200, 100}, {100, 25}, {0.5f, 0.25f}, {20, 20}, {0.1f, 0.2f}},
      {"absolute, empty parent", SIZE_ABSOLUTE, POSITION_ABSOLUTE, {0, 0}, {50, 20}, {0, 0}, {40, 10}, {0, 0}},
      {"percent, empty parent", SIZE_PERCENT, POSITION_PERCENT, {0, 0}, {0, 0}, {0.5f, 0.25f}, {0, 0}, {0.1f, 0.2f}},
  };
  for (const Case& c : cases) {
    Widget* widget = sized(50, 20);
    widget->setSizePercent(CCPoint(0.5f, 0.25f));
    widget->setPosition(CCPoint(40, 10));
    widget->setPositionPercent(CCPoint(0.1f, 0.2f));
    widget->setSizeType(c.sizeType);
    widget->setPositionType(c.positionType);
    // The widget has no parent and is not running, so the parent's size is passed in by hand and
    // the setters above have derived nothing yet.
    widget->updateSizeAndPosition(c.parent);
    EXPECT_EQ(widget->getSize().width, c.wantSize.width) << c.what;
    EXPECT_EQ(widget->getSize().height, c.wantSize.height) << c.what;
    EXPECT_FLOAT_EQ(widget->getSizePercent().x, c.wantSizePercent.x) << c.what;
    EXPECT_FLOAT_EQ(widget->getSizePercent().y, c.wantSizePercent.y) << c.what;
    EXPECT_FLOAT_EQ(widget->getPosition().x, c.wantPosition.x) << c.what;
    EXPECT_FLOAT_EQ(widget->getPosition().y, c.wantPosition.y) << c.what;
    EXPECT_FLOAT_EQ(widget->getPositionPercent().x, c.wantPositionPercent.x) << c.what;
    EXPECT_FLOAT_EQ(widget->getPositionPercent().y, c.wantPositionPercent.y) << c.what;
  }
}

// Before onEnter() a new size leaves the percent at 0; entering catches it up to 100 / 200 = 0.5.
// After that each change is worked out at once: a parent width of 400 gives 400 * 0.5 = 200, and a
// position of 100 gives 100 / 400 = 0.25.
TEST_F(WidgetTree, PercentValuesFollowTheParentOnlyWhileRunning) {
  Layout* parent = parentOf(200, 100);
  Widget* child = sized(50, 20);
  parent->addChild(child);
  child->setSize(CCSize(100, 50));
  EXPECT_EQ(child->getSizePercent().x, 0.0f) << "not running: the percent waits";

  parent->onEnter();
  EXPECT_FLOAT_EQ(child->getSizePercent().x, 0.5f);
  EXPECT_FLOAT_EQ(child->getSizePercent().y, 0.5f);
  child->setSizeType(SIZE_PERCENT);
  parent->setSize(CCSize(400, 100));
  EXPECT_EQ(child->getSize().width, 200.0f) << "a resize travels down the widget tree";
  child->setPosition(CCPoint(100, 25));
  EXPECT_FLOAT_EQ(child->getPositionPercent().x, 0.25f);
  // The position moves to 400 * 0.5 = 200 although the position type was never switched to
  // percent.
  child->setPositionPercent(CCPoint(0.5f, 0.5f));
  EXPECT_EQ(child->getPosition().x, 200.0f);
  parent->onExit();
}

// Both the node and the child carry tag 3, so a lookup that mixed the two lists would return the
// wrong one. The node still has the widget as its parent; it is just kept in a list of its own.
TEST_F(WidgetTree, NodesAddedWithAddNodeAreNotWidgetChildren) {
  Widget* widget = Widget::create();
  Widget* child = Widget::create();
  child->setTag(3);
  CCNode* node = CCNode::create();
  node->setTag(3);
  widget->addNode(node);
  widget->addChild(child);
  EXPECT_EQ(widget->getChildrenCount(), 1u);
  EXPECT_EQ(widget->getChildByTag(3), child);
  EXPECT_EQ(widget->getNodeByTag(3), node);
  EXPECT_FALSE(widget->getChildren()->containsObject(node));

  widget->removeAllChildren();
  EXPECT_EQ(widget->getChildrenCount(), 0u);
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(node->getParent(), widget) << "removeAllChildren leaves the nodes";
  widget->removeNode(node);
  EXPECT_EQ(widget->getNodes()->count(), 0u);
  EXPECT_EQ(node->getParent(), nullptr);

  // The list must follow removal from either side, through removeNode() or through the node
  // itself, or it would go on naming a node that has left.
  widget->addNode(node);
  node->removeFromParent();
  EXPECT_EQ(widget->getNodes()->count(), 0u) << "a node taken out by the node's own call is no longer listed";
}

// Three adds are refused without a crash: a child that already has a parent, a null, and a parent
// put under its own child, which would close a loop. The counts show that a refused add leaves no
// entry behind and that the first parent keeps the child.
TEST_F(WidgetTree, RefusedChildIsNoWidgetChild) {
  Widget* first = Widget::create();
  Widget* second = Widget::create();
  Widget* child = Widget::create();
  first->addChild(child);
  second->addChild(child);
  first->addChild(nullptr);
  child->addChild(first);
  EXPECT_EQ(second->getChildrenCount(), 0u);
  EXPECT_EQ(child->getChildrenCount(), 0u);
  EXPECT_EQ(first->getChildrenCount(), 1u);

  child->removeFromParent();
  EXPECT_EQ(first->getChildrenCount(), 0u);
}

// b sorts first with order 0; a and c share order 1 and keep a before c because a was added
// earlier. An unstable sort would break this.
TEST_F(WidgetTree, EqualZOrdersKeepTheOrderOfAdding) {
  Widget* parent = Widget::create();
  Widget* a = Widget::create();
  Widget* b = Widget::create();
  Widget* c = Widget::create();
  parent->addChild(a, 1);
  parent->addChild(b, 0);
  parent->addChild(c, 1);
  parent->sortAllChildren();
  CCArray* children = parent->getChildren();
  EXPECT_EQ(children->objectAtIndex(0), b);
  EXPECT_EQ(children->objectAtIndex(1), a);
  EXPECT_EQ(children->objectAtIndex(2), c);
}

// Disabling is passed down once and not enforced later: the child can be enabled again while its
// parent stays disabled. The null touch shows that the enabled check comes before any use of the
// touch.
TEST_F(WidgetTree, DisabledWidgetDisablesItsChildrenAndRefusesTouches) {
  Widget* parent = Widget::create();
  Widget* child = Widget::create();
  parent->addChild(child);
  parent->setEnabled(false);
  EXPECT_FALSE(child->isEnabled());
  EXPECT_FALSE(parent->onTouchBegan(nullptr, nullptr)) << "refused before the touch is read";
  child->setEnabled(true);
  EXPECT_TRUE(child->isEnabled());
}

TEST_F(WidgetTree, FocusFollowsTheBrightStyle) {
  Widget* widget = Widget::create();
  widget->setFocused(true);
  EXPECT_EQ(widget->getBrightStyle(), BRIGHT_HIGHLIGHT);
  widget->setFocused(false);
  EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
  // From here on focus changes must not touch the style, so the highlight asked for next does not
  // appear.
  widget->setBright(false);
  widget->setFocused(true);
  EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL) << "a dark widget keeps its style";
}

// Parameters are filed by kind. The second linear one replaces the first, the relative one set
// between them stays, and a null is ignored.
TEST_F(WidgetTree, LayoutParametersOnePerKind) {
  Widget* widget = Widget::create();
  widget->setLayoutParameter(nullptr);
  EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
  LinearLayoutParameter* first = LinearLayoutParameter::create();
  LinearLayoutParameter* second = LinearLayoutParameter::create();
  RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
  widget->setLayoutParameter(first);
  widget->setLayoutParameter(relative);
  widget->setLayoutParameter(second);
  EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), second);
  EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), relative);
}

TEST_F(WidgetTree, MarginAndParameterCopies) {
  EXPECT_TRUE(Margin().equals(Margin(0, 0, 0, 0)));
  const Margin m(1, 2, 3, 4);
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.top, 2);
  EXPECT_EQ(m.right, 3);
  EXPECT_EQ(m.bottom, 4);

  // A clone takes the margin, alignment and both names but not the laid-out mark, which was set on
  // the source and must start false on the copy.
  RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
  relative->setMargin(m);
  relative->setAlign(RELATIVE_LOCATION_BELOW_CENTER);
  relative->setRelativeName("me");
  relative->setRelativeToWidgetName("other");
  relative->setLaidOut(true);
  auto* copy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->getMargin().equals(m));
  EXPECT_EQ(copy->getAlign(), RELATIVE_LOCATION_BELOW_CENTER);
  EXPECT_STREQ(copy->getRelativeName(), "me");
  EXPECT_STREQ(copy->getRelativeToWidgetName(), "other");
  EXPECT_FALSE(copy->isLaidOut());

  LinearLayoutParameter* linear = LinearLayoutParameter::create();
  linear->setGravity(LINEAR_GRAVITY_RIGHT);
  // The source is of another class, so the gravity set on the target has to survive the copy.
  linear->copyProperties(relative);
  EXPECT_TRUE(linear->getMargin().equals(m)) << "another class gives only its margin";
  EXPECT_EQ(linear->getGravity(), LINEAR_GRAVITY_RIGHT);
}

class Listener : public CCObject {
 public:
  int heard = 0;
  void onTouch(CCObject*, TouchEventType) { ++heard; }
};

// Builds a layout with a distinct value in many properties, clones it and compares. The copy gets
// its own parameter object and its own child widget, not shared ones. The touch listener, the
// listener table and nodes added with addNode() stay with the model.
TEST_F(WidgetTree, CloneCopiesPropertiesParametersAndWidgetChildrenOnly) {
  Listener listener;
  Layout* model = parentOf(120, 80);
  model->setName("panel");
  model->setTag(7);
  model->setActionTag(9);
  model->setLayoutType(LAYOUT_LINEAR_VERTICAL);
  model->setClippingType(LAYOUT_CLIPPING_SCISSOR);
  model->setBackGroundColor(ccc3(10, 20, 30));
  model->setColor(ccc3(1, 2, 3));
  model->setOpacity(99);
  model->setFlipX(true);
  model->setSizePercent(CCPoint(0.5f, 0.25f));
  model->setPositionType(POSITION_PERCENT);
  model->setPositionPercent(CCPoint(0.2f, 0.3f));
  // The model is not running, so this position stays at (5, 6) beside the percent set above; the
  // clone must carry both.
  model->setPosition(CCPoint(5, 6));
  model->setTouchEnabled(true);
  model->addTouchEventListener(&listener, toucheventselector(Listener::onTouch));
  model->setListenerTable(CCDictionary::create());
  LinearLayoutParameter* parameter = LinearLayoutParameter::create();
  parameter->setGravity(LINEAR_GRAVITY_RIGHT);
  model->setLayoutParameter(parameter);
  Widget* child = sized(10, 10);
  child->setName("child");
  model->addChild(child);
  model->addNode(CCNode::create());

  // The cast also proves that clone() makes a Layout and not a plain Widget.
  auto* copy = dynamic_cast<Layout*>(model->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getName(), "panel");
  EXPECT_EQ(copy->getTag(), 7);
  EXPECT_EQ(copy->getActionTag(), 9);
  EXPECT_EQ(copy->getSize().width, 120.0f);
  EXPECT_EQ(copy->getCustomSize().height, 80.0f);
  EXPECT_EQ(copy->getSizePercent().x, 0.5f);
  EXPECT_EQ(copy->getPositionType(), POSITION_PERCENT);
  EXPECT_EQ(copy->getPositionPercent().y, 0.3f);
  EXPECT_EQ(copy->getPosition().x, 5.0f);
  EXPECT_EQ(copy->getColor().g, 2);
  EXPECT_EQ(copy->getOpacity(), 99);
  EXPECT_TRUE(copy->isFlipX());
  EXPECT_TRUE(copy->isTouchEnabled());
  EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
  EXPECT_EQ(copy->getClippingType(), LAYOUT_CLIPPING_SCISSOR);
  EXPECT_EQ(copy->getBackGroundColor().b, 30);
  auto* copiedParameter = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
  ASSERT_NE(copiedParameter, nullptr);
  EXPECT_NE(copiedParameter, parameter);
  EXPECT_EQ(copiedParameter->getGravity(), LINEAR_GRAVITY_RIGHT);
  EXPECT_EQ(copy->getListenerTable(), nullptr);
  EXPECT_EQ(copy->getNodes()->count(), 0u);
  ASSERT_EQ(copy->getChildrenCount(), 1u);
  Widget* copiedChild = copy->getChildByName("child");
  ASSERT_NE(copiedChild, nullptr);
  EXPECT_NE(copiedChild, child);
  EXPECT_EQ(copiedChild->getSize().width, 10.0f);

  // Calls the handler directly to fire a touch event; the same call on the model afterwards proves
  // that the listener would have heard it.
  copy->onTouchCancelled(nullptr, nullptr);
  EXPECT_EQ(listener.heard, 0) << "the clone has no touch listener";
  model->onTouchCancelled(nullptr, nullptr);
  EXPECT_EQ(listener.heard, 1);
}

// The tree is root with a and b, and deep under a. Tag 5 sits on both deep and b; deep wins
// because the walk finishes a's branch before it reaches b. Tag 6 belongs to a plain node, which
// the search does not visit.
TEST_F(WidgetTree, LookUpsWalkDepthFirstOverWidgetChildren) {
  Layout* root = Layout::create();
  Widget* a = Widget::create();
  Widget* deep = Widget::create();
  Widget* b = Widget::create();
  a->setName("twin");
  deep->setName("deep");
  deep->setTag(5);
  deep->setActionTag(11);
  b->setName("twin");
  b->setTag(5);
  root->addChild(a);
  a->addChild(deep);
  root->addChild(b);
  CCNode* node = CCNode::create();
  node->setTag(6);
  root->addNode(node);

  EXPECT_EQ(UIHelper::seekWidgetByName(root, "twin"), a);
  EXPECT_EQ(UIHelper::seekWidgetByTag(root, 5), deep);
  EXPECT_EQ(UIHelper::seekActionWidgetByActionTag(root, 11), deep);
  EXPECT_EQ(UIHelper::seekWidgetByTag(root, 6), nullptr);
  EXPECT_EQ(UIHelper::seekWidgetByName(nullptr, "twin"), nullptr);

  // Switching to the relative type gives the layout's children a relative parameter, so b already
  // has one to name below. The grandchild deep is given its own by hand.
  root->setLayoutType(LAYOUT_RELATIVE);
  auto* deepParameter = RelativeLayoutParameter::create();
  deepParameter->setRelativeName("grandchild");
  deep->setLayoutParameter(deepParameter);
  static_cast<RelativeLayoutParameter*>(b->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE))->setRelativeName("b");
  EXPECT_EQ(UIHelper::seekWidgetByRelativeName(root, "b"), b);
  // Unlike the other lookups, this one stops at direct children, so a name on a grandchild is not
  // found.
  EXPECT_EQ(UIHelper::seekWidgetByRelativeName(root, "grandchild"), nullptr);
}

}  // namespace
}  // namespace cocos2d::ui
