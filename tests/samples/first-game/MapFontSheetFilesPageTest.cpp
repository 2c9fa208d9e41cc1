// The font, sheet, map and editor-file sections of the file-formats page, read through the engine's own readers.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameFolder.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// These four names are compared as whole strings with the text after "## " in the page, both in
// tableRows and in the link test, so a heading renamed in the page has to be renamed here too.
constexpr const char* kFonts = "Bitmap fonts";
constexpr const char* kSheets = "Sprite sheets and animation lists";
constexpr const char* kMaps = "Tile maps";
constexpr const char* kScenes = "Scene files from editors";

// The page is read at the first call and kept for the rest of the process, so the tests share one
// copy and the returned reference stays valid. The environment variable therefore has to be set
// before the first test that asks for the page, and a later change to the file is not seen.
const std::string& pageText() {
  static const std::string text = readText(fromEnvironment("VARNOWE_FILE_FORMATS_PAGE"));
  return text;
}

// The one block of a section with the info word that holds the text.
std::string blockOf(const std::string& section, const std::string& info, const std::string& holding) {
  return blockHolding(pageText(), section, info, holding);
}

// Splits at newlines and drops them. Blank lines inside the text are kept as empty strings, while
// a newline at the very end adds no extra line: "a\n\nb\n" gives "a", "" and "b", and an empty
// text gives nothing.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The expected log lines come from the page itself, so a test compares what the player prints with
// what a reader of the page sees, and a changed message has to be changed in the page as well.
std::vector<std::string> consoleLines(const std::string& section, const std::string& holding) {
  return linesOf(blockOf(section, "console", holding));
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that holds the searched text is
  // not replaced again: turning "run" into "run1" ends after one pass. The searched text must not
  // be empty, as an empty text is found at any position and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The cells of the rows of the section's table whose header begins with the text.
std::vector<std::vector<std::string>> tableRows(const std::string& section, const std::string& header) {
  // Walks the page once as a small state machine: first to the section, then to the header line,
  // then through the rows until a line that does not begin with a pipe. Only the first table with
  // that header in the section is read.
  std::vector<std::vector<std::string>> rows;
  std::string current;
  bool inTable = false;
  for (const std::string& line : linesOf(pageText())) {
    // The space in "## " matters: a "### " heading does not match it, so text under a subheading
    // still counts as part of its section.
    if (line.rfind("## ", 0) == 0) current = line.substr(3);
    if (current != section) continue;
    if (!inTable) {
      // The header line only switches the state and is not returned, so the first element of the
      // result is the first row below it.
      inTable = line.rfind("| " + header, 0) == 0;
      continue;
    }
    // The line of dashes under the header is no row. It is told by its first four characters, so
    // the page has to write it without a space after the pipe, or it would come back as a row of
    // dashes.
    if (line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) break;
    std::vector<std::string> cells;
    std::string cell;
    // The leading pipe is cut off first, so that the first cell is column 0. The closing pipe only
    // ends the last cell: "| a | b |" gives "a" and "b", with no empty cell after them. A pipe
    // within a cell would split that cell in two.
    std::istringstream in(line.substr(1));
    while (std::getline(in, cell, '|')) {
      const size_t first = cell.find_first_not_of(' ');
      const size_t last = cell.find_last_not_of(' ');
      // Only spaces around the text are trimmed. A cell of nothing but spaces has no first
      // character to find, and is kept as an empty string so that the columns after it keep their
      // numbers.
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  // An empty result would let a caller's loop over the rows pass without checking a thing, so it
  // is a failure here, with the header and section that were looked for.
  EXPECT_FALSE(rows.empty()) << "no table beginning | " << header << " under " << section;
  return rows;
}

// The texts between backticks.
std::vector<std::string> backticked(const std::string& text) {
  // The words come back without their ticks and in the order of the text: a cell with `x=` and
  // `y=` side by side gives "x=" and "y=". A text without backticks gives an empty list, which
  // callers that need a word check for or catch by using at(0).
  std::vector<std::string> words;
  static const std::regex word("`([^`]*)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back((*it)[1]);
  return words;
}

// The lines appear in the log in this order.
void expectInOrder(const std::vector<std::string>& lines, const std::string& log) {
  // Other lines may stand between the expected ones, unlike a comparison with one joined block.
  // The position moves forward with each line found, so a line that appears only before its
  // predecessor counts as missing.
  size_t from = 0;
  for (const std::string& line : lines) {
    // The newline ties the text to the end of a log line, but not to its beginning: a log line
    // with something in front of the expected text matches as well.
    const size_t at = log.find(line + "\n", from);
    EXPECT_NE(at, std::string::npos) << line << "\nafter position " << from << " in:\n" << log;
    // A line that is not found leaves the position where it was, so the lines after it are still
    // looked for and one missing line does not make the rest fail with it.
    if (at != std::string::npos) from = at + line.size();
  }
}

void expectAbsent(const std::string& log, const std::vector<std::string>& troubles) {
  for (const std::string& trouble : troubles)
    EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << " in:\n" << log;
}

constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kYellow{240, 200, 40};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
// The example map's four tiles.
constexpr Colour kGround{120, 72, 32};
constexpr Colour kGrass{40, 160, 40};
constexpr Colour kStone{128, 128, 128};
constexpr Colour kCoin{240, 200, 40};

// A game folder as the page lays it out, run by the player from its scripts
// folder with the game's folder as the root, without touches.
class PageGame : public GameFolder {
 public:
  PageGame() : GameFolder(Scripts::InScriptsFolder, Input::NotGiven) {}
};

// The position is in points of the game's design, with y counted from the bottom: in the font
// example 296 lies below a label whose lower edge is at 300. The position is added to the message,
// because many of these checks share the same wording.
void expectColour(PageGame& game, double x, double y, Colour expected, const std::string& what) {
  expectNear(game.at(x, y), expected, what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// ---- Bitmap fonts

std::string fontFile() { return blockOf(kFonts, "text", "common lineHeight"); }
std::string fontMain() { return blockOf(kFonts, "lua", "CCLabelBMFont:create"); }

// "0", "1" and "2" side by side, 16 pixels each, in three colours.
void writeFontPage(PageGame& game, const std::string& name = "res/fonts/score.png") {
  game.image(name, 48, 32, [](int x, int) { return x < 16 ? kRed : x < 32 ? kGreen : kBlue; });
}

// The first line of the file that begins with the text.
std::string lineBeginning(const std::string& file, const std::string& text) {
  // The first match counts, so the text has to be long enough to single out the line: "char id=49"
  // picks the line of "1", where "char" alone would stop at an earlier line with that beginning.
  // Without a match the test fails and gets an empty string, but goes on.
  for (const std::string& line : linesOf(file))
    if (line.rfind(text, 0) == 0) return line;
  ADD_FAILURE() << "no line begins with " << text;
  return "";
}

// The line without the word that begins with the key.
std::string withoutKey(const std::string& line, const std::string& key) {
  // The line is taken apart at white space and joined again with single spaces, so indentation and
  // aligned columns are lost. That is why tests that expect the line quoted in a message build the
  // expectation with this same function.
  std::istringstream in(line);
  std::string word, kept;
  bool removed = false;
  while (in >> word) {
    // Only the first word with this beginning goes. The key should carry its equals sign, as "x="
    // leaves "xadvance=" and "xoffset=" alone, where a bare "x" would take whichever of them came
    // first: "char id=49 x=16 y=0" without "x=" is "char id=49 y=0".
    if (!removed && word.rfind(key, 0) == 0) {
      removed = true;
      continue;
    }
    kept += (kept.empty() ? "" : " ") + word;
  }
  // A key that is not in the line would leave the file as it was, and the test would then judge an
  // unchanged font.
  EXPECT_TRUE(removed) << key << " in " << line;
  return kept;
}

// Texts that begin a complaint of the classes these examples use. They are searched for anywhere
// in the log, so one entry can cover several classes: "CCTMX" matches the tiled map's lines and
// those of its map reader. Tests that provoke a complaint look for "LUA ERROR" alone instead.
const std::vector<std::string> kTroubles = {
    "LUA ERROR",          "CCBMFontConfiguration", "CCLabelBMFont", "cannot read",
    "CCSpriteFrameCache", "CCAnimationCache",      "CCSprite:",     "CCTMX"};

// Runs the page's font and script unchanged, then checks both channels: the printed size against
// the page's console block, and the pixels against the three colours of the page image, which tell
// which glyph was drawn where.
TEST(MapFontSheetFilesPage, TheFontExampleDrawsTheScoreWithItsKerning) {
  PageGame game;
  game.write("res/fonts/score.fnt", fontFile());
  writeFontPage(game);
  game.write("scripts/main.lua", fontMain());
  EXPECT_EQ(game.run(3).status, 0);
  const std::string log = game.shownLog();
  expectAbsent(log, kTroubles);
  expectInOrder(consoleLines(kFonts, "score is"), log);

  // "1" from x 100, "0" pulled back 4 points over it, "2" at 128; 32 points high from y 300.
  expectColour(game, 104, 316, kGreen, "the 1");
  // Glyphs are 16 points wide, so "1" covers 100 to 116 and, with the kerning of -4, "0" covers
  // 112 to 128. At 114 both lie over each other, and red shows that the later character is drawn
  // on top. Without kerning the point would be green.
  expectColour(game, 114, 316, kRed, "the 0 over the 1");
  expectColour(game, 124, 316, kRed, "the 0");
  expectColour(game, 136, 316, kBlue, "the 2");
  // The label ends at 100 + 3 * 16 - 4 = 144, so 150 is the first point tested beyond it. The
  // kerning moves this edge as well, as it shortens the advance and not only the one glyph's
  // place.
  expectColour(game, 150, 316, kBlack, "past the label");
  expectColour(game, 120, 296, kBlack, "below the label");
  expectColour(game, 120, 330, kRed, "the top of the 0");
}

// A label is lineHeight high for each line, and leaves out what its font lacks.
TEST(MapFontSheetFilesPage, FontLinesAndUnknownCharacters) {
  PageGame game;
  game.write("res/fonts/score.fnt", fontFile());
  writeFontPage(game);
  // The sizes are printed by the script, so no scene is needed. The gsub call gives two values in
  // Lua, but as it is not the last argument only the first is passed on, and the width and height
  // stay in their places.
  game.write("scripts/main.lua", R"(
    for _, text in ipairs({"1\n2", "1x0", "10", ""}) do
      local size = CCLabelBMFont:create(text, "res/fonts/score.fnt"):getContentSize()
      print(string.format("[%s] %d x %d", text:gsub("\n", "|"), size.width, size.height))
    end
  )");
  game.run(1);
  // Each line adds 32 to the height, so "1\n2" is 64 high and as wide as its widest line, 16. In
  // "1x0" the unknown "x" takes no room and does not part its neighbours: 16 + 16 - 4 = 28, the
  // same as "10", with the kerning between "1" and "0" still applied.
  expectInOrder({"[1|2] 16 x 64", "[1x0] 28 x 32", "[10] 28 x 32", "[] 0 x 0"}, game.shownLog());
}

// A character the font lacks is left out, with the page's line once.
TEST(MapFontSheetFilesPage, ACharacterTheFontLacksPrintsThePagesLineOnce) {
  PageGame game;
  game.write("res/fonts/score.fnt", fontFile());
  writeFontPage(game);
  // The character "3" is asked for twice, in the first text and again by setString, so that a
  // message printed per use instead of per character would show up as a second line.
  game.write("scripts/main.lua", replaced(fontMain(), "CCLabelBMFont:create(\"102\"", "CCLabelBMFont:create(\"103\"") +
                                     "\nscore:setString(\"3\")\n");
  game.run(1);
  const std::vector<std::string> lines = consoleLines(kFonts, "U+0033");
  ASSERT_EQ(lines.size(), 1u);
  expectInOrder(lines, game.shownLog());
  EXPECT_EQ(occurrences(game.shownLog(), "has no character"), 1) << game.shownLog();
  // What is left of "103" is "10": 16 + 16 - 4 = 28 points. The missing character adds neither
  // width nor a placeholder.
  EXPECT_NE(game.shownLog().find("score is 28 x 32"), std::string::npos) << game.shownLog();
}

// What the table says a missing key does, key by key: the font is not read;
// the line no longer begins as it must and is skipped, as if it were not
// there; the whole page line is taken as the image's name; or the
// character's page is not checked. A key the page says is not read changes
// nothing.
TEST(MapFontSheetFilesPage, TheFontKeysTableIsWhatTheReaderReads) {
  const std::string file = fontFile();
  // One key to leave out: the name of its font file, the beginning of the line it is taken from,
  // the key, and the table's words for what happens then. An empty line stands for a key that is
  // to be removed from the whole file.
  struct Variant {
    std::string name, line, key, missing;
  };
  std::vector<Variant> variants;
  for (const auto& row : tableRows(kFonts, "line | key")) {
    // Column 0 holds the kind of line, column 1 one or more keys and column 3 what a missing key
    // does. The row's length is checked before the cells are used, since a short row would be read
    // past its end.
    ASSERT_GE(row.size(), 5u);
    const std::vector<std::string> line = backticked(row[0]);
    ASSERT_EQ(line.size(), 1u) << row[0];
    // Keys of a char line are taken from the line of "1".
    const std::string prefix = line[0] == "char" ? "char id=49" : line[0];
    for (const std::string& key : backticked(row[1]))
      variants.push_back({"v" + std::to_string(variants.size()), prefix, key, row[3]});
  }
  // The keys that are not read stand in a sentence of the page, not in the table. They are given
  // an equals sign here, because the sentence names them without it. If the sentence is reworded
  // this stays empty, which the count of variants below is there to notice.
  std::string unread;
  for (const std::string& line : linesOf(pageText()))
    if (line.rfind("No other key is read:", 0) == 0) unread = line;
  for (const std::string& key : backticked(unread))
    variants.push_back({"v" + std::to_string(variants.size()), "", key + "=", "not read"});
  // A lower bound for the sum of table keys and unread keys. It keeps the test from passing on a
  // table that was cut short or a sentence that was no longer found.
  ASSERT_GE(variants.size(), 22u);

  PageGame game;
  writeFontPage(game);
  // The fonts are written under one short name each and loaded by a single script, so the player
  // starts once for the whole table and the results are told apart by name in one log.
  std::vector<std::string> names;
  auto add = [&](const std::string& name, const std::string& text) {
    game.write("res/fonts/" + name + ".fnt", text);
    names.push_back(name);
  };
  for (Variant& variant : variants) {
    if (variant.line.empty()) {
      // Every word of the key, on every line.
      std::string kept;
      for (const std::string& line : linesOf(file)) {
        std::string rest = line;
        while (rest.find(" " + variant.key) != std::string::npos) rest = withoutKey(rest, variant.key);
        // The line is put back whether or not it lost a word, so the font keeps its line order.
        // Lines without the key stay as they are, including their spacing.
        kept += rest + "\n";
      }
      // Removing a key that the example does not have would prove nothing about whether the reader
      // needs it, so the example font has to contain each key that the page calls unread.
      EXPECT_NE(kept, file) << variant.key << " is in the example";
      add(variant.name, kept);
    } else {
      const std::string line = lineBeginning(file, variant.line);
      add(variant.name, replaced(file, line, withoutKey(line, variant.key)));
      // A second font that lacks the whole line. It is the measure for the keys whose absence
      // makes a line be skipped: both fonts have to give the same result.
      add(variant.name + "-line", replaced(file, line + "\n", ""));
    }
  }
  std::string main = "for _, name in ipairs({";
  for (const std::string& name : names) main += "'" + name + "', ";
  main += R"(}) do
      local label = CCLabelBMFont:create("102", "res/fonts/" .. name .. ".fnt")
      if label then
        local size = label:getContentSize()
        print(string.format("%s: %d x %d", name, size.width, size.height))
      else
        print(name .. ": refused")
      end
    end
  )";
  game.write("scripts/main.lua", main);
  game.run(1);
  const std::string log = game.shownLog();
  // The result and the lines of the variant, its name taken out.
  auto outcome = [&](const std::string& name) {
    // Collects the script's result line and the reader's complaints about this font, in log order,
    // with the name replaced. Two variants can then be compared as plain text, though their files
    // have different names.
    std::string lines;
    const std::string font = "\"res/fonts/" + name + ".fnt\"";
    for (const std::string& line : linesOf(log)) {
      // The colon and space end the name, so "v1" does not pick up the lines of "v10" or of
      // "v1-line". The quoted path above does the same for the reader's messages.
      if (line.rfind(name + ": ", 0) == 0) lines += line.substr(name.size()) + "\n";
      if (line.find(font) != std::string::npos) lines += replacedAll(line, font, "FONT") + "\n";
    }
    return lines;
  };
  for (const Variant& variant : variants) {
    const std::string result = outcome(variant.name);
    const std::string what = variant.key + " of " + variant.line + ", missing: " + variant.missing;
    if (variant.missing == "the font is not read") {
      // The complaint has to come first and the refusal after it, with nothing else about this
      // font in between. The quoted line is the shortened one, with its words joined by single
      // spaces, exactly as it was written to the file.
      EXPECT_EQ(result, "CCBMFontConfiguration: FONT: no usable \"" + variant.key + "\" in the line \"" +
                            withoutKey(lineBeginning(file, variant.line), variant.key) + "\"\n: refused\n")
          << what;
    } else if (variant.missing == "the line no longer begins as it must, and is skipped") {
      EXPECT_EQ(result, outcome(variant.name + "-line")) << what;
      // 44 x 32 is the size of the intact label: 3 * 16 - 4 wide and one line high. If dropping
      // the line gave this size too, the comparison above would hold for a line that has no effect
      // at all.
      EXPECT_NE(result, ": 44 x 32\n") << what << ": the line counts";
    } else if (variant.missing == "the whole line is taken as the name") {
      // With its file key gone, a page line is left as something like "page id=0", and that text
      // is then looked for as an image beside the font, "res/fonts/page id=0". The search goes
      // through the whole log, since the message names the image and not the font.
      const std::string line = withoutKey(lineBeginning(file, variant.line), variant.key);
      EXPECT_NE(log.find("image \"res/fonts/" + line + "\" cannot be read"), std::string::npos) << what << "\n" << log;
    } else if (variant.missing == "the character's page is not checked" || variant.missing == "not read") {
      EXPECT_EQ(result, ": 44 x 32\n") << what;
    } else {
      // The branches are chosen by the exact words of the table. A new or reworded entry ends
      // here, so it cannot go unchecked: it needs a branch of its own or the old wording.
      ADD_FAILURE() << "the test does not know what \"" << variant.missing << "\" does";
    }
  }
}

// Two changes in one font: the common line is removed, and "2" is moved to a page that the font
// does not have. The label is still made, so its size and pixels are checked besides the messages.
TEST(MapFontSheetFilesPage, FontsWithoutACommonLineOrOnAnotherPagePrintThePagesLines) {
  const std::string file = fontFile();
  PageGame game;
  writeFontPage(game);
  std::string broken = replaced(file, lineBeginning(file, "common") + "\n", "");
  const std::string two = lineBeginning(file, "char id=50");
  broken = replaced(broken, two, replaced(two, "page=0", "page=1"));
  game.write("res/fonts/score.fnt", broken);
  game.write("scripts/main.lua", fontMain());
  EXPECT_EQ(game.run(3).status, 0);
  const std::string log = game.shownLog();
  expectInOrder(consoleLines(kFonts, "has no \"common"), log);
  // The width is still the sum of the advances, 3 * 16 - 4 = 44, but the height is the line height
  // times the number of lines, and without the common line that is 0.
  EXPECT_NE(log.find("score is 44 x 0\n"), std::string::npos) << log;
  // The glyphs hang below the point the label was placed at.
  expectColour(game, 104, 290, kGreen, "the 1, lowered");
  // The "2" claims page 1, yet it is cut from the one image the font has and shows blue, its own
  // colour there. The glyphs now cover y 268 to 300, so 290 is inside them and 310, within the
  // label in the intact example, stays black.
  expectColour(game, 136, 290, kBlue, "the 2, from page 0's image");
  expectColour(game, 104, 310, kBlack, "above the lowered glyphs");
  EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// Two ways to lose the whole font: a char line without its advance, and a page line that names an
// image which is not there. Only the messages are compared, as no label comes of either.
TEST(MapFontSheetFilesPage, FontsWithAMissingKeyOrImagePrintThePagesLines) {
  const std::string file = fontFile();
  {
    PageGame game;
    writeFontPage(game);
    const std::string one = lineBeginning(file, "char id=49");
    game.write("res/fonts/score.fnt", replaced(file, one, withoutKey(one, "xadvance=")));
    game.write("scripts/main.lua", fontMain());
    game.run(1);
    expectInOrder(consoleLines(kFonts, "no usable"), game.shownLog());
  }
  {
    PageGame game;
    writeFontPage(game);
    game.write("res/fonts/score.fnt", replaced(file, "file=\"score.png\"", "file=\"scor.png\""));
    game.write("scripts/main.lua", fontMain());
    game.run(1);
    expectInOrder(consoleLines(kFonts, "cannot be read"), game.shownLog());
  }
}

// A font in the XML form, one with glyphs off its page and one whose page id
// is no number each print the page's line once, however many labels take
// the font; the glyphs off the page show the page's edge pixels.
TEST(MapFontSheetFilesPage, FontsTheReaderCannotFollowPrintThePagesLinesOnce) {
  const std::string file = fontFile();
  const std::string one = lineBeginning(file, "char id=49");
  const std::string two = lineBeginning(file, "char id=50");
  struct Case {
    const char* holding;  // in the page's block
    std::string font;
  };
  const Case cases[] = {
      {"XML form",
       "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Score\" size=\"32\"/>\n  <common lineHeight=\"32\"/>\n"
       "  <pages><page id=\"0\" file=\"score.png\"/></pages>\n</font>\n"},
      {"outside the page",
       replaced(replaced(file, one, replaced(one, "x=16", "x=1000")), two, replaced(two, "x=32", "x=-16"))},
      {"is not a whole number", replaced(file, "page id=0", "page id=one")},
  };
  // Each font is run in its own game, because they all have to be called score.fnt for the page's
  // script and console lines to fit them.
  for (const Case& c : cases) {
    PageGame game;
    writeFontPage(game);
    game.write("res/fonts/score.fnt", c.font);
    // A font that is not read leaves a plain node in the label's place; a second label takes the font again.
    const std::string create = "CCLabelBMFont:create(\"102\", \"res/fonts/score.fnt\")";
    // Some of these fonts give no label, and the page's script goes on to call methods on what it
    // got. The plain node takes those calls, so the run can be required to end with status 0 and
    // without a Lua error in each of the cases.
    game.write("scripts/main.lua", replaced(fontMain(), create, create + " or CCNode:create()") +
                                       "\nCCLabelBMFont:create('21', 'res/fonts/score.fnt')\n");
    EXPECT_EQ(game.run(3).status, 0);
    const std::string log = game.shownLog();
    const std::vector<std::string> lines = consoleLines(kFonts, c.holding);
    expectInOrder(lines, log);
    // The font is taken twice by the script, so one occurrence shows that the message belongs to
    // the font and not to the label.
    EXPECT_EQ(occurrences(log, lines.at(0) + "\n"), 1) << c.holding << ":\n" << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << c.holding << ":\n" << log;
    if (std::string(c.holding) == "outside the page") {
      // "1" at x 100 and "2" at 128 show the page's right and left edge columns.
      expectColour(game, 104, 316, kBlue, "the 1 off the page's right");
      expectColour(game, 136, 316, kRed, "the 2 off the page's left");
      expectColour(game, 124, 316, kRed, "the 0 on the page");
    }
  }
}

// One page is read, the last: characters of the other pages are named, and a
// font without a page line has no image.
TEST(MapFontSheetFilesPage, AFontReadsOnePage) {
  const std::string file = fontFile();
  PageGame game;
  writeFontPage(game);
  game.image("res/fonts/second.png", 48, 32, [](int, int) { return kYellow; });
  const std::string page = lineBeginning(file, "page id");
  // The second page line follows the first, and the char lines still say page 0. As the last page
  // line wins, the three characters of the font are then all on a page it does not have, which is
  // the count in the expected message.
  game.write("res/fonts/two.fnt", replaced(file, page, page + "\npage id=1 file=\"second.png\""));
  game.write("res/fonts/none.fnt", replaced(file, page + "\n", ""));
  game.write("scripts/main.lua", R"(
    CCEGLView:sharedOpenGLView():setDesignResolutionSize(320, 568, kResolutionShowAll)
    local scene = CCScene:create()
    local two = CCLabelBMFont:create("102", "res/fonts/two.fnt")
    two:setAnchorPoint(ccp(0, 0))
    two:setPosition(ccp(100, 300))
    scene:addChild(two)
    print("none: " .. tostring(CCLabelBMFont:create("102", "res/fonts/none.fnt")))
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  game.run(3);
  const std::string log = game.shownLog();
  EXPECT_NE(log.find("CCBMFontConfiguration: \"res/fonts/two.fnt\": 3 characters are on a page the font does not "
                     "have (the first: character 48 on page 0); a font has one page, its last \"page id=\" line's, "
                     "here page 1 (\"res/fonts/second.png\")"),
            std::string::npos)
      << log;
  // The "0" is red in score.png and yellow in second.png, so the colour tells which of the two
  // images the glyph was cut from.
  expectColour(game, 124, 316, kYellow, "the 0 cut from the last page's image");
  EXPECT_NE(log.find("CCBMFontConfiguration: \"res/fonts/none.fnt\": 3 characters are on a page the font does not "
                     "have (the first: character 48 on page 0); the font has no \"page id=\" line, so it has no "
                     "image\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("none: nil\n"), std::string::npos) << log;
}

// ---- Sprite sheets and animation lists

std::string sheetFile() { return blockOf(kSheets, "xml", "<key>textureFileName</key>"); }
std::string animationFile() { return blockOf(kSheets, "xml", "<key>spritesheets</key>"); }
std::string sheetMain() { return blockOf(kSheets, "lua", "addSpriteFramesWithFile"); }

// The runner's two pictures: red on the left, green on the right; with the
// jump, 16 x 32 more at x 64: yellow above, blue below.
void writeHero(PageGame& game, const std::string& name = "res/sheets/hero.png", bool withJump = false) {
  // The picture's y counts from the top, so yellow is the upper half of the jump and blue the
  // lower. Without the jump the image ends at x 64 and the last two colours are not reached.
  game.image(name, withJump ? 80 : 64, 32, [](int x, int y) {
    return x < 32 ? kRed : x < 64 ? kGreen : y < 16 ? kYellow : kBlue;
  });
}

// The three paths are fixed, as the page's script loads the sheet and the list by these names. The
// image is not written here, so a test can leave it out or give it another name first.
void writeRunner(PageGame& game, const std::string& sheet, const std::string& animations, const std::string& main) {
  game.write("res/sheets/hero.plist", sheet);
  game.write("res/sheets/hero-animations.plist", animations);
  game.write("scripts/main.lua", main);
}

TEST(MapFontSheetFilesPage, TheSheetExampleRunsTheRunner) {
  PageGame game;
  writeHero(game);
  writeRunner(game, sheetFile(), animationFile(), sheetMain());
  // Half a second a picture: frame 10 shows the first, 40 the second, 70 the first again.
  for (auto [frames, colour] : {std::pair{10, kRed}, {40, kGreen}, {70, kRed}}) {
    EXPECT_EQ(game.run(frames).status, 0);
    expectColour(game, 160, 284, colour, "the runner after " + std::to_string(frames) + " frames");
    // The runner is 32 x 32 around (160, 284), so it covers 144 to 176 across and 268 to 300 up.
    // The point (150, 294) is near a corner inside it and 140 is just outside.
    expectColour(game, 150, 294, colour, "the runner's corner");
    expectColour(game, 140, 284, kBlack, "beside the runner");
  }
  const std::string log = game.shownLog();
  expectAbsent(log, kTroubles);
  expectInOrder(consoleLines(kSheets, "run: "), log);
}

// A frame entry of the sheet, each key on its own line.
struct FrameEntry {
  std::string name;
  std::vector<std::string> lines;  // between the entry's <dict> and </dict>
};

// Works on lines, not on parsed XML: the dictionary has to open on the line after the name, and
// each key has to share a line with its value. The entry ends at the first closing tag, so it must
// not hold a dictionary of its own.
FrameEntry entryOf(const std::string& text, const std::string& name) {
  FrameEntry entry{name, {}};
  const std::vector<std::string> lines = linesOf(text);
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("<key>" + name + "</key>") != std::string::npos;
  });
  // The iterator is moved from the name's line to the next one inside this condition. The order of
  // the tests matters: the line is only looked into once it is known that neither step reached the
  // end.
  if (it == lines.end() || ++it == lines.end() || it->find("<dict>") == std::string::npos) {
    ADD_FAILURE() << "no entry " << name << " in\n" << text;
    return entry;
  }
  for (++it; it != lines.end() && it->find("</dict>") == std::string::npos; ++it) {
    // The indentation is removed here, which keyOfLine relies on, as it accepts a key only at the
    // very beginning of a line.
    const size_t first = it->find_first_not_of(' ');
    entry.lines.push_back(first == std::string::npos ? "" : it->substr(first));
  }
  return entry;
}

// Gives an empty string for a line that does not begin with a key. No key of the table is empty,
// so such lines are never taken for the one to change.
std::string keyOfLine(const std::string& line) {
  static const std::regex key("^<key>([^<]*)</key>");
  std::smatch match;
  return std::regex_search(line, match, key) ? std::string(match[1]) : "";
}

// A sheet of one frame of the format, over the runner's image.
std::string sheetOf(int format, const std::string& frame, const std::vector<std::string>& lines) {
  // The metadata always follows the frames. The test of a sheet without metadata depends on this
  // order, as it cuts the text off at that key and closes the remaining tags itself.
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n"
      "<dict>\n<key>" +
      frame + "</key>\n<dict>\n";
  for (const std::string& line : lines) sheet += line + "\n";
  sheet += "</dict>\n</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>" + std::to_string(format) +
           "</integer>\n<key>textureFileName</key><string>hero.png</string>\n</dict>\n</dict>\n</plist>\n";
  return sheet;
}

// A value unlike the examples', by the type the page gives the key.
std::string otherValue(const std::string& key, const std::string& type) {
  // The type is matched by a word within the table's text, and the first match wins. The value has
  // to differ from those of the example frames, since a key counts as read only if changing it
  // changes the frame: the examples are not turned, so a bool becomes true.
  if (type.find("rectangle") != std::string::npos) return "<string>{{3,5},{7,9}}</string>";
  if (type.find("point") != std::string::npos) return "<string>{2,4}</string>";
  if (type.find("size") != std::string::npos) return "<string>{11,13}</string>";
  if (type.find("bool") != std::string::npos) return "<true/>";
  if (type.find("array") != std::string::npos) return "<array><string>" + key + "-name</string></array>";
  if (type.find("number") != std::string::npos) return "<integer>17</integer>";
  ADD_FAILURE() << "no value for the type " << type;
  return "";
}

// The geometry of each frame the script names, as the frame cache read it.
std::string frameProbe(const std::vector<std::pair<std::string, std::string>>& framesAndAliases) {
  // Builds one script for all frames. Each prints its rectangle, whether it is turned, its offset,
  // its original size, and whether the alias leads to the same frame object. An unknown alias
  // gives nil, which is not equal to the frame and prints "false".
  std::string main = "local cache = CCSpriteFrameCache:sharedSpriteFrameCache()\n";
  for (const auto& [frame, alias] : framesAndAliases) {
    main += "cache:addSpriteFramesWithFile('res/sheets/" + frame + ".plist')\n";
    // Each frame gets its own do block. Lua allows 200 local variables in a function, and the 81
    // frames of the table test with four locals each would come to 324 if they stayed in scope.
    main += "do local f = cache:spriteFrameByName('" + frame + "') local r = f:getRectInPixels() " +
            "local o = f:getOffsetInPixels() local s = f:getOriginalSizeInPixels() " + "print(string.format('" + frame +
            ": %g %g %g %g %s %g %g %g %g %s', r.origin.x, r.origin.y, " +
            "r.size.width, r.size.height, tostring(f:isRotated()), o.x, o.y, s.width, s.height, " +
            "tostring(cache:spriteFrameByName('" + alias + "') == f))) end\n";
  }
  return main;
}

std::string probeLine(const std::string& log, const std::string& frame) {
  // The newline in front ties the name to the start of a line, so the caller has to put one before
  // the log for the very first line to be found. The colon keeps "f0" apart from "f0-empty" and
  // "f0-k1".
  const size_t at = log.find("\n" + frame + ": ");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no geometry of " << frame << " in\n" << log;
    return "";
  }
  // The 3 stands for the newline, the colon and the space around the name. With "f0" found at 5,
  // the text begins at 5 + 2 + 3 = 10, and a line that ends at 20 leaves 10 characters.
  return log.substr(at + frame.size() + 3, log.find('\n', at + 1) - at - frame.size() - 3);
}

// Each format's example frame is the runner's first picture; each key the
// table lists for a format is read in it, and the keys it lists for other
// formats are not; a frame without keys reads as zeros.
TEST(MapFontSheetFilesPage, TheFrameKeysTableIsWhatTheFrameCacheReads) {
  std::map<int, FrameEntry> examples;
  // The block is found by a key that only this format's example has. The four examples describe
  // the same picture in four ways, so their results can be compared with one expected line.
  examples[0] = entryOf(blockOf(kSheets, "xml", "<key>originalWidth</key>"), "run1.png");
  examples[1] =
      entryOf(blockOf(kSheets, "xml", "<key>offset</key><string>{0,0}</string>\n  <key>sourceSize"), "run1.png");
  examples[2] = entryOf(sheetFile(), "run1.png");
  examples[3] = entryOf(blockOf(kSheets, "xml", "<key>aliases</key>"), "run1.png");

  struct Key {
    std::string name, type;
    std::set<int> formats;
  };
  std::vector<Key> keys;
  for (const auto& row : tableRows(kSheets, "format | key")) {
    ASSERT_GE(row.size(), 4u);
    std::set<int> formats;
    std::istringstream in(row[0]);
    // A row can list several formats separated by commas. The number conversion skips the space
    // after a comma, so "0, 1" is read as 0 and 1.
    for (std::string number; std::getline(in, number, ',');) formats.insert(std::stoi(number));
    for (const std::string& key : backticked(row[1])) keys.push_back({key, row[2], formats});
  }
  ASSERT_EQ(keys.size(), 18u) << "each key of the four formats";

  PageGame game;
  writeHero(game);
  std::vector<std::pair<std::string, std::string>> probes;
  auto add = [&](const std::string& frame, int format, std::vector<std::string> lines) {
    // All sheets go into one frame cache, where a shared alias would lead to whichever sheet
    // claimed it. Each probe therefore gets an alias built from its own frame name.
    for (std::string& line : lines) line = replacedAll(line, "idle.png", frame + "-alias");
    game.write("res/sheets/" + frame + ".plist", sheetOf(format, frame, lines));
    probes.emplace_back(frame, frame + "-alias");
  };
  for (const auto& [format, example] : examples) {
    add("f" + std::to_string(format), format, example.lines);
    // The same sheet with no keys at all, to show that missing keys read as zeros and do not make
    // the frame disappear: the probe still finds it by name.
    add("f" + std::to_string(format) + "-empty", format, {});
    // Each key of the table is tried in each of the formats, with the one value changed or added
    // and the rest of the example left alone. This gives 4 * 18 sheets, named by format and by the
    // key's index in the list.
    for (size_t k = 0; k < keys.size(); ++k) {
      std::vector<std::string> lines = example.lines;
      const std::string changed = "<key>" + keys[k].name + "</key>" + otherValue(keys[k].name, keys[k].type);
      auto line =
          std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return keyOfLine(l) == keys[k].name; });
      if (line != lines.end()) {
        *line = changed;
      } else {
        // A key that the example lacks has to be one the table does not give to this format. It is
        // added all the same, because the table also claims that a key of another format is
        // ignored.
        EXPECT_EQ(keys[k].formats.count(format), 0u) << keys[k].name << " is not in the example of format " << format;
        lines.push_back(changed);
      }
      add("f" + std::to_string(format) + "-k" + std::to_string(k), format, lines);
    }
  }
  // Without metadata a sheet is of format 0 and loads the image of its own name.
  std::string bare = sheetOf(0, "bare", examples[0].lines);
  // Cuts the metadata away and closes the outer dictionary and the list again. The sheet is then
  // called hero.plist, in a folder of its own, because without a name in its metadata it looks for
  // an image with its own name.
  bare = bare.substr(0, bare.find("<key>metadata</key>")) + "</dict>\n</plist>\n";
  game.write("res/sheets/bare/hero.plist", bare);
  writeHero(game, "res/sheets/bare/hero.png");
  probes.emplace_back("bare", "-");
  // The probe script builds each path from the frame's name, which would be bare.plist here. Only
  // this one path is replaced, and the frame inside the sheet is still called "bare".
  game.write("scripts/main.lua", replaced(frameProbe(probes), "cache:addSpriteFramesWithFile('res/sheets/bare.plist')",
                                          "cache:addSpriteFramesWithFile('res/sheets/bare/hero.plist')"));
  game.run(1);
  const std::string log = "\n" + game.shownLog();
  EXPECT_EQ(probeLine(log, "bare"), "0 0 32 32 false 0 0 32 32 false") << "a sheet without metadata";

  for (const auto& [format, example] : examples) {
    const std::string f = "f" + std::to_string(format);
    // The numbers are the rectangle 0 0 32 32, not turned, no offset, original size 32 x 32. Only
    // the example of format 3 has an alias, so only there does the last word say "true".
    EXPECT_EQ(probeLine(log, f), std::string("0 0 32 32 false 0 0 32 32 ") + (format == 3 ? "true" : "false"))
        << "the example of format " << format;
    EXPECT_EQ(probeLine(log, f + "-empty"), "0 0 0 0 false 0 0 0 0 false") << "format " << format;
    for (size_t k = 0; k < keys.size(); ++k) {
      const bool read = keys[k].formats.count(format) != 0;
      // The comparison works both ways: a listed key has to change the line, and an unlisted one
      // must leave it exactly as the example's.
      EXPECT_EQ(probeLine(log, f + "-k" + std::to_string(k)) != probeLine(log, f), read)
          << keys[k].name << (read ? " is not read" : " is read") << " in format " << format;
    }
  }
  EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// The jump picture is stored as 16 x 32 pixels but drawn 32 wide and 16 high, in a sprite that
// keeps its untrimmed size. Two colours in the stored picture show which way it is turned, and the
// empty half shows where the trimmed part was.
TEST(MapFontSheetFilesPage, ATurnedTrimmedFrameDrawsAsThePageSays) {
  PageGame game;
  writeHero(game, "res/sheets/hero.png", true);
  const std::string jump = blockOf(kSheets, "xml", "<key>jump.png</key>");
  const std::string sheet = sheetFile();
  // The entry is put in front of the first runner picture, so the sheet stays valid and the
  // animation list still finds its frames. The script shows the jump instead and does not run the
  // animation, which would replace the picture.
  writeRunner(game, replaced(sheet, "<key>run1.png</key>", jump + "<key>run1.png</key>"), animationFile(),
              replaced(replaced(sheetMain(), "\"run1.png\"", "\"jump.png\""),
                       "hero:runAction(CCRepeatForever:create(CCAnimate:create(run)))",
                       "local size = hero:getContentSize()\n"
                       "print(string.format('jump is %d x %d', size.width, size.height))"));
  EXPECT_EQ(game.run(3).status, 0);
  EXPECT_NE(game.shownLog().find("jump is 32 x 32\n"), std::string::npos) << game.shownLog();
  // The sprite's box is 144..176 across and 268..300 up: the picture fills its lower half.
  expectColour(game, 150, 272, kYellow, "the picture's left, the turned area's top rows");
  // The stored picture has yellow above blue. On the screen yellow is left and blue right, both at
  // y 272 in the lower half, which ends at 284. Turned the other way the two colours would change
  // places.
  expectColour(game, 170, 272, kBlue, "the picture's right");
  expectColour(game, 150, 294, kBlack, "the trimmed upper half");
  expectColour(game, 170, 294, kBlack, "the trimmed upper half");
  expectAbsent(game.shownLog(), {"LUA ERROR"});
}

TEST(MapFontSheetFilesPage, TheSheetsImageIsTheOneThePageNames) {
  const std::string sheet = sheetFile();
  const std::string named = "<key>textureFileName</key><string>hero.png</string>";
  {
    // Without a name, the sheet's own name with .png.
    PageGame game;
    writeHero(game);
    writeRunner(game, replaced(sheet, named, ""), animationFile(), sheetMain());
    game.run(10);
    expectColour(game, 160, 284, kRed, "the runner");
    expectAbsent(game.shownLog(), kTroubles);
  }
  {
    // A name of another image, in the sheet's folder.
    PageGame game;
    // Only art.png is written, and there is no hero.png to fall back on. The red runner can
    // therefore only come from the image that the sheet names.
    writeHero(game, "res/sheets/art.png");
    writeRunner(game, replaced(sheet, "<string>hero.png</string>", "<string>art.png</string>"), animationFile(),
                sheetMain());
    game.run(10);
    expectColour(game, 160, 284, kRed, "the runner");
    expectAbsent(game.shownLog(), kTroubles);
  }
  {
    PageGame game;
    writeHero(game);
    // Here a name is given, so the sheet's own name is not tried in its place: hero.png exists,
    // and the page's line about the missing hero.pgn is still printed.
    writeRunner(game, replaced(sheet, "<string>hero.png</string>", "<string>hero.pgn</string>"), animationFile(),
                sheetMain());
    game.run(3);
    expectInOrder(consoleLines(kSheets, "hero.pgn"), game.shownLog());
  }
}

// Turns the page's list into format 1 by exchanging the entry of "run" and the format number, and
// expects the same console lines and the same pictures at frames 10 and 40 as with format 2.
TEST(MapFontSheetFilesPage, TheFormatOneAnimationRunsTheSame) {
  const std::string v2 = animationFile();
  const size_t from = v2.find("    <key>run</key>");
  const size_t to = v2.find("  </dict>\n  <key>properties</key>");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The cut runs from the animation's name up to the end of the animations dictionary, which is
  // kept together with the properties behind it. Both positions are checked first, since a
  // position that was not found cannot be used to cut.
  std::string v1 = v2.substr(0, from) + blockOf(kSheets, "xml", "<key>delay</key>") + v2.substr(to);
  v1 = replaced(v1, "<key>format</key><integer>2</integer>", "<key>format</key><integer>1</integer>");
  for (int frames : {10, 40}) {
    PageGame game;
    writeHero(game);
    writeRunner(game, sheetFile(), v1, sheetMain());
    EXPECT_EQ(game.run(frames).status, 0);
    expectColour(game, 160, 284, frames == 10 ? kRed : kGreen, "after " + std::to_string(frames) + " frames");
    expectInOrder(consoleLines(kSheets, "run: "), game.shownLog());
    expectAbsent(game.shownLog(), kTroubles);
  }
}

// What the list tables say a missing key reads as.
TEST(MapFontSheetFilesPage, AnimationListKeysReadAsTheTablesSay) {
  const std::string list = animationFile();
  PageGame game;
  writeHero(game);
  game.write("res/sheets/hero.plist", sheetFile());
  // These texts have to match the page's lines character for character, indentation and newline
  // included, as each is removed or changed by plain text replacement.
  const std::string loops = "      <key>loops</key><integer>1</integer>\n";
  const std::string delay = "      <key>delayPerUnit</key><real>0.5</real>\n";
  const std::string first = "          <key>spriteframe</key><string>run1.png</string>\n";
  const std::string format = "    <key>format</key><integer>2</integer>\n";
  // This list has no properties at all and is read as format 1. That differs from the "no-format"
  // list, which has properties without a format and is refused as format 0.
  const std::string v1WithoutProperties =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>animations</key>\n<dict>\n" +
      blockOf(kSheets, "xml", "<key>delay</key>") + "</dict>\n</dict>\n</plist>\n";
  const std::map<std::string, std::string> lists = {
      {"no-loops", replaced(list, loops, "")},
      {"no-delay", replaced(list, delay, "")},
      {"no-spriteframe", replaced(list, first, "")},
      {"unknown-frame", replaced(list, "<string>run1.png</string>", "<string>walk.png</string>")},
      {"no-format", replaced(list, format, "")},
      {"format-3", replaced(list, format, "    <key>format</key><integer>3</integer>\n")},
      {"restore", replaced(list, loops, loops + "      <key>restoreOriginalFrame</key><true/>\n")},
      {"none-found", replacedAll(replacedAll(list, "<string>run1.png</string>", "<string>walk.png</string>"),
                                 "<string>run2.png</string>", "<string>walk.png</string>")},
      {"v1-no-properties", v1WithoutProperties},
      {"v1-none-found", replacedAll(v1WithoutProperties, "<string>run", "<string>walk")},
  };
  std::string main = "local cache = CCAnimationCache:sharedAnimationCache()\n";
  // A map hands the lists out in name order, and the results depend on it: the two "v1" lists have
  // no properties to name a sheet, and come last, when the frame cache already holds the runner's
  // frames from the lists before them.
  for (const auto& [name, text] : lists) {
    game.write("res/sheets/" + name + ".plist", text);
    // The animation is removed before each list is read. Otherwise a list that adds nothing would
    // seem to work, since the lookup would find "run" from the list before it.
    main += "cache:removeAnimationByName('run') cache:addAnimationsWithFile('res/sheets/" + name + ".plist')\n";
    main += "do local a = cache:animationByName('run') if a then print(string.format('" + name +
            ": %d frames, %g s, loops %d, restore %s', a:getFrames():count(), a:getDuration(), a:getLoops(), "
            "tostring(a:getRestoreOriginalFrame()))) else print('" +
            name + ": none') end end\n";
  }
  game.write("scripts/main.lua", main);
  game.run(1);
  const std::string log = game.shownLog();
  // With both frames at 0.5 seconds a list lasts 1 second, with one frame 0.5, and without a delay
  // 0. When no frame is found the formats differ: format 2 still gives an animation, with 0
  // frames, while format 1 gives none.
  for (const char* line :
       {"no-loops: 2 frames, 1 s, loops 1, restore false", "no-delay: 2 frames, 0 s, loops 1, restore false",
        "no-spriteframe: 1 frames, 0.5 s, loops 1, restore false",
        "unknown-frame: 1 frames, 0.5 s, loops 1, restore false", "no-format: none", "format-3: none",
        "restore: 2 frames, 1 s, loops 1, restore true", "none-found: 0 frames, 0 s, loops 1, restore false",
        "v1-no-properties: 2 frames, 1 s, loops 1, restore false", "v1-none-found: none"})
    EXPECT_NE(log.find(std::string(line) + "\n"), std::string::npos) << line << " in:\n" << log;
  EXPECT_NE(
      log.find("CCAnimationCache: \"res/sheets/no-format.plist\": unsupported animation format 0 (said once per file)"),
      std::string::npos)
      << log;
  // A frame the cache lacks is left out with a line for its list.
  for (const char* line :
       {"\"res/sheets/unknown-frame.plist\": 1 frame names a sprite frame the frame cache does not hold",
        "\"res/sheets/none-found.plist\": 2 frames name a sprite frame the frame cache does not hold",
        "\"res/sheets/v1-none-found.plist\": 2 frames name a sprite frame the frame cache does not hold"})
    EXPECT_EQ(occurrences(log, line), 1) << line << " in:\n" << log;
}

TEST(MapFontSheetFilesPage, ASheetWithoutFramesOrOfAnotherFormatPrintsThePagesLines) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"<key>frames</key>", "<key>frame</key>"},
                                 {"<key>format</key><integer>2</integer>", "<key>format</key><integer>4</integer>"}}) {
    PageGame game;
    writeHero(game);
    writeRunner(game, replaced(sheetFile(), from, to), animationFile(), sheetMain());
    game.run(1);
    // The two changes are told apart by the replacement text, which selects the console block that
    // belongs to it.
    expectInOrder(consoleLines(kSheets, to == "<key>frame</key>" ? "\"frames\" dictionary" : "of format 4"),
                  game.shownLog());
  }
}

// A sheet read all the same, with a line for each value it cannot use.
TEST(MapFontSheetFilesPage, ASheetWithValuesItCannotUsePrintsThePagesLines) {
  {
    PageGame game;
    writeHero(game);
    writeRunner(game,
                replaced(sheetFile(), "<key>format</key><integer>2</integer>", "<key>format</key><string>two</string>"),
                animationFile(), sheetMain());
    game.run(10);
    expectInOrder(consoleLines(kSheets, "\"two\""), game.shownLog());
    // The word "two" is no usable format number. The sheet is still read, but its frames come out
    // without a size, so the place where the runner stands stays black after the message.
    expectColour(game, 160, 284, kBlack, "the runner, 0 x 0");
  }
  PageGame game;
  writeHero(game);
  // Two different faults in one sheet. The first rectangle lacks its inner braces, and the second
  // reaches from 48 to 80 in an image 64 pixels wide. Each has its own line, and the sheet is read
  // once, so each line appears once.
  writeRunner(game,
              replaced(replaced(sheetFile(), "{{0,0},{32,32}}", "{0,0,32,32}"), "{{32,0},{32,32}}", "{{48,0},{32,32}}"),
              animationFile(), sheetMain());
  game.run(10);
  const std::vector<std::string> lines = consoleLines(kSheets, "{0,0,32,32}");
  ASSERT_EQ(lines.size(), 2u);
  expectInOrder(lines, game.shownLog());
  for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line), 1) << line;
}

TEST(MapFontSheetFilesPage, AWrongAnimationListPrintsThePagesLine) {
  PageGame game;
  writeHero(game);
  writeRunner(
      game, sheetFile(),
      replaced(animationFile(), "<key>format</key><integer>2</integer>", "<key>format</key><integer>3</integer>"),
      sheetMain());
  game.run(3);
  expectInOrder(consoleLines(kSheets, "unsupported animation format"), game.shownLog());

  // A frame the sheet lacks, in a list read twice: one line.
  PageGame unknown;
  writeHero(unknown);
  writeRunner(unknown, sheetFile(), replaced(animationFile(), "<string>run1.png</string>", "<string>walk.png</string>"),
              replaced(sheetMain(), "animations:addAnimationsWithFile(\"res/sheets/hero-animations.plist\")",
                       "animations:addAnimationsWithFile(\"res/sheets/hero-animations.plist\")\n"
                       "animations:addAnimationsWithFile(\"res/sheets/hero-animations.plist\")"));
  unknown.run(3);
  expectInOrder(consoleLines(kSheets, "walk.png"), unknown.shownLog());
  // One of the two frames is left out and the other keeps its half second, so the script reports 1
  // frame and 0.5 seconds. Reading the list twice neither doubles the frames nor repeats the
  // message.
  EXPECT_NE(unknown.shownLog().find("run: 1 frames, 0.5 s\n"), std::string::npos) << unknown.shownLog();
  EXPECT_EQ(occurrences(unknown.shownLog(), "does not hold"), 1) << unknown.shownLog();

  // "frames" as a dictionary, in a list read twice: "run" is left out, with one line.
  std::string keyed =
      replaced(replaced(animationFile(), "      <array>\n", "      <dict>\n"), "      </array>\n", "      </dict>\n");
  // Entries of a property list dictionary need a key each, so the two frames get the keys "a" and
  // "b" when the array around them becomes a dictionary. Only the kind of container is then wrong,
  // not the file's syntax.
  keyed = replaced(keyed, "        <dict>\n          <key>spriteframe</key><string>run1",
                   "        <key>a</key><dict>\n          <key>spriteframe</key><string>run1");
  keyed = replaced(keyed, "        <dict>\n          <key>spriteframe</key><string>run2",
                   "        <key>b</key><dict>\n          <key>spriteframe</key><string>run2");
  PageGame dictionary;
  writeHero(dictionary);
  // The list is read a second time before the lookup, and the result is printed before the page's
  // script goes on to use it, so the log shows nil whatever happens after that.
  writeRunner(dictionary, sheetFile(), keyed,
              replaced(sheetMain(), "local run = animations:animationByName(\"run\")",
                       "animations:addAnimationsWithFile(\"res/sheets/hero-animations.plist\")\n"
                       "local run = animations:animationByName(\"run\")\n"
                       "print(\"run is \" .. tostring(run))"));
  dictionary.run(3);
  expectInOrder(consoleLines(kSheets, "not an array"), dictionary.shownLog());
  EXPECT_EQ(occurrences(dictionary.shownLog(), "not an array"), 1) << dictionary.shownLog();
  EXPECT_NE(dictionary.shownLog().find("run is nil\n"), std::string::npos) << dictionary.shownLog();
}

// A misspelt key, in a list read twice: the walk lasts no time, and one line names the key meant.
TEST(MapFontSheetFilesPage, AMisspeltAnimationKeyPrintsThePagesLineOnce) {
  PageGame game;
  writeHero(game);
  writeRunner(game, sheetFile(), replaced(animationFile(), "<key>delayPerUnit</key>", "<key>delayPerUnits</key>"),
              replaced(sheetMain(), "local run = animations:animationByName(\"run\")",
                       "animations:addAnimationsWithFile(\"res/sheets/hero-animations.plist\")\n"
                       "local run = animations:animationByName(\"run\")"));
  game.run(3);
  const std::vector<std::string> lines = consoleLines(kSheets, "delayPerUnits");
  ASSERT_EQ(lines.size(), 1u);
  expectInOrder(lines, game.shownLog());
  EXPECT_EQ(occurrences(game.shownLog(), "delayPerUnits"), 1) << game.shownLog();
  // The misspelt key counts as a missing delay, so the animation keeps its 2 frames and lasts 2 *
  // 0 seconds.
  EXPECT_NE(game.shownLog().find("run: 2 frames, 0.0 s\n"), std::string::npos) << game.shownLog();
}

// The faults the page names in its prose print what it says.
TEST(MapFontSheetFilesPage, OtherSheetAndListFaultsPrintWhatThePageSays) {
  PageGame game;
  writeHero(game);
  // The frame is renamed as well, so that asking the cache for "other.png" can only be answered by
  // this sheet. The nil in the log then shows that none of its frames were added.
  game.write("res/sheets/format4.plist", replaced(replaced(sheetFile(), "<integer>2</integer>", "<integer>4</integer>"),
                                                  "<key>run1.png</key>", "<key>other.png</key>"));
  game.write("res/sheets/noframes.plist", replaced(sheetFile(), "<key>frames</key>", "<key>frame</key>"));
  game.write("res/sheets/garbage.plist", "not a property list");
  game.write("res/sheets/empty-list.plist", replaced(animationFile(), "<key>animations</key>", "<key>others</key>"));
  game.write("scripts/main.lua", R"(
    local frames = CCSpriteFrameCache:sharedSpriteFrameCache()
    frames:addSpriteFramesWithFile("res/sheets/absent.plist")
    frames:addSpriteFramesWithFile("res/sheets/garbage.plist")
    frames:addSpriteFramesWithFile("res/sheets/format4.plist")
    print("format 4 frame: " .. tostring(frames:spriteFrameByName("other.png")))
    -- Read once, as any sheet is: the second call says nothing.
    frames:addSpriteFramesWithFile("res/sheets/format4.plist")
    frames:addSpriteFramesWithFile("res/sheets/noframes.plist")
    frames:addSpriteFramesWithFile("res/sheets/noframes.plist")
    local animations = CCAnimationCache:sharedAnimationCache()
    animations:addAnimationsWithFile("res/sheets/empty-list.plist")
    animations:addAnimationsWithFile("res/sheets/absent-list.plist")
  )");
  game.run(1);
  const std::string log = game.shownLog();
  for (const char* line :
       {"property list \"res/sheets/absent.plist\" cannot be read: it is missing (looked for in ",
        "property list \"res/sheets/garbage.plist\" cannot be parsed",
        "CCSpriteFrameCache: the sprite sheet \"res/sheets/format4.plist\" is of format 4, which is not supported (0 "
        "to 3); no frames added",
        "format 4 frame: nil",
        "CCSpriteFrameCache: the sprite sheet \"res/sheets/noframes.plist\" has no \"frames\" dictionary; no frames "
        "added",
        "CCAnimationCache: \"res/sheets/empty-list.plist\": no \"animations\" dictionary",
        "property list \"res/sheets/absent-list.plist\" cannot be read: it is missing"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
  // Both the sheet of format 4 and the one without frames are asked for twice, which makes four
  // calls and two lines: one per sheet.
  EXPECT_EQ(occurrences(log, "no frames added"), 2) << log;
  // The page's prose has to contain the messages too. An ellipsis stands there for the path, and
  // one text holds a newline because the page wraps at that word, so wrapping the paragraph anew
  // means changing it here.
  for (const char* said :
       {"`CCAnimationCache: \"…\": no \"animations\" dictionary`",
        "`property list \"…\" cannot be read: it is missing`", "`property list \"…\"\ncannot be read` and why"})
    EXPECT_NE(pageText().find(said), std::string::npos) << said;
}

// ---- Tile maps

std::string mapFile() { return blockOf(kMaps, "xml", "<map version"); }
std::string mapMain() { return blockOf(kMaps, "lua", "CCTMXTiledMap:create"); }

// The cells of the example: two stones in row 1 and a row of ground at the bottom.
const std::vector<std::uint32_t> kCells = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};

void writeTiles(PageGame& game, const std::string& name = "res/maps/tiles.png") {
  // Four tiles of 32 pixels side by side, told apart by a whole-number division: x 70 gives 70 /
  // 32 = 2, the stone. Cell numbers begin at 1 and 0 means empty, so the stone at index 2 is
  // number 3 in the map.
  game.image(name, 128, 32, [](int x, int) {
    const Colour tiles[] = {kGround, kGrass, kStone, kCoin};
    return tiles[x / 32];
  });
}

// Takes three bytes at a time as one 24-bit number and writes it as four characters of 6 bits.
// Missing bytes at the end count as 0 and their characters become "=": the single byte 3 gives the
// values 0 and 48, so "Aw==".
std::string base64(const std::string& bytes) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The conversion to unsigned char comes first. A byte of 128 or more, such as the top byte of
    // a turned cell, could be a negative char, and its sign bits would spill over the whole group.
    std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// Each cell becomes four bytes with the lowest first, whatever the byte order of the machine: 3
// becomes 3, 0, 0, 0. The 32 cells of the example give 128 bytes, the length that the short data
// of a later test falls below.
std::string cellBytes(const std::vector<std::uint32_t>& cells) {
  std::string bytes;
  for (std::uint32_t gid : cells)
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(gid >> shift);
  return bytes;
}

// gzip (windowBits 31) or zlib (15) packing.
std::string packed(const std::string& bytes, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is large enough for the whole packed result, so one call with Z_FINISH is enough and
  // has to report the end of the stream. The string is then cut to the number of bytes actually
  // written.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  // The cast is needed because zlib's input pointer is not const by default. The bytes are only
  // read.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The example's data element, as the page writes it.
std::string dataElement(const std::string& map) {
  // Takes the element with its two spaces of indentation and its final newline; the 8 is the
  // length of the closing tag with that newline. The result occurs word for word in the map, so a
  // test can exchange it by plain text replacement.
  const size_t from = map.find("  <data");
  const size_t to = map.find("</data>\n");
  if (from == std::string::npos || to == std::string::npos) {
    ADD_FAILURE() << "no data element in\n" << map;
    return "";
  }
  return map.substr(from, to + 8 - from);
}

// Lua that prints the layer's cells, row by row.
const char* const kPrintCells = R"(
  local map = CCTMXTiledMap:create("res/maps/level1.tmx")
  local layer = map and map:layerNamed("ground")
  if not layer then print("cells: none") return end
  local size = layer:getLayerSize()
  local cells = {}
  for y = 0, size.height - 1 do
    for x = 0, size.width - 1 do cells[#cells + 1] = layer:tileGIDAt(ccp(x, y)) end
  end
  print("cells: " .. table.concat(cells, ","))
)";

// Writes the cells as the Lua script above prints them, separated by commas without spaces, so
// that the two can be compared as one line.
std::string cellsText(const std::vector<std::uint32_t>& cells) {
  std::string text = "cells: ";
  for (size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(cells[i]);
  return text;
}

TEST(MapFontSheetFilesPage, TheMapExampleDrawsTheLevelAndPlacesTheObjectsAsThePageSays) {
  PageGame game;
  writeTiles(game);
  game.write("res/maps/level1.tmx", mapFile());
  game.write("scripts/main.lua", mapMain());
  EXPECT_EQ(game.run(3).status, 0);
  const std::string log = game.shownLog();
  expectAbsent(log, kTroubles);
  expectInOrder(consoleLines(kMaps, "music: level1.ogg"), log);

  for (double x : {16.0, 112.0, 240.0}) expectColour(game, x, 16, kGround, "the bottom row");
  // Rows count from the top and the screen from the bottom. Of the 4 rows, two lie below row 1, so
  // cell (5, 1) covers x 160 to 192 and y 64 to 96, and its middle is (176, 80).
  expectColour(game, 176, 80, kStone, "the stone in cell (5, 1)");
  expectColour(game, 208, 80, kStone, "the stone in cell (6, 1)");
  expectColour(game, 16, 48, kCoin, "the coin tile set in cell (0, 2)");
  // The player's box: x 32 to 64, y 32 to 64, where the editor's y 64 to 96 from the top puts it.
  for (auto [x, y] : {std::pair{34.0, 34.0}, {62.0, 62.0}, {48.0, 48.0}}) expectColour(game, x, y, kWhite, "the box");
  for (auto [x, y] : {std::pair{66.0, 48.0}, {48.0, 66.0}, {112.0, 48.0}})
    expectColour(game, x, y, kBlack, "beside the box");
  expectColour(game, 30, 48, kCoin, "the coin tile left of the box");
  expectColour(game, 48, 30, kGround, "the ground under the box");
  // The map is 8 cells of 32 points wide and ends at 256, so 260 is the black background beside
  // it.
  expectColour(game, 260, 16, kBlack, "right of the map");
}

// The object keys are the page's table; the offset and fractions are read as it says.
TEST(MapFontSheetFilesPage, ObjectKeysAreThePagesTable) {
  std::set<std::string> tableKeys;
  for (const auto& row : tableRows(kMaps, "key | what it holds"))
    for (const std::string& key : backticked(row[0])) tableKeys.insert(key);
  // The number of keys is fixed here as well, so that a row lost from the table is reported as
  // such and not only as a difference in the printed keys.
  ASSERT_EQ(tableKeys.size(), 7u);

  PageGame game;
  writeTiles(game);
  std::string map = mapFile();
  // Three changes to the page's map at once: the object group is moved by one cell in both
  // directions, one x gets a fraction, and the player gets an outline. The script then lists what
  // each object holds.
  map = replaced(map, "<objectgroup name=\"things\">", "<objectgroup name=\"things\" x=\"1\" y=\"1\">");
  map = replaced(map, "x=\"176\"", "x=\"176.9\"");
  map = replaced(map, "<object name=\"player\" type=\"hero\" x=\"32\" y=\"64\" width=\"32\" height=\"32\"/>",
                 "<object name=\"player\" type=\"hero\" x=\"32\" y=\"64\" width=\"32\" height=\"32\">\n"
                 "<polygon points=\"0,0 32,0 32,-16\"/>\n</object>");
  game.write("res/maps/level1.tmx", map);
  game.write("scripts/main.lua", R"(
    local map = CCTMXTiledMap:create("res/maps/level1.tmx")
    local objects = map:objectGroupNamed("things"):getObjects()
    for i = 0, objects:count() - 1 do
      local object = objects:objectAtIndex(i)
      local keys = {}
      local all = object:allKeys()
      for k = 0, all:count() - 1 do keys[#keys + 1] = all:objectAtIndex(k):getCString() end
      table.sort(keys)
      print(object:valueForKey("name"):getCString() .. " keys: " .. table.concat(keys, " "))
      print(string.format("%s at %d, %d", object:valueForKey("name"):getCString(),
        object:valueForKey("x"):intValue(), object:valueForKey("y"):intValue()))
      local points = object:objectForKey("points")
      if points then
        local text = {}
        for p = 0, points:count() - 1 do
          local point = points:objectAtIndex(p)
          text[#text + 1] = point:valueForKey("x"):getCString() .. "," .. point:valueForKey("y"):getCString()
        end
        print("points: " .. table.concat(text, " "))
      end
    end
  )");
  game.run(1);
  const std::string log = game.shownLog();
  // A set gives its keys in sorted order, and the script sorts the keys it found, so both sides
  // can be joined and compared as one line.
  auto keysText = [](std::set<std::string> keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
    return text;
  };
  std::set<std::string> polygon = tableKeys;
  polygon.insert("points");
  std::set<std::string> coin = tableKeys;
  coin.insert("value");
  // The player's x is 32 + 32 = 64. Its y is the map's height less the object's y, its height and
  // the offset: 128 - 64 - 32 - 32 = 0. The coin's x of 176.9 loses its fraction and gives 176 +
  // 32 = 208. The outline's points are moved by the offset too, 0,0 to 32,32.
  expectInOrder({"player keys: " + keysText(polygon),
                 // A group offset of one cell: 32 pixels right and 32 down.
                 "player at 64, 0", "points: 32,32 64,32 64,16", "coin keys: " + keysText(coin), "coin at 208, 64"},
                log);
}

TEST(MapFontSheetFilesPage, CellDataReadsAsThePageSays) {
  const std::string map = mapFile();
  const std::string data = dataElement(map);
  const std::string bytes = cellBytes(kCells);
  // Each entry is one way to write the cells. "plain" has a line break inside its text, "turned"
  // has the highest bit set in its first cell, "short" holds 64 of the 128 bytes, "tiles" has no
  // encoding, and "empty" has only zeros.
  const std::map<std::string, std::string> datas = {
      {"zlib", data},
      {"plain", "  <data encoding=\"base64\">\n" + base64(bytes).insert(40, "\n   ") + "\n  </data>\n"},
      {"gzip", "  <data encoding=\"base64\" compression=\"gzip\">" + base64(packed(bytes, 31)) + "</data>\n"},
      {"turned", "  <data encoding=\"base64\">" +
                     base64(cellBytes({0x80000003u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0,           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) +
                     "</data>\n"},
      {"short", "  <data encoding=\"base64\">" + base64(bytes.substr(0, 64)) + "</data>\n"},
      {"tiles", "  <data>\n   <tile gid=\"1\"/>\n  </data>\n"},
      {"empty", "  <data encoding=\"base64\">" + base64(std::string(128, '\0')) + "</data>\n"},
  };
  std::map<std::string, std::string> logs;
  for (const auto& [name, element] : datas) {
    // The cell script reads one fixed path, so each form of the data gets its own game. The logs
    // are kept by name and compared after the loop.
    PageGame game;
    writeTiles(game);
    game.write("res/maps/level1.tmx", replaced(map, data, element));
    game.write("scripts/main.lua", kPrintCells);
    game.run(1);
    logs[name] = game.shownLog();
  }
  for (const char* name : {"zlib", "plain", "gzip"}) {
    EXPECT_NE(logs[name].find(cellsText(kCells) + "\n"), std::string::npos) << name << ":\n" << logs[name];
    expectAbsent(logs[name], {"CCTMX"});
  }
  // The turning bits are not part of the gid.
  EXPECT_NE(logs["turned"].find("cells: 3,0,0"), std::string::npos) << logs["turned"];
  // Data of the wrong length gives no layer at all, not a layer that is half filled: the 64 bytes
  // would be enough for 16 of the 32 cells.
  EXPECT_NE(logs["short"].find("cells: none"), std::string::npos) << logs["short"];
  EXPECT_NE(logs["short"].find("64 bytes of tile data for 32 cells"), std::string::npos) << logs["short"];
  EXPECT_NE(logs["tiles"].find("cells: none"), std::string::npos) << logs["tiles"];
  EXPECT_NE(logs["tiles"].find("data encoding \"\" is not read (only base64)"), std::string::npos) << logs["tiles"];
  // A layer whose cells are all 0 is not built either, so the script gets nil, and the log names
  // the layer to say so.
  EXPECT_NE(logs["empty"].find("cells: none"), std::string::npos) << logs["empty"];
  EXPECT_NE(logs["empty"].find("layer \"ground\""), std::string::npos) << logs["empty"];
}

// Two faults in one map: an orientation that is not supported and cells written as numbers with
// commas. The page shows the lines of both in one console block, so they have to appear in that
// order.
TEST(MapFontSheetFilesPage, AWrongMapPrintsThePagesLines) {
  const std::string map = mapFile();
  std::string csv;
  for (size_t i = 0; i < kCells.size(); ++i) csv += (i == 0 ? "" : ",") + std::to_string(kCells[i]);
  PageGame game;
  writeTiles(game);
  game.write("res/maps/level1.tmx", replaced(replaced(map, "orientation=\"orthogonal\"", "orientation=\"staggered\""),
                                             dataElement(map), "  <data encoding=\"csv\">\n" + csv + "\n  </data>\n"));
  game.write("scripts/main.lua", mapMain() + "\nprint('unreached')");
  game.run(1);
  const std::string log = game.shownLog();
  expectInOrder(consoleLines(kMaps, "staggered"), log);
  EXPECT_NE(log.find("LUA ERROR"), std::string::npos) << "layerNamed gives nil\n" << log;
}

// The table's worked cell of each orientation, and its number.
TEST(MapFontSheetFilesPage, OrientationsPlaceCellsAsTheTableSays) {
  // Column 0 names the orientation, column 1 its number and column 3 the place of cell (1, 0),
  // written as the script prints it. The expected line is put together from these cells, so the
  // page's spelling of the pair has to match the script's format.
  const auto rows = tableRows(kMaps, "`orientation`");
  ASSERT_EQ(rows.size(), 3u);
  PageGame game;
  writeTiles(game);
  std::string main;
  for (const auto& row : rows) {
    const std::string name = backticked(row[0]).at(0);
    game.write("res/maps/" + name + ".tmx", replaced(mapFile(), "\"orthogonal\"", "\"" + name + "\""));
    main += "do local map = CCTMXTiledMap:create('res/maps/" + name + ".tmx') " +
            "local p = map:layerNamed('ground'):positionAt(ccp(1, 0)) " +
            "local o = map:objectGroupNamed('things'):objectNamed('player') " + "print(string.format('" + name +
            " %d (%g, %g) %d, %d', map:getMapOrientation(), p.x, p.y, " +
            "o:valueForKey('x'):intValue(), o:valueForKey('y'):intValue())) end\n";
  }
  game.write("scripts/main.lua", main);
  game.run(1);
  const std::string log = game.shownLog();
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 4u);
    // Objects follow one rule whatever the orientation.
    const std::string expected = backticked(row[0]).at(0) + " " + row[1] + " " + row[3] + " 32, 32\n";
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "in:\n" << log;
  }
}

// Moves the page's tileset out of the map into a file and expects the same console lines and the
// same stone as with the inline tileset, once with the file beside the map and once in a folder
// below it.
TEST(MapFontSheetFilesPage, ATilesetFileReadsAsTheInlineTileset) {
  const std::string map = mapFile();
  const size_t from = map.find(" <tileset ");
  const size_t to = map.find("</tileset>\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string reference = blockOf(kMaps, "xml", "source=\"tiles.tsx\"");
  const std::string tileset = blockOf(kMaps, "xml", "<tileset name=\"tiles\"");
  for (const std::string folder : {"", "sets/"}) {
    PageGame game;
    writeTiles(game);
    // The inline tileset is cut out with its closing tag and newline, 11 characters, and the
    // page's one-line reference takes its place. The folder is written into that reference, so map
    // and file agree on the path.
    game.write("res/maps/level1.tmx", map.substr(0, from) + " " +
                                          replaced(reference, "tiles.tsx", folder + "tiles.tsx") + map.substr(to + 11));
    // The image is named from the map's folder, wherever the file is.
    game.write("res/maps/" + folder + "tiles.tsx", tileset);
    game.write("scripts/main.lua", mapMain());
    EXPECT_EQ(game.run(3).status, 0);
    expectAbsent(game.shownLog(), kTroubles);
    expectInOrder(consoleLines(kMaps, "music: level1.ogg"), game.shownLog());
    expectColour(game, 176, 80, kStone, "the stone in cell (5, 1)");
  }
}

TEST(MapFontSheetFilesPage, PropertiesBelongWhereThePageSays) {
  PageGame game;
  writeTiles(game);
  std::string map = mapFile();
  // In a tileset outside its tiles: the map's.
  map = replaced(map, "  <tile id=\"2\">",
                 "  <properties><property name=\"set\" value=\"map\"/></properties>\n  <tile id=\"2\">");
  // After the group's objects: the group's.
  map = replaced(map, " </objectgroup>",
                 "  <properties><property name=\"late\" value=\"group\"/></properties>\n"
                 " </objectgroup>");
  game.write("res/maps/level1.tmx", map);
  game.write("scripts/main.lua", R"(
    local map = CCTMXTiledMap:create("res/maps/level1.tmx")
    local things = map:objectGroupNamed("things")
    print("set: " .. map:propertyNamed("set"):getCString())
    print("late: " .. things:propertyNamed("late"):getCString())
    print("gid 1: " .. tostring(map:propertiesForGID(1)))
    print("map keys: " .. map:getProperties():count() .. ", group keys: " .. things:getProperties():count())
  )");
  game.run(1);
  // The map has one property of its own and gets "set" from the tileset, which makes 2, and the
  // group has one and gets "late". Tile 1 has no properties, so the lookup by its number gives nil
  // and does not fall back on the tileset's.
  expectInOrder({"set: map", "late: group", "gid 1: nil", "map keys: 2, group keys: 2"}, game.shownLog());
}

TEST(MapFontSheetFilesPage, AGidOutsideTheLayersTilesetIsSetWithThePagesLine) {
  PageGame game;
  writeTiles(game);
  game.write("res/maps/level1.tmx", mapFile());
  // The tileset has 4 tiles, so 9 belongs to none of them. The number is set and read back all the
  // same, and the script runs to its end: the page promises a message here, not an error.
  game.write("scripts/main.lua", replaced(mapMain(), "ground:setTileGID(4, ccp(0, 2))",
                                          "ground:setTileGID(9, ccp(0, 2)) "
                                          "print('cell (0, 2): ' .. ground:tileGIDAt(ccp(0, 2)))"));
  EXPECT_EQ(game.run(1).status, 0);
  const std::string log = game.shownLog();
  expectInOrder(consoleLines(kMaps, "setTileGID"), log);
  EXPECT_NE(log.find("cell (0, 2): 9\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// A map without its sizes, a cell past its layer's tileset and a tileset file
// naming another print the page's lines, and a correct map none of them.
TEST(MapFontSheetFilesPage, AMapThatCannotPlaceItsTilesPrintsThePagesLines) {
  const std::string map = mapFile();
  {
    PageGame game;
    writeTiles(game);
    game.write("res/maps/level1.tmx",
               replaced(replaced(map, " tilewidth=\"32\"", ""), " height=\"4\"", " height=\"four\""));
    game.write("scripts/main.lua", kPrintCells);
    game.run(1);
    expectInOrder(consoleLines(kMaps, "\"four\""), game.shownLog());
  }
  {
    std::vector<std::uint32_t> cells = kCells;
    // The cells are stored row by row, 8 to a row, so column 0 of row 2 is index 0 + 8 * 2 = 16.
    // It is an empty cell in the example, and now holds a number beyond the 4 tiles.
    cells[0 + 8 * 2] = 9;
    PageGame game;
    writeTiles(game);
    game.write("res/maps/level1.tmx", replaced(map, dataElement(map),
                                               "  <data encoding=\"base64\" compression=\"zlib\">" +
                                                   base64(packed(cellBytes(cells), 15)) + "</data>\n"));
    // Read twice: one line, once per map in a run.
    game.write("scripts/main.lua", std::string(kPrintCells) + kPrintCells);
    game.run(1);
    const std::vector<std::string> lines = consoleLines(kMaps, "gid 9 at (0, 2))");
    expectInOrder(lines, game.shownLog());
    EXPECT_EQ(occurrences(game.shownLog(), lines.at(0)), 1) << game.shownLog();
    EXPECT_EQ(occurrences(game.shownLog(), cellsText(cells) + "\n"), 2) << game.shownLog();
  }
  const size_t from = map.find(" <tileset ");
  const size_t to = map.find("</tileset>\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  PageGame game;
  writeTiles(game);
  game.write("res/maps/level1.tmx",
             map.substr(0, from) + " " + blockOf(kMaps, "xml", "source=\"tiles.tsx\"") + map.substr(to + 11));
  // The tileset file now names a further file instead of standing for itself. The reader does not
  // follow the second step: the map ends up with 0 tilesets, and so its layer cannot be built.
  game.write("res/maps/tiles.tsx", replaced(blockOf(kMaps, "xml", "<tileset name=\"tiles\""), "<tileset name=\"tiles\"",
                                            "<tileset name=\"tiles\" source=\"more.tsx\""));
  game.write("scripts/main.lua",
             "print('tilesets: ' .. CCTMXMapInfo:formatWithTMXFile('res/maps/level1.tmx'):getTilesets():count())" +
                 std::string(kPrintCells));
  game.run(1);
  expectInOrder(consoleLines(kMaps, "more.tsx"), game.shownLog());
  expectInOrder({"tilesets: 0", "cells: none"}, game.shownLog());
}

// A tileset without its tile width, an object attribute spelt in another
// case and a polyline print the page's lines, each once per map in a run.
TEST(MapFontSheetFilesPage, ATilesetOrObjectsTheReaderCannotUsePrintThePagesLines) {
  const std::string map = mapFile();
  {
    PageGame game;
    writeTiles(game);
    game.write("res/maps/level1.tmx", replaced(map, "name=\"tiles\" tilewidth=\"32\"", "name=\"tiles\""));
    game.write("scripts/main.lua", kPrintCells);
    game.run(1);
    const std::vector<std::string> lines = consoleLines(kMaps, "tileset \"tiles\": \"tilewidth\"");
    expectInOrder(lines, game.shownLog());
    EXPECT_NE(game.shownLog().find("cells: none\n"), std::string::npos) << game.shownLog();
  }
  PageGame game;
  writeTiles(game);
  // The first change spells an attribute with a capital letter, and the second puts a polyline
  // into the other object. They lead to two separate lines, and the map's tiles are not touched by
  // either.
  game.write("res/maps/level1.tmx", replaced(replaced(map, "<object name=\"player\"", "<object Name=\"player\""),
                                             "width=\"16\" height=\"16\">\n",
                                             "width=\"16\" height=\"16\">\n   <polyline points=\"0,0 16,0\"/>\n"));
  game.write("scripts/main.lua", std::string(kPrintCells) + R"(
    local coin = CCTMXTiledMap:create("res/maps/level1.tmx"):objectGroupNamed("things"):objectNamed("coin")
    print("coin points: " .. tostring(coin:objectForKey("points")))
  )");
  game.run(1);
  const std::vector<std::string> lines = consoleLines(kMaps, "<polyline>");
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line + "\n"), 1) << game.shownLog();
  // The complaints come while the map is read, so they stand before the cells that the script
  // prints afterwards. The script reads the map a second time for the coin, which adds no further
  // line, and the polyline leaves no points behind.
  expectInOrder({lines[0], lines[1], cellsText(kCells), "coin points: nil"}, game.shownLog());
}

TEST(MapFontSheetFilesPage, OtherMapFaultsPrintWhatThePageSays) {
  PageGame game;
  writeTiles(game);
  // Three maps that fail at different steps: one is read but lacks its tile image, one is not
  // well-formed XML, and one does not exist. The script prints what it got for each, which is nil
  // in all three cases.
  game.write("res/maps/level1.tmx", replaced(mapFile(), "source=\"tiles.png\"", "source=\"tile.png\""));
  game.write("res/maps/broken.tmx", "<map version=\"1.0\"><layer></map>");
  game.write("scripts/main.lua", R"(
    local map = CCTMXTiledMap:create("res/maps/level1.tmx")
    print("ground: " .. tostring(map:layerNamed("ground")))
    print("broken: " .. tostring(CCTMXTiledMap:create("res/maps/broken.tmx")))
    print("absent: " .. tostring(CCTMXTiledMap:create("res/maps/absent.tmx")))
  )");
  game.run(1);
  const std::string log = game.shownLog();
  // The map's one line for the missing image, however many layers draw from
  // it, and layerNamed's saying why it gives nil.
  const std::string image = "res/maps/tile.png\" of tileset \"tiles\" cannot be read:";
  EXPECT_EQ(occurrences(log, "CCTMXTiledMap: map \"res/maps/level1.tmx\": image \"/home/me/game/" + image +
                                 " it is missing, so layer \"ground\" is not built\n"),
            1)
      << log;
  EXPECT_NE(pageText().find("`CCTMXTiledMap: map \"res/maps/level1.tmx\": image \"…/" + image +
                            "\nit is missing, so layer \"ground\" is not built`"),
            std::string::npos);
  EXPECT_EQ(occurrences(log,
                        "CCTMXTiledMap: map \"res/maps/level1.tmx\" has a layer named \"ground\", but it was "
                        "not built, as its image \"/home/me/game/" +
                            image + " it is missing; layerNamed answers nil (called from ./main.lua:3)\n"),
            1)
      << log;
  EXPECT_NE(log.find("ground: nil\n"), std::string::npos) << log;
  // A map that cannot be read is one line naming it and saying why.
  for (const std::string line : {"XML file \"res/maps/broken.tmx\" not parsed: ",
                                 "XML file \"res/maps/absent.tmx\" cannot be read: it is missing (looked for in "}) {
    EXPECT_EQ(occurrences(log, line), 1) << line << log;
  }
  EXPECT_NE(pageText().find("`XML file \"res/maps/level1.tmx\" cannot be read: it is missing`"), std::string::npos);
  for (const std::string name : {"broken", "absent"}) EXPECT_NE(log.find(name + ": nil\n"), std::string::npos) << log;
}

// ---- Scene files from editors

// A builder scene file that is none or is cut short, a binary file cut short
// or holding JSON, and createAction of an interface file print the page's
// lines, the last once for two calls; a file read as its kind prints none.
TEST(MapFontSheetFilesPage, EditorFilesTheReadersCannotFollowPrintThePagesLines) {
  // The interface file is taken from the other page, so that this test uses the very file which
  // that page shows. It is written twice, once under a binary file's name, where it must be
  // refused, and once under its own, where it must load.
  std::string menu;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE"))))
    if (block.info == "json" && block.text.find("\"widgetTree\"") != std::string::npos) menu = block.text;
  ASSERT_FALSE(menu.empty()) << "the interface-file page shows no file";
  PageGame game;
  game.write("res/ui/title.ccbi", "{\"not\": \"a scene\"}\n");
  game.write("res/ui/tiny.ccbi", "ib");
  // The version text has 7 characters and the zeros add 33, so the file is 40 bytes long and ends
  // before its header of 88 bytes is complete.
  game.write("res/scenes/level.csb", "1.6.0.0" + std::string(33, '\0'));
  game.write("res/ui/menu.csb", menu);
  game.write("res/ui/menu.json", menu);
  game.write("scripts/main.lua", R"(
    local proxy = CCBProxy:create()
    for _, name in ipairs({"res/ui/title.ccbi", "res/ui/tiny"}) do
      print(name .. ": " .. tostring(proxy:readCCBFromFile(name, proxy:createCCBReader(), true)))
    end
    print("level: " .. tostring(SceneReader:sharedSceneReader():createNodeWithSceneFile("res/scenes/level.csb")))
    print("menu.csb: " .. tostring(GUIReader:shareReader():widgetFromBinaryFile("res/ui/menu.csb")))
    print("menu.json: " .. tostring(GUIReader:shareReader():widgetFromJsonFile("res/ui/menu.json") ~= nil))
    for i = 1, 2 do
      local action = ActionTimelineCache:getInstance():createAction("res/ui/menu.json")
      print("action: " .. tostring(action ~= nil))
    end
  )");
  EXPECT_EQ(game.run(1).status, 0);
  const std::string log = game.shownLog();
  for (const char* holding : {"'ibcc'", "88-byte header", "no \"action\""}) {
    const std::vector<std::string> lines = consoleLines(kScenes, holding);
    expectInOrder(lines, log);
    for (const std::string& line : lines) EXPECT_EQ(occurrences(log, line + "\n"), 1) << line << "\nin:\n" << log;
  }
  expectInOrder({"res/ui/title.ccbi: nil", "res/ui/tiny: nil", "level: nil", "menu.csb: nil", "menu.json: true",
                 "action: true", "action: true"},
                log);
  // The interface file is read correctly once, as .json, so none of its reader's complaints may
  // appear, and the damaged binary files must be refused before their contents are unpacked.
  expectAbsent(log, {"LUA ERROR", "Interface file", "inflate limit"});
}

// ---- Every section

// The links of the four sections reach headings of the reference and of this page.
TEST(MapFontSheetFilesPage, LinksReachTheirHeadings) {
  // Builds the anchor a heading gets: letters in lower case, digits, underscores and hyphens kept,
  // spaces turned into hyphens, and other characters dropped. "## Tile maps" gives "tile-maps".
  // Headings of the same text share one entry in the set.
  auto anchorsOf = [](const std::string& markdown) {
    std::set<std::string> anchors;
    for (const std::string& line : linesOf(markdown)) {
      if (line.rfind("#", 0) != 0) continue;
      std::string anchor;
      for (char c : line.substr(line.find(' ') + 1)) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
          anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == ' ') {
          anchor += '-';
        }
      }
      anchors.insert(anchor);
    }
    return anchors;
  };
  const std::set<std::string> page = anchorsOf(pageText());
  const std::set<std::string> reference = anchorsOf(readText(fromEnvironment("VARNOWE_LUA_API_DOC")));
  // The first group is the file name and may be absent, which gives an empty string for a link
  // within the page. The second group is the anchor. Links without an anchor, such as those to a
  // whole page, are not matched.
  const std::regex link(R"(\]\(([a-z-]*\.md)?#([^)]+)\))");
  const std::set<std::string> mine = {kFonts, kSheets, kMaps, kScenes};
  std::string section;
  int links = 0;
  for (const std::string& line : linesOf(pageText())) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    // Only links inside the four sections are checked, but their targets may lie under any heading
    // of the page, which is why the anchors were gathered from the whole text beforehand.
    if (mine.count(section) == 0) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string file = (*it)[1], anchor = (*it)[2];
      const std::set<std::string>& anchors = file.empty() ? page : reference;
      EXPECT_TRUE(file.empty() || file == "lua-api.md") << line;
      EXPECT_EQ(anchors.count(anchor), 1u) << file << "#" << anchor;
      ++links;
    }
  }
  // Guards against a pattern or a section name that no longer matches, in which case the loop
  // would check nothing and the test would still pass.
  EXPECT_GE(links, 10);
}

}  // namespace
}  // namespace cocos2d::testing
