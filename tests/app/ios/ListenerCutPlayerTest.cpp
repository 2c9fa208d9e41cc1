// What a game meets where the listener rule cuts, played by the player, with
// Lua stand-ins for the controls giving what plain code gives: calls below a
// listener that re-entered count toward the loop's depth; the listeners of a
// cut loop hear nothing more in that frame, the game's start-up being one; a
// table's cells held back stay empty until it asks for them again; and a
// runaway makes up to the loop's depth of passes, each as many calls as plain
// code's pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/ListenerGame.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// A slider that snaps itself to a whole value (it re-enters once) at the head
// of 64 linked sliders, each setting the next. snapThenRestore() sets the
// head to 3.4 and then, through restore, the 10th slider to 20 and the 50th
// to 30, as values read back from saved settings would be: it answers the
// calls of the chain, of each later set, and what the last slider was told.
// A scheduled function sets the 11th in the frame another one cut the chain.
const char* const kLinkedSliders = R"lua(
calls = 0
told = {}
linked = {}
for i = 1, 64 do
  linked[i] = slider(0)
  show(linked[i])
end
for i, s in ipairs(linked) do
  s:addHandleOfControlEvent(function(_, me)
    calls = calls + 1
    local v = me:getValue()
    told[i] = v
    local snapped = math.floor(v + 0.5)
    if i == 1 and v ~= snapped then
      me:setValue(snapped)
    elseif linked[i + 1] then
      linked[i + 1]:setValue(v)
    end
  end, CCControlEventValueChanged)
end
function restoreSettings()
  local before = calls
  linked[10]:setValue(20)
  local tenth = calls - before
  linked[50]:setValue(30)
  return tenth .. " " .. calls - before - tenth
end
restorer = button("restore", 20, 20, function() restored = restoreSettings() end)
show(restorer)
function snapThenRestore(restore)
  calls = 0
  linked[1]:setValue(3.4)
  local chain = calls
  restore()
  return chain .. " " .. restored .. " " .. told[64]
end
startUp = snapThenRestore(function() restored = restoreSettings() end)
after(3, function()
  inAFrame = snapThenRestore(function() restorer:sendActionsForControlEvents(CCControlEventTouchUpInside) end)
end)
after(4, function()
  calls = 0
  linked[10]:setValue(20)
  nextFrame = calls .. " " .. told[64]
end)
-- Another scheduled function, newer, so called before the one above in each
-- frame: it snaps the head in the frame where the one above, after it, sets
-- the 11th slider.
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
  if frame ~= 4 or snappedAt then return end
  snappedAt = CCDirector:sharedDirector():getTotalFrames()
  calls = 0
  linked[1]:setValue(3.4)
end, 0, false)
after(5, function()
  local before = calls
  linked[11]:setValue(25)
  local sameFrame = snappedAt == CCDirector:sharedDirector():getTotalFrames()
  laterScheduled = calls - before .. " " .. told[11] .. " " .. tostring(sameFrame)
end)
)lua";

// The chain below the snapping slider ends after 65 calls in plain code; the
// rule cuts it at the loop's depth, in main and in a scheduled function
// alike, with one line. The sliders told in the cut loop (the 10th, the
// 11th) then hear nothing more in that frame, from the rest of main, from a
// button's listener or from another scheduled function, where plain code
// tells them; those the cut loop did not reach (the 50th) are told. In the
// next frame the 10th is told again.
TEST_F(ListenerGamesThroughThePlayer, AChainBelowASnappingSliderIsCutAtTheLoopDepthAndClosedForItsFrame) {
  const std::string depth = std::to_string(ScriptListenerRun::kLoopDepth);
  expressions_ = {"startUp", "inAFrame", "nextFrame", "laterScheduled"};
  const std::string log = play(std::string(kStandIns) + kLinkedSliders, "", 8);
  // The start-up, a button pressed in the frame of the cut, the next frame,
  // and a scheduled function in the frame another one cut the chain.
  EXPECT_EQ(checks_, (std::vector<std::string>{depth + " 0 15 30", depth + " 0 15 30", "55 20", "0 3 true"}));
  EXPECT_EQ(occurrences(log, "CCControlSlider: the CCControlEventValueChanged call of the function at "), 1) << log;
  EXPECT_EQ(occurrences(log, " is held back, " + depth + " listener calls deep in calls that re-enter"), 1) << log;

  const std::string plain = play(std::string("standIns = true\n") + kStandIns + kLinkedSliders, "", 8);
  EXPECT_EQ(checks_, (std::vector<std::string>{"65 55 15 30", "65 55 15 30", "55 20", "54 25 true"}));
  EXPECT_EQ(occurrences(plain, "held back"), 0) << plain;
}

// A filter slider whose listener reloads the shop's table and then rounds the
// slider on every call never ends in plain code. The reload inside the call
// the cut comes in asks its count, sizes and cells held back: the rows then
// show empty cells, not the cell function's, and keep them frames later,
// until a reload asks for them again.
TEST_F(ListenerGamesThroughThePlayer, CellsHeldBackStayEmptyUntilTheTableIsReloaded) {
  const char* const game = R"lua(
    shop = mainList()
    filter = slider(0)
    show(filter)
    filter:addHandleOfControlEvent(function(_, s)
      shop.view:reloadData()
      s:setValue(math.floor(s:getValue() + 0.5))
    end, CCControlEventValueChanged)
    -- The rows that show a cell, and how many of those cells the cell function made.
    function cells()
      local shown, filled = 0, 0
      for i = 0, #shop.rows - 1 do
        local cell = shop.view:cellAtIndex(i)
        if cell then
          shown = shown + 1
          if made[cell] then filled = filled + 1 end
        end
      end
      return shown .. "/" .. filled
    end
    after(3, function() filter:setValue(3.4) inTheFrame = cells() end)
    after(6, function() framesLater = cells() shop.view:reloadData() reloaded = cells() end)
  )lua";
  expressions_ = {"inTheFrame", "framesLater", "reloaded"};
  const std::string log = play(std::string(kStandIns) + game, "", 8);
  EXPECT_EQ(checks_, (std::vector<std::string>{"5/0", "5/0", "5/5"}));
  EXPECT_EQ(occurrences(log, "the kNumberOfCellsInTableView call of the function at "), 1) << log;
}

// A rounding slider whose listener reloads the first of 8 tables before it
// sets itself, each table's scroll listener reloading the next: a reload
// tells its listener twice, so plain code's pass makes 511 calls, and the
// runaway nests passes until the loop's depth: 16,360 calls for 9 objects,
// as the rule's own test counts.
TEST_F(ListenerGamesThroughThePlayer, ARunawayMakesUpToTheLoopDepthOfPassesOfPlainCodesCost) {
  const char* const game = R"lua(
    tables = {}
    for i = 1, 8 do tables[i] = tableView() end
    calls = 0
    for i, t in ipairs(tables) do
      t:registerScriptHandler(function()
        calls = calls + 1
        if tables[i + 1] then tables[i + 1]:reloadData() end
      end, CCTableView.kTableViewScroll)
    end
    rounding = slider(0)
    show(rounding)
    rounding:addHandleOfControlEvent(function(_, s)
      calls = calls + 1
      tables[1]:reloadData()
      s:setValue(math.floor(s:getValue() + 0.5))
    end, CCControlEventValueChanged)
    after(3, function() calls = 0 tables[1]:reloadData() pass = calls + 1 end)
    after(4, function() calls = 0 rounding:setValue(3.4) runaway = calls end)
  )lua";
  expressions_ = {"pass", "runaway"};
  const std::string log = play(std::string(kStandIns) + game, "", 6);
  EXPECT_EQ(checks_, (std::vector<std::string>{"511", "16360"}));
  EXPECT_EQ(occurrences(log, "held back"), 1) << log;
  EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
}

}  // namespace
}  // namespace cocos2d::testing
