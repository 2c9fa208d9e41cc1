/*
 * Checks how a page view places, turns, adds and removes its pages. One fixture calls the press,
 * move and release handlers directly and steps the animation with fixed 1/60 s updates; the other
 * sends touches through a window so that a button on a page competes for them. Both record events
 * as text in journal_, and the tests compare that text with the exact sequence expected.
 */
#include <gtest/gtest.h>

#include "ScrollingFixture.h"
#include "cocos2dx/base/CCArray.h"

namespace cocos2d::testing {
namespace {

using ui::Layout;
using ui::PageView;

constexpr float kFrame = 1.0f / 60.0f;

// A view 200 x 100 with three pages, outside any scene: the tests drive its
// phases and its per-frame update by hand.
class PageViewTurns : public ScrollingScene {
 protected:
  // The size is set before the pages are added; with a width of 200, page i is then expected at x
  // = 200 * i.
  PageView* view(int pages = 3) {
    PageView* result = PageView::create();
    result->setSize(CCSize(200, 100));
    for (int i = 0; i < pages; ++i) result->addPage(Layout::create());
    result->addEventListenerPageView(&journal_, pagevieweventselector(ScrollJournal::onPage));
    return result;
  }

  static float pageX(PageView* view, int index) { return view->getPage(index)->getPosition().x; }

  // Moves in four equal steps and releases at the last point, so the release adds no distance.
  // With by = -120 the press at 150 is followed by moves to 120, 90, 60 and 30.
  static void drag(PageView* view, float by) {
    view->handlePress(CCPoint(150, 50));
    const float steps = 4;
    for (int i = 1; i <= 4; ++i) view->handleMove(CCPoint(150 + by * float(i) / steps, 50));
    view->handleRelease(CCPoint(150 + by, 50));
  }

  static void frames(PageView* view, int count) {
    for (int i = 0; i < count; ++i) view->update(kFrame);
  }
};

TEST_F(PageViewTurns, PagesSitOneWidthApart) {
  PageView* pages = view();
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(pageX(pages, i), 200.0f * float(i));
  EXPECT_EQ(pages->getPage(1)->getSize().width, 200.0f) << "a page takes the view's size";
  EXPECT_EQ(pages->getLayoutType(), ui::LAYOUT_ABSOLUTE);
  pages->setLayoutType(ui::LAYOUT_LINEAR_VERTICAL);
  EXPECT_EQ(pages->getLayoutType(), ui::LAYOUT_ABSOLUTE);
}

TEST_F(PageViewTurns, DragPastHalfTurnsInAFifthOfASecond) {
  PageView* pages = view();
  drag(pages, -120);
  EXPECT_EQ(pages->getCurPageIndex(), 1);
  // A turn takes 0.2 s. Eleven frames are 0.183 s, just short of it; the two after them make 0.217
  // s, just past it.
  frames(pages, 11);
  EXPECT_EQ(journal_.seen, "") << "still turning";
  frames(pages, 2);
  // The 0 in the entry is not the current page index, which is already 1.
  EXPECT_EQ(journal_.seen, "page0 ");
  EXPECT_NEAR(pageX(pages, 1), 0.0f, 1e-3f);
  EXPECT_NEAR(pageX(pages, 0), -200.0f, 1e-3f);
  frames(pages, 5);
  EXPECT_EQ(journal_.seen, "page0 ") << "one event per turn";
}

TEST_F(PageViewTurns, ShortDragSlidesBackAndAlsoReports) {
  PageView* pages = view();
  drag(pages, -80);
  // The release itself moves nothing: the page stays where the drag left it until the updates run.
  // As 80 is less than half of 200, it then returns.
  EXPECT_FLOAT_EQ(pageX(pages, 0), -80.0f);
  frames(pages, 13);
  EXPECT_EQ(pages->getCurPageIndex(), 0);
  EXPECT_NEAR(pageX(pages, 0), 0.0f, 1e-3f);
  EXPECT_EQ(journal_.seen, "page0 ");
}

TEST_F(PageViewTurns, FirstPageCannotBeDraggedRightNorTheLastLeft) {
  PageView* pages = view();
  drag(pages, 60);
  EXPECT_FLOAT_EQ(pageX(pages, 0), 0.0f);
  frames(pages, 13);
  EXPECT_EQ(pages->getCurPageIndex(), 0);

  pages->scrollToPage(2);
  // Thirteen frames let the turn finish, so the drag starts with the last page at rest at x = 0.
  frames(pages, 13);
  drag(pages, -60);
  EXPECT_NEAR(pageX(pages, 2), 0.0f, 1e-3f);
  EXPECT_EQ(pages->getCurPageIndex(), 2);
}

TEST_F(PageViewTurns, OnlyNewContainersBecomePages) {
  PageView* pages = view();
  // Four refusals in a row: a widget that is no Layout, null, a page already in the view, and a
  // negative index. The count stays at three.
  pages->addPage(probeButton(&journal_, "button", 10, 10));
  pages->addPage(nullptr);
  pages->addPage(pages->getPage(0));
  pages->insertPage(Layout::create(), -1);
  EXPECT_EQ(pages->getPages()->count(), 3u);
}

TEST_F(PageViewTurns, InsertAtTheFrontShiftsTheOldPagesOneWidthRight) {
  PageView* pages = view();
  Layout* old = pages->getPage(0);
  Layout* front = Layout::create();
  pages->insertPage(front, 0);
  EXPECT_EQ(pages->getPage(0), front);
  EXPECT_FLOAT_EQ(front->getPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(old->getPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(pageX(pages, 3), 600.0f);
  // Four pages exist by now, so index 9 is past the end and the new page becomes number 4, at 4 *
  // 200 = 800.
  pages->insertPage(Layout::create(), 9);
  EXPECT_FLOAT_EQ(pageX(pages, 4), 800.0f) << "past the end appends";
}

TEST_F(PageViewTurns, OutOfRangeTurnsAreIgnored) {
  PageView* pages = view();
  pages->scrollToPage(-1);
  pages->scrollToPage(3);
  // Twenty frames are 0.33 s, longer than a turn, so a turn wrongly started by either call would
  // have ended and been journalled.
  frames(pages, 20);
  EXPECT_EQ(pages->getCurPageIndex(), 0);
  EXPECT_EQ(journal_.seen, "");
}

TEST_F(PageViewTurns, RemovingPagesKeepsTheRowAndTheEdgesSound) {
  PageView* pages = view();
  pages->scrollToPage(2);
  frames(pages, 13);
  pages->removePageAtIndex(2);
  // Removing the current last page makes its neighbour current and puts it at x = 0 at once, with
  // no update in between.
  EXPECT_EQ(pages->getCurPageIndex(), 1);
  EXPECT_FLOAT_EQ(pageX(pages, 1), 0.0f);
  // A page removed as a plain child must also leave the page list. The drags that follow run with
  // one page and then with none, where there is no neighbour to turn to.
  pages->removeChild(pages->getPage(1));
  drag(pages, -150);
  frames(pages, 13);
  EXPECT_EQ(pages->getPages()->count(), 1u);
  pages->removeAllPages();
  drag(pages, -150);
  frames(pages, 13);
  EXPECT_EQ(pages->getCurPageIndex(), 0);

  pages->addWidgetToPage(ui::Widget::create(), 5, false);
  EXPECT_EQ(pages->getPages()->count(), 0u);
  // With the flag set, an index far past the end creates one page, not six, and the widget goes
  // into it.
  pages->addWidgetToPage(ui::Widget::create(), 5, true);
  ASSERT_EQ(pages->getPages()->count(), 1u);
  EXPECT_EQ(pages->getPage(0)->getChildrenCount(), 1u);
}

TEST_F(PageViewTurns, CloneCopiesThePages) {
  PageView* pages = view();
  pages->getPage(1)->addChild(ui::Widget::create());
  auto* copy = dynamic_cast<PageView*>(pages->clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->getPages()->count(), 3u);
  EXPECT_EQ(copy->getPage(1)->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(copy->getPage(2)->getPosition().x, 400.0f);
  EXPECT_EQ(copy->getDescription(), "PageView");
}

// A view filling the window with two pages; a 16 x 16 button in the middle
// of the first page, at window (32, 32).
class PageViewTouches : public ScrollingScene {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; the macro makes this one
    // stop too, before group_ is used.
    ASSERT_NO_FATAL_FAILURE(ScrollingScene::SetUp());
    pages_ = PageView::create();
    pages_->setSize(CCSize(64, 64));
    pages_->addPage(Layout::create());
    pages_->addPage(Layout::create());
    pages_->getPage(0)->addChild(probeButton(&journal_, "b", 32, 32));
    group_->addWidget(pages_);
  }

  PageView* pages_ = nullptr;
};

TEST_F(PageViewTouches, FourPointsKeepTheButtonPressed) {
  dragHorizontally(32, {32, 34, 36});
  EXPECT_EQ(journal_.seen, "b:B b:M b:M b:E ");
  EXPECT_FLOAT_EQ(pages_->getPage(0)->getPosition().x, 0.0f);
}

TEST_F(PageViewTouches, SixPointsDragThePagesAndCancelThePress) {
  // Six points are enough to cancel the button's press, but far below half the width of 64, so the
  // page slides back to 0.
  dragHorizontally(32, {32, 26});
  EXPECT_EQ(journal_.seen, "b:B b:M b:C ");
  RunLoop::main().runFrames(20);
  EXPECT_FLOAT_EQ(pages_->getPage(0)->getPosition().x, 0.0f);
}

TEST_F(PageViewTouches, DragAcrossTheViewTurnsThePage) {
  pages_->addEventListenerPageView(&journal_, pagevieweventselector(ScrollJournal::onPage));
  // Travels 40 points left, more than half of 64, along a line that misses the button.
  dragHorizontally(10, {60, 50, 40, 20});
  RunLoop::main().runFrames(20);
  EXPECT_EQ(pages_->getCurPageIndex(), 1);
  EXPECT_EQ(journal_.seen, "page0 ");
}

}  // namespace
}  // namespace cocos2d::testing
