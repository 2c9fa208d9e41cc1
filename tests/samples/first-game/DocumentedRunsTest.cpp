// What the README, the library pages it links to, the Lua API reference and
// the guide say a run of the player shows, against runs of the player: the
// virtual clock's frame times, the argument error of the reference's example,
// what the settings file's rules make of a file with mistakes, input script
// lines that reach no finger, a main.lua over the read limit, the player's two
// property lists and the touches the view's keyboard drops; and the README's
// links, which must reach the pages and headings they name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/ShownFolder.h"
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
  // The section's first example; the rule for nil texts follows it.
  for (const Block& block : fencedBlocks(reference)) {
    if (block.section != "Argument errors") continue;
    if (block.info == "lua" && main.empty()) main = block.text;
    if (block.info == "text" && shown.empty()) shown = block.text;
  }
  ASSERT_FALSE(main.empty()) << "the reference's example has no main.lua";
  ASSERT_NE(shown.find("[string \"/home/me/game/main.lua\"]:2: "), std::string::npos) << shown;
  const std::string message = shown.substr(shown.find("]:2: ") + 5);

  // Lua cuts a chunk name past 43 characters short where it gives a position:
  // the scratch folder is as short as /home/me/, whatever TMPDIR names.
  ScratchFolder scratch("v", ScratchFolder::kShortBase);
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
    const std::string log = withFolderShownAs(asTheGuideShowsIt(run.log), scratch.path("game"), "/home/me/game");
    EXPECT_NE(log.find("[LUA ERROR] " + c.chunk + message), std::string::npos)
        << "a main.lua " << c.where << "; the reference shows:\n"
        << shown << "the player printed:\n"
        << log;
  }
}

// The reference's examples of a file name and a child given nil, and its row
// of a sequence made from an empty array, run as a game's main.lua: the calls
// do nothing and the player prints the lines the reference shows, once.
TEST(DocumentedRuns, TheReferencesLinesForNilAndAnEmptySequenceAreThePlayers) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  std::vector<Block> blocks;
  for (const Block& block : fencedBlocks(reference))
    if (block.section == "Argument errors") blocks.push_back(block);
  // The argument error's example, then the rule for nil texts': two calls and
  // their lines, a file's first; then the rule for nil objects' call and line.
  ASSERT_EQ(blocks.size(), 8u);
  const std::vector<Block> nilExample(blocks.begin() + 2, blocks.end());
  static const std::regex sequenceRow(
      R"(\n\| `create` \| \(\[CCArray\]\(#ccarray\) actions\) \|[^\n]*the log line `([^`\n]+)`)");
  std::smatch row;
  ASSERT_TRUE(std::regex_search(reference, row, sequenceRow)) << "CCSequence:create's row quotes no line";
  const std::string sequenceLine = row[1];

  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua",
                bytesOf(nilExample[0].text + "print('ship: ' .. tostring(ship))\n" + nilExample[0].text +
                        "print('sequence: ' .. " + "tostring(CCSequence:create(CCArray:create())))\n" +
                        nilExample[4].text + nilExample[4].text + "print('children: ' .. scene:getChildrenCount())\n"));
  const PlayerRun run = runMain(scratch, scratch.path(""), scratch.path("game"), 3);
  const std::string log = withoutPlaces(asTheGuideShowsIt(run.log));
  EXPECT_EQ(occurrences(log, nilExample[1].text), 1) << log;
  EXPECT_EQ(occurrences(log, "ship: nil\n"), 1) << log;
  EXPECT_NE(log.find(sequenceLine + "\nsequence: nil\n"), std::string::npos) << sequenceLine << "\n" << log;
  EXPECT_EQ(occurrences(log, nilExample[5].text), 1) << log;
  EXPECT_EQ(occurrences(log, "children: 0\n"), 1) << log;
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
    return withFolderShownAs(asTheGuideShowsIt(run.log), fs::weakly_canonical(game).string(), "/games/demo");
  };
  const std::string fromGame = shownLog(runMain(scratch, game, ".", 1));
  EXPECT_NE(fromGame.find(noMain + "\n"), std::string::npos) << fromGame;
  EXPECT_NE(fromGame.find("\t" + lacks + "\n"), std::string::npos) << fromGame;
  const std::string fromScripts = shownLog(runMain(scratch, game + "/scripts", "..", 1));
  EXPECT_NE(fromScripts.find(plainMain + "\n"), std::string::npos) << fromScripts;
  EXPECT_EQ(fromScripts.find("not found"), std::string::npos) << fromScripts;
}

// Fails for each sentence the page, whose path the environment variable
// names, no longer holds.
void expectThePageSays(const char* page, std::initializer_list<std::string> sentences) {
  const std::string text = readText(fromEnvironment(page));
  for (const std::string& said : sentences)
    EXPECT_NE(text.find(said), std::string::npos) << page << " no longer says " << said;
}

// A game of one main.lua in scratch/game, its writable folder scratch/data,
// run headless with the silent audio device and the settings lines given.
class SmallGame {
 public:
  explicit SmallGame(const std::string& main, const std::string& settings = "") {
    fs::create_directories(scratch.path("game"));
    scratch.write("game/main.lua", bytesOf(main));
    scratch.write("settings.conf",
                  bytesOf("audio.device = null\npath.writable = " + scratch.path("data") + "\n" + settings));
  }

  // From the folder given, the resource root and frames in the arguments.
  PlayerRun run(const std::string& arguments, const std::string& from = "game") const {
    fs::create_directories(scratch.path(from));
    return runPlayer(scratch.path(from), "--headless --settings '" + scratch.path("settings.conf") + "' " + arguments,
                     scratch);
  }

  ScratchFolder scratch;
};

// A player run from a folder with a home folder of its own (nothing set for
// the per-user folders) and a settings file there, on a game printing what
// the settings made. The home folder's path is kept short: fontconfig leaks
// a little of its configuration where it passes 85 characters, which fails
// the player's exit under the leak checker.
struct SettingsRun {
  ScratchFolder scratch{"varnowe-test-", ScratchFolder::kShortBase};
  SettingsRun() {
    fs::create_directories(scratch.path("home"));
    fs::create_directories(scratch.path("run"));
    fs::create_directories(scratch.path("game"));
    scratch.write("game/main.lua", bytesOf(R"(
      local files = CCFileUtils:sharedFileUtils()
      print("dpi " .. CCDevice:getDPI())
      print("scale " .. CCDirector:sharedDirector():getContentScaleFactor())
      print("width " .. CCDirector:sharedDirector():getWinSize().width)
      print("writable " .. files:getWritablePath())
      print("caches " .. files:getCachePath())
      print("network " .. CCNetwork:getInternetConnectionStatus())
    )"));
  }

  // The log as the README shows it.
  std::string run(const Bytes& settings) {
    scratch.write("run/game.conf", settings);
    const std::string logFile = scratch.path("player.log");
    const std::string command = "cd '" + scratch.path("run") + "' && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME='" +
                                scratch.path("home") + "' '" + fromEnvironment("VARNOWE_PLAYER") +
                                "' --headless --frames 2 --root ../game --settings game.conf >'" + logFile + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return asTheGuideShowsIt(readText(logFile));
  }
};

// The README's file with mistakes logs, before anything else, the lines the
// README shows, each once, and is read as the README says: the defaults
// where a value was refused, the last of a key given twice, a switch in
// capitals, "~/" as the home folder and "$HOME" as written.
TEST(DocumentedRuns, TheReadmesSettingsWithMistakesLogWhatItShows) {
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  const std::string conf = blockHolding(readme, "Settings", "conf", "screen.width: 480");
  const std::string shown = blockHolding(readme, "Settings", "console", "settings file");
  for (const char* said :
       {"is read with `screen.width` and `device.dpi` at their defaults, `screen.scale` at 1, flight mode on, the "
        "writable folder `saves` in the home folder and the caches folder `$HOME/caches` in the current folder",
        "A switch (`true` or `false`) takes `true`, `yes`, `on` or `1` and `false`, `no`, `off` or `0`, in any letter "
        "case (`TRUE`, `Off`).",
        "A folder is taken as written, but for a leading `~/`, which stands for the home folder (`$HOME`) as in a "
        "shell: no variable is expanded (`$HOME/saves` is a folder named `$HOME` in the current folder, with a log "
        "line).",
        "a relative one is in the current folder, not the resource root"})
    EXPECT_NE(readme.find(said), std::string::npos) << "the README no longer says " << said;

  SettingsRun player;
  const std::string plain = player.run(bytesOf("screen.scale = 1\n"));
  const std::string log = player.run(bytesOf(conf));
  EXPECT_EQ(log.substr(0, shown.size()), shown) << log;
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(occurrences(log, line + "\n"), 1) << line;

  const auto printed = [](const std::string& text, const std::string& name) {
    const size_t at = ("\n" + text).find("\n" + name + " ");
    if (at == std::string::npos) return std::string("<none>");
    return text.substr(at + name.size() + 1, text.find('\n', at) - at - name.size() - 1);
  };
  EXPECT_EQ(printed(log, "dpi"), printed(plain, "dpi")) << "the default dpi at scale 1";
  EXPECT_EQ(printed(log, "scale"), "1");
  EXPECT_EQ(printed(log, "width"), "320");
  EXPECT_EQ(printed(log, "writable"), player.scratch.path("home/saves/"));
  EXPECT_TRUE(fs::is_directory(player.scratch.path("home/saves")));
  EXPECT_EQ(printed(log, "caches"), "$HOME/caches/");
  EXPECT_TRUE(fs::is_directory(player.scratch.path("run/$HOME/caches")));
  EXPECT_EQ(printed(log, "network"), "0") << "flight mode";
  EXPECT_EQ(occurrences(log, "Authenticating local user...\n"), 1) << "the default system version, 10.0";
}

// A first line that begins with a byte order mark is ignored and named, and
// the lines after it are read.
TEST(DocumentedRuns, ASettingsFileThatBeginsWithAByteOrderMarkNamesItsFirstLine) {
  expectThePageSays("VARNOWE_README",
                    {"a first line that begins with a UTF-8 byte order mark) is ignored, and logged with its number"});
  SettingsRun player;
  const std::string log = player.run(bytesOf("\xEF\xBB\xBFscreen.width = 400\nscreen.scale = 1\n"));
  EXPECT_EQ(log.rfind("settings file \"game.conf\": line 1 begins with a UTF-8 byte order mark; it is ignored (save "
                      "the file without one)\n",
                      0),
            0u)
      << log;
  EXPECT_EQ(log.find("unknown"), std::string::npos) << log;
  EXPECT_NE(log.find("\nwidth 320\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nscale 1\n"), std::string::npos) << log;
}

// The guide's command for the first game, run with the guide's input script
// changed by change.
template <typename Change>
PlayerRun runTheGuidesInputScript(Change change) {
  const std::string guide = readText(fromEnvironment("VARNOWE_GUIDE"));
  const std::string section = "Screenshots and input scripts";
  const std::string command = blockHolding(guide, section, "sh", "--input input.txt");
  const std::string input = blockHolding(guide, section, "text", "began");
  EXPECT_EQ(command.rfind("varnowe ", 0), 0u) << command;
  ScratchFolder scratch;
  const fs::path game = scratch.path("first-game");
  fs::create_directories(game);
  fs::copy(fromEnvironment("VARNOWE_FIRST_GAME_ROOT") + "/res", game / "res", fs::copy_options::recursive);
  fs::copy(fromEnvironment("VARNOWE_FIRST_GAME_SOURCE") + "/settings.conf", game / "settings.conf");
  scratch.write("first-game/input.txt", bytesOf(change(input)));
  return runPlayer(game.string(), "--headless " + command.substr(8, command.find('\n') - 8), scratch);
}

// The guide's input script with the two changes it describes gives, from its
// command, the lines it shows ahead of the rest of the log, each once; the
// run goes on.
TEST(DocumentedRuns, TouchLinesThatReachNoFingerPrintTheGuidesLines) {
  const std::string guide = readText(fromEnvironment("VARNOWE_GUIDE"));
  const std::string shown = blockHolding(guide, "Screenshots and input scripts", "console", "while it is not down");
  for (const char* said : {"first touch at `200 1200`", "its `ended` line for finger 2"})
    EXPECT_NE(guide.find(said), std::string::npos) << "the guide no longer says " << said;

  const PlayerRun run = runTheGuidesInputScript([](const std::string& input) {
    return replaced(replaced(input, "20 began 1 200 900", "20 began 1 200 1200"), "40 ended 1", "40 ended 2");
  });
  ASSERT_EQ(run.status, 0) << run.log;
  const std::string log = asTheGuideShowsIt(run.log);
  EXPECT_EQ(log.substr(0, shown.size()), shown) << log;
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(occurrences(log, line + "\n"), 1) << line;
}

// A line of the guide's input script written without its y refuses the
// whole script, with the guide's line, and the player does not start; the
// README says so.
TEST(DocumentedRuns, AMalformedInputLinePrintsTheGuidesLineAndThePlayerDoesNotStart) {
  const std::string guide = readText(fromEnvironment("VARNOWE_GUIDE"));
  const std::string shown = blockHolding(guide, "Screenshots and input scripts", "console", "malformed");
  EXPECT_NE(guide.find("as `30 moved 1 300`"), std::string::npos) << "the guide no longer says the change";
  expectThePageSays("VARNOWE_README",
                    {"A line it cannot read refuses the whole script: the log names the line and the field that "
                     "is wrong, and the player does not start"});

  const PlayerRun run = runTheGuidesInputScript(
      [](const std::string& input) { return replaced(input, "30 moved 1 300 800", "30 moved 1 300"); });
  EXPECT_EQ(run.status, 1) << run.log;
  const std::string log = asTheGuideShowsIt(run.log);
  EXPECT_EQ(occurrences(log, shown), 1) << log;
  EXPECT_EQ(log.find("frames; screenshot saved"), std::string::npos) << log;
}

// A main.lua over file.read.max.bytes is not read by the engine's searcher:
// from elsewhere, the module is not found and the list names the file with
// its size, then the places after it; run from the folder that holds it,
// Lua's own ./?.lua reads it, as the Lua host's page says.
TEST(DocumentedRuns, AMainLargerThanTheReadLimitIsNamedWhereTheEngineDoesNotReadIt) {
  const std::string shown = "file '/…/main.lua' not read: its 719 bytes are more than file.read.max.bytes (100)";
  expectThePageSays(
      "VARNOWE_LUA_HOST_PAGE",
      {"`" + shown + "`",
       "Lua's own file searchers (`package.path`, whose first place is `./?.lua`), `dofile` and `loadfile` read a file "
       "in pieces rather than whole, and the limit does not hold for them: run from the folder that holds it, a "
       "`main.lua` over the limit, which the engine's searcher does not read (its log line), is then read by Lua's "
       "`./?.lua`."});
  std::string main = "print('main ran')\n";
  main += std::string(719 - main.size() - 1, '-') + "\n";
  ASSERT_EQ(main.size(), 719u);
  const SmallGame game(main, "file.read.max.bytes = 100\n");
  const std::string root = fs::weakly_canonical(game.scratch.path("game")).string();

  const PlayerRun away = game.run("--root ../game --frames 2", "elsewhere");
  EXPECT_NE(
      away.log.find("module 'main' not found:\n\tno field package.preload['main']\n\t" + replaced(shown, "/…", root) +
                    "\n\tno file '" + fs::weakly_canonical(game.scratch.path("elsewhere")).string() +
                    "/main.lua'\n\tno file './main.lua'\n"),
      std::string::npos)
      << away.log;
  EXPECT_EQ(away.log.find("main ran"), std::string::npos) << away.log;

  const PlayerRun home = game.run("--root . --frames 2");
  EXPECT_EQ(home.status, 0) << home.log;
  EXPECT_NE(home.log.find("script \"main.lua\" cannot be read: it has 719 bytes, more than the limit of 100"),
            std::string::npos)
      << home.log;
  EXPECT_EQ(occurrences(home.log, "main ran\n"), 1) << home.log;
}

// The writable folder holds the store scripts reach through CCUserDefault
// and, beside it, the player's own list with the shell's counters, which
// CCUserDefault does not read.
TEST(DocumentedRuns, TheWritableFolderHoldsTheScriptsStoreAndThePlayersOwn) {
  expectThePageSays(
      "VARNOWE_ENGINE_PAGE",
      {"The player keeps the system defaults its own shell uses in another beside it, `UserDefaults.plist`, with the "
       "shell's daily counters (`lastTimeCc0`, `playMoviesNumber`) and `reviewed`, which `CCUserDefault` does not "
       "read."});
  const SmallGame game(R"(
    local store = CCUserDefault:sharedUserDefault()
    store:setIntegerForKey("level", 3)
    store:flush()
    print("counter " .. store:getDoubleForKey("lastTimeCc0", -1))
  )");
  const PlayerRun run = game.run("--root . --frames 2");
  ASSERT_EQ(run.status, 0) << run.log;
  const std::string store = readText(game.scratch.path("data/UserDefault.plist"));
  const std::string own = readText(game.scratch.path("data/UserDefaults.plist"));
  EXPECT_NE(store.find("<key>level</key>"), std::string::npos) << store;
  EXPECT_EQ(store.find("lastTimeCc0"), std::string::npos) << store;
  EXPECT_NE(own.find("<key>lastTimeCc0</key>"), std::string::npos) << own;
  EXPECT_NE(own.find("<key>playMoviesNumber</key>"), std::string::npos) << own;
  EXPECT_EQ(own.find("level"), std::string::npos) << own;
  EXPECT_NE(run.log.find("counter -1\n"), std::string::npos) << run.log;
}

// Touches are dropped from the keyboard's show notification to its hide
// notification, whatever the engine's text field does in between: a tap
// after attachWithIME is heard headless, taps after "keyboard did-show" are
// not, even once the field detached, and taps after "did-hide" are again.
TEST(DocumentedRuns, TheKeyboardsNotificationsNotTheTextFieldDropTouches) {
  expectThePageSays(
      "VARNOWE_ENGINE_PAGE",
      {"not from the engine's text field's `attachWithIME` to its `detachWithIME`: headless, a text field attached "
       "with no `keyboard did-show` line drops no touch, and one detached before a `keyboard did-hide` line leaves "
       "touches dropped until that line."});
  const SmallGame game(R"(
    local scene = CCScene:create()
    local layer = CCLayer:create()
    layer:setTouchEnabled(true)
    local frame = 0
    layer:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
      if event.name == "began" then print("began at " .. frame) end
      return true
    end)
    scene:addChild(layer)
    local field = CCTextFieldTTF:textFieldWithPlaceHolder("name", "Arial", 20)
    scene:addChild(field)
    CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
      frame = frame + 1
      if frame == 30 then print("attached " .. tostring(field:attachWithIME())) end
      if frame == 70 then print("detached " .. tostring(field:detachWithIME())) end
    end, 0, false)
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  std::string input;
  for (int frame : {20, 40, 60, 80, 100})
    input += std::to_string(frame) + " began 1 100 100\n" + std::to_string(frame + 2) + " ended 1 100 100\n";
  input += "50 keyboard did-show 0 568 320 0 0 352 320 216 0.25\n90 keyboard did-hide 0 352 320 216 0 568 320 0 0.25\n";
  game.scratch.write("input.txt", bytesOf(input));
  const PlayerRun run = game.run("--root . --frames 110 --input '" + game.scratch.path("input.txt") + "'");
  ASSERT_EQ(run.status, 0) << run.log;
  std::vector<int> heard;
  std::istringstream lines(asTheGuideShowsIt(run.log));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("began at ", 0) == 0) heard.push_back(std::atoi(line.c_str() + 9));
  ASSERT_EQ(heard.size(), 3u) << run.log;
  for (auto [got, tapped] : {std::pair{heard[0], 20}, {heard[1], 40}, {heard[2], 100}})
    EXPECT_NEAR(got, tapped, 2) << run.log;
  EXPECT_NE(run.log.find("attached true\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("detached true\n"), std::string::npos) << run.log;
}

// The reference's table of argument errors, each row's call run in the
// main.lua of a game: the player raises the error of the row's first column,
// as the second line after "error in function" or, for a deleted value, as
// the whole message.
TEST(DocumentedRuns, TheReferencesArgumentErrorsAreTheOnesThePlayerRaises) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const size_t start = reference.find("\n## Argument errors\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = reference.substr(start, reference.find("\n## ", start + 1) - start);

  struct Row {
    std::string error, call;
  };
  std::vector<Row> rows;
  static const std::regex row(R"(\n\| `([^`]+)` \| [^\n]* \| `([^`]+)` \|)");
  for (std::sregex_iterator at(section.begin(), section.end(), row), end; at != end; ++at)
    rows.push_back({(*at)[1], (*at)[2]});
  // Each message the bindings raise for an argument has its row.
  for (const char* message : {" is 'nil'; 'value' expected.", "'[not function]' expected.",
                              "'const ccColor3B' expected.", "deleted value in argument #"}) {
    EXPECT_TRUE(
        std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.error.find(message) != std::string::npos; }))
        << "the table has no row for " << message << "\n"
        << section;
  }

  // Each call's error, printed between markers.
  std::string main;
  for (const Row& r : rows)
    main += "print('<' .. select(2, pcall(assert(loadstring([==[" + r.call + "]==])))) .. '>')\n";
  ScratchFolder scratch;
  fs::create_directories(scratch.path("game"));
  scratch.write("game/main.lua", bytesOf(main));
  const PlayerRun run = runMain(scratch, scratch.path(""), scratch.path("game"), 3);
  const std::string log = asTheGuideShowsIt(run.log);
  for (const Row& r : rows) {
    // The function's line ends "'.", the argument's follows it.
    const std::string shown =
        r.error.rfind("argument #", 0) == 0 ? "'.\n     " + r.error + "\n>" : "]:1: " + r.error + ">";
    EXPECT_NE(log.find(shown), std::string::npos) << r.call << "\nthe reference shows:\n"
                                                  << r.error << "\nthe player printed:\n"
                                                  << log;
  }
}

// Every link of the README, and of the pages it links to, that leads inside
// the tree reaches a file there, and its anchor a heading of that file: the
// README's short notes send their details to those pages' sections.
TEST(DocumentedRuns, TheReadmesLinksReachTheirPagesAndHeadings) {
  const fs::path readme = fs::weakly_canonical(fromEnvironment("VARNOWE_README"));
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  static const std::regex codeSpan("`[^`]*`");
  std::vector<fs::path> pages = {readme};
  std::set<fs::path> seen = {readme};
  std::map<fs::path, std::set<std::string>> anchorsOf;
  int anchored = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const fs::path page = pages[i];
    std::istringstream lines(readText(page.string()));
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
      const size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, 3, "```") == 0) fenced = !fenced;
      if (fenced) continue;
      const std::string text = std::regex_replace(line, codeSpan, "");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        const size_t hash = target.find('#');
        const fs::path file = hash == 0 ? page : fs::weakly_canonical(page.parent_path() / target.substr(0, hash));
        ASSERT_TRUE(fs::exists(file)) << page << " links to " << target;
        if (page == readme && file.extension() == ".md" && seen.insert(file).second) pages.push_back(file);
        if (hash == std::string::npos) continue;
        ++anchored;
        if (anchorsOf.count(file) == 0) anchorsOf[file] = headingAnchors(readText(file.string()));
        EXPECT_EQ(anchorsOf[file].count(target.substr(hash + 1)), 1u)
            << page << " links to " << target << ", a heading " << file << " lacks";
      }
    }
  }
  EXPECT_GT(anchored, 50);
}

}  // namespace
}  // namespace cocos2d::testing
