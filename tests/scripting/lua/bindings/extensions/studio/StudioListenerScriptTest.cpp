// Listeners added by scripts hear what happens in a running scene: a tap from
// the input script on a button, and an armature playing on the scheduler.

#include <string>

#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/HeadlessLuaScene.h"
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
