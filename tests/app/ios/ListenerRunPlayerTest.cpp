// Listeners are called as plain code calls them: the same calls made from a
// scheduled function, from inside a button's listener and on Lua stand-ins
// for the controls give every listener the same events; and listeners that
// never end in plain code end within their frame, with calls bounded whatever
// the number of their objects. Played by the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/ios/ListenerGame.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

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
  show(s)
  return s
end

case("a x2 shortcut presses a +1 button twice", function()
  local taps = 0
  local plus = button("+1", 20, 200, function() taps = taps + 1 hear("taps", taps) end)
  show(plus)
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
  show(plus)
  show(minus)
  return function() press(plus) press(plus) press(minus) press(plus) end
end)

case("buttons whose listeners come from one handler helper", function()
  local Screen = {taps = 0}
  function Screen:add(name, b) self.taps = self.taps + 1 hear(self.taps) end
  local plus = button("+1", 20, 200, on(Screen, Screen.add))
  local more = button("+1", 60, 200, on(Screen, Screen.add))
  show(plus)
  show(more)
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
    show(b, cell)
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
  show(reset)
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
  show(preset)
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
    local s = switch(i == 1)
    s:setTag(i)
    onChange(s, choose)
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
  show(nextButton)
  show(skip)
  return function() press(skip) press(nextButton) end
end)

case("page dots scroll a pager, then the code scrolls it to the same offset", function()
  local pager = CCScrollView:create(CCSize(160, 100))
  local pages = CCLayer:create()
  pages:setContentSize(CCSize(480, 100))
  pager:setContainer(pages)
  pager:setDirection(kCCScrollViewDirectionHorizontal)
  show(pager)
  pager:registerScriptHandler(function() hear("page", -pager:getContentOffset().x / 160) end,
                              CCScrollView.kScrollViewScroll)
  local dots = {}
  for i = 1, 3 do
    dots[i] = button(".", 20 * i, 200, function() pager:setContentOffset(ccp(-160 * (i - 1), 0)) end)
    show(dots[i])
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

-- Two-way bindings, each side stopping the echo with a guard, as games write
-- them: every setter sends, so a value set from the other side comes back.
case("a settings screen: a volume slider and a stepper bound both ways both set a mute switch", function()
  local volume, steps, mute = labelled(50), stepper(50), switch(false)
  local shownVolume, shownSteps = 50, 50
  onChange(volume, function(name, s)
    local v = s:getValue()
    if v == shownVolume then return end
    shownVolume = v
    steps:setValue(v)
    mute:setOn(v == 0)
  end)
  onChange(steps, function(name, s)
    local v = s:getValue()
    if v == shownSteps then return end
    shownSteps = v
    volume:setValue(v)
    mute:setOn(v == 0)
  end)
  onChange(mute, function(name, m) hear("mute", m:isOn() and "on" or "off") end)
  return function() volume:setValue(0) volume:setValue(30) steps:setValue(0) end
end)

case("a quality preset resets the shadows switch, then applies the preset", function()
  local quality, steps, shadows = labelled(1, 3), stepper(1), switch(true)
  steps:setMaximumValue(3)
  local shownQuality, shownSteps = 1, 1
  onChange(quality, function(name, s)
    local q = s:getValue()
    if q == shownQuality then return end
    shownQuality = q
    steps:setValue(q)
    shadows:setOn(q >= 2)
  end)
  onChange(steps, function(name, s)
    local q = s:getValue()
    if q == shownSteps then return end
    shownSteps = q
    quality:setValue(q)
    shadows:setOn(q >= 2)
  end)
  onChange(shadows, function(name, s) hear("shadows", s:isOn() and "on" or "off") end)
  local high = button("high", 20, 200, function() shadows:setOn(false) quality:setValue(3) end)
  show(high)
  return function() press(high) hear("shadows are", shadows:isOn() and "on" or "off") end
end)

case("a filter slider bound to a stepper, each side reloading the table", function()
  local shop = watched("shop", rowsOf(12))
  local filter, steps = labelled(60), stepper(60)
  local shownFilter, shownSteps = 60, 60
  local function apply(v)
    shop.rows = rowsOf(math.floor(v / 5), "match")
    shop.view:reloadData()
  end
  onChange(filter, function(name, s)
    local v = s:getValue()
    if v == shownFilter then return end
    shownFilter = v
    steps:setValue(v)
    apply(v)
  end)
  onChange(steps, function(name, s)
    local v = s:getValue()
    if v == shownSteps then return end
    shownSteps = v
    filter:setValue(v)
    apply(v)
  end)
  return function() filter:setValue(35) steps:setValue(20) end
end)

case("a snapping slider sets a child that snaps too, and both tell a total", function()
  local parent, child, total = labelled(0), labelled(0), labelled(0, 200)
  onChange(parent, function(name, s)
    local snapped = math.floor(s:getValue() / 10 + 0.5) * 10
    if snapped ~= s:getValue() then s:setValue(snapped) return end
    child:setValue(snapped / 2 + 3)
    total:setValue(s:getValue() + child:getValue())
  end)
  onChange(child, function(name, s)
    local snapped = math.floor(s:getValue() / 5 + 0.5) * 5
    if snapped ~= s:getValue() then s:setValue(snapped) return end
    total:setValue(parent:getValue() + s:getValue())
  end)
  onChange(total, function(name, s) hear("total", s:getValue()) end)
  return function() parent:setValue(37) end
end)

case("a busy-flag binding whose slider side sets the stepper's value and then its range", function()
  local volume, steps, mute = labelled(50), stepper(50), switch(false)
  local busy = false
  onChange(volume, function(name, s)
    if busy then return end
    busy = true
    steps:setValue(s:getValue())
    steps:setMaximumValue(s:getMaximumValue())
    busy = false
    mute:setOn(s:getValue() == 0)
  end)
  onChange(steps, function(name, s)
    if busy then return end
    busy = true
    volume:setValue(s:getValue())
    busy = false
    mute:setOn(s:getValue() == 0)
  end)
  onChange(mute, function(name, m) hear("mute", m:isOn() and "on" or "off") end)
  return function() volume:setValue(0) volume:setMaximumValue(80) steps:setValue(10) end
end)

-- Bindings to engine-only objects, a table and a pager, and the same calls
-- through a one-way binding: each act moves one side, and the one-way
-- binding goes only from that side.
for _, oneWay in ipairs({false, true}) do
  case("a scrollbar slider bound to a table's offset" .. (oneWay and ", one way" or ""), function()
    local shop = watched("scrolled", rowsOf(12))
    local bar = labelled(0, 140)
    local shownOffset = shop.view:getContentOffset().y
    bar:setValue(shownOffset + 140)
    local shownBar = bar:getValue()
    local from = "bar"
    onChange(bar, function(name, s)
      local v = s:getValue()
      if v == shownBar then return end
      shownBar = v
      hear("bar", v)
      if (oneWay and from ~= "bar") or shop.view:getContentOffset().y == v - 140 then return end
      shop.view:setContentOffset(ccp(0, v - 140))
    end)
    shop:listen(function(self, view)
      local y = view:getContentOffset().y
      if y == shownOffset then return end
      shownOffset = y
      hear("scroll", y)
      if oneWay and from ~= "table" then return end
      bar:setValue(y + 140)
    end, CCTableView.kTableViewScroll)
    return function()
      bar:setValue(40)
      bar:setValue(100)
      from = "table"
      shop.view:setContentOffset(ccp(0, -60))
      shop.view:setContentOffset(ccp(0, -120))
      from = "bar"
    end
  end)

  case("page dots bound to a pager" .. (oneWay and ", one way" or ""), function()
    local pager = CCScrollView:create(CCSize(160, 100))
    local pages = CCLayer:create()
    pages:setContentSize(CCSize(480, 100))
    pager:setContainer(pages)
    pager:setDirection(kCCScrollViewDirectionHorizontal)
    show(pager)
    local from = "dots"
    local dots = {}
    local shownPage = 1
    local function onDot(name, dot)
      local i = dot:getTag()
      if not dot:isOn() or i == shownPage then return end
      shownPage = i
      hear("dot", i)
      for _, other in ipairs(dots) do
        if other ~= dot and other:isOn() then other:setOn(false) end
      end
      if oneWay and from ~= "dots" then return end
      pager:setContentOffset(ccp(-160 * (i - 1), 0))
    end
    for i = 1, 3 do
      dots[i] = switch(i == 1)
      dots[i]:setTag(i)
      onChange(dots[i], onDot)
    end
    pager:registerScriptHandler(function()
      local page = math.floor(-pager:getContentOffset().x / 160 + 0.5) + 1
      if page == shownPage then return end
      hear("page", page)
      if oneWay and from ~= "pager" then shownPage = page return end
      dots[page]:setOn(true)
    end, CCScrollView.kScrollViewScroll)
    return function()
      dots[2]:setOn(true)
      dots[3]:setOn(true)
      from = "pager"
      pager:setContentOffset(ccp(0, 0))
      from = "dots"
    end
  end)
end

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
show(trigger)
-- The log marks where each case starts; a case whose plain code does not end
-- (an error, the Lua stack running out) is noted.
broke = {}
for i, c in ipairs(cases) do
  after(2 + 2 * i, function()
    current = i
    print("case " .. i .. " starts")
    if fromAListener then
      press(trigger)
    elseif not pcall(c.act) then
      broke[#broke + 1] = i
    end
  end)
end
function allLogs()
  local lines = {}
  for i, c in ipairs(cases) do lines[i] = c.name .. " => " .. logOf(i) end
  return table.concat(lines, "\n")
end
)lua";

// Games whose listeners never end in plain code, for several numbers of
// objects.
const char* const kReEntering = R"lua(
-- Each case makes n objects whose listeners never end in plain code, in the
-- layer place, and answers the call that starts them and how many runaways
-- that call starts; calls counts the listener calls. A listener stops once
-- calls passes a guard of the test's own, so that a rule letting calls grow
-- still ends.
calls = 0
guard = 20000
cases = {}
function case(name, ns, make) cases[#cases + 1] = {name = name, ns = ns, make = make} end
function onChange(control, listener) control:addHandleOfControlEvent(listener, CCControlEventValueChanged) end
function counted() calls = calls + 1 return calls < guard end

function listViews(n, parent)
  local lists = {}
  for i = 1, n do lists[i] = listView(parent or place) end
  return lists
end

function tables(n)
  local views = {}
  for i = 1, n do views[i] = tableView(place) end
  return views
end

function sliders(n, parent)
  local made = {}
  for i = 1, n do
    made[i] = slider(10)
    ;(parent or place):addChild(made[i])
  end
  return made
end

local handler = on

case("list views whose one shared scroll listener refreshes them all", {4, 8, 32}, function(n)
  local lists = listViews(n)
  local function refreshAll()
    if not counted() then return end
    for _, list in ipairs(lists) do list:refreshView() end
  end
  for _, list in ipairs(lists) do list:addEventListenerScrollView(refreshAll) end
  return function() lists[1]:refreshView() end
end)

case("list views each with a listener of its own that refreshes them all", {4, 8, 32}, function(n)
  local lists = listViews(n)
  for _, list in ipairs(lists) do
    list:addEventListenerScrollView(function()
      if not counted() then return end
      for _, each in ipairs(lists) do each:refreshView() end
    end)
  end
  return function() lists[1]:refreshView() end
end)

case("listeners that refresh their own list", {4, 8}, function(n)
  local lists = listViews(n)
  for _, list in ipairs(lists) do
    list:addEventListenerScrollView(function(sender)
      if counted() then sender:refreshView() end
    end)
  end
  return function() for _, list in ipairs(lists) do list:refreshView() end end, n
end)

case("a ring of list views, each adding a row to the next and refreshing it", {2, 4, 8}, function(n)
  local lists = listViews(n)
  for i, list in ipairs(lists) do
    list:addEventListenerScrollView(function()
      if not counted() then return end
      local nextList = lists[i % n + 1]
      local item = Layout:create()
      item:setSize(CCSize(20, 10))
      nextList:pushBackCustomItem(item)
      nextList:refreshView()
    end)
  end
  return function() lists[1]:refreshView() end
end)

-- A timeline of two nodes with events at frames 0 and 30.
function timeline(name)
  local root = NodeReader:getInstance():loadNodeWithContent([[{"nodeTree": {"classname": "Node", "options": {},
    "children": [{"classname": "Node", "options": {"actionTag": 1}},
                 {"classname": "Node", "options": {"actionTag": 2}}]}}]])
  place:addChild(root)
  local action = ActionTimelineCache:getInstance():loadAnimationActionWithContent(name, [[{"action": {
    "duration": 60,
    "timelines": [{"frameType": "EventFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "value": "a"},
                                                                        {"frameIndex": 30, "value": "a"}]},
                  {"frameType": "EventFrame", "actionTag": 2, "frames": [{"frameIndex": 0, "value": "b"},
                                                                        {"frameIndex": 30, "value": "b"}]}]}}]])
  root:runAction(action)
  return action
end

case("timeline frame-event listeners that seek their own timeline twice", {4, 8}, function(n)
  local actions = {}
  for i = 1, n do
    local action = timeline("own " .. n .. " " .. i)
    action:setFrameEventCallFunc(function()
      if not counted() then return end
      action:gotoFrameAndPause(0)
      action:gotoFrameAndPlay(30, true)
    end)
    actions[i] = action
  end
  return function() for _, action in ipairs(actions) do action:gotoFrameAndPlay(0, true) end end, n
end)

case("one frame-event function that seeks every timeline twice", {4, 8, 32, 64}, function(n)
  local actions = {}
  local function seekAll()
    if not counted() then return end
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

case("tables kept in step by their scroll listeners", {4, 8, 32}, function(n)
  local views = tables(n)
  for _, view in ipairs(views) do
    view:registerScriptHandler(function(me)
      if not counted() then return end
      local y = me:getContentOffset().y
      for _, other in ipairs(views) do other:setContentOffset(ccp(0, y)) end
    end, CCTableView.kTableViewScroll)
  end
  return function() views[1]:setContentOffset(ccp(0, -40)) end
end)

for _, times in ipairs({2, 3}) do
  case("scroll views whose refresh sends the same scroll " .. times .. " times, one listener refreshing all",
       {4, 8, 32}, function(n)
    local views = {}
    local function refresh(view)
      for _ = 1, times do view:setContentOffset(view:getContentOffset()) end
    end
    local function refreshAll()
      if not counted() then return end
      for _, view in ipairs(views) do refresh(view) end
    end
    for i = 1, n do
      local view = CCScrollView:create(CCSize(40, 30))
      local content = CCLayer:create()
      content:setContentSize(CCSize(40, 300))
      view:setContainer(content)
      view:registerScriptHandler(refreshAll, CCScrollView.kScrollViewScroll)
      place:addChild(view)
      views[i] = view
    end
    return function() refresh(views[1]) end, times
  end)
end

case("a ring of tables, each reloading the next", {4, 8, 32}, function(n)
  local views = tables(n)
  for i, view in ipairs(views) do
    view:registerScriptHandler(function()
      if counted() then views[i % n + 1]:reloadData() end
    end, CCTableView.kTableViewScroll)
  end
  return function() views[1]:reloadData() end
end)

case("a ring of sliders, each setting the next's value and then its maximum", {4, 8, 32}, function(n)
  local ring = sliders(n)
  for i, s in ipairs(ring) do
    onChange(s, function(name, me)
      if not counted() then return end
      local nextOne = ring[i % n + 1]
      nextOne:setValue(me:getValue())
      nextOne:setMaximumValue(50)
    end)
  end
  return function() ring[1]:setValue(20) end
end)

case("a ring of sliders, each setting the next to its value + 1 and then its maximum", {8, 16, 24, 64}, function(n)
  local ring = sliders(n)
  for i, s in ipairs(ring) do
    s:setMaximumValue(1000000)
    onChange(s, function(name, me)
      if not counted() then return end
      local nextOne = ring[i % n + 1]
      nextOne:setValue(me:getValue() + 1)
      nextOne:setMaximumValue(1000000)
    end)
  end
  return function() ring[1]:setValue(20) end
end)

case("a ring of sliders, each setting the next to its value + 1 and then to a maximum of 100 + value % 7",
     {8, 16, 24, 64}, function(n)
  local ring = sliders(n)
  for i, s in ipairs(ring) do
    onChange(s, function(name, me)
      if not counted() then return end
      local nextOne = ring[i % n + 1]
      nextOne:setValue(me:getValue() + 1)
      nextOne:setMaximumValue(100 + me:getValue() % 7)
    end)
  end
  return function() ring[1]:setValue(20) end
end)

-- A game's controller object: every slider's listener is made by
-- handler(obj, method), each a function of its own.
case("a ring of sliders whose listeners come from handler(obj, method)", {8, 64}, function(n)
  local ring = sliders(n)
  local Ring = {}
  function Ring:step(name, me)
    if not counted() then return end
    local nextOne = ring[self.index % n + 1]
    nextOne:setValue(me:getValue() + 1)
    nextOne:setMaximumValue(100 + me:getValue() % 7)
  end
  for i, s in ipairs(ring) do onChange(s, handler({index = i}, Ring.step)) end
  return function() ring[1]:setValue(20) end
end)

case("a ring of sliders sharing one listener", {8, 64}, function(n)
  local ring = sliders(n)
  local function step(name, me)
    if not counted() then return end
    local nextOne = ring[me:getTag() % n + 1]
    nextOne:setValue(me:getValue() + 1)
    nextOne:setMaximumValue(100 + me:getValue() % 7)
  end
  for i, s in ipairs(ring) do
    s:setTag(i)
    onChange(s, step)
  end
  return function() ring[1]:setValue(20) end
end)

case("lists refreshed through a relay slider", {32}, function(n)
  local lists = listViews(n)
  local relay = slider(0)
  relay:setMaximumValue(1000000)
  place:addChild(relay)
  onChange(relay, function()
    if not counted() then return end
    for _, list in ipairs(lists) do list:refreshView() end
  end)
  for _, list in ipairs(lists) do
    list:addEventListenerScrollView(function()
      if counted() then relay:setValue(relay:getValue() + 1) end
    end)
  end
  return function() relay:setValue(1) end
end)

-- A popup whose sliders ring each other; the last one's listener closes the
-- popup, which frees every slider no call is running on, and goes on with
-- those still there.
case("a popup closed by its own slider's listener inside a ring", {8, 64}, function(n)
  local popup = CCLayer:create()
  place:addChild(popup)
  local ring = sliders(n, popup)
  local open = true
  for i, s in ipairs(ring) do
    onChange(s, function(name, me)
      if not counted() then return end
      if i == n and open then
        open = false
        popup:removeFromParentAndCleanup(true)
      end
      local nextOne = ring[i % n + 1]
      if not tolua.isnull(nextOne) then nextOne:setValue(me:getValue() + 1) end
      if not tolua.isnull(nextOne) then nextOne:setMaximumValue(100 + me:getValue() % 7) end
    end)
  end
  return function() ring[1]:setValue(20) end
end)

)lua";

// Each run made as the script loads, its act started in a frame of its own
// and its calls counted from there.
const char* const kRunsMadeUpFront = R"lua(
-- Each case for each n, a frame each: its calls, the runaways it started,
-- and the frame it ended in. Lists refreshed and timelines moved raise their
-- events again in later frames, each a runaway of its own: the runs of 4 of
-- the first list case and of the timeline cases go on to the end, the others
-- leave the scene two frames after their own.
results = {}
local runs = {}
for i, c in ipairs(cases) do
  for _, n in ipairs(c.ns) do
    place = CCLayer:create()
    scene:addChild(place)
    local act, starts = c.make(n)
    local goesOn = n == 4 and (i == 1 or c.name:find("timeline") ~= nil)
    runs[#runs + 1] = {case = c, n = n, act = act, starts = starts or 1, place = not goesOn and place or nil}
  end
end
for i, run in ipairs(runs) do
  after(2 + i, function()
    calls = 0
    run.act()
    results[#results + 1] = table.concat({run.case.name, run.n, run.starts, calls, frame, 2 + i}, "|")
  end)
  after(4 + i, function()
    if run.place then run.place:removeFromParentAndCleanup(true) end
  end)
end
lastFrame = 2 + #runs
-- The Lua heap and the process's resident pages after the runs, while the
-- timelines go on raising their events every frame.
local function resident()
  local statm = io.open("/proc/self/statm")
  if not statm then return 0 end
  local _, pages = statm:read("*n", "*n")
  statm:close()
  return pages or 0
end
memory = {}
laterCalls = 0
for _, later in ipairs({10, 40}) do
  after(lastFrame + later, function()
    collectgarbage("collect")
    memory[#memory + 1] = math.floor(collectgarbage("count")) .. " " .. resident()
    if later == 10 then calls = 0 else laterCalls = calls end
  end)
end
framesToPlay = lastFrame + 42
)lua";

// Games whose objects fan out, each listener a closure of its own: lists
// refreshing every list, directly and through relay sliders of their own;
// sliders setting every slider to their value and to their value + 1;
// tables reloading every table; a ring of sliders each setting the next two.
const char* const kFanOuts = R"lua(
case("list views each refreshing them all through a relay slider of their own", nil, function(n)
  local lists = listViews(n)
  local relays = sliders(n)
  for i, list in ipairs(lists) do
    relays[i]:setMaximumValue(1000000)
    onChange(relays[i], function()
      if not counted() then return end
      for _, each in ipairs(lists) do each:refreshView() end
    end)
    list:addEventListenerScrollView(function()
      if counted() then relays[i]:setValue(relays[i]:getValue() + 1) end
    end)
  end
  return function() lists[1]:refreshView() end
end)

for _, plus in ipairs({0, 1}) do
  case("sliders each with a listener of its own setting every slider to its value + " .. plus, nil, function(n)
    local all = sliders(n)
    local function setAll(v)
      for _, s in ipairs(all) do s:setValue(v) end
    end
    for _, s in ipairs(all) do
      s:setMaximumValue(1000000)
      onChange(s, function(name, me)
        if counted() then setAll(me:getValue() + plus) end
      end)
    end
    return function() setAll(20) end
  end)
end

case("tables each with a scroll listener of its own reloading every table", nil, function(n)
  local views = tables(n)
  local function reloadAll()
    for _, each in ipairs(views) do each:reloadData() end
  end
  for _, view in ipairs(views) do
    view:registerScriptHandler(function()
      if counted() then reloadAll() end
    end, CCTableView.kTableViewScroll)
  end
  return reloadAll
end)

case("a ring of sliders, each setting the next two to its value + 1", nil, function(n)
  local ring = sliders(n)
  for i, s in ipairs(ring) do
    s:setMaximumValue(1000000)
    onChange(s, function(name, me)
      if not counted() then return end
      ring[i % n + 1]:setValue(me:getValue() + 1)
      ring[(i + 1) % n + 1]:setValue(me:getValue() + 1)
    end)
  end
  return function() ring[1]:setValue(20) end
end)
)lua";

// Each case for 4 to 64 objects, made and started in a frame of its own and
// taken away in the next: its listener calls are counted from its making,
// the layout of its lists in that frame included, with no listener stopping
// by itself.
const char* const kEachRunInAFrameOfItsOwn = R"lua(
local director = CCDirector:sharedDirector()
callsIn = {}
function counted()
  local drawn = director:getTotalFrames()
  callsIn[drawn] = (callsIn[drawn] or 0) + 1
  return true
end
results = {}
local runs = {}
for _, c in ipairs(cases) do
  for _, n in ipairs({4, 8, 16, 32, 64}) do runs[#runs + 1] = {case = c, n = n} end
end
for i, run in ipairs(runs) do
  after(2 * i, function()
    place = CCLayer:create()
    scene:addChild(place)
    run.drawn = director:getTotalFrames()
    run.case.make(run.n)()
    run.frame = frame
  end)
  after(2 * i + 1, function()
    results[#results + 1] = table.concat({run.case.name, run.n, callsIn[run.drawn] or 0, run.frame, 2 * i}, "|")
    place:removeFromParentAndCleanup(true)
  end)
end
framesToPlay = 2 * #runs + 3
)lua";

// The log of each case, from the line that marks its start to the next one's.
std::vector<std::string> logsOfCases(const std::string& log, size_t cases) {
  // One empty part per case to start with, so that a case whose marker is not found keeps "" and
  // the others stay in place. Part i belongs to the case the script calls i + 1, as Lua numbers
  // its cases from 1; the same shift links the parts to the lines of allLogs().
  std::vector<std::string> parts(cases);
  for (size_t i = 0; i < cases; ++i) {
    // The word after the number matters: "case 1 starts" cannot match the marker of case 10 or 19,
    // which a search for "case 1" alone would. The bracket in front ties the match to the end of a
    // log line's prefix, so the print in the script and this text have to change together.
    const size_t from = log.find("] case " + std::to_string(i + 1) + " starts");
    // A case that never started is left empty instead of failing here, since this helper has no
    // name to report. The caller asserts that the part is not empty for the column it takes its
    // cut counts from.
    if (from == std::string::npos) continue;
    // The part ends just before the next case's marker. For the last case there is none: find
    // gives npos, npos minus from is more than what is left, and substr stops at the end of the
    // log. Searching onward from this marker relies on the markers being in rising order, which
    // holds because the script schedules case i for frame 2 + 2 * i.
    parts[i] = log.substr(from, log.find("] case " + std::to_string(i + 2) + " starts", from) - from);
  }
  return parts;
}

// The cases whose plain code never ends: the rounding listener sets its
// slider on every call, and the slider's listener reloads a table whose
// scroll listener sets the slider again.
const char* const kNeverEndingInPlainCode[] = {
    "a slider reloads a table whose scroll listener sets the slider",
    "a rounding slider set, then set by the code to its rounded value",
};

// Three columns: from a scheduled function, from a button's listener, and
// with Lua stand-ins for the controls that dispatch as plain code does
// (every setter sends, nothing is held). Compared as a whole, with no count
// written down by hand: where plain code ends, the engine gives every event
// it gives and says nothing; where it never ends, the engine's columns agree
// and say where they cut. A binding to a table or a pager, whose stand-ins
// cannot be built, gives what the same calls give through a one-way binding.
TEST_F(ListenerGamesThroughThePlayer, EveryListenerIsToldWhatPlainCodeTellsItWhereverItsCodeRuns) {
  // play() leaves the answers in checks_ in the order of these expressions: checks_[0] has one
  // line per case, checks_[1] the numbers of the cases whose act failed under pcall, and
  // checks_[2] the count the lines are checked against.
  expressions_ = {"allLogs()", "table.concat(broke, ' ')", "#cases"};
  // Each entry is a line of Lua put in front of the same scripts. A global that is not set is nil,
  // which counts as false, so the third column leaves fromAListener off and runs its acts from the
  // scheduled function, through the pcall that fills broke.
  const char* const columns[] = {"fromAListener = false", "fromAListener = true", "standIns = true"};
  // Both arrays are indexed by column, then by case. logs holds what the listeners noted through
  // hear(), one line a case, and caseLogs holds what the player logged while that case ran, which
  // is where the held-back notices are counted.
  std::vector<std::string> logs[3];
  std::vector<std::string> caseLogs[3];
  std::string broke;
  for (int column = 0; column < 3; ++column) {
    // The mode line must come before the scripts, because main runs from top to bottom and makes
    // every case's objects as it loads. Case i acts in frame 2 + 2 * i, so the last of the 39
    // cases acts in frame 80 of the 100 played. A 50th case would be due in frame 102 and would
    // need a longer play.
    const std::string log = play(std::string(columns[column]) + "\n" + kStandIns + kSameCalls, "", 100);
    ASSERT_EQ(checks_.size(), 3u);
    logs[column] = linesOf(checks_[0]);
    // The loops below index lines by case number, so this stops the test when the two counts
    // differ. It catches an answer that did not come back as expected, and also a case name or a
    // noted value with a line break in it, which would shift every line after it.
    ASSERT_EQ(std::to_string(logs[column].size()), checks_[2]) << columns[column];
    caseLogs[column] = logsOfCases(log, logs[column].size());
    if (column == 2) broke = " " + checks_[1] + " ";
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << columns[column] << "\n" << log;
  }
  // A floor, not the exact number, so cases can be added without touching it. Without it, a script
  // that made no cases would skip the loop below. It is an ASSERT because the comparisons that
  // follow mean little on a short list.
  ASSERT_GE(logs[0].size(), 37u);
  // Filled in case order as the loop goes, and compared with kNeverEndingInPlainCode as a whole
  // after it.
  std::vector<std::string> notEnded;
  for (size_t i = 0; i < logs[0].size(); ++i) {
    // The name is the text before " => ", the separator allLogs() writes, so a case name must not
    // contain that separator. Binding the temporary that substr returns to a const reference keeps
    // it alive until the end of this iteration.
    const std::string& name = logs[0][i].substr(0, logs[0][i].find(" => "));
    // An empty part means the case's marker was never printed. Its cut count would then be 0, the
    // same as that of a case that ran to its end with nothing held back, so the test stops before
    // reading anything into it.
    ASSERT_FALSE(caseLogs[0][i].empty()) << name;
    // allLogs() writes the name, " => " and then the notes, so a case whose listeners noted
    // nothing ends in the separator's last space. Without this check, three columns that were all
    // silent would agree with one another and pass.
    EXPECT_NE(logs[0][i].back(), ' ') << logs[0][i] << ": its listeners heard nothing";
    // The second column presses a button whose listener runs the act, so each listener of the case
    // is called one listener deeper than in the first. The lines must be the same character for
    // character, which covers the order of the events as well as their values.
    EXPECT_EQ(logs[1][i], logs[0][i]) << "from a listener, then from a scheduled function";
    // Cuts are counted in this case's part of the log only, so a notice is charged to the case
    // that caused it. The first column gives the number, and the second must show the same one, so
    // being inside a button's listener neither adds a cut nor hides one.
    const int cuts = occurrences(caseLogs[0][i], " is held back");
    EXPECT_EQ(occurrences(caseLogs[1][i], " is held back"), cuts) << name;
    const bool ended = broke.find(" " + std::to_string(i + 1) + " ") == std::string::npos &&
                       occurrences(caseLogs[2][i], " is held back") == 0;
    if (ended) {
      EXPECT_EQ(logs[0][i], logs[2][i]) << "plain code's, then the engine's";
      // Equal events alone would not be enough: a listener could be held back where its call makes
      // no difference to the notes. A case that ends in plain code must therefore also leave no
      // notice at all.
      EXPECT_EQ(cuts, 0) << name << "\n" << caseLogs[0][i];
    } else {
      // A case that does not end has no finished plain-code log to compare with, so the lines of
      // its columns 0 and 2 are not set side by side. What is still required is that columns 0 and
      // 1 agree, as checked above, and that the engine says at least once that it cut.
      notEnded.push_back(name);
      EXPECT_GE(cuts, 1) << name;
    }
  }
  // The whole list is compared, in case order, so it fails both when a case that should end stops
  // ending and when one of the two listed begins to end. A new case that never ends has to be
  // added to kNeverEndingInPlainCode at the place its case has in the script.
  EXPECT_EQ(notEnded, std::vector<std::string>(std::begin(kNeverEndingInPlainCode), std::end(kNeverEndingInPlainCode)));
  // Counts the pairs found over all columns. Every line is searched for the one-way suffix, and
  // lines without it are skipped, so this number is what shows that the comparison took place.
  int oneWay = 0;
  for (int column = 0; column < 3; ++column) {
    for (size_t i = 0; i < logs[column].size(); ++i) {
      const std::string& line = logs[column][i];
      // The loop in the script makes each binding twice, the second time with ", one way" added to
      // its name. Finding that suffix right before the separator gives both the line of a one-way
      // case and the length of the name it shares with its two-way twin.
      const size_t arrow = line.find(", one way => ");
      if (arrow == std::string::npos) continue;
      ++oneWay;
      // The twin's line begins with the shared name and then the separator. For example "page dots
      // bound to a pager, one way => " looks for a line starting "page dots bound to a pager => ".
      // Including the separator keeps the search from matching the one-way line itself.
      const std::string twoWay = line.substr(0, arrow) + " => ";
      // rfind with position 0 can only match at the very start, which makes it a test for a
      // prefix. The twin is looked for in the same column, because the claim is that both bindings
      // give the same events under the same way of running.
      auto found = std::find_if(logs[column].begin(), logs[column].end(),
                                [&twoWay](const std::string& each) { return each.rfind(twoWay, 0) == 0; });
      // Found must be a real line before it is dereferenced below, so a two-way case that was
      // renamed on its own stops the test here with the name it looked for.
      ASSERT_NE(found, logs[column].end()) << twoWay;
      // Both names are cut off and only the notes compared. The 13 is the length of ", one way =>
      // ", so the two change together. Equal notes mean that the echo a two-way binding sends back
      // to the side that moved adds no event and loses none.
      EXPECT_EQ(found->substr(twoWay.size()), line.substr(arrow + 13)) << columns[column] << ": both ways, one way";
    }
  }
  // Two bindings, the scrollbar slider and the page dots, each with one one-way case, in three
  // columns: 2 * 3 = 6. If the suffix in the script changed, no line would match, the loop would
  // compare nothing, and this would read 0. Another binding in that loop raises the number by 3.
  EXPECT_EQ(oneWay, 6);
}

// The result of one run of a must-end case.
struct EndingRun {
  // The case's name as given in the script. It is the first field of a result line, and the fields
  // are split at "|", so a name cannot contain that character.
  std::string name;
  // The n the case was made with, such as the number of lists or sliders in a ring. It only labels
  // failures here, since the bound on calls does not depend on it.
  int objects = 0;
  // How many separate runaways the act sets off, the second value a case's function returns, or 1
  // when it returns none. Refreshing 8 lists that each refresh only themselves starts 8, while a
  // ring of 8 sliders started at one of them starts 1.
  int starts = 0;
  // Listener calls made during the act alone: the script sets the counter to 0 just before the act
  // and reads it just after. Calls that earlier runs go on causing elsewhere in the same frame are
  // not included.
  int calls = 0;
  // The script's frame counter, read right after the act returned.
  int frame = 0;
  // The frame the act was scheduled for, 2 + i for run i. Equality with frame shows that the run
  // both started on time and finished before the next frame began.
  int due = 0;
};

// The most listener calls one runaway makes: its loop's depth, or the calls
// nested when the first of a ring comes round, below Lua's limit of nested C
// calls either way, whatever the number of objects.
constexpr int kMostCallsARunaway = 100;

// The most listener calls a runaway makes for each of its objects, counted
// from its start: a loop's depth for each object whose listener takes part,
// with room for objects told more than once.
constexpr int kCallsPerObject = 2 * ScriptListenerRun::kLoopDepth;
// How much more a runaway of 32 objects may call than one of 4: linear
// growth, with room for what does not grow with the objects.
constexpr int kGrowthFrom4To32 = 10;

// Listeners that never end in plain code, for several numbers of objects:
// each run ends within its frame with a bounded number of calls for each
// runaway it starts, whatever that number, nothing reaches Lua's C-stack
// limit, and memory stays flat while the timelines go on raising their
// events frame after frame.
TEST_F(ListenerGamesThroughThePlayer, RunawaysEndWithinTheirFrameWithCallsBoundedWhateverTheNumberOfObjects) {
  // The doubled backslash leaves \n for Lua to read as an escape inside its own quotes; a single
  // one would put a real line break into the expression. The heap and page samples come back as
  // one string, joined with spaces, and are taken apart further down.
  expressions_ = {"table.concat(results, '\\n')", "frame", "table.concat(memory, ' ')", "framesToPlay", "laterCalls"};
  // Order matters: kReEntering defines the cases and the counter, and kRunsMadeUpFront walks
  // through those cases as it loads. Here counted() still has its guard, so a rule that let calls
  // grow would stop at about 20000 calls and fail the bound below instead of hanging the test.
  const std::string log = play(std::string(kStandIns) + kReEntering + kRunsMadeUpFront, "", 140);
  ASSERT_EQ(checks_.size(), 5u);
  // The script works out for itself how many frames it needs, and this checks that the 140 given
  // to play() cover them. Its 47 runs act in frames 3 to 49, and the second memory sample comes 40
  // frames later, in frame 89, so framesToPlay is 91. With more than 96 runs the 140 would have to
  // be raised.
  ASSERT_LE(std::stoi(checks_[3]), 140);
  // The counter has to reach the end of the plan. A runaway that stopped the game's frames would
  // leave it short, and the later samples would never have been taken.
  EXPECT_GE(std::stoi(checks_[1]), std::stoi(checks_[3])) << "the frames go on";
  std::vector<EndingRun> runs;
  for (const std::string& line : linesOf(checks_[0])) {
    EndingRun run;
    char name[256] = {};
    // The first conversion reads up to the next "|" and stops after 255 characters, which leaves
    // one byte of the buffer for the terminator. All six fields must convert, so a line with
    // another layout fails here and is shown, instead of leaving zeros that could satisfy the
    // checks below.
    ASSERT_EQ(std::sscanf(line.c_str(), "%255[^|]|%d|%d|%d|%d|%d", name, &run.objects, &run.starts, &run.calls,
                          &run.frame, &run.due),
              6)
        << line;
    run.name = name;
    runs.push_back(run);
  }
  // A result line is written only after its act has returned, so an act that raised an error
  // leaves none. The script makes 47 runs; the floor of 40 keeps the checks below from passing on
  // an almost empty list while leaving some room for cases to change.
  ASSERT_GE(runs.size(), 40u);
  for (const EndingRun& run : runs) {
    const std::string what = run.name + ", " + std::to_string(run.objects) + " objects";
    // Due is worked out from the run's place in the list and frame is read from the game. A run
    // that could not finish its calls at once would hold up its own line, and the two would no
    // longer match.
    EXPECT_EQ(run.frame, run.due) << what << ": ended within its frame";
    // The lower bound keeps the upper one honest: holding back every listener would also keep the
    // calls few. Each runaway must be heard at least once before it is cut.
    EXPECT_GE(run.calls, run.starts) << what << ": its listeners are heard";
    // The limit follows the number of runaways and not the number of objects. Eight lists that
    // each refresh themselves may make 8 * 100 = 800 calls, but a ring of 64 sliders started once
    // may make only 100, fewer than two for each slider.
    EXPECT_LE(run.calls, kMostCallsARunaway * run.starts) << what << ": " << run.calls << " calls";
  }
  // Index 0 is the sample taken 10 frames after the last run, index 1 the one taken at 40 frames.
  // By the first sample the runs that leave the scene are gone, so what still moves between the
  // two is the work of those that go on.
  long heap[2] = {};
  long pages[2] = {};
  // The script writes each sample as heap then pages and joins the two samples with a space, so
  // the numbers come in the order heap, pages, heap, pages, and the targets are interleaved to
  // match. Fewer than four means that one of the samples was not taken.
  ASSERT_EQ(std::sscanf(checks_[2].c_str(), "%ld %ld %ld %ld", &heap[0], &pages[0], &heap[1], &pages[1]), 4)
      << checks_[2];
  // The script clears its counter at the first sample and copies it at the second, 30 frames
  // later. At least 40 calls a frame must have been made in between, 1200 in all; otherwise the
  // memory checks would be measuring a game in which nothing was happening.
  EXPECT_GE(std::stoi(checks_[4]), 30 * 40) << "the runaways that go on are cut in every frame between";
  // A full collection runs right before each sample, so garbage waiting to be freed is not counted
  // and a rise means something is still referenced. The margin is 64 KB for the whole stretch, so
  // keeping about 2.2 KB more in each of the 30 frames would already go over it.
  EXPECT_LE(heap[1], heap[0] + 64) << "Lua's heap in KB, 30 frames apart";
  // Freed memory the sanitizer keeps back shows in the pages too.
  EXPECT_LE(pages[1], pages[0] + 16384) << "resident pages, 30 frames apart";
  // A bounded number of calls does not by itself prove the cut came from the engine's own rule,
  // since Lua also stops a nest that gets too deep, with an error. The absence of that error shows
  // the cut came first.
  EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
  EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
}

// Every game whose listeners never end in plain code, the earlier ones and
// those that fan out, for 4 to 64 objects, each made and started in a frame
// of its own: each ends within that frame, with listener calls counted from
// its making, the first layout of its lists included, that grow no faster
// than its objects. No listener stops by itself: a rule letting calls grow
// never ends, and the test times out.
TEST_F(ListenerGamesThroughThePlayer, EveryRunawayEndsWithinItsFrameWithCallsLinearInItsObjectsCountedFromTheStart) {
  // The result lines have five fields here, without the number of runaways, because the bound in
  // this test is set per object. The frame count is asked for to check that the play was long
  // enough.
  expressions_ = {"table.concat(results, '\\n')", "framesToPlay"};
  // kFanOuts uses the helpers of kReEntering, and the last script must stay last: it defines
  // counted() again, and as that is a global looked up at each call, the listeners of all the
  // cases use the new one. It always answers true, so nothing in the test stops a runaway, and it
  // counts by drawn frame.
  const std::string log = play(std::string(kStandIns) + kReEntering + kFanOuts + kEachRunInAFrameOfItsOwn, "", 300);
  ASSERT_EQ(checks_.size(), 2u);
  // Each run takes two frames, one to be made and started in and one to be taken away in. The 22
  // cases at 5 sizes are 110 runs, so the script asks for 2 * 110 + 3 = 223 frames. One more case
  // adds 10, and the limit is 300.
  ASSERT_LE(std::stoi(checks_[1]), 300);
  // From a case's name to its calls at each number of objects, so that after all lines are read
  // the sizes of one case can be compared with each other. Being keyed by name, it needs every
  // case to have a name of its own; the cases made in loops put their number into it.
  std::map<std::string, std::map<int, int>> callsOf;
  for (const std::string& line : linesOf(checks_[0])) {
    char name[256] = {};
    int objects = 0;
    int calls = 0;
    int frame = 0;
    int due = 0;
    // Five fields, separated as in the test above but without the starts. The count is taken from
    // the drawn frame in which the run was made, one frame after its act, so calls made while that
    // frame's lists were laid out are in it.
    ASSERT_EQ(std::sscanf(line.c_str(), "%255[^|]|%d|%d|%d|%d", name, &objects, &calls, &frame, &due), 5) << line;
    const std::string what = std::string(name) + ", " + std::to_string(objects) + " objects";
    // The frame is read after the case was both made and started, and due is 2 * i for run i. They
    // differ if an earlier run pushed the schedule back or this one did not finish where it began.
    EXPECT_EQ(frame, due) << what << ": ended within its frame";
    // A case whose listeners were never called would pass both the bound and the growth check with
    // 0, so at least one call is required.
    EXPECT_GE(calls, 1) << what;
    // With kLoopDepth at 40 this allows 80 calls an object: 320 for 4 objects and 5120 for 64. It
    // limits each size on its own, while the growth check after the loop compares sizes, so a case
    // well below this limit can still fail for growing too fast.
    EXPECT_LE(calls, kCallsPerObject * objects) << what << ": " << calls << " calls";
    callsOf[name][objects] = calls;
  }
  // The two scripts together define 22 cases. The floor catches a script that stopped partway
  // through its list, which would leave the loop below with fewer names and no failure.
  ASSERT_GE(callsOf.size(), 21u);
  for (const auto& [name, calls] : callsOf) {
    // The five sizes are 4, 8, 16, 32 and 64. A missing one would make at() below throw, and two
    // cases sharing a name would overwrite each other's entries, so the test stops here with the
    // name.
    ASSERT_EQ(calls.size(), 5u) << name;
    // From 4 to 32 objects is 8 times as many, and 10 times the calls are allowed. A case with 160
    // calls at 4 may make 1600 at 32. Calls growing with the square of the objects would be 64
    // times as many and fail, even while each size is still under its own limit.
    EXPECT_LE(calls.at(32), kGrowthFrom4To32 * calls.at(4)) << name << ": " << calls.at(4) << " calls at 4";
  }
  // Checked once over the whole log, since any of the runs reaching Lua's limit is a failure; the
  // log printed with it shows which run was near.
  EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
  EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
}

// A slider whose listener steps it toward 200, a step a call, then a switch
// set after it: from a scheduled function and from a button's listener the
// chain is cut at the same step, the switch is heard both ways, and nothing
// reaches Lua's C-stack limit.
TEST_F(ListenerGamesThroughThePlayer, AStepping200DeepIsCutAtTheSameStepFromAScheduledFunctionAndFromAListener) {
  // With a loop depth of 40, the first set gives 0, so call k sees k - 1 and sets k. Call 40 sees
  // 39 and sets 40, and that set's listener call is held back. Plain code would go on to 200. The
  // switch is set by the next statement of act(), so hearing it shows that the cut ended the chain
  // and not the function around it.
  const char* const game = R"lua(
    stepped = slider(0)
    stepped:setMaximumValue(1000)
    scene:addChild(stepped)
    steps = 0
    stepped:addHandleOfControlEvent(function(name, s)
      steps = steps + 1
      if s:getValue() < 200 then s:setValue(s:getValue() + 1) end
    end, CCControlEventValueChanged)
    toggle = CCControlSwitch:create(CCSprite:create(), CCSprite:create(), CCSprite:create(), CCSprite:create())
    scene:addChild(toggle)
    heard = {}
    toggle:addHandleOfControlEvent(function(name, t) heard[#heard + 1] = t:isOn() and "on" or "off" end,
                                   CCControlEventValueChanged)
    function act() stepped:setValue(0) toggle:setOn(false) end
    go = button("go", 140, 20, act)
    scene:addChild(go)
    after(3, function()
      if fromAListener then go:sendActionsForControlEvents(CCControlEventTouchUpInside) else act() end
    end)
  )lua";
  // Keeps the answers of both columns for the comparison after the loop: index 0 from the
  // scheduled function, index 1 from the button.
  std::vector<std::string> ends;
  for (const char* column : {"fromAListener = false\n", "fromAListener = true\n"}) {
    expressions_ = {"steps .. ' ' .. stepped:getValue() .. ' ' .. table.concat(heard, ' ')"};
    // The act runs in frame 3, so 5 frames are enough for it. The column's line sets fromAListener
    // before the game's script reads it in its scheduled function.
    const std::string log = play(std::string(column) + game, "", 5);
    ASSERT_EQ(checks_.size(), 1u);
    ends.push_back(checks_[0]);
    EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
    // Exactly one notice: none would mean that the chain was not cut by this rule, and more than
    // one that the switch or a second step was held back too.
    EXPECT_EQ(occurrences(log, " listener calls deep in calls that re-enter"), 1) << log;
  }
  // Taken from the engine's constant so that the expected text follows it. The number of calls and
  // the value left on the slider are both equal to the depth because the slider starts at 0 and
  // every call that runs adds one.
  const std::string depth = std::to_string(ScriptListenerRun::kLoopDepth);
  // The value set by the step held back stays.
  EXPECT_EQ(ends[0], depth + " " + depth + " off");
  // The button's listener is itself a listener call around the chain, so counting plain nesting
  // would cut this column one step earlier. Equal text shows that only calls within the loop are
  // counted.
  EXPECT_EQ(ends[1], ends[0]);
}

// One function for every control, dispatching on the sender: a stepper that
// steps itself up to a target, a switch, and a button whose branch sets the
// stepper to 1 and then the switch on. From a scheduled function and from the
// button, the stepper takes 40 steps, to a target plain code reaches there
// (40) and to one it does not (200, cut once), and the switch is heard.
TEST_F(ListenerGamesThroughThePlayer,
       OneHandlerForEveryControlIsCutAtTheSameStepFromAScheduledFunctionAndFromTheButton) {
  // The button's branch calls act() from inside onWidget, so the function that steps the stepper
  // is already running once when the first step arrives. That is what tells this game from the one
  // above: a rule counting calls by function alone would charge the button's call to the stepper.
  // The target comes from the line put in front of the script.
  const char* const game = R"lua(
    steps = 0
    heard = {}
    local stepper = CCControlStepper:create(CCSprite:create(), CCSprite:create())
    stepper:setMaximumValue(1000)
    stepper:setTag(1)
    scene:addChild(stepper)
    local toggle = CCControlSwitch:create(CCSprite:create(), CCSprite:create(), CCSprite:create(), CCSprite:create())
    toggle:setTag(2)
    scene:addChild(toggle)
    local function act() stepper:setValue(1) toggle:setOn(true) end
    local function onWidget(_, w)
      if w:getTag() == 1 then
        steps = steps + 1
        if w:getValue() < target then w:setValue(w:getValue() + 1) end
      elseif w:getTag() == 2 then
        heard[#heard + 1] = w:isOn() and "on" or "off"
      else
        act()
      end
    end
    local go = button("go", 140, 20, onWidget)
    go:setTag(3)
    scene:addChild(go)
    stepper:addHandleOfControlEvent(onWidget, CCControlEventValueChanged)
    toggle:addHandleOfControlEvent(onWidget, CCControlEventValueChanged)
    after(3, function()
      if fromTheButton then go:sendActionsForControlEvents(CCControlEventTouchUpInside) else act() end
    end)
  )lua";
  const std::string depth = std::to_string(ScriptListenerRun::kLoopDepth);
  // The two targets lie at the limit and far beyond it. The stepper starts at 1 and a step at
  // value v sets v + 1, so reaching 40 takes 40 steps and the last one sets nothing, while for 200
  // step 40 sets 41 and the chain is cut there.
  for (int target : {40, 200}) {
    for (const char* column : {"fromTheButton = false\n", "fromTheButton = true\n"}) {
      expressions_ = {"steps .. ' ' .. table.concat(heard, ' ')"};
      const std::string log = play(std::string(column) + "target = " + std::to_string(target) + "\n" + game, "", 5);
      ASSERT_EQ(checks_.size(), 1u);
      // Both targets must give the same text, though for different reasons: at 40 the chain ends
      // by itself, and at 200 it is cut. The first holds only while kLoopDepth is 40, so changing
      // that constant means changing the lower target with it. The "on" shows that the statement
      // after the stepper's set still ran.
      EXPECT_EQ(checks_[0], depth + " on") << target << " " << column;
      // This is what tells the two targets apart. A chain exactly as long as the depth must pass
      // without a notice, so the 0 also guards against the limit being applied one call early; the
      // longer chain must be reported once and not again for each level it unwinds.
      EXPECT_EQ(occurrences(log, " listener calls deep in calls that re-enter"), target == 40 ? 0 : 1) << log;
      EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
    }
  }
}

// The game's own start-up code is a frame as a scheduled function's is: N
// sliders, each with a listener of its own setting every slider, set one
// after another by main's top-level code end with calls that grow no faster
// than the sliders, where reopening the listeners between main's calls let
// each call start the runaway again.
TEST_F(ListenerGamesThroughThePlayer, AFanOutStartedByTheStartUpCodeEndsWithCallsLinearInItsObjects) {
  // Calls by number of sliders, kept until both plays are done so that they can be compared.
  std::map<int, int> callsAt;
  // The same two sizes that kGrowthFrom4To32 is meant for; another pair would need a limit of its
  // own.
  for (int n : {4, 32}) {
    expressions_ = {"calls"};
    // Every set gives the value 20 again, yet the loop does not die out, as setters send their
    // event whether or not the value changed. The last line makes n separate calls from main, each
    // of which could start the fan-out, so the total stays linear only if what was held back in
    // the first call still is in the later ones.
    const char* const game = R"lua(
      calls = 0
      local all = {}
      for i = 1, n do
        all[i] = slider(0)
        all[i]:setMaximumValue(1000000)
        scene:addChild(all[i])
      end
      for _, s in ipairs(all) do
        s:addHandleOfControlEvent(function(name, me)
          calls = calls + 1
          for _, each in ipairs(all) do each:setValue(me:getValue()) end
        end, CCControlEventValueChanged)
      end
      for _, s in ipairs(all) do s:setValue(20) end
    )lua";
    // The number of sliders is passed as a global, set on a line before the script. Two frames are
    // enough, since all the sets are made while main loads, before any scheduled function would
    // run.
    const std::string log = play("n = " + std::to_string(n) + "\n" + game, "", 2);
    ASSERT_EQ(checks_.size(), 1u);
    callsAt[n] = std::stoi(checks_[0]);
    // With a loop depth of 40 this allows 320 calls for 4 sliders and 2560 for 32, over all of
    // main's sets together and not for each of them.
    EXPECT_LE(callsAt[n], kCallsPerObject * n) << n << " sliders";
    EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
  }
  // The growth check catches what the limit per slider could let through. If each of main's n sets
  // started the runaway afresh, calls linear in n would be made n times over, and 32 sliders would
  // make about 64 times the calls of 4, far above the 10 allowed.
  EXPECT_LE(callsAt[32], kGrowthFrom4To32 * callsAt[4]) << callsAt[4] << " calls at 4";
}

}  // namespace
}  // namespace cocos2d::testing
