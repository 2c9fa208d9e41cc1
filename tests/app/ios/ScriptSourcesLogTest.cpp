#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cocos2dx/script/ccMistakes.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

// A game's folder in a scratch folder, with an empty folder beside it to run
// the player from; scripts are packed by the real tool and run by the real
// player, whose output is what a game author reads.
class GameFolder {
 public:
  GameFolder() { fs::create_directories(scratch_.path("elsewhere")); }

  std::string root() const { return scratch_.path("game"); }
  std::string elsewhere() const { return scratch_.path("elsewhere"); }

  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((fs::path(root()) / name).parent_path());
    scratch_.write("game/" + name, bytesOf(text));
  }

  // Packs a folder of the game into res/<archive>.
  void pack(const std::string& folder, const std::string& archive, const std::string& options = "") const {
    fs::create_directories(fs::path(root()) / "res");
    const std::string command = "'" + fromEnvironment("VARNOWE_PACK_SCRIPTS") + "' " + options + " '" + root() + "/" +
                                folder + "' '" + root() + "/res/" + archive + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The player's whole output for two headless frames, run from a folder.
  std::string run(const std::string& from, const std::string& arguments) const {
    const std::string log = scratch_.path("player.log");
    const std::string command = "cd '" + from + "' && '" + fromEnvironment("VARNOWE_PLAYER") +
                                "' --headless --frames 2 " + arguments + " >'" + log + "' 2>&1";
    std::system(command.c_str());
    return readText(log);
  }

 private:
  ScratchFolder scratch_;
};

bool hasLine(const std::string& log, const std::string& line) {
  return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
}

// An archive left from an earlier pack is used instead of the plain scripts:
// the launch says which archives were loaded and how many modules each holds,
// from plain scripts' folder with a root given as "..".
TEST(ScriptSources, EachArchiveLoadedIsNamedWithItsModuleCount) {
  GameFolder game;
  game.write("scripts/main.lua", "print('main')\n");
  game.write("scripts/scenes/title.lua", "return {}\n");
  game.write("framework/util.lua", "return {}\n");
  const std::string scripts = game.root() + "/scripts";
  const std::string gameZip = "\"" + game.root() + "/res/game.zip\"";
  const std::string frameworkZip = "\"" + game.root() + "/res/framework_precompiled.zip\"";

  std::string log = game.run(scripts, "--root ..");
  EXPECT_EQ(log.find("launch: script archive"), std::string::npos) << log;

  game.pack("scripts", "game.zip");
  log = game.run(scripts, "--root ..");
  EXPECT_TRUE(
      hasLine(log, "Cocos2d: launch: script archive loaded ahead of plain scripts: " + gameZip + " (2 modules)"))
      << log;
  EXPECT_EQ(log.find("no script archive"), std::string::npos) << log;

  game.pack("framework", "framework_precompiled.zip");
  log = game.run(scripts, "--root ..");
  EXPECT_TRUE(hasLine(log, "Cocos2d: launch: script archives loaded ahead of plain scripts: " + gameZip +
                               " (2 modules), " + frameworkZip + " (1 module)"))
      << log;

  fs::remove(game.root() + "/res/game.zip");
  log = game.run(scripts, "--root ..");
  EXPECT_TRUE(
      hasLine(log, "Cocos2d: launch: script archive loaded ahead of plain scripts: " + frameworkZip + " (1 module)"))
      << log;
  EXPECT_NE(log.find("Cocos2d: launch: no script archive \"res/game.zip\""), std::string::npos) << log;
}

// An archive packed with another key, or under another signature, names the
// setting the packer and the player must share.
TEST(ScriptSources, AnArchivePackedWithAnotherKeyOrSignatureNamesItsSetting) {
  struct Case {
    const char* options;
    const char* line;  // after the archive's path
    const char* absent;
  };
  for (const Case& c :
       {Case{"--key notthekey1",
             " is signed but does not decipher into a zip archive; it may have been packed with another key (setting "
             "script.cipher.key)",
             "is not a readable archive"},
        {"--signature OTHR",
         " is not a readable archive: it is neither a zip archive nor signed with the script cipher's signature; it "
         "may have been packed under another signature (setting script.cipher.signature)",
         "another key"}}) {
    GameFolder game;
    game.write("scripts/main.lua", "print('main')\n");
    game.pack("scripts", "game.zip", c.options);
    const std::string log = game.run(game.root(), "");
    EXPECT_TRUE(hasLine(log, "Cocos2d: CCLuaLoadChunksFromZIP: " + ccQuoted(game.root() + "/res/game.zip") + c.line))
        << log;
    EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
  }
}

// Laid out as the guide lays a game out, run from the game's folder: main.lua
// is in neither the root nor the current folder, and the launch line says
// where it is and how to run it; done so, the game runs.
TEST(ScriptSources, AMainOnlyInTheScriptsFolderIsNamedWithTheWayToRunIt) {
  GameFolder game;
  game.write("scripts/main.lua", "print('main ran')\n");
  const std::string scripts = game.root() + "/scripts";
  std::string log = game.run(game.root(), "");
  EXPECT_TRUE(hasLine(log, "Cocos2d: launch: no script archive \"res/game.zip\" (looked for in \"" + game.root() +
                               "/\" and the current folder \"" + game.root() +
                               "/\"); \"main\" is looked for as main.lua in the same folders, and neither holds one, "
                               "but \"" +
                               scripts + "/main.lua\" is there: run the player from \"" + scripts +
                               "\" with --root .."))
      << log;
  EXPECT_EQ(log.find("main ran"), std::string::npos) << log;

  log = game.run(scripts, "--root ..");
  EXPECT_NE(log.find("main ran\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("neither holds one"), std::string::npos) << log;
  // Elsewhere with the game's folder as the root, the same line.
  log = game.run(game.elsewhere(), "--root '" + game.root() + "'");
  EXPECT_NE(log.find("is there: run the player from \"" + scripts + "\" with --root ..\n"), std::string::npos) << log;
}

// A module found nowhere names each archive loaded, the resource root and the
// current folder ahead of Lua's own places; the chunk names stay Lua's.
TEST(ScriptSources, AModuleNotFoundListsThePlacesTheEngineLooked) {
  GameFolder game;
  // The game's folder packed instead of its scripts folder.
  game.write("scripts/main.lua", "print('main')\n");
  game.write("framework/util.lua", "return {}\n");
  game.pack("", "game.zip");
  std::string log = game.run(game.elsewhere(), "--root '" + game.root() + "'");
  EXPECT_NE(log.find("Cocos2d: [LUA ERROR] [string \"\"]:1: module 'main' not found:\n"
                     "\tno field package.preload['main']\n"
                     "\tno module 'main' in archive '" +
                     game.root() +
                     "/res/game.zip', which holds \"scripts.main\", \"framework.util\": tools/pack-scripts, given "
                     "the folder that holds main.lua, stores it as 'main'\n"
                     "\tno file '" +
                     game.root() +
                     "/main.lua'\n"
                     "\tno file '" +
                     game.elsewhere() +
                     "/main.lua'\n"
                     "\tno file './main.lua'\n"),
            std::string::npos)
      << log;

  // From the root itself, root and current folder are one place; both
  // archives are named.
  game.write("scripts/main.lua", "require 'scenes.titel'\n");
  game.pack("scripts", "game.zip");
  game.pack("framework", "framework_precompiled.zip");
  log = game.run(game.root(), "");
  EXPECT_NE(log.find("module 'scenes.titel' not found:\n"
                     "\tno field package.preload['scenes.titel']\n"
                     "\tno module 'scenes.titel' in archive '" +
                     game.root() +
                     "/res/game.zip'\n"
                     "\tno module 'scenes.titel' in archive '" +
                     game.root() +
                     "/res/framework_precompiled.zip'\n"
                     "\tno file '" +
                     game.root() +
                     "/scenes/titel.lua'\n"
                     "\tno file './scenes/titel.lua'\n"),
            std::string::npos)
      << log;
}

// Lua reads module names as C strings: "util\0x" would run util, and
// "main\0x" would find main itself. Such a name is not found, with the
// places a missing module lists.
TEST(ScriptSources, AModuleNameHoldingANulByteIsFoundNowhere) {
  GameFolder game;
  game.write("scripts/main.lua", "print(select(2, pcall(require, 'main\\0x')))\nrequire 'util\\0x'\n");
  game.write("scripts/util.lua", "print('util ran')\nreturn {}\n");
  game.pack("scripts", "game.zip");
  const std::string log = game.run(game.root(), "");
  EXPECT_NE(log.find("module 'util\\0x' not found:\n"
                     "\tno field package.preload['util\\0x']\n"
                     "\tno module 'util\\0x' in archive '" +
                     game.root() +
                     "/res/game.zip'\n"
                     "\tno file '" +
                     game.root() +
                     "/util\\0x.lua'\n"
                     "\tno file './util\\0x.lua'\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("util ran"), std::string::npos) << log;
  EXPECT_NE(log.find("module 'main\\0x' not found:\n\tno field package.preload['main\\0x']\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace cocos2d::testing
