// The same calls made from a scheduled function and from inside a button's
// listener give every listener the same events; and listeners that re-enter,
// each case for 4 and for 8 objects, make calls linear in their number and
// end within their frame. Played by the player.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/ios/ListenerGame.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cases run one after another, two frames apart, each from a scheduled
// function or, with fromAListener, from the listener of a button the
// scheduled function presses.
const char* const kSameCalls = R"lua(
-- Each case makes its objects and answers the calls it makes; hear() notes
-- what its listeners are told, under the case running.
logs = {}
current = 0
function hear(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  logs[current] = logs[current] or {}
  local log = logs[current]
  log[#log + 1] = table.concat(parts, ':')
end
function logOf(i) return table.concat(logs[i] or {}, ' ') end
cases = {}
function case(name, make) cases[#cases + 1] = {name = name, make = make} end
function press(b) b:sendActionsForControlEvents(CCControlEventTouchUpInside) end
function onChange(control, listener) control:addHandleOfControlEvent(listener, CCControlEventValueChanged) end

-- A list whose scroll and recycle listeners and cell function say what they
-- are told and make.
function watched(name, rows, y)
  local list = List.new(name, rows, 0, y or 100, 160, 100, 20)
  function list:decorate(cell, i) hear(self.name, "cell", i, self.rows[i + 1]) end
  list:listen(function(self, view) hear(self.name, "scroll", view:getContentOffset().y) end,
              CCTableView.kTableViewScroll)
  list:listen(function(self, view, cell) hear(self.name, "recycle", cell:getIdx()) end,
              CCTableView.kTableCellWillRecycle)
  return list
end

function labelled(value, maximum)
  local s = slider(value)
  if maximum then s:setMaximumValue(maximum) end
  scene:addChild(s)
  return s
end

case("a x2 shortcut presses a +1 button twice", function()
  local taps = 0
  local plus = button("+1", 20, 200, function() taps = taps + 1 hear("taps", taps) end)
  scene:addChild(plus)
  return function() press(plus) press(plus) end
end)

case("one function for every button, told apart by the sender", function()
  local counts = {0, 0}
  local function onButton(name, b)
    counts[b:getTag()] = counts[b:getTag()] + 1
    hear(b:getTag(), counts[b:getTag()])
  end
  local plus, minus = button("+1", 20, 200, onButton), button("-1", 60, 200, onButton)
  plus:setTag(1)
  minus:setTag(2)
  scene:addChild(plus)
  scene:addChild(minus)
  return function() press(plus) press(plus) press(minus) press(plus) end
end)

case("buttons whose listeners come from one handler helper", function()
  local Screen = {taps = 0}
  function Screen:add(name, b) self.taps = self.taps + 1 hear(self.taps) end
  local plus = button("+1", 20, 200, on(Screen, Screen.add))
  local more = button("+1", 60, 200, on(Screen, Screen.add))
  scene:addChild(plus)
  scene:addChild(more)
  return function() press(plus) press(plus) press(more) end
end)

case("a filter slider's listener reloads a one-row table twice", function()
  local list = watched("one row", {"only"})
  local filter = labelled(100)
  onChange(filter, function() list.view:reloadData() list.view:reloadData() end)
  return function() filter:setValue(35) end
end)

case("a reset sets the value to 0, then the maximum to 50", function()
  local s = labelled(30)
  onChange(s, function(name, c) hear(c:getValue() .. "/" .. c:getMaximumValue()) end)
  return function() s:setValue(0) s:setMaximumValue(50) end
end)

case("a preset sets a slider to 0, 50, 0 and 0", function()
  local s = labelled(30)
  onChange(s, function(name, c) hear(c:getValue()) end)
  return function() s:setValue(0) s:setValue(50) s:setValue(0) s:setValue(0) end
end)

-- The games of the idioms of handler-made tables, their listeners' bodies run
-- as the calls.
case("a cell tap reloads the table", function()
  local shop = watched("shop", rowsOf(12))
  function shop:select(view, cell) self.selected = cell:getIdx() view:reloadData() end
  return function() shop:select(shop.view, shop.view:cellAtIndex(1)) end
end)

case("cell taps refresh the old and the new row", function()
  local shop = watched("shop", rowsOf(12))
  function shop:select(view, cell)
    local old = self.selected
    self.selected = cell:getIdx()
    if old then view:updateCellAtIndex(old) end
    view:updateCellAtIndex(self.selected)
  end
  return function()
    shop:select(shop.view, shop.view:cellAtIndex(0))
    shop:select(shop.view, shop.view:cellAtIndex(2))
  end
end)

case("a tap removes a row and inserts two", function()
  local shop = watched("shop", rowsOf(12))
  function shop:swap(view, cell)
    local i = cell:getIdx()
    table.remove(self.rows, i + 1)
    view:removeCellAtIndex(i)
    table.insert(self.rows, 1, "new")
    view:insertCellAtIndex(0)
    table.insert(self.rows, 1, "newer")
    view:insertCellAtIndex(0)
    hear(view:getContainer():getContentSize().height)
  end
  return function() shop:swap(shop.view, shop.view:cellAtIndex(0)) end
end)

case("a detail list is built inside a tap listener", function()
  local shop = watched("shop", rowsOf(12))
  function shop:open(view, cell)
    self.detail = watched("detail", rowsOf(8, "detail of " .. cell:getIdx()), 0)
    self.detail.view:reloadData()
  end
  return function() shop:open(shop.view, shop.view:cellAtIndex(0)) end
end)

case("a delete button in each cell reloads", function()
  local shop = watched("shop", rowsOf(12))
  shop.buttons = {}
  function shop:remove(name, b)
    table.remove(self.rows, b:getTag() + 1)
    self.view:reloadData()
  end
  function shop:decorate(cell, i)
    hear("cell", i, self.rows[i + 1])
    local b = button("x", 140, 10, on(self, shop.remove))
    b:setTag(i)
    cell:addChild(b)
    self.buttons[i] = b
  end
  shop.view:reloadData()
  return function() press(shop.buttons[0]) end
end)

case("a scroll listener snaps the table to whole rows", function()
  local shop = watched("shop", rowsOf(12))
  function shop:snap(view)
    local y = view:getContentOffset().y
    hear("snap", y)
    local snapped = math.floor(y / 20 + 0.5) * 20
    if snapped ~= y then view:setContentOffset(ccp(0, snapped)) end
  end
  shop:listen(shop.snap, CCTableView.kTableViewScroll)
  return function() shop.view:setContentOffset(ccp(0, -37)) end
end)

case("two tables keep in step through their scroll listeners", function()
  local left = watched("left", rowsOf(12))
  local right = watched("right", rowsOf(12), 0)
  left.partner, right.partner = right, left
  local function follow(self, view)
    local y = view:getContentOffset().y
    hear(self.name, y)
    if self.partner.view:getContentOffset().y ~= y then self.partner.view:setContentOffset(ccp(0, y)) end
  end
  left:listen(follow, CCTableView.kTableViewScroll)
  right:listen(follow, CCTableView.kTableViewScroll)
  return function() left.view:setContentOffset(ccp(0, -50)) end
end)

case("rows each hold a horizontal table", function()
  local shop = List.new("shop", rowsOf(12), 0, 100, 160, 100, 20)
  function shop:decorate(cell, i)
    local row = List.new("row " .. i, rowsOf(6), 0, 0, 160, 20, 40, true, cell)
    hear("row", i, row:shown())
  end
  shop.view:reloadData()
  return function() shop.view:setContentOffset(ccp(0, -60)) end
end)

case("an endless list loads more from its scroll listener", function()
  local feed = List.new("feed", rowsOf(12), 0, 20, 160, 200, 20)
  function feed:more(view)
    local offset = view:getContentOffset()
    hear("feed", offset.y, #self.rows)
    if self.loading or offset.y < 0 then return end
    self.loading = true
    for i = 1, 12 do self.rows[#self.rows + 1] = "more " .. i end
    view:reloadData()
    view:setContentOffset(ccp(0, offset.y - 240))
    self.loading = false
  end
  feed:listen(feed.more, CCTableView.kTableViewScroll)
  return function() feed.view:setContentOffset(ccp(0, 0)) end
end)

case("a filter slider reloads the table twice", function()
  local shop = watched("shop", rowsOf(12))
  local filter = labelled(100)
  function shop:filter(name, s)
    local rows = {}
    for i = 1, math.floor(s:getValue() / 5) do rows[i] = "match " .. i end
    self.rows = rows
    self.view:reloadData()
    self.view:reloadData()
  end
  onChange(filter, on(shop, shop.filter))
  return function() filter:setValue(35) end
end)

case("a button sets a slider to 0, 50 and 0", function()
  local shop = watched("shop", rowsOf(12))
  local level = labelled(20)
  function shop:level(name, s)
    hear("level", s:getValue())
    self.view:reloadData()
  end
  onChange(level, on(shop, shop.level))
  function shop:reset() level:setValue(0) level:setValue(50) level:setValue(0) end
  local reset = button("reset", 80, 20, on(shop, shop.reset))
  scene:addChild(reset)
  return function() press(reset) end
end)

case("a value set, then its range narrowed", function()
  local s = labelled(30)
  onChange(s, function(name, c) hear(c:getValue(), c:getMinimumValue(), c:getMaximumValue()) end)
  return function() s:setValue(80) s:setMaximumValue(50) s:setMinimumValue(10) end
end)

case("a table reloaded twice", function()
  local list = watched("list", rowsOf(3))
  return function() list.view:reloadData() list.view:reloadData() end
end)

case("a row removed, then inserted", function()
  local list = watched("list", rowsOf(6))
  list:listen(function(self) hear("count") return #self.rows end, CCTableView.kNumberOfCellsInTableView)
  return function()
    table.remove(list.rows, 2)
    list.view:removeCellAtIndex(1)
    table.insert(list.rows, 2, "back")
    list.view:insertCellAtIndex(1)
  end
end)

case("two listeners raise the same event for a third", function()
  local a, b, c = labelled(0), labelled(0), labelled(0, 10)
  local function toFive() c:setValue(5) end
  onChange(a, toFive)
  onChange(b, toFive)
  onChange(c, function(name, s) hear("c", s:getValue()) end)
  return function() a:setValue(1) b:setValue(2) end
end)

case("a master slider sets its children, then the code sets a child", function()
  local master, first, second = labelled(0), labelled(0), labelled(0)
  onChange(master, function(name, s) first:setValue(s:getValue()) second:setValue(s:getValue()) end)
  onChange(first, function(name, s) hear("first", s:getValue()) end)
  onChange(second, function(name, s) hear("second", s:getValue()) end)
  return function() master:setValue(0.3) first:setValue(0.3) end
end)

case("one function for every widget: a preset sets the volume, then the code again", function()
  local volume = labelled(10)
  local preset
  local function onWidget(name, widget)
    if widget:getTag() == 1 then volume:setValue(0.7) else hear("volume", widget:getValue()) end
  end
  preset = button("loud", 20, 200, onWidget)
  preset:setTag(1)
  scene:addChild(preset)
  onChange(volume, onWidget)
  return function() press(preset) volume:setValue(0.7) end
end)

case("a filter listener reloads a table, then the code changes the data and reloads", function()
  local shop = watched("shop", rowsOf(12))
  local filter = labelled(1)
  onChange(filter, function(name, s)
    shop.rows = rowsOf(math.floor(s:getValue() * 10), "match")
    shop.view:reloadData()
  end)
  return function()
    filter:setValue(0.3)
    shop.rows = rowsOf(2, "new")
    shop.view:reloadData()
    hear(shop.view:cellAtIndex(0) and "shown" or "none", shop:shown())
  end
end)

case("a master sets a child's value, then the code sets that child's maximum", function()
  local master, child = labelled(0), labelled(0, 100)
  onChange(master, function(name, s) child:setValue(s:getValue()) end)
  onChange(child, function(name, s) hear(s:getValue() .. "/" .. s:getMaximumValue()) end)
  return function() master:setValue(0) child:setMaximumValue(40) end
end)

case("a radio group deselects the others, then the code deselects them again", function()
  local group = {}
  local function choose(name, chosen)
    hear(chosen:getTag(), chosen:isOn() and "on" or "off")
    if not chosen:isOn() then return end
    for _, other in ipairs(group) do
      if other ~= chosen and other:isOn() then other:setOn(false) end
    end
  end
  for i = 1, 3 do
    local s = CCControlSwitch:create(CCSprite:create(), CCSprite:create(), CCSprite:create(), CCSprite:create())
    s:setTag(i)
    s:setOn(i == 1)
    onChange(s, choose)
    scene:addChild(s)
    group[i] = s
  end
  return function()
    group[2]:setOn(true)
    group[1]:setOn(false)
    group[3]:setOn(false)
  end
end)

case("a skip presses next, then the code presses next", function()
  local page = 0
  local nextButton = button("next", 20, 200, function() page = page + 1 hear("page", page) end)
  local skip = button("skip", 60, 200, function() press(nextButton) end)
  scene:addChild(nextButton)
  scene:addChild(skip)
  return function() press(skip) press(nextButton) end
end)

case("page dots scroll a pager, then the code scrolls it to the same offset", function()
  local pager = CCScrollView:create(CCSize(160, 100))
  local pages = CCLayer:create()
  pages:setContentSize(CCSize(480, 100))
  pager:setContainer(pages)
  pager:setDirection(kCCScrollViewDirectionHorizontal)
  scene:addChild(pager)
  pager:registerScriptHandler(function() hear("page", -pager:getContentOffset().x / 160) end,
                              CCScrollView.kScrollViewScroll)
  local dots = {}
  for i = 1, 3 do
    dots[i] = button(".", 20 * i, 200, function() pager:setContentOffset(ccp(-160 * (i - 1), 0)) end)
    scene:addChild(dots[i])
  end
  return function() press(dots[2]) pager:setContentOffset(ccp(-160, 0)) end
end)

-- The same object reached through two listeners: a slider whose listener
-- reloads a table whose scroll listener sets the slider.
case("a slider reloads a table whose scroll listener sets the slider", function()
  local shop = List.new("shop", rowsOf(12), 0, 100, 160, 100, 20)
  local s = labelled(0, 200)
  onChange(s, function(name, c) hear("slider", c:getValue()) shop.view:reloadData() end)
  shop:listen(function(self, view)
    hear("scroll", view:getContentOffset().y)
    s:setValue(-view:getContentOffset().y)
  end, CCTableView.kTableViewScroll)
  return function() s:setValue(140) s:setValue(140) end
end)

-- What a rounding listener is told, set by a listener and then by the code.
case("a rounding slider set, then set by the code to its rounded value", function()
  local s = labelled(0, 10)
  onChange(s, function(name, c)
    hear(c:getValue())
    c:setValue(math.floor(c:getValue() + 0.5))
  end)
  return function() s:setValue(3.4) s:setValue(3) s:setValue(3.4) end
end)

for i, c in ipairs(cases) do
  current = i
  c.act = c.make()
end
current = 0
trigger = button("go", 140, 20, function() cases[current].act() end)
scene:addChild(trigger)
for i, c in ipairs(cases) do
  after(2 + 2 * i, function()
    current = i
    if fromAListener then press(trigger) else c.act() end
  end)
end
function allLogs()
  local lines = {}
  for i, c in ipairs(cases) do lines[i] = c.name .. " => " .. logOf(i) end
  return table.concat(lines, "\n")
end
)lua";

// Each run of a case starts at a frame of its own and notes its calls and the
// frame it ended in.
const char* const kReEntering = R"lua(
-- Each case makes n objects whose listeners re-enter, and answers the call
-- that starts them; calls counts the listener calls.
calls = 0
cases = {}
function case(name, make) cases[#cases + 1] = {name = name, make = make} end
function onChange(control, listener) control:addHandleOfControlEvent(listener, CCControlEventValueChanged) end

function listViews(n)
  local lists = {}
  for i = 1, n do
    local list = ListView:create()
    list:setSize(CCSize(20, 20))
    for _ = 1, 3 do
      local item = Layout:create()
      item:setSize(CCSize(20, 10))
      list:pushBackCustomItem(item)
    end
    scene:addChild(list)
    lists[i] = list
  end
  return lists
end

function tables(n)
  local views = {}
  for i = 1, n do
    local view = CCTableView:create(CCSize(60, 40))
    view:registerScriptHandler(function() return 6 end, CCTableView.kNumberOfCellsInTableView)
    view:registerScriptHandler(function() return 20, 60 end, CCTableView.kTableCellSizeForIndex)
    view:registerScriptHandler(function(t) return t:dequeueCell() or CCTableViewCell:new() end,
                               CCTableView.kTableCellSizeAtIndex)
    scene:addChild(view)
    view:reloadData()
    views[i] = view
  end
  return views
end

case("list views whose one shared scroll listener refreshes them all", function(n)
  local lists = listViews(n)
  local function refreshAll()
    calls = calls + 1
    for _, list in ipairs(lists) do list:refreshView() end
  end
  for _, list in ipairs(lists) do list:addEventListenerScrollView(refreshAll) end
  return function() lists[1]:refreshView() end
end)

case("list views each with a listener of its own that refreshes them all", function(n)
  local lists = listViews(n)
  for _, list in ipairs(lists) do
    list:addEventListenerScrollView(function()
      calls = calls + 1
      for _, each in ipairs(lists) do each:refreshView() end
    end)
  end
  return function() lists[1]:refreshView() end
end)

case("listeners that refresh their own list", function(n)
  local lists = listViews(n)
  for _, list in ipairs(lists) do
    list:addEventListenerScrollView(function(sender)
      calls = calls + 1
      sender:refreshView()
    end)
  end
  return function() for _, list in ipairs(lists) do list:refreshView() end end
end)

-- A timeline of two nodes with events at frames 0 and 30.
function timeline(name)
  local root = NodeReader:getInstance():loadNodeWithContent([[{"nodeTree": {"classname": "Node", "options": {},
    "children": [{"classname": "Node", "options": {"actionTag": 1}},
                 {"classname": "Node", "options": {"actionTag": 2}}]}}]])
  scene:addChild(root)
  local action = ActionTimelineCache:getInstance():loadAnimationActionWithContent(name, [[{"action": {
    "duration": 60,
    "timelines": [{"frameType": "EventFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "value": "a"},
                                                                        {"frameIndex": 30, "value": "a"}]},
                  {"frameType": "EventFrame", "actionTag": 2, "frames": [{"frameIndex": 0, "value": "b"},
                                                                        {"frameIndex": 30, "value": "b"}]}]}}]])
  root:runAction(action)
  return action
end

case("timeline frame-event listeners that seek their own timeline twice", function(n)
  local actions = {}
  for i = 1, n do
    local action = timeline("own " .. n .. " " .. i)
    action:setFrameEventCallFunc(function()
      calls = calls + 1
      action:gotoFrameAndPause(0)
      action:gotoFrameAndPlay(30, true)
    end)
    actions[i] = action
  end
  return function() for _, action in ipairs(actions) do action:gotoFrameAndPlay(0, true) end end
end)

case("one frame-event listener that seeks every timeline twice", function(n)
  local actions = {}
  local function seekAll()
    calls = calls + 1
    for _, action in ipairs(actions) do
      action:gotoFrameAndPause(0)
      action:gotoFrameAndPlay(30, true)
    end
  end
  for i = 1, n do
    actions[i] = timeline("all " .. n .. " " .. i)
    actions[i]:setFrameEventCallFunc(seekAll)
  end
  return function() actions[1]:gotoFrameAndPlay(0, true) end
end)

case("tables kept in step by their scroll listeners", function(n)
  local views = tables(n)
  for _, view in ipairs(views) do
    view:registerScriptHandler(function(me)
      calls = calls + 1
      local y = me:getContentOffset().y
      for _, other in ipairs(views) do other:setContentOffset(ccp(0, y)) end
    end, CCTableView.kTableViewScroll)
  end
  return function() views[1]:setContentOffset(ccp(0, -40)) end
end)

for _, times in ipairs({2, 3}) do
  case("scroll views whose refresh sends the same scroll " .. times .. " times, one listener refreshing all",
       function(n)
    local views = {}
    local function refresh(view)
      for _ = 1, times do view:setContentOffset(view:getContentOffset()) end
    end
    local function refreshAll()
      calls = calls + 1
      for _, view in ipairs(views) do refresh(view) end
    end
    for i = 1, n do
      local view = CCScrollView:create(CCSize(40, 30))
      local content = CCLayer:create()
      content:setContentSize(CCSize(40, 300))
      view:setContainer(content)
      view:registerScriptHandler(refreshAll, CCScrollView.kScrollViewScroll)
      scene:addChild(view)
      views[i] = view
    end
    return function() refresh(views[1]) end
  end)
end

case("a ring of tables, each reloading the next", function(n)
  local views = tables(n)
  for i, view in ipairs(views) do
    view:registerScriptHandler(function()
      calls = calls + 1
      views[i % n + 1]:reloadData()
    end, CCTableView.kTableViewScroll)
  end
  return function() views[1]:reloadData() end
end)

case("a ring of sliders, each setting the next's value and then its maximum", function(n)
  local sliders = {}
  for i = 1, n do
    sliders[i] = slider(10)
    scene:addChild(sliders[i])
  end
  for i, s in ipairs(sliders) do
    onChange(s, function(name, me)
      calls = calls + 1
      local nextOne = sliders[i % n + 1]
      nextOne:setValue(me:getValue())
      nextOne:setMaximumValue(50)
    end)
  end
  return function() sliders[1]:setValue(20) end
end)

-- Each case for 4 and for 8 objects, a frame each: its calls and the frame it
-- ended in.
results = {}
local runs = {}
for i, c in ipairs(cases) do
  for _, n in ipairs({4, 8}) do runs[#runs + 1] = {case = c, n = n, act = c.make(n)} end
end
for i, run in ipairs(runs) do
  after(2 + i, function()
    calls = 0
    run.act()
    results[#results + 1] = {name = run.case.name, n = run.n, calls = calls, frame = frame, due = 2 + i}
  end)
end
lastFrame = 2 + #runs + 2
function allResults()
  local lines = {}
  for i, r in ipairs(results) do lines[i] = table.concat({r.name, r.n, r.calls, r.frame, r.due}, "|") end
  return table.concat(lines, "\n")
end
)lua";

// Compared as a whole: no count is written down by hand. Each case's
// listeners hear something, and what is held back is held back alike.
TEST_F(ListenerGamesThroughThePlayer, TheSameCallsGiveTheSameEventsFromAScheduledFunctionAndFromAListener) {
  expressions_ = {"allLogs()"};
  std::vector<std::string> logs[2];
  int heldBack[2] = {};
  for (int fromAListener : {0, 1}) {
    const std::string log =
        play(std::string(kSameCalls) + "fromAListener = " + (fromAListener != 0 ? "true" : "false"), "", 70);
    ASSERT_EQ(checks_.size(), 1u);
    logs[fromAListener] = linesOf(checks_[0]);
    heldBack[fromAListener] = occurrences(log, "held back");
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
  }
  ASSERT_EQ(logs[1].size(), logs[0].size());
  ASSERT_GE(logs[0].size(), 30u);
  for (size_t i = 0; i < logs[0].size(); ++i) {
    EXPECT_EQ(logs[1][i], logs[0][i]) << "from a listener, then from a scheduled function";
    EXPECT_NE(logs[0][i].back(), ' ') << logs[0][i] << ": its listeners heard nothing";
  }
  EXPECT_EQ(heldBack[1], heldBack[0]);
}

// Each case for 4 and for 8 objects: twice the objects make at most about
// twice the calls, where chains over the orderings of the objects grew as
// their factorial or as a power; every run ends in the frame it began.
TEST_F(ListenerGamesThroughThePlayer, ListenersThatReEnterMakeCallsLinearInTheirObjectsAndEndWithinTheirFrame) {
  expressions_ = {"allResults()", "frame >= lastFrame"};
  const std::string log = play(kReEntering, "", 40);
  ASSERT_EQ(checks_.size(), 2u);
  EXPECT_EQ(checks_[1], "true") << "the frames go on";
  const std::vector<std::string> results = linesOf(checks_[0]);
  ASSERT_GE(results.size(), 20u);
  ASSERT_EQ(results.size() % 2, 0u);
  for (size_t i = 0; i < results.size(); i += 2) {
    char name[256] = {};
    int objects[2] = {};
    int calls[2] = {};
    for (size_t run = 0; run < 2; ++run) {
      int frame = 0;
      int due = 0;
      ASSERT_EQ(
          std::sscanf(results[i + run].c_str(), "%255[^|]|%d|%d|%d|%d", name, &objects[run], &calls[run], &frame, &due),
          5)
          << results[i + run];
      EXPECT_EQ(frame, due) << name << ": ended within its frame";
    }
    EXPECT_EQ(objects[0] * 2, objects[1]) << name;
    EXPECT_GE(calls[0], objects[0]) << name << ": each object's listener is heard";
    EXPECT_LE(calls[1] * 2, calls[0] * 5)
        << name << ": " << calls[0] << " calls for " << objects[0] << ", " << calls[1] << " for " << objects[1];
  }
  EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
}

}  // namespace
}  // namespace cocos2d::testing
