// A scene file made here, loaded in the running player: its auto-played
// timeline moves a sprite, read back from the screen at chosen frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/builder_reader/CCBProxy.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/builder_reader/SceneFileWriter.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

class PlayerSceneFile : public PlayerGameTest {
 protected:
  // The RGB of screen point (x, y), y up, in a saved 32 x 32 frame.
  static std::vector<int> pixel(CCImage* frame, int x, int y) {
    const unsigned char* p = frame->getData() + (size_t(31 - y) * 32 + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
  }

  ResourceRoot root;
};

TEST_F(PlayerSceneFile, AutoPlayedTimelineMovesTheSpriteAcrossTheScreen) {
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local scene = CCScene:create()
    scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)))
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  std::vector<unsigned char> red(8 * 8 * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  CCImage* image = new CCImage();
  ASSERT_TRUE(image->initWithRawData(red.data(), int(red.size()), 8, 8, 8, true));
  ASSERT_TRUE(image->saveToFile((root.path() + "/res/red.png").c_str(), false));
  image->release();

  Writer writer;
  writer.autoPlaySequenceId = 0;
  writer.sequence(1.0f, "slide", 0, -1);
  Node sprite("CCSprite", {{kCCBPropTypeSpriteFrame, "displayFrame", cat({writer.ref(""), writer.ref("res/red.png")})},
                           {kCCBPropTypePosition, "position", position(4, 16, 0)}});
  sprite.animations = {
      {0, {{"position", kCCBPropTypePosition, {Keyframe(0, 1, pair(4, 16)), Keyframe(1, 1, pair(28, 16))}}}}};
  const Bytes file = writer.file(Node("CCNode", {}, {sprite}));
  root.writeFile("root/res/slide.ccbi", std::string(file.begin(), file.end()));

  RecordingDelegate application;
  PlayerOptions options;
  options.resourceRoot = root.path();
  options.backend = "headless";
  options.width = 32;
  options.height = 32;
  options.scale = 1;
  Player player(options);
  ASSERT_TRUE(player.start());
  player.runFrames(1);
  CCBProxy* proxy = CCBProxy::create();
  CCNode* scene = proxy->readCCBFromFile("res/slide", proxy->createCCBReader());
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(CCDirector::sharedDirector()->getRunningScene(), nullptr);
  CCDirector::sharedDirector()->getRunningScene()->addChild(scene);

  struct Case {
    int frames;  // run before the screenshot
    int redX;    // a column inside the sprite
    int blueX;   // a column it has left or not reached
  };
  // 60 frames a second; the timeline's first frame only starts its clock.
  for (const Case& c : {Case{1, 4, 12}, {30, 16, 6}, {31, 28, 18}}) {
    player.runFrames(c.frames);
    const std::string shot = root.file("frame.png");
    ASSERT_TRUE(player.saveScreenshot(shot));
    CCImage* frame = new CCImage();
    ASSERT_TRUE(frame->initWithImageFile(shot.c_str()));
    EXPECT_EQ(pixel(frame, c.redX, 16), (std::vector<int>{255, 0, 0})) << c.frames;
    EXPECT_EQ(pixel(frame, c.blueX, 16), (std::vector<int>{0, 0, 255})) << c.frames;
    frame->release();
  }
}

}  // namespace
}  // namespace cocos2d::testing
