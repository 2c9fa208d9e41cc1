/*
 * Checks how the shared object factory turns registered names into cocos2d objects. An entry
 * constructed inside a test registers a creator, and later lookups by name either run it or give
 * null. The tests share one factory, which remembers misses as well as registrations, so they
 * register under names that do not clash, and the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCComponent.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "support/CapturedStdout.h"

namespace cocostudio {
namespace {

using cocos2d::CCObject;

// Nothing resets these counters, so another test that made firstCreator run before
// TheFirstRegistrationWins would break its exact counts.
int firstCalls = 0;
int secondCalls = 0;

CCObject* firstCreator() {
  ++firstCalls;
  return cocos2d::ui::Widget::create();
}

CCObject* secondCreator() {
  ++secondCalls;
  return cocos2d::ui::Layout::create();
}

CCObject* nodeCreator() { return cocos2d::CCNode::create(); }

CCObject* componentCreator() { return cocos2d::CCComponent::create(); }

class Factory : public ::testing::Test {
 protected:
  void SetUp() override { cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->pop(); }
};

TEST_F(Factory, TheFirstRegistrationWins) {
  ObjectFactory::TypeEntry first("FactoryTestTwice", &firstCreator);
  ObjectFactory::TypeEntry second("FactoryTestTwice", &secondCreator);
  CCObject* made = ObjectFactory::shared()->create("FactoryTestTwice");
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  // Layout derives from Widget, so it is the failed cast to Layout that shows secondCreator did
  // not make this object.
  EXPECT_EQ(dynamic_cast<cocos2d::ui::Layout*>(made), nullptr);
  EXPECT_NE(dynamic_cast<cocos2d::ui::Widget*>(made), nullptr);
}

TEST_F(Factory, NameLookedUpBeforeRegistrationStaysNull) {
  ObjectFactory* factory = ObjectFactory::shared();
  // The miss has to come before the registration: it is what keeps the later entry from taking
  // effect.
  EXPECT_EQ(factory->create("FactoryTestLate"), nullptr);
  ObjectFactory::TypeEntry late("FactoryTestLate", &firstCreator);
  EXPECT_EQ(factory->create("FactoryTestLate"), nullptr);
  EXPECT_EQ(factory->create(""), nullptr);

  ObjectFactory::TypeEntry empty("FactoryTestNullCreator", nullptr);
  EXPECT_EQ(factory->create("FactoryTestNullCreator"), nullptr);
}

TEST_F(Factory, WidgetNamesAndAliases) {
  ObjectFactory* factory = ObjectFactory::shared();
  cocos2d::ui::Widget* panel = factory->createWidgetByName("Panel");
  // Fatal, since the lines below dereference panel.
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getDescription(), "Layout");
  EXPECT_NE(dynamic_cast<cocos2d::ui::Layout*>(factory->createWidgetByName("Layout")), nullptr);
  EXPECT_EQ(factory->createWidgetByName("panel"), nullptr) << "aliases are case-sensitive";
  EXPECT_EQ(panel->retainCount(), 1u) << "autoreleased";
}

TEST_F(Factory, ObjectOfAnotherKindIsRefusedWithALogLine) {
  ObjectFactory::TypeEntry node("FactoryTestNode", &nodeCreator);
  // The lookups at the end need this entry: CCArmature must yield a component, and CCComRender
  // must be refused as a widget.
  ObjectFactory::TypeEntry component("CCComRender", &componentCreator);
  ObjectFactory* factory = ObjectFactory::shared();

  CapturedStdout captured;
  EXPECT_EQ(factory->createWidgetByName("FactoryTestNode"), nullptr);
  EXPECT_EQ(factory->createComponentByName("FactoryTestNode"), nullptr);
  const std::string log = captured.text();
  EXPECT_NE(log.find("\"FactoryTestNode\" is not a widget"), std::string::npos) << log;
  EXPECT_NE(log.find("\"FactoryTestNode\" is not a component"), std::string::npos) << log;

  EXPECT_NE(factory->createComponentByName("CCArmature"), nullptr) << "an armature is a render component";
  EXPECT_EQ(factory->createWidgetByName("CCComRender"), nullptr);
}

}  // namespace
}  // namespace cocostudio
