// Listeners added by scripts hear what happens in a running scene: a tap from
// the input script on a button, and an armature playing on the scheduler.

#include <string>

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

const char* const kHeldBack =
    ": an event its script function is still handling further up the stack is held back from it: given, the "
    "function would call itself with it again without end";

// What a list's listener is told: the list, the event and where the items are.
const char* const kNoteEvent =
    "local x, y = sender:getInnerContainer():getPosition() "
    "seen[#seen + 1] = sender:getTag() .. ':' .. type .. '@' .. y ";

// A list's scroll listener that refreshes or resizes its own list, from a
// frame and again a frame later: each run of the listener hears each of its
// list's events (scrolling, 4, and the end the list is at, 0 the top, or
// both ends, 1 the bottom, when the items just fill the view), the event it
// is still handling is held back, the list is named once, and the frames end. The list raises the
// events of a refresh before it moves, so the listener's run may end before
// the last of them, which starts a run of its own.
TEST_F(StudioListenerScript, AScrollListenerThatRefreshesOrResizesItsOwnListHearsEachNewEventOnce) {
  runSceneThatActsInAFrame();
  struct Case {
    const char* again;
    int items;
    const char* first;
    const char* later;
  };
  const char* const bothEnds = "1:4@0 1:1@0 1:0@0 1:1@0 1:4@0 1:0@0 1:0@0 1:4@0 1:1@0";
  for (const Case& c :
       {Case{"list:refreshView()", 3, "1:4@-10 1:0@-10 1:0@-10 1:4@-10", "1:4@-10 1:0@-10 1:0@-10 1:4@-10"},
        {"list:setInnerContainerSize(CCSize(20, 40))", 3, "1:4@-10 1:0@-10 1:4@-10", "1:4@-20 1:0@-20 1:0@-20 1:4@-20"},
        {"list:refreshView()", 2, bothEnds, bothEnds},
        {"list:setInnerContainerSize(CCSize(20, 20))", 2, bothEnds, bothEnds}}) {
    makeLists(1, c.items);
    run(std::string("list = lists[1] list:addEventListenerScrollView(function(sender, type) ") + kNoteEvent + c.again +
        " end)");
    const std::string log = actTwice(c.again);
    EXPECT_EQ(eval("first"), c.first) << c.again;
    EXPECT_EQ(eval("table.concat(seen, ' ')"), c.later) << c.again << ": a later frame";
    EXPECT_EQ(eval("frames - framesBefore"), "4") << c.again;
    EXPECT_EQ(occurrences(log, std::string("Cocos2d: ListView \"inventory\"") + kHeldBack), 1) << log;
    run("scene:removeChild(list, true) list = nil");
  }
}

// One listener of eight lists that refreshes all eight, shared or made for
// each list by one piece of source: within its run it hears each list's
// events once, where holding back only what each call is still handling let
// the calls grow as the factorial of the count.
TEST_F(StudioListenerScript, OneListenerOfEightListsThatRefreshesThemAllHearsEachListOnce) {
  runSceneThatActsInAFrame();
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
    // Two runs, each hearing every list's scrolling and top once: the second
    // starts with the top the first list raises after the first run.
    EXPECT_EQ(eval("table.concat(seen, ' ')"),
              "1:4@-10 1:0@-10 2:4@-10 2:0@-10 3:4@-10 3:0@-10 4:4@-10 4:0@-10 5:4@-10 5:0@-10 6:4@-10 6:0@-10 "
              "7:4@-10 7:0@-10 8:4@-10 8:0@-10 "
              "1:0@-10 1:4@-10 2:4@-10 2:0@-10 3:4@-10 3:0@-10 4:4@-10 4:0@-10 5:4@-10 5:0@-10 6:4@-10 6:0@-10 "
              "7:4@-10 7:0@-10 8:4@-10 8:0@-10")
        << listen;
    EXPECT_EQ(occurrences(log, std::string("Cocos2d: ListView \"inventory\"") + kHeldBack), 8) << log;
    run("for _, list in ipairs(lists) do scene:removeChild(list, true) end lists = nil");
  }
}

// A page view's listener that turns its own view on, a page a call, and steps
// it to the page at once: it hears each new page once and stops at the last.
TEST_F(StudioListenerScript, APageViewListenerThatTurnsItsOwnViewHearsEachPageOnce) {
  run(R"(
    pages = PageView:create()
    pages:setName('chapters')
    pages:setSize(CCSize(20, 20))
    for i = 1, 3 do pages:addPage(Layout:create()) end
    seen = {}
    pages:addEventListenerPageView(function(sender, type)
      seen[#seen + 1] = type .. '@' .. sender:getCurPageIndex()
      sender:scrollToPage(math.min(sender:getCurPageIndex() + 1, 2))
      sender:update(1)
    end)
  )");
  CapturedStdout out;
  run("pages:scrollToPage(1) pages:update(1)");
  const std::string log = out.text();
  EXPECT_EQ(eval("table.concat(seen, ' ')"), "0@1 0@2");
  EXPECT_EQ(occurrences(log, std::string("Cocos2d: PageView \"chapters\"") + kHeldBack), 1) << log;
}

// A frame-event listener that seeks its timeline twice, to frame 0 and then to
// play from 30, with events on two nodes at 0 and 30: it hears an event
// unless it is still handling it or, inside the loop that makes, was given it
// already, and the frames go on. The line names the timeline's node by its tag, or, with the tag a
// file's node has unless it gives one, by what it holds.
TEST_F(StudioListenerScript, ATimelineListenerThatSeeksBackAndForthEnds) {
  runSceneThatActsInAFrame();
  RunLoop::main().runFrames(1);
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
    run("first = table.concat(heard, ' ') heard = {}");
    RunLoop::main().runFrames(1);
    const std::string log = out.text();
    // The frame each call finds the timeline at. Four events (two nodes,
    // frames 0 and 30) bound how deep the calls nest.
    EXPECT_EQ(eval("first"), "0 0 30 30 30 0 30 30 31 0 0 30 30 0 0 30") << seek;
    EXPECT_EQ(eval("table.concat(heard, ' ')"), "31 0 0 30 30 0 0 30") << seek << ": the next frame";
    EXPECT_EQ(eval("frames - framesBefore"), "3") << seek;
    EXPECT_EQ(occurrences(log, std::string("Cocos2d: ") + c.named + kHeldBack), 1) << log;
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
