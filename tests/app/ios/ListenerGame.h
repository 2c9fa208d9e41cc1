/*
 * Builds a whole Lua game from text and plays it in a headless player, so that a test can compare
 * Lua values and log lines with what it expects. A test fills expressions_, calls play(), then
 * reads checks_ and the returned log. play() puts kGame in front of every game, while kStandIns is
 * left for the test to put at the head of its own text. kStandIns looks at the global standIns as
 * it loads, so a game that wants Lua tables for controls sets it before that text. The same game
 * can then be played both ways and the two results compared.
 */
#pragma once

// The Lua prelude of the listener games played through the player, and the
// fixture that plays one.

#include <gtest/gtest.h>

#include <sstream>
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

// With standIns set, the controls that button(), slider(), stepper() and
// switch() make and the views of listView() and tableView() are Lua tables
// that dispatch as plain code does: every setter sends, nothing is held.
// Without it they are the engine's.
inline const char* const kStandIns = R"lua(
-- With standIns, the controls are Lua tables that dispatch as the engine's
-- controls are defined to: every setter sends, also with an unchanged value,
-- and nothing is held back. A slider keeps its values as floats, as the
-- engine's does.
require "pack"
local function float(v)
  local _, f = string.unpack(string.pack("f", v), "f")
  return f
end
local StandIn = {}
StandIn.__index = StandIn
local function standIn(fields)
  fields.handlers = {}
  return setmetatable(fields, StandIn)
end
function StandIn:setTag(tag) self.tag = tag end
function StandIn:getTag() return self.tag or -1 end
function StandIn:setPosition() end
function StandIn:addHandleOfControlEvent(listener, event) self.handlers[event] = listener end
-- For each event bit set, the handler registered under the whole argument.
function StandIn:sendActionsForControlEvents(events)
  for bit = 0, 8 do
    if math.floor(events / 2 ^ bit) % 2 == 1 and self.handlers[events] then self.handlers[events]("", self) end
  end
end
function StandIn:getValue() return self.value end
function StandIn:getMinimumValue() return self.minimum end
function StandIn:getMaximumValue() return self.maximum end
function StandIn:isOn() return self.on end
function StandIn:setOn(on)
  self.on = on
  self:sendActionsForControlEvents(CCControlEventValueChanged)
end
local SliderStandIn = setmetatable({}, {__index = StandIn})
SliderStandIn.__index = SliderStandIn
function SliderStandIn:setValue(v)
  if v < self.minimum then v = self.minimum end
  if v > self.maximum then v = self.maximum end
  self.value = float(v)
  self:sendActionsForControlEvents(CCControlEventValueChanged)
end
function SliderStandIn:setMinimumValue(m)
  self.minimum = float(m)
  if m >= self.maximum then self.maximum = float(m + 1) end
  self:setValue(self.value)
end
function SliderStandIn:setMaximumValue(m)
  self.maximum = float(m)
  if m <= self.minimum then self.minimum = float(m - 1) end
  self:setValue(self.value)
end
local StepperStandIn = setmetatable({}, {__index = StandIn})
StepperStandIn.__index = StepperStandIn
function StepperStandIn:setValue(v)
  if v < self.minimum then v = self.minimum elseif v > self.maximum then v = self.maximum end
  self.value = v
  self:sendActionsForControlEvents(CCControlEventValueChanged)
end
function StepperStandIn:setMinimumValue(m) self.minimum = m self:setValue(self.value) end
function StepperStandIn:setMaximumValue(m) self.maximum = m self:setValue(self.value) end

if standIns then
  function button(title, x, y, listener)
    local b = standIn({})
    b:addHandleOfControlEvent(listener, CCControlEventTouchUpInside)
    return b
  end
  function slider(value)
    local s = setmetatable(standIn({value = 0, minimum = 0, maximum = 1}), SliderStandIn)
    s:setMinimumValue(0)
    s:setMaximumValue(100)
    s:setValue(value)
    return s
  end
end

-- A list view and a table view stand in for the engine's as their scroll
-- listeners hear them: a list's refreshView tells its listener it scrolls,
-- as its layout does (the engine's may tell it an end is met too); a table's
-- reloadData tells it twice, before and after it lays its cells out.
local ListStandIn = setmetatable({}, {__index = StandIn})
ListStandIn.__index = ListStandIn
function ListStandIn:addEventListenerScrollView(listener) self.scrolled = listener end
function ListStandIn:refreshView()
  if self.scrolled then self.scrolled(self, SCROLLVIEW_EVENT_SCROLLING) end
end
local TableStandIn = setmetatable({}, {__index = StandIn})
TableStandIn.__index = TableStandIn
function TableStandIn:registerScriptHandler(listener, kind)
  if kind == CCTableView.kTableViewScroll then self.scrolled = listener end
end
function TableStandIn:reloadData()
  for _ = 1, 2 do
    if self.scrolled then self.scrolled(self) end
  end
end

-- Adds an engine node to the scene, or to the parent given; a stand-in is no node.
local standInKinds = {[StandIn] = true, [SliderStandIn] = true, [StepperStandIn] = true, [ListStandIn] = true,
                      [TableStandIn] = true}
function show(node, parent)
  if standInKinds[getmetatable(node)] then return end
  ;(parent or scene):addChild(node)
end

-- A stepper from 0 to 100 and a switch, engine controls or stand-ins, shown
-- in the scene or the parent given.
function stepper(value, parent)
  local s
  if standIns then
    s = setmetatable(standIn({value = 0, minimum = 0, maximum = 100}), StepperStandIn)
  else
    s = CCControlStepper:create(CCSprite:create(), CCSprite:create())
  end
  s:setValue(value)
  show(s, parent)
  return s
end
function switch(on, parent)
  local s = standIns and standIn({on = true}) or
            CCControlSwitch:create(CCSprite:create(), CCSprite:create(), CCSprite:create(), CCSprite:create())
  s:setOn(on)
  show(s, parent)
  return s
end

-- A list view of three items 10 high in a view 20 high, laid out when next
-- drawn, and a table view of six rows 20 high in a view 40 high, loaded:
-- engine views or stand-ins, shown in the scene or the parent given.
function listView(parent)
  if standIns then return setmetatable(standIn({}), ListStandIn) end
  local list = ListView:create()
  list:setSize(CCSize(20, 20))
  for _ = 1, 3 do
    local item = Layout:create()
    item:setSize(CCSize(20, 10))
    list:pushBackCustomItem(item)
  end
  show(list, parent)
  return list
end
function tableView(parent)
  if standIns then return setmetatable(standIn({}), TableStandIn) end
  local view = CCTableView:create(CCSize(60, 40))
  view:registerScriptHandler(function() return 6 end, CCTableView.kNumberOfCellsInTableView)
  view:registerScriptHandler(function() return 20, 60 end, CCTableView.kTableCellSizeForIndex)
  view:registerScriptHandler(function(t) return t:dequeueCell() or CCTableViewCell:new() end,
                             CCTableView.kTableCellSizeAtIndex)
  show(view, parent)
  view:reloadData()
  return view
end
)lua";

// Splits at '\n' only, so a '\r' stays at the end of its line. A final newline adds no empty line,
// but an empty line in the middle is kept: "a\n\nb\n" gives "a", "" and "b", and an empty text
// gives no lines at all.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline fails only when it can extract nothing more, so a last line without a newline is still
  // added before the loop ends.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest makes a new fixture object for each TEST_F, so both vectors start empty in every
// test. Within one test they outlive a call of play(): a test can set expressions_ once and play
// two variants of a game, comparing checks_ after each.
class ListenerGamesThroughThePlayer : public PlayerGameTest {
 protected:
  // Plays the game for the frames given and answers its log.
  std::string play(const std::string& game, const std::string& input, int frames) {
    // A fresh root for each call, so a second play() in the same test packs its own game.zip. It
    // is declared first and therefore destroyed last, after the player that runs from it.
    ResourceRoot root;
    // The pieces form one Lua chunk, so their order matters: kGame defines scene, button() and
    // slider() first, and a game that begins with kStandIns can then replace the last two. The
    // scene is run by the last line, after all of the game's top-level code, so a game must not
    // run it itself, and what it does at top level happens before the scene has entered. The
    // newline before that line keeps it from joining a comment that ends the game's text.
    // EXPECT_TRUE is used because GoogleTest's ASSERT macros need a function that returns void; a
    // failed pack is recorded and the play goes on.
    EXPECT_TRUE(root.pack(
        "game.zip", {{"main.lua", std::string(kGame) + game + "\nCCDirector:sharedDirector():runWithScene(scene)\n"}}));
    // No later line names this object, but it is built before the player and, being a local, is
    // destroyed after it.
    RecordingDelegate application;
    PlayerOptions options = headlessOptions(root, 160, 240);
    // An empty input leaves the script option as headlessOptions() set it. Otherwise each line
    // begins with the frame it is due on, as in "10 keypad back". The option has to be set before
    // the player is built from options.
    if (!input.empty()) options.inputScript = root.writeFile("input.txt", input);
    Player player(options);
    // Capture has to begin before start(), because a game's top-level code can already log: the
    // linked sliders' chain is first cut there, and the test counts that line. Declared after the
    // player, the capture is destroyed before it, so output from the player's destructor is not
    // part of the answer.
    CapturedStdout log;
    EXPECT_TRUE(player.start());
    // kGame's counter does not count the first frame, so 8 frames bring it to 7: a function given
    // to after(6, f) runs, while one given to after(8, f) would not. A test must therefore ask for
    // at least one frame more than its largest after(), or the globals set there are still nil
    // when they are read.
    player.runFrames(frames);
    // Without this, a second play() in one test would append to the first one's answers: the
    // linked sliders' four expressions would leave eight strings where four are expected.
    checks_.clear();
    // Evaluated after the last frame and while the player still exists. Each expression is a chunk
    // of its own, so it sees the game's globals but none of main.lua's locals; a game has to leave
    // its results in globals, as startUp and inAFrame are.
    for (const std::string& expression : expressions_) checks_.push_back(luaValue(expression));
    // The text is taken before the locals are destroyed, and covers the start-up, all the frames
    // and whatever the expressions above printed.
    return log.text();
  }

  // Lua expressions to read at the end of a play, set by the test before it calls play(). They are
  // not changed by it, so they serve for the next play too; left empty, they make checks_ empty
  // and only the log is answered.
  std::vector<std::string> expressions_;
  // The answers of the latest play() as strings, checks_[i] belonging to expressions_[i]. Numbers
  // are compared as text too, such as "511" for a count of calls.
  std::vector<std::string> checks_;
};

}  // namespace cocos2d::testing
