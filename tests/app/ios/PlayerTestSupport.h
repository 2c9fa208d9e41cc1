#pragma once

// Builds small resource roots for the player: Lua sources packed by the real
// pack-scripts tool into res/game.zip and res/framework_precompiled.zip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/ios/AppDelegate.h"
#include "app/ios/Player.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "support/LuaHostChunk.h"
#include "support/ScratchFolder.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {

using Scripts = std::map<std::string, std::string>;  // relative path -> Lua source

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A Lua expression of the running state, through tostring; "<error>" when it
// fails, "<none>" without a Lua engine.
inline std::string luaValue(const std::string& expression) {
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  if (engine == nullptr) return "<none>";
  lua_State* L = engine->getLuaStack()->getLuaState();
  std::string value = "<error>";
  if (runAsHost(L, "return tostring(" + expression + ")") == 0) value = lua_tostring(L, -1);
  lua_pop(L, 1);
  return value;
}

// A resource root in a scratch folder.
class ResourceRoot {
 public:
  std::string path() const { return folder_.path("root"); }
  std::string file(const std::string& name) const { return folder_.path(name); }

  // Packs the scripts into root/res/<archive>; extra options go to the tool.
  bool pack(const std::string& archive, const Scripts& scripts, const std::string& options = "") {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(folder_.path("src")) / archive;
    fs::create_directories(source);
    fs::create_directories(fs::path(path()) / "res");
    for (const auto& [name, text] : scripts) {
      fs::create_directories((source / name).parent_path());
      std::ofstream(source / name) << text;
    }
    const char* tool = std::getenv("VARNOWE_PACK_SCRIPTS");
    if (tool == nullptr) {
      ADD_FAILURE() << "VARNOWE_PACK_SCRIPTS is not set";
      return false;
    }
    std::string command = quoted(tool) + " " + options + " " + quoted(source.string()) + " " +
                          quoted((fs::path(path()) / "res" / archive).string()) + " >/dev/null";
    return std::system(command.c_str()) == 0;
  }

  std::string writeFile(const std::string& name, const std::string& text) const {
    std::ofstream(folder_.path(name)) << text;
    return folder_.path(name);
  }

 private:
  ScratchFolder folder_;
};

// Headless player options for a window of the size given, at scale 1.
inline PlayerOptions headlessOptions(const ResourceRoot& root, float width, float height) {
  PlayerOptions options;
  options.resourceRoot = root.path();
  options.backend = "headless";
  options.width = width;
  options.height = height;
  options.scale = 1;
  return options;
}

// Each test starts the player afresh: the run loop, the settings and the file
// search paths are the process's.
class PlayerGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    HostSettings::shared().clear();
  }
  void TearDown() override {
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
  }
};

// The engine application, recording what its launch answered.
class RecordingDelegate : public AppDelegate {
 public:
  bool applicationDidFinishLaunching() override {
    ++launches;
    launched = AppDelegate::applicationDidFinishLaunching();
    return launched;
  }
  int launches = 0;
  bool launched = false;
};

}  // namespace cocos2d::testing
