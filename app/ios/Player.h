#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripting/lua/engine/LuaEngineSession.h"

namespace cocos2d {
class EAGLView;
class InputScript;
class InputScriptPlayer;
}  // namespace cocos2d

// What the player is asked to do; empty strings and negative numbers mean
// "as the settings say".
struct PlayerOptions {
  std::string resourceRoot;  // the folder holding res/game.zip and res/framework_precompiled.zip
  std::string backend;       // headless | window | auto
  std::int64_t frames = -1;  // refreshes to run; -1: until the game ends or the window closes
  std::string screenshot;    // PNG written after the last frame
  float width = -1;          // screen size in points
  float height = -1;
  float scale = -1;  // pixels per point
  std::string inputScript;
  std::string settingsFile;
  bool help = false;

  // Headless runs on a virtual clock as fast as it can: without a frame count
  // they stop after this many.
  static constexpr std::int64_t kDefaultHeadlessFrames = 600;

  // False with *error set on an unknown option or a bad value.
  static bool parse(const std::vector<std::string>& arguments, PlayerOptions* options, std::string* error);
  static const char* usage();
};

// Stands in for the platform application controller: brings the engine up
// through its session (back end, view, director, Lua engine), launches the
// shared application, drives the frames and takes the engine down again. One
// player at a time.
class AppController;

// The player's engine session: while the GL driver loads, it also starts
// preparing the launch's script archives.
class PlayerSession : public cocos2d::LuaEngineSession {
 protected:
  void whileContextLoads() override;
};

class Player {
 public:
  explicit Player(PlayerOptions options);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Settings, input script, the engine session, then CCApplication::run on
  // the shared application. False (with a log line) when any of them is missing.
  bool start();
  // Refreshes of the main run loop, until the count, a quit request or the end
  // of the director's frames; returns the number run.
  std::uint64_t runFrames(std::int64_t count);
  // The frames the options ask for; a headless run whose main failed stops
  // after its first frame.
  std::uint64_t run();
  // Whether frames run on the virtual clock, with no window to pace them.
  static bool isHeadless();
  // The view's last frame as a PNG; false (with a log line) on failure.
  bool saveScreenshot(const std::string& path);
  // Whether the game's "main" could not be loaded or raised an error.
  bool mainFailed() const;
  // Stops the input script and takes the engine session down.
  void shutdown();

  cocos2d::EAGLView* view() const { return session_.view(); }
  const PlayerOptions& options() const { return options_; }
  // The platform application controller, from start on.
  AppController* controller() const { return controller_.get(); }

 private:
  bool applySettings();
  void noticeFirstFrame();

  PlayerOptions options_;
  // A pipe a start-up benchmark handed over; -1 when none.
  int firstFrameNotice_ = -1;
  PlayerSession session_;
  std::unique_ptr<cocos2d::InputScript> inputScript_;
  std::unique_ptr<cocos2d::InputScriptPlayer> inputPlayer_;
  std::unique_ptr<AppController> controller_;
};

// The process's entry point with its arguments (without the program name).
int playerMain(const std::vector<std::string>& arguments);
