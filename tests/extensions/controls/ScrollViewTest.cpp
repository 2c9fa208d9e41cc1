/*
 * Feeds touches to a scroll view by hand, steps the run loop frame by frame, and checks the
 * offset, zoom, clipping and callbacks that result. A drag changes the offset at once, but flings
 * and settling advance only as frames run, so tests end the touch and then call runFrames before
 * reading the offset. Content larger than the view may sit between view size minus content size
 * and 0 on an axis: -864 to 0 for 960 in 96. Shared helpers turn upward coordinates into touches
 * and keep those touches alive until the engine is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/CCDevice.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCScrollView.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// Counts the notifications of a scroll view.
struct Heard : CCScrollViewDelegate {
  int scrolls = 0;
  int zooms = 0;
  void scrollViewDidScroll(CCScrollView*) override { ++scrolls; }
  void scrollViewDidZoom(CCScrollView*) override { ++zooms; }
};

// A 128 × 128 window at 326 dots per inch (a drag must pass 14.26 points)
// with a 96 × 96 scroll view whose lower-left corner sits at (16, 16).
class ScrollView : public EngineTest {
 protected:
  ScrollView() : EngineTest(128, 128) {}

  void SetUp() override {
    // Must come before the engine starts: the density is cached at its first reading, and the drag
    // threshold depends on it.
    HostSettings::shared().set("device.dpi", "326");
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    ASSERT_EQ(CCDevice::getDPI(), 326) << "the density is read once per process";
    // The design size equals the window size, so one point is one pixel and touch and pixel
    // coordinates can be compared directly.
    gl_->glView()->setDesignResolutionSize(128, 128, kResolutionExactFit);
    scene_ = CCScene::create();
    director_->runWithScene(scene_);
    view_ = CCScrollView::create(CCSize(96, 96));
    view_->setPosition(CCPoint(16, 16));
    view_->setDelegate(&heard_);
    scene_->addChild(view_);
    // The director enters a scene on the next frame, and nodes that have not been entered get no
    // scheduled ticks, so flings would not run.
    RunLoop::main().runFrames(1);
  }

  void TearDown() override {
    // The engine goes first because the view may still hold touches; the fixture drops its own
    // references afterwards.
    EngineTest::TearDown();
    for (CCTouch* touch : touches_) touch->release();
  }

  // A finger the view may keep until it goes.
  CCTouch& finger() {
    // The new touch starts with one reference, which the fixture owns until TearDown. The vector
    // stores pointers, so references handed out earlier stay valid when it grows.
    touches_.push_back(new CCTouch());
    return *touches_.back();
  }

  // The finger at (x, y) in GL points, y upward.
  CCTouch* at(CCTouch& touch, int id, float x, float y) {
    // Touches count y downward from the top of the window: y 32 becomes 96.
    touch.setTouchInfo(id, x, 128 - y);
    return &touch;
  }

  CCPoint offset() { return view_->getContentOffset(); }

  // Drags one finger from (32, 32) up by each step in turn; the finger stays down.
  void dragUp(std::initializer_list<float> steps) {
    ASSERT_TRUE(view_->ccTouchBegan(at(finger_, 0, 32, 32), nullptr));
    float y = 32;
    // Steps add up from y 32: {10, 5} moves the finger to 42 and then to 47.
    for (float step : steps) view_->ccTouchMoved(at(finger_, 0, 32, y += step), nullptr);
  }

  CCScene* scene_ = nullptr;
  CCScrollView* view_ = nullptr;
  Heard heard_;
  std::vector<CCTouch*> touches_;
  // Has to stay below touches_. Members are initialised in order of declaration, and finger()
  // pushes into that vector.
  CCTouch& finger_ = finger();
};

TEST(ScrollViewThreshold, SevenOneHundredSixtiethsOfAnInch) {
  struct Case {
    float distance, scale;
    int dpi;
    bool passes;
  };
  // A move passes when its length times the scale reaches 7/160 of the density, the limit
  // included. At 326 that is 14.2625, so 7.2 at scale 2 passes with 14.4, while 3.4 at scale 2
  // makes 6.8 and misses the 7 needed at 160.
  for (auto [distance, scale, dpi, passes] : {Case{6.9f, 1, 160, false},
                                              {7.0f, 1, 160, true},
                                              {-7.0f, 1, 160, true},
                                              {14.2f, 1, 326, false},
                                              {14.3f, 1, 326, true},
                                              {7.2f, 2, 326, true},
                                              {3.4f, 2, 160, false}})
    EXPECT_EQ(CCScrollView::passesMoveThreshold(distance, scale, dpi), passes) << distance << " at " << dpi;
}

TEST_F(ScrollView, ShortDragMovesNothingAndFlingsNothing) {
  view_->setContentSize(CCSize(32, 320));
  view_->setContentOffset(CCPoint(0, -100));
  // The sum is 14, just under the threshold of 14.26. The frames run after the release would
  // reveal a fling.
  dragUp({5, 5, 4});
  EXPECT_FALSE(view_->isTouchMoved());
  view_->ccTouchEnded(&finger_, nullptr);
  RunLoop::main().runFrames(5);
  EXPECT_FLOAT_EQ(offset().y, -100);
}

TEST_F(ScrollView, FirstMovePastTheThresholdMovesNothingThenFullDeltas) {
  view_->setContentSize(CCSize(320, 320));
  view_->setContentOffset(CCPoint(0, -100));
  // The second move brings the total to 15 and passes the threshold. It only starts the drag, so
  // the offset stays where it was.
  dragUp({10, 5});
  EXPECT_TRUE(view_->isTouchMoved()) << "the short moves add up";
  EXPECT_FLOAT_EQ(offset().y, -100);
  // From 47 to 50 is +3, so -100 becomes -97. The next move adds 4 to x and takes 6 from y.
  view_->ccTouchMoved(at(finger_, 0, 32, 50), nullptr);
  EXPECT_NEAR(offset().y, -97, 0.02f);
  EXPECT_NEAR(offset().x, 0, 0.02f) << "a drag straight up moves x by nothing";
  view_->ccTouchMoved(at(finger_, 0, 36, 44), nullptr);
  EXPECT_NEAR(offset().y, -103, 0.02f);
  EXPECT_NEAR(offset().x, 4, 0.02f);
  // The view ends at 16 + 96 = 112, so y 120 lies outside it.
  view_->ccTouchMoved(at(finger_, 0, 36, 120), nullptr);
  EXPECT_NEAR(offset().y, -103, 0.02f) << "a finger outside the view moves nothing";
  CCTouch& other = finger();
  EXPECT_FALSE(view_->ccTouchBegan(at(other, 1, 30, 30), nullptr)) << "no new finger once a drag moves";
}

TEST_F(ScrollView, FlingDecaysFramebyFrameAndStopsBelowOnePoint) {
  view_->setContentSize(CCSize(96, 3200));
  // Leaves about 2000 points of room upward. A fling that starts at 20 and loses a twentieth per
  // frame travels less than 20 / 0.05 = 400, so no edge interferes.
  view_->setContentOffset(CCPoint(0, -2000));
  view_->setDirection(kCCScrollViewDirectionVertical);
  // The first 20 starts the drag, and the second moves the content and becomes the speed of the
  // fling.
  dragUp({20, 20});
  ASSERT_NEAR(view_->getScrollDistance().y, 20, 0.1f);
  ASSERT_FLOAT_EQ(view_->getScrollDistance().x, 0);
  view_->ccTouchEnded(&finger_, nullptr);
  const float start = offset().y;
  // A timer's first tick only starts its clock.
  RunLoop::main().runFrames(1);
  ASSERT_FLOAT_EQ(offset().y, start);
  float expected = start, speed = view_->getScrollDistance().y;
  int frames = 0;
  // Follows the view's own step: move by the speed first, then slow down, and stop once the speed
  // is no more than one point.
  while (std::fabs(speed) > 1) {
    RunLoop::main().runFrames(1);
    expected += speed;
    speed *= 0.95f;
    ++frames;
    ASSERT_NEAR(offset().y, expected, 0.05f) << "frame " << frames;
  }
  RunLoop::main().runFrames(10);
  EXPECT_NEAR(offset().y, expected, 0.05f) << "stopped after " << frames << " frames";
  // 20 × 0.95^58 is about 1.02 and still moves the content; after the 59th step the speed is about
  // 0.97.
  EXPECT_EQ(frames, 59);
}

TEST_F(ScrollView, InsetsWaitForTheContentSizeSoAFlingFromTheEdgeStopsAtOnce) {
  auto* content = CCLayerColor::create(ccc4(255, 0, 0, 255), 96, 960);
  // Setting a container does not work out the insets, even though this layer already has its size.
  // Until setContentSize runs they stay zero.
  view_->setContainer(content);
  EXPECT_TRUE(view_->getMinInset().equals(CCPoint(0, 0)));
  EXPECT_TRUE(view_->getMaxInset().equals(CCPoint(0, 0)));
  dragUp({20, 20});
  view_->ccTouchEnded(&finger_, nullptr);
  const float afterDrag = offset().y;
  // Two frames make one step, since the first tick only starts the timer's clock.
  RunLoop::main().runFrames(2);
  const float afterStep = offset().y;
  EXPECT_NEAR(afterStep, afterDrag + 20, 0.1f);
  RunLoop::main().runFrames(30);
  EXPECT_FLOAT_EQ(offset().y, 0) << "one step, then the settling scroll back to the edge";

  view_->setContentSize(CCSize(96, 960));
  // The inset is a fifth of the view, 96 × 0.2 = 19.2. It is added to the upper bound of 0 and
  // taken from the lower one, which for y gives 96 - 960 - 19.2 = -883.2.
  EXPECT_NEAR(view_->getMaxInset().x, 19.2f, 1e-4f);
  EXPECT_NEAR(view_->getMaxInset().y, 19.2f, 1e-4f);
  EXPECT_NEAR(view_->getMinInset().x, -19.2f, 1e-4f);
  EXPECT_NEAR(view_->getMinInset().y, 96 - 960 - 19.2f, 1e-3f);
}

TEST_F(ScrollView, FlingFromTheEdgeStopsAfterOneStep) {
  view_->setContentSize(CCSize(96, 960));
  view_->setBounceable(false);
  view_->setContentOffset(CCPoint(0, 0));
  dragUp({20, 20});
  EXPECT_TRUE(offset().equals(CCPoint(0, 0))) << "held at the maximum";
  view_->ccTouchEnded(&finger_, nullptr);
  // Cleared after the release, so that notifications from the drag are not counted with those of
  // the fling.
  heard_.scrolls = 0;
  RunLoop::main().runFrames(10);
  EXPECT_EQ(heard_.scrolls, 1) << "one step, then nothing to settle";
  EXPECT_TRUE(offset().equals(CCPoint(0, 0)));
}

TEST_F(ScrollView, SmallContentClampsToTheFarEdgesButSettlesAtTheTop) {
  view_->setContentSize(CCSize(16, 16));
  view_->setBounceable(false);
  // For content smaller than the view the bounds swap: the lower is 96 - 16 = 80 and the upper 0.
  // The lower one wins on both axes.
  view_->setContentOffset(CCPoint(-5, 3));
  EXPECT_TRUE(offset().equals(CCPoint(80, 80)));

  view_->setBounceable(true);
  // With bouncing on, the offset is taken as given. Settling then goes to x 0 and y 80, where
  // content 16 high touches the top of a view of 96.
  view_->setContentOffset(CCPoint(3, 3));
  dragUp({10, 10, 2});
  view_->ccTouchEnded(&finger_, nullptr);
  RunLoop::main().runFrames(30);
  EXPECT_TRUE(offset().equals(CCPoint(0, 80))) << offset().x << ", " << offset().y;
}

TEST_F(ScrollView, DirectionNoneMovesBothAxesAndNeverSettles) {
  view_->setContentSize(CCSize(128, 128));
  view_->setDirection(kCCScrollViewDirectionNone);
  dragUp({10, 10});
  // The drag has already passed the threshold, so this move counts in full: +8 on x and 44 - 52 =
  // -8 on y.
  view_->ccTouchMoved(at(finger_, 0, 40, 44), nullptr);
  EXPECT_NEAR(offset().x, 8, 0.02f);
  EXPECT_NEAR(offset().y, -8, 0.02f);
  view_->ccTouchEnded(&finger_, nullptr);
  RunLoop::main().runFrames(30);
  // The largest offset is 0 for this content, so 8 is already past the edge; the fling carries it
  // further and nothing brings it back.
  EXPECT_GT(offset().x, 8) << "past the right edge and left there";
}

TEST_F(ScrollView, ThirdFingerIsClaimedButStillAndAFourthIsRefused) {
  view_->setContentSize(CCSize(128, 128));
  // Opens up zooming, so that the unchanged scale below is owed to the third finger and not to the
  // limits.
  view_->setFmaxScale(4);
  CCTouch &a = finger(), &b = finger(), &c = finger(), &d = finger();
  EXPECT_TRUE(view_->ccTouchBegan(at(a, 0, 20, 20), nullptr));
  EXPECT_TRUE(view_->ccTouchBegan(at(b, 1, 40, 40), nullptr));
  EXPECT_TRUE(view_->ccTouchBegan(at(c, 2, 30, 30), nullptr));
  EXPECT_FALSE(view_->ccTouchBegan(at(d, 3, 32, 32), nullptr));
  view_->ccTouchMoved(at(b, 1, 46, 46), nullptr);
  view_->ccTouchMoved(at(a, 0, 14, 14), nullptr);
  EXPECT_FLOAT_EQ(view_->getZoomScale(), 1);
  EXPECT_TRUE(offset().equals(CCPoint(0, 0)));
  EXPECT_EQ(heard_.scrolls + heard_.zooms, 0);
}

TEST_F(ScrollView, ZoomIsLockedUntilTheLimitsWiden) {
  view_->setContentSize(CCSize(128, 128));
  // Both zoom limits start at 1, so this request is clamped back to 1.
  view_->setZoomScale(2);
  EXPECT_FLOAT_EQ(view_->getZoomScale(), 1);
  CCTouch &a = finger(), &b = finger();
  view_->ccTouchBegan(at(a, 0, 24, 24), nullptr);
  view_->ccTouchBegan(at(b, 1, 40, 40), nullptr);
  view_->ccTouchMoved(at(b, 1, 56, 56), nullptr);
  EXPECT_FLOAT_EQ(view_->getZoomScale(), 1);

  view_->setFmaxScale(3);
  // The finger has not moved since the last call. The scale follows from the spread when the pinch
  // began, 16 per axis, against 32 now, so the wider limit alone lets it reach 2.
  view_->ccTouchMoved(at(b, 1, 56, 56), nullptr);
  EXPECT_NEAR(view_->getZoomScale(), 2, 1e-3f) << "the fingers spread to twice their distance";
  EXPECT_GT(heard_.zooms, 0);
  view_->ccTouchEnded(&a, nullptr);
  view_->ccTouchEnded(&b, nullptr);
  view_->setFminScale(0.5f);
  view_->setZoomScale(0.25f);
  EXPECT_FLOAT_EQ(view_->getZoomScale(), 0.5f);
}

TEST_F(ScrollView, TouchesOutsideTheViewOrOfAHiddenViewAreRefused) {
  EXPECT_FALSE(view_->ccTouchBegan(at(finger_, 0, 10, 10), nullptr));
  view_->setVisible(false);
  EXPECT_FALSE(view_->ccTouchBegan(at(finger_, 0, 32, 32), nullptr));
  view_->setVisible(true);
  CCNode* half = CCNode::create();
  half->setScale(0.5f);
  scene_->addChild(half);
  // The parent's reference is dropped on removal, so this one keeps the view alive until its new
  // parent holds it.
  view_->retain();
  view_->removeFromParent();
  half->addChild(view_);
  view_->release();
  // (60, 60) lies in the view's former area and (10, 10) only in the new one, so the two checks
  // show that the parent's scale is applied.
  EXPECT_FALSE(view_->ccTouchBegan(at(finger_, 0, 60, 60), nullptr)) << "the view shrank to (8, 8)-(56, 56)";
  EXPECT_TRUE(view_->ccTouchBegan(at(finger_, 0, 10, 10), nullptr));
}

TEST_F(ScrollView, ContainerTakenAwayStaysAliveUntilAnotherComes) {
  using Removal = void (*)(CCScrollView*);
  // The unary plus turns each lambda into a plain function pointer. Without it the list would mix
  // unrelated closure types and not compile.
  for (Removal removal : {+[](CCScrollView* view) { view->removeAllChildren(); },
                          +[](CCScrollView* view) { view->removeAllChildrenWithCleanup(false); },
                          +[](CCScrollView* view) { view->getContainer()->removeFromParent(); }}) {
    CCScrollView* view = CCScrollView::create(CCSize(96, 96));
    scene_->addChild(view);
    view->setContentSize(CCSize(96, 320));
    RunLoop::main().runFrames(1);  // the view's children are all that hold the container now
    removal(view);
    CCNode* container = view->getContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParent(), nullptr);
    // Offset and zoom must keep working on a container that has no parent; running another frame
    // afterwards gives pending releases a chance to happen.
    view->setContentOffset(CCPoint(0, -50));
    view->setZoomScale(1.0f);
    EXPECT_EQ(view->getContentOffset().y, -50.0f);
    RunLoop::main().runFrames(1);
    view->setContainer(CCLayer::create());
    EXPECT_EQ(view->getContainer()->getParent(), view);
    view->removeFromParent();
  }
}

TEST_F(ScrollView, TheViewAndItsAncestorsAreNoContainer) {
  CCNode* container = view_->getContainer();
  // Taking either one as the container would make a node its own ancestor. The call is refused and
  // the old container stays attached.
  for (CCNode* refused : {static_cast<CCNode*>(view_), static_cast<CCNode*>(scene_)}) {
    view_->setContainer(refused);
    EXPECT_EQ(view_->getContainer(), container);
    EXPECT_EQ(container->getParent(), view_);
  }
  auto* fresh = new CCScrollView();
  // Passing itself during initialisation does not fail: the view gets a container of its own
  // instead.
  ASSERT_TRUE(fresh->initWithViewSize(CCSize(8, 8), fresh));
  ASSERT_NE(fresh->getContainer(), nullptr);
  EXPECT_NE(fresh->getContainer(), fresh);
  fresh->release();
}

TEST_F(ScrollView, ScriptHandlersByKind) {
  // Zero means that no handler is registered. Each kind has one slot, so the second registration
  // replaces 5 with 6 and leaves the zoom slot untouched.
  EXPECT_EQ(view_->getScriptHandler(CCScrollView::kScrollViewScroll), 0);
  view_->registerScriptHandler(5, CCScrollView::kScrollViewScroll);
  view_->registerScriptHandler(6, CCScrollView::kScrollViewScroll);
  EXPECT_EQ(view_->getScriptHandler(CCScrollView::kScrollViewScroll), 6);
  EXPECT_EQ(view_->getScriptHandler(CCScrollView::kScrollViewZoom), 0);
  view_->unregisterScriptHandler(CCScrollView::kScrollViewScroll);
  EXPECT_EQ(view_->getScriptHandler(CCScrollView::kScrollViewScroll), 0);
}

TEST_F(ScrollView, ChildrenAreClippedToTheViewAndTheParentScissorComesBack) {
  // At 128 × 128 the layer is larger than the view, so the clip decides where red shows. The view
  // covers 16 to 112 on both axes: (108, 108) is just inside and (60, 116) just above.
  auto* red = CCLayerColor::create(ccc4(255, 0, 0, 255), 128, 128);
  view_->addChild(red);
  view_->setContentSize(CCSize(128, 128));
  view_->setContentOffset(CCPoint(-16, -16));
  RunLoop::main().runFrames(1);
  const HeadlessGL::Pixel redPixel{255, 0, 0, 255};
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(8, 8), redPixel));
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(120, 120), redPixel));
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(60, 116), redPixel));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(20, 20), redPixel));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(108, 108), redPixel));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "a view that turned the test on turns it off";

  // Inside a parent's clip of (0, 0)-(24, 24) the parent's box is back after the view.
  glEnable(GL_SCISSOR_TEST);
  gl_->glView()->setScissorInPoints(0, 0, 24, 24);
  // Visited directly and not through a frame, so the scissor state set here is what the view finds
  // and has to put back.
  view_->visit();
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[2], 24);
  EXPECT_EQ(box[3], 24);
  // The test turned this on itself, so it turns it off again.
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace
}  // namespace cocos2d::testing
