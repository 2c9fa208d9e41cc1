/*
 * Plays scripted touches through a headless view and checks which nodes the running scene picks as
 * targets, how capture handlers of ancestors run before target handlers, and who hears the later
 * phases. Recorder nodes note their calls in one global list, which play hands over and empties,
 * so an expectation covers one script. The fixture puts two overlapping nodes, A below B, in a
 * layer L and draws them before the first touch, because picking follows the draw order. After a
 * test changes the tree it runs a frame before touching again, so that the new nodes are drawn
 * too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/input/CCTouchHandler.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/EngineTest.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> heard;

// A node (or layer) that notes every capture and target handler call as
// "<name> <handler>" (capture calls also name the target) and answers the
// began handlers as told.
template <typename Base>
class Recorder : public Base {
 public:
  // Returns an autoreleased node, so it has to be added to a parent or retained to stay alive.
  // Touch is not enabled here: L is made this way and takes part only as a capturing ancestor.
  static Recorder* create(const std::string& name) {
    auto* node = new Recorder(name);
    node->init();
    node->autorelease();
    return node;
  }
  // Makes a node that can be a target; the rect is in the parent's coordinates.
  static Recorder* create(const std::string& name, const CCRect& rect) {
    Recorder* node = create(name);
    node->setPosition(rect.origin);
    node->setContentSize(rect.size);
    node->setTouchEnabled(true);
    return node;
  }

  bool captureAnswer = true;
  // Refuses the capture for this one target, so the same ancestor can still let another through.
  CCNode* refuseCaptureOf = nullptr;
  bool beganAnswer = true;
  // Run by the one-touch began handler after it is noted.
  std::function<void()> whenBegan;

  bool ccTouchCaptureBegan(CCTouch*, CCNode* target) override {
    note("capture began " + nameOf(target));
    return captureAnswer && target != refuseCaptureOf;
  }
  bool ccTouchCaptureMoved(CCTouch*, CCNode* target) override {
    note("capture moved " + nameOf(target));
    return true;
  }
  void ccTouchCaptureEnded(CCTouch*, CCNode* target) override { note("capture ended " + nameOf(target)); }
  void ccTouchCaptureCancelled(CCTouch*, CCNode* target) override { note("capture cancelled " + nameOf(target)); }
  // Capitalised notes come from the all-at-once handlers and lower-case ones from the one-by-one
  // handlers, so a list shows which mode a node was served in.
  void ccTouchesCaptureBegan(CCSet*, CCNode* target) override { note("Capture Began " + nameOf(target)); }
  void ccTouchesCaptureMoved(CCSet*, CCNode* target) override { note("Capture Moved " + nameOf(target)); }
  void ccTouchesCaptureEnded(CCSet*, CCNode* target) override { note("Capture Ended " + nameOf(target)); }
  void ccTouchesCaptureCancelled(CCSet*, CCNode* target) override { note("Capture Cancelled " + nameOf(target)); }
  void ccTouchesCaptureAdded(CCSet*, CCNode* target) override { note("Capture Added " + nameOf(target)); }
  void ccTouchesCaptureRemoved(CCSet*, CCNode* target) override { note("Capture Removed " + nameOf(target)); }

  bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
    const CCPoint at = touch->getLocation();
    // Rounded so that a tiny float error in the conversion from pixels cannot change the text.
    note("began@" + std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y)));
    if (whenBegan) whenBegan();
    return beganAnswer;
  }
  void ccTouchMoved(CCTouch*, CCEvent*) override { note("moved"); }
  void ccTouchEnded(CCTouch*, CCEvent*) override { note("ended"); }
  void ccTouchCancelled(CCTouch*, CCEvent*) override { note("cancelled"); }
  void ccTouchesBegan(CCSet* touches, CCEvent*) override { note("Began " + std::to_string(touches->count())); }
  void ccTouchesMoved(CCSet*, CCEvent*) override { note("Moved"); }
  void ccTouchesEnded(CCSet*, CCEvent*) override { note("Ended"); }
  void ccTouchesCancelled(CCSet*, CCEvent*) override { note("Cancelled"); }
  void ccTouchesAdded(CCSet*, CCEvent*) override { note("Added"); }
  void ccTouchesRemoved(CCSet*, CCEvent*) override { note("Removed"); }

  const std::string& name() const { return name_; }

 private:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  void note(const std::string& what) { heard.push_back(name_ + " " + what); }
  static std::string nameOf(CCNode* node) {
    // The two instantiations are unrelated types apart from CCNode, so each needs its own cast. A
    // node that is neither gives "?".
    if (auto* layer = dynamic_cast<Recorder<CCLayer>*>(node)) return layer->name();
    if (auto* plain = dynamic_cast<Recorder<CCNode>*>(node)) return plain->name();
    return "?";
  }
  std::string name_;
};

using Node = Recorder<CCNode>;
using Layer = Recorder<CCLayer>;
using Heard = std::vector<std::string>;

// A running scene over a 64 x 64 headless view, touched through input scripts
// (x, y in pixels from the top-left corner; GL y = 64 - y). Frames run on the
// run loop's virtual clock.
class SceneTouch : public EngineTest {
 protected:
  SceneTouch() : EngineTest(64, 64) {}

  void SetUp() override {
    heard.clear();
    // Stops here if the base set-up failed fatally, before gl_ and director_ are used.
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    // The design size equals the view size, so one pixel is one unit and only y has to be flipped.
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    scene_ = CCScene::create();
    layer_ = Layer::create("L");
    scene_->addChild(layer_);
    // Overlapping: B, added later at a higher z, is drawn over A.
    a_ = Node::create("A", CCRect(10, 10, 30, 30));
    // A spans 10 to 40 and B 20 to 50 on both axes: (30, 30) lies in both, (15, 15) in A alone.
    b_ = Node::create("B", CCRect(20, 20, 30, 30));
    layer_->addChild(a_, 0);
    layer_->addChild(b_, 1);
    director_->runWithScene(scene_);
    RunLoop::main().runFrames(2);  // running, and drawn once so draw orders are stamped
    heard.clear();
  }

  void TearDown() override {
    EngineTest::TearDown();
    heard.clear();
  }

  // Plays the script from the next refresh on, long enough for all its frames.
  Heard play(const std::string& text) {
    EngineTest::play(text);
    Heard taken;
    // Swapping leaves the global list empty, so the next play in the same test starts from
    // nothing.
    taken.swap(heard);
    return taken;
  }

  // Borrowed pointers: the running scene and its tree keep these objects alive, so one must not be
  // used after its node has been removed, unless it was retained first.
  CCScene* scene_ = nullptr;
  Layer* layer_ = nullptr;
  Node* a_ = nullptr;
  Node* b_ = nullptr;
};

TEST_F(SceneTouch, TopMostNodeIsTheTargetAfterItsAncestorsCaptureAndKeepsTheLaterPhases) {
  EXPECT_EQ(play("0 began 0 30 34\n"), (Heard{"L capture began B", "B capture began B", "B began@30,30"}))
      << "the node drawn last is tried first, and swallows";
  // Pixel (60, 2) is (60, 62) in GL coordinates, well outside B, which ends at 50.
  EXPECT_EQ(play("0 moved 0 60 2\n"), (Heard{"L capture moved B", "B capture moved B", "B moved"}))
      << "a drag off the node still reaches the remembered target";
  EXPECT_EQ(play("0 ended 0 60 2\n"), (Heard{"L capture ended B", "B capture ended B", "B ended"}));
  // The end of the last touch empties the target list.
  EXPECT_EQ(scene_->getTouchTargets()->count(), 0u);
  EXPECT_EQ(play("0 began 0 15 49\n1 ended 0 15 49\n"),
            (Heard{"L capture began A", "A capture began A", "A began@15,15", "L capture ended A", "A capture ended A",
                   "A ended"}))
      << "where only A lies, A is the target";
}

TEST_F(SceneTouch, SwallowingOffLetsALowerNodeBecomeATargetOfTheSameTouch) {
  b_->setTouchSwallowEnabled(false);
  EXPECT_EQ(play("0 began 0 30 34\n"), (Heard{"L capture began B", "B capture began B", "B began@30,30",
                                              "L capture began A", "A capture began A", "A began@30,30"}));
  // Later phases finish one target, captures included, before going to the next, in the order the
  // targets were picked.
  EXPECT_EQ(play("0 ended 0 30 34\n"), (Heard{"L capture ended B", "B capture ended B", "B ended", "L capture ended A",
                                              "A capture ended A", "A ended"}));

  // A target phase that declines keeps B from being a target, but its swallow
  // flag still ends the search.
  b_->setTouchSwallowEnabled(true);
  b_->beganAnswer = false;
  EXPECT_EQ(play("0 began 0 30 34\n"), (Heard{"L capture began B", "B capture began B", "B began@30,30"}));
  // B declined and A was never tried, so the sequence has no target to end.
  EXPECT_TRUE(play("0 ended 0 30 34\n").empty());
}

TEST_F(SceneTouch, AnAncestorRefusingTheCaptureSendsTheSearchOnWithoutTheSwallowStop) {
  layer_->refuseCaptureOf = b_;
  // Captures run from the outermost ancestor inwards. L refuses B, so B's own handlers are not
  // called and its swallow flag has no say; the search goes on to A.
  EXPECT_EQ(play("0 began 0 30 34\n0 ended 0 30 34\n"),
            (Heard{"L capture began B", "L capture began A", "A capture began A", "A began@30,30", "L capture ended A",
                   "A capture ended A", "A ended"}));
}

TEST_F(SceneTouch, HiddenOrCaptureDisabledAncestorsMakeTheirNodesUntouchable) {
  CCNode* holder = CCNode::create();
  // Keeps B alive between leaving the layer and joining the holder, which takes its own reference.
  b_->retain();
  b_->removeFromParent();
  holder->addChild(b_);
  b_->setTouchEnabled(true);
  b_->release();
  layer_->addChild(holder, 1);
  RunLoop::main().runFrames(1);

  for (int hide = 0; hide < 2; ++hide) {
    // The first pass hides the holder with capture on, the second shows it with capture off, so
    // each cause is tested alone.
    holder->setVisible(hide == 0 ? false : true);
    holder->setTouchCaptureEnabled(hide == 0 ? true : false);
    EXPECT_EQ(play("0 began 0 30 34\n0 ended 0 30 34\n"),
              (Heard{"L capture began A", "A capture began A", "A began@30,30", "L capture ended A",
                     "A capture ended A", "A ended"}))
        << (hide == 0 ? "invisible parent" : "capture-disabled parent");
  }
  holder->setTouchCaptureEnabled(true);
  // The holder is no Recorder and leaves no notes, so L's is still the first entry. Naming B shows
  // that B can be touched again.
  EXPECT_EQ(play("0 began 0 30 34\n0 ended 0 30 34\n")[0], "L capture began B");
}

// The began walk holds the nodes it found touchable before the first
// handler, but a node that a handler above it has made untouchable by the
// time the walk reaches it is not offered the touch.
TEST_F(SceneTouch, ANodeMadeUntouchableDuringTheBeganWalkIsPassedOver) {
  a_->setTouchEnabled(false);
  // B also covers (45, 45) and would take the touch whenever the bottom node is passed over.
  b_->setTouchEnabled(false);
  // One way to change the bottom node while the touch is being offered to the top one, and whether
  // the bottom node should still hear it.
  struct Case {
    const char* what;
    std::function<void(Node* bottom)> change;
    bool bottomHears;
  };
  const Case cases[] = {
      {"left alone", [](Node*) {}, true},
      {"touch switched off", [](Node* bottom) { bottom->setTouchEnabled(false); }, false},
      {"removed", [](Node* bottom) { bottom->removeFromParent(); }, false},
      {"hidden", [](Node* bottom) { bottom->setVisible(false); }, false},
      {"no longer running", [](Node* bottom) { bottom->onExit(); }, false},
      {"taken from the touchable nodes", [this](Node* bottom) { scene_->removeTouchableNode(bottom); }, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own parent, removed at the end, so no change leaks into the next case.
    CCNode* place = CCNode::create();
    layer_->addChild(place, 5);
    Node* bottom = Node::create("U", CCRect(40, 40, 10, 10));
    Node* middle = Node::create("M", CCRect(40, 40, 10, 10));
    Node* top = Node::create("T", CCRect(40, 40, 10, 10));
    place->addChild(bottom, 1);
    place->addChild(middle, 2);
    place->addChild(top, 3);
    // Top and middle must let the touch through, or the walk would stop before reaching bottom.
    // Middle also shows that the walk goes on normally after the change.
    middle->setTouchSwallowEnabled(false);
    top->setTouchSwallowEnabled(false);
    // Runs inside T's began handler, when the walk has already gathered its nodes but has not
    // reached U. Bottom is not used again after play, since the change may have taken it out of
    // the tree.
    top->whenBegan = [&c, bottom] { c.change(bottom); };
    RunLoop::main().runFrames(1);

    const Heard heard = play("0 began 0 45 19\n1 ended 0 45 19\n");
    Heard targets;
    // Keeps the target calls: "L capture began T" is dropped and "T began@45,45" stays.
    for (const std::string& line : heard)
      if (line.find(" capture ") == std::string::npos) targets.push_back(line);
    const Heard above = {"T began@45,45", "M began@45,45"};
    const Heard ends = {"T ended", "M ended"};
    Heard want = above;
    // With U the list reads T began, M began, U began, T ended, M ended, U ended; without it both
    // U entries are missing.
    if (c.bottomHears) want.push_back("U began@45,45");
    want.insert(want.end(), ends.begin(), ends.end());
    if (c.bottomHears) want.push_back("U ended");
    EXPECT_EQ(targets, want) << c.what;

    // Drops the callback that holds this round's bottom pointer and case.
    top->whenBegan = nullptr;
    place->removeFromParent();
    RunLoop::main().runFrames(1);
  }
}

// A board of touch-enabled tiles: a began touch compares each touchable node
// a few times however many there are. A look-up tells whether a node is
// still touchable and a pass whether their order holds; only the first
// touch after the board is built sorts them, about log2 of their number
// comparisons each.
TEST_F(SceneTouch, ABeganTouchComparesEachTouchableNodeAFewTimes) {
  struct Case {
    const char* touch;
    unsigned long long perNode;
  };
  // The limits are per node and have to hold at both sizes. For 8002 nodes they are 96,024
  // comparisons on the first touch and 16,004 on the next, while comparing every pair would take
  // about 32 million.
  for (const unsigned int tiles : {1000u, 8000u}) {
    CCNode* board = CCNode::create();
    layer_->addChild(board, 5);
    for (unsigned int i = 0; i < tiles; ++i) {
      CCNode* tile = CCNode::create();
      // The tiles all lie in the unit square at the origin, far from the touch at (60, 59). A hit
      // would show up as a capture noted by L.
      tile->setContentSize(CCSize(1, 1));
      board->addChild(tile);
      tile->setTouchEnabled(true);
    }
    RunLoop::main().runFrames(1);
    // A and B are touchable as well, hence the two extra.
    const unsigned long long nodes = tiles + 2;
    for (const Case& c : {Case{"the first, which sorts", 12}, Case{"the next, in order already", 2}}) {
      // The counter is static and keeps running, so only the difference belongs to this touch.
      const unsigned long long before = CCScene::touchableEntriesCompared();
      EXPECT_TRUE(play("0 began 0 60 5\n1 ended 0 60 5\n").empty()) << "no node lies there";
      const unsigned long long compared = CCScene::touchableEntriesCompared() - before;
      // The lower limit keeps the test from passing with a counter that does not count.
      EXPECT_GE(compared, nodes) << c.touch;
      EXPECT_LE(compared, c.perNode * nodes) << c.touch << " of " << nodes << " touchable nodes";
    }
    board->removeFromParent();
    RunLoop::main().runFrames(1);
  }
}

TEST_F(SceneTouch, TouchesAreRefusedWhileDispatchIsOff) {
  CCTouchDispatcher* dispatcher = director_->getTouchDispatcher();
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_NE(dispatcher->findHandler(scene_), nullptr) << "the scene is the dispatcher's standard delegate";
  dispatcher->setDispatchEvents(false);
  EXPECT_TRUE(play("0 began 0 30 34\n1 ended 0 30 34\n").empty());
  dispatcher->setDispatchEvents(true);
  // Six calls: L's capture, B's capture and B's target handler, for began and again for ended.
  EXPECT_EQ(play("0 began 0 30 34\n1 ended 0 30 34\n").size(), 6u);
}

TEST_F(SceneTouch, FurtherFingersAreAddedAndRemovedForTheTargetsOfTheFirst) {
  b_->setTouchSwallowEnabled(false);
  // A now hears all touches in one call, while B keeps the one-by-one mode.
  a_->setTouchMode(kCCTouchesAllAtOnce);
  RunLoop::main().runFrames(1);
  EXPECT_EQ(play("0 began 0 30 34\n"), (Heard{"L capture began B", "B capture began B", "B began@30,30",
                                              "L Capture Began A", "A Capture Began A", "A Began 1"}));
  // The third number of a script line is the finger, so this is a second one joining the first.
  EXPECT_EQ(play("0 began 1 15 49\n"), (Heard{"L Capture Added A", "A Capture Added A", "A Added"}))
      << "a second finger picks no targets; one-by-one targets get nothing for it";
  // Finger 0 was B's only touch, so B ends. A still has finger 1 down, so it hears Removed and not
  // Ended.
  EXPECT_EQ(play("0 ended 0 30 34\n"), (Heard{"L capture ended B", "B capture ended B", "B ended",
                                              "L Capture Removed A", "A Capture Removed A", "A Removed"}))
      << "the one-by-one target whose touch lifted gets its end and is dropped";
  EXPECT_EQ(scene_->getTouchTargets()->count(), 1u);
  // The last finger to lift gives A Ended instead of Removed.
  EXPECT_EQ(play("0 ended 1 15 49\n"), (Heard{"L Capture Ended A", "A Capture Ended A", "A Ended"}));
  EXPECT_EQ(scene_->getTouchTargets()->count(), 0u);
}

TEST_F(SceneTouch, RemovedTargetsGetNothingMoreAndCancelledSequencesStartAfresh) {
  EXPECT_EQ(play("0 began 0 30 34\n").size(), 3u);
  // B leaves while it is the remembered target, so the rest of the sequence goes to nobody; A is
  // not picked in its place.
  b_->removeFromParent();
  EXPECT_TRUE(play("0 moved 0 31 34\n0 ended 0 31 34\n").empty());

  EXPECT_EQ(play("0 began 0 15 49\n0 cancelled 0 15 49\n"),
            (Heard{"L capture began A", "A capture began A", "A began@15,15", "L capture cancelled A",
                   "A capture cancelled A", "A cancelled"}));
  // (35, 30) was in the overlap, and A takes it now that B is gone.
  EXPECT_EQ(play("0 began 0 35 34\n1 ended 0 35 34\n"),
            (Heard{"L capture began A", "A capture began A", "A began@35,30", "L capture ended A", "A capture ended A",
                   "A ended"}))
      << "after a cancel a new touch picks new targets and ends with an ended event";
}

TEST_F(SceneTouch, SceneStaysRegisteredUntilCleanupAndIgnoresTouchesWithoutTouchableNodes) {
  CCTouchDispatcher* dispatcher = director_->getTouchDispatcher();
  a_->setTouchEnabled(false);
  b_->setTouchEnabled(false);
  EXPECT_FALSE(scene_->isTouchDispatchingEnabled());
  // Having no touchable node turns dispatching off but does not take the scene out of the
  // dispatcher.
  EXPECT_NE(dispatcher->findHandler(scene_), nullptr);
  EXPECT_TRUE(play("0 began 0 30 34\n1 ended 0 30 34\n").empty());

  a_->setTouchEnabled(true);
  EXPECT_EQ(dispatcher->getStandardHandlerCount(), 1u) << "registered once";
  director_->replaceScene(CCScene::create());
  // The scene is replaced on a frame, so one has to run before the count can drop.
  RunLoop::main().runFrames(1);
  EXPECT_EQ(dispatcher->getStandardHandlerCount(), 0u) << "a cleaned-up scene leaves the dispatcher";
}

TEST_F(SceneTouch, TouchesReachScriptListenersInBothPhases) {
  ScopedRecordingScriptEngine engine;
  CCNode* plain = CCNode::create();
  plain->setPosition(CCPoint(40, 40));
  plain->setContentSize(CCSize(10, 10));
  plain->addScriptEventListener(NODE_TOUCH_EVENT, 7);
  scene_->addChild(plain, 5);
  plain->setTouchEnabled(true);
  RunLoop::main().runFrames(1);
  play("0 began 0 45 19\n1 ended 0 45 19\n");
  std::vector<RecordedScriptCall> touches = engine->callsOf("dispatchNodeTouch");
  // Two phases for began and two for ended. The node captures its own touch first, so it is the
  // subject of the capturing calls too.
  ASSERT_EQ(touches.size(), 4u);
  const int expected[4][2] = {{CCTOUCHBEGAN, NODE_TOUCH_CAPTURING_PHASE},
                              {CCTOUCHBEGAN, NODE_TOUCH_TARGETING_PHASE},
                              {CCTOUCHENDED, NODE_TOUCH_CAPTURING_PHASE},
                              {CCTOUCHENDED, NODE_TOUCH_TARGETING_PHASE}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(touches[i].subject, plain) << i;
    EXPECT_EQ(touches[i].number, expected[i][0]) << i;
    EXPECT_EQ(touches[i].phase, expected[i][1]) << i;
  }
  plain->removeAllScriptEventListeners();
  plain->removeFromParent();
}

TEST_F(SceneTouch, AnEmptyNodeIsTouchedThroughItsVisibleChildren) {
  a_->setTouchEnabled(false);
  b_->setTouchEnabled(false);
  // Made without a rect, so it has no size of its own and its touchable area comes from the
  // child's box.
  Node* empty = Node::create("E");
  empty->setPosition(CCPoint(0, 0));
  CCNode* child = CCNode::create();
  child->setPosition(CCPoint(50, 50));
  child->setContentSize(CCSize(10, 10));
  empty->addChild(child);
  layer_->addChild(empty, 5);
  empty->setTouchEnabled(true);
  RunLoop::main().runFrames(1);
  // Pixel (55, 9) is (55, 55), inside the child's 50 to 60. The child is not touch-enabled, so E
  // is the target.
  EXPECT_EQ(play("0 began 0 55 9\n1 ended 0 55 9\n"), (Heard{"L capture began E", "E capture began E", "E began@55,55",
                                                             "L capture ended E", "E capture ended E", "E ended"}));
  EXPECT_TRUE(play("0 began 0 5 59\n1 ended 0 5 59\n").empty()) << "outside the child's box";
  child->setVisible(false);
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(play("0 began 0 55 9\n1 ended 0 55 9\n").empty()) << "a hidden child adds nothing to the box";
}

TEST_F(SceneTouch, AfterShutdownTheViewNoLongerReachesTheDispatcher) {
  director_->end();
  // end() only asks for the shutdown; the next main loop pass carries it out.
  director_->mainLoop();
  // The old pointer must not be used from here on.
  director_ = nullptr;
  // The view outlives the director; a touch now must not reach the released dispatcher.
  EXPECT_TRUE(play("0 began 0 30 34\n1 ended 0 30 34\n").empty());
}

}  // namespace
}  // namespace cocos2d::testing
