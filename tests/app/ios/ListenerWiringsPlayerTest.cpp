// Seeded wirings of games as players write them, played by the player through
// the engine and through Lua stand-ins that dispatch as plain code does: what
// plain code ends, the engine gives alike; what it does not, the engine ends
// within its frame with calls bounded by the number of objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/ios/ListenerGame.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

const char* const kKinds[] = {"slider", "switch", "stepper", "list", "table"};

// An object of a wiring and what its listener does when told (a list's, that
// it scrolls): for each target, set it to the value heard, or that + 1 (a
// switch to on for an odd value), a list's data and refresh it, or a table's
// and reload it. A guarded listener does nothing for the value it acted on
// last.
struct WiredObject {
  int kind = 0;
  std::vector<int> targets;
  int plus = 0;
  bool guarded = false;
  // 0 for a closure of its own, k for the k-th function shared by several
  // objects, which tells them apart by their tag.
  int function = 0;
};

// A wiring guards all its listeners or none: where some are guarded and some
// are not, plain code can branch exponentially before any loop nests as deep
// as the cut, and those calls are plain code's to make.
struct Wiring {
  unsigned int seed = 0;
  std::vector<WiredObject> objects;
  // The objects the start sets, and to what.
  std::vector<std::pair<int, int>> starts;
  bool fromAListener = false;
};

Wiring wiringOf(unsigned int seed) {
  std::mt19937 random(seed);
  auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned int>(bound)); };
  Wiring wiring;
  wiring.seed = seed;
  const int count = 2 + below(31);
  const bool sharing = below(2) == 0;
  const bool guarded = below(2) == 0;
  for (int i = 0; i < count; ++i) {
    WiredObject object;
    object.kind = below(5);
    std::vector<int> others;
    for (int other = 0; other < count; ++other)
      if (other != i) others.push_back(other);
    std::shuffle(others.begin(), others.end(), random);
    others.resize(std::min<size_t>(others.size(), static_cast<size_t>(below(4))));
    object.targets = others;
    object.plus = below(4) == 0 ? 1 : 0;
    object.guarded = guarded;
    object.function = sharing && below(3) != 0 ? 1 + below(3) : 0;
    wiring.objects.push_back(object);
  }
  for (int start = 1 + below(3); start > 0; --start) wiring.starts.emplace_back(below(count), below(101));
  wiring.fromAListener = below(2) == 0;
  return wiring;
}

// The wiring as a Lua table, its indices from 1.
std::string luaOf(const Wiring& wiring) {
  std::ostringstream lua;
  lua << "{kinds = {";
  for (const WiredObject& object : wiring.objects) lua << '"' << kKinds[object.kind] << "\", ";
  lua << "}, targets = {";
  for (const WiredObject& object : wiring.objects) {
    lua << '{';
    for (int target : object.targets) lua << target + 1 << ", ";
    lua << "}, ";
  }
  lua << "}, plus = {";
  for (const WiredObject& object : wiring.objects) lua << object.plus << ", ";
  lua << "}, guarded = {";
  for (const WiredObject& object : wiring.objects) lua << (object.guarded ? "true" : "false") << ", ";
  lua << "}, fn = {";
  for (const WiredObject& object : wiring.objects) lua << object.function << ", ";
  lua << "}, starts = {";
  for (const auto& [object, value] : wiring.starts) lua << '{' << object + 1 << ", " << value << "}, ";
  lua << "}, fromAListener = " << (wiring.fromAListener ? "true" : "false") << "}";
  return lua.str();
}

// The wiring as a failure prints it.
std::string textOf(const Wiring& wiring) {
  std::ostringstream text;
  text << "seed " << wiring.seed << ", " << wiring.objects.size() << " objects, started from "
       << (wiring.fromAListener ? "a button's listener" : "a scheduled function") << " setting";
  for (const auto& [object, value] : wiring.starts) text << ' ' << object + 1 << " to " << value;
  for (size_t i = 0; i < wiring.objects.size(); ++i) {
    const WiredObject& object = wiring.objects[i];
    text << "\n  " << i + 1 << ' ' << kKinds[object.kind] << ", "
         << (object.function == 0 ? std::string("a closure of its own")
                                  : "shared function " + std::to_string(object.function))
         << (object.guarded ? ", guarded" : "") << ", sets value + " << object.plus << " on";
    for (int target : object.targets) text << ' ' << target + 1;
  }
  return text.str();
}

// Plays each wiring of the global `wirings` in a frame of its own, two frames
// apart: made, its listeners added, started, and its lists laid out as the
// frame draws them (by hand for stand-ins). Stand-ins stop where their calls
// nest loopDepth deep (stopped 1: plain code does not end there), or pass
// mostCalls (stopped 2).
const char* const kWiringGames = R"lua(
local director = CCDirector:sharedDirector()
local Deep, Many = {}, {}
-- An engine switch compiles a shader of its own as it is made: the wirings
-- share theirs, one for each place in a wiring, held from the first made.
local switches = {}
function pooledSwitch(i)
  if standIns then return switch(false) end
  local s = switches[i]
  if s then
    s:setOn(false)
    place:addChild(s)
  else
    s = switch(false, place)
    s:retain()
    switches[i] = s
  end
  return s
end
results = {}
events = {}
callsIn = {}
for w, wiring in ipairs(wirings) do
  local objects, data, shown, heardNow = {}, {}, {}, {}
  local calls, depth, deepest, stopped = 0, 0, 0, 0
  local drawn
  local function valueOf(i)
    local kind, o = wiring.kinds[i], objects[i]
    if kind == "switch" then return o:isOn() and 1 or 0 end
    if kind == "list" or kind == "table" then return data[i] end
    return o:getValue()
  end
  local function poke(t, v)
    local kind, o = wiring.kinds[t], objects[t]
    if kind == "switch" then
      o:setOn(v % 2 == 1)
    elseif kind == "list" then
      data[t] = v
      o:refreshView()
    elseif kind == "table" then
      data[t] = v
      o:reloadData()
    else
      o:setValue(v)
    end
  end
  local function heard(i, eventType)
    calls = calls + 1
    local frameNow = director:getTotalFrames()
    callsIn[frameNow] = (callsIn[frameNow] or 0) + 1
    if wiring.kinds[i] == "list" and eventType ~= SCROLLVIEW_EVENT_SCROLLING then return end
    depth = depth + 1
    deepest = math.max(deepest, depth)
    if standIns and depth >= loopDepth then error(Deep) end
    if standIns and calls > mostCalls then error(Many) end
    local v = valueOf(i)
    heardNow[#heardNow + 1] = i .. ":" .. v
    if not (wiring.guarded[i] and shown[i] == v) then
      shown[i] = v
      for _, t in ipairs(wiring.targets[i]) do poke(t, v + wiring.plus[i]) end
    end
    depth = depth - 1
  end
  local shared = {}
  local function listenerOf(i)
    local k = wiring.fn[i]
    if k == 0 then return function(_, eventType) heard(i, eventType) end end
    shared[k] = shared[k] or function(a, b)
      if type(a) == "string" then heard(b:getTag()) else heard(a:getTag(), b) end
    end
    return shared[k]
  end
  after(2 * w, function()
    print("wiring " .. w .. " starts")
    place = CCLayer:create()
    scene:addChild(place)
    for i, kind in ipairs(wiring.kinds) do
      local o
      if kind == "slider" then
        o = slider(0)
        show(o, place)
      elseif kind == "stepper" then
        o = stepper(0, place)
      elseif kind == "switch" then
        o = pooledSwitch(i)
      elseif kind == "list" then
        o = listView(place)
      else
        o = tableView(place)
      end
      data[i] = 0
      o:setTag(i)
      objects[i] = o
    end
    for i, o in ipairs(objects) do
      local kind, listener = wiring.kinds[i], listenerOf(i)
      if kind == "list" then
        o:addEventListenerScrollView(listener)
      elseif kind == "table" then
        o:registerScriptHandler(listener, CCTableView.kTableViewScroll)
      else
        o:addHandleOfControlEvent(listener, CCControlEventValueChanged)
      end
    end
    local function start()
      for _, s in ipairs(wiring.starts) do poke(s[1], s[2]) end
    end
    local play = start
    if wiring.fromAListener then
      local go = button("go", 0, 0, start)
      show(go, place)
      play = function() go:sendActionsForControlEvents(CCControlEventTouchUpInside) end
    end
    drawn = director:getTotalFrames()
    local ok, problem = pcall(function()
      play()
      if standIns then
        for i, kind in ipairs(wiring.kinds) do
          if kind == "list" then objects[i]:refreshView() end
        end
      end
    end)
    if not ok then
      if problem ~= Deep and problem ~= Many then error(problem) end
      stopped = problem == Deep and 1 or 2
    end
  end)
  after(2 * w + 1, function()
    results[w] = table.concat({calls, stopped, deepest, callsIn[drawn] or 0, callsIn[drawn + 1] or 0}, " ")
    events[w] = table.concat(heardNow, " ")
    if not standIns then
      for i, kind in ipairs(wiring.kinds) do
        if kind == "switch" then
          objects[i]:removeHandleOfControlEvent(CCControlEventValueChanged)
          objects[i]:removeFromParentAndCleanup(false)
        end
      end
    end
    place:removeFromParentAndCleanup(true)
  end)
end
after(2 * #wirings + 2, function()
  for _, s in pairs(switches) do s:release() end
end)
framesToPlay = 2 * #wirings + 3
)lua";

// A thousand wirings of 2 to 32 objects.
constexpr unsigned int kWirings = 1000;
// The most calls a wiring's stand-ins make before they are taken as plain
// code that does not end.
constexpr int kMostPlainCalls = 1000000;
// The most listener calls a wiring that does not end in plain code makes in
// the engine for each of its objects: a loop's depth for each, with room for
// objects told more than once.
constexpr int kWiringCallsPerObject = 2 * ScriptListenerRun::kLoopDepth;

struct Played {
  int calls = 0;
  // 0: ended; 1: nested as deep as the cut; 2: made more than kMostPlainCalls.
  int stopped = 0;
  int deepest = 0;
  int callsInItsFrame = 0;
  int callsAfter = 0;
};

// Random wirings of sliders, switches, steppers, list views and table views,
// each listener a closure of its own or one function shared by several
// objects, setting, refreshing or reloading 0 to 3 others, with or without a
// guard, started from a scheduled function or from a button's listener. Where
// the stand-ins end without nesting as deep as the cut, the engine gives every
// listener the same events and says nothing; where they do not, the engine
// ends within the frame, with calls at most a fixed multiple of the objects.
TEST_F(ListenerGamesThroughThePlayer, RandomWiringsGiveWhatPlainCodeGivesOrEndWithinTheirFrame) {
  std::vector<Wiring> wirings;
  std::string lua = "loopDepth = " + std::to_string(ScriptListenerRun::kLoopDepth) +
                    "\nmostCalls = " + std::to_string(kMostPlainCalls) + "\nwirings = {\n";
  for (unsigned int seed = 1; seed <= kWirings; ++seed) {
    wirings.push_back(wiringOf(seed));
    lua += luaOf(wirings.back()) + ",\n";
  }
  lua += "}\n";
  expressions_ = {"table.concat(results, '\\n')", "table.concat(events, '\\n')", "framesToPlay"};
  const int frames = 2 * static_cast<int>(kWirings) + 3;
  std::vector<std::string> results[2];
  std::vector<std::string> heard[2];
  std::string engineLog;
  for (int column = 0; column < 2; ++column) {
    const std::string log =
        play(std::string(column == 1 ? "standIns = true\n" : "") + kStandIns + lua + kWiringGames, "", frames);
    ASSERT_EQ(checks_.size(), 3u);
    ASSERT_EQ(checks_[2], std::to_string(frames));
    results[column] = linesOf(checks_[0]);
    heard[column] = linesOf(checks_[1]);
    ASSERT_EQ(results[column].size(), wirings.size());
    ASSERT_EQ(heard[column].size(), wirings.size());
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    EXPECT_EQ(occurrences(log, "C stack overflow"), 0) << log;
    if (column == 0) engineLog = log;
  }
  int ended = 0;
  int notEnded = 0;
  for (size_t w = 0; w < wirings.size(); ++w) {
    Played engine;
    Played plain;
    for (auto [played, line] : {std::pair{&engine, &results[0][w]}, std::pair{&plain, &results[1][w]}}) {
      ASSERT_EQ(std::sscanf(line->c_str(), "%d %d %d %d %d", &played->calls, &played->stopped, &played->deepest,
                            &played->callsInItsFrame, &played->callsAfter),
                5)
          << *line;
    }
    const std::string what = textOf(wirings[w]);
    const size_t from = engineLog.find("] wiring " + std::to_string(w + 1) + " starts");
    const std::string log =
        engineLog.substr(from, engineLog.find("] wiring " + std::to_string(w + 2) + " starts", from) - from);
    EXPECT_EQ(engine.callsAfter, 0) << what << "\nended within its frame";
    EXPECT_EQ(engine.callsInItsFrame, engine.calls) << what;
    if (plain.stopped == 0) {
      ++ended;
      EXPECT_EQ(heard[0][w], heard[1][w]) << what << "\nthe engine, then plain code";
      EXPECT_EQ(occurrences(log, " is held back"), 0) << what << "\n" << log;
    } else if (plain.stopped == 1) {
      ++notEnded;
      EXPECT_LE(engine.calls, kWiringCallsPerObject * static_cast<int>(wirings[w].objects.size()))
          << what << "\n"
          << engine.calls << " calls";
    } else {
      ADD_FAILURE() << what << "\nplain code makes more than " << kMostPlainCalls
                    << " calls without nesting as deep as the cut: no wiring to compare";
    }
  }
  // Both kinds of wiring are well represented.
  EXPECT_GE(ended, static_cast<int>(kWirings) / 5);
  EXPECT_GE(notEnded, static_cast<int>(kWirings) / 5);
}

}  // namespace
}  // namespace cocos2d::testing
