/*
 * Checks how components are attached to a node, updated and released, both through a container
 * made by the test and through the node's own methods. Recorder components write each hook call to
 * one shared log, and the tests compare that log to see which hooks ran and in what order.
 * Lifetimes are checked with a flag set by the destructor, after the autorelease pool has been
 * drained so that the container is the last holder. The fixture clears the log and sets up the
 * pool, scheduler, node and container afresh for each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/CCComponentContainer.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

using namespace cocos2d;

namespace {

// Entries read "name.hook". The log is outside the components, so what one wrote can still be read
// after it is destroyed. Tests clear it midway to drop the enter entries.
std::vector<std::string> hooks;

// Logs its hooks; the test keeps no reference unless it retains one.
class Recorder : public CCComponent {
 public:
  // The flag must outlive the component. A test's locals are gone by TearDown, so a component
  // still in the container at that point must have been made without one.
  explicit Recorder(const char* name, bool* destroyed = nullptr) : destroyed(destroyed) { setName(name); }
  ~Recorder() override {
    if (destroyed != nullptr) *destroyed = true;
  }

  static Recorder* create(const char* name, bool* destroyed = nullptr) {
    Recorder* component = new Recorder(name, destroyed);
    component->autorelease();
    return component;
  }

  void onEnter() override { hooks.push_back(std::string(getName()) + ".enter"); }
  // The entry is written before the callback runs, so hooks set off by the callback come after it
  // in the log.
  void onExit() override {
    hooks.push_back(std::string(getName()) + ".exit");
    if (duringExit) duringExit();
  }
  void update(float dt) override {
    hooks.push_back(std::string(getName()) + ".update");
    steps.push_back(dt);
    if (duringUpdate) duringUpdate();
  }

  bool* destroyed;
  std::vector<float> steps;
  // Run from inside the hook, so a test can change the container while it is visiting or removing.
  // Empty ones are skipped.
  std::function<void()> duringUpdate, duringExit;
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks.clear();
    // Pushed before anything is created, so that it takes in each autoreleased Recorder of the
    // test.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    scheduler = new CCScheduler();
    node = new CCNode();
    node->setScheduler(scheduler);
    container = new CCComponentContainer(node);
  }
  void TearDown() override {
    // Components do not hold their owner, so the ones left are detached while the node still
    // exists.
    container->removeAll();
    delete container;
    // The node and its scheduler hold each other while the node has an update.
    node->unscheduleAllSelectors();
    node->release();
    scheduler->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // What the director does each frame.
  static void drainPool() {
    // The pop drops the pool's references, leaving the container as the only holder of what was
    // added. The push gives TearDown a pool to pop.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  CCScheduler* scheduler = nullptr;
  CCNode* node = nullptr;
  CCComponentContainer* container = nullptr;
};

// A plain TEST without the fixture, so it pushes and pops its own pool. A null name is stored as
// the empty string.
TEST(Component, StartsDetachedUnnamedAndEnabled) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCComponent* component = CCComponent::create();
  EXPECT_EQ(component->getOwner(), nullptr);
  EXPECT_STREQ(component->getName(), "");
  EXPECT_TRUE(component->isEnabled());
  EXPECT_TRUE(component->init());
  EXPECT_TRUE(component->serialize(nullptr));
  component->setEnabled(false);
  EXPECT_FALSE(component->isEnabled());
  component->setName(nullptr);
  EXPECT_STREQ(component->getName(), "");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

// The refused component is left as it was: it has no owner and its onEnter does not run, so the
// log has a single entry.
TEST_F(ComponentTest, AddAttachesAndTheSecondOfANameIsRefused) {
  EXPECT_TRUE(container->isEmpty());
  Recorder* first = Recorder::create("move");
  Recorder* second = Recorder::create("move");
  EXPECT_TRUE(container->add(first));
  EXPECT_FALSE(container->add(second));
  EXPECT_EQ(first->getOwner(), node);
  EXPECT_EQ(second->getOwner(), nullptr);
  EXPECT_EQ(container->get("move"), first);
  EXPECT_EQ(container->get("other"), nullptr);
  EXPECT_EQ(container->get(nullptr), nullptr);
  EXPECT_FALSE(container->isEmpty());
  EXPECT_EQ(hooks, (std::vector<std::string>{"move.enter"}));
  // Held once, by the container, besides the pool.
  EXPECT_EQ(first->retainCount(), 2u);
}

TEST_F(ComponentTest, RemovingDetachesAndDropsTheLastReference) {
  bool destroyed = false;
  container->add(Recorder::create("a", &destroyed));
  // Still alive after this, which shows that the container holds its own reference; remove then
  // drops the last one and the destructor runs at once.
  drainPool();
  EXPECT_FALSE(destroyed);
  EXPECT_FALSE(container->remove("b"));
  EXPECT_FALSE(container->isEmpty());
  EXPECT_TRUE(container->remove("a"));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(hooks, (std::vector<std::string>{"a.enter", "a.exit"}));
  EXPECT_TRUE(container->isEmpty());
  EXPECT_FALSE(container->remove("a"));
}

TEST_F(ComponentTest, RemoveByComponent) {
  Recorder* kept = Recorder::create("kept");
  Recorder* stranger = Recorder::create("stranger");
  EXPECT_FALSE(container->remove(stranger));  // no dictionary yet
  container->add(kept);
  // Not stored: answers true and changes nothing.
  EXPECT_TRUE(container->remove(stranger));
  EXPECT_EQ(container->get("kept"), kept);
  EXPECT_EQ(stranger->getOwner(), nullptr);
  kept->retain();
  EXPECT_TRUE(container->remove(kept));
  EXPECT_EQ(kept->getOwner(), nullptr);
  EXPECT_TRUE(container->isEmpty());
  EXPECT_EQ(hooks, (std::vector<std::string>{"kept.enter", "kept.exit"}));
  kept->release();
}

// The names are added as b, c, a so that insertion order differs from alphabetical order. The
// disabled component gets the same step as the others; the container leaves the flag to the
// component.
TEST_F(ComponentTest, VisitUpdatesEveryComponentInOrderEnabledOrNot) {
  container->visit(0.5f);
  EXPECT_TRUE(hooks.empty());
  Recorder* off = Recorder::create("c");
  off->setEnabled(false);
  for (Recorder* component : {Recorder::create("b"), off, Recorder::create("a")}) container->add(component);
  hooks.clear();
  container->visit(0.25f);
  EXPECT_EQ(hooks, (std::vector<std::string>{"b.update", "c.update", "a.update"}));
  EXPECT_EQ(off->steps, (std::vector<float>{0.25f}));
}

// The container is the only holder once the pool is drained, so second is destroyed inside the
// visit, before its turn. The log shows first.update, then both exits, and no second.update.
TEST_F(ComponentTest, RemovalDuringVisitIsSafe) {
  bool destroyed = false;
  Recorder* first = Recorder::create("first");
  Recorder* second = Recorder::create("second", &destroyed);
  container->add(first);
  container->add(second);
  drainPool();
  // The first removes itself and the second, which is then not updated.
  first->duringUpdate = [this, first] {
    container->remove(first);
    container->remove("second");
  };
  hooks.clear();
  container->visit(0.1f);
  EXPECT_EQ(hooks, (std::vector<std::string>{"first.update", "first.exit", "second.exit"}));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(container->isEmpty());
}

TEST_F(ComponentTest, RemoveAllDetachesEveryComponentAndUnschedulesTheOwner) {
  container->removeAll();  // never had a component: nothing at all
  EXPECT_TRUE(hooks.empty());

  // The scheduler holds the node from here on, so a retain count of 1 at the end shows that
  // removeAll has unscheduled it.
  node->scheduleUpdate();
  bool destroyedA = false, destroyedB = false;
  Recorder* a = Recorder::create("a", &destroyedA);
  Recorder* b = Recorder::create("b", &destroyedB);
  container->add(a);
  container->add(b);
  drainPool();
  // An exit hook that adds a component back must not keep removeAll going.
  a->duringExit = [this] { container->add(Recorder::create("late")); };
  hooks.clear();
  container->removeAll();
  EXPECT_EQ(hooks, (std::vector<std::string>{"a.exit", "late.enter", "b.exit"}));
  EXPECT_TRUE(destroyedA);
  EXPECT_TRUE(destroyedB);
  EXPECT_NE(container->get("late"), nullptr);
  // The owner's update is gone: a tick reaches nothing and the node is released.
  EXPECT_EQ(node->retainCount(), 1u);
}

// Goes through the node and scheduler instead of calling visit by hand: each tick reaches the
// node's update, which passes the same step on to its component.
TEST_F(ComponentTest, NodeHandsItsUpdatesToItsComponents) {
  Recorder* component = Recorder::create("c");
  ASSERT_TRUE(node->addComponent(component));
  EXPECT_EQ(node->getComponent("c"), component);
  EXPECT_EQ(component->getOwner(), node);
  node->scheduleUpdate();
  scheduler->resumeTarget(node);  // the node is not running, so its update starts paused
  scheduler->update(1.0f / 30);
  scheduler->update(1.0f / 30);
  EXPECT_EQ(component->steps, (std::vector<float>{1.0f / 30, 1.0f / 30}));
  EXPECT_TRUE(node->removeComponent("c"));
  EXPECT_EQ(component->getOwner(), nullptr);
}

// The owner is not held, so a node that does not hold the component could go
// and leave it pointing at nothing.
TEST_F(ComponentTest, SetOwnerTakesOnlyTheNodeWhoseComponentsHoldIt) {
  Recorder* component = Recorder::create("c");
  ASSERT_TRUE(node->addComponent(component));
  // Holds no component, so setOwner must refuse it both times below.
  auto* stranger = new CCNode();
  std::string text;
  {
    CapturedStdout log;
    component->setOwner(stranger);
    EXPECT_EQ(component->getOwner(), node);
    component->setOwner(nullptr);
    component->setOwner(node);  // it holds the component
    EXPECT_EQ(component->getOwner(), node);
    EXPECT_TRUE(node->removeComponent("c"));
    // The pool has not been drained, so the component outlives its removal. This second refusal
    // adds no log line, which is why two refusals count as one occurrence.
    component->setOwner(stranger);
    text = log.text();
  }
  stranger->release();
  EXPECT_EQ(component->getOwner(), nullptr);
  EXPECT_EQ(cocos2d::testing::occurrences(text, "setOwner: component \"c\" is not one of that node's components"), 1)
      << "said once per component";
}

}  // namespace
