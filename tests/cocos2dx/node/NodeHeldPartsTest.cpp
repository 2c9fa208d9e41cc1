// What a node holds apart from its children (its user object, its
// components, the parts its class keeps), as addChild's loop test and the
// setters that take such parts see it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/WeakNode.h"
#include "support/CapturedStdout.h"
#include "tests/cocos2dx/node/NodeTestSupport.h"

using namespace cocos2d;

namespace {

// A panel and an item of the test's own, made to hold each other by steps:
// what was said meanwhile, and whether both went with the test's references.
class NodeHeldParts : public node_test::NodeFixture {
 protected:
  struct Outcome {
    std::string log;
    bool freed;
  };
  Outcome loop(const std::function<void(CCNode* panel, CCNode* item)>& steps) {
    WeakNode panel;
    WeakNode item;
    std::string log;
    {
      CCNode* panelNode = CCNode::create();
      CCNode* itemNode = CCNode::create();
      panel = panelNode;
      item = itemNode;
      CapturedStdout out;
      steps(panelNode, itemNode);
      log = out.text();
    }
    drainPool();
    return {log, panel.lost() && item.lost()};
  }
};

size_t linesOf(const std::string& text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Ways a user object can hold a node: the node itself, containers that list
// it, nested in one another, and actions aimed at it, wrapped in others.
struct Holding {
  const char* name;
  std::function<CCObject*(CCNode*)> around;
};

CCFiniteTimeAction* aimedAt(CCNode* node) { return CCTargetedAction::create(node, CCDelayTime::create(1)); }

const Holding kHoldings[] = {
    {"the node", [](CCNode* node) { return static_cast<CCObject*>(node); }},
    {"an array", [](CCNode* node) { return static_cast<CCObject*>(CCArray::createWithObject(node)); }},
    {"a dictionary",
     [](CCNode* node) {
       CCDictionary* dictionary = CCDictionary::create();
       dictionary->setObject(node, "panel");
       return static_cast<CCObject*>(dictionary);
     }},
    {"a set",
     [](CCNode* node) {
       CCSet* set = CCSet::create();
       set->addObject(node);
       return static_cast<CCObject*>(set);
     }},
    {"an array in a dictionary in a set",
     [](CCNode* node) {
       CCDictionary* dictionary = CCDictionary::create();
       dictionary->setObject(CCArray::createWithObject(node), 7);
       CCSet* set = CCSet::create();
       set->addObject(dictionary);
       return static_cast<CCObject*>(set);
     }},
    {"a targeted action", [](CCNode* node) { return static_cast<CCObject*>(aimedAt(node)); }},
    {"a sequence",
     [](CCNode* node) {
       return static_cast<CCObject*>(CCSequence::createWithTwoActions(aimedAt(node), CCDelayTime::create(1)));
     }},
    {"a spawn",
     [](CCNode* node) {
       return static_cast<CCObject*>(CCSpawn::createWithTwoActions(CCDelayTime::create(2), aimedAt(node)));
     }},
    {"a repeat", [](CCNode* node) { return static_cast<CCObject*>(CCRepeat::create(aimedAt(node), 3)); }},
    {"a repeat forever",
     [](CCNode* node) {
       return static_cast<CCObject*>(CCRepeatForever::create(static_cast<CCActionInterval*>(aimedAt(node))));
     }},
    {"a speed",
     [](CCNode* node) {
       return static_cast<CCObject*>(CCSpeed::create(static_cast<CCActionInterval*>(aimedAt(node)), 2));
     }},
    {"an ease",
     [](CCNode* node) {
       return static_cast<CCObject*>(CCEaseIn::create(static_cast<CCActionInterval*>(aimedAt(node)), 2));
     }},
    {"a reverse in time", [](CCNode* node) { return static_cast<CCObject*>(CCReverseTime::create(aimedAt(node))); }},
    {"a targeted action around one",
     [](CCNode* node) { return static_cast<CCObject*>(CCTargetedAction::create(nullptr, aimedAt(node))); }},
    {"a list of sequences in an array",
     [](CCNode* node) {
       CCArray* actions = CCArray::create();
       for (int i = 0; i < 5; ++i) actions->addObject(CCDelayTime::create(1));
       actions->addObject(aimedAt(node));
       return static_cast<CCObject*>(CCArray::createWithObject(CCSequence::create(actions)));
     }},
};

// item:setUserObject(panel) then panel:addChild(item): the pair would hold
// each other and never be freed. The addChild is refused with one line, and
// both go with their last outside holder.
TEST_F(NodeHeldParts, AChildWhoseUserObjectHoldsTheParentIsRefused) {
  for (const Holding& holding : kHoldings) {
    const Outcome outcome = loop([&](CCNode* panel, CCNode* item) {
      item->setUserObject(holding.around(panel));
      panel->addChild(item);
      EXPECT_EQ(item->getParent(), nullptr) << holding.name;
    });
    EXPECT_EQ(linesOf(outcome.log), 1u) << holding.name << "\n" << outcome.log;
    EXPECT_NE(outcome.log.find("CCNode::addChild: CCNode holds CCNode, so it cannot hang below it"), std::string::npos)
        << holding.name << "\n"
        << outcome.log;
    EXPECT_TRUE(outcome.freed) << holding.name;
  }
}

// panel:addChild(item) then item:setUserObject(panel): the loop is made by
// the setter, which refuses it with one line and keeps the user object it had.
TEST_F(NodeHeldParts, AUserObjectThatHoldsTheNodeIsRefused) {
  for (const Holding& holding : kHoldings) {
    const Outcome outcome = loop([&](CCNode* panel, CCNode* item) {
      panel->addChild(item);
      CCObject* before = CCArray::create();
      item->setUserObject(before);
      item->setUserObject(holding.around(panel));
      EXPECT_EQ(item->getUserObject(), before) << holding.name;
    });
    EXPECT_EQ(linesOf(outcome.log), 1u) << holding.name << "\n" << outcome.log;
    EXPECT_NE(outcome.log.find("cannot keep"), std::string::npos) << outcome.log;
    EXPECT_NE(outcome.log.find("as its user object"), std::string::npos) << outcome.log;
    EXPECT_TRUE(outcome.freed) << holding.name;
  }
}

// An action given, as its inner action, one that holds it (through other
// actions, or a node whose user object it is) would hold itself, and run
// inside itself without end: refused with one line, the inner action it had
// kept, and everything freed.
TEST_F(NodeHeldParts, AnInnerActionThatHoldsItsWrapperIsRefused) {
  struct Case {
    const char* name;
    // Makes the loop; answers whether the wrapper kept its first inner action.
    std::function<bool(CCNode* panel)> nest;
  };
  const Case cases[] = {
      {"a repeat inside a sequence",
       [](CCNode*) {
         CCDelayTime* first = CCDelayTime::create(1);
         CCRepeat* repeat = CCRepeat::create(first, 2);
         repeat->setInnerAction(CCSequence::createWithTwoActions(repeat, CCDelayTime::create(1)));
         return repeat->getInnerAction() == first;
       }},
      {"a repeat forever inside a spawn in an ease",
       [](CCNode*) {
         CCDelayTime* first = CCDelayTime::create(1);
         CCRepeatForever* repeat = CCRepeatForever::create(first);
         repeat->setInnerAction(CCEaseIn::create(CCSpawn::createWithTwoActions(CCDelayTime::create(1), repeat), 2));
         return repeat->getInnerAction() == first;
       }},
      {"a speed whose target's user object it is",
       [](CCNode* panel) {
         CCDelayTime* first = CCDelayTime::create(1);
         CCSpeed* speed = CCSpeed::create(first, 2);
         panel->setUserObject(CCArray::createWithObject(speed));
         speed->setInnerAction(CCReverseTime::create(aimedAt(panel)));
         return speed->getInnerAction() == first;
       }},
  };
  for (const Case& c : cases) {
    const Outcome outcome = loop([&](CCNode* panel, CCNode*) { EXPECT_TRUE(c.nest(panel)) << c.name; });
    EXPECT_EQ(linesOf(outcome.log), 1u) << c.name << "\n" << outcome.log;
    EXPECT_NE(outcome.log.find("as its inner action"), std::string::npos) << c.name << "\n" << outcome.log;
    EXPECT_TRUE(outcome.freed) << c.name;
  }
}

// A component of the test's own that keeps a node, as any class keeps a
// part: a CCHeldPart member is all it takes for the loop test to see it.
class KeepingComponent : public CCComponent, public CCPartHolder {
 public:
  static KeepingComponent* create(CCNode* kept) {
    auto* component = new KeepingComponent();
    component->init();
    component->setName("keeping");
    component->m_kept.hold(kept);
    component->autorelease();
    return component;
  }

 private:
  CCHeldPart<CCNode> m_kept{this, "kept node"};
};

// A node's components are its parts too: one that keeps the parent is
// refused by addChild, or by addComponent where the node hangs there first,
// with one line each time, and nothing is kept alive.
TEST_F(NodeHeldParts, AComponentThatKeepsTheParentIsRefused) {
  for (const bool hangFirst : {false, true}) {
    const Outcome outcome = loop([&](CCNode* panel, CCNode* item) {
      if (hangFirst) panel->addChild(item);
      EXPECT_EQ(item->addComponent(KeepingComponent::create(panel)), !hangFirst);
      if (!hangFirst) panel->addChild(item);
      EXPECT_EQ(item->getParent() == panel, hangFirst);
    });
    EXPECT_EQ(linesOf(outcome.log), 1u) << outcome.log;
    EXPECT_TRUE(outcome.freed) << hangFirst;
  }
}

// Containers nested as deep as memory allows, shared by many paths, or
// holding one another are walked once each, without recursion: the test
// ends, finds a node listed at the bottom and passes over the rest.
TEST_F(NodeHeldParts, NestedSharedAndLoopingContainersAreWalkedOnce) {
  CCNode* deep = CCNode::create();
  CCArray* chain = CCArray::createWithObject(deep);
  for (int i = 0; i < 200000; ++i) chain = CCArray::createWithObject(chain);

  // Sixty levels of two arrays that each list both arrays of the level below:
  // 2^60 paths lead to the node at the bottom.
  CCNode* shared = CCNode::create();
  CCArray* left = CCArray::createWithObject(shared);
  CCArray* right = CCArray::createWithObject(shared);
  for (int level = 0; level < 60; ++level) {
    CCArray* nextLeft = CCArray::create();
    CCArray* nextRight = CCArray::create();
    for (CCArray* next : {nextLeft, nextRight}) {
      next->addObject(left);
      next->addObject(right);
    }
    left = nextLeft;
    right = nextRight;
  }

  CCArray* first = CCArray::create();
  CCArray* second = CCArray::createWithObject(first);
  first->addObject(second);
  first->addObject(first);

  struct Case {
    const char* name;
    CCObject* userObject;
    CCNode* listed;
  };
  for (const Case& c : {Case{"a chain of 200,000 arrays", chain, deep}, Case{"2^60 shared paths", left, shared},
                        Case{"arrays that hold each other", first, nullptr}}) {
    CCNode* holder = CCNode::create();
    holder->setUserObject(c.userObject);
    CCNode* stranger = CCNode::create();
    stranger->addChild(holder);
    EXPECT_EQ(holder->getParent(), stranger) << c.name;
    if (c.listed == nullptr) continue;
    holder->removeFromParent();
    CapturedStdout out;
    c.listed->addChild(holder);
    EXPECT_EQ(holder->getParent(), nullptr) << c.name;
    EXPECT_EQ(linesOf(out.text()), 1u) << c.name;
  }
  first->removeAllObjects();
  second->removeAllObjects();
}

// N items given one array of N nodes as user object, each then hung below
// a panel: the array is walked about once for them all, not once per item,
// so the objects the loop tests look at grow with N, not N squared.
TEST_F(NodeHeldParts, ItemsSharingOneContainerCostAboutOneWalkOfIt) {
  auto lookedAtFor = [this](int count) {
    CCArray* shared = CCArray::create();
    for (int i = 0; i < count; ++i) {
      CCNode* waypoint = CCNode::create();
      waypoint->addChild(CCNode::create());
      shared->addObject(waypoint);
    }
    CCNode* panel = CCNode::create();
    const unsigned long long before = ccHeldObjectsLookedAt();
    for (int i = 0; i < count; ++i) {
      CCNode* item = CCNode::create();
      item->setUserObject(shared);
      panel->addChild(item);
    }
    const unsigned long long lookedAt = ccHeldObjectsLookedAt() - before;
    EXPECT_EQ(panel->getChildrenCount(), static_cast<unsigned int>(count));
    drainPool();
    return lookedAt;
  };
  const unsigned long long small = lookedAtFor(300);
  const unsigned long long large = lookedAtFor(3000);
  EXPECT_LT(large, 20u * 3000u) << "looked at for 300 items: " << small;
  EXPECT_LT(large, 20u * small) << "ten times the items";
}

// What was learned of a shared array is forgotten when anything it holds
// changes, at any depth: a loop closed through the change is still refused.
TEST_F(NodeHeldParts, AChangeInsideALearnedContainerIsSeen) {
  struct Case {
    const char* name;
    // Makes panel hold `reached` through a change inside the shared array.
    std::function<void(CCNode* listed, CCNode* reached, CCArray* inner, CCDictionary* dictionary, CCSet* set)> change;
  };
  const Case cases[] = {
      {"a first child of a node it lists",
       [](CCNode* listed, CCNode* reached, CCArray*, CCDictionary*, CCSet*) { listed->addChild(reached); }},
      {"a second child of a node it lists",
       [](CCNode* listed, CCNode* reached, CCArray*, CCDictionary*, CCSet*) { listed->addChild(reached); }},
      {"a child of a listed node's child",
       [](CCNode* listed, CCNode* reached, CCArray*, CCDictionary*, CCSet*) {
         static_cast<CCNode*>(listed->getChildren()->objectAtIndex(0))->addChild(reached);
       }},
      {"a part of a node it lists",
       [](CCNode* listed, CCNode* reached, CCArray*, CCDictionary*, CCSet*) { listed->setUserObject(reached); }},
      {"an element of an array inside",
       [](CCNode*, CCNode* reached, CCArray* inner, CCDictionary*, CCSet*) { inner->addObject(reached); }},
      {"an element of a dictionary inside", [](CCNode*, CCNode* reached, CCArray*, CCDictionary* dictionary,
                                               CCSet*) { dictionary->setObject(reached, "reached"); }},
      {"a member of a set inside",
       [](CCNode*, CCNode* reached, CCArray*, CCDictionary*, CCSet* set) { set->addObject(reached); }},
  };
  for (const Case& c : cases) {
    const Outcome outcome = loop([&](CCNode* panel, CCNode* item) {
      CCNode* listed = CCNode::create();
      if (std::string(c.name).find("first") == std::string::npos) listed->addChild(CCNode::create());
      CCArray* inner = CCArray::create();
      CCDictionary* dictionary = CCDictionary::create();
      CCSet* set = CCSet::create();
      CCArray* shared = CCArray::createWithObject(listed);
      shared->addObject(inner);
      shared->addObject(dictionary);
      shared->addObject(set);
      CCNode* stranger = CCNode::create();
      for (int i = 0; i < 3; ++i) {
        CCNode* other = CCNode::create();
        other->setUserObject(shared);
        stranger->addChild(other);
      }
      c.change(listed, panel, inner, dictionary, set);
      item->setUserObject(shared);
      panel->addChild(item);
      EXPECT_EQ(item->getParent(), nullptr) << c.name;
      inner->removeAllObjects();
      dictionary->removeAllObjects();
      set->removeAllObjects();
      listed->setUserObject(nullptr);
      listed->removeAllChildren();
    });
    EXPECT_EQ(linesOf(outcome.log), 1u) << c.name << "\n" << outcome.log;
    EXPECT_TRUE(outcome.freed) << c.name;
  }
}

}  // namespace
