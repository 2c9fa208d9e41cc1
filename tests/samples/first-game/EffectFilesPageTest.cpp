// The particle, armature and skeleton sections of the file-formats page, read
// through the engine's own readers: the page's files and main.lua run by the
// player draw what the page says, its tables of keys are the keys the readers
// read with the defaults they read, and its mistakes print the lines it shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FirstGameTestSupport.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/studio/WidgetImages.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;

const std::string kParticles = "Particle lists";

std::string pageText() { return readText(fromEnvironment("VARNOWE_FILE_FORMATS_PAGE")); }

// The one block of a section in that language holding a text.
std::string blockOf(const std::string& section, const std::string& info, const std::string& holding) {
  std::vector<std::string> found;
  for (const Block& block : fencedBlocks(pageText()))
    if (block.section == section && block.info == info && block.text.find(holding) != std::string::npos)
      found.push_back(block.text);
  EXPECT_EQ(found.size(), 1u) << "blocks of " << info << " holding " << holding << " under " << section;
  return found.empty() ? std::string() : found.front();
}

// The lines of the console block of a section that holds a text.
std::vector<std::string> consoleLines(const std::string& section, const std::string& holding) {
  std::vector<std::string> lines;
  std::istringstream text(blockOf(section, "console", holding));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  EXPECT_FALSE(lines.empty()) << "no console block holding " << holding << " under " << section;
  return lines;
}

// The page's lines, in order, are lines of the log, in that order and one after another.
void expectLinesInOrder(const std::vector<std::string>& lines, const std::string& log) {
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_NE(log.find(expected), std::string::npos) << "expected:\n" << expected << "in:\n" << log;
}

// A row of a key table: the names in backquotes of its first cell and its cells.
struct Row {
  std::string subsection;  // the "### " heading above the table
  std::vector<std::string> keys;
  std::vector<std::string> cells;
};

std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The rows of the tables of a section whose first column is "key" or
// "attribute", by the "### " heading they are under.
std::vector<Row> keyRows(const std::string& section) {
  std::vector<Row> rows;
  std::istringstream lines(pageText());
  std::string current, subsection;
  bool inKeyTable = false;
  static const std::regex name("`([^`]+)`");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) current = line.substr(3), subsection.clear();
    if (line.rfind("### ", 0) == 0) subsection = line.substr(4);
    if (current != section) continue;
    if (line.rfind("| key |", 0) == 0 || line.rfind("| attribute |", 0) == 0) {
      inKeyTable = true;
      continue;
    }
    if (line.rfind("|", 0) != 0) {
      inKeyTable = false;
      continue;
    }
    if (!inKeyTable || line.rfind("|---", 0) == 0) continue;
    Row row{subsection, {}, cellsOf(line)};
    for (auto it = std::sregex_iterator(row.cells[0].begin(), row.cells[0].end(), name); it != std::sregex_iterator();
         ++it)
      row.keys.push_back((*it)[1]);
    rows.push_back(row);
  }
  return rows;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the page's example no longer holds " << from;
    return text;
  }
  return text.replace(at, from.size(), to);
}

// A game folder as the page lays it out, its files given by name from the
// game's folder, run by the player from its scripts folder.
class PageGame {
 public:
  explicit PageGame(const std::map<std::string, Bytes>& files) {
    fs::create_directories(scratch_.path("game/scripts"));
    for (const auto& [name, bytes] : files) {
      fs::create_directories(fs::path(scratch_.path("game/" + name)).parent_path());
      scratch_.write("game/" + name, bytes);
    }
    scratch_.write("settings.conf", bytesOf("audio.device = null\n"));
  }

  const ScratchFolder& scratch() const { return scratch_; }

  // Touches given as view pixels from the top left; the last frame is kept as
  // the screenshot.
  PlayerRun run(int frames, const std::string& touches = "") {
    scratch_.write("input.txt", bytesOf(touches));
    run_ = runPlayer(scratch_.path("game/scripts"),
                     "--headless --root .. --settings '" + scratch_.path("settings.conf") + "' --input '" +
                         scratch_.path("input.txt") + "' --frames " + std::to_string(frames) + " --screenshot '" +
                         scratch_.path("shot.png") + "'",
                     scratch_);
    return run_;
  }

  CCImage* screenshot() {
    auto* image = new CCImage();
    image->autorelease();
    if (!image->initWithImageFile(scratch_.path("shot.png").c_str())) {
      ADD_FAILURE() << "no screenshot\n" << run_.log;
      return nullptr;
    }
    return image;
  }

  // The log as the page shows it: without line prefixes, the game's folder as "/home/me/game".
  std::string shownLog() const {
    std::string log = asTheGuideShowsIt(run_.log);
    const std::string game = fs::weakly_canonical(scratch_.path("game")).string();
    for (size_t at = log.find(game); at != std::string::npos; at = log.find(game, at))
      log.replace(at, game.size(), "/home/me/game");
    return log;
  }

 private:
  ScratchFolder scratch_;
  PlayerRun run_;
};

// The pixels of a box of the screenshot (view pixels from the top left) that pass a test.
int pixelsWhere(CCImage* shot, int left, int top, int right, int bottom, const std::function<bool(Colour)>& test) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += test(colourAt(shot, x, y)) ? 1 : 0;
  return count;
}

Bytes pngOf(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  ScratchFolder folder;
  return readBytes(writeSolidImage(folder, "image.png", width, height, r, g, b));
}

// ---------------------------------------------------------------------------
// Particle lists

std::string burstList() { return blockOf(kParticles, "xml", "<plist"); }
std::string burstMain() { return blockOf(kParticles, "lua", "CCParticleSystemQuad:create"); }

// Lists are written one key and its value to a line, as the page writes them.
std::string withoutKey(const std::string& list, const std::string& key) {
  const std::regex entry("\\n[ \\t]*<key>" + key + "</key>\\s*(<(\\w+)/>|<(\\w+)>[^<]*</\\w+>)");
  return std::regex_replace(list, entry, "");
}

std::string withKey(const std::string& list, const std::string& key, const std::string& element) {
  return replaced(withoutKey(list, key), "\n</dict>", "\n  <key>" + key + "</key> " + element + "\n</dict>");
}

// The value element of a key as the list holds it, or "" when it holds none.
std::string elementOf(const std::string& list, const std::string& key) {
  std::smatch match;
  const std::regex entry("<key>" + key + "</key>\\s*(<(\\w+)/>|<(\\w+)>[^<]*</\\w+>)");
  return std::regex_search(list, match, entry) ? match[1].str() : "";
}

// Everything a loaded system tells about itself.
std::string particleReport(const std::string& name) {
  CapturedStdout quiet;
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(name.c_str());
  if (system == nullptr) return "not made";
  std::ostringstream out;
  auto colour = [&out](const ccColor4F& c) { out << c.r << "," << c.g << "," << c.b << "," << c.a << " "; };
  out << system->getTotalParticles() << " " << system->getAngle() << " " << system->getAngleVar() << " "
      << system->getDuration() << " " << system->getBlendFunc().src << "/" << system->getBlendFunc().dst << " ";
  colour(system->getStartColor());
  colour(system->getStartColorVar());
  colour(system->getEndColor());
  colour(system->getEndColorVar());
  out << system->getStartSize() << " " << system->getStartSizeVar() << " " << system->getEndSize() << " "
      << system->getEndSizeVar() << " " << system->getPosition().x << "," << system->getPosition().y << " "
      << system->getPosVar().x << "," << system->getPosVar().y << " " << system->getStartSpin() << " "
      << system->getStartSpinVar() << " " << system->getEndSpin() << " " << system->getEndSpinVar() << " mode "
      << system->getEmitterMode() << " gravity " << system->getGravity().x << "," << system->getGravity().y << " "
      << system->getSpeed() << " " << system->getSpeedVar() << " " << system->getRadialAccel() << " "
      << system->getRadialAccelVar() << " " << system->getTangentialAccel() << " " << system->getTangentialAccelVar()
      << " " << system->getRotationIsDir() << " radius " << system->getStartRadius() << " "
      << system->getStartRadiusVar() << " " << system->getEndRadius() << " " << system->getEndRadiusVar() << " "
      << system->getRotatePerSecond() << " " << system->getRotatePerSecondVar() << " life " << system->getLife() << " "
      << system->getLifeVar() << " " << system->getEmissionRate() << " texture ";
  if (CCTexture2D* texture = system->getTexture())
    out << texture->getPixelsWide() << "x" << texture->getPixelsHigh();
  else
    out << "none";
  return out.str();
}

// The value element of a type of the tables for a text value.
std::string elementFor(const std::string& type, const std::string& value) {
  if (type.rfind("integer", 0) == 0) return "<integer>" + value + "</integer>";
  if (type.rfind("real", 0) == 0) return "<real>" + value + "</real>";
  if (type.rfind("flag", 0) == 0) return value == "true" ? "<true/>" : "<false/>";
  if (type.rfind("text", 0) == 0) return "<string>" + value + "</string>";
  ADD_FAILURE() << "no such type in the tables: " << type;
  return "";
}

// A value of the type other than the one the list holds and other than the default.
std::string otherValue(const std::string& key, const std::string& type, const std::string& held,
                       const std::string& missing) {
  if (key == "emitterType") return "1";
  if (type.rfind("flag", 0) == 0) return missing == "false" ? "true" : "false";
  if (type.rfind("text", 0) == 0) return "other.png";
  std::smatch match;
  static const std::regex number(">([-0-9.]+)<");
  const double now = std::regex_search(held, match, number) ? std::stod(match[1]) : std::stod(missing);
  return std::to_string(static_cast<int>(now) + 3);
}

// The page's files laid out in a scratch folder that is the one search path,
// read in this process through the engine's readers.
class EffectFilesReaders : public EngineTest {
 protected:
  EffectFilesReaders() : EngineTest(320, 568) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    searchPath_ = std::make_unique<SearchPathScope>(scratch_);
  }

  void TearDown() override {
    searchPath_.reset();
    EngineTest::TearDown();
  }

  // A file of the game's folder, by its name from there.
  std::string write(const std::string& name, const Bytes& bytes) {
    fs::create_directories(fs::path(scratch_.path(name)).parent_path());
    scratch_.write(name, bytes);
    return name;
  }

  // Each variant of a list is a file of its own, read afresh.
  std::string reportOf(const std::string& list) {
    return particleReport(write("res/fx/list" + std::to_string(++lists_) + ".plist", bytesOf(list)));
  }

  ScratchFolder scratch_;
  std::unique_ptr<SearchPathScope> searchPath_;
  int lists_ = 0;
};

TEST(EffectFilesPage, TheBurstDrawsSparksAndTakesItselfAway) {
  const std::string probe =
      "\nCCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
      "  print(\"particle nodes: \" .. scene:getChildrenCount())\nend, 0.95, false)\n";
  PageGame game({{"scripts/main.lua", bytesOf(burstMain() + probe)},
                 {"res/fx/burst.plist", bytesOf(burstList())},
                 {"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}});
  PlayerRun early = game.run(4);
  EXPECT_EQ(early.status, 0) << early.log;
  EXPECT_EQ(early.log.find("Particle list"), std::string::npos) << early.log;
  EXPECT_EQ(early.log.find("LUA ERROR"), std::string::npos) << early.log;
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // Orange sparks round the middle of the screen, (320, 568) in view pixels.
  const auto spark = [](Colour c) { return c.r > 150 && c.g > 100 && c.b < c.g; };
  EXPECT_GT(pixelsWhere(shot, 220, 468, 420, 668, spark), 200);
  EXPECT_EQ(pixelsWhere(shot, 0, 0, 640, 300, spark), 0);

  PlayerRun late = game.run(62);
  EXPECT_NE(late.log.find("particle nodes: 0"), std::string::npos) << late.log;
  shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(pixelsWhere(shot, 0, 0, 640, 1136, [](Colour c) { return c.r + c.g + c.b > 30; }), 0);
}

// Every key of the three tables is read: a value other than the list's
// changes what the system reports; and a list without it reports what the
// table's default gives. The keys of one emitter type are not read for the other.
TEST_F(EffectFilesReaders, TheKeyTablesAreWhatTheListReaderReads) {
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string gravity = burstList();
  const std::string radius = withKey(gravity, "emitterType", "<integer>1</integer>");
  const std::map<std::string, std::string> bases = {
      {"Keys of every list", gravity}, {"Gravity emitters", gravity}, {"Radius emitters", radius}};
  std::set<std::string> tabled;
  for (const Row& row : keyRows(kParticles)) {
    ASSERT_EQ(row.cells.size(), 4u) << row.cells[0];
    ASSERT_EQ(bases.count(row.subsection), 1u) << "a key table under " << row.subsection;
    const std::string type = row.cells[1], missing = row.cells[2] == "empty" ? "" : row.cells[2];
    for (const std::string& key : row.keys) {
      EXPECT_TRUE(tabled.insert(key).second) << key << " is in the tables twice";
      // The embedded image is read only when the named one loads none.
      const std::string base = key == "textureImageData" ? withoutKey(bases.at(row.subsection), "textureFileName")
                                                         : bases.at(row.subsection);
      const std::string without = reportOf(withoutKey(base, key));
      EXPECT_EQ(reportOf(withKey(base, key, elementFor(type, missing))), without)
          << key << " missing reads as " << missing;
      const std::string other = elementFor(type, otherValue(key, type, elementOf(base, key), row.cells[2]));
      EXPECT_NE(reportOf(withKey(base, key, other)), reportOf(base)) << key << " is not read";
      // A key of the other emitter type changes nothing.
      if (row.subsection != "Keys of every list") {
        const std::string& otherBase = row.subsection == "Gravity emitters" ? radius : gravity;
        EXPECT_EQ(reportOf(withKey(otherBase, key, other)), reportOf(otherBase))
            << key << " is read for the other emitter type";
      }
    }
  }
  EXPECT_EQ(tabled.size(), 53u) << "the reader reads 53 keys";
}

TEST_F(EffectFilesReaders, WhatMissingKeysDoIsWhatThePageSays) {
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string list = burstList();
  // Without a duration the emitter stops after its first frame, which emits
  // one frame's share of the rate: 40 / 0.6 / 60, one particle.
  CCParticleSystemQuad* once =
      CCParticleSystemQuad::create(write("res/fx/once.plist", bytesOf(withoutKey(list, "duration"))).c_str());
  ASSERT_NE(once, nullptr);
  once->update(1.0f / 60);
  EXPECT_EQ(once->getParticleCount(), 1u);
  EXPECT_FALSE(once->isActive());
  // The example's own rate and duration.
  CCParticleSystemQuad* burst = CCParticleSystemQuad::create(write("res/fx/burst.plist", bytesOf(list)).c_str());
  ASSERT_NE(burst, nullptr);
  EXPECT_NEAR(burst->getEmissionRate(), 40 / 0.6, 0.01);
  EXPECT_FLOAT_EQ(burst->getDuration(), 0.1f);
}

// The blend table's numbers are OpenGL's, and the pairs the page names draw
// and are kept as it says.
TEST_F(EffectFilesReaders, BlendValuesAreTheGLFactors) {
  const std::map<std::string, int> factors = {
      {"GL_ZERO", GL_ZERO},           {"GL_ONE", GL_ONE},
      {"GL_SRC_COLOR", GL_SRC_COLOR}, {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
      {"GL_SRC_ALPHA", GL_SRC_ALPHA}, {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
      {"GL_DST_ALPHA", GL_DST_ALPHA}, {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
      {"GL_DST_COLOR", GL_DST_COLOR}, {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR}};
  const std::regex row(R"(^\| (\d+) \| `(GL_\w+)` \|$)");
  std::map<std::string, int> page;
  std::istringstream lines(pageText());
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, match, row)) page[match[2]] = std::stoi(match[1]);
  EXPECT_EQ(page, factors);

  // 1, 771 is kept for a PNG image, premultiplied as it loads.
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string list = withKey(withKey(burstList(), "blendFuncSource", "<integer>1</integer>"),
                                   "blendFuncDestination", "<integer>771</integer>");
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(write("res/fx/kept.plist", bytesOf(list)).c_str());
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->getTexture(), nullptr);
  EXPECT_TRUE(system->getTexture()->hasPremultipliedAlpha());
  EXPECT_EQ(system->getBlendFunc().src, 1u);
  EXPECT_EQ(system->getBlendFunc().dst, 771u);
}

// Without blend keys the sparks are black squares over a blue screen.
TEST(EffectFilesPage, ABlendOfZeroAndZeroDrawsBlackSquares) {
  const std::string list = withoutKey(withoutKey(burstList(), "blendFuncSource"), "blendFuncDestination");
  const std::string main = replaced(burstMain(), "burst(160, 284)",
                                    "scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)), -1)\nburst(160, 284)");
  PageGame game({{"scripts/main.lua", bytesOf(main)},
                 {"res/fx/burst.plist", bytesOf(list)},
                 {"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}});
  EXPECT_EQ(game.run(4).status, 0);
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  const auto black = [](Colour c) { return c.r + c.g + c.b < 10; };
  EXPECT_GT(pixelsWhere(shot, 220, 468, 420, 668, black), 200);
  expectNear(colourAt(shot, 10, 10), {0, 0, 255}, "the blue screen");
}

TEST(EffectFilesPage, TheImageIsLookedForBesideTheList) {
  const std::string probe = "\nprint(\"image \" .. CCParticleSystemQuad:create(\"%s\"):getTexture():getPixelsWide())\n";
  char first[256], second[256];
  std::snprintf(first, sizeof first, probe.c_str(), "res/fx/burst.plist");
  std::snprintf(second, sizeof second, probe.c_str(), "burst.plist");
  const std::string list = replaced(burstList(), "<string>spark.png</string>", "<string>images/spark.png</string>");
  PageGame game({{"scripts/main.lua", bytesOf(std::string(first) + second)},
                 {"res/fx/burst.plist", bytesOf(list)},
                 {"burst.plist", bytesOf(list)},
                 {"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)},
                 {"spark.png", pngOf(4, 4, 255, 255, 255)},
                 {"images/spark.png", pngOf(16, 16, 255, 255, 255)},
                 {"res/fx/images/spark.png", pngOf(16, 16, 255, 255, 255)}});
  const PlayerRun run = game.run(1);
  EXPECT_NE(run.log.find("image 8\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("image 4\n"), std::string::npos) << run.log;
}

// The page's command makes data the list reads; the page's own data is an
// 8 x 8 image.
TEST_F(EffectFilesReaders, EmbeddedImagesAreGzipInBase64) {
  std::string command = blockOf(kParticles, "sh", "base64");
  command = replaced(command, "res/fx/spark.png", "'" + scratch_.path("res/fx/spark.png") + "'");
  write("res/fx/spark.png", pngOf(6, 3, 255, 255, 255));
  std::string data;
  {
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
  }
  ASSERT_FALSE(data.empty());
  const std::string unnamed = withoutKey(burstList(), "textureFileName");
  CCParticleSystemQuad* made = CCParticleSystemQuad::create(
      write("res/fx/made.plist", bytesOf(withKey(unnamed, "textureImageData", "<string>" + data + "</string>")))
          .c_str());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->getTexture(), nullptr);
  EXPECT_EQ(made->getTexture()->getPixelsWide(), 6u);

  const std::string entry = blockOf(kParticles, "xml", "textureImageData");
  const std::string shown = replaced(unnamed, "\n</dict>", "\n" + entry.substr(0, entry.size() - 1) + "\n</dict>");
  // Named but missing, the name is the cache key for the embedded image.
  const std::string named =
      replaced(shown, "\n</dict>", "\n  <key>textureFileName</key> <string>glow.png</string>\n</dict>");
  CCParticleSystemQuad* square = CCParticleSystemQuad::create(write("res/fx/square.plist", bytesOf(named)).c_str());
  ASSERT_NE(square, nullptr);
  ASSERT_NE(square->getTexture(), nullptr);
  EXPECT_EQ(square->getTexture()->getPixelsWide(), 8u);
  EXPECT_EQ(square->getTexture()->getPixelsHigh(), 8u);
  EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("res/fx/glow.png"), square->getTexture());
}

TEST(EffectFilesPage, AParticleListThatIsWrongPrintsThePagesLines) {
  const std::map<std::string, Bytes> images = {{"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}};
  auto gameWith = [&images](const std::string& list, const std::string& main) {
    std::map<std::string, Bytes> files = images;
    files["res/fx/burst.plist"] = bytesOf(list);
    files["scripts/main.lua"] = bytesOf(main);
    return files;
  };
  {
    PageGame game(gameWith(burstList(), replaced(burstMain(), "res/fx/burst.plist", "res/fx/brust.plist")));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "brust.plist"), game.shownLog());
  }
  {
    PageGame game(gameWith(withKey(burstList(), "emitterType", "<integer>2</integer>"), burstMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "emitterType 2"), game.shownLog());
  }
  {
    PageGame game(gameWith(replaced(burstList(), "<integer>40</integer>", "<integer>0</integer>"), burstMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "no particles"), game.shownLog());
  }
  {
    const std::string list = replaced(
        withoutKey(withoutKey(burstList(), "particleLifespan"), "particleLifespanVariance"), "spark.png", "sprak.png");
    // Two bursts: each line comes once.
    PageGame game(gameWith(list, replaced(burstMain(), "burst(160, 284)", "burst(160, 284)\nburst(100, 100)")));
    game.run(2);
    const std::vector<std::string> lines = consoleLines(kParticles, "sprak.png");
    expectLinesInOrder(lines, game.shownLog());
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(occurrences(game.shownLog(), lines[i]), 1) << lines[i];
  }
}

// A lifespan of 0 whose variance gives some particles a life has its own line.
TEST_F(EffectFilesReaders, ALifeOnlyTheVarianceGivesHasALineOfItsOwn) {
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string list =
      withKey(withoutKey(burstList(), "particleLifespan"), "particleLifespanVariance", "<real>0.5</real>");
  CapturedStdout log;
  ASSERT_NE(CCParticleSystemQuad::create(write("res/fx/variance.plist", bytesOf(list)).c_str()), nullptr);
  const std::string text = log.text();
  EXPECT_NE(text.find("Particle list \"res/fx/variance.plist\": its \"particleLifespan\" is missing, which reads as 0: "
                      "the emission rate, \"maxParticles\" / \"particleLifespan\", is inf, every frame refills the "
                      "pool, and only the particles that \"particleLifespanVariance\" gives a life above 0 are drawn "
                      "(said once per file)"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("will draw nothing"), std::string::npos) << text;
}

}  // namespace
}  // namespace cocos2d::testing
