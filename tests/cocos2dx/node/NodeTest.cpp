/*
 * Checks how CCNode keeps its tree, sends its life cycle events, drives timers and passes opacity
 * and colour down. What a node does is read back from two records: the fixture's journal, where
 * JournalNodes leave "draw" and "tick" entries, and the recording script engine, whose calls are
 * turned into "<event> <name>" strings. The engine's `reply` function runs while an event is being
 * sent, so tests use it to change the tree in the middle of a walk. Time passes only when a test
 * calls a scheduler's update. Several tests depend on exact reference counts, so the places of
 * retain, release and drainPool matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/CapturedStdout.h"
#include "support/RecordingScriptEngine.h"
#include "tests/cocos2dx/node/NodeTestSupport.h"

using namespace cocos2d;
using node_test::Journal;
using node_test::JournalNode;

namespace {

// The table is indexed by the value of the kCCNodeOn... constant, so its order must follow that
// enum: kCCNodeOnExit is 1 and gives "exit". A number outside 0 to 4 gives "?" instead of reading
// past the table.
const char* eventName(int kind) {
  static const char* const names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
  return kind >= 0 && kind < 5 ? names[kind] : "?";
}

// A void pointer may only be cast back to the type it was made from, here CCNode, so the step to
// JournalNode has to be a second, checked cast. A null subject or a node of another class gives
// "?".
std::string nameOf(const void* subject) {
  auto* node = dynamic_cast<const JournalNode*>(static_cast<const CCNode*>(subject));
  return node != nullptr ? node->name : "?";
}

// The node events the engine received, as "<event> <node name>".
std::vector<std::string> nodeEvents(const RecordingScriptEngine& engine) {
  std::vector<std::string> events;
  for (const RecordedScriptCall& call : engine.callsOf("dispatchNodeEvent")) {
    // For a node event the engine records the event kind in `number` and the node in `subject`.
    events.push_back(std::string(eventName(call.number)) + " " + nameOf(call.subject));
  }
  return events;
}

// Gives the names in the order of the child array. The cast is unchecked, so the parent may hold
// nothing but JournalNodes.
std::vector<std::string> childNames(CCNode* parent) {
  std::vector<std::string> names;
  CCObject* child = nullptr;
  CCARRAY_FOREACH(parent->getChildren(), child) names.push_back(static_cast<JournalNode*>(child)->name);
  return names;
}

// Node events reach the engine only for nodes that have such a listener, so a test picks whose
// events appear in its list. The 7 is a handler number that no test here reads back.
void listen(CCNode* node) { node->addScriptEventListener(NODE_EVENT, 7); }

using NodeTree = node_test::NodeFixture;

// The child array of a new node is null, not empty, while the count is already 0, so code that
// walks getChildren() has to allow for null.
TEST_F(NodeTree, CreatedNodeHasItsInitialState) {
  CCNode* node = CCNode::create();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTag(), -1);
  EXPECT_EQ(node->getZOrder(), 0);
  EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
  EXPECT_TRUE(node->isVisible());
  EXPECT_FALSE(node->isRunning());
  EXPECT_EQ(node->getChildren(), nullptr);
  EXPECT_EQ(node->getChildrenCount(), 0u);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_EQ(node->getGrid(), nullptr);
  EXPECT_EQ(node->getShaderProgram(), nullptr);
  EXPECT_EQ(node->getScheduler(), scheduler);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_TRUE(ccc3BEqual(node->getColor(), ccWHITE));
  EXPECT_FALSE(node->isCascadeOpacityEnabled());
  EXPECT_FALSE(node->isTouchEnabled());
  EXPECT_TRUE(node->isTouchCaptureEnabled());
  EXPECT_TRUE(node->isTouchSwallowEnabled());
  EXPECT_EQ(node->getTouchMode(), kCCTouchesOneByOne);
  EXPECT_TRUE(node->getCascadeBoundingBox().equals(CCRectZero));
}

// Compares the tree's draw order with one worked out separately by a stable sort. The fixed seed
// makes a failing run repeatable.
TEST_F(NodeTree, ChildrenOfEqualZDrawInOrderOfArrivalAroundTheParent) {
  JournalNode* parent = node("parent");
  std::srand(1234);
  struct Added {
    int z;
    std::string name;
  };
  std::vector<Added> added;
  for (int i = 0; i < 200; ++i) {
    // The remainder 0 to 6 becomes a z of -3 to 3. With 200 children on seven values, at least one
    // z is shared by 29 or more, so ties are certain to be tested.
    const int z = std::rand() % 7 - 3;
    added.push_back({z, "c" + std::to_string(i)});
    parent->addChild(node(added.back().name), z);
  }
  parent->visit();

  // The sort has to be stable: children of equal z must stay in the order they were added, which
  // std::sort does not promise.
  std::stable_sort(added.begin(), added.end(), [](const Added& a, const Added& b) { return a.z < b.z; });
  Journal expected;
  bool parentDrawn = false;
  for (const Added& a : added) {
    // The parent draws itself between its negative children and the rest, just before the first
    // child with z of 0 or more. For z values -1, 0, 2 the order is child, parent, child, child.
    if (a.z >= 0 && !parentDrawn) {
      expected.push_back("draw parent");
      parentDrawn = true;
    }
    expected.push_back("draw " + a.name);
  }
  EXPECT_EQ(journal, expected);

  // A second frame keeps the order although the visit reset the arrival stamps.
  journal.clear();
  parent->visit();
  EXPECT_EQ(journal, expected);
}

// A reorder counts as a new arrival even when z does not change, so `a` moves behind `b`, which
// has the same z of 0.
TEST_F(NodeTree, ReorderToTheSameZMovesTheChildBehindItsSiblings) {
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  parent->addChild(a);
  parent->addChild(node("b"));
  parent->addChild(node("c"), -1);
  parent->visit();
  EXPECT_EQ(journal, (Journal{"draw c", "draw parent", "draw a", "draw b"}));

  journal.clear();
  parent->reorderChild(a, 0);
  parent->visit();
  EXPECT_EQ(journal, (Journal{"draw c", "draw parent", "draw b", "draw a"}));

  journal.clear();
  // Setting z on the child itself must also reorder it within its parent: -5 puts `a` ahead of `c`
  // at -1, and both before the parent.
  a->setZOrder(-5);
  parent->visit();
  EXPECT_EQ(journal, (Journal{"draw a", "draw c", "draw parent", "draw b"}));
}

// The visit numbers a hidden node but stops there, so its subtree is not numbered. That gives root
// 1, hidden 2 and after 3, while `inside` keeps its initial 0.
TEST_F(NodeTree, InvisibleNodeTakesADrawOrderButDrawsNothing) {
  JournalNode* root = node("root");
  JournalNode* hidden = node("hidden");
  JournalNode* inside = node("inside");
  JournalNode* after = node("after");
  root->addChild(hidden);
  hidden->addChild(inside);
  root->addChild(after);
  hidden->setVisible(false);

  // The counter is shared by all nodes, so without the reset the numbers below would depend on
  // what was visited earlier.
  CCNode::resetDrawOrderCounter();
  root->visit();
  EXPECT_EQ(journal, (Journal{"draw root", "draw after"}));
  EXPECT_EQ(root->getDrawOrder(), 1);
  EXPECT_EQ(hidden->getDrawOrder(), 2);
  EXPECT_EQ(inside->getDrawOrder(), 0);
  EXPECT_EQ(after->getDrawOrder(), 3);
}

// Each refusal must leave both nodes as they were, which the checks after the loop confirm.
TEST_F(NodeTree, AddChildRefusesWhatWouldBreakTheTree) {
  JournalNode* root = node("root");
  JournalNode* child = node("child");
  JournalNode* grandchild = node("grandchild");
  root->addChild(child);
  child->addChild(grandchild);
  JournalNode* other = node("other");
  JournalNode* top = node("top");
  JournalNode* below = node("below");
  top->addChild(below);

  struct Case {
    CCNode* parent;
    CCNode* child;
    const char* log;
  };
  // Neither `root` nor `top` has a parent, so the last two cases get past the "already has a
  // parent" test. The final one is found only by looking further up than the direct parent:
  // `below` already hangs from `top`, and the addition would close a ring.
  for (const Case& c :
       {Case{root, nullptr, "the child is null"}, Case{other, grandchild, "already has a parent"},
        Case{root, root, "cannot be a child of itself"}, Case{below, top, "cannot be a child of itself"}}) {
    CapturedStdout out;
    c.parent->addChild(c.child, 3, 9);
    EXPECT_NE(out.text().find(c.log), std::string::npos) << c.log;
  }
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"child"}));
  EXPECT_EQ(childNames(child), (std::vector<std::string>{"grandchild"}));
  EXPECT_EQ(grandchild->getChildrenCount(), 0u);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  EXPECT_EQ(grandchild->getParent(), child);
}

// A node that another draws without holding it hangs from it: its world
// transform goes through the host, and the link ends with either node.
TEST_F(NodeTree, ADrawingParentIsALinkThatEndsWithEitherNode) {
  JournalNode* host = node("host");
  JournalNode* drawn = node("drawn");
  host->setPosition(CCPoint(10, 20));
  {
    CapturedStdout out;
    drawn->setDrawingParent(host);
    EXPECT_EQ(out.text(), "");
  }
  // The link runs one way: the drawn node answers with the host as its parent, but the host does
  // not list it as a child.
  EXPECT_EQ(drawn->getParent(), host);
  EXPECT_EQ(host->getChildrenCount(), 0u);
  const CCPoint world = drawn->convertToWorldSpace(CCPointZero);
  EXPECT_FLOAT_EQ(world.x, 10);
  EXPECT_FLOAT_EQ(world.y, 20);

  JournalNode* top = node("top");
  top->addChild(host);
  JournalNode* listed = node("listed");
  host->addChild(listed);
  struct Case {
    CCNode* subject;
    CCNode* hostNode;
    const char* log;
  };
  // In the first case `drawn` hangs from `host`, which hangs from `top`, so making `top` hang from
  // `drawn` would close a ring through the drawing link. In the second, `listed` already has a
  // real parent, which a drawing parent must not replace.
  for (const Case& c : {Case{top, drawn, "cannot be a child of itself"}, {listed, top, "is a child of another node"}}) {
    CapturedStdout out;
    c.subject->setDrawingParent(c.hostNode);
    EXPECT_NE(out.text().find(c.log), std::string::npos) << c.log;
  }
  EXPECT_EQ(top->getParent(), nullptr);
  EXPECT_EQ(listed->getParent(), host);
  {
    CapturedStdout out;
    // A drawing parent counts as a parent here, so the node has to be unlinked before another node
    // can take it as a child.
    node("elsewhere")->addChild(drawn);
    EXPECT_NE(out.text().find("already has a parent"), std::string::npos);
  }

  // Removal also works on a drawing link. The host's one remaining child is `listed`, which the
  // removal must not touch.
  drawn->removeFromParent();
  EXPECT_EQ(drawn->getParent(), nullptr);
  EXPECT_EQ(host->getChildrenCount(), 1u);

  // Made with new and not autoreleased, so the release destroys it at once. The drawn node must
  // then answer null and not keep a pointer to the dead host.
  CCNode* dying = new CCNode();
  drawn->setDrawingParent(dying);
  dying->release();
  EXPECT_EQ(drawn->getParent(), nullptr);
  // The opposite order: the drawn node dies first and the host lives on, so the host must not keep
  // a record of it.
  CCNode* gone = new CCNode();
  gone->setDrawingParent(host);
  gone->release();
  drawn->setDrawingParent(host);
  EXPECT_EQ(drawn->getParent(), host) << "the host forgot the node that went";
  drawn->setParent(nullptr);
  EXPECT_EQ(drawn->getParent(), nullptr);
}

// Two children share tag 5. Both lookup and removal stop at the first match, so one removal by tag
// takes `a` and leaves `b`.
TEST_F(NodeTree, TagsFindTheFirstChildAndMissingTagsChangeNothing) {
  JournalNode* parent = node("parent");
  parent->addChild(node("a"), 0, 5);
  parent->addChild(node("b"), 0, 5);
  parent->addChild(node("c"), 0, 6);

  EXPECT_EQ(static_cast<JournalNode*>(parent->getChildByTag(5))->name, "a");
  EXPECT_EQ(parent->getChildByTag(42), nullptr);

  parent->removeChildByTag(42);
  EXPECT_EQ(childNames(parent), (std::vector<std::string>{"a", "b", "c"}));
  parent->removeChildByTag(5);
  EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "c"}));

  // Absent objects are ignored.
  CCNode* stranger = node("stranger");
  parent->removeChild(stranger);
  parent->removeChild(nullptr);
  stranger->removeFromParent();
  EXPECT_EQ(parent->getChildrenCount(), 2u);
}

TEST_F(NodeTree, ADestroyedParentLeavesItsChildrenWithoutParent) {
  CCNode* parent = new CCNode();
  JournalNode* child = node("child");
  // The extra reference lets the child outlive its parent, so that its parent pointer can be
  // checked after the parent is gone.
  child->retain();
  parent->addChild(child);
  parent->release();
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_FALSE(child->isRunning());
  child->release();
}

TEST_F(NodeTree, ChildrenRemovedFromAllAreDetachedAndTheArrayStays) {
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  parent->addChild(a);
  parent->addChild(node("b"));
  // Kept to compare the pointer later: removeAllChildren empties the array but does not replace
  // it.
  CCArray* children = parent->getChildren();
  a->retain();
  parent->removeAllChildren();
  EXPECT_EQ(parent->getChildren(), children);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_EQ(a->getParent(), nullptr);

  // A detached child can be added again, elsewhere or to the same parent.
  parent->addChild(a, 2, 8);
  EXPECT_EQ(a->getParent(), parent);
  EXPECT_EQ(a->getTag(), 8);
  a->release();
}

class NodeLifeCycle : public node_test::NodeFixture {
 protected:
  // gtest builds a new fixture for each test, so a test starts with its own engine and no calls
  // left from another.
  ScopedRecordingScriptEngine engine;
};

// Three of the events go to children first: enterTransitionFinish, exit and cleanup. The other
// two, enter and exitTransitionStart, go to the parent first. `quiet` has no listener, so it is
// missing from the list although it enters and runs like the others.
TEST_F(NodeLifeCycle, EventsWalkTheTreeInTheirOrder) {
  JournalNode* root = node("root");
  JournalNode* a = node("a");
  JournalNode* a1 = node("a1");
  JournalNode* quiet = node("quiet");
  root->addChild(a);
  a->addChild(a1);
  a->addChild(quiet);
  listen(root);
  listen(a);
  listen(a1);

  root->onEnter();
  root->onEnterTransitionDidFinish();
  EXPECT_TRUE(quiet->isRunning());
  root->onExitTransitionDidStart();
  root->onExit();
  root->cleanup();
  EXPECT_FALSE(a1->isRunning());
  EXPECT_EQ(nodeEvents(*engine),
            (std::vector<std::string>{"enter root", "enter a", "enter a1", "enterTransitionFinish a1",
                                      "enterTransitionFinish a", "enterTransitionFinish root",
                                      "exitTransitionStart root", "exitTransitionStart a", "exitTransitionStart a1",
                                      "exit a1", "exit a", "exit root", "cleanup a1", "cleanup a", "cleanup root"}));
}

// A child added to a running parent gets both enter events at once, and one removed gets both exit
// events. The cleanup event comes only with the removal that asks for cleanup. The listener
// survives the first removal, so the second round is recorded too.
TEST_F(NodeLifeCycle, AddingAndRemovingUnderARunningParent) {
  JournalNode* parent = node("parent");
  parent->onEnter();
  JournalNode* child = node("child");
  listen(child);

  parent->addChild(child);
  EXPECT_TRUE(child->isRunning());
  parent->removeChild(child, false);
  EXPECT_FALSE(child->isRunning());
  parent->addChild(child);
  parent->removeChild(child, true);
  EXPECT_EQ(nodeEvents(*engine),
            (std::vector<std::string>{"enter child", "enterTransitionFinish child", "exitTransitionStart child",
                                      "exit child", "enter child", "enterTransitionFinish child",
                                      "exitTransitionStart child", "exit child", "cleanup child"}));
  parent->onExit();
}

// The child runs before its parent does. When the parent enters, it must pass over children that
// already run, or "enter child" would appear twice.
TEST_F(NodeLifeCycle, ARunningChildIsNotEnteredAgainByItsParent) {
  JournalNode* parent = node("parent");
  JournalNode* child = node("child");
  listen(child);
  child->onEnter();
  parent->addChild(child);
  parent->onEnter();
  EXPECT_EQ(nodeEvents(*engine), (std::vector<std::string>{"enter child"}));
  parent->onExit();
}

TEST_F(NodeLifeCycle, RemovingAgainFromItsOwnHandlersChangesNothing) {
  JournalNode* parent = node("parent");
  JournalNode* child = node("child");
  parent->addChild(child);
  parent->onEnter();
  // Listening starts after the parent has entered, so the list below holds the events of the
  // removal alone.
  listen(child);
  // The child asks to be removed again during all three of its removal events. If a nested request
  // started a new removal, events would repeat or the calls would never end.
  engine->reply = [child](const RecordedScriptCall& call) {
    if (call.operation == "dispatchNodeEvent") child->removeFromParent();
    return 0;
  };

  parent->removeChild(child);
  EXPECT_EQ(nodeEvents(*engine),
            (std::vector<std::string>{"exitTransitionStart child", "exit child", "cleanup child"}));
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_EQ(child->getParent(), nullptr);
  parent->onExit();
}

// While `a` is leaving, its handler asks for `b` and then for all children to be removed. These
// nested calls start nothing: `a` still gets its cleanup first, and then the outer call goes on to
// `b` and `c`, so each child gets its three events exactly once.
TEST_F(NodeLifeCycle, HandlersThatRemoveSiblingsDuringRemoveAll) {
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  JournalNode* b = node("b");
  JournalNode* c = node("c");
  for (JournalNode* n : {a, b, c}) {
    parent->addChild(n);
    listen(n);
  }
  parent->onEnter();
  // Drops the enter events that onEnter has just recorded.
  engine->calls.clear();
  engine->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchNodeEvent" && call.number == kCCNodeOnExit && call.subject == a) {
      parent->removeChild(b);
      parent->removeAllChildren();
    }
    return 0;
  };

  parent->removeAllChildren();
  EXPECT_EQ(nodeEvents(*engine),
            (std::vector<std::string>{"exitTransitionStart a", "exit a", "cleanup a", "exitTransitionStart b", "exit b",
                                      "cleanup b", "exitTransitionStart c", "exit c", "cleanup c"}));
  for (JournalNode* n : {a, b, c}) EXPECT_EQ(n->getParent(), nullptr) << n->name;
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  parent->onExit();
}

// The parent's enter walk reaches `a` first, and its handler takes out `b`. The walk must notice
// that `b` is no longer a child, or `b` would be left running with no parent.
TEST_F(NodeLifeCycle, AChildRemovedByAnEarlierSiblingsEnterHandlerStaysOut) {
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  JournalNode* b = node("b");
  parent->addChild(a);
  parent->addChild(b);
  listen(a);
  listen(b);
  // The parent gives up its reference when the handler removes `b`, and the test still has to look
  // at `b` afterwards.
  b->retain();
  engine->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchNodeEvent" && call.number == kCCNodeOnEnter && call.subject == a) {
      parent->removeChild(b);
    }
    return 0;
  };

  parent->onEnter();
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_EQ(childNames(parent), (std::vector<std::string>{"a"}));
  for (const std::string& event : nodeEvents(*engine)) EXPECT_NE(event, "enter b");
  engine->reply = nullptr;
  parent->onExit();
  b->release();
}

// `b` is still running when the handler for `a` removes it, so the removal itself has to take it
// through its exit. That is why `b` gets exitTransitionStart while `a`, left by the parent's plain
// onExit, does not. The parent's walk must not then send `b` a second exit.
TEST_F(NodeLifeCycle, ASiblingRemovedDuringTheParentsExitStillLeavesTheRunningState) {
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  JournalNode* b = node("b");
  parent->addChild(a);
  parent->addChild(b);
  listen(a);
  listen(b);
  parent->onEnter();
  b->retain();
  engine->calls.clear();
  engine->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchNodeEvent" && call.number == kCCNodeOnExit && call.subject == a) {
      parent->removeChild(b, false);
    }
    return 0;
  };

  parent->onExit();
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_EQ(nodeEvents(*engine), (std::vector<std::string>{"exit a", "exitTransitionStart b", "exit b"}));
  b->release();
}

// A node that notes its end.
class NotedNode : public CCNode {
 public:
  // The flag has to outlive the node, because the destructor writes to it. Calling init here does
  // what create would otherwise do, since the test makes the node with new to control its last
  // reference.
  explicit NotedNode(bool* gone) : gone_(gone) { init(); }
  ~NotedNode() override { *gone_ = true; }

 private:
  bool* gone_;
};

// A node held only by what one of its entry points lets go of (a targeted
// action run by the node or by its child, its update, its actions stopped by
// a handler of an event the entry point sends): the entry point runs to its
// end on the live node, which goes after.
TEST_F(NodeLifeCycle, AnEntryPointThatLetsGoOfItsNodesLastHolderEndsBeforeTheNodeGoes) {
  // The node's own action holds the node, so after the test's release the two keep each other
  // alive until the action is stopped.
  auto targetedBySelf = [](CCNode* node, CCNode*) {
    node->runAction(CCTargetedAction::create(node, CCDelayTime::create(5)));
  };
  auto targetedByChild = [](CCNode* node, CCNode* child) {
    child->runAction(CCTargetedAction::create(node, CCDelayTime::create(5)));
  };
  // Here the holder is the scheduler, which keeps the target of a per-frame update.
  auto updated = [](CCNode* node, CCNode*) { node->scheduleUpdate(); };
  // The node's actions stop when the node, or its child, is told `kind`.
  auto stoppedOn = [this, targetedBySelf](int kind, bool byChild) {
    return [this, targetedBySelf, kind, byChild](CCNode* node, CCNode* child) {
      targetedBySelf(node, child);
      CCNode* told = byChild ? child : node;
      listen(told);
      engine->reply = [node, told, kind](const RecordedScriptCall& call) {
        if (call.operation == "dispatchNodeEvent" && call.subject == told && call.number == kind)
          node->stopAllActions();
        return 0;
      };
    };
  };
  // Both are made once for all cases. Moving the node to either one drops what the old manager or
  // scheduler held for it, and that was the node's last holder.
  CCActionManager* otherManager = new CCActionManager();
  CCScheduler* otherScheduler = new CCScheduler();
  struct Case {
    const char* name;
    std::function<void(CCNode*, CCNode*)> hold;
    std::function<void(CCNode*)> act;
  };
  const Case cases[] = {
      {"cleanup, targeted by itself", targetedBySelf, [](CCNode* n) { n->cleanup(); }},
      {"cleanup, targeted by its child", targetedByChild, [](CCNode* n) { n->cleanup(); }},
      {"cleanup, updated", updated, [](CCNode* n) { n->cleanup(); }},
      {"another action manager", targetedBySelf, [&](CCNode* n) { n->setActionManager(otherManager); }},
      {"another scheduler", updated, [&](CCNode* n) { n->setScheduler(otherScheduler); }},
      {"exit transition, stopped by its own handler", stoppedOn(kCCNodeOnExitTransitionDidStart, false),
       [](CCNode* n) { n->onExitTransitionDidStart(); }},
      {"exit, stopped by its child's handler", stoppedOn(kCCNodeOnExit, true), [](CCNode* n) { n->onExit(); }},
      {"stop all actions", targetedBySelf, [](CCNode* n) { n->stopAllActions(); }},
  };
  for (const Case& c : cases) {
    bool gone = false;
    auto* node = new NotedNode(&gone);
    CCNode* child = CCNode::create();
    node->addChild(child);
    node->onEnter();
    c.hold(node, child);
    // After the release and the drain, which lets go of autoreleased references, only the holder
    // set up by `hold` is left. The ASSERT proves this before the entry point runs; without it, a
    // node that died too early could pass as a success.
    node->release();
    drainPool();
    ASSERT_FALSE(gone) << c.name;
    // The node is gone when this returns, so nothing after it may use `node` or `child`.
    c.act(node);
    EXPECT_TRUE(gone) << c.name;
    // The reply captured pointers to the dead node and child, so it must not stay for the next
    // case.
    engine->reply = nullptr;
  }
  otherManager->release();
  otherScheduler->release();
}

class NodeScheduling : public node_test::NodeFixture {
 protected:
  void frame() { scheduler->update(1.0f / 60); }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  int ticksOf(const std::string& name) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), "tick " + name));
  }
};

// A timer set before the node enters waits paused, and onExit pauses it again, so the count stays
// at 2 through the last three frames.
TEST_F(NodeScheduling, TimersWaitUntilTheNodeRuns) {
  JournalNode* n = node("n");
  n->schedule(schedule_selector(JournalNode::tick));
  frames(3);
  EXPECT_EQ(ticksOf("n"), 0);
  n->onEnter();
  frames(3);  // the first frame only starts the timer's clock
  EXPECT_EQ(ticksOf("n"), 2);
  n->onExit();
  frames(3);
  EXPECT_EQ(ticksOf("n"), 2);
  n->cleanup();
}

// Two frames give one tick each, as the first only starts the clock. Once added again, `kept`
// ticks on the very next frame, since its clock was already running, and reaches 2. `cleaned` lost
// its timer in the cleanup and stays at 1.
TEST_F(NodeScheduling, RemovedWithoutCleanupKeepsTimersForReAdding) {
  JournalNode* parent = node("parent");
  JournalNode* kept = node("kept");
  JournalNode* cleaned = node("cleaned");
  parent->addChild(kept);
  parent->addChild(cleaned);
  parent->onEnter();
  kept->schedule(schedule_selector(JournalNode::tick));
  cleaned->schedule(schedule_selector(JournalNode::tick));
  frames(2);

  parent->removeChild(kept, false);
  parent->removeChild(cleaned, true);
  frame();
  EXPECT_EQ(ticksOf("kept"), 1);
  EXPECT_EQ(ticksOf("cleaned"), 1);

  parent->addChild(kept);
  parent->addChild(cleaned);
  frame();
  EXPECT_EQ(ticksOf("kept"), 2);
  EXPECT_EQ(ticksOf("cleaned"), 1);
  parent->onExit();
  parent->cleanup();
}

// The cleanup walk reaches `a` first, whose handler moves `b` to a running parent. The walk must
// then leave `b` alone, or it would strip the timers of a node that now belongs elsewhere.
TEST_F(NodeScheduling, AChildMovedByACleanupHandlerKeepsItsTimers) {
  ScopedRecordingScriptEngine engine;
  JournalNode* parent = node("parent");
  JournalNode* a = node("a");
  JournalNode* b = node("b");
  JournalNode* elsewhere = node("elsewhere");
  parent->addChild(a);
  parent->addChild(b);
  parent->onEnter();
  elsewhere->onEnter();
  listen(a);
  b->schedule(schedule_selector(JournalNode::tick));
  engine->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchNodeEvent" && call.number == kCCNodeOnCleanup && call.subject == a) {
      // Keeps `b` alive between the two parents, when neither of them holds it.
      b->retain();
      parent->removeChild(b, false);
      elsewhere->addChild(b);
      b->release();
    }
    return 0;
  };

  parent->onExit();
  parent->cleanup();
  // The clock of `b` has not started yet, so two frames make one tick.
  frames(2);
  EXPECT_EQ(b->getParent(), elsewhere);
  EXPECT_TRUE(b->isRunning());
  EXPECT_EQ(ticksOf("b"), 1);
  elsewhere->onExit();
  elsewhere->cleanup();
}

TEST_F(NodeScheduling, PerFrameUpdateReachesEnterFrameListenersAndComponents) {
  ScopedRecordingScriptEngine engine;
  JournalNode* quiet = node("quiet");
  JournalNode* heard = node("heard");
  heard->addScriptEventListener(NODE_ENTER_FRAME_EVENT, 3);
  struct CountingComponent : CCComponent {
    int updates = 0;
    void update(float) override { ++updates; }
  };
  auto* component = new CountingComponent();
  component->setName("counter");
  heard->addComponent(component);
  // The node now holds the component, so the pointer stays usable below for as long as `heard`
  // keeps it.
  component->release();

  for (JournalNode* n : {quiet, heard}) {
    n->onEnter();
    n->scheduleUpdate();
  }
  // A single step is enough: unlike a timer, a per-frame update has no starting frame and is
  // passed the full 0.25.
  scheduler->update(0.25f);

  const auto enterFrames = engine->callsOf("dispatchEnterFrame");
  // `quiet` is updated as well, but has no enter-frame listener, so there is one call and not two.
  ASSERT_EQ(enterFrames.size(), 1u);
  // The subject was recorded as a CCNode pointer, so the comparison is made with that base type.
  EXPECT_EQ(enterFrames[0].subject, static_cast<CCNode*>(heard));
  EXPECT_FLOAT_EQ(enterFrames[0].dt, 0.25f);
  EXPECT_EQ(component->updates, 1);
  EXPECT_EQ(heard->getComponent("counter"), component);

  for (JournalNode* n : {quiet, heard}) {
    n->onExit();
    n->cleanup();
  }
}

TEST_F(NodeScheduling, ANewSchedulerTakesNoTimersFromTheOld) {
  JournalNode* n = node("n");
  n->onEnter();
  n->schedule(schedule_selector(JournalNode::tick), 0.0f);
  n->unschedule(nullptr);
  auto* other = new CCScheduler();
  n->setScheduler(other);
  frame();
  other->update(1.0f / 60);
  EXPECT_EQ(ticksOf("n"), 0);

  // The arguments are interval 0, one repeat and no delay. The repeat count leaves out the first
  // firing, so the timer fires twice; the remaining frames show that no third firing follows.
  n->schedule(schedule_selector(JournalNode::tick), 0.0f, 1, 0.0f);
  for (int i = 0; i < 4; ++i) other->update(1.0f / 60);
  EXPECT_EQ(ticksOf("n"), 2);  // the first firing and one repeat
  n->onExit();
  n->cleanup();
  // Gives the node back to the fixture's scheduler before the test lets go of the one it made.
  n->setScheduler(scheduler);
  other->release();
}

using NodeColour = node_test::NodeFixture;

// A parent's own flags decide whether its values reach its children; the child's flags matter only
// for nodes below it, so the third case behaves like the second. The values a node was given never
// change, only the displayed ones do.
TEST_F(NodeColour, OpacityAndColourCascadeThroughEnabledParents) {
  struct Case {
    bool parentCascades;
    bool childCascades;
    GLubyte expectedOpacity;
    GLubyte expectedRed;
  };
  // When the parent cascades, the displayed opacity is 128 * 128 / 255 = 64 and the displayed red
  // is 200 * 64 / 255 = 50, both cut to whole numbers. Otherwise the child shows its own 128 and
  // 200.
  for (const Case& c : {Case{true, true, 64, 50}, Case{true, false, 128, 200}, Case{false, true, 128, 200}}) {
    JournalNode* parent = node("parent");
    JournalNode* child = node("child");
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(c.parentCascades);
    parent->setCascadeColorEnabled(c.parentCascades);
    child->setCascadeOpacityEnabled(c.childCascades);
    child->setCascadeColorEnabled(c.childCascades);
    parent->setOpacity(128);
    parent->setColor(ccc3(64, 255, 255));
    child->setOpacity(128);
    child->setColor(ccc3(200, 10, 0));
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), c.expectedOpacity) << c.parentCascades << c.childCascades;
    EXPECT_EQ(child->getDisplayedColor().r, c.expectedRed) << c.parentCascades << c.childCascades;
    EXPECT_EQ(child->getColor().r, 200);
  }
}

TEST_F(NodeColour, ParentChangesReachCascadingDescendants) {
  JournalNode* root = node("root");
  JournalNode* mid = node("mid");
  JournalNode* leaf = node("leaf");
  root->addChild(mid);
  mid->addChild(leaf);
  for (JournalNode* n : {root, mid, leaf}) n->setCascadeOpacityEnabled(true);
  leaf->setOpacity(255);
  mid->setOpacity(255);
  // Set last on purpose, so that the new value has to be pushed down from the root. At full
  // opacity below, 51 * 255 / 255 stays 51 through both levels.
  root->setOpacity(51);
  EXPECT_EQ(mid->getDisplayedOpacity(), 51);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 51);

  root->setOpacityModifyRGB(true);
  EXPECT_TRUE(leaf->isOpacityModifyRGB());
}

using NodeScene = node_test::NodeFixture;

// The search goes up to the root and accepts it only if it is a scene and is running, so the same
// leaf gets null before onEnter and again after onExit.
TEST_F(NodeScene, GetSceneFindsOnlyARunningSceneAtTheRoot) {
  CCScene* scene = CCScene::create();
  JournalNode* layer = node("layer");
  JournalNode* leaf = node("leaf");
  scene->addChild(layer);
  layer->addChild(leaf);
  EXPECT_EQ(leaf->getScene(), nullptr);

  scene->onEnter();
  EXPECT_EQ(leaf->getScene(), scene);
  EXPECT_EQ(scene->getScene(), scene);

  // A running root that is a plain node must not be taken for a scene.
  JournalNode* root = node("root");
  JournalNode* other = node("other");
  root->addChild(other);
  root->onEnter();
  EXPECT_EQ(other->getScene(), nullptr);
  root->onExit();
  scene->onExit();
  EXPECT_EQ(leaf->getScene(), nullptr);
}

}  // namespace
