/*
 * Checks the view's two jobs: fitting a design resolution into the frame under each policy, and
 * turning platform touch ids into a small set of slots handed to a delegate. The scale and
 * viewport computed by the first are used by the second to convert touch positions into design
 * coordinates. A recording delegate copies what each call delivers, so tests can compare it after
 * the touches have changed. Touch slots are shared by all views in the process, so the fixture
 * frees them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/platform/CCEGLViewProtocol.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/DirectorBridge.h"

using namespace cocos2d;

namespace {

// Fills in the platform calls with stubs, leaving the resolution and touch logic of the base class
// to be tested.
class TestView : public CCEGLViewProtocol {
 public:
  void end() override {}
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override {}
  void setIMEKeyboardState(bool) override {}
};

// A copy of the values, because the same touch object is updated by later moves and would no
// longer show what this call delivered.
struct SeenTouch {
  int id;
  float x, y;
};

// Records each call as its kind and the touches of the set, in slot order.
class RecordingDelegate : public EGLTouchDelegate {
 public:
  struct Call {
    char kind;
    std::vector<SeenTouch> touches;
  };
  std::vector<Call> calls;
  // Holds one reference per entry, taken in touchesEnded and given back in the destructor.
  std::vector<CCTouch*> kept;

  ~RecordingDelegate() override {
    for (CCTouch* t : kept) t->release();
  }
  // The kind is b, m, e or c for began, moved, ended or cancelled.
  void record(char kind, CCSet* set) {
    Call call{kind, {}};
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
      CCTouch* t = static_cast<CCTouch*>(*it);
      call.touches.push_back({t->getID(), t->getLocationInView().x, t->getLocationInView().y});
    }
    // The set does not iterate in slot order, so sorting is what makes the comparisons repeatable.
    std::sort(call.touches.begin(), call.touches.end(),
              [](const SeenTouch& a, const SeenTouch& b) { return a.id < b.id; });
    calls.push_back(call);
  }
  void touchesBegan(CCSet* s, CCEvent* e) override {
    // The view passes no event object, so a receiver must not dereference it.
    EXPECT_EQ(e, nullptr);
    record('b', s);
  }
  void touchesMoved(CCSet* s, CCEvent*) override { record('m', s); }
  void touchesEnded(CCSet* s, CCEvent*) override {
    record('e', s);
    for (CCSetIterator it = s->begin(); it != s->end(); ++it) {
      // A receiver may keep an ended touch beyond the event.
      static_cast<CCTouch*>(*it)->retain();
      kept.push_back(static_cast<CCTouch*>(*it));
    }
  }
  void touchesCancelled(CCSet* s, CCEvent*) override { record('c', s); }
};

class TouchSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setFrameSize(640, 960);
    view.setTouchDelegate(&delegate);
  }
  void TearDown() override {
    // Slots are process-wide: free every id a test may have left down.
    std::vector<int> ids;
    for (int i = -5; i < 300; ++i) ids.push_back(i);
    std::vector<float> zeros(ids.size(), 0);
    // Detached first, so that the clean-up below is not recorded. The ids from -5 to 299 cover
    // those the tests use, and cancelling one that is not down does no harm.
    view.setTouchDelegate(nullptr);
    view.handleTouchesCancel(int(ids.size()), ids.data(), zeros.data(), zeros.data());
  }
  void begin(std::vector<int> ids, float x = 10, float y = 20) { send('b', ids, x, y); }
  // All the touches of one call share the same position; tests that need separate positions send
  // separate calls. The letters match those the delegate records.
  void send(char kind, std::vector<int> ids, float x = 10, float y = 20) {
    std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
    int n = int(ids.size());
    switch (kind) {
      case 'b':
        view.handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
        break;
      case 'm':
        view.handleTouchesMove(n, ids.data(), xs.data(), ys.data());
        break;
      case 'e':
        view.handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
        break;
      case 'c':
        view.handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
        break;
    }
  }
  static std::vector<int> slotsOf(const RecordingDelegate::Call& call) {
    std::vector<int> slots;
    for (const SeenTouch& t : call.touches) slots.push_back(t.id);
    return slots;
  }

  TestView view;
  RecordingDelegate delegate;
};

}  // namespace

// The frame has the design's width but is taller, so the horizontal ratio is 1 and the vertical
// one is 1136 / 960 = 1.1833. Each policy has to settle that difference in its own way.
TEST(ResolutionPolicy, TallFrameAgainstDesign640x960) {
  struct Case {
    ResolutionPolicy policy;
    float scaleX, scaleY;
    CCRect viewport;
    CCSize design, visible;
    CCPoint origin;
  };
  const float s = 1136.0f / 960.0f;
  // NoBorder takes the larger ratio: 640 * 1.1833 = 757.33 overflows by 117.33, half on each side,
  // and 640 / 1.1833 = 540.845 units stay visible. ShowAll takes the smaller and centres the spare
  // 176 as two bars of 88. FixedHeight rounds the width of 540.845 up to 541, so its viewport is
  // slightly wider than the frame and starts at -0.0917. FixedWidth extends the design height to
  // 1136.
  const Case cases[] = {
      {kResolutionExactFit, 1, s, {0, 0, 640, 1136}, {640, 960}, {640, 960}, {0, 0}},
      {kResolutionNoBorder, s, s, {-58.6667f, 0, 757.333f, 1136}, {640, 960}, {540.845f, 960}, {49.577f, 0}},
      {kResolutionShowAll, 1, 1, {0, 88, 640, 960}, {640, 960}, {640, 960}, {0, 0}},
      {kResolutionFixedHeight, s, s, {-0.0917f, 0, 640.183f, 1136}, {541, 960}, {541, 960}, {0, 0}},
      {kResolutionFixedWidth, 1, 1, {0, 0, 640, 1136}, {640, 1136}, {640, 1136}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    TestView view;
    view.setFrameSize(640, 1136);
    view.setDesignResolutionSize(640, 960, c.policy);
    EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-5);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-5);
    const CCRect& vp = view.getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-2);
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-2);
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-2);
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-2);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, c.design.width);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, c.design.height);
    EXPECT_NEAR(view.getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(view.getVisibleSize().height, c.visible.height, 1e-2);
    EXPECT_NEAR(view.getVisibleOrigin().x, c.origin.x, 1e-2);
    EXPECT_NEAR(view.getVisibleOrigin().y, c.origin.y, 1e-2);
    EXPECT_EQ(view.getResolutionPolicy(), c.policy);
    EXPECT_FLOAT_EQ(view.getFrameSize().height, 1136);
  }
}

// Both ratios are 2, so the design fills the frame exactly and leaves no bars.
TEST(ResolutionPolicy, HalfSizeDesignShowsAllAtScaleTwo) {
  TestView view;
  view.setFrameSize(640, 960);
  view.setDesignResolutionSize(320, 480, kResolutionShowAll);
  EXPECT_FLOAT_EQ(view.getScaleX(), 2);
  EXPECT_FLOAT_EQ(view.getScaleY(), 2);
  const CCRect& vp = view.getViewPortRect();
  EXPECT_TRUE(vp.equals(CCRect(0, 0, 640, 960)));
}

// A zero on either side rejects the whole call, so the policy, design size and viewport of the
// last valid call remain in force.
TEST(ResolutionPolicy, ZeroDesignSideChangesNothingAndUnknownPolicyStretches) {
  TestView view;
  view.setFrameSize(640, 1136);
  view.setDesignResolutionSize(640, 960, kResolutionShowAll);
  view.setDesignResolutionSize(0, 480, kResolutionNoBorder);
  view.setDesignResolutionSize(320, 0, kResolutionNoBorder);
  EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
  EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 640);
  EXPECT_TRUE(view.getViewPortRect().equals(CCRect(0, 88, 640, 960)));

  // A value no policy names stretches like ExactFit.
  view.setDesignResolutionSize(320, 568, static_cast<ResolutionPolicy>(42));
  // The ratios are 640 / 320 and 1136 / 568. The unknown value is stored as given and can be read
  // back.
  EXPECT_FLOAT_EQ(view.getScaleX(), 2);
  EXPECT_FLOAT_EQ(view.getScaleY(), 2);
  EXPECT_EQ(view.getResolutionPolicy(), 42);
}

// After a frame change the viewport still describes the old layout. A caller has to set the design
// resolution again, in that order, to bring the two back in step.
TEST(ResolutionPolicy, SetFrameSizeResetsDesignButKeepsScaleAndViewport) {
  TestView view;
  view.setFrameSize(640, 1136);
  view.setDesignResolutionSize(640, 960, kResolutionShowAll);
  view.setFrameSize(100, 200);
  EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 100);
  EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 200);
  EXPECT_TRUE(view.getViewPortRect().equals(CCRect(0, 88, 640, 960)));
  EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
}

// The director receives the adjusted width, 541, and not the 640 that was asked for. The second
// call is rejected for its zero width and so must not notify.
TEST(ResolutionPolicy, DesignChangeReachesTheDirector) {
  struct Director : DirectorBridge {
    CCSize winSize;
    int changes = 0;
    void mainLoop() override {}
    void drawScene() override {}
    void designResolutionChanged(const CCSize& size) override {
      winSize = size;
      ++changes;
    }
    CCPoint convertToGL(const CCPoint& p) override { return CCPoint(p.x, winSize.height - p.y); }
  } director;
  DirectorBridge::install(&director);
  TestView view;
  view.setFrameSize(640, 1136);
  view.setDesignResolutionSize(640, 960, kResolutionFixedHeight);
  view.setDesignResolutionSize(0, 960, kResolutionFixedHeight);
  // The director is a local, so the bridge must let go of it before the test returns.
  DirectorBridge::install(nullptr);
  EXPECT_EQ(director.changes, 1);
  EXPECT_FLOAT_EQ(director.winSize.width, 541);
  EXPECT_FLOAT_EQ(director.winSize.height, 960);
}

// Null and empty names are ignored and keep the earlier one. A longer name is cut, not refused.
TEST(EGLViewProtocol, ViewNameKeepsAtMostFiftyCharacters) {
  TestView view;
  view.setViewName("game");
  view.setViewName(nullptr);
  view.setViewName("");
  EXPECT_STREQ(view.getViewName(), "game");
  std::string longName(80, 'n');
  view.setViewName(longName.c_str());
  EXPECT_EQ(std::string(view.getViewName()), std::string(50, 'n'));
}

// Slots are handed out from 0 upward and run out after five. The sixth finger gets none, so its
// later moves are dropped, and a mixed move delivers only the finger that has a slot.
TEST_F(TouchSlots, FiveFingersGetSlotsInOrderAndASixthIsIgnoredInAllPhases) {
  begin({100, 101, 102, 103, 104, 105});
  ASSERT_EQ(delegate.calls.size(), 1u);
  EXPECT_EQ(slotsOf(delegate.calls[0]), (std::vector<int>{0, 1, 2, 3, 4}));

  begin({106});  // only untracked sixth-or-later fingers: nothing is dispatched
  send('m', {105});
  EXPECT_EQ(delegate.calls.size(), 1u);

  send('m', {105, 103});
  ASSERT_EQ(delegate.calls.size(), 2u);
  EXPECT_EQ(slotsOf(delegate.calls[1]), (std::vector<int>{3}));
}

// Finger 102 held slot 2, the only one free when finger 200 lands, so receivers see the same touch
// id used for a new finger.
TEST_F(TouchSlots, ALiftedSlotIsReusedByTheNextFinger) {
  begin({100, 101, 102, 103, 104});
  send('e', {102});
  begin({200});
  ASSERT_EQ(delegate.calls.size(), 3u);
  EXPECT_EQ(slotsOf(delegate.calls[1]), (std::vector<int>{2}));
  EXPECT_EQ(delegate.calls[2].kind, 'b');
  EXPECT_EQ(slotsOf(delegate.calls[2]), (std::vector<int>{2}));
}

// Finger 7 is already down, so the mixed call reports only finger 8, in slot 1.
TEST_F(TouchSlots, DuplicateBeganIsIgnored) {
  begin({7});
  begin({7});
  EXPECT_EQ(delegate.calls.size(), 1u);
  begin({7, 8});
  ASSERT_EQ(delegate.calls.size(), 2u);
  EXPECT_EQ(slotsOf(delegate.calls[1]), (std::vector<int>{1}));
}

// Began and moved stay silent when no tracked finger remains, but ended and cancelled are still
// sent. A receiver must therefore accept an empty set and not read its first element unchecked.
TEST_F(TouchSlots, EndOrCancelOfUntrackedIdsStillDispatchesAnEmptySet) {
  send('e', {55, 56});
  send('c', {57});
  ASSERT_EQ(delegate.calls.size(), 2u);
  EXPECT_EQ(delegate.calls[0].kind, 'e');
  EXPECT_TRUE(delegate.calls[0].touches.empty());
  EXPECT_EQ(delegate.calls[1].kind, 'c');
  EXPECT_TRUE(delegate.calls[1].touches.empty());
}

TEST_F(TouchSlots, MovedAndEndedUpdateLocationsAndKeptTouchesOutliveTheirSlot) {
  begin({9}, 10, 20);
  send('m', {9}, 30, 40);
  send('e', {9}, 50, 60);
  ASSERT_EQ(delegate.calls.size(), 3u);
  ASSERT_EQ(delegate.kept.size(), 1u);
  CCTouch* touch = delegate.kept[0];
  // The slot and the delivered set have both given up their references, so the touch lives on
  // through the delegate's retain alone.
  EXPECT_EQ(touch->retainCount(), 1u);  // only the receiver holds it now
  EXPECT_FLOAT_EQ(touch->getLocationInView().x, 50);
  // The previous location is that of the move, (30, 40), not the start: each update shifts the
  // current location into it.
  EXPECT_FLOAT_EQ(touch->getPreviousLocationInView().y, 40);
  send('m', {9}, 1, 1);  // the id is no longer tracked
  EXPECT_EQ(delegate.calls.size(), 3u);
}

// The bars of 88 are taken off before dividing by the scale: (188 - 88) / 1 = 100.
TEST_F(TouchSlots, LocationInViewRemovesViewportOriginAndScale) {
  view.setFrameSize(640, 1136);
  view.setDesignResolutionSize(640, 960, kResolutionShowAll);
  begin({1}, 100, 188);
  ASSERT_EQ(delegate.calls.size(), 1u);
  EXPECT_FLOAT_EQ(delegate.calls[0].touches[0].x, 100);
  EXPECT_FLOAT_EQ(delegate.calls[0].touches[0].y, 100);

  // The finger stays down while the layout changes. Its next move uses the new viewport, with
  // origin 0 and scale 2, so (100, 188) becomes (50, 94).
  view.setFrameSize(640, 960);
  view.setDesignResolutionSize(320, 480, kResolutionShowAll);
  send('m', {1}, 100, 188);
  EXPECT_FLOAT_EQ(delegate.calls[1].touches[0].x, 50);
  EXPECT_FLOAT_EQ(delegate.calls[1].touches[0].y, 94);
}

// With no director installed, y is flipped within the design height: 960 - 200 = 760.
TEST_F(TouchSlots, LocationWithoutDirectorFlipsYInTheDesignHeight) {
  view.setDesignResolutionSize(640, 960, kResolutionShowAll);
  begin({3}, 100, 200);
  send('e', {3}, 100, 200);
  ASSERT_EQ(delegate.kept.size(), 1u);
  EXPECT_FLOAT_EQ(delegate.kept[0]->getLocation().x, 100);
  EXPECT_FLOAT_EQ(delegate.kept[0]->getLocation().y, 760);
}

// Zero and negative counts and null arrays are turned away without a call to the delegate, not
// even one with an empty set.
TEST_F(TouchSlots, BadCountsAndNullArraysDispatchNothing) {
  int id = 1;
  float x = 0;
  view.handleTouchesBegin(0, &id, &x, &x);
  view.handleTouchesBegin(-3, &id, &x, &x);
  view.handleTouchesBegin(1, nullptr, &x, &x);
  view.handleTouchesMove(1, &id, nullptr, &x);
  EXPECT_TRUE(delegate.calls.empty());
}
