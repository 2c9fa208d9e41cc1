// Listeners added by scripts hear what happens in a running scene: a tap from
// the input script on a button, and an armature playing on the scheduler.

#include <string>

#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessLuaScene.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "tests/extensions/studio/WidgetImages.h"

namespace cocos2d::testing {
namespace {

class StudioListenerScript : public HeadlessLuaScene {
 protected:
  // Lists of items of 10 in a view of 20, tagged 1 to count, in the scene and
  // laid out a frame before, so that only what a frame does raises events.
  void makeLists(int count, int items) {
    run("lists = {} for tag = 1, " + std::to_string(count) +
        " do local list = ListView:create() list:setName('inventory') list:setTag(tag) "
        "list:setSize(CCSize(20, 20)) for i = 1, " +
        std::to_string(items) +
        " do local item = Layout:create() item:setSize(CCSize(20, 10)) list:pushBackCustomItem(item) end "
        "scene:addChild(list) lists[tag] = list end");
    RunLoop::main().runFrames(1);
  }
};

TEST_F(StudioListenerScript, ATapReachesAButtonsTouchListener) {
  ScratchFolder folder;
  run("image = '" + writeSolidImage(folder, "button.png", 16, 16, 0, 0, 255) + "'");
  run(R"(
    events = {}
    button = Button:create()
    button:loadTextureNormal(image)
    button:setTouchEnabled(true)
    button:setPosition(CCPoint(32, 32))
    button:addTouchEventListener(function(sender, event)
      events[#events + 1] = tolua.type(sender) .. ':' .. tostring(sender == button) .. ':' .. event
    end)
    local group = TouchGroup:create()
    group:addWidget(button)
    local scene = CCScene:create()
    scene:addChild(group)
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  RunLoop::main().runFrames(2);
  play("0 began 0 32 32\n2 ended 0 32 32\n");
  EXPECT_EQ(eval("table.concat(events, ' ')"), "Button:true:" + std::to_string(ui::TOUCH_EVENT_BEGAN) +
                                                   " Button:true:" + std::to_string(ui::TOUCH_EVENT_ENDED));
  EXPECT_EQ(eval("TOUCH_EVENT_BEGAN .. ',' .. TOUCH_EVENT_ENDED"), "0,2");
}

// The line of a cut, naming the object and the call cut.
std::string cut(const std::string& object, const std::string& event) {
  return "Cocos2d: " + object + ": the " + event + " call of the function at [string \"";
}

const std::string kCutDepth =
    " is held back, " + std::to_string(ScriptListenerRun::kLoopDepth) + " listener calls deep in calls that re-enter";

// What a list's listener is told: the list, the event and where the items are.
const char* const kNoteEvent =
    "local x, y = sender:getInnerContainer():getPosition() "
    "seen[#seen + 1] = sender:getTag() .. ':' .. type .. '@' .. y ";

// A list's scroll listener that refreshes or resizes its own list, from a
// frame and again a frame later, never ends in plain code: a list raises its
// events again on every refresh, also where the items already are. Each event
// raised from outside the listener starts a loop cut at its depth, the list
// is named once, and the frames end.
TEST_F(StudioListenerScript, AScrollListenerThatRefreshesOrResizesItsOwnListIsCutAtTheLoopDepth) {
  runSceneThatActsInAFrame();
  const int depth = ScriptListenerRun::kLoopDepth;
  struct Case {
    const char* again;
    int items;
    // What plain code tells first: the scrolling (4) of the refresh inside
    // each call, nested, raised before the items move.
    const char* first;
  };
  for (const Case& c : {Case{"list:refreshView()", 3, "1:4@-10 1:4@-10 1:4@-10"},
                        {"list:setInnerContainerSize(CCSize(20, 40))", 3, "1:4@-10 1:4@-10 1:4@-10"},
                        {"list:refreshView()", 2, "1:4@0 1:4@0 1:4@0"},
                        {"list:setInnerContainerSize(CCSize(20, 20))", 2, "1:4@0 1:4@0 1:4@0"}}) {
    makeLists(1, c.items);
    run(std::string("list = lists[1] list:addEventListenerScrollView(function(sender, type) ") + kNoteEvent + c.again +
        " end)");
    const std::string log = actTwice(c.again);
    const std::string first = c.first;
    EXPECT_EQ(eval("first").substr(0, first.size()), first) << c.again;
    EXPECT_EQ(eval("select(2, first:gsub('%S+', '')) % " + std::to_string(depth)), "0") << c.again << eval("first");
    EXPECT_NE(eval("first"), "") << c.again;
    EXPECT_EQ(eval("#seen % " + std::to_string(depth)), "0") << c.again << ": a later frame";
    EXPECT_EQ(eval("frames - framesBefore"), "4") << c.again;
    EXPECT_EQ(occurrences(log, "Cocos2d: ListView \"inventory\": the "), 1) << log;
    EXPECT_EQ(occurrences(log, kCutDepth), 1) << log;
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    run("scene:removeChild(list, true) list = nil");
  }
}

// One listener of eight lists that refreshes all eight, shared or made for
// each list by one piece of source, never ends in plain code: the first
// list's refresh inside its call comes first, so each event from outside
// starts a loop cut at its depth, whatever the number of lists.
TEST_F(StudioListenerScript, OneListenerOfEightListsThatRefreshesThemAllIsCutAtTheLoopDepth) {
  runSceneThatActsInAFrame();
  const int depth = ScriptListenerRun::kLoopDepth;
  for (const char* listen : {"list:addEventListenerScrollView(refreshAll)",
                             "list:addEventListenerScrollView(function(sender, type) refreshAll(sender, type) end)"}) {
    makeLists(8, 3);
    run(std::string("seen = {} function refreshAll(sender, type) ") + kNoteEvent +
        "for _, list in ipairs(lists) do list:refreshView() end end "
        "for _, list in ipairs(lists) do " +
        listen +
        " end "
        "act = function() lists[1]:refreshView() end framesBefore = frames");
    CapturedStdout out;
    RunLoop::main().runFrames(2);
    const std::string log = out.text();
    EXPECT_EQ(eval("frames - framesBefore"), "2") << listen;
    EXPECT_EQ(eval("table.concat(seen, ' ', 1, 3)"), "1:4@-10 1:4@-10 1:4@-10") << listen;
    EXPECT_EQ(eval("#seen % " + std::to_string(depth)), "0") << listen;
    EXPECT_NE(eval("#seen"), "0") << listen;
    EXPECT_GE(occurrences(log, kCutDepth), 1) << log;
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    run("for _, list in ipairs(lists) do scene:removeChild(list, true) end lists = nil");
  }
}

// A page view's listener that turns its own view on, a page a call, and steps
// it to the page at once: where plain code ends (each turn to a new page) it
// hears each page; turning to the last page again, it is cut at the loop's
// depth.
TEST_F(StudioListenerScript, APageViewListenerThatTurnsItsOwnViewIsCalledAsPlainCodeCallsIt) {
  for (const char* turn : {"if sender:getCurPageIndex() < 2 then sender:scrollToPage(sender:getCurPageIndex() + 1) "
                           "sender:update(1) end",
                           "sender:scrollToPage(math.min(sender:getCurPageIndex() + 1, 2)) sender:update(1)"}) {
    const bool guarded = std::string(turn).rfind("if ", 0) == 0;
    run(std::string(R"(
      pages = PageView:create()
      pages:setName('chapters')
      pages:setSize(CCSize(20, 20))
      for i = 1, 3 do pages:addPage(Layout:create()) end
      seen = {}
      pages:addEventListenerPageView(function(sender, type)
        seen[#seen + 1] = type .. '@' .. sender:getCurPageIndex()
        )") +
        turn + R"(
      end)
    )");
    CapturedStdout out;
    run("pages:scrollToPage(1) pages:update(1)");
    const std::string log = out.text();
    EXPECT_EQ(eval("table.concat(seen, ' ', 1, 2)"), "0@1 0@2") << turn;
    EXPECT_EQ(eval("#seen"), guarded ? "2" : std::to_string(ScriptListenerRun::kLoopDepth)) << turn;
    EXPECT_EQ(occurrences(log, cut("PageView \"chapters\"", "PAGEVIEW_EVENT_TURNING")), guarded ? 0 : 1) << log;
  }
}

// A frame-event listener that seeks its timeline twice, to frame 0 and then to
// play from 30, with events on two nodes at 0 and 30, never ends in plain
// code: each event from outside starts a loop cut at its depth, and the frames
// go on. The line names the timeline's node by its tag, or, with the tag a
// file's node has unless it gives one, by what it holds.
TEST_F(StudioListenerScript, ATimelineListenerThatSeeksBackAndForthIsCutAtTheLoopDepth) {
  runSceneThatActsInAFrame();
  RunLoop::main().runFrames(1);
  const int depth = ScriptListenerRun::kLoopDepth;
  struct Case {
    const char* seek;
    const char* options;
    const char* named;
  };
  for (const Case& c : {Case{"a:gotoFrameAndPause(0)", R"({"tag": 3})", "ActionTimeline (on the node of tag 3)"},
                        {"a:gotoFrameAndPlay(0, true)", "{}", "ActionTimeline (on a node of 2 children)"}}) {
    const char* const seek = c.seek;
    run(std::string(R"(
      root = NodeReader:getInstance():loadNodeWithContent([[{"nodeTree": {"classname": "Node", "options": )") +
        c.options + R"(,
        "children": [{"classname": "Node", "options": {"actionTag": 1}},
                     {"classname": "Node", "options": {"actionTag": 2}}]}}]])
      scene:addChild(root)
      a = ActionTimelineCache:getInstance():loadAnimationActionWithContent([[)" +
        seek + R"(]], [[{"action": {
        "duration": 60,
        "timelines": [{"frameType": "EventFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "value": "a"},
                                                                            {"frameIndex": 30, "value": "a"}]},
                      {"frameType": "EventFrame", "actionTag": 2, "frames": [{"frameIndex": 0, "value": "b"},
                                                                            {"frameIndex": 30, "value": "b"}]}]}}]])
      heard = {}
      a:setFrameEventCallFunc(function(frame)
        heard[#heard + 1] = a:getCurrentFrame()
        )" +
        seek + R"(
        a:gotoFrameAndPlay(30, true)
      end)
      root:runAction(a)
      act = function() a:gotoFrameAndPlay(0, true) end
      framesBefore = frames
    )");
    CapturedStdout out;
    RunLoop::main().runFrames(2);
    run("first = table.concat(heard, ' ') firstCount = #heard heard = {}");
    RunLoop::main().runFrames(1);
    const std::string log = out.text();
    // The frame the first call finds the timeline at: where the act put it.
    EXPECT_EQ(eval("first").substr(0, 2), "0 ") << seek;
    EXPECT_EQ(eval("firstCount % " + std::to_string(depth)), "0") << seek << eval("first");
    EXPECT_NE(eval("firstCount"), "0") << seek;
    EXPECT_EQ(eval("#heard % " + std::to_string(depth)), "0") << seek << ": the next frame";
    EXPECT_EQ(eval("frames - framesBefore"), "3") << seek;
    EXPECT_EQ(occurrences(log, cut(c.named, "frame event")), 1) << log;
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    run("a:clearFrameEventCallFunc() scene:removeChild(root, true) root = nil a = nil");
  }
}

TEST_F(StudioListenerScript, APlayingArmatureReportsItsMovementsAndFrames) {
  // A looping movement "walk" of 10 frames whose one bone has an event at 5.
  const char* json =
      R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"body"}]}],)"
      R"("animation_data":[{"name":"hero","mov_data":[{"name":"walk","dr":10,"lp":true,"mov_bone_data":[)"
      R"({"name":"body","frame_data":[{"fi":0},{"fi":5,"evt":"step"},{"fi":9}]}]}]}]})";
  cocostudio::DecodeContext context;
  context.filename = "hero.json";
  cocostudio::CCDataReaderHelper::addDataFromJsonCache(json, std::char_traits<char>::length(json), &context);
  cocostudio::CCArmature* armature = cocostudio::CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  luaPushEngineObject(L_, armature, "CCArmature");
  lua_setglobal(L_, "armature");
  luaPushEngineObject(L_, armature->getAnimation(), "CCArmatureAnimation");
  lua_setglobal(L_, "animation");
  run(R"(
    events = {}
    animation:setMovementEventCallFunc(function(who, kind, name)
      events[#events + 1] = 'move:' .. tostring(who == armature) .. ':' .. kind .. ':' .. name
    end)
    animation:setFrameEventCallFunc(function(bone, name, origin, current)
      events[#events + 1] = 'frame:' .. tolua.type(bone) .. ':' .. name .. ':' .. origin
    end)
    local scene = CCScene:create()
    scene:addChild(armature)
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  armature->getAnimation()->play("walk");
  RunLoop::main().runFrames(25);
  EXPECT_EQ(eval("table.concat(events, ' ', 1, 5)"),
            "move:true:0:walk frame:CCBone:step:5 move:true:2:walk frame:CCBone:step:5 move:true:2:walk");
  cocostudio::CCArmatureDataManager::purge();
}

}  // namespace
}  // namespace cocos2d::testing
