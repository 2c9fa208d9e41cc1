/*
 * Checks where the align methods of CCMenu put its items, in points relative to the menu, which
 * itself sits at the centre of the window. The fixture installs a fixed 480 × 320 context and an
 * autorelease pool before each test, and both go again afterwards. A test builds a menu from a
 * list of sizes, aligns it and compares the item positions in child order, so the expected values
 * depend on the sizes, the paddings and the window size alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d {
namespace {

// A 480 × 320 window without a director.
class WindowContext : public DirectorContext {
 public:
  CCScheduler* getScheduler() override { return nullptr; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return nullptr; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  float getContentScaleFactor() override { return 1.0f; }
  // Half of this, (240, 160), is where the menu sits and what the column and row layouts subtract
  // to get menu coordinates.
  CCSize getWinSize() override { return CCSize(480, 320); }
  float getDeltaTime() override { return 0.0f; }
  unsigned int getTotalFrames() override { return 0; }
  double getAnimationInterval() override { return 1.0 / 60; }
};

class MenuLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can put it back: context_ dies with the fixture and must not stay
    // installed after the test.
    previous_ = DirectorContext::installed();
    DirectorContext::install(&context_);
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }
  void TearDown() override {
    // Popped while context_ is still installed, so objects freed here do not see the earlier
    // context.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    DirectorContext::install(previous_);
  }

  // A menu of items of the given sizes, in order.
  static CCMenu* menuOf(const std::vector<CCSize>& sizes) {
    CCArray* items = CCArray::create();
    for (const CCSize& size : sizes) {
      CCMenuItem* item = CCMenuItem::create();
      item->setContentSize(size);
      items->addObject(item);
    }
    return CCMenu::createWithArray(items);
  }

  // The number of items in each row or column, boxed as the align methods take them.
  static CCArray* counts(const std::vector<int>& values) {
    CCArray* array = CCArray::create();
    for (int value : values) array->addObject(CCInteger::create(value));
    return array;
  }

  static std::vector<CCPoint> positions(CCMenu* menu) {
    std::vector<CCPoint> result;
    for (unsigned int i = 0; i < menu->getChildrenCount(); ++i)
      result.push_back(static_cast<CCNode*>(menu->getChildren()->objectAtIndex(i))->getPosition());
    return result;
  }

  static void expectAt(CCMenu* menu, const std::vector<CCPoint>& expected) {
    std::vector<CCPoint> actual = positions(menu);
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // reading past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "item " << i;
      EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << "item " << i;
    }
  }

  WindowContext context_;
  DirectorContext* previous_ = nullptr;
};

TEST_F(MenuLayout, MenuSitsAtTheWindowCentreWithItsAnchorIgnored) {
  CCMenu* menu = menuOf({});
  EXPECT_FLOAT_EQ(menu->getPosition().x, 240);
  EXPECT_FLOAT_EQ(menu->getPosition().y, 160);
  EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
  EXPECT_FLOAT_EQ(menu->getContentSize().width, 480);
  EXPECT_TRUE(menu->isTouchEnabled());
  EXPECT_FALSE(menu->isTouchSwallowEnabled());
  EXPECT_EQ(menu->getTouchMode(), kCCTouchesOneByOne);
}

// A null ends the item list, so a leading null gives an empty menu. Items get their index as z
// order, hence 1 for b.
TEST_F(MenuLayout, CreationFormsAddTheirItemsInOrder) {
  CCMenuItem* a = CCMenuItem::create();
  CCMenuItem* b = CCMenuItem::create();
  CCMenu* both = CCMenu::createWithItems(a, b, nullptr);
  ASSERT_EQ(both->getChildrenCount(), 2u);
  EXPECT_EQ(both->getChildren()->objectAtIndex(1), b);
  EXPECT_EQ(b->getZOrder(), 1);
  EXPECT_EQ(CCMenu::createWithItem(CCMenuItem::create())->getChildrenCount(), 1u);
  EXPECT_EQ(CCMenu::createWithItem(nullptr)->getChildrenCount(), 0u);
  EXPECT_EQ(CCMenu::createWithItems(nullptr)->getChildrenCount(), 0u);
  EXPECT_EQ(CCMenu::create()->getChildrenCount(), 0u);
}

// With a padding of 5 the height is -5 + 3 × 25 = 70, so the top is at 35 and the first centre at
// 35 - 10 = 25. After the first item is doubled and the padding dropped, the height is 40 + 20 +
// 20 = 80: the centres are 40 - 20 = 20, 0 - 10 = -10 and -20 - 10 = -30.
TEST_F(MenuLayout, VerticalColumnIsCentredFirstItemOnTop) {
  CCMenu* menu = menuOf({CCSize(10, 20), CCSize(10, 20), CCSize(10, 20)});
  menu->alignItemsVertically();
  expectAt(menu, {CCPoint(0, 25), CCPoint(0, 0), CCPoint(0, -25)});

  // Scale counts, padding is the caller's.
  static_cast<CCNode*>(menu->getChildren()->objectAtIndex(0))->setScale(2);
  menu->alignItemsVerticallyWithPadding(0);
  expectAt(menu, {CCPoint(0, 20), CCPoint(0, -10), CCPoint(0, -30)});
}

// The width is -5 + 15 + 25 + 35 = 70, so the row starts at -35: the centres are -35 + 5 = -30,
// -20 + 10 = -10 and 5 + 15 = 20.
TEST_F(MenuLayout, HorizontalRowIsCentredFirstItemOnTheLeft) {
  CCMenu* menu = menuOf({CCSize(10, 5), CCSize(20, 5), CCSize(30, 5)});
  menu->alignItemsHorizontally();
  expectAt(menu, {CCPoint(-30, 0), CCPoint(-10, 0), CCPoint(20, 0)});
}

// A row of n items divides the width into n + 1 parts: two items stand at 160 and 320, less 240,
// and a single one at 240 - 240 = 0. Each row then moves y down by 25, its height plus 5.
TEST_F(MenuLayout, ColumnsSpreadEachRowOverTheWindowWidth) {
  CCMenu* menu = menuOf({CCSize(20, 20), CCSize(20, 20), CCSize(20, 20)});
  menu->alignItemsInColumnsWithArray(counts({2, 1}));
  // height = -5 + 25 + 25 = 45; y starts at 45 / 2 = 22 (whole points).
  expectAt(menu, {CCPoint(-80, 12), CCPoint(80, 12), CCPoint(0, -13)});
}

// An item's y is the running height less half the window height, with no half item taken off. The
// second item is 20 + 10 below the first, from 45 to 15, and the second column starts 20 + 5
// further right, at -5.
TEST_F(MenuLayout, RowsStackEachColumnFromItsMeasuredHeight) {
  CCMenu* menu = menuOf({CCSize(20, 20), CCSize(20, 20), CCSize(30, 20)});
  menu->alignItemsInRowsWithArray(counts({2, 1}));
  // width = -10 + 30 + 40 = 60, x starts at -30; column heights 45 and 20.
  expectAt(menu, {CCPoint(-20, 45 - 160), CCPoint(-20, 15 - 160), CCPoint(-5 + 15, 20 - 160)});
}

TEST_F(MenuLayout, BadCountsMoveNothing) {
  struct Case {
    const char* what;
    CCArray* counts;
  };
  CCArray* withText = CCArray::create();
  withText->addObject(CCInteger::create(2));
  withText->addObject(CCString::create("one"));
  // There are three items. The zero and negative cases still add up to 3, so a check of the sum
  // alone would let them through.
  for (const Case& c : {Case{"a zero count", counts({2, 0, 1})}, Case{"a negative count", counts({-1, 4})},
                        Case{"too few counts", counts({1, 1})}, Case{"no counts", counts({})},
                        Case{"not an integer", withText}, Case{"no array", nullptr}}) {
    CCMenu* menu = menuOf({CCSize(20, 20), CCSize(20, 20), CCSize(20, 20)});
    // A position that neither layout would give, so that even one moved item shows.
    for (unsigned int i = 0; i < 3; ++i)
      static_cast<CCNode*>(menu->getChildren()->objectAtIndex(i))->setPosition(CCPoint(7, 7));
    menu->alignItemsInColumnsWithArray(c.counts);
    menu->alignItemsInRowsWithArray(c.counts);
    expectAt(menu, {CCPoint(7, 7), CCPoint(7, 7), CCPoint(7, 7)});
    if (HasFailure()) ADD_FAILURE() << c.what;
  }
}

}  // namespace
}  // namespace cocos2d
