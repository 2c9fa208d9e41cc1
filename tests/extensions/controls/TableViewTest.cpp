#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCTableView.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// rows cells of 10 points each, reusing free cells; every event is noted.
struct Rows : CCTableViewDataSource, CCTableViewDelegate {
  unsigned int rows = 100;
  float height = 10;
  // One row of another height.
  unsigned int oddRow = kCCInvalidIndex;
  float oddHeight = 0;
  unsigned int missing = kCCInvalidIndex;
  int scrolls = 0;
  unsigned int sizesAsked = 0;
  std::vector<std::string> heard;
  std::vector<CCTableViewCell*> recycled;

  CCSize tableCellSizeForIndex(CCTableView*, unsigned int idx) override {
    ++sizesAsked;
    return CCSize(40, idx == oddRow ? oddHeight : height);
  }
  CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int idx) override {
    if (idx == missing) return nullptr;
    CCTableViewCell* cell = table->dequeueCell();
    return cell ? cell : CCTableViewCell::create();
  }
  unsigned int numberOfCellsInTableView(CCTableView*) override { return rows; }

  void scrollViewDidScroll(CCScrollView*) override { ++scrolls; }
  void scrollViewDidZoom(CCScrollView*) override {}
  void tableCellTouched(CCTableView*, CCTableViewCell* cell) override { note("touched", cell); }
  void tableCellHighLight(CCTableView*, CCTableViewCell* cell) override { note("high", cell); }
  void tableCellUnhighLight(CCTableView*, CCTableViewCell* cell) override { note("low", cell); }
  void tableCellWillRecycle(CCTableView*, CCTableViewCell* cell) override { recycled.push_back(cell); }
  void note(const char* what, CCTableViewCell* cell) { heard.push_back(what + std::to_string(cell->getIdx())); }
};

// Opens the index search to tests.
class ProbeTable : public CCTableView {
 public:
  using CCTableView::_cellIndexForOffset;
};

// A 64 × 64 window holding a 40 × 40 table at (12, 12).
class TableView : public EngineTest {
 protected:
  TableView() : EngineTest(64, 64) {}

  void SetUp() override {
    // As the scroll-view tests: the density is read once per process.
    HostSettings::shared().set("device.dpi", "326");
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    scene_ = CCScene::create();
    director_->runWithScene(scene_);
  }

  CCTableView* table(CCTableViewVerticalFillOrder order = kCCTableViewFillBottomUp) {
    CCTableView* made = CCTableView::create(&rows_, CCSize(40, 40));
    made->setDelegate(&rows_);
    made->setVerticalFillOrder(order);
    made->setPosition(CCPoint(12, 12));
    scene_->addChild(made);
    return made;
  }

  // The indices of the cells in the container, in child order.
  static std::vector<unsigned int> shown(CCTableView* table) {
    std::vector<unsigned int> indices;
    CCArray* children = table->getContainer()->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i)
      indices.push_back(static_cast<CCTableViewCell*>(children->objectAtIndex(i))->getIdx());
    std::sort(indices.begin(), indices.end());
    return indices;
  }

  // Where each cell in use is in the window, by index.
  static std::map<unsigned int, float> onScreen(CCTableView* table) {
    std::map<unsigned int, float> places;
    for (unsigned int idx : shown(table)) places[idx] = table->cellAtIndex(idx)->convertToWorldSpace(CCPoint(0, 0)).y;
    return places;
  }

  CCScene* scene_ = nullptr;
  Rows rows_;
};

TEST_F(TableView, BottomUpShowsTheHighestIndicesTopDownShowsCellZero) {
  CCTableView* bottomUp = table();
  EXPECT_EQ(shown(bottomUp), (std::vector<unsigned int>{95, 96, 97, 98, 99}))
      << "the top of the content; 960 lies on the boundary and belongs to cell 95";
  EXPECT_FLOAT_EQ(bottomUp->getContentOffset().y, 40 - 1000);
  EXPECT_FLOAT_EQ(bottomUp->cellAtIndex(99)->getPositionY(), 990);

  CCTableView* topDown = table(kCCTableViewFillTopDown);
  EXPECT_EQ(shown(topDown), (std::vector<unsigned int>{0, 1, 2, 3})) << "changing the order reloads";
  EXPECT_FLOAT_EQ(topDown->cellAtIndex(0)->getPositionY(), 990);
  EXPECT_FLOAT_EQ(topDown->cellAtIndex(3)->getPositionY(), 960);
}

TEST_F(TableView, BoundaryPointsBelongToTheLowerCell) {
  auto* probe = new ProbeTable();
  ASSERT_TRUE(probe->initWithViewSize(CCSize(40, 40)));
  probe->setDataSource(&rows_);
  probe->reloadData();
  struct Case {
    float y;
    int index;
  };
  for (auto [y, index] :
       {Case{0, 0}, {5, 0}, {10, 0}, {10.5f, 1}, {500, 49}, {960, 95}, {990, 98}, {1000, 99}, {1000.5f, -1}, {-3, 0}})
    EXPECT_EQ(probe->_cellIndexForOffset(CCPoint(0, y)), index) << y;
  probe->release();
}

TEST_F(TableView, EmptyTableMakesNothing) {
  rows_.rows = 0;
  CCTableView* empty = table();
  empty->reloadData();
  empty->setContentOffset(CCPoint(0, -5));
  EXPECT_TRUE(shown(empty).empty());
  EXPECT_EQ(rows_.scrolls, 0);
  EXPECT_TRUE(empty->getContentSize().equals(CCSize(0, 0)));
  empty->updateCellAtIndex(0);
  empty->insertCellAtIndex(0);
  empty->removeCellAtIndex(kCCInvalidIndex);
  EXPECT_EQ(empty->cellAtIndex(0), nullptr);
  EXPECT_EQ(empty->dequeueCell(), nullptr);
}

TEST_F(TableView, DequeueFollowsTheRecyclingOrder) {
  CCTableView* list = table();
  rows_.recycled.clear();
  list->setContentOffset(CCPoint(0, -500));
  ASSERT_EQ(rows_.recycled.size(), 5u);
  // The cells came back from the free queue for the new rows; recycle them again.
  rows_.recycled.clear();
  list->reloadData();
  const std::vector<CCTableViewCell*> order = rows_.recycled;
  ASSERT_EQ(order.size(), 5u);
  rows_.rows = 0;
  list->reloadData();
  for (CCTableViewCell* expected : order) EXPECT_EQ(list->dequeueCell(), expected);
  EXPECT_EQ(list->dequeueCell(), nullptr);
}

// A recycled cell is no child of the table's, but the table holds it until a
// row takes it again: hung below it, the table would hold itself, and neither
// would ever be freed. addChild refuses it with one line.
TEST_F(TableView, ARecycledCellCannotTakeItsTableAsAChild) {
  CCTableView* list = table();
  rows_.recycled.clear();
  rows_.rows = 0;
  list->reloadData();
  ASSERT_EQ(list->freeCellCount(), 5u);
  CCTableViewCell* cell = rows_.recycled.front();
  ASSERT_EQ(cell->getParent(), nullptr);
  WeakNode keptTable;
  WeakNode keptCell;
  keptTable = list;
  keptCell = cell;
  list->retain();
  list->removeFromParentAndCleanup(true);

  CapturedStdout out;
  cell->addChild(list);
  const std::string log = out.text();
  EXPECT_EQ(list->getParent(), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  list->release();
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(keptTable.lost());
  EXPECT_TRUE(keptCell.lost());
}

TEST_F(TableView, AThousandRowsKeepOnlyTheVisibleRange) {
  rows_.rows = 1000;
  CCTableView* list = table();
  for (float y = -9960; y <= 0; y += 7) {
    list->setContentOffset(CCPoint(0, y));
    const std::vector<unsigned int> cells = shown(list);
    ASSERT_FALSE(cells.empty());
    ASSERT_LE(cells.size(), 5u) << y;
    ASSERT_EQ(cells.back() - cells.front() + 1, cells.size()) << "a contiguous range at " << y;
    ASSERT_EQ(list->usedCellCount(), cells.size());
  }
  EXPECT_EQ(shown(list).front(), 0u);
  EXPECT_LE(list->usedCellCount() + list->freeCellCount(), 10u) << "a handful of cells in all";
}

TEST_F(TableView, MissingCellLeavesAnEmptySlot) {
  rows_.missing = 97;
  CapturedStdout log;
  CCTableView* list = table();
  EXPECT_EQ(shown(list), (std::vector<unsigned int>{95, 96, 98, 99}));
  EXPECT_NE(log.text().find("no cell for index 97"), std::string::npos);
  list->setContentOffset(CCPoint(0, -950));
  EXPECT_EQ(list->cellAtIndex(97), nullptr);
}

// Bottom up, the content shortens at its top, where the view stood: the view
// comes back to the content's new top, as a reload shows it.
TEST_F(TableView, RemovingShiftsLaterCellsAndShortensTheContent) {
  CCTableView* list = table();
  rows_.rows = 99;
  list->removeCellAtIndex(97);
  EXPECT_EQ(shown(list), (std::vector<unsigned int>{94, 95, 96, 97, 98})) << "950 belongs to row 94";
  EXPECT_FLOAT_EQ(list->getContentSize().height, 990);
  EXPECT_FLOAT_EQ(list->getContentOffset().y, 40 - 990);
  EXPECT_FLOAT_EQ(list->cellAtIndex(98)->getPositionY(), 980);
  // The insert grows the content above the view, which keeps its rows.
  rows_.rows = 100;
  list->insertCellAtIndex(96);
  EXPECT_FLOAT_EQ(list->getContentSize().height, 1000);
  EXPECT_EQ(shown(list), (std::vector<unsigned int>{94, 95, 96, 97, 98}));
  // Row 3 out of view leaves the data: the rows in view are one row further
  // back, so their cells take the indices one lower; the cell that slid below
  // the view (row 94, now 93) goes, as a reload would not show it.
  rows_.rows = 99;
  list->removeCellAtIndex(3);
  EXPECT_EQ(shown(list), (std::vector<unsigned int>{94, 95, 96, 97, 98}));
  EXPECT_FLOAT_EQ(list->cellAtIndex(98)->getPositionY(), 980);
}

// Whole at every count a table keeps: the last row at the end of a container
// as high as the rows together, their places summed without drift.
TEST_F(TableView, ALongTableShowsItsLastRowAtTheEndOfItsFullHeight) {
  struct Case {
    unsigned int rows;
    float height;
  };
  for (auto [count, height] : {Case{200000, 43.7f}, {CCTableView::kMaxCellCount, 1}}) {
    rows_.rows = count;
    rows_.height = height;
    CCTableView* list = table(kCCTableViewFillTopDown);
    EXPECT_NEAR(list->getContentSize().height, count * double(height), 1) << count;
    list->setContentOffset(CCPoint(0, 0));
    CCTableViewCell* last = list->cellAtIndex(count - 1);
    ASSERT_NE(last, nullptr) << count;
    EXPECT_NEAR(last->getPositionY(), 0, 1) << count;
    EXPECT_EQ(shown(list).back(), count - 1);
    EXPECT_LE(shown(list).size(), 41u);
    list->removeFromParentAndCleanup(true);
  }
}

TEST_F(TableView, ACountPastTheMostRowsShowsNoRowsWithOneLine) {
  for (unsigned int count : {CCTableView::kMaxCellCount + 1, kCCInvalidIndex}) {
    rows_.rows = count;
    rows_.sizesAsked = 0;
    CapturedStdout log;
    CCTableView* list = table();
    list->reloadData();
    EXPECT_EQ(rows_.sizesAsked, 0u) << count;
    EXPECT_TRUE(shown(list).empty()) << count;
    EXPECT_FLOAT_EQ(list->getContentSize().height, 0) << count;
    EXPECT_EQ(occurrences(log.text(), ": the data source counts " + std::to_string(count) +
                                          " rows, more than the 16777216 a table keeps the places of; it shows "
                                          "no rows"),
              1)
        << count;
    list->removeFromParentAndCleanup(true);
  }
}

// Content just under and just over 2^24, 2^26 and 2^28 points. Up to 2^24 a
// float holds every whole point of a row's place and of the offset: each row
// sits within a point of where it belongs, in both orders and wherever the
// table is scrolled (top down, a row's place counts from the content's top
// edge). Longer content is refused: no rows, and one line naming its length
// and the limit. Shortened and reloaded, the table shows its rows again.
TEST_F(TableView, RowsSitWithinAPointOfTheirPlaceOrTooLongAContentIsRefused) {
  struct Case {
    unsigned int rows;
    float height;
    const char* length;  // null when the content is short enough
  };
  const Case cases[] = {
      {16777, 1000, nullptr},           {16778, 1000, "16778000"},   {383917, 43.7f, nullptr},
      {383918, 43.7f, "16777216.8929"}, {67108, 1000, "67108000"},   {67109, 1000, "67109000"},
      {268435, 1000, "268435000"},      {268436, 1000, "268436000"},
  };
  for (const Case& c : cases) {
    for (CCTableViewVerticalFillOrder order : {kCCTableViewFillTopDown, kCCTableViewFillBottomUp}) {
      const std::string what = std::to_string(c.rows) + " rows of " + std::to_string(c.height) +
                               (order == kCCTableViewFillTopDown ? ", top down" : ", bottom up");
      rows_.rows = c.rows;
      rows_.height = c.height;
      CapturedStdout log;
      CCTableView* list = table(order);
      list->reloadData();
      if (c.length != nullptr) {
        EXPECT_TRUE(shown(list).empty()) << what;
        EXPECT_FLOAT_EQ(list->getContentSize().height, 0) << what;
        EXPECT_EQ(occurrences(log.text(), std::string(": its ") + std::to_string(c.rows) + " rows are " + c.length +
                                              " points long, longer than the 16777216 points a table places each "
                                              "row within a point of where it belongs; it shows no rows\n"),
                  1)
            << what << "\n"
            << log.text();
        EXPECT_EQ(occurrences(log.text(), "\n"), 1) << log.text();
        rows_.rows = 1000;
        list->reloadData();
        EXPECT_FALSE(shown(list).empty()) << what << ", shortened";
        list->removeFromParentAndCleanup(true);
        continue;
      }
      EXPECT_EQ(log.text(), "") << what;
      const double length = double(list->getContentSize().height);
      EXPECT_NEAR(length, c.rows * double(c.height), 0.5) << what;
      // The top, the bottom, and places between rows far from either.
      for (double offset : {40 - length, 40 - length + 0.5, -length / 2, -length / 3 - 0.25, -1000.5, 0.0}) {
        list->setContentOffset(CCPoint(0, float(offset)));
        const double origin = 12 + double(list->getContentOffset().y);
        ASSERT_FALSE(shown(list).empty()) << what << " at " << offset;
        for (unsigned int idx : shown(list)) {
          const double start = idx * double(c.height);
          const double place = order == kCCTableViewFillTopDown ? length - start - c.height : start;
          const double y = list->cellAtIndex(idx)->convertToWorldSpace(CCPoint(0, 0)).y;
          EXPECT_LE(std::fabs(y - (origin + place)), 1.0) << what << ", row " << idx << " at offset " << offset;
        }
      }
      list->removeFromParentAndCleanup(true);
    }
  }
}

// A row whose size is no finite number has no place, nor has any row after
// it: the table shows no rows, and its one line names that row and its size,
// not a length of the content.
TEST_F(TableView, ARowSizeThatIsNoFiniteNumberIsNamedInTheRefusal) {
  const float infinite = std::numeric_limits<float>::infinity();
  struct Case {
    float size;
    const char* shown;
  };
  for (const Case& c : {Case{-infinite, "-inf"}, Case{infinite, "inf"}, Case{std::nanf(""), "nan"}}) {
    rows_.rows = 3;
    rows_.oddRow = 1;
    rows_.oddHeight = c.size;
    CapturedStdout log;
    CCTableView* list = table(kCCTableViewFillTopDown);
    list->reloadData();
    list->reloadData();
    const std::string said = log.text();
    EXPECT_TRUE(shown(list).empty()) << c.shown;
    EXPECT_EQ(occurrences(said, std::string(": row 1 of its 3 has a size of ") + c.shown +
                                    ", which is not a finite number; it shows no rows\n"),
              1)
        << said;
    EXPECT_EQ(occurrences(said, "\n"), 1) << said;
    EXPECT_EQ(occurrences(said, "points long"), 0) << said;
    rows_.oddRow = kCCInvalidIndex;
    list->reloadData();
    EXPECT_FALSE(shown(list).empty()) << c.shown << ", every size finite again";
    list->removeFromParentAndCleanup(true);
  }
}

// The data changes first, then the table is told. A row inserted sits where
// a reload puts it; either way the rows before it keep their place in the
// window (unless the view would show past the content's end), and the row at
// the index comes where the old one at it was (an appended row one row past
// the last).
TEST_F(TableView, InsertedAndRemovedRowsKeepTheRowsBeforeThemInPlace) {
  struct Case {
    CCTableViewVerticalFillOrder order;
    unsigned int rows;
    bool insert;
    unsigned int index;
  };
  const Case cases[] = {
      {kCCTableViewFillTopDown, 2, true, 2},  {kCCTableViewFillTopDown, 2, true, 0},
      {kCCTableViewFillTopDown, 0, true, 0},  {kCCTableViewFillTopDown, 3, false, 2},
      {kCCTableViewFillTopDown, 3, false, 0}, {kCCTableViewFillBottomUp, 5, true, 2},
      {kCCTableViewFillBottomUp, 3, true, 3}, {kCCTableViewFillBottomUp, 3, false, 1},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.order == kCCTableViewFillTopDown ? "top down, " : "bottom up, ") +
                             (c.insert ? "insert " : "remove ") + std::to_string(c.index) + " of " +
                             std::to_string(c.rows);
    rows_.rows = c.rows;
    CCTableView* list = table(c.order);
    const std::map<unsigned int, float> before = onScreen(list);
    const float step = c.order == kCCTableViewFillTopDown ? -10 : 10;
    const int scrolls = rows_.scrolls;
    CapturedStdout log;
    if (c.insert) {
      rows_.rows = c.rows + 1;
      list->insertCellAtIndex(c.index);
    } else {
      rows_.rows = c.rows - 1;
      list->removeCellAtIndex(c.index);
    }
    EXPECT_EQ(log.text(), "") << what;
    EXPECT_EQ(rows_.scrolls, scrolls) << what << ": nothing scrolled";
    const std::map<unsigned int, float> after = onScreen(list);
    // Shown from its top, a bottom-up table that loses a row loses it at the
    // top: the content comes up one row to meet the view's top, as a reload shows it.
    const float lift = !c.insert && c.order == kCCTableViewFillBottomUp ? 10 : 0;
    for (unsigned int idx = 0; idx < c.index; ++idx)
      EXPECT_FLOAT_EQ(after.at(idx), before.at(idx) + lift) << what << idx;
    // The first row of an empty top-down table sits at the top of the view.
    const float first = c.index < c.rows ? before.at(c.index)
                        : c.rows == 0    ? 12 + 40 - 10
                                         : before.at(c.index - 1) + step;
    // Every row has its place; a row in the window has its cell there.
    std::map<unsigned int, float> places(before.begin(), before.lower_bound(c.index));
    for (unsigned int idx = c.index; idx < rows_.rows; ++idx)
      places[idx] = idx == c.index ? first : places.at(idx - 1) + step;
    for (auto& [idx, y] : places) y += lift;
    for (auto [idx, y] : places) {
      if (y + 10 > 12 && y < 52) EXPECT_EQ(after.count(idx), 1u) << what << ": row " << idx << " in the window";
    }
    for (auto [idx, y] : after) EXPECT_FLOAT_EQ(y, places.at(idx)) << what << idx;

    if (c.insert) {
      std::map<unsigned int, float> placed;
      for (unsigned int idx : shown(list)) placed[idx] = list->cellAtIndex(idx)->getPositionY();
      list->reloadData();
      // The reload shows the top of the content: the rows shown by both alike.
      for (unsigned int idx : shown(list)) {
        if (placed.count(idx) == 1)
          EXPECT_FLOAT_EQ(list->cellAtIndex(idx)->getPositionY(), placed.at(idx)) << what << ": reloaded " << idx;
      }
    }
    list->removeFromParentAndCleanup(true);
  }
}

// Before the change or after it, an index past the rows changes nothing and
// says so once a call.
TEST_F(TableView, AnIndexPastTheRowsChangesNothingWithOneLine) {
  struct Case {
    unsigned int rows;
    bool insert;
    unsigned int index;
    const char* line;
  };
  const Case cases[] = {
      {3, true, 3, ": insertCellAtIndex(3) changes nothing: the table counts 3 rows, 0 to 2"},
      {3, true, kCCInvalidIndex, ": insertCellAtIndex(4294967295) changes nothing: the table counts 3 rows, 0 to 2"},
      {3, false, 3, ": removeCellAtIndex(3) changes nothing: the table has 3 rows, 0 to 2"},
      {1, false, 1, ": removeCellAtIndex(1) changes nothing: the table has 1 row, 0"},
      {0, true, 0, ": insertCellAtIndex(0) changes nothing: the table counts no rows"},
      {0, false, 0, ": removeCellAtIndex(0) changes nothing: the table has no rows"},
  };
  for (const Case& c : cases) {
    rows_.rows = c.rows;
    CCTableView* list = table(kCCTableViewFillTopDown);
    const std::map<unsigned int, float> before = onScreen(list);
    CapturedStdout log;
    if (c.insert)
      list->insertCellAtIndex(c.index);
    else
      list->removeCellAtIndex(c.index);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, c.line), 1) << text;
    EXPECT_EQ(occurrences(text, "\n"), 1) << text;
    EXPECT_EQ(onScreen(list), before) << c.line;
    list->removeFromParentAndCleanup(true);
  }
}

// Rows named by a list that a test changes before it tells the table, as a
// game changes its data; each cell carries the name of the row it was made for.
struct NamedRows : CCTableViewDataSource {
  std::vector<std::string> names;
  std::map<CCTableViewCell*, std::string> nameOf;
  int cellsAsked = 0;
  float height = 10;

  CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override { return CCSize(40, height); }
  CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int idx) override {
    ++cellsAsked;
    CCTableViewCell* cell = table->dequeueCell();
    if (!cell) cell = CCTableViewCell::create();
    nameOf[cell] = idx < names.size() ? names[idx] : "none";
    return cell;
  }
  unsigned int numberOfCellsInTableView(CCTableView*) override { return static_cast<unsigned int>(names.size()); }
};

// After each insert or remove, at either end or in the middle, the rows in the
// window are those a reload of the same data shows with its content where the
// changed table has it: each row with its cell, the cell made for that row.
TEST_F(TableView, InsertsAndRemovesShowWhatAReloadShows) {
  enum Place { kFirst, kMiddle, kLast };
  // The window is 40 points high and shows rows 10 high: 4 or 5 of them.
  auto inView = [](CCTableView* table, NamedRows& rows) {
    std::vector<std::string> seen;
    for (unsigned int idx : shown(table)) {
      CCTableViewCell* cell = table->cellAtIndex(idx);
      const float y = cell->convertToWorldSpace(CCPoint(0, 0)).y;
      if (y + 10 <= 12 || y >= 52) continue;
      seen.push_back(std::to_string(idx) + " " + rows.nameOf[cell] + " at " + std::to_string(y));
    }
    return seen;
  };
  for (CCTableViewVerticalFillOrder order : {kCCTableViewFillTopDown, kCCTableViewFillBottomUp}) {
    for (bool insert : {true, false}) {
      for (Place place : {kFirst, kMiddle, kLast}) {
        // Offsets: as made (the top of the content), between two rows, the bottom of the content.
        for (int scroll : {1, -95, 0}) {
          const std::string what = std::string(order == kCCTableViewFillTopDown ? "top down, " : "bottom up, ") +
                                   (insert ? "insert at " : "remove at ") +
                                   (place == kFirst    ? "the first row"
                                    : place == kMiddle ? "the middle"
                                                       : "the last row") +
                                   ", offset " + (scroll == 1 ? "as made" : std::to_string(scroll));
          NamedRows rows;
          for (int i = 0; i < 20; ++i) rows.names.push_back("row" + std::to_string(i));
          CCTableView* list = CCTableView::create(&rows, CCSize(40, 40));
          list->setVerticalFillOrder(order);
          list->reloadData();
          list->setPosition(CCPoint(12, 12));
          scene_->addChild(list);
          if (scroll != 1) list->setContentOffset(CCPoint(0, float(scroll)));
          NamedRows same;
          CCTableView* reloaded = CCTableView::create(&same, CCSize(40, 40));
          reloaded->setVerticalFillOrder(order);
          reloaded->setPosition(CCPoint(12, 12));
          scene_->addChild(reloaded);
          for (int step = 1; step <= 3; ++step) {
            const size_t count = rows.names.size();
            if (insert) {
              const size_t idx = place == kFirst ? 0 : place == kMiddle ? count / 2 : count;
              rows.names.insert(rows.names.begin() + long(idx), "new" + std::to_string(step));
              list->insertCellAtIndex(unsigned(idx));
            } else {
              const size_t idx = place == kFirst ? 0 : place == kMiddle ? count / 2 : count - 1;
              rows.names.erase(rows.names.begin() + long(idx));
              list->removeCellAtIndex(unsigned(idx));
            }
            same.names = rows.names;
            reloaded->reloadData();
            EXPECT_FLOAT_EQ(list->getContentSize().height, reloaded->getContentSize().height) << what;
            reloaded->setContentOffset(list->getContentOffset());
            const std::vector<std::string> expected = inView(reloaded, same);
            ASSERT_FALSE(expected.empty()) << what << ", step " << step;
            EXPECT_EQ(inView(list, rows), expected) << what << ", step " << step;
          }
          list->removeFromParentAndCleanup(true);
          reloaded->removeFromParentAndCleanup(true);
        }
      }
    }
  }
}

// Removed from its end or its middle, one row to three, a table shows what a
// reload of the same data shows with the view at the same end of the content:
// the content as long as the rows left, the same offset, each row in the view
// with its cell at the same place. Eight rows of 20 points in a view 100 high,
// as the stranger's inventory: three rows off the end of a top-down table
// scrolled to its bottom left a content 160 high showing two rows.
TEST_F(TableView, RemovesShowWhatAReloadShowsAtTheSameEndOfTheContent) {
  enum Place { kLast, kMiddle };
  auto state = [](CCTableView* table, NamedRows& rows) {
    std::vector<std::string> seen{"content " + std::to_string(table->getContentSize().height),
                                  "offset " + std::to_string(table->getContentOffset().y)};
    for (unsigned int idx : shown(table)) {
      CCTableViewCell* cell = table->cellAtIndex(idx);
      seen.push_back(std::to_string(idx) + " " + rows.nameOf[cell] + " at " +
                     std::to_string(cell->convertToWorldSpace(CCPoint(0, 0)).y));
    }
    return seen;
  };
  for (CCTableViewVerticalFillOrder order : {kCCTableViewFillTopDown, kCCTableViewFillBottomUp}) {
    for (Place place : {kLast, kMiddle}) {
      // As made, the view shows the content's top; at offset 0 its bottom.
      for (bool atBottom : {false, true}) {
        const std::string what = std::string(order == kCCTableViewFillTopDown ? "top down, " : "bottom up, ") +
                                 (place == kLast ? "the last row" : "a middle row") +
                                 (atBottom ? ", the view at the bottom" : ", the view at the top");
        NamedRows rows;
        rows.height = 20;
        for (int i = 1; i <= 8; ++i) rows.names.push_back("r" + std::to_string(i));
        CCTableView* list = CCTableView::create(&rows, CCSize(40, 100));
        list->setVerticalFillOrder(order);
        list->reloadData();
        list->setPosition(CCPoint(12, 12));
        scene_->addChild(list);
        if (atBottom) list->setContentOffset(CCPoint(0, 0));
        NamedRows same;
        same.height = 20;
        CCTableView* reloaded = CCTableView::create(&same, CCSize(40, 100));
        reloaded->setVerticalFillOrder(order);
        reloaded->setPosition(CCPoint(12, 12));
        scene_->addChild(reloaded);
        for (int step = 1; step <= 3; ++step) {
          const size_t idx = place == kLast ? rows.names.size() - 1 : rows.names.size() / 2;
          rows.names.erase(rows.names.begin() + long(idx));
          list->removeCellAtIndex(unsigned(idx));
          same.names = rows.names;
          reloaded->reloadData();
          // The bottom of a content shorter than the view is its top.
          if (atBottom) reloaded->setContentOffset(CCPoint(0, std::max(0.0f, reloaded->minContainerOffset().y)));
          EXPECT_EQ(state(list, rows), state(reloaded, same)) << what << ", step " << step;
        }
        list->removeFromParentAndCleanup(true);
        reloaded->removeFromParentAndCleanup(true);
      }
    }
  }
}

// A remove told while the data still has the row asks for no cell: the data
// source would answer for the rows as they were, and show a row twice. The
// rows moved into view get theirs at the next scroll.
TEST_F(TableView, ARemoveToldBeforeTheDataChangesAsksForNoCell) {
  NamedRows rows;
  for (int i = 0; i < 20; ++i) rows.names.push_back("row" + std::to_string(i));
  CCTableView* list = CCTableView::create(&rows, CCSize(40, 40));
  list->setVerticalFillOrder(kCCTableViewFillTopDown);
  list->reloadData();
  scene_->addChild(list);
  rows.cellsAsked = 0;
  list->removeCellAtIndex(1);
  EXPECT_EQ(rows.cellsAsked, 0);
  rows.names.erase(rows.names.begin() + 1);
  list->setContentOffset(list->getContentOffset());
  std::vector<std::string> names;
  for (unsigned int idx : shown(list)) names.push_back(rows.nameOf[list->cellAtIndex(idx)]);
  EXPECT_EQ(names, (std::vector<std::string>{"row0", "row2", "row3", "row4"}));
}

TEST_F(TableView, TapHighlightsAndTouchesACell) {
  CCTableView* list = table();
  RunLoop::main().runFrames(1);
  // GL y 27 is container y 975 + 15 = 990 + ... : (12, 12) + 15 lies in cell 97.
  play("0 began 0 20 37\n1 ended 0 20 37\n");
  EXPECT_EQ(rows_.heard, (std::vector<std::string>{"high97", "low97", "touched97"}));
  rows_.heard.clear();
  play("0 began 0 20 37\n1 moved 0 20 10\n2 ended 0 20 10\n");
  EXPECT_EQ(rows_.heard, (std::vector<std::string>{"high97", "low97"})) << "a drag only unhighlights";
  (void)list;
}

}  // namespace
}  // namespace cocos2d::testing
