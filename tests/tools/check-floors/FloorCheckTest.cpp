/*
 * Runs the floor checker on real files in a temporary folder: a small table and a tree that keeps
 * to it are written out, then files that break it are planted one at a time. The fixture's check()
 * takes the whole path, from readTable to checkTree. The good tree must give no findings, so that
 * a planted file's finding stands alone. The last test gives readTable malformed lines and a
 * missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "tools/check-floors/FloorCheck.h"

namespace varnowe::floors {
namespace {

namespace fs = std::filesystem;

// Three floors in a row, a sibling beside the top one, a folder whose
// subfolders are each a unit, and one of those subfolders lifted above the rest.
const char* const kTable =
    "# a comment line\n"
    "0 lib/low\n"
    "1 lib/mid lib/mid2   # one unit of two folders\n"
    "2 lib/high\n"
    "2 lib/side\n"
    "3 ext/*\n"
    "4 ext/top\n";

// A tree where every include keeps to the floors.
const std::vector<std::pair<std::string, std::string>> kGoodTree = {
    {"lib/low/Low.h", "#pragma once\n#include <vector>\n#include \"zlib.h\"\n"},
    {"lib/mid/Mid.h", "#pragma once\n#include \"lib/low/Low.h\"\n#include \"lib/mid2/Mid2.h\"\n"},
    {"lib/mid2/Mid2.h", "#pragma once\n#include \"lib/mid/Mid.h\"\n"},
    {"lib/high/High.h", "#pragma once\n"},
    {"lib/high/High.cpp", "#include \"High.h\"\n#include \"lib/mid/Mid.h\"\n// #include \"ext/gui/Gui.h\"\n"},
    {"lib/side/Side.cpp", "#include \"lib/mid/Mid.h\"\n"},
    {"ext/gui/Gui.h", "#pragma once\n#include \"lib/high/High.h\"\n"},
    {"ext/net/Net.h", "#pragma once\n  #  include <lib/side/Side.cpp>\n"},
    {"ext/top/Top.h", "#pragma once\n#include \"ext/gui/Gui.h\"\n"},
};

// GoogleTest builds a new fixture for each test, and the scratch folder goes with it, so what one
// test plants can't reach another.
class FloorCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    write("floors.txt", kTable);
    for (const auto& [name, text] : kGoodTree) write(name, text);
  }

  void write(const std::string& name, const std::string& text) {
    fs::path file = scratch.path(name);
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before check() reads it.
    std::ofstream(file) << text;
  }

  std::vector<Finding> check() {
    Table table = readTable(scratch.path("floors.txt"));
    EXPECT_TRUE(table.errors.empty());
    return checkTree(scratch.path(""), table);
  }

  cocos2d::testing::ScratchFolder scratch;
};

// Among what must pass: "zlib.h", found nowhere in the tree, lib/mid and lib/mid2 including each
// other as one unit, and the commented-out include in High.cpp.
TEST_F(FloorCheck, ATreeThatKeepsToItsFloorsPasses) {
  const std::vector<Finding> findings = check();
  for (const Finding& f : findings) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.message;
}

TEST_F(FloorCheck, EachPlantedWrongWayIncludeIsFoundWhereItIs) {
  struct Case {
    const char* file;
    const char* text;
    // 0 where the finding is about the file as a whole.
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"lib/low/Climb.cpp", "#include <vector>\n#include \"lib/high/High.h\"\n", 2, "climbs from floor 0"},
      {"lib/low/Relative.cpp", "#include \"../mid2/Mid2.h\"\n", 1, "climbs from floor 0"},
      {"lib/mid2/Up.h", "#pragma once\n\n#include <lib/high/High.h>\n", 3, "to floor 2 (lib/high)"},
      {"lib/side/Across.cpp", "#include \"lib/high/High.h\"\n", 1, "sibling on floor 2"},
      {"ext/gui/Across.cpp", "#include \"ext/net/Net.h\"\n", 1, "sibling on floor 3 (ext/net)"},
      {"lib/high/Top.cpp", "#include \"ext/gui/Gui.h\"\n", 1, "climbs from floor 2 (lib/high) to floor 3"},
      {"ext/gui/Up.cpp", "#include \"ext/top/Top.h\"\n", 1, "climbs from floor 3 (ext/gui) to floor 4"},
      {"lib/stray/Lost.h", "#pragma once\n", 0, "no floor holds this file"},
  };
  for (const Case& c : cases) {
    write(c.file, c.text);
    const std::vector<Finding> findings = check();
    ASSERT_EQ(findings.size(), 1u) << c.file;
    EXPECT_EQ(findings[0].file, c.file);
    EXPECT_EQ(findings[0].line, c.line) << c.file;
    EXPECT_NE(findings[0].message.find(c.says), std::string::npos) << c.file << ": " << findings[0].message;
    // The next case expects exactly one finding too, so this file has to go first.
    fs::remove(scratch.path(c.file));
  }
}

TEST_F(FloorCheck, BadTableLinesAreReportedWithTheirLineNumbers) {
  write("bad.txt", "0 lib/low\nfirst lib/mid\n2\n3x lib/high\n");
  const Table table = readTable(scratch.path("bad.txt"));
  ASSERT_EQ(table.errors.size(), 3u);
  EXPECT_NE(table.errors[0].find("line 2"), std::string::npos);
  EXPECT_NE(table.errors[1].find("line 3"), std::string::npos);
  EXPECT_NE(table.errors[2].find("line 4"), std::string::npos);
  EXPECT_EQ(readTable(scratch.path("missing.txt")).errors.size(), 1u);
}

}  // namespace
}  // namespace varnowe::floors
