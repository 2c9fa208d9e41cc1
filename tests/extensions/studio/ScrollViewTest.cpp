/*
 * Checks how ScrollView moves its inner container under drags, flings, bounces and programmed
 * scrolls. The ScrollViewMotion tests call the press, move and release handlers and update
 * directly, so time passes only when a test says so. The ScrollViewTouches tests and the clipping
 * test send input through a touch group and the run loop instead. In both, the y position of the
 * container is the main measure: the view height minus the content height at the top, 0 at the
 * bottom.
 */
#include <gtest/gtest.h>

#include "ScrollingFixture.h"

namespace cocos2d::testing {
namespace {

using ui::ScrollView;

// The step for updates by hand: 60 of them make one second.
constexpr float kFrame = 1.0f / 60.0f;

// A vertical view 100 x 100 over content 300 high, outside any scene: the
// tests drive its phases and its per-frame update by hand.
class ScrollViewMotion : public ScrollingScene {
 protected:
  // With the default height the container may move between y = -200, which shows the top, and y =
  // 0, which shows the bottom.
  ScrollView* view(float contentHeight = 300) {
    ScrollView* result = ScrollView::create();
    result->setSize(CCSize(100, 100));
    result->setInnerContainerSize(CCSize(100, contentHeight));
    // Attached after the sizes are set; tests that compare the journal still clear it before the
    // part they check.
    result->addEventListenerScrollView(&journal_, scrollvieweventselector(ScrollJournal::onScroll));
    return result;
  }

  static float innerY(ScrollView* view) { return view->getInnerContainer()->getPosition().y; }

  static void frames(ScrollView* view, int count) {
    for (int i = 0; i < count; ++i) view->update(kFrame);
  }
};

// The start is 100 - 300 = -200. A requested 40 x 50 is raised to the view's 100 x 100, which
// leaves no range, so y becomes 0.
TEST_F(ScrollViewMotion, ContentStartsAtItsTopAndIsNeverSmallerThanTheView) {
  ScrollView* scroll = view();
  EXPECT_FLOAT_EQ(innerY(scroll), -200.0f);
  scroll->setInnerContainerSize(CCSize(40, 50));
  EXPECT_EQ(scroll->getInnerContainerSize().width, 100.0f);
  EXPECT_EQ(scroll->getInnerContainerSize().height, 100.0f);
  EXPECT_FLOAT_EQ(innerY(scroll), 0.0f);
  EXPECT_EQ(ScrollView::create()->getInnerContainer()->getTag(), 1);
}

TEST_F(ScrollViewMotion, DraggingPastTheTopWithoutBounceStopsAtTheEdge) {
  ScrollView* scroll = view();
  journal_.seen.clear();
  scroll->handlePress(CCPoint(50, 50));
  scroll->handleMove(CCPoint(50, 40));
  scroll->handleMove(CCPoint(50, 20));
  EXPECT_FLOAT_EQ(innerY(scroll), -200.0f);
  // Each of the two moves notes the pair 4 and 0, even though the content cannot go further.
  EXPECT_EQ(journal_.seen, "4 0 4 0 ") << "scrolling first, then the edge";
  // The finger rises by 30, and -200 + 30 = -170. The 30 points dragged past the edge before are
  // not remembered and need not be undone first.
  scroll->handleMove(CCPoint(50, 50));
  EXPECT_FLOAT_EQ(innerY(scroll), -170.0f) << "an upward drag moves the content at once";
}

TEST_F(ScrollViewMotion, BounceLetsTheTopReachTwoThirdsAndReturnsInAFifthOfASecond) {
  ScrollView* scroll = view();
  scroll->setBounceEnabled(true);
  scroll->handlePress(CCPoint(50, 50));
  // Twenty moves ask for 100 points in all, but the top gives way by only a third of the view,
  // from 100 down to about 66.7.
  for (float y = 45; y >= -50; y -= 5) scroll->handleMove(CCPoint(50, y));
  // The container's y plus the content height is the content's top edge in view coordinates, which
  // rests at 100.
  const float top = innerY(scroll) + 300.0f;
  EXPECT_NEAR(top, 100.0f * 2.0f / 3.0f, 1e-3f);
  journal_.seen.clear();
  scroll->handleRelease(CCPoint(50, -50));
  EXPECT_EQ(journal_.seen, "0 ") << "the release finds the top out of range";
  // The way back is about 33.3 points in 0.2 seconds, or 12 frames. The checks after 11 and 13
  // frames leave one frame of rounding on either side.
  frames(scroll, 11);
  // The leading space keeps a longer number that ends in 5 from matching. It can be relied on
  // because the journal already begins with "0 ".
  EXPECT_EQ(journal_.seen.find(" 5 "), std::string::npos) << "not yet back after 11 frames";
  frames(scroll, 2);
  EXPECT_NE(journal_.seen.find(" 5 "), std::string::npos);
  EXPECT_NEAR(innerY(scroll), -200.0f, 33.4f / 12.0f) << "the last step may pass by less than one step";
  const float settled = innerY(scroll);
  frames(scroll, 10);
  EXPECT_EQ(innerY(scroll), settled) << "the bounce is over";
}

TEST_F(ScrollViewMotion, FlingStartsInertiaCappedAtAThousandPointsPerSecond) {
  ScrollView* scroll = view(3000);
  const float start = innerY(scroll);
  scroll->handlePress(CCPoint(50, 0));
  // The press has to last some time for a speed to exist. Six frames are 0.1 seconds, so 600
  // points mean 6000 per second, far above the cap.
  frames(scroll, 6);
  for (float y = 100; y <= 600; y += 100) scroll->handleMove(CCPoint(50, y));
  scroll->handleRelease(CCPoint(50, 600));
  EXPECT_FLOAT_EQ(innerY(scroll), start + 600.0f);
  frames(scroll, 30);
  // Half a second at 1000 points per second slowing by 1000 per second².
  EXPECT_NEAR(innerY(scroll), start + 600.0f + 375.0f, 0.5f);
  // Seventy frames in all outlast the glide, which covers 1000 / 2 = 500 points in its one second.
  // The content is high enough that the edge at y = 0 does not cut it short.
  frames(scroll, 40);
  EXPECT_NEAR(innerY(scroll), start + 600.0f + 500.0f, 0.5f) << "it runs one second";
}

TEST_F(ScrollViewMotion, PressShorterThanAFrameStartsNoInertia) {
  ScrollView* scroll = view(3000);
  scroll->handlePress(CCPoint(50, 0));
  // A hundredth of a second is less than the frame of about 0.0167. Taken at face value, 80 points
  // in that time would be a very fast fling.
  scroll->update(0.01f);
  scroll->handleMove(CCPoint(50, 80));
  scroll->handleRelease(CCPoint(50, 80));
  const float released = innerY(scroll);
  frames(scroll, 20);
  EXPECT_EQ(innerY(scroll), released);
}

// Half of the 200-point range leads from -200 to -100 in one second, so 30 frames reach -150. The
// ten frames beyond the end must not carry it past the target.
TEST_F(ScrollViewMotion, ScrollToPercentArrivesExactlyAndZeroTimeJumps) {
  ScrollView* scroll = view();
  scroll->scrollToPercentVertical(50, 1, false);
  frames(scroll, 30);
  EXPECT_NEAR(innerY(scroll), -150.0f, 0.01f);
  frames(scroll, 40);
  EXPECT_FLOAT_EQ(innerY(scroll), -100.0f);

  scroll->scrollToBottom(0, true);
  EXPECT_FLOAT_EQ(innerY(scroll), 0.0f) << "no time left: at once, no division by it";
  // A negative time counts as no time left, the same as zero.
  scroll->scrollToTop(-1, false);
  EXPECT_FLOAT_EQ(innerY(scroll), -200.0f);
}

TEST_F(ScrollViewMotion, AttenuatedScrollToStopsAtTheDestination) {
  ScrollView* scroll = view();
  scroll->scrollToBottom(0.5f, true);
  frames(scroll, 40);
  EXPECT_NEAR(innerY(scroll), 0.0f, 0.5f);
}

// In the default vertical direction the three calls change nothing. After the switch to both
// directions the same kind of call moves x and y together.
TEST_F(ScrollViewMotion, CornerOperationsWorkOnlyInBothDirections) {
  ScrollView* scroll = view();
  scroll->scrollToTopLeft(0.2f, false);
  scroll->jumpToBottomRight();
  scroll->jumpToPercentBothDirection(CCPoint(50, 50));
  // Longer than the 0.2 seconds asked for, so a scroll that had started would have shown by now.
  frames(scroll, 20);
  EXPECT_FLOAT_EQ(innerY(scroll), -200.0f);

  scroll->setDirection(ui::SCROLLVIEW_DIR_BOTH);
  // The width now exceeds the view too: x = 0 shows the left edge and x = 100 - 300 = -200 the
  // right one.
  scroll->setInnerContainerSize(CCSize(300, 300));
  struct Case {
    void (ScrollView::*jump)();
    float x, y;
  };
  for (auto [jump, x, y] : {Case{&ScrollView::jumpToBottomRight, -200, 0},
                            {&ScrollView::jumpToTopLeft, 0, -200},
                            {&ScrollView::jumpToTopRight, -200, -200},
                            {&ScrollView::jumpToBottomLeft, 0, 0}}) {
    (scroll->*jump)();
    EXPECT_FLOAT_EQ(scroll->getInnerContainer()->getPosition().x, x);
    EXPECT_FLOAT_EQ(innerY(scroll), y);
  }
  // The last jump left the container at (0, 0), so this scroll has to cover 200 points on both
  // axes within 30 frames.
  scroll->scrollToTopRight(0.5f, false);
  frames(scroll, 40);
  EXPECT_FLOAT_EQ(scroll->getInnerContainer()->getPosition().x, -200.0f);
  EXPECT_FLOAT_EQ(innerY(scroll), -200.0f);
}

TEST_F(ScrollViewMotion, ChildrenLiveInTheContainerAndCloneWithIt) {
  ScrollView* scroll = view();
  scroll->setBounceEnabled(true);
  ui::Widget* child = ui::Widget::create();
  child->setName("child");
  scroll->addChild(child);
  // The view passes children on to its container, and its count and name lookup answer for the
  // container's children. The container itself does not show up in them.
  EXPECT_EQ(child->getParent(), scroll->getInnerContainer());
  EXPECT_EQ(scroll->getChildrenCount(), 1u);
  EXPECT_EQ(scroll->getChildByName("child"), child);
  scroll->setLayoutType(ui::LAYOUT_LINEAR_VERTICAL);
  EXPECT_EQ(scroll->getInnerContainer()->getLayoutType(), ui::LAYOUT_LINEAR_VERTICAL);

  auto* copy = dynamic_cast<ScrollView*>(scroll->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getInnerContainerSize().height, 300.0f);
  EXPECT_TRUE(copy->isBounceEnabled());
  EXPECT_NE(copy->getChildByName("child"), nullptr);
  EXPECT_EQ(copy->getDescription(), "ScrollView");

  scroll->removeChild(child);
  EXPECT_EQ(scroll->getChildrenCount(), 0u);
}

// A view filling the 64 x 64 window over content 192 high (container at
// y = -128), with a 16 x 16 button at window point (32, 32).
class ScrollViewTouches : public ScrollingScene {
 protected:
  // Inertia is off so that the container stays where a drag leaves it and positions can be
  // compared after the release.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScrollingScene::SetUp());
    scroll_ = ScrollView::create();
    scroll_->setSize(CCSize(64, 64));
    scroll_->setInnerContainerSize(CCSize(64, 192));
    scroll_->setInertiaScrollEnabled(false);
    scroll_->addChild(probeButton(&journal_, "b", 32, 160));
    group_->addWidget(scroll_);
  }

  float innerY() const { return scroll_->getInnerContainer()->getPosition().y; }

  ScrollView* scroll_ = nullptr;
};

// View pixels count from the top, so going from 32 to 27 is five points up. That is still a press
// for the button, and the view does not move.
TEST_F(ScrollViewTouches, ButtonKeepsItsPressUpToFivePoints) {
  dragVertically(32, {32, 30, 27});
  EXPECT_EQ(journal_.seen, "b:B b:M b:M b:E ");
  EXPECT_FLOAT_EQ(innerY(), -128.0f);
}

// One point more hands the drag to the view. The content moves by the full six points, -128 + 6 =
// -122, not just by the part beyond the threshold.
TEST_F(ScrollViewTouches, SixPointsScrollAndTheReleaseCancelsTheButton) {
  dragVertically(32, {32, 26});
  EXPECT_EQ(journal_.seen, "b:B b:M b:C ");
  EXPECT_NEAR(innerY(), -122.0f, 0.1f) << "window points from view pixels round a little";
}

TEST_F(ScrollViewTouches, DragOnTheViewItselfScrollsIt) {
  // Column 8 lies left of the button, which covers 24 to 40, so no button event is noted. The 20
  // points up give -128 + 20 = -108.
  dragVertically(8, {60, 50, 40});
  EXPECT_EQ(journal_.seen, "");
  EXPECT_NEAR(innerY(), -108.0f, 0.1f);
}

// A clipped view 32 x 32 at window (16, 16) over content 96 high: red above
// y = 48 of the content, green below. A drag of 20 points up brings 4 rows of
// green into the view; nothing of the content shows outside it.
TEST_F(ScrollingScene, ClippedViewDrawsOnlyItsOwnRectangleAfterADrag) {
  ScrollView* scroll = ScrollView::create();
  scroll->setPosition(CCPoint(16, 16));
  scroll->setSize(CCSize(32, 32));
  scroll->setInnerContainerSize(CCSize(32, 96));
  scroll->setInertiaScrollEnabled(false);
  scroll->addChild(colourBlock(0, 48, 32, 48, ccc3(255, 0, 0)));
  scroll->addChild(colourBlock(0, 0, 32, 48, ccc3(0, 255, 0)));
  group_->addWidget(scroll);
  dragVertically(32, {40, 35, 30, 25, 20});
  RunLoop::main().runFrames(2);
  // The start is 32 - 96 = -64, and 20 points up make it -44. The colour border then lies at
  // window y = 16 - 44 + 48 = 20, so rows 16 to 19 of the view are green.
  EXPECT_NEAR(scroll->getInnerContainer()->getPosition().y, -44.0f, 0.1f);

  const HeadlessGL::Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
  const HeadlessGL::Pixel outside = gl_->pixel(2, 2);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(32, 18), green));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(20, 26), red));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(44, 45), red));
  // The moved content spans window y from -28 to 68, so the four points in column 32 would be red
  // or green if the view did not clip. The other two lie beside it.
  for (auto [x, y] : {std::pair{32, 12}, {32, 52}, {10, 30}, {54, 30}, {32, 1}, {32, 62}}) {
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(x, y), outside)) << x << "," << y;
  }
}

}  // namespace
}  // namespace cocos2d::testing
