// A game's scene of special nodes through the player: a particle effect, a
// TMX map, a draw node, a clipped sprite and a progress timer, drawn
// headless, then saved from the script through a render texture.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d::testing {
namespace {

using Rgb = std::array<int, 3>;

// A PNG of width x height pixels, coloured by column band: each entry of
// bands covers `width / bands.size()` columns.
bool writeBands(const std::string& path, int width, int height, const std::vector<Rgb>& bands) {
  std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Scales the column to a band: with 16 columns and two bands, x = 7 gives 14 / 16 = 0 and x
      // = 8 gives 16 / 16 = 1. As x stays below width, the index stays below bands.size(); bands
      // must not be empty.
      const Rgb& colour = bands[size_t(x) * bands.size() / size_t(width)];
      unsigned char* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
      p[0] = static_cast<unsigned char>(colour[0]);
      p[1] = static_cast<unsigned char>(colour[1]);
      p[2] = static_cast<unsigned char>(colour[2]);
      // Opaque, so the colours reach the screen unblended with what lies behind.
      p[3] = 255;
    }
  }
  CCImage* image = new CCImage();
  // A failed init skips the save, and the release below runs either way.
  const bool saved = image->initWithRawData(rgba.data(), int(rgba.size()), width, height, 8, true) &&
                     image->saveToFile(path.c_str(), false);
  image->release();
  return saved;
}

// The RGB at GL position (x, y) of a top-down image of the 64 x 64 view.
Rgb rgbAt(CCImage* image, int x, int y) {
  // GL rows count from the bottom and image rows from the top, so y is flipped: (3, 3) is read
  // from row 60, at byte (60 * 64 + 3) * 4 = 15372. The width of 64 is fixed here, so an image of
  // another size would be misread.
  const unsigned char* p = image->getData() + (size_t(63 - y) * 64 + size_t(x)) * 4;
  return {p[0], p[1], p[2]};
}

class NodeShowcase : public PlayerGameTest {
 protected:
  ResourceRoot root;
};

// The same scene is captured twice, once by the script's render texture and once by the player's
// screenshot. Both are checked at known points and then against each other.
TEST_F(NodeShowcase, ScriptShowsSpecialNodesAndSavesThemThroughARenderTexture) {
  // Tile 1 red, tile 2 green (8 x 8 each); a 2 x 1 map of them; white sprites.
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    scene = CCScene:create()
    scene:addChild(CCLayerColor:create(ccc4(0, 0, 0, 255)))

    local map = CCTMXTiledMap:create("res/map.tmx")
    scene:addChild(map)
    layerName = map:layerNamed("ground"):getLayerName()

    local draw = CCDrawNode:create()
    draw:drawDot(ccp(40, 8), 4, ccc4f(0, 0, 1, 1))
    scene:addChild(draw)

    local clip = CCClippingRegionNode:create(CCRect(0, 32, 8, 16))
    local clipped = CCSprite:create("res/white.png")
    clipped:setPosition(8, 40)
    clip:addChild(clipped)
    scene:addChild(clip)

    local timer = CCProgressTimer:create(CCSprite:create("res/white.png"))
    timer:setType(kCCProgressTimerTypeBar)
    timer:setMidpoint(ccp(0, 0.5))
    timer:setBarChangeRate(ccp(1, 0))
    timer:setPercentage(50)
    timer:setPosition(40, 40)
    scene:addChild(timer)

    sun = CCParticleSun:create()
    sun:setPosition(56, 56)
    -- Kept to its corner: the particles stay where they are born, 8 points wide.
    sun:setSpeed(0)
    sun:setSpeedVar(0)
    sun:setPosVar(ccp(0, 0))
    sun:setStartSize(8)
    sun:setStartSizeVar(0)
    sun:setEndSize(kCCParticleStartSizeEqualToEndSize)
    scene:addChild(sun)

    CCDirector:sharedDirector():runWithScene(scene)

    function saveScene(path)
      local target = CCRenderTexture:create(64, 64)
      target:begin()
      scene:visit()
      target:endToLua()
      return target:saveToFile(path)
    end
  )"}}));
  // Two bands of 8 columns make the two 8 by 8 tiles of the map's tileset, red for GID 1 and green
  // for GID 2.
  ASSERT_TRUE(writeBands(root.path() + "/res/tiles.png", 16, 8, {{255, 0, 0}, {0, 255, 0}}));
  ASSERT_TRUE(writeBands(root.path() + "/res/white.png", 16, 16, {{255, 255, 255}}));
  // The tile data is base64 of the little-endian GIDs 1 and 2.
  root.writeFile("root/res/map.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8">
<tileset name="tiles" firstgid="1" tilewidth="8" tileheight="8"><image source="tiles.png" width="16" height="8"/></tileset>
<layer name="ground" width="2" height="1"><data encoding="base64">AQAAAAIAAAA=</data></layer>
</map>)");

  RecordingDelegate application;
  // The view has to be 64 by 64: rgbAt and the script's render texture both assume that size.
  Player player(headlessOptions(root, 64, 64));
  ASSERT_TRUE(player.start());
  ASSERT_FALSE(player.mainFailed());
  // Gives the particle effect time to emit; the other nodes do not change from frame to frame.
  player.runFrames(20);
  EXPECT_EQ(luaValue("layerName"), "ground");
  EXPECT_EQ(luaValue("sun:getParticleCount() > 0"), "true");

  const std::string saved = root.file("scene.png");
  const std::string shot = root.file("frame.png");
  // No frame runs between this call and the screenshot, so the particles stand still and the two
  // images can be compared pixel by pixel.
  EXPECT_EQ(luaValue("saveScene(" + quoted(saved) + ")"), "true");
  ASSERT_TRUE(player.saveScreenshot(shot));

  CCImage* file = new CCImage();
  CCImage* frame = new CCImage();
  ASSERT_TRUE(file->initWithImageFile(saved.c_str()));
  ASSERT_TRUE(frame->initWithImageFile(shot.c_str()));
  // Checked before any pixel is read, since rgbAt indexes by a fixed width.
  ASSERT_EQ(file->getWidth(), 64);
  ASSERT_EQ(file->getHeight(), 64);

  struct Case {
    int x, y;
    Rgb rgb;
    const char* what;
  };
  // The points follow from the script's geometry. The clip region spans x 0 to 8 while its sprite
  // spans 0 to 16, so x = 4 shows and x = 12 does not. The timer's sprite spans 32 to 48 and fills
  // from its left edge, so at 50 percent it ends at 40: 35 is white and 45 black. The dot has
  // radius 4 around (40, 8), which leaves (50, 8) outside.
  for (const Case& c : {Case{3, 3, {255, 0, 0}, "tile 1"},
                        {12, 4, {0, 255, 0}, "tile 2"},
                        {40, 8, {0, 0, 255}, "dot"},
                        {50, 8, {0, 0, 0}, "beside the dot"},
                        {4, 40, {255, 255, 255}, "clipped sprite inside"},
                        {12, 40, {0, 0, 0}, "clipped sprite outside"},
                        {35, 40, {255, 255, 255}, "timer's shown half"},
                        {45, 40, {0, 0, 0}, "timer's hidden half"}}) {
    EXPECT_EQ(rgbAt(frame, c.x, c.y), c.rgb) << c.what;
    EXPECT_EQ(rgbAt(file, c.x, c.y), c.rgb) << c.what;
  }
  // The file holds the frame: the particles' pixels included.
  int differing = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Rgb a = rgbAt(file, x, y), b = rgbAt(frame, x, y);
      // Counts channels, not pixels, and allows a difference of 2 for rounding in blending.
      for (int i = 0; i < 3; ++i) differing += std::abs(a[i] - b[i]) > 2 ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0);
  int lit = 0;
  // The 16 by 16 corner around the effect at (56, 56). No other node draws there over the black
  // background, so any red comes from particles. Without this check, two images that both lacked
  // the effect would still match.
  for (int y = 48; y < 64; ++y)
    for (int x = 48; x < 64; ++x) lit += rgbAt(frame, x, y)[0] > 0 ? 1 : 0;
  EXPECT_GT(lit, 0) << "the particle effect shows";
  file->release();
  frame->release();
}

}  // namespace
}  // namespace cocos2d::testing
