// What the README and the Lua API reference say a run of the player shows,
// against runs of the player: the virtual clock's frame times and the
// argument error of the reference's example.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "support/GuideBlocks.h"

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

// The reference's calls that give nil to an argument that refuses it, run in
// the main.lua of a game: the player raises the error the reference
// describes, its second line as the reference's table gives it. The README's
// example is one of them.
TEST(DocumentedRuns, TheReferencesNilArgumentErrorsAreTheOnesThePlayerRaises) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const size_t start = reference.find("\n## Argument errors\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = reference.substr(start, reference.find("\n## ", start + 1) - start);
  const std::string first = "error in function 'create'.";
  ASSERT_NE(section.find("`" + first + "`"), std::string::npos) << section;

  struct Row {
    std::string call, second;
  };
  std::vector<Row> rows;
  static const std::regex row(R"(\n\| `([^`]+)` \| `(argument #[^`]+)` \|)");
  for (std::sregex_iterator at(section.begin(), section.end(), row), end; at != end; ++at)
    rows.push_back({(*at)[1], (*at)[2]});
  ASSERT_FALSE(rows.empty()) << "the section has no table of calls given nil";

  // Each call's error, printed between markers.
  std::string main;
  for (const Row& r : rows)
    main += "print('<' .. select(2, pcall(assert(loadstring([==[" + r.call + "]==])))) .. '>')\n";
  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf(main));
  const PlayerRun run = runMain(scratch, scratch.path(""), scratch.path("game"), 3);
  const std::string log = asTheGuideShowsIt(run.log);
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  bool readmeShowsARow = false;
  for (const Row& r : rows) {
    EXPECT_NE(r.second.find(" is 'nil'; '"), std::string::npos) << r.second;
    const std::string shown = "]:1: " + first + "\n     " + r.second + "\n>";
    EXPECT_NE(log.find(shown), std::string::npos) << r.call << "\nthe reference shows:\n"
                                                  << shown << "\nthe player printed:\n"
                                                  << log;
    readmeShowsARow =
        readmeShowsARow || readme.find("`" + r.call + "` stops with `" + r.second + "`") != std::string::npos;
  }
  EXPECT_TRUE(readmeShowsARow) << "the README's example of a nil argument is none of the reference's";
}

}  // namespace
}  // namespace cocos2d::testing
