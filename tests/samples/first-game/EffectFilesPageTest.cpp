// The particle, armature and skeleton sections of the file-formats page, read
// through the engine's own readers: the page's files and main.lua run by the
// player draw what the page says, its tables of keys are the keys the readers
// read with the defaults they read, and its mistakes print the lines it shows.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCTweenFunction.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/engine/CCDBFactory.h"
#include "extensions/dragonbones/manager/CCDBManager.h"
#include "extensions/dragonbones/manager/CCDragonBones.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/studio/WidgetImages.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;
using namespace dragonBones;

// The text must equal the page's "## " heading letter for letter: keyRows compares it with the
// whole rest of the heading line, and the link test looks headings up in a set of these names. A
// heading renamed on the page has to be renamed here too. The same holds for the names of the two
// other sections further down.
const std::string kParticles = "Particle lists";

// Reads the page again at each call, so the helpers below, which call it for each block they want,
// take no state with them from one test to the next.
std::string pageText() { return readText(fromEnvironment("VARNOWE_FILE_FORMATS_PAGE")); }

// The one block of a section in that language holding a text.
std::string blockOf(const std::string& section, const std::string& info, const std::string& holding) {
  return blockHolding(pageText(), section, info, holding);
}

// The lines of the console block of a section that holds a text.
std::vector<std::string> consoleLines(const std::string& section, const std::string& holding) {
  // The block is split at its newlines, and a newline at its end adds no empty last line. An empty
  // result is a failure of its own because expectLinesInOrder would otherwise look for an empty
  // text, which is found in any log.
  std::vector<std::string> lines;
  std::istringstream text(blockOf(section, "console", holding));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  EXPECT_FALSE(lines.empty()) << "no console block holding " << holding << " under " << section;
  return lines;
}

// The page's lines, in order, are lines of the log, in that order and one after another.
void expectLinesInOrder(const std::vector<std::string>& lines, const std::string& log) {
  // Joining the lines into one text is what makes them follow each other without a gap: for "a"
  // and "b" it looks for "a\nb\n", which a log of "a\nx\nb\n" does not hold. The end of each line
  // is fixed by its newline, but the first line may start in the middle of a log line.
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_NE(log.find(expected), std::string::npos) << "expected:\n" << expected << "in:\n" << log;
}

// A row of a key table: the names in backquotes of its first cell and its cells.
struct Row {
  // Empty for a table that stands directly under the "## " heading, since keyRows clears it there.
  // The table tests look this text up in a map to find what the row's keys belong to.
  std::string subsection;  // the "### " heading above the table
  std::vector<std::string> keys;
  std::vector<std::string> cells;
};

// The loop starts at 1 to skip the bar that opens the row, and each later bar closes a cell, so
// text after the last bar is dropped. "| `a` | real | 0 |" gives "`a`", "real" and "0". A cell of
// spaces gives "", which keeps the cells after it in their places.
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
  // One pass over the page with three pieces of state: the section, the "### " heading and whether
  // the line is inside a key table. Rows come out in the page's order. A section name that is not
  // on the page gives no rows, so the callers count what they visited at their end.
  std::vector<Row> rows;
  std::istringstream lines(pageText());
  std::string current, subsection;
  bool inKeyTable = false;
  static const std::regex name("`([^`]+)`");
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 tests only the start of the line. "## " does not match a "### "
    // heading, whose third character is a hash. A new section clears the subsection, so that a
    // table before its first "### " is not filed under the last heading of the section before.
    if (line.rfind("## ", 0) == 0) current = line.substr(3), subsection.clear();
    if (line.rfind("### ", 0) == 0) subsection = line.substr(4);
    if (current != section) continue;
    if (line.rfind("| key |", 0) == 0 || line.rfind("| attribute |", 0) == 0) {
      inKeyTable = true;
      continue;
    }
    // A line that does not start with a bar ends the table. A later table with other column names
    // is then passed over, until a header with "key" or "attribute" turns reading on again.
    if (line.rfind("|", 0) != 0) {
      inKeyTable = false;
      continue;
    }
    // The row of dashes under the header starts with a bar like any other row and would otherwise
    // be read as a row without names.
    if (!inKeyTable || line.rfind("|---", 0) == 0) continue;
    Row row{subsection, {}, cellsOf(line)};
    // One first cell may hold several names that share the row's type and default: "`a`, `b`"
    // gives two keys. The iterator points into row.cells[0], so the cell must stay as it is until
    // the loop ends; the row is copied into the result after that.
    for (auto it = std::sregex_iterator(row.cells[0].begin(), row.cells[0].end(), name); it != std::sregex_iterator();
         ++it)
      row.keys.push_back((*it)[1]);
    rows.push_back(row);
  }
  return rows;
}

// A game folder as the page lays it out, its files given by name from the
// game's folder, run by the player from its scripts folder.
class PageGame : public GameFolder {
 public:
  // The files are written as the object is made, so a test can run the player right away. A later
  // run on the same object finds the same folder.
  explicit PageGame(const std::map<std::string, Bytes>& files) {
    for (const auto& [name, bytes] : files) write(name, bytes);
  }
};

// The pixels of a box of the screenshot (view pixels from the top left) that pass a test.
int pixelsWhere(CCImage* shot, int left, int top, int right, int bottom, const std::function<bool(Colour)>& test) {
  // The right and bottom edges are outside the box: 220, 468, 420, 668 is a square of 200 x 200,
  // or 40,000 pixels. An empty box counts 0, as does a box in which no pixel passes.
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += test(colourAt(shot, x, y)) ? 1 : 0;
  return count;
}

// The image is written to a file and read back so that a test gets PNG bytes it can place under a
// name of its choice. The bytes are read while the scratch folder is still in scope.
Bytes pngOf(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  ScratchFolder folder;
  return readBytes(writeSolidImage(folder, "image.png", width, height, r, g, b));
}

// ---------------------------------------------------------------------------
// Particle lists

std::string burstList() { return blockOf(kParticles, "xml", "<plist"); }
// The text looked for picks the block that makes the system. Tests append to this script, or swap
// the path or the call in it, so they depend on its wording and on its top-level locals such as
// "scene".
std::string burstMain() { return blockOf(kParticles, "lua", "CCParticleSystemQuad:create"); }

// Lists are written one key and its value to a line, as the page writes them.
std::string withoutKey(const std::string& list, const std::string& key) {
  // The pattern takes the newline and indentation before the key along with its value, so no blank
  // line stays behind. The value is either an element that closes itself, such as <true/>, or one
  // that holds plain text; one with elements inside it does not match. A list without the key
  // comes back unchanged.
  const std::regex entry("\\n[ \\t]*<key>" + key + "</key>\\s*(<(\\w+)/>|<(\\w+)>[^<]*</\\w+>)");
  return std::regex_replace(list, entry, "");
}

// The old entry goes first, so the list holds the key once whatever it held before. The new one
// goes in at the end, before the "</dict>" that stands at the start of a line, which is why the
// page's list has to close its dictionary that way.
std::string withKey(const std::string& list, const std::string& key, const std::string& element) {
  return replaced(withoutKey(list, key), "\n</dict>", "\n  <key>" + key + "</key> " + element + "\n</dict>");
}

// The value element of a key as the list holds it, or "" when it holds none.
std::string elementOf(const std::string& list, const std::string& key) {
  // Group 1 is the value with its tags, such as "<real>0.6</real>"; otherValue then takes the
  // number from between them.
  std::smatch match;
  const std::regex entry("<key>" + key + "</key>\\s*(<(\\w+)/>|<(\\w+)>[^<]*</\\w+>)");
  return std::regex_search(list, match, entry) ? match[1].str() : "";
}

// Everything a loaded system tells about itself.
std::string particleReport(const std::string& name) {
  // The report is a text that is only compared with other reports, so its order and spacing do not
  // matter, but what it leaves out does: a key whose value is not printed here would fail the
  // table test as not read. Numbers have the stream's six digits, so a change smaller than that
  // does not show.
  CapturedStdout quiet;
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(name.c_str());
  // A list that is refused gives a report as well. It differs from the report of a system that was
  // made, and two refused lists compare as equal.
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
  // The texture is told by its size alone. Tests that must know which file was loaded therefore
  // give their images different sizes.
  if (CCTexture2D* texture = system->getTexture())
    out << texture->getPixelsWide() << "x" << texture->getPixelsHigh();
  else
    out << "none";
  return out.str();
}

// The value element of a type of the tables for a text value.
std::string elementFor(const std::string& type, const std::string& value) {
  // The type is matched by how the cell begins, so a cell may say more after the word. A flag
  // becomes <true/> or <false/>, with any value but "true" giving the second, and an empty text
  // becomes "<string></string>". An unknown type fails the test instead of letting the key pass
  // unchecked.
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
  // The emitter type has its own answer because adding 3, as for other numbers, would not give one
  // of the two types. The example's list is a gravity emitter, 0, so 1 makes it a radius emitter.
  if (key == "emitterType") return "1";
  if (type.rfind("flag", 0) == 0) return missing == "false" ? "true" : "false";
  if (type.rfind("text", 0) == 0) return "other.png";
  // The number held in the list is used, or the table's default when the list has no such key.
  // Cutting off the fraction and adding 3 moves it by more than 2 either way: 0.6 becomes 3. Flags
  // and texts have returned before this, so std::stod does not meet a default such as "empty".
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

  // The skeleton manager outlives the engine: each test starts with none.
  void SetUp() override {
    // Without a running engine the lines after this one make no sense, so a fatal failure in the
    // base ends the setup here. The search path is set before a test writes or loads anything.
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    searchPath_ = std::make_unique<SearchPathScope>(scratch_);
    dragonBones::CCDBManager::destroyInstance();
  }

  void TearDown() override {
    // Taken down in the order that ends with the engine: first the skeleton manager and what it
    // keeps, then the search path, while the engine is still there for both.
    dragonBones::CCDBManager::destroyInstance();
    searchPath_.reset();
    EngineTest::TearDown();
  }

  // A file of the game's folder, by its name from there.
  std::string write(const std::string& name, const Bytes& bytes) {
    // The name comes back as it was given, relative to the game's folder, so that the call can
    // stand inside the loader's: create(write(...).c_str()). The temporary string lives to the end
    // of that full expression, long enough for the loader to read it.
    fs::create_directories(fs::path(scratch_.path(name)).parent_path());
    scratch_.write(name, bytes);
    return name;
  }

  // Each variant of a list is a file of its own, read afresh.
  std::string reportOf(const std::string& list) {
    // The counter makes a new name for each variant. Under one name a cache that goes by file name
    // could answer with an earlier variant, and two different lists would report the same.
    return particleReport(write("res/fx/list" + std::to_string(++lists_) + ".plist", bytesOf(list)));
  }

  // Declared before the search path made from it, so C++ destroys it after that path even when the
  // teardown did not get as far as resetting it.
  ScratchFolder scratch_;
  std::unique_ptr<SearchPathScope> searchPath_;
  int lists_ = 0;
};

// Two runs of one folder: a short one that must show sparks, and a longer one that must show an
// empty scene. The probe is appended to the page's script and so reaches its local "scene". It
// asks for the number of children after 0.95 seconds.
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
  // The box reaches 100 view pixels, or 50 points, from the middle of the screen on each side. Of
  // its 40,000 pixels more than 200 must be spark coloured. The strip at the top has to be free of
  // them, which shows that they stay round their origin.
  EXPECT_GT(pixelsWhere(shot, 220, 468, 420, 668, spark), 200);
  EXPECT_EQ(pixelsWhere(shot, 0, 0, 640, 300, spark), 0);

  // At 60 frames a second, 62 frames are 1.03 seconds, so the probe at 0.95 has fired before the
  // run ends. The burst emits for 0.1 seconds and its particles live for about 0.6, so by then the
  // system has removed itself.
  PlayerRun late = game.run(62);
  EXPECT_NE(late.log.find("particle nodes: 0"), std::string::npos) << late.log;
  shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // The whole view is looked at, 640 x 1136 pixels. A sum of up to 30 over the three channels
  // still counts as black.
  EXPECT_EQ(pixelsWhere(shot, 0, 0, 640, 1136, [](Colour c) { return c.r + c.g + c.b > 30; }), 0);
}

// Every key of the three tables is read: a value other than the list's
// changes what the system reports; and a list without it reports what the
// table's default gives. The keys of one emitter type are not read for the other.
TEST_F(EffectFilesReaders, TheKeyTablesAreWhatTheListReaderReads) {
  // The image has to be there before the first report, since the texture's size is part of it and
  // the key that names the image is tested like the others.
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string gravity = burstList();
  const std::string radius = withKey(gravity, "emitterType", "<integer>1</integer>");
  // Each table is tested on a list in which its keys have an effect. The two lists differ in the
  // emitter type alone, so a key that changes one report and not the other depends on that type.
  const std::map<std::string, std::string> bases = {
      {"Keys of every list", gravity}, {"Gravity emitters", gravity}, {"Radius emitters", radius}};
  std::set<std::string> tabled;
  for (const Row& row : keyRows(kParticles)) {
    // The cells are the key, its type, what a missing key reads as, and its meaning. Both checks
    // end the test, because the lookups below would otherwise go past the row or the map. "empty"
    // in the third cell stands for a text of no characters.
    ASSERT_EQ(row.cells.size(), 4u) << row.cells[0];
    ASSERT_EQ(bases.count(row.subsection), 1u) << "a key table under " << row.subsection;
    const std::string type = row.cells[1], missing = row.cells[2] == "empty" ? "" : row.cells[2];
    for (const std::string& key : row.keys) {
      EXPECT_TRUE(tabled.insert(key).second) << key << " is in the tables twice";
      // The embedded image is read only when the named one loads none.
      const std::string base = key == "textureImageData" ? withoutKey(bases.at(row.subsection), "textureFileName")
                                                         : bases.at(row.subsection);
      // The default is checked by comparing two lists: one without the key, and one that spells
      // out the table's default. If the table says 0 and the reader takes 1 for a missing key, the
      // two reports differ.
      const std::string without = reportOf(withoutKey(base, key));
      EXPECT_EQ(reportOf(withKey(base, key, elementFor(type, missing))), without)
          << key << " missing reads as " << missing;
      // This is the other half of the check. A key that the reader ignores would pass the
      // comparison above with any default, so a value that differs from the list's must also
      // change the report.
      const std::string other = elementFor(type, otherValue(key, type, elementOf(base, key), row.cells[2]));
      EXPECT_NE(reportOf(withKey(base, key, other)), reportOf(base)) << key << " is not read";
      // A key of the other emitter type changes nothing.
      if (row.subsection != "Keys of every list") {
        // The same value is put into the list of the other emitter type and must leave its report
        // alone. This works because particleReport prints the values of both types whatever the
        // mode.
        const std::string& otherBase = row.subsection == "Gravity emitters" ? radius : gravity;
        EXPECT_EQ(reportOf(withKey(otherBase, key, other)), reportOf(otherBase))
            << key << " is read for the other emitter type";
      }
    }
  }
  // The number catches a row that was dropped from the page, which the loop cannot notice. A
  // reader that gains or loses a key needs this number changed together with the tables.
  EXPECT_EQ(tabled.size(), 53u) << "the reader reads 53 keys";
}

TEST_F(EffectFilesReaders, WhatMissingKeysDoIsWhatThePageSays) {
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string list = burstList();
  // Without a duration the emitter stops after its first frame, which emits
  // one frame's share of the rate: 40 / 0.6 / 60, one particle.
  CCParticleSystemQuad* once =
      CCParticleSystemQuad::create(write("res/fx/once.plist", bytesOf(withoutKey(list, "duration"))).c_str());
  // The file has no duration, and one step of a sixtieth of a second has to be enough to see it:
  // 66.7 particles a second give 1.1 in that step, of which one whole particle is emitted before
  // the emitter stops.
  ASSERT_NE(once, nullptr);
  once->update(1.0f / 60);
  EXPECT_EQ(once->getParticleCount(), 1u);
  EXPECT_FALSE(once->isActive());
  // The example's own rate and duration.
  CCParticleSystemQuad* burst = CCParticleSystemQuad::create(write("res/fx/burst.plist", bytesOf(list)).c_str());
  ASSERT_NE(burst, nullptr);
  // The rate is not a key of the list: it comes from the 40 particles and the lifespan of 0.6
  // seconds, which make 66.67 a second.
  EXPECT_NEAR(burst->getEmissionRate(), 40 / 0.6, 0.01);
  EXPECT_FLOAT_EQ(burst->getDuration(), 0.1f);
}

// The blend table's numbers are OpenGL's, and the pairs the page names draw
// and are kept as it says.
TEST_F(EffectFilesReaders, BlendValuesAreTheGLFactors) {
  // The right-hand numbers are the macros of the OpenGL headers, so the page is held against the
  // platform and not against a second copy of its own table.
  const std::map<std::string, int> factors = {
      {"GL_ZERO", GL_ZERO},           {"GL_ONE", GL_ONE},
      {"GL_SRC_COLOR", GL_SRC_COLOR}, {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
      {"GL_SRC_ALPHA", GL_SRC_ALPHA}, {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
      {"GL_DST_ALPHA", GL_DST_ALPHA}, {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
      {"GL_DST_COLOR", GL_DST_COLOR}, {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR}};
  // The row must match from end to end, as "| 770 | `GL_SRC_ALPHA` |" does, so rows of the page's
  // other tables are not picked up.
  const std::regex row(R"(^\| (\d+) \| `(GL_\w+)` \|$)");
  std::map<std::string, int> page;
  std::istringstream lines(pageText());
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, match, row)) page[match[2]] = std::stoi(match[1]);
  // The maps are compared whole: a factor missing from the page, one too many and a wrong number
  // each fail here.
  EXPECT_EQ(page, factors);

  // 1, 771 is kept for a PNG image, premultiplied as it loads.
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  // 1 is GL_ONE and 771 is GL_ONE_MINUS_SRC_ALPHA, the usual pair for an image whose colours are
  // already multiplied by their alpha. The check on the texture comes before those on the pair
  // because the pair suits no other kind of image.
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
  // With both factors 0, what is drawn is the spark times 0 plus the screen times 0, which is
  // black whatever the image holds.
  const std::string list = withoutKey(withoutKey(burstList(), "blendFuncSource"), "blendFuncDestination");
  // The player's screen is black, and black squares would not show on it. The blue layer is put in
  // at -1, below the burst, so that they do.
  const std::string main = replaced(burstMain(), "burst(160, 284)",
                                    "scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)), -1)\nburst(160, 284)");
  PageGame game({{"scripts/main.lua", bytesOf(main)},
                 {"res/fx/burst.plist", bytesOf(list)},
                 {"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}});
  EXPECT_EQ(game.run(4).status, 0);
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // The blue screen has a channel sum of 255 and fails this test, so the pixels counted are those
  // the sparks have painted.
  const auto black = [](Colour c) { return c.r + c.g + c.b < 10; };
  EXPECT_GT(pixelsWhere(shot, 220, 468, 420, 668, black), 200);
  expectNear(colourAt(shot, 10, 10), {0, 0, 255}, "the blue screen");
}

TEST(EffectFilesPage, TheImageIsLookedForBesideTheList) {
  // Gives a Lua line that makes a system from a list and prints the width of its image, which is
  // how the log tells which of the files was loaded.
  const auto probe = [](const std::string& name) {
    return "print(\"image \" .. CCParticleSystemQuad:create(\"" + name + "\"):getTexture():getPixelsWide())\n";
  };
  // The name is given a folder of its own to show what becomes of it. The widths give the answer:
  // for the list in res/fx the 8-pixel image beside it is used, for the list at the top the
  // 4-pixel one. The two 16-pixel images stand where the name would lead with its folder kept.
  const std::string list = replaced(burstList(), "<string>spark.png</string>", "<string>images/spark.png</string>");
  PageGame game({{"scripts/main.lua", bytesOf(probe("res/fx/burst.plist") + probe("burst.plist"))},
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
  // The page's own command is run, with its input path changed to the scratch folder. The quotes
  // keep a path with spaces in one piece for the shell. Only the string is built here; the image
  // is written on the next line but one, before the command starts.
  std::string command = blockOf(kParticles, "sh", "base64");
  command = replaced(command, "res/fx/spark.png", "'" + scratch_.path("res/fx/spark.png") + "'");
  // An image of 6 x 3 cannot be mistaken for the page's own data below, which is 8 x 8.
  write("res/fx/spark.png", pngOf(6, 3, 255, 255, 255));
  std::string data;
  {
    // popen runs the command through the shell and hands over its output. The loop appends just
    // the n bytes that were read, as the buffer has no end mark, and stops when fread returns 0.
    // pclose waits for the command and gives 0 when it succeeded.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
  }
  ASSERT_FALSE(data.empty());
  // The image's name is taken out because the embedded data is read only when no named image
  // loads. With the name left in, the spark would be found and the data not looked at.
  const std::string unnamed = withoutKey(burstList(), "textureFileName");
  CCParticleSystemQuad* made = CCParticleSystemQuad::create(
      write("res/fx/made.plist", bytesOf(withKey(unnamed, "textureImageData", "<string>" + data + "</string>")))
          .c_str());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->getTexture(), nullptr);
  EXPECT_EQ(made->getTexture()->getPixelsWide(), 6u);

  // The page shows the entry as a fragment, without a list around it. Its last newline is cut off
  // and it is put before the closing "</dict>", as withKey does for a single element.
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
  // The cache key is the list's folder with the name from the list, res/fx/glow.png, although
  // there is no file of that name.
  EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("res/fx/glow.png"), square->getTexture());
}

TEST(EffectFilesPage, AParticleListThatIsWrongPrintsThePagesLines) {
  const std::map<std::string, Bytes> images = {{"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}};
  // Builds the folder of one mistake: the image, the list and the script, of which each case below
  // changes one. The cases run in folders of their own, so a line in the log belongs to the
  // mistake of that case.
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
    expectLinesInOrder(consoleLines(kParticles, "\"emitterType\" 2"), game.shownLog());
  }
  {
    // 40 is the example's maxParticles. With 0 the list is still read but asks for nothing to
    // draw.
    PageGame game(gameWith(replaced(burstList(), "<integer>40</integer>", "<integer>0</integer>"), burstMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "no particles"), game.shownLog());
  }
  {
    // Three mistakes in one list: no lifespan, no variance for it, and a misspelt image. The
    // variance has to go as well, since with one of its own some particles would still live.
    const std::string list = replaced(
        withoutKey(withoutKey(burstList(), "particleLifespan"), "particleLifespanVariance"), "spark.png", "sprak.png");
    // Two bursts: each line comes once.
    PageGame game(gameWith(list, replaced(burstMain(), "burst(160, 284)", "burst(160, 284)\nburst(100, 100)")));
    game.run(2);
    // The lines must come in the page's order. Those from the second on are then counted, as the
    // script makes the system twice from one list and a repeated line would still pass the first
    // check.
    const std::vector<std::string> lines = consoleLines(kParticles, "sprak.png");
    expectLinesInOrder(lines, game.shownLog());
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(occurrences(game.shownLog(), lines[i]), 1) << lines[i];
  }
  {
    // A text for the emitter type: a gravity emitter, and one line for two lists made.
    const std::string probe =
        "\nprint(\"mode \" .. CCParticleSystemQuad:create(\"res/fx/burst.plist\"):getEmitterMode())\n";
    // A text where a number belongs reads as 0, so the system is a gravity emitter and the probe
    // prints "mode 0". The list is used by the page's script and again by the probe, which is why
    // the count of 1 says something.
    PageGame game(gameWith(withKey(burstList(), "emitterType", "<string>radius</string>"), burstMain() + probe));
    game.run(2);
    const std::vector<std::string> lines = consoleLines(kParticles, "\"radius\"");
    expectLinesInOrder(lines, game.shownLog());
    EXPECT_EQ(occurrences(game.shownLog(), "not a number"), 1) << game.shownLog();
    EXPECT_NE(game.shownLog().find("mode 0\n"), std::string::npos) << game.shownLog();
  }
  {
    const std::string list = replaced(burstList(), "<real>0.6</real>", "<real>0,6</real>");
    // If the example no longer held this text, the run below would use a correct list and fail for
    // a reason that is hard to see. The check names the cause first. The next case has the same
    // guard.
    ASSERT_NE(list, burstList());
    PageGame game(gameWith(list, burstMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "\"0,6\""), game.shownLog());
  }
  {
    // One capital letter makes it a different key, so the list has an unknown key and no lifespan.
    const std::string list = replaced(burstList(), "<key>particleLifespan</key>", "<key>particleLifeSpan</key>");
    ASSERT_NE(list, burstList());
    PageGame game(gameWith(list, burstMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kParticles, "\"particleLifeSpan\""), game.shownLog());
  }
}

// The README's bound on a list's particles is the player's: a list asking for
// more is not made, and its line quotes the value as the list writes it.
TEST(EffectFilesPage, TheParticleBoundTheReadmeNamesIsThePlayers) {
  // The sentence is searched for word for word, and the numbers in it are the ones the player is
  // tested with below. A change to the bound has to be made in the README and here together.
  EXPECT_NE(readText(fromEnvironment("VARNOWE_README"))
                .find("a particle list whose `maxParticles` is outside 0 to 262,144 is not made"),
            std::string::npos);
  const auto list = [](const std::string& element) {
    return bytesOf(replaced(burstList(), "<integer>40</integer>", element));
  };
  // Makes one print line for each list, with the list's name and the type of what create returned;
  // "nil" stands for a list that was refused.
  std::string main;
  for (const char* name : {"most", "more", "written"})
    main +=
        std::string("print('") + name + " ' .. tolua.type(CCParticleSystemQuad:create('res/fx/" + name + ".plist')))\n";
  // The bound belongs to what is allowed: 262,144 is made and 262,145 is not. The third list
  // writes 300,000 as 3e5, so that its log line can show the text of the list and not a number
  // formatted anew. The expected lines follow the order in which the script makes the three.
  PageGame game({{"scripts/main.lua", bytesOf(main)},
                 {"res/fx/most.plist", list("<integer>262144</integer>")},
                 {"res/fx/more.plist", list("<integer>262145</integer>")},
                 {"res/fx/written.plist", list("<real>3e5</real>")},
                 {"res/fx/spark.png", pngOf(8, 8, 255, 255, 255)}});
  game.run(1);
  expectLinesInOrder(
      {"most CCParticleSystemQuad",
       "Particle list \"res/fx/more.plist\": \"maxParticles\" \"262145\" is outside 0 to 262144", "more nil",
       "Particle list \"res/fx/written.plist\": \"maxParticles\" \"3e5\" is outside 0 to 262144", "written nil"},
      game.shownLog());
}

// A lifespan of 0 whose variance gives some particles a life has its own line.
TEST_F(EffectFilesReaders, ALifeOnlyTheVarianceGivesHasALineOfItsOwn) {
  write("res/fx/spark.png", pngOf(8, 8, 255, 255, 255));
  const std::string list =
      withKey(withoutKey(burstList(), "particleLifespan"), "particleLifespanVariance", "<real>0.5</real>");
  // The capture has to begin before the system is made, since the reader prints while it loads.
  CapturedStdout log;
  ASSERT_NE(CCParticleSystemQuad::create(write("res/fx/burst.plist", bytesOf(list)).c_str()), nullptr);
  const std::string text = asTheGuideShowsIt(log.text());
  expectLinesInOrder(consoleLines(kParticles, "is missing, which reads as 0: the emission rate"), text);
  // With a variance of 0.5 some particles get a life above 0, so the text about drawing nothing
  // would be untrue here.
  EXPECT_EQ(text.find("will draw nothing"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Armatures

const std::string kArmatures = "Armatures";

// The file is used by the tests as text and changed through its parsed tree, so its order and
// names matter: "body" is the first bone and "head" the second, "run" the first movement and
// "jump" the second.
std::string runnerFile() { return blockOf(kArmatures, "json", "\"armature_data\""); }
std::string runnerMain() { return blockOf(kArmatures, "lua", "CCArmature:create"); }

// A text that does not parse marks the test as failed, but the document is still returned and the
// caller goes on with it. The message holds the text itself.
rapidjson::Document parsed(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// Writes compact JSON, without the page's spacing. The readers get the same tree, but a search for
// the page's formatting in the result would find nothing.
std::string textOf(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// The example file with a change made to its parsed tree.
std::string changedRunner(const std::function<void(rapidjson::Document&)>& change,
                          const std::string& file = runnerFile()) {
  // The default file is read from the page at each call. The change works on the tree in place,
  // and whatever it adds must come from this document's allocator. Changes can be stacked by
  // passing one result as the file of the next call, as the table test does.
  rapidjson::Document document = parsed(file);
  change(document);
  return textOf(document);
}

// The pointer is a path of names and zero-based places: "/armature_data/0/bone_data/1" is the
// second bone, and "" is the whole document. When nothing is there the document itself comes back,
// so that the caller has a reference it can use while the failure is reported.
rapidjson::Value& at(rapidjson::Document& document, const std::string& pointer) {
  rapidjson::Value* value = rapidjson::Pointer(pointer.c_str()).Get(document);
  if (value == nullptr) {
    ADD_FAILURE() << "the example has nothing at " << pointer;
    return document;
  }
  return *value;
}

void setMember(rapidjson::Document& document, rapidjson::Value& object, const std::string& key,
               rapidjson::Value value) {
  // RapidJSON's AddMember does not look for a member of the same name, so the old one is removed
  // first or the object would hold two. The name is copied into the document, as the caller's
  // string may not last. Adding a member can move the object's others in memory, so a reference to
  // one of them should be fetched again afterwards.
  object.RemoveMember(key.c_str());
  object.AddMember(rapidjson::Value(key.c_str(), document.GetAllocator()), value, document.GetAllocator());
}

// The text is parsed by a document that ends with this function. The deep copy into the target's
// allocator is what lets the value outlive it.
rapidjson::Value jsonValue(rapidjson::Document& document, const std::string& text) {
  rapidjson::Document value;
  value.Parse(text.c_str());
  EXPECT_FALSE(value.HasParseError()) << text;
  return rapidjson::Value(value, document.GetAllocator());
}

template <typename Map>
std::map<std::string, cocos2d::CCObject*> sortedEntries(Map* dictionary) {
  // An ordered map puts the names in alphabetical order, so that two reports do not differ merely
  // because a dictionary walks its entries in another order.
  std::map<std::string, cocos2d::CCObject*> entries;
  cocos2d::CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(dictionary, element) { entries[element->getStrKey()] = element->getObject(); }
  return entries;
}

// Used for bones, display offsets and key frames alike. A colour is printed only when the file
// gave one, which makes an absent colour differ from one that spells out its values.
void reportPose(std::ostream& out, const cocostudio::CCBaseData* pose) {
  out << " at " << pose->x << "," << pose->y << " z " << pose->zOrder << " skew " << pose->skewX << "," << pose->skewY
      << " scale " << pose->scaleX << "," << pose->scaleY << " turns " << pose->tweenRotate;
  if (pose->hasColor) out << " colour " << pose->a << "," << pose->r << "," << pose->g << "," << pose->b;
}

// Everything the data manager holds once a file is read afresh.
std::string armatureReport(const std::string& file, bool quiet = true) {
  using namespace cocostudio;
  // A test that captures the output itself passes false, so that the reader's lines reach its own
  // capture and are not swallowed by this one.
  std::unique_ptr<CapturedStdout> silence(quiet ? new CapturedStdout() : nullptr);
  // The old manager goes first, so the report holds this file's data alone and a file already
  // taken is read again. The sprite frames are kept elsewhere and stay.
  CCArmatureDataManager::purge();
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  manager->addArmatureFileInfo(file);
  std::ostringstream out;
  // Each entry is printed with the name it is filed under and the name it holds itself, so a
  // reader that mixes up the two shows in the comparison. The report does not contain the file's
  // own name, which is why variants in different files can be compared.
  for (const auto& [name, object] : sortedEntries(manager->getArmatureDatas())) {
    auto* armature = static_cast<CCArmatureData*>(object);
    out << "armature " << name << " " << armature->name << " version " << armature->dataVersion << "\n";
    for (const auto& [boneName, boneObject] : sortedEntries(&armature->boneRecords)) {
      auto* bone = static_cast<CCBoneData*>(boneObject);
      out << " bone " << boneName << " " << bone->name << " parent " << bone->parentName;
      reportPose(out, bone);
      out << "\n";
      for (unsigned int i = 0; i < bone->displayDataList.count(); ++i) {
        auto* display = static_cast<CCDisplayData*>(bone->displayDataList.objectAtIndex(i));
        out << "  display " << display->displayType << " " << display->displayName;
        // The offset belongs to sprite displays alone. For other kinds the cast gives null and the
        // line ends after the name.
        if (auto* sprite = dynamic_cast<CCSpriteDisplayData*>(display)) reportPose(out, &sprite->skinData);
        out << "\n";
      }
    }
  }
  for (const auto& [name, object] : sortedEntries(manager->getAnimationDatas())) {
    auto* animation = static_cast<CCAnimationData*>(object);
    out << "animation " << name << " " << animation->name << "\n";
    // Movements are taken in the order of the animation's own list, not sorted, so a change of
    // that order shows in the report.
    for (const std::string& movementName : animation->movementNames) {
      CCMovementData* movement = animation->getMovement(movementName);
      out << " movement " << movement->name << " " << movement->duration << " scale " << movement->scale << " to "
          << movement->durationTo << " tween " << movement->durationTween << " loop " << movement->loop << " easing "
          << movement->tweenEasing << "\n";
      for (const auto& [trackName, trackObject] : sortedEntries(&movement->boneTracks)) {
        auto* track = static_cast<CCMovementBoneData*>(trackObject);
        out << "  track " << trackName << " " << track->name << " delay " << track->delay << " scale " << track->scale
            << " duration " << track->duration << "\n";
        for (unsigned int i = 0; i < track->frameList.count(); ++i) {
          auto* frame = static_cast<CCFrameData*>(track->frameList.objectAtIndex(i));
          out << "   frame " << frame->frameID << " for " << frame->duration << " easing " << frame->tweenEasing;
          // The parameters of a custom curve come out as "(0.5,2)", and a frame without any prints
          // nothing at this place.
          for (int p = 0; p < frame->easingParamCount; ++p) out << (p == 0 ? " (" : ",") << frame->easingParams[p];
          out << (frame->easingParamCount > 0 ? ")" : "") << " tween " << frame->isTween << " display "
              << frame->displayIndex << " blend " << frame->blendFunc.src << "/" << frame->blendFunc.dst << " event "
              << frame->eventName;
          reportPose(out, frame);
          out << "\n";
        }
      }
    }
  }
  for (const auto& [name, object] : sortedEntries(manager->getTextureDatas())) {
    auto* texture = static_cast<CCTextureData*>(object);
    out << "texture " << name << " " << texture->name << " " << texture->width << "x" << texture->height << " pivot "
        << texture->pivotX << "," << texture->pivotY << "\n";
    for (unsigned int i = 0; i < texture->contourDataList.count(); ++i) {
      auto* contour = static_cast<CCContourData*>(texture->contourDataList.objectAtIndex(i));
      out << " contour";
      for (unsigned int v = 0; v < contour->vertexList.count(); ++v) {
        auto* vertex = static_cast<ContourVertex*>(contour->vertexList.objectAtIndex(v));
        out << " " << vertex->x << "," << vertex->y;
      }
      out << "\n";
    }
  }
  for (const std::string& sheet : manager->getRelativeData(file)->plistFiles) out << "sheet " << sheet << "\n";
  return out.str();
}

// Where each table's keys are, in the example, and what the example needs
// to hold such an object at all.
struct KeyPlace {
  // The place is a pointer as at() takes it. Some tables describe objects that the example does
  // not have; for them the second member supplies JSON that creates the object, and the pointer
  // leads into that.
  std::string pointer;
  std::string added;  // JSON merged in at the top level first, or ""
};

// The names on the left are the page's "### " headings, and the test expects to visit each of
// them. The bone is the second one, the head, because it has a parent. For contours a texture with
// one empty contour is added, since the pointer would lead nowhere otherwise.
const std::map<std::string, KeyPlace>& keyPlaces() {
  static const std::map<std::string, KeyPlace> places = {
      {"Keys of the file", {"", ""}},
      {"Armature entries", {"/armature_data/0", ""}},
      {"Bones", {"/armature_data/0/bone_data/1", ""}},
      {"Displays", {"/armature_data/0/bone_data/0/display_data/0", ""}},
      {"Display offsets", {"/armature_data/0/bone_data/0/display_data/0/skin_data/0", ""}},
      {"Animations", {"/animation_data/0", ""}},
      {"Movements", {"/animation_data/0/mov_data/1", ""}},
      {"Bone tracks", {"/animation_data/0/mov_data/0/mov_bone_data/0", ""}},
      {"Key frames", {"/animation_data/0/mov_data/0/mov_bone_data/0/frame_data/1", ""}},
      {"Texture entries", {"/texture_data/0", R"({"texture_data": [{"name": "body"}]})"}},
      {"Contours", {"/texture_data/0/contour_data/0", R"({"texture_data": [{"name": "body", "contour_data": [{}]}]})"}},
  };
  return places;
}

// A value of a key other than the default and other than the example's.
std::string otherJson(const std::string& key, const std::string& type, const rapidjson::Value* held,
                      const std::string& fallback) {
  // Keys that hold an array or an object have a ready value of the right shape, which is used when
  // the example lacks them. For such keys adding 3 or flipping a flag would mean nothing.
  static const std::map<std::string, std::string> added = {{"config_file_path", R"(["runner-sheet.plist"])"},
                                                           {"texture_data", R"([{"name": "body"}])"},
                                                           {"skin_data", R"([{"x": 3}])"},
                                                           {"twEP", "[0.5, 2]"},
                                                           {"contour_data", R"([{"vertex": [{"x": 1, "y": 2}]}])"},
                                                           {"vertex", R"([{"x": 1, "y": 2}])"},
                                                           {"color", R"({"r": 10})"}};
  // What remains after this is a flag, which is turned round from the held value or else from the
  // default, a text, or a number. For a number the fraction is cut off and 3 added, so 0.5 becomes
  // 3.
  if (added.count(key) != 0) return added.at(key);
  if (type == "true or false")
    return (held != nullptr && held->IsBool() ? held->GetBool() : fallback == "true") ? "false" : "true";
  if (type == "text") return "\"zz\"";
  const double now = held != nullptr && held->IsNumber() ? held->GetDouble() : std::stod(fallback);
  return std::to_string(static_cast<int>(now) + 3);
}

// Turns a table cell into JSON: "empty" becomes a pair of quotes with nothing between them,
// another text is put in quotes, and numbers and flags are JSON as they stand.
std::string defaultJson(const std::string& type, const std::string& fallback) {
  if (type == "text") return fallback == "empty" ? "\"\"" : "\"" + fallback + "\"";
  return fallback;
}

TEST_F(EffectFilesReaders, TheArmatureTablesAreWhatTheReaderReads) {
  // The same two comparisons as for particle lists, on a tree instead of a text: leaving a key out
  // must equal its default, and another value must change the report. The counter gives each
  // variant a file name of its own.
  int files = 0;
  const auto reportOfRunner = [this, &files](const std::string& text) {
    return armatureReport(write("res/anim/runner" + std::to_string(++files) + ".json", bytesOf(text)));
  };
  std::set<std::string> tables;
  for (const Row& row : keyRows(kArmatures)) {
    ASSERT_EQ(row.cells.size(), 4u) << row.cells[0];
    ASSERT_EQ(keyPlaces().count(row.subsection), 1u) << "a key table under " << row.subsection;
    tables.insert(row.subsection);
    const KeyPlace& place = keyPlaces().at(row.subsection);
    const std::string type = row.cells[1];
    // One default for all the row's keys, or one for each.
    std::vector<std::string> fallbacks;
    // A row with several keys may give a default for each, in their order: "0, 0, 1, 1" for four
    // keys is split into four, and std::ws drops the space after each comma. If the number of
    // parts and keys differ, the whole cell is the default of each key.
    std::istringstream defaults(row.cells[2]);
    for (std::string one; std::getline(defaults >> std::ws, one, ',');) fallbacks.push_back(one);
    for (size_t k = 0; k < row.keys.size(); ++k) {
      const std::string& key = row.keys[k];
      const std::string fallback = fallbacks.size() == row.keys.size() ? fallbacks[k] : row.cells[2];
      // Builds the file on which this key has an effect, before the key itself is touched. Both
      // variants below start from it, so what differs between them is the key and not the
      // preparation.
      const std::string base = changedRunner([&](rapidjson::Document& document) {
        if (!place.added.empty()) {
          rapidjson::Value more = jsonValue(document, place.added);
          for (auto& member : more.GetObject())
            setMember(document, document, member.name.GetString(),
                      rapidjson::Value(member.value, document.GetAllocator()));
        }
        if (row.subsection == "Display offsets")
          setMember(document, at(document, "/armature_data/0/bone_data/0/display_data/0"), "skin_data",
                    jsonValue(document, "[{}]"));
        // Keys read only under some conditions the rows name.
        if (key == "plist") setMember(document, at(document, place.pointer), "displayType", rapidjson::Value(2));
        if (row.cells[3].find("below version 0.3") != std::string::npos)
          at(document, "/armature_data/0").RemoveMember("version");
      });
      // Gives the report for this key set to a piece of JSON. The base is text by now, so each
      // call parses it anew and no change of one call is left for the next.
      const auto with = [&](const std::string& value) {
        return reportOfRunner(changedRunner(
            [&](rapidjson::Document& document) {
              setMember(document, at(document, place.pointer), key, jsonValue(document, value));
            },
            base));
      };
      const std::string without = reportOfRunner(changedRunner(
          [&](rapidjson::Document& document) { at(document, place.pointer).RemoveMember(key.c_str()); }, base));
      // "none" in the table means that there is no value a missing key is equal to, so only the
      // second comparison is made.
      if (fallback != "none") {
        EXPECT_EQ(with(defaultJson(type, fallback)), without) << key << " defaults to " << fallback;
      }
      rapidjson::Document held = parsed(base);
      // The pointer of the object with the key added finds what the base holds, or null. The
      // document has to stay alive while the value is used, which is why it has a name of its own.
      const rapidjson::Value* value = rapidjson::Pointer((place.pointer + "/" + key).c_str()).Get(held);
      // When the base holds an array or object, taking it away must change the report. Otherwise
      // the key gets another value, which also covers arrays that the example does not have.
      if (value != nullptr && (value->IsArray() || value->IsObject())) {
        EXPECT_NE(without, reportOfRunner(base)) << row.subsection << ": " << key << " is not read";
      } else {
        EXPECT_NE(with(otherJson(key, type, value, fallback)), reportOfRunner(base))
            << row.subsection << ": " << key << " is not read";
      }
    }
  }
  // Rows are matched to places one way only, so a table missing from the page would go unnoticed
  // without this count.
  EXPECT_EQ(tables.size(), keyPlaces().size());
  // A movement's speed is read only beside its length.
  const auto jumpWith = [&](const char* members) {
    return reportOfRunner(changedRunner([&](rapidjson::Document& document) {
      rapidjson::Value& jump = at(document, "/animation_data/0/mov_data/1");
      jump.RemoveMember("dr");
      rapidjson::Value more = jsonValue(document, members);
      for (auto& member : more.GetObject())
        setMember(document, jump, member.name.GetString(), rapidjson::Value(member.value, document.GetAllocator()));
    }));
  };
  EXPECT_EQ(jumpWith(R"({"sc": 2})"), jumpWith("{}"));
}

// The two colours differ by 140 in red and in green, far more than near() allows, so a pixel
// counts for the body or for the head but not for both.
constexpr Colour kBody{200, 60, 40};
constexpr Colour kHead{60, 200, 40};

// The images are 40 x 60 and 30 x 30 points, which on the screenshot are 80 x 120 and 60 x 60
// pixels. The boxes in the tests below follow from these sizes.
std::map<std::string, Bytes> runnerGame(const std::string& file, const std::string& main) {
  return {{"scripts/main.lua", bytesOf(main)},
          {"res/anim/runner.json", bytesOf(file)},
          {"res/anim/body.png", pngOf(40, 60, kBody.r, kBody.g, kBody.b)},
          {"res/anim/head.png", pngOf(30, 30, kHead.r, kHead.g, kHead.b)}};
}

// Each channel may be off by up to 7, which leaves room for rounding when the images are scaled
// and blended.
bool near(Colour a, Colour b) { return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8; }

// The screen is 320 x 568 points at 2 pixels a point: the body's centre,
// (160, 200), is at view pixel (320, 736) and the head's, 50 points above,
// at (320, 636).
TEST(EffectFilesPage, TheRunnerRunsAndJumpsOnATap) {
  PageGame game(runnerGame(runnerFile(), runnerMain()));
  PlayerRun run = game.run(6);
  EXPECT_EQ(run.status, 0) << run.log;
  // These texts begin the engine's own complaints, so the page's example must run without any of
  // them.
  for (const char* trouble : {"LUA ERROR", "CCArmature", "Armature file", "armature data", "cannot read"})
    EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // The body bobs up to 6 points (12 pixels).
  EXPECT_GT(pixelsWhere(shot, 290, 690, 350, 770, [](Colour c) { return near(c, kBody); }), 2500);
  // At rest the head covers the rows 606 to 665, so of this box, 40 pixels wide and 40 high, 34
  // rows or 1,360 pixels are its colour. When the body has carried it up the box is covered whole.
  // More than 1,000 therefore holds through the bob.
  EXPECT_GT(pixelsWhere(shot, 300, 600, 340, 640, [](Colour c) { return near(c, kHead); }), 1000);

  // Tapped on frame 8, the body is near the top of the jump, 80 points up, 20 frames later.
  run = game.run(28, "8 began 1 320 300\n9 ended 1 320 300\n");
  EXPECT_NE(run.log.find("jump\n"), std::string::npos) << run.log;
  shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // At 80 points up the body's centre is 160 pixels higher, at row 576, and the body covers 516 to
  // 635. The box lies inside that, and the last check shows that the place where it stood is
  // empty.
  EXPECT_GT(pixelsWhere(shot, 290, 530, 350, 620, [](Colour c) { return near(c, kBody); }), 2500);
  EXPECT_EQ(pixelsWhere(shot, 290, 700, 350, 780, [](Colour c) { return near(c, kBody); }), 0);

  // Once the jump has completed, the listener runs again.
  const std::string probe =
      "\nCCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
      "  print(\"movement \" .. animation:getCurrentMovementID())\nend, 1.4, false)\n";
  // 90 frames are 1.5 seconds, so the probe at 1.4 has printed before the end, and the jump begun
  // on frame 8 is over by then. The single "jump" shows that the tap was taken once.
  PageGame later(runnerGame(runnerFile(), runnerMain() + probe));
  run = later.run(90, "8 began 1 320 300\n9 ended 1 320 300\n");
  EXPECT_EQ(occurrences(run.log, "jump\n"), 1) << run.log;
  EXPECT_NE(run.log.find("movement run\n"), std::string::npos) << run.log;
}

TEST(EffectFilesPage, AnArmatureFileThatIsWrongPrintsThePagesLines) {
  {
    PageGame game(runnerGame(runnerFile(), replaced(runnerMain(), "res/anim/runner.json", "res/anim/runer.json")));
    game.run(2);
    expectLinesInOrder(consoleLines(kArmatures, "runer.json"), game.shownLog());
  }
  {
    std::map<std::string, Bytes> files =
        runnerGame(runnerFile(), replaced(runnerMain(), "res/anim/runner.json", "res/anim/hero.JSON"));
    // The file exists under the name with capitals, so what the log complains about is the ending.
    // In the case after this one no such file exists, only runner.json, and one line has to do for
    // it.
    files["res/anim/hero.JSON"] = files["res/anim/runner.json"];
    PageGame game(files);
    game.run(2);
    expectLinesInOrder(consoleLines(kArmatures, "hero.JSON"), game.shownLog());
  }
  {
    PageGame game(runnerGame(runnerFile(), replaced(runnerMain(), "res/anim/runner.json", "res/anim/runner.JSON")));
    game.run(2);
    expectLinesInOrder(consoleLines(kArmatures, "runner.JSON"), game.shownLog());
    EXPECT_EQ(game.shownLog().find("no reader takes"), std::string::npos) << "one mistake, one line";
  }
  {
    // The script registers only the head's image as a sprite frame, so the body has no frame to
    // show.
    PageGame game(runnerGame(runnerFile(), replaced(runnerMain(), "{\"body.png\", \"head.png\"}", "{\"head.png\"}")));
    game.run(2);
    expectLinesInOrder(consoleLines(kArmatures, "no sprite frame"), game.shownLog());
  }
  {
    const std::string file =
        changedRunner([](rapidjson::Document& document) { at(document, "/armature_data/0").RemoveMember("version"); });
    PageGame game(runnerGame(file, runnerMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kArmatures, "has no \"version\""), game.shownLog());
  }
  {
    PageGame game(
        runnerGame(runnerFile(), replaced(runnerMain(), "animation:play(\"run\")", "animation:play(\"jmup\")")));
    game.run(2);
    EXPECT_NE(game.shownLog().find("CCArmatureAnimation: play: no movement \"jmup\" (called from ./main.lua:16)\n"),
              std::string::npos)
        << game.shownLog();
  }
}

// Values the reader cannot use: each block's lines, each once, although the
// file holds more than one value of some causes.
TEST(EffectFilesPage, ValuesAnArmatureFileCannotUsePrintThePagesLines) {
  using Change = std::function<void(rapidjson::Document&)>;
  // The text both describes the mistake and picks the page's console block; the change makes that
  // mistake in the example.
  struct Case {
    const char* holding;
    Change change;
  };
  const Case cases[] = {
      {"is the text \"20\"",
       [](rapidjson::Document& document) {
         setMember(document, at(document, "/animation_data/0/mov_data/0"), "dr", rapidjson::Value("20"));
       }},
      {"\"armature_data\" at the top level",
       [](rapidjson::Document& document) {
         // The armature is copied before the array is replaced, since the assignment frees the
         // array and the armature in it. The result has an object where the reader expects an
         // array.
         rapidjson::Value armature(at(document, "/armature_data/0"), document.GetAllocator());
         document["armature_data"] = armature;
       }},
      {"has no \"mov_bone_data\"",
       [](rapidjson::Document& document) {
         // Two mistakes answer one block of the page: a movement without its bone tracks, and a
         // track of the other movement that names a bone the armature does not have.
         at(document, "/animation_data/0/mov_data/1").RemoveMember("mov_bone_data");
         at(document, "/animation_data/0/mov_data/0/mov_bone_data/1/name").SetString("haed");
       }},
      {"runner-shet.plist",
       [](rapidjson::Document& document) {
         setMember(document, document, "config_file_path", jsonValue(document, R"(["runner-shet.plist"])"));
       }},
  };
  for (const Case& c : cases) {
    PageGame game(runnerGame(changedRunner(c.change), runnerMain()));
    game.run(2);
    const std::vector<std::string> lines = consoleLines(kArmatures, c.holding);
    expectLinesInOrder(lines, game.shownLog());
    for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line + "\n"), 1) << line;
  }
  // More of a cause in one file: one line, counting the others.
  PageGame game(
      runnerGame(changedRunner([](rapidjson::Document& document) {
                   for (const char* movement : {"/animation_data/0/mov_data/0", "/animation_data/0/mov_data/1"})
                     setMember(document, at(document, movement), "dr", rapidjson::Value("20"));
                   setMember(document, at(document, "/armature_data/0/bone_data/1"), "y", rapidjson::Value("50"));
                 }),
                 runnerMain()));
  game.run(2);
  EXPECT_EQ(occurrences(game.shownLog(), "armature data"), 1) << game.shownLog();
  EXPECT_NE(game.shownLog().find("\"y\" of bone \"head\" of armature \"runner\" is the text \"50\" where a number "
                                 "is needed, so it reads as 0 (and 2 more values)\n"),
            std::string::npos)
      << game.shownLog();
}

// A bone's own colour is read and kept, but the image takes only its key
// frames' colours: a red of 0 on the bone leaves the body as it was, on the
// key frames of "run" it takes the red out of the body.
TEST(EffectFilesPage, OnlyKeyFramesColoursTintTheBone) {
  // Runs the changed example for three frames and counts the body's pixels in one colour. Without
  // a screenshot it gives -1, which fails both kinds of check below, more than 2,000 and equal to
  // 0.
  const auto bodyPixels = [](const std::function<void(rapidjson::Document&)>& change, Colour colour) {
    PageGame game(runnerGame(changedRunner(change), runnerMain()));
    game.run(3);
    CCImage* shot = game.screenshot();
    return shot == nullptr ? -1 : pixelsWhere(shot, 290, 690, 350, 780, [colour](Colour c) { return near(c, colour); });
  };
  const Colour redless{0, kBody.g, kBody.b};
  // Makes a new value at each call, because setMember moves the value it is given into the tree
  // and leaves nothing to use a second time.
  const auto noRed = [](rapidjson::Document& document) { return jsonValue(document, R"({"r": 0})"); };
  EXPECT_GT(bodyPixels([](rapidjson::Document&) {}, kBody), 2000);
  const auto boneColour = [&](rapidjson::Document& document) {
    setMember(document, at(document, "/armature_data/0/bone_data/0"), "color", noRed(document));
  };
  // Both colours are counted: the usual one must be there and the one without red must not. The
  // same two counts turned round prove the key frames' case.
  EXPECT_GT(bodyPixels(boneColour, kBody), 2000);
  EXPECT_EQ(bodyPixels(boneColour, redless), 0);
  const auto frameColours = [&](rapidjson::Document& document) {
    // The key frames of the body in "run" all get the colour. Changing the members of a frame does
    // not move the array that the loop walks through.
    for (auto& frame : at(document, "/animation_data/0/mov_data/0/mov_bone_data/0/frame_data").GetArray())
      setMember(document, frame, "color", noRed(document));
  };
  EXPECT_EQ(bodyPixels(frameColours, kBody), 0);
  EXPECT_GT(bodyPixels(frameColours, redless), 2000);
}

class ArmatureReaders : public EffectFilesReaders {
 protected:
  void SetUp() override {
    // The frames the example's script would register are registered here, since these tests run no
    // script. The engine has to be up first because each frame needs a texture.
    ASSERT_NO_FATAL_FAILURE(EffectFilesReaders::SetUp());
    cocostudio::CCArmatureDataManager::purge();
    registerFrame("body.png", 40, 60);
    registerFrame("head.png", 30, 30);
  }

  void TearDown() override {
    cocostudio::CCArmatureDataManager::purge();
    EffectFilesReaders::TearDown();
  }

  // The whole image becomes one sprite frame, filed under the image's plain name without its
  // folder, as the displays in the file name it. A texture that does not load ends this function,
  // not the test that called it.
  void registerFrame(const std::string& name, int width, int height) {
    const std::string image = write("res/anim/" + name, pngOf(width, height, 255, 255, 255));
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(image.c_str());
    ASSERT_NE(texture, nullptr);
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, float(width), float(height))), name.c_str());
  }

  // The runner of a file, read afresh.
  cocostudio::CCArmature* runner(const std::string& file) {
    // Purging makes the file just written the only source of the name "runner"; with an earlier
    // variant still loaded, create could build that one. It may return null after reporting the
    // failure, so callers check before they use it.
    const std::string name = write("res/anim/runner" + std::to_string(++files_) + ".json", bytesOf(file));
    cocostudio::CCArmatureDataManager::purge();
    cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(name);
    cocostudio::CCArmature* armature = cocostudio::CCArmature::create("runner");
    EXPECT_NE(armature, nullptr);
    return armature;
  }

  int files_ = 0;
};

TEST_F(ArmatureReaders, BonesSitWhereThePageSays) {
  cocostudio::CCArmature* armature = runner(runnerFile());
  ASSERT_NE(armature, nullptr);
  cocostudio::CCBone* head = armature->getBone("head");
  ASSERT_NE(head, nullptr);
  // The file puts the head 50 above its parent and the engine's y axis points up, so the transform
  // into the armature has 50 in ty.
  EXPECT_FLOAT_EQ(head->nodeToArmatureTransform().ty, 50);
  ASSERT_NE(armature->getBone("body")->getDisplayRenderNode(), nullptr);
  EXPECT_FLOAT_EQ(armature->getBone("body")->getDisplayRenderNode()->getAnchorPoint().x, 0.5f);

  // A bone turned clockwise by r has kX r and kY -r.
  cocostudio::CCArmature* turned = runner(changedRunner([](rapidjson::Document& document) {
    // The skews are in radians. For 0.5 the transform has the cosine 0.8776 in a and d, -0.4794 in
    // b and 0.4794 in c; with the signs of kX and kY swapped the bone would turn the other way.
    setMember(document, at(document, "/armature_data/0/bone_data/1"), "kX", rapidjson::Value(0.5));
    setMember(document, at(document, "/armature_data/0/bone_data/1"), "kY", rapidjson::Value(-0.5));
  }));
  ASSERT_NE(turned, nullptr);
  const CCAffineTransform t = turned->getBone("head")->nodeToArmatureTransform();
  // (1, 0) goes to (cos r, -sin r): below the x axis, clockwise.
  EXPECT_NEAR(t.a, std::cos(0.5), 1e-5);
  EXPECT_NEAR(t.b, -std::sin(0.5), 1e-5);
  EXPECT_NEAR(t.c, std::sin(0.5), 1e-5);
  EXPECT_NEAR(t.d, std::cos(0.5), 1e-5);

  // "body", "body.png" and "body.jpg" all show the frame body.png.
  for (const char* name : {"body", "body.jpg"}) {
    // The ending of a display's name does not have to be that of the frame: the name without one
    // and the name with .jpg both have to find the frame of body.png.
    cocostudio::CCArmature* named = runner(changedRunner([name](rapidjson::Document& document) {
      setMember(document, at(document, "/armature_data/0/bone_data/0/display_data/0"), "name",
                rapidjson::Value(name, document.GetAllocator()));
    }));
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named->getBone("body")->getDisplayRenderNode(), nullptr) << name;
  }

  // A texture entry without a pivot pivots on the bottom left corner.
  for (auto [entry, pivot] :
       {std::pair{R"([{"name": "body"}])", 0.0f}, {R"([{"name": "body", "pX": 0.25, "pY": 0.5}])", 0.25f}}) {
    // The entry is copied into a capture of its own name because a lambda in C++17 cannot capture
    // a structured binding directly. In the second entry the pivot is given and must reach the
    // anchor point as it is.
    cocostudio::CCArmature* pivoted = runner(changedRunner([entry = entry](rapidjson::Document& document) {
      setMember(document, document, "texture_data", jsonValue(document, entry));
    }));
    ASSERT_NE(pivoted, nullptr);
    EXPECT_FLOAT_EQ(pivoted->getBone("body")->getDisplayRenderNode()->getAnchorPoint().x, pivot) << entry;
  }

  // Without any sprite frame the armature is made, and has no size.
  CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
  CapturedStdout log;
  cocostudio::CCArmature* bare = runner(runnerFile());
  ASSERT_NE(bare, nullptr);
  EXPECT_FLOAT_EQ(bare->getContentSize().width, 0);
  EXPECT_FLOAT_EQ(bare->getContentSize().height, 0);
  EXPECT_EQ(occurrences(log.text(), "no sprite frame named"), 2) << log.text();
}

TEST_F(ArmatureReaders, ABoneLeftOutOfAMovementIsHidden) {
  // The second track of "jump" is the head's, so afterwards that movement moves the body alone.
  const std::string file = changedRunner([](rapidjson::Document& document) {
    at(document, "/animation_data/0/mov_data/1/mov_bone_data")
        .Erase(at(document, "/animation_data/0/mov_data/1/mov_bone_data").Begin() + 1);
  });
  cocostudio::CCArmature* armature = runner(file);
  ASSERT_NE(armature, nullptr);
  cocostudio::CCBone* head = armature->getBone("head");
  EXPECT_NE(head->getDisplayRenderNode(), nullptr);
  // The order of the plays matters. "jump" hides the head and "run", which has a track for it,
  // brings it back. Only then is the bone told to ignore what movements leave out, so that the
  // last "jump" starts with the head in view and leaves it so.
  armature->getAnimation()->play("jump");
  EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
  armature->getAnimation()->play("run");
  EXPECT_NE(head->getDisplayRenderNode(), nullptr);
  head->setIgnoreMovementBoneData(true);
  armature->getAnimation()->play("jump");
  EXPECT_NE(head->getDisplayRenderNode(), nullptr);
}

// A frame easing of 4, quadratic in, gives at any time the square of the
// linear progress.
TEST_F(ArmatureReaders, AFramesEasingShapesItsTween) {
  // Steps the armature by sixtieths of a second and returns the body's height. The -1 of a failed
  // load lies outside the range asked for below.
  const auto bodyYAfter = [this](const std::string& file, int frames) {
    cocostudio::CCArmature* armature = runner(file);
    if (armature == nullptr) return -1.0f;
    armature->getAnimation()->play("run");
    for (int i = 0; i < frames; ++i) armature->update(1.0f / 60);
    return armature->getBone("body")->nodeToArmatureTransform().ty;
  };
  // The height is that of the unchanged file, which rises by 6 points in a straight line. It must
  // lie between 1 and 5, well inside the tween, where a square and a straight line are clearly
  // apart.
  const float linear = bodyYAfter(runnerFile(), 5);
  const float eased =
      bodyYAfter(changedRunner([](rapidjson::Document& document) {
                   setMember(document, at(document, "/animation_data/0/mov_data/0/mov_bone_data/0/frame_data/0"), "twE",
                             rapidjson::Value(4));
                 }),
                 5);
  ASSERT_GT(linear, 1.0f);
  ASSERT_LT(linear, 5.0f);
  // Dividing the linear height by the 6 points of the rise gives the progress, and its square
  // times 6 the eased height. Half way, a linear 3 would become 1.5.
  EXPECT_NEAR(eased, 6 * (linear / 6) * (linear / 6), 0.01);
}

// The easing table names the curves the engine draws.
TEST(EffectFilesPage, TheEasingTableNamesTheCurves) {
  using Curve = std::function<double(double)>;
  const double pi = 3.141592653589793;
  // Four pieces of the same parabola, one for each bounce. This is the "out" curve, which ends in
  // bounces; the table below turns it round to get the "in" curve like the others.
  const auto bounce = [](double x) {
    if (x < 1 / 2.75) return 7.5625 * x * x;
    if (x < 2 / 2.75) return 7.5625 * (x - 1.5 / 2.75) * (x - 1.5 / 2.75) + 0.75;
    if (x < 2.5 / 2.75) return 7.5625 * (x - 2.25 / 2.75) * (x - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (x - 2.625 / 2.75) * (x - 2.625 / 2.75) + 0.984375;
  };
  // The two ends are returned as they are, since the formula does not give exactly 0 at 0. The
  // shift of 0.075 is a quarter of the period of 0.3.
  const auto elasticIn = [pi](double t) {
    return t == 0 || t == 1 ? t : -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - 0.075) * 2 * pi / 0.3);
  };
  // Makes a curve from how far it swings back. The family uses 1.70158 for in and for out, and
  // 1.525 times that, about 2.595, for in and out.
  const auto backIn = [](double s) { return Curve([s](double t) { return t * t * ((s + 1) * t - s); }); };
  // Each family's "in" curve; "out" and "in and out" follow from it.
  const std::map<std::string, std::pair<Curve, Curve>> families = {
      {"sine", {[pi](double t) { return 1 - std::cos(t * pi / 2); }, nullptr}},
      {"quadratic", {[](double t) { return t * t; }, nullptr}},
      {"cubic", {[](double t) { return std::pow(t, 3); }, nullptr}},
      {"quartic", {[](double t) { return std::pow(t, 4); }, nullptr}},
      {"quintic", {[](double t) { return std::pow(t, 5); }, nullptr}},
      {"exponential", {[](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }, nullptr}},
      {"circular", {[](double t) { return 1 - std::sqrt(1 - t * t); }, nullptr}},
      {"elastic", {elasticIn, nullptr}},
      // Back in and out overshoots further.
      {"back", {backIn(1.70158), backIn(1.70158 * 1.525)}},
      {"bounce", {[bounce](double t) { return 1 - bounce(1 - t); }, nullptr}}};
  // Takes the three numbers and the family's name from a row such as "| 4, 5, 6 | quadratic in,
  // out, in and out". Rows for other easings do not fit it and are looked at after the loop.
  const std::regex row(R"(^\| (\d+), (\d+), (\d+) \| (\w+) in, out, in and out)");
  std::set<std::string> seen;
  std::istringstream lines(pageText());
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, match, row)) continue;
    const std::string family = match[4];
    ASSERT_EQ(families.count(family), 1u) << family;
    seen.insert(family);
    // A family without a second curve uses its first for "in and out" as well; the null in the
    // table stands for that.
    const Curve in = families.at(family).first;
    const Curve inOut = families.at(family).second ? families.at(family).second : in;
    const int first = std::stoi(match[1]);
    EXPECT_EQ(std::stoi(match[2]), first + 1);
    EXPECT_EQ(std::stoi(match[3]), first + 2);
    for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      // "Out" is "in" turned round, and "in and out" is a half-size "in" followed by a half-size
      // "out". For the quadratic family at 0.3 they give 0.09, 1 - 0.49 = 0.51 and 0.36 / 2 =
      // 0.18. At 0.5 the second half applies.
      const Curve expected[3] = {in, [&in](double u) { return 1 - in(1 - u); },
                                 [&inOut](double u) { return u < 0.5 ? inOut(2 * u) / 2 : 1 - inOut(2 - 2 * u) / 2; }};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(cocostudio::CCTweenFunction::easeProgress(first + k, float(t)), expected[k](t), 0.002)
            << family << " " << first + k << " at " << t;
    }
  }
  EXPECT_EQ(seen.size(), families.size());
  // Linear, a number of no curve, and the custom curve through the points' heights.
  EXPECT_FLOAT_EQ(cocostudio::CCTweenFunction::easeProgress(0, 0.3f), 0.3f);
  // A number without a curve behaves as number 3 does, and the custom curve without points is a
  // straight line.
  EXPECT_FLOAT_EQ(cocostudio::CCTweenFunction::easeProgress(99, 0.3f),
                  cocostudio::CCTweenFunction::easeProgress(3, 0.3f));
  EXPECT_FLOAT_EQ(cocostudio::CCTweenFunction::easeProgress(-1, 0.3f), 0.3f);
  // The eight numbers are four points of x and y, and the curve is a cubic Bezier through the
  // heights 0, 0.25, 0.75 and 1. The x values are all 0 and play no part. At 0.3 the terms are
  // 0.110, 0.142 and 0.027, together 0.279.
  const float points[8] = {0, 0, 0, 0.25f, 0, 0.75f, 0, 1};
  const double t = 0.3;
  EXPECT_NEAR(cocostudio::CCTweenFunction::easeProgress(-1, float(t), points, 8),
              3 * 0.25 * t * (1 - t) * (1 - t) + 3 * 0.75 * t * t * (1 - t) + t * t * t, 1e-5);
}

// Without a version, key frames are one frame long each; the line comes
// once per file, also when the file is read again.
TEST_F(ArmatureReaders, AnOlderVersionIsReadByDurations) {
  const std::string file =
      changedRunner([](rapidjson::Document& document) { at(document, "/armature_data/0").RemoveMember("version"); });
  const std::string name = write("res/anim/old.json", bytesOf(file));
  // The capture takes in both readings. armatureReport is called with false so that it does not
  // capture the first one itself.
  CapturedStdout log;
  const std::string report = armatureReport(name, false);
  // The file has to be removed from the manager first, or adding it a second time might not read
  // it and the single line would prove nothing.
  cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->removeArmatureFileInfo(name);
  cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(name);
  const std::string text = log.text();
  EXPECT_EQ(occurrences(text, "Armature file \"res/anim/old.json\": armature \"runner\" has no \"version\""), 1)
      << text;
  const size_t run = report.find(" movement run");
  ASSERT_NE(run, std::string::npos);
  // Tracks are printed in the order of their names, so the text from the movement up to the head's
  // track holds the body's frames alone. Without the cut, a frame of the head could satisfy the
  // checks.
  const std::string body = report.substr(run, report.find("  track head", run) - run);
  for (const char* frame : {"frame 0 for 1", "frame 1 for 1", "frame 2 for 1", "frame 3 for 1"})
    EXPECT_NE(body.find(frame), std::string::npos) << frame << " in\n" << body;
  // With frames one long each the four of them sit at 0 to 3, so a frame at 10 or beyond would
  // mean that some were given another length.
  EXPECT_EQ(body.find("frame 10"), std::string::npos) << body;

  // A version that is not a number reads as none; a correct file says nothing.
  CapturedStdout second;
  // The version is the text "1.1" and not the number. The unchanged example is read after it in
  // the same capture, and its file name must not turn up in the log.
  armatureReport(write("res/anim/text.json", bytesOf(changedRunner([](rapidjson::Document& document) {
                         setMember(document, at(document, "/armature_data/0"), "version", rapidjson::Value("1.1"));
                       }))),
                 false);
  armatureReport(write("res/anim/right.json", bytesOf(runnerFile())), false);
  const std::string more = second.text();
  EXPECT_NE(more.find("armature \"runner\" has a \"version\" that is not a number"), std::string::npos) << more;
  EXPECT_EQ(more.find("right.json"), std::string::npos) << more;
}

// A sprite sheet of the two frames side by side, as the sheet section of the page describes.
std::string sheetOf(const std::string& image, const std::vector<std::pair<std::string, int>>& frames) {
  // Each frame starts where the one before ends and is 30 pixels high. A body of 40 and a head of
  // 30 get {{0,0},{40,30}} and {{40,0},{30,30}}, so the image has to be 70 x 30.
  std::string text = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
  int x = 0;
  for (const auto& [name, width] : frames) {
    text += "<key>" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) + ",0},{" +
            std::to_string(width) +
            ",30}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{" +
            std::to_string(width) + ",30}</string></dict>";
    x += width;
  }
  return text +
         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
         "<string>" +
         image + "</string></dict></dict></plist>";
}

TEST_F(ArmatureReaders, TheSheetsAFileNamesAreLoadedBesideIt) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  // The setup registered frames of the same names. They have to go, or finding body.png below
  // would not show that the sheet was loaded.
  cache->removeSpriteFrames();
  write("res/anim/runner-sheet.plist", bytesOf(sheetOf("runner-sheet.png", {{"body.png", 40}, {"head.png", 30}})));
  write("res/anim/runner-sheet.png", pngOf(70, 30, 255, 255, 255));
  write("res/anim/other-sheet.plist", bytesOf(sheetOf("other-sheet.png", {{"other.png", 20}})));
  write("res/anim/other-sheet.png", pngOf(20, 30, 255, 255, 255));
  // The page's entry, as a member of the file's top level.
  const rapidjson::Document entry = parsed("{" + blockOf(kArmatures, "json", "config_file_path") + "}");
  const std::string file = changedRunner([&entry](rapidjson::Document& document) {
    for (auto& member : entry.GetObject())
      setMember(document, document, member.name.GetString(), rapidjson::Value(member.value, document.GetAllocator()));
  });
  const std::string name = write("res/anim/sheets.json", bytesOf(file));
  auto* manager = cocostudio::CCArmatureDataManager::sharedArmatureDataManager();

  // The image, its sheet and then the armature file are named. The sheet given here is loaded and
  // the one the file itself names is not, which the two checks tell apart by frames that only one
  // of the sheets has.
  manager->addArmatureFileInfo("res/anim/other-sheet.png", "res/anim/other-sheet.plist", name);
  EXPECT_NE(cache->spriteFrameByName("other.png"), nullptr);
  EXPECT_EQ(cache->spriteFrameByName("body.png"), nullptr) << "the three-name form reads no config_file_path";

  // The manager has the file already, so it is removed before the form with one name reads it
  // again. This time the sheet named in the file is looked for in the file's own folder.
  manager->removeArmatureFileInfo(name);
  manager->addArmatureFileInfo(name);
  EXPECT_NE(cache->spriteFrameByName("body.png"), nullptr);
  EXPECT_NE(cache->spriteFrameByName("head.png"), nullptr);
  cocostudio::CCArmature* armature = cocostudio::CCArmature::create("runner");
  ASSERT_NE(armature, nullptr);
  EXPECT_NE(armature->getBone("body")->getDisplayRenderNode(), nullptr);
}

// The example written in the binary form: the JSON keys as child names, an
// armature's version, name and bones in places 1 to 3, a display's name and
// type in places 0 and 1.
csbtest::Node csbOf(const std::string& name, const rapidjson::Value& value, const std::string& parent) {
  // Walks the tree and turns each value into a node. An element of an array has no name of its
  // own, so it is handed the array's name as its parent; that is how an object is known to be an
  // armature or a display and gets its fixed places.
  if (value.IsArray()) {
    std::vector<csbtest::Node> elements;
    for (const rapidjson::Value& element : value.GetArray()) elements.push_back(csbOf("", element, name));
    return csbtest::key(name, 'R', "", std::move(elements));
  }
  if (value.IsObject()) {
    // The names that must stand in fixed places come first, in this order. The rest follow in the
    // order of the file, since the reader finds them by name.
    std::vector<std::string> order;
    if (parent == "armature_data") order = {"__type", "version", "name", "bone_data"};
    if (parent == "display_data") order = {"name", "displayType", "skin_data"};
    std::vector<csbtest::Node> children;
    for (const std::string& first : order) {
      // The type name fills the first place, which moves an armature's version to place 1. A
      // display without a type gets "0" written so that its place is filled. For any other name
      // the value lacks nothing is written, and those after it move up, so the example has to hold
      // them.
      if (first == "__type") {
        children.push_back(csbtest::text("__type", "ArmatureData"));
      } else if (value.HasMember(first.c_str())) {
        children.push_back(csbOf(first, value[first.c_str()], name));
      } else if (first == "displayType") {
        children.push_back(csbtest::text("displayType", "0"));
      }
    }
    // Members already placed are passed over here, or they would appear twice.
    for (const auto& member : value.GetObject())
      if (std::find(order.begin(), order.end(), member.name.GetString()) == order.end())
        children.push_back(csbOf(member.name.GetString(), member.value, name));
    return name.empty() ? csbtest::element(std::move(children)) : csbtest::object(name, std::move(children));
  }
  if (value.IsBool()) return csbtest::text(name, value.GetBool() ? "1" : "0");
  if (value.IsString()) return csbtest::text(name, value.GetString());
  // Numbers are stored as text, with the stream's six digits. The two forms compare as equal only
  // while the example's numbers need no more than that.
  std::ostringstream number;
  number << value.GetDouble();
  return csbtest::text(name, number.str());
}

TEST_F(EffectFilesReaders, TheFileNamesEndingPicksTheReader) {
  // The report of the .json file is the measure for the others. Equal reports mean that the data
  // is the same, whichever reader made it. It is checked to hold the armature first, since two
  // empty reports would be equal too.
  const std::string json = armatureReport(write("res/anim/runner.json", bytesOf(runnerFile())));
  ASSERT_NE(json.find("armature runner"), std::string::npos) << json;
  EXPECT_EQ(armatureReport(write("res/anim/runner.ExportJson", bytesOf(runnerFile()))), json);
  // An empty report means that no reader took the file: the ending is compared with its capitals.
  EXPECT_EQ(armatureReport(write("res/anim/runner.JSON", bytesOf(runnerFile()))), "");

  const rapidjson::Document document = parsed(runnerFile());
  // The binary form is made from the same tree, so a difference in the report can only come from
  // the writing above or from the reader.
  const csbtest::File binary = csbtest::write(csbOf("", document, ""));
  EXPECT_EQ(armatureReport(write("res/anim/runner.csb", Bytes(binary.bytes.begin(), binary.bytes.end()))), json);

  // The least an XML skeleton needs here is an armature with a name, one bone and one display. It
  // holds other data than the example, so only the armature is looked for.
  const std::string xml =
      "<skeleton version=\"2.0\"><armatures><armature name=\"runner\"><b name=\"body\"><d name=\"body.png\"/></b>"
      "</armature></armatures></skeleton>";
  EXPECT_NE(armatureReport(write("res/anim/runner.xml", bytesOf(xml))).find("armature runner"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Skeletons of the second skeletal runtime

const std::string kSkeletons = "Skeletons of the second skeletal runtime";

std::string skeletonFile() { return blockOf(kSkeletons, "xml", "<dragonBones"); }
std::string atlasFile() { return blockOf(kSkeletons, "xml", "<TextureAtlas"); }
std::string skeletonMain() { return blockOf(kSkeletons, "lua", "CCDragonBones"); }

// The atlas image the page asks for: the body in the left 40 x 60 pixels,
// the head in the 30 x 30 at the top right, nothing elsewhere.
Bytes atlasImage() {
  // The image is a class of its own so that it can fill itself with adoptPixels. The pixels are
  // handed over there and are not freed in this function.
  class Image : public CCImage {
   public:
    Image() {
      // The parentheses set all bytes to 0. The image is 70 x 60 with 4 bytes a pixel, row after
      // row from the top, so the pixel at column 40 of the first row starts at byte 160.
      auto* pixels = new unsigned char[70 * 60 * 4]();
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x) {
          unsigned char* p = pixels + (y * 70 + x) * 4;
          // Columns 0 to 39 are the body and the upper 30 rows of the rest are the head. What is
          // left, 30 x 30 at the bottom right, gets an alpha of 0.
          const Colour c = x < 40 ? kBody : y < 30 ? kHead : Colour{0, 0, 0};
          const bool opaque = x < 40 || y < 30;
          p[0] = static_cast<unsigned char>(c.r);
          p[1] = static_cast<unsigned char>(c.g);
          p[2] = static_cast<unsigned char>(c.b);
          p[3] = opaque ? 255 : 0;
        }
      adoptPixels(pixels, 70, 60, true);
    }
  } image;
  ScratchFolder folder;
  // The second argument is false so that the alpha channel is saved; with it turned to plain RGB
  // the empty corner would be solid.
  EXPECT_TRUE(image.saveToFile(folder.path("texture.png").c_str(), false));
  return readBytes(folder.path("texture.png"));
}

std::map<std::string, Bytes> skeletonGame(const std::string& skeleton, const std::string& main) {
  return {{"scripts/main.lua", bytesOf(main)},
          {"res/bones/skeleton.xml", bytesOf(skeleton)},
          {"res/bones/texture.xml", bytesOf(atlasFile())},
          {"res/bones/texture.png", atlasImage()}};
}

// The topmost row of view pixels in a column that has the colour, or -1.
int topmostRow(CCImage* shot, int x, Colour colour) {
  // Looks down one column, so the result is the upper edge of a shape at that x. The -1 of a
  // missing colour is far from the rows the tests expect.
  for (int y = 0; y < static_cast<int>(shot->getHeight()); ++y)
    if (near(colourAt(shot, x, y), colour)) return y;
  return -1;
}

TEST(EffectFilesPage, TheSkeletonsRunnerBobs) {
  PageGame game(skeletonGame(skeletonFile(), skeletonMain()));
  // One frame shows the pose at the start of the animation, before the body has moved.
  PlayerRun run = game.run(1);
  EXPECT_EQ(run.status, 0) << run.log;
  for (const char* trouble : {"LUA ERROR", "dragonBones", "CCDragonBones"})
    EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  // The body's centre is at (160, 200): view pixel (320, 736), 60 pixels each way up and down.
  EXPECT_NEAR(topmostRow(shot, 320, kBody), 736 - 60, 2);
  // The body covers 280 to 359 across and 676 to 795 down. The box is 2 pixels smaller on each
  // side, 76 x 116 or 8,816 pixels, of which at least 7,701 must have its colour.
  EXPECT_GT(pixelsWhere(shot, 282, 678, 358, 794, [](Colour c) { return near(c, kBody); }), 70 * 110);
  // The head's centre is 50 points above, 30 pixels each way.
  EXPECT_NEAR(topmostRow(shot, 320, kHead), 636 - 30, 2);
  // A quarter second on, 6 frames at 24 a second, the body is 6 points (12 pixels) up.
  game.run(16);
  shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(topmostRow(shot, 320, kBody), 736 - 60 - 12, 2);
  EXPECT_NEAR(topmostRow(shot, 320, kHead), 636 - 30 - 12, 2);
}

TEST(EffectFilesPage, SkeletonFilesThatAreWrongPrintThePagesLines) {
  {
    // Only the version in the root changes, so the refusal has no other cause.
    PageGame game(skeletonGame(replaced(skeletonFile(), "version=\"2.3\"", "version=\"2.4\""), skeletonMain()));
    game.run(2);
    expectLinesInOrder(consoleLines(kSkeletons, "Nonsupport version"), game.shownLog());
  }
  {
    PageGame game(
        skeletonGame(skeletonFile(), replaced(skeletonMain(), "res/bones/skeleton.xml", "res/bones/skeletn.xml")));
    game.run(2);
    expectLinesInOrder(consoleLines(kSkeletons, "skeletn.xml"), game.shownLog());
  }
  // Values left out: the lines come once, however often the file is read.
  const std::string twice =
      replaced(skeletonMain(), "scene:addChild(runner)",
               "scene:addChild(runner)\nCCDBManager:getInstance():loadData(\"res/bones/skeleton.xml\", "
               "\"res/bones/texture.xml\", \"again\", \"\")");
  const std::string noScales = "<bone name=\"body\"><transform x=\"0\" y=\"0\"/></bone>";
  // Three transforms lose their scales, one each of a bone, a display and a key frame. Each change
  // works on the result of the one before, so the three mistakes end up in one file.
  std::string scales =
      replaced(skeletonFile(), "<bone name=\"body\"><transform x=\"0\" y=\"0\" scX=\"1\" scY=\"1\"/></bone>", noScales);
  scales = replaced(scales, "scX=\"1\" scY=\"1\" pX=\"15\"", "pX=\"15\"");
  scales = replaced(scales, "<transform x=\"0\" y=\"-6\" scX=\"1\" scY=\"1\"/>", "<transform x=\"0\" y=\"-6\"/>");
  // The second file has its own three: an animation without a scale, a timeline without one, and a
  // key frame whose easing has no effect. The texts must match the page's spacing exactly.
  std::string playing = replaced(skeletonFile(), " scale=\"1\" loop=\"0\"", " loop=\"0\"");
  playing = replaced(playing, "<timeline name=\"body\" scale=\"1\">", "<timeline name=\"body\">");
  playing = replaced(playing, "<frame duration=\"6\"><transform x=\"0\" y=\"0\"",
                     "<frame duration=\"6\" tweenEasing=\"1\"><transform x=\"0\" y=\"0\"");
  for (const auto& [skeleton, holding] :
       {std::pair<std::string, std::string>{scales, "has a transform without"}, {playing, "has no scale"}}) {
    PageGame game(skeletonGame(skeleton, twice));
    game.run(2);
    const std::vector<std::string> lines = consoleLines(kSkeletons, holding);
    expectLinesInOrder(lines, game.shownLog());
    // The word begins each of the engine's lines here, so its count must equal the number of lines
    // on the page. A line printed again for the second reading would raise it.
    EXPECT_EQ(occurrences(game.shownLog(), "dragonBones"), static_cast<int>(lines.size())) << game.shownLog();
  }
  {
    PageGame game(skeletonGame(
        replaced(scales, "<bone name=\"head\" parent=\"body\"><transform x=\"0\" y=\"-50\" scX=\"1\" scY=\"1\"/>",
                 "<bone name=\"head\" parent=\"body\"><transform x=\"0\" y=\"-50\"/>"),
        skeletonMain()));
    game.run(2);
    // The first line of the page's block is for one bone. Here a second bone has lost its scales
    // as well, so the end of that line is cut off and replaced by the one that counts it.
    const std::string first = consoleLines(kSkeletons, "has a transform without").front();
    EXPECT_NE(pageText().find("the first line ends `(and 1 more bone; said once per file)`"), std::string::npos);
    EXPECT_NE(
        game.shownLog().find(first.substr(0, first.find(" (said once")) + " (and 1 more bone; said once per file)\n"),
        std::string::npos)
        << game.shownLog();
  }
  // Images without their piece, built twice: one line.
  const std::string builtTwice =
      replaced(skeletonMain(), "scene:addChild(runner)",
               "scene:addChild(runner)\nscene:addChild(CCDragonBones:createByName(\"runner\", \"\", \"runner\"))");
  {
    // The skeleton asks for a piece that the atlas does not have. It is built twice from the same
    // data, and the line must still come once.
    std::map<std::string, Bytes> files =
        skeletonGame(replaced(skeletonFile(), "<display name=\"head\"", "<display name=\"haed\""), builtTwice);
    PageGame game(files);
    game.run(2);
    expectLinesInOrder(consoleLines(kSkeletons, "names a SubTexture"), game.shownLog());
    EXPECT_EQ(occurrences(game.shownLog(), "dragonBones"), 1) << game.shownLog();
  }
  {
    std::map<std::string, Bytes> files = skeletonGame(skeletonFile(), builtTwice);
    // The atlas is renamed while the skeleton still asks for "runner", so here the whole atlas is
    // missing and not just a piece of it.
    files["res/bones/texture.xml"] = bytesOf(replaced(atlasFile(), "name=\"runner\"", "name=\"hero\""));
    PageGame game(files);
    game.run(2);
    expectLinesInOrder(consoleLines(kSkeletons, "no texture atlas is filed"), game.shownLog());
    EXPECT_EQ(occurrences(game.shownLog(), "dragonBones"), 1) << game.shownLog();
  }
}

// A skeleton that leaves out its frame rate, values that are not numbers,
// bones, pieces and animations the files do not hold: the page's lines, each
// once.
TEST(EffectFilesPage, WhatSkeletonFilesDoNotHoldPrintsThePagesLines) {
  struct Case {
    const char* holding;
    std::string skeleton, atlas, main;
  };
  const std::string firstFrame = "<frame duration=\"6\"><transform x=\"0\" y=\"0\"";
  ASSERT_EQ(occurrences(skeletonFile(), "frameRate=\"24\""), 1);
  ASSERT_EQ(occurrences(skeletonFile(), firstFrame), 1);
  // The line the page names is the body's first frame's.
  ASSERT_EQ(occurrences(skeletonFile().substr(0, skeletonFile().find(firstFrame)), "\n"), 14);
  // No frame rate and a rate of 0 must give the same lines. The atlas case moves the head's piece,
  // 30 wide, from 40 to 50, so that it ends at 80 in an image 70 wide; at 40 it ends exactly at
  // the edge.
  const Case cases[] = {
      {"Invalid frameRate!", replaced(skeletonFile(), " frameRate=\"24\"", ""), atlasFile(), skeletonMain()},
      {"Invalid frameRate!", replaced(skeletonFile(), "frameRate=\"24\"", "frameRate=\"0\""), atlasFile(),
       skeletonMain()},
      {"duration=\"six\"", replaced(skeletonFile(), firstFrame, "<frame duration=\"six\"><transform x=\"0\" y=\"0\""),
       atlasFile(), skeletonMain()},
      {"names no bone", replaced(skeletonFile(), "<bone name=\"head\"", "<bone name=\"haed\""), atlasFile(),
       skeletonMain()},
      {"reaches past its image", skeletonFile(), replaced(atlasFile(), "x=\"40\"", "x=\"50\""), skeletonMain()},
      {"has no animation \"jmup\"", skeletonFile(), atlasFile(),
       replaced(skeletonMain(), "runner:gotoAndPlay(\"run\")", "runner:gotoAndPlay(\"jmup\")")},
  };
  for (const Case& c : cases) {
    std::map<std::string, Bytes> files = skeletonGame(c.skeleton, c.main);
    files["res/bones/texture.xml"] = bytesOf(c.atlas);
    PageGame game(files);
    game.run(2);
    const std::vector<std::string> lines = consoleLines(kSkeletons, c.holding);
    expectLinesInOrder(lines, game.shownLog());
    for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line + "\n"), 1) << line;
  }
  // A skeleton without a positive frame rate is a departure the README records.
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  // The text is searched for as it stands in the README, so a rewording there has to be repeated
  // here.
  EXPECT_NE(readme.find("- A dragonBones skeleton file whose root has no `frameRate`, or one of 0 or less, is refused "
                        "(`Invalid frameRate!`"),
            std::string::npos);
}

// The rows of the section's element tables: element, attribute names and cells.
struct AttributeRow {
  std::string table;  // the "### " heading above it
  std::string element;
  std::vector<std::string> attributes;
  std::vector<std::string> cells;
};

std::vector<AttributeRow> attributeRows() {
  // Works as keyRows does, for tables whose first column is an element and whose second holds the
  // attributes. The element's cell is kept with its backquotes, since the places in the test are
  // named that way.
  std::vector<AttributeRow> rows;
  std::istringstream lines(pageText());
  std::string section, table;
  bool inTable = false;
  static const std::regex name("`([^`]+)`");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("### ", 0) == 0) table = line.substr(4);
    if (section != kSkeletons) continue;
    if (line.rfind("| element | attribute |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (line.rfind("|", 0) != 0) inTable = false;
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    AttributeRow row{table, "", {}, cellsOf(line)};
    row.element = row.cells[0];
    // The names come from the second cell here. A row with several of them shares its type and
    // default among them, and the iterator needs the cell to stay unchanged until the loop ends.
    for (auto it = std::sregex_iterator(row.cells[1].begin(), row.cells[1].end(), name); it != std::sregex_iterator();
         ++it)
      row.attributes.push_back((*it)[1]);
    rows.push_back(row);
  }
  return rows;
}

// The XML with an attribute of the first tag of a name on the first line
// holding a marker set to a value, or taken away (no value).
std::string withAttribute(const std::string& xml, const std::string& marker, const std::string& tag,
                          const std::string& attribute, const std::string* value) {
  // The marker finds a line, and the tag is then searched from the start of that line, so it may
  // stand before or after the marker. On the first line rfind finds no newline, and its npos plus
  // 1 is 0, the start of the text.
  const size_t line = xml.find(marker);
  if (line == std::string::npos) {
    ADD_FAILURE() << "no line holds " << marker;
    return xml;
  }
  const size_t start = xml.find("<" + tag, xml.rfind('\n', line) + 1);
  const size_t end = xml.find('>', start);
  // The tag runs up to its closing bracket, so no attribute value may contain one. The white space
  // in the pattern keeps a short name from matching the end of a longer one.
  std::string element = xml.substr(start, end - start);
  const std::regex existing("\\s" + attribute + "=\"[^\"]*\"");
  element = std::regex_replace(element, existing, "");
  // The slash of a tag that closes itself is taken off and put back at the end, so that the new
  // attribute lands before it: <transform x="0"/> becomes <transform x="0" y="3"/>.
  const bool closed = !element.empty() && element.back() == '/';
  if (closed) element.pop_back();
  if (value != nullptr) element += " " + attribute + "=\"" + *value + "\"";
  if (closed) element += "/";
  return xml.substr(0, start) + element + xml.substr(end);
}

// Order: place, the two skews, the two scales. Used for bones, displays and key frames, so that a
// value missed in one of them shows in the same form.
std::string transformText(const DBTransform& t) {
  std::ostringstream out;
  out << t.x << "," << t.y << " skew " << t.skewX << "," << t.skewY << " scale " << t.scaleX << "," << t.scaleY;
  return out.str();
}

// Everything the skeleton reader makes of a file, read under a name of its own.
std::string skeletonReport(const std::string& file, int name) {
  CapturedStdout quiet;
  CCDBFactory& factory = CCDBManager::getInstance()->getFactory();
  // Each variant is filed under its own key. The manager lives through the whole test, and under
  // one key an earlier variant could be reported again.
  const std::string key = "skeleton" + std::to_string(name);
  // A file the reader refuses throws. The message becomes the report, so a refusal differs from a
  // skeleton that was read, and the test can go on to the next attribute.
  try {
    factory.readSkeletonFile(file, key);
  } catch (const std::exception& error) {
    return std::string("refused: ") + error.what();
  }
  const SkeletonData* skeleton = factory.getSkeletonData(key);
  if (skeleton == nullptr) return "nothing";
  std::ostringstream out;
  out << "skeleton " << skeleton->name << "\n";
  for (const auto& [display, pivot] : skeleton->pivotTable)
    out << " pivot " << display << " " << pivot.x << "," << pivot.y << "\n";
  for (const ArmatureData* armature : skeleton->armatureDataList) {
    out << "armature " << armature->name << "\n";
    // Bones are put in the order of their names, so that a different order in the armature's own
    // list does not count as a difference.
    std::map<std::string, const BoneData*> bones;
    for (const BoneData* bone : armature->boneDataList) bones[bone->name] = bone;
    for (const auto& [boneName, bone] : bones)
      out << " bone " << boneName << " parent " << bone->parent << " length " << bone->length << " scale mode "
          << bone->scaleMode << " fixed " << bone->fixedRotation << " global " << transformText(bone->global)
          << " local " << transformText(bone->transform) << "\n";
    for (const SkinData* skin : armature->skinDataList) {
      out << " skin " << skin->name << "\n";
      for (const SlotData* slot : skin->slotDataList) {
        out << "  slot " << slot->name << " on " << slot->parent << " z " << slot->zOrder << " " << slot->blendMode
            << "\n";
        for (const DisplayData* display : slot->displayDataList)
          out << "   display " << display->name << " " << display->type << " " << transformText(display->transform)
              << " pivot " << display->pivot.x << "," << display->pivot.y << "\n";
      }
    }
    for (const AnimationData* animation : armature->animationDataList) {
      out << " animation " << animation->name << " rate " << animation->frameRate << " loop " << animation->loop
          << " easing " << animation->tweenEasing << " duration " << animation->duration << " scale "
          << animation->scale << " fade " << animation->fadeInTime << "\n";
      for (const Frame* frame : animation->frameList)
        out << "  frame " << frame->position << " for " << frame->duration << " " << frame->action << "/"
            << frame->event << "/" << frame->sound << "\n";
      for (const auto& [timelineName, timeline] : animation->timelines) {
        out << "  timeline " << timelineName << " scale " << timeline->scale << " offset " << timeline->offset << "\n";
        for (const Frame* plain : timeline->frameList) {
          // The list holds pointers to the plain frame type, but the frames of a timeline are
          // transform frames, so the cast is sound here. An animation's own frames are plain ones
          // and are printed without it above.
          const auto* frame = static_cast<const TransformFrame*>(plain);
          out << "   frame " << frame->position << " for " << frame->duration << " " << frame->action << "/"
              << frame->event << "/" << frame->sound << " easing " << frame->tweenEasing << " turns "
              << frame->tweenRotate << " display " << frame->displayIndex << " visible " << frame->visible << " z "
              << frame->zOrder << " " << transformText(frame->global) << " pivot " << frame->pivot.x << ","
              << frame->pivot.y;
          // The colour is a pointer that is null for a frame without one. The four factors come
          // first and the four amounts added after them.
          if (const ColorTransform* c = frame->color)
            out << " colour " << c->alphaMultiplier << "," << c->redMultiplier << "," << c->greenMultiplier << ","
                << c->blueMultiplier << " + " << c->alphaOffset << "," << c->redOffset << "," << c->greenOffset << ","
                << c->blueOffset;
          out << "\n";
        }
      }
    }
  }
  return out.str();
}

std::string atlasReport(const std::string& file) {
  CapturedStdout quiet;
  // The document reader hands over a new object or null, which the pointer here frees at the end.
  // Null is the answer for a file it refuses.
  std::unique_ptr<TextureAtlasData> atlas(CCDBFactory::readTextureAtlasDocument(file));
  if (!atlas) return "refused";
  std::ostringstream out;
  out << atlas->name << " " << atlas->imagePath << "\n";
  for (const auto& [name, rect] : atlas->rects)
    out << " " << name << " " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << "\n";
  return out.str();
}

// Where each element of the tables is in the example: the line holding a
// marker, and what the example needs to hold it at all.
struct ElementPlace {
  // The marker picks the line and the tag picks the element on it, as withAttribute needs them.
  // For elements the example lacks, the last two hold a replacement that brings one in.
  std::string marker;
  std::string tag;
  std::string from, to;  // a replacement that makes the element, or ""
};

TEST_F(EffectFilesReaders, TheSkeletonTablesAreWhatTheReaderReads) {
  const std::string frameLine = "<frame duration=\"6\"><transform x=\"0\" y=\"-6\"";
  // The elements are named as the page's cells write them, backquotes included. Markers name the
  // head where body and head both have such an element, so that the line found does not depend on
  // their order.
  const std::map<std::string, ElementPlace> places = {
      {"the root", {"<dragonBones", "dragonBones", "", ""}},
      {"`armature`", {"<armature", "armature", "", ""}},
      {"`bone`", {"<bone name=\"head\"", "bone", "", ""}},
      {"`skin`", {"<skin", "skin", "", ""}},
      {"`slot`", {"<slot name=\"head\"", "slot", "", ""}},
      {"`display`", {"<display name=\"head\"", "display", "", ""}},
      {"`animation`", {"<animation", "animation", "", ""}},
      // Two frames: the last one's length is the rest of the animation's.
      {"`frame` in an `animation`",
       {"<frame duration=\"6\" event=", "frame", "<timeline name=\"body\"",
        "<frame duration=\"6\" event=\"\"/>\n      <frame duration=\"6\"/>\n      <timeline name=\"body\""}},
      {"`timeline`", {"<timeline name=\"body\"", "timeline", "", ""}},
      {"`frame` in a `timeline`", {"<frame duration=\"6\"><transform x=\"0\" y=\"0\"", "frame", "", ""}},
      {"`transform`", {frameLine, "transform", "", ""}},
      {"`colorTransform`",
       {"<colorTransform", "colorTransform", "y=\"-6\" scX=\"1\" scY=\"1\"/>",
        "y=\"-6\" scX=\"1\" scY=\"1\"/><colorTransform aM=\"100\"/>"}},
  };
  const std::map<std::string, ElementPlace> atlasPlaces = {
      {"the root", {"<TextureAtlas", "TextureAtlas", "", ""}},
      {"`SubTexture`", {"<SubTexture name=\"head\"", "SubTexture", "", ""}},
  };
  // Numbers the files and the keys of the skeletons together, so no two variants of the test share
  // either.
  int reports = 0;
  std::set<std::string> elements;
  for (const AttributeRow& row : attributeRows()) {
    ASSERT_EQ(row.cells.size(), 5u) << row.element;
    const bool atlas = row.table == "The texture-atlas file";
    const auto& where = atlas ? atlasPlaces : places;
    ASSERT_EQ(where.count(row.element), 1u) << "an element the test does not know: " << row.element;
    // The table's heading is part of the entry because "the root" stands in both the skeleton's
    // table and the atlas's, and would otherwise count once.
    elements.insert(row.table + row.element);
    const ElementPlace& place = where.at(row.element);
    const std::string example = atlas ? atlasFile() : skeletonFile();
    // The display and frame pivots are read only inside a display or a frame.
    std::string base = place.from.empty() ? example : replaced(example, place.from, place.to);
    // The row that begins with pX holds the pivots, which the bone-frame line used for the other
    // rows does not show; its attributes are set on the transform inside the head's display.
    const std::string marker =
        row.element == "`transform`" && (row.attributes[0] == "pX") ? "<display name=\"head\"" : place.marker;
    const auto report = [&](const std::string& text) {
      const std::string name = write("res/bones/variant" + std::to_string(++reports) + ".xml", bytesOf(text));
      return atlas ? atlasReport(name) : skeletonReport(name, reports);
    };
    const std::string type = row.cells[2], missing = row.cells[3];
    for (const std::string& attribute : row.attributes) {
      const std::string without = report(withAttribute(base, marker, place.tag, attribute, nullptr));
      // A cell that says the file is refused gives no default to compare with, so that attribute
      // gets only the second check.
      const bool hasDefault = missing.find("refused") == std::string::npos;
      if (hasDefault) {
        // The backquotes are the page's markup and not part of the value: `NaN` is written into
        // the file as NaN.
        const std::string value = missing == "empty" ? "" : std::regex_replace(missing, std::regex("`"), "");
        EXPECT_EQ(report(withAttribute(base, marker, place.tag, attribute, &value)), without)
            << row.element << " " << attribute << " missing reads as " << missing;
      }
      // 1 is the one value of hide that hides.
      const std::string other = type == "text" ? "zz" : type == "flag" ? "true" : attribute == "hide" ? "1" : "3";
      // Again the value must change the report. A file refused because of the new value counts as
      // changed, since its report is then the refusal.
      EXPECT_NE(report(withAttribute(base, marker, place.tag, attribute, &other)), report(base))
          << row.element << " " << attribute << " is not read";
    }
  }
  // Makes sure that each element of both maps had a row on the page, as the loop only checks the
  // other direction.
  EXPECT_EQ(elements.size(), places.size() + atlasPlaces.size());
}

class SkeletonReaders : public EffectFilesReaders {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EffectFilesReaders::SetUp());
    // The atlas is the same for each test of this class, so it is written once here, while the
    // skeletons are written as they are needed.
    write("res/bones/texture.xml", bytesOf(atlasFile()));
    write("res/bones/texture.png", atlasImage());
  }

  // The runner of a skeleton file, filed under a name of its own and built
  // with the page's atlas.
  CCDragonBones* runner(const std::string& skeleton) {
    // The same new name serves for the file and for the key the skeleton is filed under. With a
    // fixed key a second runner in a test might be built from the first one's skeleton. It can
    // return null, so the tests check first.
    const std::string name = "skeleton" + std::to_string(++variants_);
    const std::string file = write("res/bones/" + name + ".xml", bytesOf(skeleton));
    CCDragonBones* node = CCDragonBones::createByFiles(file, "res/bones/texture.xml", "runner", "", name, "runner");
    EXPECT_NE(node, nullptr);
    return node;
  }

  // The body bone's height, y downwards, a time after "run" starts.
  float bodyYAfter(const std::string& skeleton, float seconds) {
    // A failed load gives 1000, far from the heights of 0 to -6 that the tests expect.
    CCDragonBones* node = runner(skeleton);
    if (node == nullptr) return 1000;
    node->gotoAndPlay("run");
    // The step of 0 puts the bones into the first pose of the animation; the second step then
    // moves them by the time asked for, counted from that start.
    node->getArmature()->advanceTime(0);
    node->getArmature()->advanceTime(seconds);
    return node->getArmature()->getBone("body")->global.y;
  }

  int variants_ = 0;
};

TEST_F(SkeletonReaders, WhatASkeletonMustNotLeaveOut) {
  const std::string example = skeletonFile();
  // Up is negative in this runtime. The first key frame lasts 6 frames at 24 a second, a quarter
  // second, and then the body is 6 points up. The next two checks stop at half that time, where
  // the body would be at -3 if it moved.
  EXPECT_NEAR(bodyYAfter(example, 0.25f), -6, 0.01);
  // Without the animation's scale, or the body's timeline's, the body stays.
  EXPECT_NEAR(bodyYAfter(replaced(example, " scale=\"1\" loop=\"0\"", " loop=\"0\""), 0.125f), 0, 0.01);
  EXPECT_NEAR(bodyYAfter(replaced(example, "<timeline name=\"body\" scale=\"1\">", "<timeline name=\"body\">"), 0.125f),
              0, 0.01);

  // A transform without its scales has no size; a bone without one keeps 1.
  CCDragonBones* flat =
      runner(replaced(example, "<bone name=\"head\" parent=\"body\"><transform x=\"0\" y=\"-50\" scX=\"1\" scY=\"1\"/>",
                      "<bone name=\"head\" parent=\"body\"><transform x=\"0\" y=\"-50\"/>"));
  // The animation is not started yet, so the bone still has the pose of the file, and its missing
  // scales read as 0.
  ASSERT_NE(flat, nullptr);
  EXPECT_FLOAT_EQ(flat->getArmature()->getBone("head")->global.scaleX, 0);
  CCDragonBones* bare =
      runner(replaced(example, "<bone name=\"body\"><transform x=\"0\" y=\"0\" scX=\"1\" scY=\"1\"/></bone>",
                      "<bone name=\"body\"></bone>"));
  ASSERT_NE(bare, nullptr);
  EXPECT_FLOAT_EQ(bare->getArmature()->getBone("body")->global.scaleX, 1);
  // The bone's frames give it its size once an animation moves it; a display
  // without scales never has one; a frame without them shrinks its bone.
  flat->gotoAndPlay("run");
  flat->getArmature()->advanceTime(0);
  EXPECT_FLOAT_EQ(flat->getArmature()->getBone("head")->global.scaleX, 1);
  // The scales are taken from the head's display this time. The slot's own transform shows it, as
  // the bone has its scales and keeps its size.
  CCDragonBones* flatHead = runner(replaced(example, "scX=\"1\" scY=\"1\" pX=\"15\"", "pX=\"15\""));
  ASSERT_NE(flatHead, nullptr);
  flatHead->gotoAndPlay("run");
  flatHead->getArmature()->advanceTime(0);
  EXPECT_FLOAT_EQ(flatHead->getArmature()->getSlot("head")->global.scaleX, 0);
  CCDragonBones* shrinking =
      runner(replaced(example, "<transform x=\"0\" y=\"-6\" scX=\"1\" scY=\"1\"/>", "<transform x=\"0\" y=\"-6\"/>"));
  ASSERT_NE(shrinking, nullptr);
  shrinking->gotoAndPlay("run");
  shrinking->getArmature()->advanceTime(0);
  // A quarter second is needed to arrive at the key frame that was changed; at time 0 the body
  // still has the scales of the frame before it.
  shrinking->getArmature()->advanceTime(0.25f);
  EXPECT_FLOAT_EQ(shrinking->getArmature()->getBone("body")->global.scaleX, 0);

  // A bone the animation has no timeline for is hidden while it plays.
  const size_t head = example.find("      <timeline name=\"head\"");
  // The end is searched from the head's timeline on, so it is that timeline's closing tag, and it
  // takes in the newline. The piece is cut from a copy, as the example itself is constant.
  const size_t end = example.find("</timeline>", head) + std::string("</timeline>\n").size();
  CCDragonBones* headless = runner(std::string(example).erase(head, end - head));
  ASSERT_NE(headless, nullptr);
  // Before the animation plays both images are there, which shows that the count of 1 afterwards
  // comes from playing it.
  EXPECT_EQ(headless->getDisplayNode()->getChildrenCount(), 2u);
  headless->gotoAndPlay("run");
  headless->getArmature()->advanceTime(0);
  EXPECT_EQ(headless->getDisplayNode()->getChildrenCount(), 1u);
}

TEST_F(SkeletonReaders, EqualSkewsTurnClockwise) {
  // The replaced text ends with the bone's closing tag, so it is the head's bone that is turned
  // and not a transform elsewhere. The skews are in degrees, unlike those of the armature files.
  CCDragonBones* node =
      runner(replaced(skeletonFile(), "<transform x=\"0\" y=\"-50\" scX=\"1\" scY=\"1\"/></bone>",
                      "<transform x=\"0\" y=\"-50\" skX=\"30\" skY=\"30\" scX=\"1\" scY=\"1\"/></bone>"));
  ASSERT_NE(node, nullptr);
  int heads = 0;
  for (unsigned int i = 0; i < node->getDisplayNode()->getChildrenCount(); ++i) {
    auto* child = static_cast<CCNode*>(node->getDisplayNode()->getChildren()->objectAtIndex(i));
    // The children carry no names here, so the head is known by its width of 30; the body's is 40.
    // The count at the end makes sure that the loop did find one, since otherwise nothing would
    // have been checked.
    if (child->getContentSize().width != 30) continue;
    ++heads;
    // Node rotations are clockwise.
    EXPECT_NEAR(child->getRotationX(), 30, 0.01);
    EXPECT_NEAR(child->getRotationY(), 30, 0.01);
  }
  EXPECT_EQ(heads, 1);
}

// A frame's easing counts only when the animation's is NaN.
TEST_F(SkeletonReaders, TheAnimationsEasingStandsForEveryFramesWhileItIsANumber) {
  // One file gives the body's first key frame the easing NaN, the other gives it 1. The animation
  // itself is left as the page has it, and withNaN changes it afterwards.
  const std::string held = replaced(skeletonFile(), "<frame duration=\"6\"><transform x=\"0\" y=\"0\"",
                                    "<frame duration=\"6\" tweenEasing=\"NaN\"><transform x=\"0\" y=\"0\"");
  const std::string easedOut = replaced(skeletonFile(), "<frame duration=\"6\"><transform x=\"0\" y=\"0\"",
                                        "<frame duration=\"6\" tweenEasing=\"1\"><transform x=\"0\" y=\"0\"");
  const auto withNaN = [](const std::string& file) {
    // Adds the easing to the animation's tag, the one that ends in loop="0">. It works on any of
    // the three files, because the replacements above touch another tag.
    return replaced(file, "loop=\"0\">", "loop=\"0\" tweenEasing=\"NaN\">");
  };
  // Half way through the first frame, 0.125 s.
  EXPECT_NEAR(bodyYAfter(held, 0.125f), -3, 0.01);
  // With the animation at NaN the frame's own easing counts. NaN there means no tween, so the body
  // stays at 0. An easing of 1 follows a sine and gives -6 times 0.707, or -4.24, and a frame
  // without one moves evenly and reaches -3.
  EXPECT_NEAR(bodyYAfter(withNaN(held), 0.125f), 0, 0.01);
  EXPECT_NEAR(bodyYAfter(withNaN(easedOut), 0.125f), -6 * std::sin(3.1415927 / 4), 0.01);
  EXPECT_NEAR(bodyYAfter(withNaN(skeletonFile()), 0.125f), -3, 0.01);
}

// ---------------------------------------------------------------------------
// Links

// The anchors of a page's headings as Markdown renderers make them: lower
// case, punctuation dropped, spaces as hyphens, a repeated one numbered.
std::set<std::string> anchorsOf(const std::string& markdown) {
  // "Particle lists" becomes "particle-lists", and a second heading of the same text
  // "particle-lists-1". The result is a set, since the test only asks whether an anchor exists.
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  std::istringstream lines(markdown);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    // Lines between fences are code, where a hash starts a shell comment and not a heading. The
    // fence line itself turns the state round.
    if (line.find("```") != std::string::npos) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    std::string anchor;
    for (char c : line.substr(line.find(' ') + 1)) {
      // The character is made unsigned because isalnum and tolower are not defined for negative
      // values. Bytes from 0x80 up are parts of UTF-8 letters and are kept, not dropped as
      // punctuation.
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) anchor += static_cast<char>(std::tolower(u));
      if (c == ' ') anchor += '-';
    }
    // The counter is read and then raised, so the first heading of a text gets no number and the
    // next one gets 1.
    const int count = seen[anchor]++;
    anchors.insert(count == 0 ? anchor : anchor + "-" + std::to_string(count));
  }
  return anchors;
}

TEST(EffectFilesPage, TheSectionsLinksLead) {
  const std::string page = pageText();
  const std::set<std::string> here = anchorsOf(page);
  const std::set<std::string> reference = anchorsOf(readText(fromEnvironment("VARNOWE_LUA_API_DOC")));
  const std::set<std::string> sections = {kParticles, kArmatures, kSkeletons};
  // Takes links with an anchor: the first group is the other page's file name, or nothing for a
  // link within this page, and the second is the anchor. Links without a hash are not matched.
  const std::regex link(R"(\]\(([a-z-]*\.md)?#([^)]+)\))");
  std::istringstream lines(page);
  std::string section;
  int links = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    // Only links in the three sections tested in this file are followed; the page's others are
    // passed over.
    if (sections.count(section) == 0) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string file = (*it)[1], anchor = (*it)[2];
      ++links;
      if (file.empty()) {
        EXPECT_EQ(here.count(anchor), 1u) << "#" << anchor << " under " << section;
      } else {
        // The Lua reference is the one other page these sections link to, and its anchors are the
        // only others loaded, so a link to a third page fails here.
        EXPECT_EQ(file, "lua-api.md");
        EXPECT_EQ(reference.count(anchor), 1u) << file << "#" << anchor << " under " << section;
      }
    }
  }
  // Guards against a pattern that has stopped matching, with which the loop would pass without
  // having checked a link.
  EXPECT_GT(links, 20);
}

}  // namespace
}  // namespace cocos2d::testing
