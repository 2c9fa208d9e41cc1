// The guide's later sections as an author follows them: each snippet put into
// a main.lua after the physics example's first lines, with small resource
// files made here, and run by the player; and the guide's words on touches
// during a transition, the writable folder, a window without a display and
// shared modules run as plain scripts, against what the player does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"
#include "tests/cocos2dx/tilemaps/TileMapTestSupport.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

std::string guide() { return readText(fromEnvironment("VARNOWE_GUIDE")); }

// The one block of a section with the given word after the fence.
std::string onlyBlock(const std::string& section, const std::string& info = "lua") {
  std::vector<std::string> texts;
  for (const Block& block : fencedBlocks(guide()))
    if (block.section == section && block.info == info) texts.push_back(block.text);
  EXPECT_EQ(texts.size(), 1u) << "the section " << section << " shows one " << info << " block";
  return texts.empty() ? "" : texts[0];
}

// The lines of the physics example a snippet goes after: the design size and
// the scene.
std::string firstLines() {
  std::string physics;
  for (const Block& block : fencedBlocks(guide()))
    if (block.section == "Physics" && block.text.find("world:start()") != std::string::npos) physics = block.text;
  std::string lines;
  std::istringstream text(physics);
  for (std::string line; std::getline(text, line);)
    if (line.find("setDesignResolutionSize") != std::string::npos || line == "local scene = CCScene:create()")
      lines += line + "\n";
  EXPECT_NE(lines.find("local scene"), std::string::npos) << "the physics example makes no scene";
  return lines;
}

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kRed{220, 40, 40};
constexpr Colour kBlue{40, 60, 220};

// A game folder whose main.lua is a snippet between the physics example's
// first lines and runWithScene, with what the test adds after the snippet,
// run headless by the player from the game's folder.
class SnippetGame : public GameFolder {
 public:
  SnippetGame() : GameFolder(Scripts::InGameFolder) { addSetting("path.writable = " + scratch().path("data")); }

  // A run whose log holds no trouble but the lines expected.
  PlayerRun run(const std::string& snippet, const std::string& after, int frames, const std::string& input = "",
                const std::set<std::string>& expected = {}) {
    write("main.lua", firstLines() + snippet + "\n" + after + "\nCCDirector:sharedDirector():runWithScene(scene)\n");
    const PlayerRun run = GameFolder::run(frames, input);
    EXPECT_EQ(run.status, 0) << run.log;
    for (const char* trouble : {"LUA ERROR", "cannot read", "not found", "is not installed"}) {
      if (expected.count(trouble) == 0) {
        EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
      }
    }
    return run;
  }

  // The value printed after "name " (a probe's line), or "" with a failure.
  std::string probe(const std::string& name) const {
    for (const std::string& line : printed())
      if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
    ADD_FAILURE() << "no line " << name << " in:\n" << log();
    return "";
  }

  double number(const std::string& name) const { return std::atof(probe(name).c_str()); }
};

// Lua run on the frames given, after the snippet: `on(frame, function)`.
const char kOnFrames[] = R"(
local onFrames, frameCount = {}, 0
local function on(frame, call) onFrames[frame] = call end
CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
  frameCount = frameCount + 1
  if onFrames[frameCount] then onFrames[frameCount]() end
end, 0, false)
)";

// A map of 20 x 10 tiles of 16 pixels, its bottom row of gid 1 (a red tile),
// and two objects: "start", a 16-pixel square whose top is 112 pixels below
// the map's top, and a coin.
void writeLevel(SnippetGame& game) {
  game.image("res/maps/tiles.png", 32, 16, [](int x, int) { return x < 16 ? kRed : kBlue; });
  std::vector<unsigned> gids(200, 0);
  for (int column = 0; column < 20; ++column) gids[9 * 20 + column] = 1;
  game.write("res/maps/level.tmx",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<map version=\"1.0\" orientation=\"orthogonal\" width=\"20\" height=\"10\" tilewidth=\"16\" "
             "tileheight=\"16\">\n"
             " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\">\n"
             "  <image source=\"tiles.png\" width=\"32\" height=\"16\"/>\n"
             " </tileset>\n"
             " <layer name=\"ground\" width=\"20\" height=\"10\">\n"
             "  " +
                 dataElement(gids) +
                 "\n"
                 " </layer>\n"
                 " <objectgroup name=\"spawns\">\n"
                 "  <object name=\"start\" type=\"spawn\" x=\"32\" y=\"112\" width=\"16\" height=\"16\"/>\n"
                 "  <object name=\"coin\" type=\"pickup\" x=\"200\" y=\"40\" width=\"8\" height=\"8\"/>\n"
                 " </objectgroup>\n"
                 "</map>\n");
}

// Under a content scale factor of 2 the map draws each pixel at half a point;
// an object's x and y stay the file's pixels.
TEST(GuideChapters, TheTileMapSnippetReadsTilesAndObjects) {
  struct Case {
    const char* scale;
    const char* cellAt;  // where the map draws the start's cell, column 2 and row 7 from the top
    const char* map;
  };
  for (const Case& c :
       {Case{"", "32 32", "320 160"}, {"CCDirector:sharedDirector():setContentScaleFactor(2)\n", "16 16", "160 80"}}) {
    SnippetGame game;
    writeLevel(game);
    game.run(c.scale + onlyBlock("Tile maps"),
             "local cell = ground:positionAt(ccp(2, 7))\n"
             "print('gid ' .. tostring(gid))\n"
             "print('startAt ' .. startX .. ' ' .. startY)\n"
             "print('cellAt ' .. cell.x .. ' ' .. cell.y)\n"
             "print('map ' .. map:getContentSize().width .. ' ' .. map:getContentSize().height)\n",
             3);
    EXPECT_EQ(game.probe("gid"), "1");
    // The object's bottom edge, up from the map's bottom: 160 - (112 + 16), at any scale.
    EXPECT_EQ(game.probe("startAt"), "32 32") << c.scale;
    EXPECT_EQ(game.probe("cellAt"), c.cellAt) << c.scale;
    EXPECT_EQ(game.probe("map"), c.map) << c.scale;
    if (*c.scale != '\0') continue;
    const std::vector<std::string> lines = game.printed();
    const auto start = std::find(lines.begin(), lines.end(), "start spawn");
    ASSERT_NE(start, lines.end()) << "the loop prints each object's name and type";
    ASSERT_NE(start + 1, lines.end());
    EXPECT_EQ(*(start + 1), "coin pickup") << "in the file's order";
    expectNear(game.at(8, 8), kRed, "a tile of the ground row, at the map's bottom left");
  }
}

// An archive packed with another key, or under another signature, does not
// load, and the player prints the guide's line for each.
TEST(GuideChapters, AnArchiveOfAnotherKeyOrSignaturePrintsTheGuidesLine) {
  struct Case {
    const char* options;
    const char* holding;
  };
  for (const Case& c : {Case{"--key notthekey1", "another key"}, {"--signature OTHR", "another signature"}}) {
    std::string shown;
    for (const Block& block : fencedBlocks(guide()))
      if (block.section == "Packing and running the game" && block.text.find(c.holding) != std::string::npos)
        shown = block.text;
    ASSERT_FALSE(shown.empty()) << "the guide shows no line holding " << c.holding;
    GameFolder game(GameFolder::Scripts::InScriptsFolder, GameFolder::Input::NotGiven);
    game.write("scripts/main.lua", "print('main')\n");
    const std::string root = game.scratch().path("game");
    fs::create_directories(root + "/res");
    const std::string command = "'" + fromEnvironment("VARNOWE_PACK_SCRIPTS") + "' " + c.options + " '" + root +
                                "/scripts' '" + root + "/res/game.zip' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    game.run(1);
    EXPECT_NE(game.shownLog().find(replaced(shown, "/home/me/first-game/", "/home/me/game/")), std::string::npos)
        << "the guide shows:\n"
        << shown << "the player printed:\n"
        << game.shownLog();
  }
}

// The sample's scripts zipped by hand from the game's folder, as zip -r
// stores them: folders, then files under their paths.
Bytes sampleZippedByHand() {
  std::vector<ZipEntry> entries{{"scripts/", {}, 0}, {"scripts/scenes/", {}, 0}};
  for (const char* script : {"scripts/scenes/title.lua", "scripts/main.lua"})
    entries.push_back({script, readBytes(sampleSource() + "/" + script), Z_DEFLATED});
  return buildZip(entries);
}

// An archive zipped by hand holds no "main": run from the game's folder the
// player names what the archive holds, and run from the scripts' folder it
// says the plain scripts run, in the guide's lines.
TEST(GuideChapters, AnArchiveZippedByHandPrintsTheGuidesLines) {
  std::vector<std::string> shown;
  for (const Block& block : fencedBlocks(guide()))
    if (block.section == "Packing and running the game" && block.info == "console" &&
        block.text.find("no archive holds") != std::string::npos)
      shown.push_back(block.text);
  ASSERT_EQ(shown.size(), 2u) << "the guide shows the archive run from the game's folder and from its scripts";
  for (std::string& text : shown)
    for (size_t at = text.find("/home/me/first-game/"); at != std::string::npos;
         at = text.find("/home/me/first-game/", at))
      text.replace(at, std::string("/home/me/first-game/").size(), "/home/me/game/");
  for (const auto scripts : {GameFolder::Scripts::InGameFolder, GameFolder::Scripts::InScriptsFolder}) {
    GameFolder game(scripts, GameFolder::Input::NotGiven);
    for (const char* script : {"scripts/scenes/title.lua", "scripts/main.lua"})
      game.write(script, readBytes(sampleSource() + "/" + script));
    game.write("res/game.zip", sampleZippedByHand());
    game.run(1);
    const std::string& expected = shown[scripts == GameFolder::Scripts::InGameFolder ? 0 : 1];
    EXPECT_NE(game.shownLog().find(expected), std::string::npos) << "the guide shows:\n"
                                                                 << expected << "the player printed:\n"
                                                                 << game.shownLog();
  }
}

// A list of at most 40 sparks emitted for a tenth of a second, living half a
// second, and its image.
void writeBurst(SnippetGame& game) {
  game.image("res/particles/spark.png", 8, 8, [](int, int) { return kWhite; });
  std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
  const std::vector<std::pair<std::string, std::string>> keys = {{"maxParticles", "40"},
                                                                 {"duration", "0.1"},
                                                                 {"emitterType", "0"},
                                                                 {"angle", "90"},
                                                                 {"angleVariance", "60"},
                                                                 {"speed", "150"},
                                                                 {"speedVariance", "30"},
                                                                 {"gravityx", "0"},
                                                                 {"gravityy", "-100"},
                                                                 {"particleLifespan", "0.5"},
                                                                 {"particleLifespanVariance", "0.1"},
                                                                 {"startParticleSize", "12"},
                                                                 {"finishParticleSize", "4"},
                                                                 {"startColorRed", "1"},
                                                                 {"startColorGreen", "0.8"},
                                                                 {"startColorBlue", "0.2"},
                                                                 {"startColorAlpha", "1"},
                                                                 {"finishColorRed", "1"},
                                                                 {"finishColorGreen", "0.2"},
                                                                 {"finishColorBlue", "0"},
                                                                 {"finishColorAlpha", "0"},
                                                                 {"blendFuncSource", "770"},
                                                                 {"blendFuncDestination", "1"}};
  for (const auto& [key, value] : keys) list += "<key>" + key + "</key><real>" + value + "</real>\n";
  list += "<key>textureFileName</key><string>spark.png</string>\n</dict></plist>\n";
  game.write("res/particles/burst.plist", list);
}

std::string burstSnippet() { return blockHolding(guide(), "Particles", "lua", "CCParticleSystemQuad:create"); }

// The burst shows sparks, then removes itself.
TEST(GuideChapters, TheParticleSnippetBurstsAndRemovesItself) {
  SnippetGame game;
  writeBurst(game);
  game.run(burstSnippet(),
           std::string(kOnFrames) +
               "on(4, function() print('sparks ' .. burst:getParticleCount()) end)\n"
               "on(90, function() print('children ' .. scene:getChildrenCount()) end)\n"
               "print('missing ' .. tostring(CCParticleSystemQuad:create('res/particles/none.plist')))\n",
           95, "", {"cannot read", "not found"});
  EXPECT_EQ(game.probe("missing"), "nil") << "a list that cannot be read";
  EXPECT_GT(game.number("sparks"), 0);
  EXPECT_EQ(game.probe("children"), "0") << "the burst removed itself";
}

// The board's own generator deals the same board whether sparks were born
// before it or not; math.random, seeded alike, does not give the same numbers.
TEST(GuideChapters, TheBoardsOwnGeneratorIsNotMovedByParticles) {
  const std::string deal = blockHolding(guide(), "Particles", "lua", "newGenerator");
  std::string boards[2], randoms[2];
  for (int sparks = 0; sparks < 2; ++sparks) {
    SnippetGame game;
    writeBurst(game);
    game.run(
        "math.randomseed(5)\n" + (sparks == 1 ? burstSnippet() : std::string()),
        std::string(kOnFrames) + "on(20, function()\n" + deal + "\nprint('random ' .. math.random(1000000))\nend)\n",
        25, "", {"cannot read", "not found"});
    boards[sparks] = game.probe("board");
    randoms[sparks] = game.probe("random");
  }
  EXPECT_EQ(boards[0].size(), 7u);
  EXPECT_EQ(boards[0], boards[1]) << "the board's generator";
  EXPECT_NE(randoms[0], randoms[1]) << "math.random's, which the sparks drew from";
}

// The scene kept with retain is shown two seconds later; without it the
// player says what the guide says.
TEST(GuideChapters, ANodeKeptForLaterNeedsRetain) {
  const std::string snippet = onlyBlock("Nodes kept for later");
  {
    SnippetGame game;
    game.run(snippet, "", 140);
    expectNear(game.at(160, 284), kBlue, "the next scene");
    EXPECT_EQ(game.log().find("the scene is null"), std::string::npos) << game.log();
  }
  SnippetGame game;
  game.run(replaced(snippet, "nextScene:retain()\n", ""), "", 140, "", {"LUA ERROR"});
  EXPECT_NE(game.log().find("replaceScene: the scene is null"), std::string::npos) << game.log();
  EXPECT_NE(game.log().find("invalid 'self' in function 'release'"), std::string::npos) << game.log();
}

// The guide's prose, its lines joined.
std::string guideProse() {
  std::string prose = guide();
  std::replace(prose.begin(), prose.end(), '\n', ' ');
  return prose;
}

// What the scheduler keeps: a particle system made and never added, and a
// scene that scheduled its update, outlive their frame, while a node nothing
// holds goes at its end; unscheduled, cleaned up, or removed from the tree
// with cleanup, each goes by the end of that frame. A node gone is null to
// scripts (tolua.isnull).
TEST(GuideChapters, TheSchedulerKeepsWhatItUpdatesUntilItIsLetGo) {
  EXPECT_NE(guideProse().find(
                "The scheduler holds what it updates too: a node whose update is scheduled (`scheduleUpdate()`, or "
                "the scheduler's `scheduleUpdateForTarget`) lives past the frame's end though nothing else holds it, "
                "until its update is unscheduled or the node is cleaned up. A particle system schedules its update as "
                "it is made, so one made and never added stays for good, and so does a scene that called "
                "`scheduleUpdate()` and was never shown. `unscheduleUpdate()`, or `cleanup()`, which stops its "
                "actions as well, lets such a node go by the end of that frame when nothing else holds it; a node in "
                "the tree is cleaned up as it leaves it with `removeFromParentAndCleanup(true)`."),
            std::string::npos)
      << "the guide's Nodes kept for later no longer says what this test runs";
  SnippetGame game;
  writeBurst(game);
  game.run("", std::string(kOnFrames) + R"(
local function gone(node) return tostring(tolua.isnull(node)) end
local plain = CCNode:create()
local sparks = CCParticleSystemQuad:create("res/particles/burst.plist")
local forgotten = CCParticleSystemQuad:create("res/particles/burst.plist")
local unseen = CCScene:create()
unseen:scheduleUpdate()
local held = CCNode:create()
CCDirector:sharedDirector():getScheduler():scheduleUpdateForTarget(held, 0, false)
local child = CCParticleSystemQuad:create("res/particles/burst.plist")
scene:addChild(child)
on(3, function()
  print("kept " .. gone(plain) .. " " .. gone(sparks) .. " " .. gone(unseen) .. " " .. gone(held) .. " " .. gone(child))
  sparks:unscheduleUpdate()
  unseen:cleanup()
  CCDirector:sharedDirector():getScheduler():unscheduleUpdateForTarget(held)
  child:removeFromParentAndCleanup(true)
end)
on(4, function()
  print("let go " .. gone(sparks) .. " " .. gone(unseen) .. " " .. gone(held) .. " " .. gone(child))
end)
on(60, function() print("later " .. gone(forgotten)) end)
)",
           62);
  EXPECT_EQ(game.probe("kept"), "true false false false false");
  EXPECT_EQ(game.probe("let go"), "true true true true");
  EXPECT_EQ(game.probe("later"), "false") << "a particle system never added stays";
}

// Run from the game's folder laid out as the guide shows it, the player's
// first line says where main.lua is and how to run it; run that way, from the
// scripts' folder with the game's folder as the root, the game runs.
TEST(GuideChapters, TheFolderOfAGameSaysHowToRunItsPlainScripts) {
  EXPECT_NE(guideProse().find("The player looks for `main.lua` in the root and the current folder, not in `scripts/`, "
                              "so until the scripts are packed run it from `scripts/` with `--root ..`"),
            std::string::npos)
      << "the guide's The folder of a game no longer says it";
  GameFolder fromGame(GameFolder::Scripts::InGameFolder, GameFolder::Input::NotGiven);
  fromGame.write("scripts/main.lua", "print('main ran')\n");
  fromGame.run(1);
  const std::string log = fromGame.shownLog();
  EXPECT_NE(log.find("\"main\" is looked for as main.lua in the same folders, and neither holds one, but "
                     "\"/home/me/game/scripts/main.lua\" is there: run the player from \"/home/me/game/scripts\" "
                     "with --root ..\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("main ran"), std::string::npos) << log;
  GameFolder fromScripts(GameFolder::Scripts::InScriptsFolder, GameFolder::Input::NotGiven);
  fromScripts.write("scripts/main.lua", "print('main ran')\n");
  fromScripts.run(1);
  EXPECT_NE(fromScripts.shownLog().find("main ran\n"), std::string::npos) << fromScripts.shownLog();
}

// Digits 0 to 9 of 16 x 24 points side by side in one white image: "120" is
// three of them wide, drawn where the label stands.
TEST(GuideChapters, TheBitmapFontSnippetDrawsTheScore) {
  SnippetGame game;
  game.image("res/fonts/digits.png", 160, 24, [](int, int) { return kWhite; });
  std::string font =
      "info face=\"Digits\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
      "padding=0,0,0,0 spacing=0,0\n"
      "common lineHeight=24 base=20 scaleW=160 scaleH=24 pages=1 packed=0\n"
      "page id=0 file=\"digits.png\"\n"
      "chars count=10\n";
  for (int digit = 0; digit < 10; ++digit)
    font += "char id=" + std::to_string(48 + digit) + " x=" + std::to_string(16 * digit) +
            " y=0 width=16 height=24 xoffset=0 yoffset=0 xadvance=16 page=0 chnl=0\n";
  game.write("res/fonts/digits.fnt", font);
  game.run(onlyBlock("Bitmap-font labels"),
           "print('score ' .. score:getString() .. ' ' .. score:getContentSize().width .. ' ' .. "
           "score:getContentSize().height)\n"
           "local other = CCLabelBMFont:create('1x2', 'res/fonts/digits.fnt')\n"
           "print('other ' .. other:getContentSize().width)\n",
           3);
  EXPECT_EQ(game.probe("score"), "120 48 24");
  EXPECT_EQ(game.probe("other"), "32") << "a character the font does not have is left out";
  expectNear(game.at(160, 520), kWhite, "the middle digit");
  expectNear(game.at(100, 520), {0, 0, 0}, "beside the score");
}

// A stored value a getter cannot read as its type prints the guide's line
// once for the key and type, and reads as the guide says.
TEST(GuideChapters, AStoredValueAGetterCannotReadPrintsTheGuidesLineOnce) {
  const std::string line =
      replaced(blockHolding(guide(), "Settings", "console", "user defaults"), "/home/me/first-game/", "/home/me/game/");
  GameFolder game(GameFolder::Scripts::InGameFolder, GameFolder::Input::NotGiven);
  game.addSetting("path.writable = " + game.scratch().path("game/saves"));
  game.write("saves/UserDefault.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
             "<key>best</key><string>lots</string>\n<key>names</key><array/>\n</dict></plist>\n");
  game.write("main.lua", R"(
    local defaults = CCUserDefault:sharedUserDefault()
    print("best " .. defaults:getIntegerForKey("best", 5) .. " " .. defaults:getIntegerForKey("best"))
    print("names " .. defaults:getFloatForKey("names", 2.5))
  )");
  EXPECT_EQ(game.run(1).status, 0);
  const std::string log = game.shownLog();
  EXPECT_EQ(occurrences(log, line), 1) << "the guide shows:\n" << line << "the player printed:\n" << log;
  EXPECT_NE(log.find("best 0 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("names 2.5\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\"names\" holds an array, not a number, so getFloatForKey gives the default, 2.5"),
            std::string::npos)
      << log;
}

// The title made at size 0 prints the guide's line once, though its text is
// drawn again; the same title at its own size prints none.
TEST(GuideChapters, ATitleOfSizeZeroPrintsTheGuidesLineOnce) {
  std::string title;
  for (const Block& block : fencedBlocks(guide()))
    if (block.section == "Labels" && block.text.find("function newTitle(") != std::string::npos) title = block.text;
  ASSERT_FALSE(title.empty()) << "the Labels section shows no newTitle";
  const std::string line = onlyBlock("Labels", "console");
  const std::string show =
      "local title = newTitle(CCDirector:sharedDirector():getWinSize())\nscene:addChild(title)\n"
      "title:setString('First Game!')\nprint('title ' .. title:getContentSize().height)\n";
  SnippetGame speck;
  speck.run(replaced(title, ", 40)", ", 0)"), show, 3);
  EXPECT_EQ(occurrences(speck.shownLog(), speck.withChunksAsShown(line)), 1) << speck.shownLog();
  EXPECT_LE(speck.number("title"), 2) << "a speck";
  SnippetGame right;
  right.run(title, show, 3);
  EXPECT_EQ(right.shownLog().find("font size"), std::string::npos) << right.shownLog();
}

// A sprite sheet of a red body (32 x 40) and blue legs (32 x 24), and an
// armature of two bones showing them, with a "run" that loops and a "jump"
// that plays once.
void writeRunner(SnippetGame& game) {
  game.image("res/runner/runner.png", 64, 40, [](int x, int y) {
    return x < 32 ? kRed : (y < 24 ? kBlue : Colour{0, 0, 0});
  });
  auto frame = [](const char* name, const char* rect, const char* size) {
    return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
           "<key>sourceColorRect</key><string>{{0,0}," +
           size + "}</string><key>sourceSize</key><string>" + size + "</string></dict>\n";
  };
  game.write("res/runner/runner.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" +
                 frame("runner-body.png", "{{0,0},{32,40}}", "{32,40}") +
                 frame("runner-legs.png", "{{32,0},{32,24}}", "{32,24}") +
                 "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
                 "<key>textureFileName</key><string>runner.png</string></dict>\n</dict></plist>\n");
  game.write("res/runner/runner.json", R"({
  "content_scale": 1,
  "armature_data": [{
    "name": "runner", "version": 1.0,
    "bone_data": [
      {"name": "body", "x": 0, "y": 52,
       "display_data": [{"name": "runner-body.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0}]}]},
      {"name": "legs", "parent": "body", "x": 0, "y": -32,
       "display_data": [{"name": "runner-legs.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0}]}]}
    ]
  }],
  "animation_data": [{
    "name": "runner",
    "mov_data": [
      {"name": "run", "dr": 20, "lp": true, "to": 0, "drTW": 20, "twE": 0, "mov_bone_data": [
        {"name": "body", "frame_data": [{"fi": 0, "y": 0}, {"fi": 10, "y": 4}, {"fi": 20, "y": 0}]},
        {"name": "legs", "frame_data": [{"fi": 0, "y": 0}, {"fi": 20, "y": 0}]}
      ]},
      {"name": "jump", "dr": 30, "lp": false, "to": 0, "drTW": 30, "twE": 0, "mov_bone_data": [
        {"name": "body", "frame_data": [{"fi": 0, "y": 0}, {"fi": 15, "y": 60}, {"fi": 30, "y": 0}]},
        {"name": "legs", "frame_data": [{"fi": 0, "y": 0}, {"fi": 30, "y": 0}]}
      ]}
    ]
  }]
})");
}

// The runner shows its frames and runs; jump() switches to "jump", and when
// the jump completes the movement listener switches back to "run". Without
// the frames registered, the armature is made with nothing to show.
TEST(GuideChapters, TheArmatureSnippetRunsJumpsAndRunsAgain) {
  const std::string snippet = onlyBlock("Armatures");
  const std::string after = std::string(kOnFrames) +
                            "on(5, function() print('size ' .. runner:getContentSize().width .. ' ' .. "
                            "runner:getContentSize().height) print('first ' .. animation:getCurrentMovementID()) "
                            "jump() end)\n"
                            "on(8, function() print('then ' .. animation:getCurrentMovementID()) end)\n"
                            "on(70, function() print('last ' .. animation:getCurrentMovementID()) end)\n";
  {
    SnippetGame game;
    writeRunner(game);
    game.run(snippet, after, 75);
    // The body, 40 high, centred 52 above the armature's origin; the legs, 24
    // high, centred 32 below the body: 8 to 72.
    EXPECT_EQ(game.probe("size"), "32 64") << "the body and the legs below it";
    EXPECT_EQ(game.probe("first"), "run");
    EXPECT_EQ(game.probe("then"), "jump");
    EXPECT_EQ(game.probe("last"), "run") << "back to running once the jump completed";
    // The body's centre: 200 + 52 points up, as the run leaves it at its frame 0 to 10.
    expectNear(game.at(160, 252), kRed, "the body");
    expectNear(game.at(160, 220), kBlue, "the legs");
  }
  {
    const std::string registration =
        "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile(\"res/runner/runner.plist\")\n";
    std::string unregistered = snippet;
    ASSERT_NE(unregistered.find(registration), std::string::npos);
    unregistered.erase(unregistered.find(registration), registration.size());
    SnippetGame game;
    writeRunner(game);
    // The armature is made all the same, and the log names each frame nobody registered.
    game.write("main.lua",
               firstLines() + unregistered + "\n" + after + "\nCCDirector:sharedDirector():runWithScene(scene)\n");
    ScratchFolder logs;
    const PlayerRun run =
        runPlayer(game.scratch().path("game"),
                  "--headless --root . --settings '" + game.scratch().path("settings.conf") + "' --frames 10", logs);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("size 0 0"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("CCArmature \"runner\": bone \"body\" shows nothing for its display \"runner-body.png\": no "
                           "sprite frame named \"runner-body.png\""),
              std::string::npos)
        << run.log;
  }
}

// The table of 20 levels: filled once reloadData has run, with or without the
// older setDataSource, and empty without reloadData; a tap on the top row
// prints level 1, on the second level 2.
TEST(GuideChapters, TheTableSnippetListsTheLevelsAndHearsATap) {
  const std::string snippet = blockHolding(guide(), "Lists and tables", "lua", "levels:reloadData()");
  const std::string reload = "levels:reloadData()";
  ASSERT_NE(snippet.find(reload), std::string::npos);
  struct Case {
    const char* what;
    std::string from, to;
    bool filled;
  };
  const Case cases[] = {
      {"as shown", "", "", true},
      {"with setDataSource as well", reload, "levels:setDataSource() " + reload, true},
      {"without reloadData", reload, "", false},
  };
  // The top row is 440 to 480 points up, the second 400 to 440: view pixels from the top left.
  const std::string taps = "4 began 1 200 216\n5 ended 1 200 216\n8 began 1 200 296\n9 ended 1 200 296\n";
  for (const Case& c : cases) {
    std::string code = snippet;
    if (!c.from.empty()) code.replace(code.find(c.from), c.from.size(), c.to);
    SnippetGame game;
    game.run(code,
             std::string(kOnFrames) +
                 "on(2, function()\n"
                 "  local first, last = levels:cellAtIndex(0), levels:cellAtIndex(19)\n"
                 "  print('first ' .. (first and first:getChildByTag(1):getString() or 'none'))\n"
                 "  print('last ' .. (last and 'made' or 'none'))\n"
                 "end)\n",
             12, taps);
    const std::vector<std::string> lines = game.printed();
    const bool tapped1 = std::count(lines.begin(), lines.end(), "level 1") == 1;
    const bool tapped2 = std::count(lines.begin(), lines.end(), "level 2") == 1;
    if (c.filled) {
      EXPECT_EQ(game.probe("first"), "Level 1") << c.what;
      EXPECT_EQ(game.probe("last"), "none") << c.what << ": a row that does not show is not made";
      EXPECT_TRUE(tapped1 && tapped2) << c.what;
    } else {
      EXPECT_EQ(game.probe("first"), "none") << c.what;
      EXPECT_FALSE(tapped1 || tapped2) << c.what;
    }
  }
}

// The level list of the table snippet over a touch-enabled sky: a tap on its
// top row, then one beside it. As the guide shows the table, the tap on the
// row reaches the sky too; swallowing alone keeps both from the sky; the touch
// chapter's keepOwnTouches keeps only the one on the row.
TEST(GuideChapters, TheTouchSnippetKeepsOnlyTheTablesOwnTouchesFromTheSky) {
  const std::string table = blockHolding(guide(), "Lists and tables", "lua", "levels:reloadData()");
  const std::string keep = blockHolding(guide(), "Touch events", "lua", "local function keepOwnTouches(view)");
  for (const char* said : {"does not swallow", "`menu:isTouchSwallowEnabled()`"})
    EXPECT_NE(guide().find(said), std::string::npos) << "the guide no longer says " << said;
  struct Case {
    const char* what;
    std::string after;
    int skies;
  };
  const Case cases[] = {
      {"as the table is shown", "", 2},
      {"swallowing alone", "levels:setTouchSwallowEnabled(true)\n", 0},
      {"with keepOwnTouches", keep + "keepOwnTouches(levels)\n", 1},
  };
  const std::string sky =
      "local sky = CCLayer:create()\n"
      "sky:setTouchEnabled(true)\n"
      "sky:addNodeEventListener(NODE_TOUCH_EVENT, function(event)\n"
      "  if event.name == 'began' then print('sky') end\n"
      "  return true\n"
      "end)\n"
      "scene:addChild(sky, -1)\n";
  // The top row is 440 to 480 points up; beside the list is (310, 20).
  const std::string taps = "4 began 1 200 216\n5 ended 1 200 216\n8 began 1 620 1096\n9 ended 1 620 1096\n";
  for (const Case& c : cases) {
    SnippetGame game;
    game.run(table + c.after + sky, "", 12, taps);
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "level 1"), 1) << c.what << ":\n" << game.log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sky"), c.skies) << c.what << ":\n" << game.log();
  }
}

// The finger of the guide's input script reaches a listener at the whole
// points the guide gives, and an odd pixel at half points.
TEST(GuideChapters, AFingerOnAnEvenPixelReachesTheListenerAtAWholePoint) {
  for (const char* said : {"reaches the sample's listener at `x` 100, `y` 118", "`x` 100, `y` 118), and every odd one"})
    EXPECT_NE(guide().find(said), std::string::npos) << "the guide no longer says " << said;
  SnippetGame game;
  game.run(
      "local pad = CCLayer:create()\n"
      "pad:setTouchEnabled(true)\n"
      "pad:addNodeEventListener(NODE_TOUCH_EVENT, function(event)\n"
      "  if event.name == 'began' then print(string.format('touch %.17g %.17g', event.x, event.y)) end\n"
      "  return true\n"
      "end)\n"
      "scene:addChild(pad)\n",
      "", 8, "2 began 1 200 900\n3 ended 1 200 900\n5 began 1 201 901\n6 ended 1 201 901\n");
  const std::vector<std::string> lines = game.printed();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touch 100 118"), 1) << game.log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touch 100.5 117.5"), 1) << game.log();
}

// Fingers 1 and 7 of an input script reach an all-at-once listener as "0" and
// "1", the lowest places free; a lifted finger's place goes to the next one,
// and of six fingers down at once the sixth is not heard.
TEST(GuideChapters, AnInputScriptsFingerReachesAListenerByItsPlaceAmongTheFingersDown) {
  for (const char* said :
       {"gets each finger's place among the fingers down instead, as text: `\"0\"` for a finger that comes down "
        "while none is, `\"1\"` for one that comes down while that one stays, and so on to `\"4\"`, each finger "
        "taking the lowest place free; a lifted finger's place goes to the next finger down. So fingers `1` and "
        "`7` of a script, put down one after the other, reach it as `\"0\"` and `\"1\"`, and a sixth finger down "
        "at once is not heard."})
    EXPECT_NE(inOneLine(guide()).find(said), std::string::npos) << "the guide no longer says " << said;
  EXPECT_NE(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))
                .find("its place among the fingers down, \"0\" to \"4\", the lowest free as it came down (a lifted "
                      "finger's place goes to the next one), not the id the platform or an input script gives it; "
                      "a sixth finger down at once is not heard"),
            std::string::npos);
  SnippetGame game;
  game.run(
      "local pad = CCLayer:create()\n"
      "pad:setTouchMode(kCCTouchesAllAtOnce)\n"
      "pad:setTouchEnabled(true)\n"
      "pad:addNodeEventListener(NODE_TOUCH_EVENT, function(event)\n"
      "  local ids = {}\n"
      "  for key, point in pairs(event.points) do\n"
      "    assert(key == point.id)\n"
      "    ids[#ids + 1] = point.id\n"
      "  end\n"
      "  table.sort(ids)\n"
      "  print('fingers ' .. event.name .. ' ' .. table.concat(ids, ','))\n"
      "end)\n"
      "scene:addChild(pad)\n",
      "", 14,
      "2 began 1 100 100\n3 began 7 200 200\n4 ended 1 100 100\n5 began 3 300 300\n6 ended 7 200 200\n"
      "7 ended 3 300 300\n"
      "9 began 1 10 10\n9 began 2 20 20\n9 began 3 30 30\n9 began 4 40 40\n9 began 5 50 50\n9 began 6 60 60\n"
      "11 ended 1 10 10\n11 ended 2 20 20\n11 ended 3 30 30\n11 ended 4 40 40\n11 ended 5 50 50\n"
      "11 ended 6 60 60\n");
  std::string heard;
  for (const std::string& line : game.printed())
    if (line.rfind("fingers ", 0) == 0) heard += line.substr(8) + "\n";
  EXPECT_EQ(heard,
            "began 0\nadded 1\nremoved 0\nadded 0\nremoved 1\nended 0\n"
            "began 0,1,2,3,4\nended 0,1,2,3,4\n")
      << game.log();
}

// An image is one pixel a point until setContentScaleFactor: a 16 x 16 image
// drawn as a sprite made before the call covers 32 x 32 of the view's pixels,
// one made after it 16 x 16.
TEST(GuideChapters, AnImageIsOnePixelAPointUntilTheContentScaleFactorHalvesIt) {
  for (const char* said :
       {"An image is drawn one pixel a point: an image of 16 × 16 pixels makes a sprite of 16 × 16 points, which "
        "the player's 2 pixels a point show as 32 × 32 pixels of the view.",
        "`CCDirector:sharedDirector():setContentScaleFactor(2)`, early in `main`: a sprite made after it takes "
        "each pixel of its image as half a point, so the same image makes a sprite of 8 × 8 points, shown pixel "
        "for pixel. A sprite made before the call keeps its size."})
    EXPECT_NE(inOneLine(guide()).find(said), std::string::npos) << "the guide no longer says " << said;
  EXPECT_NE(referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "CCDirector", "setContentScaleFactor")
                .find("an image's pixels a point: at 1, the default, an image is one pixel a point; at 2 a sprite "
                      "made afterwards takes each pixel of its image as half a point, and one made before keeps its "
                      "size. 0 or below, or NaN, is refused, said once in the log"),
            std::string::npos);
  SnippetGame game;
  game.image("res/images/red.png", 16, 16, [](int, int) { return kRed; });
  game.run(
      "local before = CCSprite:create('res/images/red.png')\n"
      "before:setPosition(80, 284)\n"
      "scene:addChild(before)\n"
      "CCDirector:sharedDirector():setContentScaleFactor(0)\n"
      "CCDirector:sharedDirector():setContentScaleFactor(0 / 0)\n"
      "CCDirector:sharedDirector():setContentScaleFactor(2)\n"
      "local after = CCSprite:create('res/images/red.png')\n"
      "after:setPosition(240, 284)\n"
      "scene:addChild(after)\n"
      "print('sizes ' .. before:getContentSize().width .. ' ' .. after:getContentSize().width)\n",
      "", 3);
  EXPECT_EQ(game.probe("sizes"), "16 8");
  EXPECT_EQ(occurrences(game.log(), "ignored: it must be positive"), 2) << game.log();
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // The view's pixel row 568 runs through both sprites' middles; (80, 284) is
  // pixel (160, 568), (240, 284) pixel (480, 568).
  struct Case {
    int x;
    bool red;
  };
  for (const auto& [x, red] : {Case{143, false},
                               {144, true},
                               {175, true},
                               {176, false},
                               {471, false},
                               {472, true},
                               {487, true},
                               {488, false}}) {
    const Colour c = colourAt(shot, x, 568);
    EXPECT_EQ(c.r > 150 && c.g < 100, red) << "pixel " << x << ": " << c.r << "," << c.g << "," << c.b;
  }
}

// The slider and stepper bound both ways: a set on either side shows on the
// other and on the label, and nothing is held back. Without its guard the
// binding never ends in plain code: the loop is cut with the line the guide
// shows, and the frames go on.
TEST(GuideChapters, TheBindingSnippetKeepsBothControlsInStepAndWithoutItsGuardIsCut) {
  const std::string snippet = blockHolding(guide(), "Controls and two-way bindings", "lua", "local function show(");
  const std::string guard = "  if value == shown then return end -- the echo of a set made below: nothing new\n";
  ASSERT_NE(snippet.find(guard), std::string::npos);
  for (bool guarded : {true, false}) {
    std::string code = snippet;
    if (!guarded) code.erase(code.find(guard), guard.size());
    SnippetGame game;
    for (const char* name : {"track", "progress", "thumb", "minus", "plus"})
      game.image(std::string("res/images/") + name + ".png", 20, 10, [](int, int) { return kBlue; });
    const PlayerRun run = game.run(code,
                                   std::string(kOnFrames) +
                                       "on(2, function() volume:setValue(30) end)\n"
                                       "on(3, function() steps:setValue(70) end)\n"
                                       "on(4, function() print('shown ' .. label:getString() .. ' ' .. "
                                       "volume:getValue() .. ' ' .. steps:getValue()) end)\n",
                                   6);
    // Loaded from the game's folder, the chunk is named by its path.
    const std::string cut = "CCControlSlider: the CCControlEventValueChanged call of the function at [string \"";
    if (guarded) {
      EXPECT_EQ(game.probe("shown"), "Volume 70 70 70");
      EXPECT_EQ(occurrences(run.log, "held back"), 0) << run.log;
    } else {
      EXPECT_EQ(game.probe("shown"), "Volume 70 70 70") << "each set reaches the label once the loop is cut";
      EXPECT_EQ(occurrences(run.log, cut), 1) << run.log;
      EXPECT_NE(game.shownLog().find("at " + game.shownChunk("./main.lua") + ":"), std::string::npos) << run.log;
      // The slider's loop, and then the stepper's own once the slider's
      // listener is closed: one line each.
      EXPECT_EQ(occurrences(run.log, " is held back, " + std::to_string(ScriptListenerRun::kLoopDepth) +
                                         " listener calls deep in calls that re-enter; "),
                2)
          << run.log;
    }
    EXPECT_EQ(occurrences(run.log, "C stack overflow"), 0) << run.log;
  }
}

// Three moves, an undo and a fourth move: each row shows its move at its
// place from the top of the history's view (550, 30 points a row), the
// undone row goes and the next move takes its place. An undo that tells the
// table before it pops does as well; a move told before the data has it is
// the line the guide gives, and shows nothing.
TEST(GuideChapters, TheUndoSnippetTakesTheLastRowBackAndTheNextMoveTakesItsPlace) {
  const std::string snippet = blockHolding(guide(), "Lists and tables", "lua", "local function undo()");
  const std::string rows = R"(
local function rows(name)
  local shown = {}
  for i = 0, 3 do
    local cell = history:cellAtIndex(i)
    if cell then
      shown[#shown + 1] = cell:getChildByTag(1):getString() .. " at " .. cell:convertToWorldSpace(ccp(0, 0)).y
    end
  end
  print(name .. " " .. table.concat(shown, ", "))
end
on(2, function() addMove('e4') addMove('e5') addMove('Nf3') rows('played') end)
on(3, function() undo() rows('undone') end)
on(4, function() addMove('Nc6') rows('again') end)
)";
  const std::string played = "1. e4 at 520, 2. e5 at 490, 3. Nf3 at 460";
  const std::string undone = "1. e4 at 520, 2. e5 at 490";
  const std::string again = "1. e4 at 520, 2. e5 at 490, 3. Nc6 at 460";
  struct Case {
    const char* what;
    std::string from, to, played, undone, again;
    int lines;
  };
  const Case cases[] = {
      {"as shown", "", "", played, undone, again, 0},
      {"undo told first", "  moves[#moves] = nil\n  history:removeCellAtIndex(#moves)",
       "  history:removeCellAtIndex(#moves - 1)\n  moves[#moves] = nil", played, undone, again, 0},
      {"a move told first", "  moves[#moves + 1] = move\n  history:insertCellAtIndex(#moves - 1)",
       "  history:insertCellAtIndex(#moves)\n  moves[#moves + 1] = move", "", "", "", 2},
  };
  for (const Case& c : cases) {
    SnippetGame game;
    const std::string code = c.from.empty() ? snippet : replaced(snippet, c.from, c.to);
    const PlayerRun run = game.run(code, std::string(kOnFrames) + rows, 6);
    EXPECT_EQ(game.probe("played"), c.played) << c.what;
    EXPECT_EQ(game.probe("undone"), c.undone) << c.what;
    EXPECT_EQ(game.probe("again"), c.again) << c.what;
    EXPECT_EQ(occurrences(run.log, "changes nothing"), c.lines) << c.what << "\n" << run.log;
    if (c.lines > 0) {
      EXPECT_NE(run.log.find("CCTableView (200 x 150 at 60, 400): insertCellAtIndex(0) changes nothing: the table "
                             "counts no rows"),
                std::string::npos)
          << run.log;
    }
  }
}

// Eight moves, scrolled to the last: two undos leave six moves, the content
// as high as they are and the last one still at the bottom of the view
// (400), as the guide says; the content kept its height, it left the bottom
// 60 points of the view blank.
TEST(GuideChapters, UndoingFromAHistoryScrolledToItsLastMoveKeepsTheLastMovesInView) {
  EXPECT_NE(guideProse().find("A removal gives the content the height of the rows left; where the view would then "
                              "show past the content's end, the content comes back to it, so undoing moves from a "
                              "history scrolled to its last one keeps the last ones in view."),
            std::string::npos);
  const std::string snippet = blockHolding(guide(), "Lists and tables", "lua", "local function undo()");
  SnippetGame game;
  game.run(snippet, std::string(kOnFrames) + R"(
on(2, function()
  for i = 1, 8 do addMove('m' .. i) end
  history:setContentOffset(ccp(0, 0))
end)
on(3, function()
  undo() undo()
  local last = history:cellAtIndex(#moves - 1)
  print("undone " .. history:getContentSize().height .. " " .. history:getContentOffset().y .. " " ..
        last:getChildByTag(1):getString() .. " at " .. last:convertToWorldSpace(ccp(0, 0)).y)
end)
)",
           5);
  EXPECT_EQ(game.probe("undone"), "180 0 6. m6 at 400");
}

// The runner crosses the level in 4 seconds; the level node stays at
// 160 - the runner's x, within -640 and 0 as written, anywhere with the zero
// rectangle. A runner never added to the level ends the follow at once: the
// level stays at 0 and the log says what the guide shows.
TEST(GuideChapters, TheFollowSnippetKeepsTheRunnerInTheMiddleWithinTheLevel) {
  const std::string said = onlyBlock("A camera that follows", "console");
  EXPECT_NE(guide().find("`CCRectMake(0, 0, 0, 0)`: it means no bounds"), std::string::npos);
  struct Case {
    const char* what;
    std::string from, to;
    double low, high;
    bool saysTheFollowEnds;
  };
  const Case cases[] = {
      {"as written", "", "", -640, 0, false},
      {"with the zero rectangle", "CCRectMake(0, 0, 960, 568)", "CCRectMake(0, 0, 0, 0)", -1e9, 1e9, false},
      {"with a runner outside the scene", "level:addChild(runner)\n", "", 0, 0, true},
  };
  for (const Case& c : cases) {
    SnippetGame game;
    game.image("res/images/runner.png", 16, 16, [](int, int) { return kRed; });
    const std::string snippet = onlyBlock("A camera that follows");
    game.run(c.from.empty() ? snippet : replaced(snippet, c.from, c.to),
             std::string(kOnFrames) +
                 "for _, frame in ipairs({30, 120, 200, 239}) do\n"
                 "  on(frame, function() print('at' .. frame .. ' ' .. runner:getPositionX() .. ' ' .. "
                 "level:getPositionX()) end)\n"
                 "end\n",
             240);
    int checked = 0;
    for (const char* frame : {"at30", "at120", "at200", "at239"}) {
      double runner = 0, level = 1;
      ASSERT_EQ(std::sscanf(game.probe(frame).c_str(), "%lf %lf", &runner, &level), 2) << c.what << " " << frame;
      EXPECT_NEAR(level, std::clamp(160 - runner, c.low, c.high), 2)
          << c.what << " " << frame << ": the runner at " << runner;
      ++checked;
    }
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(occurrences(game.shownLog(), game.withChunksAsShown(said)), c.saysTheFollowEnds ? 1 : 0)
        << c.what << "\n"
        << game.shownLog();
    if (c.from.empty()) {
      // At the end the level stops at -640, and the runner is at 920 - 640.
      expectNear(game.at(280, 100), kRed, "the runner, past the middle at the level's end");
    }
  }
}

// The high-score table, run twice with the writable folder of the settings:
// the second run finds the first run's scores. A database in a folder that
// does not exist, and SQL with a misspelt column, print what the guide shows,
// and the game runs on.
TEST(GuideChapters, TheHighScoresAreKeptFromRunToRun) {
  SnippetGame game;
  const std::string snippet = onlyBlock("High scores in SQLite");
  const std::vector<std::string> expected = {"BOB 340, ANN 120", "BOB 340, BOB 340, ANN 120"};
  for (const std::string& best : expected) {
    game.run(snippet, "", 2);
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), best), 1) << best;
    EXPECT_NE(guide().find("`" + best + "`"), std::string::npos) << "the guide shows " << best;
  }
  EXPECT_TRUE(fs::exists(game.scratch().path("data/scores.db")));

  std::istringstream said(onlyBlock("High scores in SQLite", "console"));
  std::string notKept, refused;
  std::getline(said, notKept);
  std::getline(said, refused);
  struct Case {
    const char* what;
    std::string from, to, line, best;
    int times;
  };
  const Case cases[] = {
      {"a folder that does not exist", "getWritablePath() .. \"scores.db\"",
       "getWritablePath() .. \"missing/scores.db\"", notKept, "BOB 340, ANN 120", 1},
      {"a misspelt column", "INSERT INTO scores (name, points)", "INSERT INTO scores (nmae, points)", refused, "", 2},
  };
  for (const Case& c : cases) {
    SnippetGame mistaken;
    mistaken.run(replaced(snippet, c.from, c.to), "", 2);
    const std::vector<std::string> lines = mistaken.printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), c.times) << c.what << ":\n" << mistaken.log();
    if (!c.best.empty()) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), c.best), 1) << c.what << ": it runs on";
    }
  }
}

// The save snippet, run three times in one writable folder: the level goes up
// from run to run, the file holds it as JSON with the time of the save, and
// no half-written file is left; a damaged save is said and starts over. A
// list in the progress goes out as a JSON array and comes back indexed from
// 1; a save whose folder is missing is not made, and says so.
TEST(GuideChapters, TheSaveSnippetKeepsTheProgressFromRunToRun) {
  const std::string snippet = onlyBlock("Saving the game in a file");
  SnippetGame game;
  for (const char* level : {"level 2", "level 3"}) {
    game.run(snippet, "", 2);
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), level), 1) << game.log();
    EXPECT_NE(guide().find(std::string("`") + level + "`"), std::string::npos) << "the guide shows " << level;
  }
  const std::string saved = readText(game.scratch().path("data/save.json"));
  EXPECT_NE(saved.find("\"level\":3"), std::string::npos) << saved;
  EXPECT_TRUE(std::regex_search(saved, std::regex("\"savedAt\":[0-9]{10}"))) << saved;
  EXPECT_FALSE(fs::exists(game.scratch().path("data/save.json.new")));

  game.scratch().write("data/save.json", bytesOf("{\"level\": 3,"));
  game.run(snippet, "", 2);
  const std::vector<std::string> lines = game.printed();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "level 2"), 1) << game.log();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.rfind("save.json is not a saved game, starting over: ", 0) == 0;
                          }),
            1)
      << game.log();

  SnippetGame listed;
  listed.run(snippet +
                 "\nprogress.best = {30, 20, 10}\nsaveProgress(progress)\nlocal again = loadProgress()\n"
                 "print('best ' .. #again.best .. ' ' .. again.best[1] .. ' ' .. again.best[3])\n",
             "", 2);
  EXPECT_EQ(listed.probe("best"), "3 30 10") << listed.log();
  EXPECT_NE(readText(listed.scratch().path("data/save.json")).find("\"best\":[30,20,10]"), std::string::npos);

  const std::string path = "getWritablePath() .. \"save.json\"";
  ASSERT_NE(snippet.find(path), std::string::npos);
  SnippetGame unsaved;
  unsaved.run(replaced(snippet, path, "getWritablePath() .. \"missing/save.json\""), "", 2);
  const std::vector<std::string> printed = unsaved.printed();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "level 2"), 1) << unsaved.log();
  EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                          [](const std::string& line) { return line.rfind("progress not saved: ", 0) == 0; }),
            1)
      << unsaved.log();
  EXPECT_FALSE(fs::exists(unsaved.scratch().path("data/missing")));
}

// The guide's ending: its snippet, pressed by its input script, ends the game
// on the frame the guide says, with the lines, the stored score, the
// screenshot and the exit status it gives.
TEST(GuideChapters, TheGameEndsItselfAsTheGuideSays) {
  const std::string section = "Ending the game";
  const std::string shown = blockHolding(guide(), section, "console", "goodbye");
  const std::string command = blockHolding(guide(), section, "sh", "varnowe");
  ASSERT_EQ(command.rfind("varnowe ", 0), 0u) << command;
  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua",
                bytesOf(firstLines() + onlyBlock(section) + "\nCCDirector:sharedDirector():runWithScene(scene)\n"));
  scratch.write("game/end.txt", bytesOf(onlyBlock(section, "text")));
  scratch.write("game/settings.conf", bytesOf("audio.device = null\npath.writable = " + scratch.path("data") + "\n"));
  // The guide's command as it stands, headless as a run without a window is.
  const PlayerRun run = runPlayer(scratch.path("game"), command.substr(8, command.size() - 9), scratch);
  EXPECT_EQ(run.status, 0) << run.log;

  const std::regex address("0x[0-9a-f]+");
  const std::string log = std::regex_replace(asTheGuideShowsIt(run.log), address, "0x");
  const std::string tail = std::regex_replace(shown, address, "0x");
  ASSERT_GE(log.size(), tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << "the run ends with the guide's lines:\n" << log;
  EXPECT_NE(readText(scratch.path("data/UserDefault.plist")).find("<key>best</key>\n\t<integer>120</integer>"),
            std::string::npos);
  CCImage shot;
  EXPECT_TRUE(shot.initWithImageFile(scratch.path("game/shot.png").c_str()));
  EXPECT_EQ(shot.getWidth(), 640);
}

// A WAV file of 16-bit mono samples at 44100 Hz: a quiet square wave.
Bytes waveFile(double seconds) {
  const auto samples = static_cast<std::uint32_t>(seconds * 44100);
  Bytes wav;
  const auto text = [&wav](const char* word) { wav.insert(wav.end(), word, word + 4); };
  const auto number = [&wav](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  text("RIFF"), number(36 + samples * 2, 4), text("WAVE");
  text("fmt "), number(16, 4), number(1, 2), number(1, 2), number(44100, 4), number(88200, 4), number(2, 2);
  number(16, 2), text("data"), number(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) number(i % 100 < 50 ? 4000 : 0xFFFF - 4000, 2);
  return wav;
}

// The guide's pause and background: its snippet keeps the taps as the game
// goes to the background; coming back resumes the director and the music of
// the game its player paused (an observer registered after the guide's says
// so), and the snippet pauses them again on the first frame back, whose
// update is given 0 s. Keys go on reaching the paused game throughout.
TEST(GuideChapters, ThePauseSnippetKeepsTheTapsAndPausesAgainAfterTheBackground) {
  SnippetGame game;
  game.write("res/loop.wav", waveFile(0.25));
  const std::string snippet =
      "local director = CCDirector:sharedDirector()\n"
      "local audio = SimpleAudioEngine:sharedEngine()\n" +
      onlyBlock("Pausing and the background");
  const std::string after = R"(
local game = {taps = 3, paused = false}
listenToLifecycle(scene, game)
audio:playBackgroundMusic("res/loop.wav", true)
local layer = CCLayer:create()
scene:addChild(layer)
local updates, seconds = 0, 0
layer:scheduleUpdate()
layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function(dt)
  updates, seconds = updates + 1, seconds + dt
end)
local function state(name)
  print(string.format("%s: paused %s, music %s", name, tostring(director:isPaused()),
                      tostring(audio:isBackgroundMusicPlaying())))
end
layer:setKeypadEnabled(true)
layer:addNodeEventListener(KEYPAD_EVENT, function(event)
  if event.key == "menu" then
    game.paused = true
    director:pause()
    audio:pauseBackgroundMusic()
  end
  state(event.key)
  print(string.format("updates %d, %.4f s", updates, seconds))
end)
local probe = CCNode:create()
scene:addChild(probe)
CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(probe, function() state("foreground") end,
                                                                       "APP_ENTER_FOREGROUND_EVENT")
)";
  game.run(snippet, after, 40,
           "6 keypad menu\n10 lifecycle resign\n10 lifecycle background\n20 lifecycle foreground\n"
           "20 lifecycle active\n30 keypad back\n");
  // What print wrote: the lines with a time in front.
  std::vector<std::string> printed;
  const std::regex printedLine(R"(^[A-Za-z0-9]+: \[[0-9]+\.[0-9]+\] (.*)$)");
  std::istringstream log(game.log());
  std::smatch match;
  for (std::string line; std::getline(log, line);)
    if (std::regex_match(line, match, printedLine)) printed.push_back(match[1]);
  EXPECT_EQ(printed, (std::vector<std::string>{"menu: paused true, music false", "updates 5, 0.0833 s", "taps kept: 3",
                                               "foreground: paused false, music true", "back: paused true, music false",
                                               "updates 6, 0.0833 s"}))
      << game.log();
}

// The writable folder: ~/.local/share/<app.name>/, or $XDG_DATA_HOME/<app.name>/,
// or the folder path.writable names; made when a script asks for it. The
// home folder's path is kept short: fontconfig leaks a little of its
// configuration where it passes 85 characters, which fails the player's exit
// under the leak checker.
TEST(GuideChapters, TheWritableFolderIsWhereTheGuideSays) {
  const std::string text = guide();
  for (const char* said : {"`~/.local/share/FirstGame/`", "`$XDG_DATA_HOME/FirstGame/` when `XDG_DATA_HOME`",
                           "`path.writable = /home/me/first-game/saves`"})
    EXPECT_NE(text.find(said), std::string::npos) << "the guide no longer says " << said;
  ScratchFolder scratch("varnowe-test-", ScratchFolder::kShortBase);
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf("print('writable ' .. CCFileUtils:sharedFileUtils():getWritablePath())\n"));
  struct Case {
    const char* what;
    std::string environment, setting, folder;
  };
  const Case cases[] = {
      {"by default", "env -u XDG_DATA_HOME HOME='" + scratch.path("home") + "'", "",
       scratch.path("home/.local/share/FirstGame/")},
      {"under XDG_DATA_HOME", "env HOME='" + scratch.path("home") + "' XDG_DATA_HOME='" + scratch.path("xdg") + "'", "",
       scratch.path("xdg/FirstGame/")},
      {"set by the game", "env HOME='" + scratch.path("home") + "'", "path.writable = " + scratch.path("saves") + "\n",
       scratch.path("saves/")},
  };
  for (const Case& c : cases) {
    scratch.write("settings.conf", bytesOf("app.name = FirstGame\naudio.device = null\n" + c.setting));
    const std::string logFile = scratch.path("player.log");
    const std::string command = "cd '" + scratch.path("game") + "' && " + c.environment + " '" +
                                fromEnvironment("VARNOWE_PLAYER") + "' --headless --root . --settings '" +
                                scratch.path("settings.conf") + "' --frames 1 >'" + logFile + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.what;
    const std::string log = asTheGuideShowsIt(readText(logFile));
    EXPECT_NE(log.find("writable " + c.folder + "\n"), std::string::npos) << c.what << ":\n" << log;
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.what;
  }
}

// A scene shown through a transition of 0.5 s: its node gets "enter" and its
// frame updates from the transition's first frame, hears no touch while the
// transition runs (a touch begins on every other frame), and hears the touches
// that begin after its "enterTransitionFinish".
TEST(GuideChapters, TouchesReachTheNewSceneOnlyOnceItsTransitionHasEnded) {
  const std::string text = guide();
  for (const char* said : {"touches made then are dropped", "`\"enterTransitionFinish\"`"})
    EXPECT_NE(text.find(said), std::string::npos) << "the guide no longer says " << said;
  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf(R"(
    local director = CCDirector:sharedDirector()
    local function frame() return director:getTotalFrames() end
    local function newGame()
      local game = CCScene:create()
      local layer = CCLayer:create()
      game:addChild(layer)
      layer:setTouchEnabled(true)
      layer:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
        print("touch " .. event.name .. " " .. frame())
        return true
      end)
      layer:addNodeEventListener(NODE_EVENT, function(event) print(event.name .. " " .. frame()) end)
      local updates = 0
      layer:scheduleUpdate()
      layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function()
        updates = updates + 1
        if updates == 1 then print("update " .. frame()) end
      end)
      return game
    end
    director:runWithScene(CCScene:create())
    local n = 0
    director:getScheduler():scheduleScriptFunc(function()
      n = n + 1
      if n == 10 then director:replaceScene(CCTransitionFade:create(0.5, newGame())) end
    end, 0, false)
  )"));
  std::string input;
  for (int frame = 2; frame < 70; frame += 2)
    input += std::to_string(frame) + " began 1 100 100\n" + std::to_string(frame + 1) + " ended 1 100 100\n";
  scratch.write("input.txt", bytesOf(input));
  scratch.write("settings.conf", bytesOf("audio.device = null\n"));
  const PlayerRun run = runPlayer(scratch.path("game"),
                                  "--headless --root . --settings '" + scratch.path("settings.conf") + "' --input '" +
                                      scratch.path("input.txt") + "' --frames 60",
                                  scratch);
  ASSERT_EQ(run.status, 0) << run.log;
  std::map<std::string, int> first;
  std::istringstream lines(asTheGuideShowsIt(run.log));
  for (std::string line; std::getline(lines, line);) {
    char name[32] = {0};
    int frame = 0;
    if (std::sscanf(line.c_str(), "touch %31s %d", name, &frame) == 2)
      first.emplace("touch", frame);
    else if (std::sscanf(line.c_str(), "%31s %d", name, &frame) == 2)
      first.emplace(name, frame);
  }
  for (const char* seen : {"enter", "update", "enterTransitionFinish", "touch"})
    ASSERT_EQ(first.count(seen), 1u) << seen << " in:\n" << run.log;
  EXPECT_LE(first["update"], first["enter"] + 1) << "frame updates run from the transition's first frame";
  EXPECT_GE(first["enterTransitionFinish"] - first["enter"], 29) << "the transition lasts half a second";
  EXPECT_GT(first["touch"], first["enterTransitionFinish"]) << "no touch while the transition ran";
  EXPECT_LE(first["touch"], first["enterTransitionFinish"] + 2) << "the next touch that begins is heard";
}

// The guide's command for a window without a display: from the sample's plain
// scripts, in a window of a virtual X server, the last of 120 frames saved.
TEST(GuideChapters, AWindowRunsUnderAVirtualDisplay) {
  std::string command;
  for (const Block& block : fencedBlocks(guide()))
    if (block.info == "sh" && block.text.rfind("xvfb-run ", 0) == 0) command = block.text;
  ASSERT_FALSE(command.empty()) << "the guide shows no xvfb-run command";
  command = command.substr(0, command.find('\n'));
  const std::string player = " varnowe ";
  ASSERT_NE(command.find(player), std::string::npos) << command;
  command.replace(command.find(player), player.size(), " '" + fromEnvironment("VARNOWE_PLAYER") + "' ");

  ScratchFolder scratch;
  const fs::path game = scratch.path("first-game");
  fs::copy(sampleSource(), game, fs::copy_options::recursive);
  const std::string logFile = scratch.path("player.log");
  const std::string run =
      "cd '" + (game / "scripts").string() + "' && env -u DISPLAY " + command + " >'" + logFile + "' 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0) << run << "\n" << readText(logFile);
  CCImage shot;
  ASSERT_TRUE(shot.initWithImageFile((game / "scripts/shot.png").string().c_str())) << readText(logFile);
  ASSERT_EQ(shot.getWidth(), 640);
  ASSERT_EQ(shot.getHeight(), 1136);
  expectNear(colourAt(&shot, 10, 560), kSky, "the sample's sky");
  EXPECT_EQ(readText(logFile).find("LUA ERROR"), std::string::npos) << readText(logFile);
}

// The demo run from its plain scripts: without the guide's package.path line
// its shared modules are found nowhere; with it, it draws what the packed demo
// draws.
TEST(GuideChapters, SharedModulesLoadAsPlainScriptsWithThePackagePathLine) {
  const std::string line = onlyBlock("Running plain scripts while you work");
  ASSERT_NE(line.find("package.path"), std::string::npos) << line;
  ScratchFolder scratch;
  scratch.write("settings.conf", bytesOf("audio.device = null\n"));
  const std::string options = " --settings '" + scratch.path("settings.conf") + "' --frames 40 --screenshot ";
  struct Case {
    const char* what;
    bool withLine;
  };
  for (const Case& c : {Case{"without the line", false}, Case{"with the line", true}}) {
    const fs::path demo = scratch.path(c.withLine ? "with" : "without");
    fs::copy(fromEnvironment("VARNOWE_DEMO_SOURCE"), demo, fs::copy_options::recursive);
    if (c.withLine) {
      const std::string main = readText((demo / "scripts/main.lua").string());
      scratch.write((c.withLine ? "with" : "without") + std::string("/scripts/main.lua"), bytesOf(line + main));
    }
    const PlayerRun run = runPlayer((demo / "scripts").string(),
                                    "--headless --root .." + options + "'" + scratch.path("plain.png") + "'", scratch);
    if (!c.withLine) {
      EXPECT_NE(run.log.find("module 'framework.display' not found"), std::string::npos) << run.log;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("LUA ERROR"), std::string::npos) << run.log;
    const PlayerRun packed = runPlayer(scratch.path(""),
                                       "--headless --root '" + fromEnvironment("VARNOWE_DEMO_ROOT") + "'" + options +
                                           "'" + scratch.path("packed.png") + "'",
                                       scratch);
    EXPECT_EQ(packed.status, 0) << packed.log;
    EXPECT_EQ(readBytes(scratch.path("plain.png")), readBytes(scratch.path("packed.png")));
  }
}

// The guide sends its readers to sections of the page on files a game writes
// by hand: each one is a heading there.
TEST(GuideChapters, LinksToTheFileFormatsPageReachItsSections) {
  std::set<std::string> anchors;
  std::istringstream page(readText(fromEnvironment("VARNOWE_FILE_FORMATS_PAGE")));
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("## ", 0) != 0) continue;
    std::string anchor;
    for (char c : line.substr(3)) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else if (c == ' ')
        anchor += '-';
    }
    anchors.insert(anchor);
  }
  const std::string text = guide();
  std::set<std::string> linked;
  const std::regex link(R"(file-formats\.md#([a-z0-9_-]+)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
    linked.insert((*it)[1]);
  const std::set<std::string> wanted = {"particle-lists", "armatures", "bitmap-fonts",
                                        "sprite-sheets-and-animation-lists", "tile-maps"};
  EXPECT_EQ(linked, wanted);
  for (const std::string& anchor : linked)
    EXPECT_EQ(anchors.count(anchor), 1u) << "the guide links to #" << anchor << ", which the page lacks";
}

}  // namespace
}  // namespace cocos2d::testing
