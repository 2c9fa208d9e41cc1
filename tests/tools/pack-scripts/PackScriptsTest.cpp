#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

struct PackRun {
  int status = -1;
  std::string errors;  // standard error
};

// Runs the packer on scratch/<folder> as given on its command line.
PackRun pack(const ScratchFolder& scratch, const std::string& folder) {
  const char* tool = std::getenv("VARNOWE_PACK_SCRIPTS");
  if (tool == nullptr) {
    ADD_FAILURE() << "VARNOWE_PACK_SCRIPTS is not set: run through ctest";
    return {};
  }
  const std::string errors = scratch.path("errors.txt");
  const std::string command =
      "cd '" + scratch.path("") + "' && '" + tool + "' '" + folder + "' game.zip >/dev/null 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  PackRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const Bytes bytes = readBytes(errors);
  run.errors.assign(bytes.begin(), bytes.end());
  return run;
}

// The player runs "main": a game whose folder was packed instead of its
// scripts folder gets entries "scripts.main", "scripts.scenes.title", and the
// packer names the folder to pack instead. Archives without such an entry
// (a framework's) are packed without a word.
TEST(PackScripts, WarnsWhenTheMainModuleSitsOneFolderDown) {
  struct Case {
    std::vector<std::string> files;
    std::string folder;
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      {{"game/scripts/main.lua", "game/scripts/scenes/title.lua"},
       "game",
       "pack-scripts: warning: the archive holds \"scripts.main\" but no \"main\", the module the player runs: pack "
       "the folder \"game/scripts\" instead\n"},
      {{"game/src/scripts/main.lua", "game/tools/deep/main.lua", "game/src/scripts/ui/main.lua"},
       "game/",
       "pack-scripts: warning: the archive holds \"src.scripts.main\" but no \"main\", the module the player runs: "
       "pack the folder \"game/src/scripts\" instead\n"},
      {{"scripts/main.lua"},
       ".",
       "pack-scripts: warning: the archive holds \"scripts.main\" but no \"main\", the module the player runs: pack "
       "the folder \"scripts\" instead\n"},
      {{"game/scripts/main.lua", "game/scripts/scenes/title.lua"}, "game/scripts", ""},
      {{"game/main.lua", "game/tools/main.lua"}, "game", ""},
      {{"framework/util.lua", "framework/ui/button.lua"}, "framework", ""},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(scratch.path(file)).parent_path());
      scratch.write(file, bytesOf("return {}\n"));
    }
    const PackRun run = pack(scratch, c.folder);
    EXPECT_EQ(run.status, 0) << c.folder << ": " << run.errors;
    EXPECT_EQ(run.errors, c.warning) << c.files[0];
  }
}

// Two files of one module name would leave one of them out of the game:
// the folder is refused, each clash named, and an archive already there is
// left as it was.
TEST(PackScripts, RefusesTwoFilesOfOneModuleName) {
  struct Case {
    std::vector<std::string> files;
    std::string errors;
  };
  const Case cases[] = {
      {{"game/sub/m.lua", "game/sub.m.lua", "game/main.lua"},
       "pack-scripts: \"game/sub/m.lua\" and \"game/sub.m.lua\" are both module \"sub.m\"; rename one of them\n"},
      {{"game/a/b/c.lua", "game/a.b/c.lua", "game/a/b.c.lua", "game/a/c.lua"},
       "pack-scripts: \"game/a/b/c.lua\" and \"game/a/b.c.lua\" are both module \"a.b.c\"; rename one of them\n"
       "pack-scripts: \"game/a/b/c.lua\" and \"game/a.b/c.lua\" are both module \"a.b.c\"; rename one of them\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(scratch.path(file)).parent_path());
      scratch.write(file, bytesOf("return '" + file + "'\n"));
    }
    scratch.write("game.zip", bytesOf("the archive of an earlier pack"));
    const PackRun run = pack(scratch, "game");
    EXPECT_EQ(run.status, 1) << c.files[0];
    EXPECT_EQ(run.errors, c.errors) << c.files[0];
    EXPECT_EQ(readBytes(scratch.path("game.zip")), bytesOf("the archive of an earlier pack")) << c.files[0];
  }
}

}  // namespace
}  // namespace cocos2d::testing
