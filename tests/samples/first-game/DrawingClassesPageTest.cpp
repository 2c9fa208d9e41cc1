// The examples the Lua API reference gives for the drawing classes (the label
// atlas, render texture, clipping node, progress timer, motion streak, grid
// actions, page-turn transition), each run by the player in a main.lua of its
// own, and what their notes say of them against the screenshot and the log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

std::string reference() { return readText(fromEnvironment("VARNOWE_LUA_API_DOC")); }

// The code after "For example, " in the notes of a class's section; "" with
// a failure when there is none.
std::string exampleOf(const std::string& className) {
  const std::string text = reference();
  const size_t start = text.find("\n### " + className + "\n");
  const size_t end = text.find("\n### ", start + 1);
  const std::string marker = "For example, `";
  const size_t at = text.find(marker, start);
  if (start == std::string::npos || at == std::string::npos || at > end) {
    ADD_FAILURE() << "no example under " << className;
    return "";
  }
  const size_t code = at + marker.size();
  return text.substr(code, text.find('`', code) - code);
}

constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

// A game whose main.lua sets the guide's design size, makes a scene, runs the
// example and what the test adds, and shows the scene.
class ExampleGame : public GameFolder {
 public:
  ExampleGame() : GameFolder(Scripts::InGameFolder, Input::NotGiven) {}

  PlayerRun run(const std::string& example, const std::string& after, int frames) {
    write("main.lua",
          "CCEGLView:sharedOpenGLView():setDesignResolutionSize(320, 568, kResolutionShowAll)\n"
          "local scene = CCScene:create()\n" +
              example + "\n" + after + "\nCCDirector:sharedDirector():runWithScene(scene)\n");
    const PlayerRun run = GameFolder::run(frames);
    EXPECT_EQ(run.status, 0) << run.log;
    for (const char* trouble : {"LUA ERROR", "cannot read", "has no stencil", "said once"})
      EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
    return run;
  }
};

// Ten white digits of 16 x 24 pixels on black: the label's three cells are
// white, its lower-left corner at its position.
TEST(DrawingClassesPage, TheLabelAtlasDrawsItsDigitsFromTheMap) {
  ExampleGame game;
  game.image("res/digits.png", 160, 24, [](int x, int y) { return x % 16 < 12 && y > 2 ? kWhite : kBlack; });
  game.run(exampleOf("CCLabelAtlas"),
           "score:setPosition(100, 300)\nscene:addChild(score)\n"
           "print('size ' .. score:getContentSize().width .. ' ' .. score:getContentSize().height)\n",
           2);
  EXPECT_NE(game.log().find("size 48 24"), std::string::npos) << game.log();
  for (int cell = 0; cell < 3; ++cell) expectNear(game.at(100 + 16 * cell + 6, 310), kWhite, "a digit");
  expectNear(game.at(100 + 48 + 6, 310), kBlack, "right of the label");
}

// The ball drawn at (50, 50) of a 100-point image is in its middle; the image
// is centred on the render texture's position.
TEST(DrawingClassesPage, TheRenderTextureDrawsANodeFromItsLowerLeftCorner) {
  ExampleGame game;
  game.image("res/ball.png", 20, 20, [](int, int) { return kRed; });
  game.run(exampleOf("CCRenderTexture"), "shot:setPosition(160, 284)\nscene:addChild(shot)\n", 2);
  expectNear(game.at(160, 284), kRed, "the ball in the middle");
  expectNear(game.at(160 - 30, 284 - 30), kBlack, "the cleared image around it");
}

// The red square shows only within 50 points of the clipping node's origin.
TEST(DrawingClassesPage, TheClippingNodeShowsItsChildOnlyInTheDot) {
  ExampleGame game;
  game.run(exampleOf("CCClippingNode"), "scene:addChild(clip)\n", 2);
  expectNear(game.at(180, 304), kRed, "inside the dot");
  expectNear(game.at(240, 364), kBlack, "in the square, past the dot");
  expectNear(game.at(150, 274), kBlack, "in the dot, outside the square");
}

// The bar's left quarter shows; its midpoint and rate read back as set.
TEST(DrawingClassesPage, TheProgressBarShowsItsLeftQuarter) {
  ExampleGame game;
  game.image("res/bar.png", 200, 20, [](int, int) { return kWhite; });
  game.run(blockHolding(reference(), "scripting/lua/bindings/cocos2dx/progress/progress.pkg", "lua",
                        "CCProgressTimer:create(image)"),
           "bar:setPosition(160, 284)\nscene:addChild(bar)\n"
           "print('midpoint ' .. bar:getMidpoint().x .. ' ' .. bar:getMidpoint().y)\n",
           2);
  expectNear(game.at(60 + 25, 284), kWhite, "in the left quarter");
  expectNear(game.at(60 + 75, 284), kBlack, "past it");
  EXPECT_NE(game.log().find("midpoint 0 0.5"), std::string::npos) << game.log();
}

// The streak's head moves; the node stays at (0, 0) and the ribbon is drawn
// behind the head.
TEST(DrawingClassesPage, TheMotionStreakFollowsItsHead) {
  ExampleGame game;
  game.image("res/streak.png", 8, 8, [](int, int) { return kWhite; });
  game.run(exampleOf("CCMotionStreak"),
           "scene:addChild(trail)\n"
           "local x = 40\n"
           "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
           "  x = x + 4\n"
           "  trail:setPosition(x, 284)\n"
           "end, 0, false)\n"
           "print('position ' .. trail:getPositionX() .. ' ' .. trail:getPositionY())\n",
           20);
  EXPECT_NE(game.log().find("position 0 0"), std::string::npos) << game.log();
  EXPECT_GT(game.at(80, 284).r, 100) << "the ribbon behind the head, fading";
  expectNear(game.at(80, 320), kBlack, "beside the ribbon");
}

// Waves that move only in depth change no pixel under the 2D projection the
// player starts with: the scene looks as through a grid that moves nothing.
// Under the 3D projection of the example they show.
TEST(DrawingClassesPage, DepthWavesShowOnlyUnderThe3DProjection) {
  const std::string example = exampleOf("CCGridAction");
  const std::string stripes =
      "for i = 0, 15 do\n"
      "  local stripe = CCLayerColor:create(i % 2 == 0 and ccc4(255, 0, 0, 255) or ccc4(0, 0, 255, 255), 20, 568)\n"
      "  stripe:setPosition(20 * i, 0)\n"
      "  scene:addChild(stripe)\n"
      "end\n"
      "print('projection ' .. CCDirector:sharedDirector():getProjection())\n";
  auto shot = [&](const std::string& code, std::string* log = nullptr) {
    ExampleGame game;
    game.run(stripes + code, "", 30);
    if (log != nullptr) *log = game.log();
    CCImage* image = game.screenshot();
    return image == nullptr ? std::vector<unsigned char>()
                            : std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen());
  };
  // The channels further than 2 apart.
  auto changed = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = a.size() == b.size() && !a.empty() ? 0 : -1;
    for (size_t i = 0; count >= 0 && i < a.size(); ++i) count += std::abs(a[i] - b[i]) > 2;
    return count;
  };
  const std::string still =
      replaced(example, "CCWaves3D:create(2, CCSize(16, 12), 2, 40)", "CCTiledGrid3DAction:create(2, CCSize(16, 12))");
  const std::string in2D = "CCDirector:sharedDirector():setProjection(kCCDirectorProjection3D); ";
  std::string log;
  EXPECT_EQ(changed(shot(replaced(example, in2D, ""), &log), shot(replaced(still, in2D, ""))), 0)
      << "under the 2D projection the waves move nothing";
  EXPECT_NE(log.find("projection 0"), std::string::npos) << "the player starts in 2D\n" << log;
  EXPECT_GT(changed(shot(example), shot(still)), 1000) << "under the 3D projection they show";
}

// The page turn runs to the next scene.
TEST(DrawingClassesPage, ThePageTurnShowsTheNextScene) {
  const std::string text = reference();
  const std::string row = referenceRow(text, "CCTransitionPageTurn", "create");
  const std::string marker = "For example, `";
  const size_t at = row.find(marker);
  ASSERT_NE(at, std::string::npos) << row;
  const std::string example = row.substr(at + marker.size(), row.find('`', at + marker.size()) - at - marker.size());
  ExampleGame game;
  game.run(
      "local nextScene = CCScene:create()\n"
      "nextScene:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255)))\n"
      "nextScene:retain()\n"
      "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
      "  if nextScene then\n" +
          example +
          "\n"
          "    nextScene:release()\n"
          "    nextScene = nil\n"
          "  end\n"
          "end, 0.1, false)\n",
      "", 100);
  expectNear(game.at(160, 284), kRed, "the next scene");
}

}  // namespace
}  // namespace cocos2d::testing
