#pragma once

// A game's folder laid out in a scratch folder and run headless by the player,
// on its screen of 320 x 568 points at 2 pixels a point.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "cocos2dx/platform/CCImage.h"
#include "support/GuideBlocks.h"
#include "support/LuaChunkName.h"
#include "support/ShownFolder.h"

namespace cocos2d::testing {

// The colour of an image's pixel (x, y), counted from the top left.
using Painter = std::function<Colour(int x, int y)>;

class GameFolder {
 public:
  // The player starts where the scripts are: in the game's folder (root "."),
  // or in its scripts folder (root "..").
  enum class Scripts { InGameFolder, InScriptsFolder };
  // Whether each run is given an input file, empty when no touches are given.
  enum class Input { Given, NotGiven };

  explicit GameFolder(Scripts scripts = Scripts::InScriptsFolder, Input input = Input::Given)
      : scripts_(scripts), input_(input) {
    std::filesystem::create_directories(scratch_.path(startFolder()));
    scratch_.write("settings.conf", bytesOf(settings_));
  }
  ~GameFolder() {
    if (shot_ != nullptr) shot_->release();
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const ScratchFolder& scratch() const { return scratch_; }

  // A line of the player's settings after the silent audio device.
  void addSetting(const std::string& line) {
    settings_ += line + "\n";
    scratch_.write("settings.conf", bytesOf(settings_));
  }

  // A file of the game's folder, named from it.
  void write(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(scratch_.path("game/" + name)).parent_path());
    scratch_.write("game/" + name, bytes);
  }
  void write(const std::string& name, const std::string& text) { write(name, bytesOf(text)); }

  // An opaque PNG image of the game's folder.
  void image(const std::string& name, int width, int height, const Painter& paint) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Colour c = paint(x, y);
        unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = static_cast<unsigned char>(c.r), p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b), p[3] = 255;
      }
    CCImage painted;
    EXPECT_TRUE(painted.initWithRawData(pixels.data(), int(pixels.size()), width, height, 8, false)) << name;
    std::filesystem::create_directories(std::filesystem::path(scratch_.path("game/" + name)).parent_path());
    EXPECT_TRUE(painted.saveToFile(scratch_.path("game/" + name).c_str(), false)) << name;
  }

  // The frames given with the touches given (view pixels from the top left),
  // the last frame kept as the screenshot.
  PlayerRun run(int frames, const std::string& touches = "") {
    std::string input;
    if (input_ == Input::Given) {
      scratch_.write("input.txt", bytesOf(touches));
      input = " --input '" + scratch_.path("input.txt") + "'";
    } else if (!touches.empty()) {
      ADD_FAILURE() << "touches for a game run without input";
    }
    const bool inScripts = scripts_ == Scripts::InScriptsFolder;
    run_ = runPlayer(scratch_.path(startFolder()),
                     std::string("--headless --root ") + (inScripts ? ".." : ".") + " --settings '" +
                         scratch_.path("settings.conf") + "'" + input + " --frames " + std::to_string(frames) +
                         " --screenshot '" + scratch_.path("shot.png") + "'",
                     scratch_);
    if (shot_ != nullptr) shot_->release();
    shot_ = nullptr;
    return run_;
  }

  const std::string& log() const { return run_.log; }

  // The last run's last frame, or null with a failure.
  CCImage* screenshot() {
    if (shot_ == nullptr) {
      auto* image = new CCImage();
      if (!image->initWithImageFile(scratch_.path("shot.png").c_str())) {
        image->release();
        ADD_FAILURE() << "no screenshot\n" << run_.log;
        return nullptr;
      }
      shot_ = image;
    }
    return shot_;
  }

  // The screenshot's colour at a point of the 320 x 568 design (y up).
  Colour at(double x, double y) {
    CCImage* shot = screenshot();
    if (shot == nullptr) return {-1, -1, -1};
    return colourAt(shot, int(x * 2), shot->getHeight() - 1 - int(y * 2));
  }

  // The log as the pages show it: without line prefixes, the game's folder as "/home/me/game".
  std::string shownLog() const { return withFolderShownAs(asTheGuideShowsIt(run_.log), gameFolder(), kShownGame); }

  // The chunk of a script of the game's folder, loaded under its path, as
  // shownLog() names it: Lua keeps only the start of a long path, so in a
  // long folder the name is cut within the folder, not as the pages show it.
  std::string shownChunk(const std::string& file) const {
    return withFolderShownAs(luaChunkId(gameFolder() + "/" + file), gameFolder(), kShownGame);
  }

  // A line of the pages with each chunk they name by its path in
  // "/home/me/game" named as shownLog() names it.
  std::string withChunksAsShown(const std::string& line) const {
    static const std::regex kChunk(R"re(\[string "/home/me/game/([^"]*)"\])re");
    std::string shown;
    size_t copied = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), kChunk), end; it != end; ++it) {
      shown += line.substr(copied, static_cast<size_t>(it->position()) - copied) + shownChunk((*it)[1]);
      copied = static_cast<size_t>(it->position() + it->length());
    }
    return shown + line.substr(copied);
  }

  // The lines the game printed, without the log's prefixes.
  std::vector<std::string> printed() const {
    std::vector<std::string> lines;
    std::istringstream log(asTheGuideShowsIt(run_.log));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  static constexpr const char* kShownGame = "/home/me/game";

  std::string gameFolder() const { return std::filesystem::weakly_canonical(scratch_.path("game")).string(); }
  std::string startFolder() const { return scripts_ == Scripts::InScriptsFolder ? "game/scripts" : "game"; }

  Scripts scripts_;
  Input input_;
  ScratchFolder scratch_;
  std::string settings_ = "audio.device = null\n";
  PlayerRun run_;
  CCImage* shot_ = nullptr;
};

}  // namespace cocos2d::testing
