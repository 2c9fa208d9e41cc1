// What the README and the Lua API reference say a run of the player shows,
// against runs of the player: the virtual clock's frame times and the
// argument error of the reference's example.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "support/GuideBlocks.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

// A folder's main.lua run headless by the player from the folder given.
PlayerRun runMain(const ScratchFolder& scratch, const std::string& from, const std::string& root, int frames) {
  scratch.write("settings.conf", bytesOf("audio.device = null\n"));
  return runPlayer(from,
                   "--headless --root '" + root + "' --settings '" + scratch.path("settings.conf") + "' --frames " +
                       std::to_string(frames),
                   scratch);
}

// After n frames the virtual clock stands at n/60 s cut to the microsecond, or
// one microsecond below: a frame listener and a function scheduled every frame
// get 0.016666 or 0.016667 s, and the times of n frames add up to n/60 s within
// a microsecond, as the README says.
TEST(DocumentedRuns, HeadlessFramesAreSixtiethsOfASecondInWholeMicroseconds) {
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  for (const char* shown :
       {"0.016666 s or 0.016667 s (as floats, 0.016666001 and 0.016666999)", "add up to n/60 s within a microsecond"})
    EXPECT_NE(readme.find(shown), std::string::npos) << "the README no longer says " << shown;

  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf(R"(
    local scene = CCScene:create()
    local updates, scheduled = {}, {}
    scene:scheduleUpdate()
    scene:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function(dt)
      updates[#updates + 1] = string.format("%.9f", dt)
      if #updates == 240 then
        print("updates " .. table.concat(updates, " "))
        print("scheduled " .. table.concat(scheduled, " "))
      end
    end)
    CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function(dt)
      scheduled[#scheduled + 1] = string.format("%.9f", dt)
    end, 0, false)
    CCDirector:sharedDirector():runWithScene(scene)
  )"));
  const PlayerRun run = runMain(scratch, scratch.path("game"), ".", 245);
  ASSERT_EQ(run.status, 0) << run.log;

  std::istringstream lines(asTheGuideShowsIt(run.log));
  int series = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what != "updates" && what != "scheduled") continue;
    ++series;
    std::vector<double> times;
    for (double dt; words >> dt;) times.push_back(dt);
    // The scheduled function has run once less when the listener prints.
    ASSERT_GE(times.size(), 239u) << line;
    long long microseconds = 0;
    for (size_t i = 0; i < 239; ++i) {
      const long long n = static_cast<long long>(i) + 1;
      const long long frame = std::llround(times[i] * 1e6);
      EXPECT_TRUE(frame == 16666 || frame == 16667) << what << " frame " << n << ": " << times[i];
      // A float holds the frame's seconds to within a few billionths.
      EXPECT_NEAR(times[i], frame / 1e6, 2e-9) << what << " frame " << n;
      microseconds += frame;
      EXPECT_LE(microseconds, n * 1000000 / 60) << what << " after " << n << " frames";
      EXPECT_GE(microseconds, n * 1000000 / 60 - 1) << what << " after " << n << " frames";
    }
  }
  EXPECT_EQ(series, 2) << run.log;
}

// The reference's argument-error example, run as the main.lua of a game: the
// player prints the error the reference shows, after "[LUA ERROR] ", with the
// chunk named by its path when main.lua is found in the resource root (the
// game's folder standing for /home/me/game), "./main.lua" when it is found in
// the current folder, and "main" when it comes from the game's archive, as
// the reference says.
TEST(DocumentedRuns, TheReferencesArgumentErrorIsTheOneThePlayerPrints) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  std::string main, shown;
  for (const Block& block : fencedBlocks(reference)) {
    if (block.section != "Argument errors") continue;
    if (block.info == "lua") main = block.text;
    if (block.info == "text") shown = block.text;
  }
  ASSERT_FALSE(main.empty()) << "the reference's example has no main.lua";
  ASSERT_NE(shown.find("[string \"/home/me/game/main.lua\"]:2: "), std::string::npos) << shown;
  const std::string message = shown.substr(shown.find("]:2: ") + 5);

  // Lua cuts a chunk name past 43 characters short where it gives a position.
  ScratchFolder scratch("v");
  ASSERT_LE(scratch.path("").size(), std::string("/home/me/").size() + 6) << scratch.path("");
  fs::create_directories(scratch.path("game"));
  fs::create_directories(scratch.path("empty"));
  fs::create_directories(scratch.path("packed/res"));
  scratch.write("game/main.lua", bytesOf(main));
  const std::string pack = "'" + fromEnvironment("VARNOWE_PACK_SCRIPTS") + "' '" + scratch.path("game") + "' '" +
                           scratch.path("packed/res/game.zip") + "' >/dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

  struct Case {
    const char* where;
    std::string from, root, chunk;
  };
  const Case cases[] = {
      {"in the resource root", scratch.path(""), scratch.path("game"), "[string \"/home/me/game/main.lua\"]:2: "},
      {"in the current folder", scratch.path("game"), scratch.path("empty"), "./main.lua:2: "},
      {"in the game's archive", scratch.path(""), scratch.path("packed"), "[string \"main\"]:2: "},
  };
  for (const Case& c : cases) {
    if (c.chunk != cases[0].chunk) {
      EXPECT_NE(reference.find("`" + c.chunk.substr(0, c.chunk.size() - 1) + "`"), std::string::npos)
          << "the reference does not name " << c.chunk << "for a main.lua " << c.where;
    }
    const PlayerRun run = runMain(scratch, c.from, c.root, 3);
    std::string log = asTheGuideShowsIt(run.log);
    const std::string game = scratch.path("game");
    for (size_t at = log.find(game); at != std::string::npos; at = log.find(game, at))
      log.replace(at, game.size(), "/home/me/game");
    EXPECT_NE(log.find("[LUA ERROR] " + c.chunk + message), std::string::npos)
        << "a main.lua " << c.where << "; the reference shows:\n"
        << shown << "the player printed:\n"
        << log;
  }
}

// The README's words for an archive that holds no "main" and for one zipped
// by hand, against the player run on such an archive of the sample from the
// game's folder (no plain main.lua there) and from its scripts' folder, the
// README's /games/demo standing for the game's folder.
TEST(DocumentedRuns, AnArchiveWithoutMainIsToldAsTheReadmeSays) {
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  const std::string plainMain =
      "; no archive holds \"main\", so the plain scripts run instead, from \"/games/demo/scripts/main.lua\" (the "
      "archive's modules still come first)";
  const std::string noMain = "; no archive holds \"main\", the module the player runs";
  const std::string lacks =
      "no module 'main' in archive '/games/demo/res/game.zip', which holds \"scripts/main.lua\", "
      "\"scripts/scenes/title.lua\": tools/pack-scripts, given the folder that holds main.lua, stores it as 'main'";
  for (const std::string& shown : {plainMain, noMain, lacks})
    EXPECT_NE(readme.find("`" + shown + "`"), std::string::npos) << "the README no longer shows " << shown;

  ScratchFolder scratch;
  const std::string game = scratch.path("demo");
  std::vector<ZipEntry> entries;
  for (const char* script : {"scripts/main.lua", "scripts/scenes/title.lua"}) {
    fs::create_directories(fs::path(game + "/" + script).parent_path());
    scratch.write("demo/" + std::string(script), readBytes(sampleSource() + "/" + script));
    entries.push_back({script, readBytes(sampleSource() + "/" + script), 0});
  }
  fs::create_directories(game + "/res");
  scratch.write("demo/res/game.zip", buildZip(entries));
  auto shownLog = [&](const PlayerRun& run) {
    std::string log = asTheGuideShowsIt(run.log);
    const std::string folder = fs::weakly_canonical(game).string();
    for (size_t at = log.find(folder); at != std::string::npos; at = log.find(folder, at))
      log.replace(at, folder.size(), "/games/demo");
    return log;
  };
  const std::string fromGame = shownLog(runMain(scratch, game, ".", 1));
  EXPECT_NE(fromGame.find(noMain + "\n"), std::string::npos) << fromGame;
  EXPECT_NE(fromGame.find("\t" + lacks + "\n"), std::string::npos) << fromGame;
  const std::string fromScripts = shownLog(runMain(scratch, game + "/scripts", "..", 1));
  EXPECT_NE(fromScripts.find(plainMain + "\n"), std::string::npos) << fromScripts;
  EXPECT_EQ(fromScripts.find("not found"), std::string::npos) << fromScripts;
}

}  // namespace
}  // namespace cocos2d::testing
