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

using StudioListenerScript = HeadlessLuaScene;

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

// A list's scroll listener that refreshes or resizes its own list, from a
// frame: the events the list raises inside the listener do not reach the
// listener again, one log line per run of the listener names the list, and
// the frame ends. The list's items of 10 in a view of 20 were laid out a frame
// before, so only the refresh or resize of the frame raises events: scrolling
// and the end it is at, or both ends when the items just fill the view.
TEST_F(StudioListenerScript, AScrollListenerThatRefreshesOrResizesItsOwnListIsNotCalledInsideItself) {
  runSceneThatActsInAFrame();
  struct Case {
    const char* again;
    int items;
    int calls;
  };
  for (const Case& c : {Case{"list:refreshView()", 3, 2},
                        {"list:setInnerContainerSize(CCSize(20, 40))", 3, 2},
                        {"list:refreshView()", 2, 3},
                        {"list:setInnerContainerSize(CCSize(20, 20))", 2, 3}}) {
    run("items = " + std::to_string(c.items) + R"(
      calls = 0
      list = ListView:create()
      list:setName('inventory')
      list:setSize(CCSize(20, 20))
      for i = 1, items do
        local item = Layout:create()
        item:setSize(CCSize(20, 10))
        list:pushBackCustomItem(item)
      end
      scene:addChild(list)
    )");
    RunLoop::main().runFrames(1);
    run(std::string("list:addEventListenerScrollView(function() calls = calls + 1 ") + c.again +
        " end) act = function() " + c.again + " end framesBefore = frames");
    CapturedStdout out;
    RunLoop::main().runFrames(2);
    const std::string log = out.text();
    EXPECT_EQ(eval("frames - framesBefore"), "2") << c.again;
    EXPECT_EQ(eval("calls"), std::to_string(c.calls)) << c.again;
    EXPECT_EQ(
        occurrences(log, "Cocos2d: ListView \"inventory\": scroll events it raises while its scroll listener runs"),
        c.calls)
        << log;
    run("scene:removeChild(list, true) list = nil");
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
