#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "support/GuideBlocks.h"
#include "support/ShownFolder.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

// Sections whose examples are not the sample's: a game of its own, which a
// test below runs, and the pieces GuideChaptersTest runs.
const std::set<std::string> kGamesOfTheirOwn = {"Physics",
                                                "Tile maps",
                                                "Particles",
                                                "Bitmap-font labels",
                                                "Armatures",
                                                "Lists and tables",
                                                "Controls and two-way bindings",
                                                "Nodes kept for later",
                                                "A camera that follows",
                                                "High scores in SQLite",
                                                "Saving the game in a file",
                                                "Ending the game",
                                                "Pausing and the background",
                                                "Running plain scripts while you work"};

// Pieces within the sample's sections that are no part of the sample, each
// run by a test of GuideChaptersTest: a block holding one of these.
const std::vector<std::string> kPiecesOfTheirOwn = {"local function keepOwnTouches(view)"};

// The guide's Lua, settings and input examples are the sample's own files, word
// for word: a change to the game shows in the guide or fails here.
TEST(WritingAGameGuide, EveryExampleIsInTheSampleGame) {
  const std::string source = sampleSource();
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(source + "/scripts"))
    if (entry.path().extension() == ".lua") scripts.push_back(readText(entry.path().string()));
  ASSERT_FALSE(scripts.empty());
  const std::string settings = readText(source + "/settings.conf");
  const std::string input = readText(source + "/input.txt");

  int checked = 0;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_GUIDE")))) {
    if (kGamesOfTheirOwn.count(block.section) > 0) continue;
    if (std::any_of(kPiecesOfTheirOwn.begin(), kPiecesOfTheirOwn.end(),
                    [&](const std::string& piece) { return block.text.find(piece) != std::string::npos; }))
      continue;
    if (block.info == "lua") {
      bool found = false;
      for (const std::string& script : scripts) found = found || script.find(block.text) != std::string::npos;
      EXPECT_TRUE(found) << "the Lua block at line " << block.line << " is in no script of the sample:\n" << block.text;
    } else if (block.info == "conf") {
      EXPECT_NE(settings.find(block.text), std::string::npos) << "line " << block.line << ":\n" << block.text;
    } else if (block.info == "text") {
      EXPECT_NE(input.find(block.text), std::string::npos) << "line " << block.line << ":\n" << block.text;
    } else {
      continue;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the guide shows no example";
}

// The guide's steps from an empty folder: its main.lua block, and title.lua
// put together from the blocks it names in the order it gives, run with the
// sample's images, draw what the packed sample draws.
TEST(WritingAGameGuide, ItsPiecesPutTogetherMakeTheGame) {
  const std::string guide = readText(fromEnvironment("VARNOWE_GUIDE"));
  std::vector<std::string> lua;
  for (const Block& block : fencedBlocks(guide))
    if (block.info == "lua") lua.push_back(block.text);
  auto blockWith = [&](const std::string& start) {
    for (const std::string& text : lua)
      if (text.find(start) != std::string::npos) return text;
    ADD_FAILURE() << "no Lua block holds " << start;
    return std::string();
  };

  ScratchFolder scratch;
  const fs::path game = scratch.path("first-game");
  fs::create_directories(game / "scripts/scenes");
  fs::copy(sampleSource() + "/res", game / "res", fs::copy_options::recursive);
  scratch.write("first-game/scripts/main.lua", bytesOf(blockWith("-- The player runs this module first")));

  const std::string orderStart = "in this order: its first lines, ", orderEnd = " and a last line `return title`";
  const size_t from = guide.find(orderStart), to = guide.find(orderEnd);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::string title = blockWith("local title = {}");
  const std::string order = guide.substr(from + orderStart.size(), to - from - orderStart.size());
  std::smatch name;
  for (auto at = order.cbegin(); std::regex_search(at, order.cend(), name, std::regex("`([A-Za-z.]+)`"));
       at = name.suffix().first)
    title += "\n" + blockWith("function " + name[1].str() + "(");
  scratch.write("first-game/scripts/scenes/title.lua", bytesOf(title + "\nreturn title\n"));

  const std::string source = sampleSource();
  const std::string options =
      " --settings '" + source + "/settings.conf' --input '" + source + "/input.txt' --frames 35 --screenshot ";
  const PlayerRun fromGuide = runPlayer(
      (game / "scripts").string(), "--headless --root .." + options + "'" + scratch.path("guide.png") + "'", scratch);
  EXPECT_EQ(fromGuide.status, 0) << fromGuide.log;
  EXPECT_EQ(fromGuide.log.find("LUA ERROR"), std::string::npos) << fromGuide.log;
  const PlayerRun packed =
      runPlayer(scratch.path(""),
                "--headless --root '" + packedRoot() + "'" + options + "'" + scratch.path("packed.png") + "'", scratch);
  EXPECT_EQ(packed.status, 0) << packed.log;
  EXPECT_EQ(readBytes(scratch.path("guide.png")), readBytes(scratch.path("packed.png")));
}

// The sample copied into the scratch folder as first-game, with one text of
// its title scene written wrongly.
fs::path sampleWithMistake(const ScratchFolder& scratch, const std::string& right, const std::string& wrong) {
  const fs::path game = scratch.path("first-game");
  fs::copy(sampleSource(), game, fs::copy_options::recursive);
  std::string title = readText((game / "scripts/scenes/title.lua").string());
  const size_t at = title.find(right);
  EXPECT_NE(at, std::string::npos) << "the title scene holds no " << right;
  if (at != std::string::npos) title.replace(at, right.size(), wrong);
  scratch.write("first-game/scripts/scenes/title.lua", bytesOf(title));
  return game;
}

// What the guide's examples of a module that does not compile hold.
const char kModuleError[] = "error loading module";

// The guide's error is what the player prints when the touch handler names a
// label that is not there: the sample with that one mistake, run from its plain
// scripts, prints the guide's lines.
TEST(WritingAGameGuide, TheErrorItShowsIsTheOneThePlayerPrints) {
  ScratchFolder scratch;
  const fs::path game = sampleWithMistake(scratch, "game.tapsLabel:setString", "game.tapsLable:setString");

  const PlayerRun run =
      runPlayer((game / "scripts").string(),
                "--headless --root .. --settings ../settings.conf --input ../input.txt --frames 25", scratch);
  EXPECT_EQ(run.status, 0) << "an error in a handler does not end the game\n" << run.log;

  int shown = 0;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_GUIDE")))) {
    if (block.info != "console" || block.section != "What an error looks like") continue;
    if (block.text.find(kModuleError) != std::string::npos) continue;
    EXPECT_NE(asTheGuideShowsIt(run.log).find(block.text), std::string::npos)
        << "the guide shows, at line " << block.line << ":\n"
        << block.text << "the player printed:\n"
        << run.log;
    ++shown;
  }
  EXPECT_EQ(shown, 1) << "the guide shows the error once";
}

// The guide's errors of a module that does not compile are what the player
// prints for the sample with a stray "=" in its title scene: run from the
// scripts' folder, and run from the folder above the game with the scripts'
// folder as the root, the guide's /home/me standing for that folder. Lua cuts
// a chunk name past 43 characters short where it gives a position: the
// folder's path is kept as short as the guide's, so the names come out whole.
TEST(WritingAGameGuide, TheModuleErrorsItShowsAreTheOnesThePlayerPrints) {
  ScratchFolder scratch("v", ScratchFolder::kShortBase);
  ASSERT_LE(scratch.path("").size(), std::string("/home/me/").size() + 6) << scratch.path("");
  const fs::path game = sampleWithMistake(scratch, "local SKY = ccc3(", "local SKY = = ccc3(");

  const PlayerRun fromScripts =
      runPlayer((game / "scripts").string(), "--headless --root .. --settings ../settings.conf --frames 5", scratch);
  EXPECT_EQ(fromScripts.status, 1) << fromScripts.log;
  const PlayerRun fromAbove = runPlayer(
      scratch.path(""), "--headless --root first-game/scripts --settings first-game/settings.conf --frames 5", scratch);
  EXPECT_EQ(fromAbove.status, 1) << fromAbove.log;
  const std::string scriptsShown = asTheGuideShowsIt(fromScripts.log);
  const std::string aboveShown = withFolderShownAs(asTheGuideShowsIt(fromAbove.log), scratch.path(""), "/home/me/");

  int shown = 0;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_GUIDE")))) {
    if (block.info != "console" || block.section != "What an error looks like") continue;
    if (block.text.find(kModuleError) == std::string::npos) continue;
    const bool inRoot = block.text.find("not found") != std::string::npos;
    const std::string& printed = inRoot ? aboveShown : scriptsShown;
    EXPECT_NE(printed.find(block.text), std::string::npos) << "the guide shows, at line " << block.line << ":\n"
                                                           << block.text << "the player printed:\n"
                                                           << printed;
    ++shown;
  }
  EXPECT_EQ(shown, 2) << "the guide shows the error as each searcher gives it";
}

// The guide's blocks of a section with the given word after the fence.
std::vector<std::string> guideBlocks(const std::string& section, const std::string& info) {
  std::vector<std::string> texts;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_GUIDE"))))
    if (block.section == section && block.info == info) texts.push_back(block.text);
  return texts;
}

// The physics section's game, the ground it shows in place of the game's
// floor, and the platform it shows added to the game before `world:start()`.
struct PhysicsGame {
  std::string game, ground, platform;
};

PhysicsGame physicsGame() {
  PhysicsGame physics;
  for (const std::string& block : guideBlocks("Physics", "lua")) {
    std::string& text = block.find("world:start()") != std::string::npos       ? physics.game
                        : block.find("defaultStaticBody") != std::string::npos ? physics.ground
                                                                               : physics.platform;
    EXPECT_TRUE(text.empty()) << "the physics section shows one game, one ground and one platform";
    text = block;
  }
  EXPECT_FALSE(physics.game.empty() || physics.ground.empty() || physics.platform.empty());
  return physics;
}

// Runs a main.lua in an empty folder with the sample's settings.
PlayerRun runPhysicsGame(const std::string& main, int frames, const ScratchFolder& scratch) {
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf(main));
  return runPlayer(scratch.path("game"),
                   "--headless --root . --settings '" + sampleSource() + "/settings.conf' --frames " +
                       std::to_string(frames) + " --screenshot '" + scratch.path("shot.png") + "'",
                   scratch);
}

// The physics example, run as the main.lua of an empty folder: the ball comes
// to rest on the floor and the listener prints "begin" once. The physics
// library's own lines stay out of the log.
TEST(WritingAGameGuide, ThePhysicsExampleRestsTheBallOnTheFloor) {
  ScratchFolder scratch;
  const PlayerRun run = runPhysicsGame(physicsGame().game, 120, scratch);
  const std::string shot = scratch.path("shot.png");
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_EQ(run.log.find("LUA ERROR"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Chipmunk"), std::string::npos) << run.log;
  int begins = 0;
  std::istringstream lines(asTheGuideShowsIt(run.log));
  for (std::string line; std::getline(lines, line);) begins += line == "begin" ? 1 : 0;
  EXPECT_EQ(begins, 1) << run.log;

  // The 320 x 568 points at 2 pixels a point, rows from the top. The floor's
  // top is at y = 110 points, so the ball of radius 16 rests with its centre
  // at y = 126: pixel row 1136 - 2 * 126.
  CCImage* image = new CCImage();
  ASSERT_TRUE(image->initWithImageFile(shot.c_str())) << run.log;
  ASSERT_EQ(image->getWidth(), 640);
  ASSERT_EQ(image->getHeight(), 1136);
  const Colour ball{255, 204, 51};
  expectNear(colourAt(image, 320, 1136 - 2 * 126), ball, "the ball's centre, resting on the floor");
  expectNear(colourAt(image, 320, 1136 - 2 * 126 + 28), ball, "the ball just above the floor");
  for (int y : {1136 - 2 * 400, 1136 - 2 * 60}) {
    const Colour c = colourAt(image, 320, y);
    EXPECT_FALSE(c.r > 200 && c.g > 150 && c.b < 100) << "the ball at pixel row " << y;
  }
  image->release();
}

// The ground the physics section shows on the world's own static body, in
// place of the game's box floor: added to the world, it holds the ball, which
// lands on it by frame 60 (still settling, within 2 points) and rests there
// at frames 90 and 120, as the box does; without
// `world:addBody`, the body and its shape go at the end of the first frame and
// the ball falls through (below the floor by frame 60, off the screen later);
// retained, the body stays until it is released.
TEST(WritingAGameGuide, ThePhysicsGroundOnTheWorldsStaticBodyHoldsTheBallOnceAdded) {
  const PhysicsGame physics = physicsGame();
  const std::string boxStart = "local floor = world:createBoxBody(", boxEnd = "floor:setCollisionType(FLOOR)\n";
  const size_t from = physics.game.find(boxStart), to = physics.game.find(boxEnd);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string added = "world:addBody(ground)\n";
  ASSERT_NE(physics.ground.find(added), std::string::npos);
  std::string notAdded = physics.ground;
  notAdded.erase(notAdded.find(added), added.size());
  struct Case {
    const char* what;
    std::string ground;
    bool retained, holds;
  };
  const Case cases[] = {
      {"added", physics.ground, false, true},
      {"left out", notAdded, false, false},
      {"retained", notAdded + "ground:retain()\n", true, true},
  };
  for (const Case& c : cases) {
    std::string main = physics.game;
    main.replace(from, to + boxEnd.size() - from, c.ground);
    main +=
        "local frames = 0\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  frames = frames + 1\n"
        "  if frames == 60 or frames == 90 or frames == 120 then\n"
        "    print(string.format('ball %.1f', ball:getPositionY()))\n"
        "  end\n"
        "  if frames == 120 and retained then ground:release() end\n"
        "end, 0, false)\n";
    main.insert(0, std::string("local retained = ") + (c.retained ? "true" : "false") + "\n");
    ScratchFolder scratch;
    const PlayerRun run = runPhysicsGame(main, 125, scratch);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.log;
    EXPECT_EQ(run.log.find("LUA ERROR"), std::string::npos) << c.what << "\n" << run.log;
    std::vector<double> heights;
    std::istringstream lines(asTheGuideShowsIt(run.log));
    for (std::string line; std::getline(lines, line);) {
      double y = 0;
      if (std::sscanf(line.c_str(), "ball %lf", &y) == 1) heights.push_back(y);
    }
    ASSERT_EQ(heights.size(), 3u) << c.what << "\n" << run.log;
    for (size_t i = 0; i < heights.size(); ++i) {
      // The segment's top is at 110 points, where the box's was: the ball of
      // radius 16 rests with its centre at 126.
      if (c.holds)
        EXPECT_NEAR(heights[i], 126, i == 0 ? 2 : 1) << c.what << ", print " << i;
      else
        EXPECT_LT(heights[i], i == 0 ? 120 : 0) << c.what << ": the ball went through, print " << i;
    }
  }
}

// The platform added to the physics example holds its height and carries the
// crate that fell on it at its own speed, both ways.
TEST(WritingAGameGuide, ThePhysicsPlatformCarriesTheCrate) {
  const PhysicsGame physics = physicsGame();
  std::string main = physics.game;
  const size_t start = main.find("world:start()");
  ASSERT_NE(start, std::string::npos);
  main.insert(start, physics.platform + "\n");
  main +=
      "local frames = 0\n"
      "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
      "  frames = frames + 1\n"
      "  if frames == 45 or frames == 150 then\n"
      "    print(string.format('platform %f %f crate %f %f', platform:getPositionY(), (platform:getVelocity()),\n"
      "      crate:getPositionY() - platform:getPositionY(), (crate:getVelocity())))\n"
      "  end\n"
      "end, 0, false)\n";
  ScratchFolder scratch;
  const PlayerRun run = runPhysicsGame(main, 160, scratch);
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_EQ(run.log.find("LUA ERROR"), std::string::npos) << run.log;
  struct Probe {
    double platformY, platformSpeed, crateAbove, crateSpeed;
  };
  std::vector<Probe> probes;
  std::istringstream lines(asTheGuideShowsIt(run.log));
  for (std::string line; std::getline(lines, line);) {
    Probe p;
    if (std::sscanf(line.c_str(), "platform %lf %lf crate %lf %lf", &p.platformY, &p.platformSpeed, &p.crateAbove,
                    &p.crateSpeed) == 4)
      probes.push_back(p);
  }
  ASSERT_EQ(probes.size(), 2u) << run.log;
  // Right at frame 45, left at frame 150; the crate, 24 high, rests on the
  // platform, 10 high, 17 above its centre.
  for (size_t i = 0; i < probes.size(); ++i) {
    const double speed = i == 0 ? 80 : -80;
    EXPECT_NEAR(probes[i].platformY, 480, 0.5) << i;
    EXPECT_NEAR(probes[i].platformSpeed, speed, 0.01) << i;
    EXPECT_NEAR(probes[i].crateAbove, 17, 0.5) << i;
    EXPECT_NEAR(probes[i].crateSpeed, speed, 0.5) << i;
  }
}

// The log of the guide's headless run of the packed sample is the one its
// "What the log shows" lists, line for line: the game's folder there is
// "/home/me/first-game", and the renderer's address changes from run to run.
TEST(WritingAGameGuide, TheLogOfARunIsTheOneItShows) {
  const std::vector<std::string> commands = guideBlocks("Screenshots and input scripts", "sh");
  ASSERT_EQ(commands.size(), 1u);
  const std::string command = commands[0].substr(0, commands[0].find('\n'));
  ASSERT_EQ(command.rfind("varnowe ", 0), 0u) << command;
  const std::vector<std::string> shown = guideBlocks("What the log shows", "console");
  ASSERT_EQ(shown.size(), 1u);

  ScratchFolder scratch;
  const fs::path game = scratch.path("first-game");
  fs::create_directories(game);
  fs::copy(packedRoot() + "/res", game / "res", fs::copy_options::recursive);
  for (const char* file : {"settings.conf", "input.txt"}) fs::copy(sampleSource() + "/" + file, game / file);
  const PlayerRun run = runPlayer(game.string(), "--headless " + command.substr(8), scratch);
  ASSERT_EQ(run.status, 0) << run.log;

  const std::regex address("0x[0-9a-f]+");
  const std::string log =
      withFolderShownAs(asTheGuideShowsIt(run.log), fs::weakly_canonical(game).string(), "/home/me/first-game");
  EXPECT_EQ(std::regex_replace(log, address, "0x"), std::regex_replace(shown[0], address, "0x"));
}

// What a script stores in CCUserDefault is on disk after flush and after the
// player ends, however the game ends; a player killed before either has
// written nothing.
TEST(WritingAGameGuide, UserDefaultsAreWrittenByFlushAndWhenThePlayerEnds) {
  struct Case {
    const char* what;
    const char* then;  // Lua after the value is stored
    bool written;
  };
  const Case cases[] = {
      {"the frames run out", "", true},
      {"the game ends the director",
       "local n = 0 CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() n = n + 1 "
       "if n == 2 then CCDirector:sharedDirector():endToLua() end end, 0, false)",
       true},
      {"killed", "os.execute('kill -TERM $PPID')", false},
      {"flushed, then killed", "CCUserDefault:sharedUserDefault():flush() os.execute('kill -TERM $PPID')", true},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path("game"));
    scratch.write("game/main.lua", bytesOf("CCUserDefault:sharedUserDefault():setIntegerForKey('best', 42)\n" +
                                           std::string(c.then) + "\n"));
    scratch.write("settings.conf", bytesOf("audio.device = null\npath.writable = " + scratch.path("data") + "\n"));
    runPlayer(scratch.path("game"), "--headless --root . --frames 5 --settings '" + scratch.path("settings.conf") + "'",
              scratch);
    const std::string store = scratch.path("data/UserDefault.plist");
    const bool written = fs::exists(store) && readText(store).find("<key>best</key>") != std::string::npos;
    EXPECT_EQ(written, c.written) << c.what;
  }
}

}  // namespace
}  // namespace cocos2d::testing
