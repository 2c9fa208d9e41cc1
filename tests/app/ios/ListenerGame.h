#pragma once

// The Lua prelude of the listener games played through the player, and the
// fixture that plays one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/PlayerTestSupport.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {

// A list is a table view whose functions are closures of one helper; a cell
// its cell function gives is noted. A timer counts frames, from the second
// on, in frame; after(n, f) runs f from it when frame is n.
// report() says "ok" when every running list shows cells and every cell it
// shows came from its cell function, else which list did not.
inline const char* const kGame = R"(
scene = CCScene:create()
local function handler(obj, method) return function(...) return method(obj, ...) end end
on = handler

made = setmetatable({}, {__mode = "k"})
lists = {}
List = {}
List.__index = List

function rowsOf(n, name)
  local rows = {}
  for i = 1, n do rows[i] = (name or "row") .. " " .. i end
  return rows
end

function List.new(name, rows, x, y, width, height, rowSize, horizontal, parent)
  local self = setmetatable({name = name, rows = rows, width = width, height = height, rowSize = rowSize,
                             horizontal = horizontal, asked = 0}, List)
  local view = CCTableView:create(CCSize(width, height))
  if horizontal then view:setDirection(kCCScrollViewDirectionHorizontal) end
  view:setVerticalFillOrder(kCCTableViewFillTopDown)
  view:setPosition(x, y)
  view:registerScriptHandler(handler(self, List.count), CCTableView.kNumberOfCellsInTableView)
  view:registerScriptHandler(handler(self, List.size), CCTableView.kTableCellSizeForIndex)
  view:registerScriptHandler(handler(self, List.cell), CCTableView.kTableCellSizeAtIndex)
  self.view = view
  lists[#lists + 1] = self
  ;(parent or scene):addChild(view)
  view:reloadData()
  return self
end

-- The main list of a game: twelve rows 20 high in a view 100 high.
function mainList(name) return List.new(name or "shop", rowsOf(12), 0, 100, 160, 100, 20) end

function List:listen(method, kind) self.view:registerScriptHandler(on(self, method), kind) end

function List:count() return #self.rows end

function List:size()
  if self.horizontal then return self.height, self.rowSize end
  return self.rowSize, self.width
end

function List:cell(view, i)
  self.asked = self.asked + 1
  local cell = view:dequeueCell() or CCTableViewCell:new()
  cell:removeAllChildrenWithCleanup(true)
  made[cell] = true
  if self.decorate then self:decorate(cell, i) end
  return cell
end

function List:shown()
  local shown = 0
  for i = 0, #self.rows - 1 do
    if self.view:cellAtIndex(i) then shown = shown + 1 end
  end
  return shown
end

function report()
  local problems = {}
  for _, list in ipairs(lists) do
    if not tolua.isnull(list.view) and list.view:isRunning() then
      local shown, bad = 0, 0
      for i = 0, #list.rows - 1 do
        local cell = list.view:cellAtIndex(i)
        if cell then
          shown = shown + 1
          if not made[cell] then bad = bad + 1 end
        end
      end
      if shown == 0 or bad > 0 then
        problems[#problems + 1] = list.name .. ": " .. bad .. " of " .. shown .. " cells not its function's"
      end
    end
  end
  return #problems == 0 and "ok" or table.concat(problems, "; ")
end

local due = {}
function after(frames, f) due[#due + 1] = {frames, f} end
frame = 0
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
  frame = frame + 1
  for _, entry in ipairs(due) do
    if entry[1] == frame then entry[2]() end
  end
end, 0, false)

function button(title, x, y, listener)
  local b = CCControlButton:create(title, "Arial", 12)
  b:setPosition(x, y)
  b:addHandleOfControlEvent(listener, CCControlEventTouchUpInside)
  return b
end

function slider(value)
  local s = CCControlSlider:create(CCSprite:create(), CCSprite:create(), CCSprite:create())
  s:setMinimumValue(0)
  s:setMaximumValue(100)
  s:setValue(value)
  return s
end
)";

class ListenerGamesThroughThePlayer : public PlayerGameTest {
 protected:
  // Plays the game for the frames given and answers its log.
  std::string play(const std::string& game, const std::string& input, int frames) {
    ResourceRoot root;
    EXPECT_TRUE(root.pack(
        "game.zip", {{"main.lua", std::string(kGame) + game + "\nCCDirector:sharedDirector():runWithScene(scene)\n"}}));
    RecordingDelegate application;
    PlayerOptions options = headlessOptions(root, 160, 240);
    if (!input.empty()) options.inputScript = root.writeFile("input.txt", input);
    Player player(options);
    CapturedStdout log;
    EXPECT_TRUE(player.start());
    player.runFrames(frames);
    checks_.clear();
    for (const std::string& expression : expressions_) checks_.push_back(luaValue(expression));
    return log.text();
  }

  std::vector<std::string> expressions_;
  std::vector<std::string> checks_;
};

}  // namespace cocos2d::testing
