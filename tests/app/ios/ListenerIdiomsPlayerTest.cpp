// Games whose every listener and table function comes from one
// handler(obj, method) helper, as most Lua frameworks write them, played by
// the player with taps, drags and timers: each table makes every row from its
// cell function and no listener is held back. Then a listener that would
// never end: it ends within its frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/ListenerGame.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// In a window 160 x 240: the main list's view spans 0..100 from the top of
// the window (its top row, 20 high, at y 40..60 from the top), a second one
// below it.
struct Idiom {
  const char* name;
  const char* game;
  const char* input;
  const char* check;
  const char* expected;
};

const char* const kTap = "3 began 0 80 50\n4 ended 0 80 50\n";
const char* const kDragUp = "3 began 0 80 130\n4 moved 0 80 110\n5 moved 0 80 90\n6 moved 0 80 77\n7 ended 0 80 77\n";

const Idiom kIdioms[] = {
    {"a cell tap reloads the table", R"(
      shop = mainList()
      function List:select(view, cell) self.selected = cell:getIdx() view:reloadData() end
      shop:listen(List.select, CCTableView.kTableCellTouched)
    )",
     kTap, "shop.selected .. ' ' .. shop:shown()", "0 5"},
    {"cell taps refresh the old and the new row", R"(
      shop = mainList()
      function List:select(view, cell)
        local old = self.selected
        self.selected = cell:getIdx()
        if old then view:updateCellAtIndex(old) end
        view:updateCellAtIndex(self.selected)
      end
      shop:listen(List.select, CCTableView.kTableCellTouched)
    )",
     "3 began 0 80 50\n4 ended 0 80 50\n6 began 0 80 90\n7 ended 0 80 90\n", "shop.selected .. ' ' .. shop:shown()",
     "2 5"},
    {"a tap removes a row and inserts two", R"(
      shop = mainList()
      function List:swap(view, cell)
        local i = cell:getIdx()
        table.remove(self.rows, i + 1)
        view:removeCellAtIndex(i)
        table.insert(self.rows, 1, "new")
        view:insertCellAtIndex(0)
        table.insert(self.rows, 1, "newer")
        view:insertCellAtIndex(0)
      end
      shop:listen(List.swap, CCTableView.kTableCellTouched)
    )",
     kTap, "#shop.rows .. ' ' .. shop.view:getContainer():getContentSize().height", "13 260"},
    {"a detail list is built inside a tap listener", R"(
      shop = mainList()
      function List:open(view, cell)
        detail = List.new("detail", rowsOf(8, "detail of " .. cell:getIdx()), 0, 0, 160, 100, 20)
      end
      shop:listen(List.open, CCTableView.kTableCellTouched)
    )",
     kTap, "detail:shown() .. ' ' .. detail.asked", "5 5"},
    {"a delete button in each cell reloads", R"(
      shop = mainList()
      function List:remove(name, b)
        table.remove(self.rows, b:getTag() + 1)
        self.view:reloadData()
      end
      function List:decorate(cell, i)
        local b = button("x", 140, 10, on(self, List.remove))
        b:setTag(i)
        cell:addChild(b)
      end
      shop.view:reloadData()
    )",
     "3 began 0 140 50\n4 ended 0 140 50\n", "#shop.rows .. ' ' .. shop.rows[1] .. ' ' .. shop:shown()", "11 row 2 5"},
    {"a scroll listener snaps the table to whole rows", R"(
      shop = mainList()
      function List:snap(view)
        local y = view:getContentOffset().y
        local snapped = math.floor(y / 20 + 0.5) * 20
        if snapped ~= y then view:setContentOffset(ccp(0, snapped)) end
      end
      shop:listen(List.snap, CCTableView.kTableViewScroll)
    )",
     kDragUp, "shop.view:getContentOffset().y % 20 .. ' ' .. shop:shown()", "0 5"},
    {"two tables keep in step through their scroll listeners", R"(
      left = mainList("left")
      right = List.new("right", rowsOf(12), 0, 0, 160, 100, 20)
      left.partner, right.partner = right, left
      function List:follow(view)
        local y = view:getContentOffset().y
        if self.partner.view:getContentOffset().y ~= y then self.partner.view:setContentOffset(ccp(0, y)) end
      end
      left:listen(List.follow, CCTableView.kTableViewScroll)
      right:listen(List.follow, CCTableView.kTableViewScroll)
    )",
     kDragUp,
     "left.view:getContentOffset().y == right.view:getContentOffset().y and left:shown() .. ' ' .. right:shown()",
     "6 6"},
    {"rows each hold a horizontal table", R"(
      function List:decorate(cell, i)
        if not self.horizontal then
          List.new("row " .. i, rowsOf(6), 0, 0, 160, 20, 40, true, cell)
        end
      end
      shop = mainList()
    )",
     kDragUp, "shop:shown() .. ' ' .. lists[#lists]:shown()", "6 4"},
    {"an endless list loads more from its scroll listener", R"(
      feed = List.new("feed", rowsOf(12), 0, 20, 160, 200, 20)
      function List:more(view)
        local offset = view:getContentOffset()
        if self.loading or offset.y < 0 then return end
        self.loading = true
        for i = 1, 12 do self.rows[#self.rows + 1] = "more " .. i end
        view:reloadData()
        view:setContentOffset(ccp(0, offset.y - 240))
        self.loading = false
      end
      feed:listen(List.more, CCTableView.kTableViewScroll)
    )",
     "3 began 0 80 200\n4 moved 0 80 170\n5 moved 0 80 140\n6 moved 0 80 110\n7 ended 0 80 110\n",
     // The drag reaches the end once, and the fling after it twice more.
     "#feed.rows .. ' ' .. feed.view:getContainer():getContentSize().height", "48 960"},
    {"a filter slider reloads the table twice", R"(
      shop = mainList()
      filter = slider(100)
      scene:addChild(filter)
      function List:filter(name, s)
        local rows = {}
        for i = 1, math.floor(s:getValue() / 5) do rows[i] = "match " .. i end
        self.rows = rows
        local before = self.asked
        self.view:reloadData()
        self.view:reloadData()
        self.reloadAsked = self.asked - before
      end
      filter:addHandleOfControlEvent(on(shop, List.filter), CCControlEventValueChanged)
      after(3, function() filter:setValue(35) end)
    )",
     "", "#shop.rows .. ' ' .. shop.reloadAsked .. ' ' .. shop:shown()", "7 10 5"},
    {"a button sets a slider to 0, 50 and 0", R"(
      shop = mainList()
      level = slider(20)
      scene:addChild(level)
      heard = {}
      function List:level(name, s)
        heard[#heard + 1] = s:getValue()
        self.view:reloadData()
      end
      level:addHandleOfControlEvent(on(shop, List.level), CCControlEventValueChanged)
      function List:reset() level:setValue(0) level:setValue(50) level:setValue(0) end
      scene:addChild(button("reset", 80, 20, on(shop, List.reset)))
    )",
     "3 began 0 80 220\n4 ended 0 80 220\n", "table.concat(heard, ' ') .. ' ' .. level:getValue()", "0 50 0 0"},
};

TEST_F(ListenerGamesThroughThePlayer, EveryRowOfGamesWrittenWithOneHandlerHelperIsMadeAndNothingIsHeldBack) {
  for (const Idiom& idiom : kIdioms) {
    expressions_ = {"report()", idiom.check};
    const std::string log = play(idiom.game, idiom.input, 40);
    ASSERT_EQ(checks_.size(), 2u);
    EXPECT_EQ(checks_[0], "ok") << idiom.name;
    EXPECT_EQ(checks_[1], idiom.expected) << idiom.name;
    for (const char* line : {"is held back", "C stack", "LUA ERROR", "an empty cell stands in", "gave no cell"})
      EXPECT_EQ(occurrences(log, line), 0) << idiom.name << ": " << line << "\n" << log;
  }
}

// A listener that sets its own control twice a call to new values nests in
// plain code until Lua's C stack runs out, each level going on to its second
// set. The loop is cut at its depth: the listener is told that many sets,
// one line names the control, nothing reaches Lua's limit, and the frames
// go on.
TEST_F(ListenerGamesThroughThePlayer, AListenerThatSetsItsOwnControlTwiceToNewValuesEndsWithinItsFrame) {
  const std::string depth = std::to_string(ScriptListenerRun::kLoopDepth);
  for (const char* make : {"control = slider(0) control:setMaximumValue(1000000)",
                           "control = CCControlStepper:create(CCSprite:create(), CCSprite:create()) "
                           "control:setMaximumValue(1000000)"}) {
    expressions_ = {"calls .. ' ' .. frame", "control:getValue()"};
    const std::string log = play(std::string(make) + R"(
      scene:addChild(control)
      game = {}
      calls = 0
      function game:bump(name, c)
        calls = calls + 1
        c:setValue(c:getValue() + 1)
        c:setValue(c:getValue() + 1)
      end
      control:addHandleOfControlEvent(on(game, game.bump), CCControlEventValueChanged)
      after(2, function() control:setValue(1) end)
    )",
                                 "", 4);
    // Every set steps the value, held back or not: two a call.
    EXPECT_EQ(checks_, (std::vector<std::string>{depth + " 3", std::to_string(1 + 2 * ScriptListenerRun::kLoopDepth)}))
        << make;
    EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << make << "\n" << log;
    EXPECT_EQ(occurrences(log, " call of the function at [string \"main\"]:"), 1) << make << "\n" << log;
    EXPECT_EQ(occurrences(log, " is held back, " + depth + " listener calls deep in calls that re-enter"), 1)
        << make << "\n"
        << log;
  }
}

// A count function that answers math.huge shows no rows and asks no size,
// with one line naming the value; a long finite count is shown whole, its
// last row at the end of a container as high as every row, a reload asking
// each row's size once and those of the rows it places again.
TEST_F(ListenerGamesThroughThePlayer, AnEndlessTableShowsNoRowsAndALongOneShowsItsLastRow) {
  struct Case {
    const char* count;
    unsigned long fewestSizes, mostSizes;
    const char* shown;
    const char* line;
  };
  for (const Case& c : {Case{"math.huge", 0, 0, "0 3 none",
                             "CCTableView (160 x 200 at 0, 20): its kNumberOfCellsInTableView function gave "
                             "math.huge, where a count is a finite number at or above 0; the table shows no rows"},
                        {"200000", 200000, 200000 + 40, "4000000 3 199999 0", nullptr}}) {
    expressions_ = {"sized", "view:getContainer():getContentSize().height .. ' ' .. frame .. ' ' .. last"};
    const std::string game = std::string(R"(
      rows = {}
      function rows:count() return )") +
                             c.count + R"( end
      function rows:size() sized = sized + 1 return 20, 160 end
      function rows:cell(view) return view:dequeueCell() or CCTableViewCell:new() end
      view = CCTableView:create(CCSize(160, 200))
      view:setVerticalFillOrder(kCCTableViewFillTopDown)
      view:setPosition(0, 20)
      view:registerScriptHandler(on(rows, rows.count), CCTableView.kNumberOfCellsInTableView)
      view:registerScriptHandler(on(rows, rows.size), CCTableView.kTableCellSizeForIndex)
      view:registerScriptHandler(on(rows, rows.cell), CCTableView.kTableCellSizeAtIndex)
      scene:addChild(view)
      sized, last = 0, "none"
      after(2, function()
        view:reloadData()
        view:setContentOffset(CCPoint(0, 0))
        local cell = view:cellAtIndex(199999)
        if cell then last = "199999 " .. cell:getPositionY() end
      end)
    )";
    const std::string log = play(game, "", 4);
    ASSERT_EQ(checks_.size(), 2u);
    const unsigned long sized = std::stoul(checks_[0]);
    EXPECT_GE(sized, c.fewestSizes) << c.count;
    EXPECT_LE(sized, c.mostSizes) << c.count;
    EXPECT_EQ(checks_[1], c.shown) << c.count;
    if (c.line != nullptr) {
      EXPECT_EQ(occurrences(log, c.line), 1) << log;
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
