// The interface-files page as an author follows it: its file and main.lua run
// by the player draw and take a tap as the page says, its defaults draw what it
// says they draw, and its mistakes print the lines it shows; its node-timeline
// file and main.lua play and hear the events it shows.

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// The button image the page asks for: any PNG, here of one colour, large
// enough that its sides show beside the title.
constexpr Colour kButton{220, 120, 40};
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 60;

struct Example {
  std::string file;  // the JSON block that holds a widget tree
  std::string main;  // the Lua block that reads it
};

Example pageExample() {
  Example example;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")))) {
    if (block.info == "json" && block.text.find("\"widgetTree\"") != std::string::npos) example.file = block.text;
    if (block.info == "lua" && block.text.find("widgetFromJsonFile") != std::string::npos) example.main = block.text;
  }
  EXPECT_FALSE(example.file.empty()) << "the page shows no interface file";
  EXPECT_FALSE(example.main.empty()) << "the page shows no main.lua";
  return example;
}

// The console lines the page shows in a section, of the blocks that hold a text.
std::vector<std::string> consoleLinesOf(const std::string& section, const std::string& holding = "") {
  std::vector<std::string> lines;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")))) {
    if (block.info != "console" || block.section != section) continue;
    if (block.text.find(holding) == std::string::npos) continue;
    std::istringstream text(block.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << "no console block under " << section;
  return lines;
}

// The example file with a change made to its parsed tree.
template <typename Change>
std::string changedFile(const std::string& file, Change change) {
  rapidjson::Document document;
  document.Parse(file.c_str());
  EXPECT_FALSE(document.HasParseError()) << file;
  if (document.HasParseError()) return file;
  change(document);
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return buffer.GetString();
}

rapidjson::Value& widgetNamed(rapidjson::Document& document, const char* name) {
  rapidjson::Value& root = document["widgetTree"];
  if (root["options"]["name"] == name) return root;
  for (auto& child : root["children"].GetArray())
    if (child["options"]["name"] == name) return child;
  ADD_FAILURE() << "the page's example has no widget named " << name;
  return root;
}

// A game folder as the page lays it out, run by the player from its scripts
// folder with the game's folder as the root.
class PageGame : public GameFolder {
 public:
  PageGame(const std::string& file, const std::string& main) {
    write("scripts/main.lua", main);
    write("res/ui/menu.json", file);
    image("res/ui/button.png", kButtonWidth, kButtonHeight, [](int, int) { return kButton; });
  }
};

void expectLines(const std::vector<std::string>& lines, const std::string& log) {
  for (const std::string& line : lines) EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\nin:\n" << log;
}

// The page's lines are in the log in the page's order, one right after the other.
void expectLinesInOrder(const std::vector<std::string>& lines, const std::string& log) {
  std::string together;
  for (const std::string& line : lines) together += line + "\n";
  EXPECT_NE(log.find(together), std::string::npos) << "the page shows:\n" << together << "the log holds:\n" << log;
}

// The screen is 320 x 568 points at 2 pixels a point: the button's centre,
// (160, 284) in the file, is at view pixel (320, 568), the label's (160, 380)
// at (320, 376).
TEST(InterfaceFilesPage, ExampleDrawsThePanelButtonAndLabelAndATapReachesTheButton) {
  const Example example = pageExample();
  PageGame game(example.file, example.main);
  const PlayerRun run = game.run(12, "4 began 1 320 568\n8 ended 1 320 568\n");
  EXPECT_EQ(run.status, 0) << run.log;
  for (const char* trouble : {"LUA ERROR", "Interface file", "design size", "cannot read", "is not installed",
                              "will hear no touches", "leaves the resource folders"})
    EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
  EXPECT_NE(run.log.find("start tapped"), std::string::npos) << run.log;

  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->getWidth(), 640);
  ASSERT_EQ(shot->getHeight(), 1136);
  for (auto [x, y] : {std::pair{10, 10}, {630, 1126}, {320, 900}, {40, 568}})
    expectNear(colourAt(shot, x, y), {30, 40, 80}, "the panel at " + std::to_string(x) + "," + std::to_string(y));
  for (auto [x, y] : {std::pair{320 - kButtonWidth + 20, 568}, {320 + kButtonWidth - 20, 568}, {320, 568 - 50}})
    expectNear(colourAt(shot, x, y), kButton, "the button at " + std::to_string(x) + "," + std::to_string(y));
  int text = 0;
  for (int y = 346; y < 406; ++y)
    for (int x = 200; x < 440; ++x) {
      const Colour c = colourAt(shot, x, y);
      text += c.r > 200 && c.g > 200 && c.b > 200;
    }
  EXPECT_GT(text, 100) << "the label's white text";
}

// Without its colour keys the panel draws its default solid colour at opacity
// 100 over the black screen.
TEST(InterfaceFilesPage, APanelWithoutColourKeysVeilsTheScreenAsThePageSays) {
  const Example example = pageExample();
  PageGame game(
      changedFile(example.file,
                  [](rapidjson::Document& document) {
                    rapidjson::Value& options = widgetNamed(document, "root")["options"];
                    for (const char* key : {"colorType", "bgColorR", "bgColorG", "bgColorB", "bgColorOpacity"})
                      EXPECT_TRUE(options.RemoveMember(key)) << key;
                  }),
      example.main);
  EXPECT_EQ(game.run(3).status, 0);
  CCImage* shot = game.screenshot();
  ASSERT_NE(shot, nullptr);
  expectNear(colourAt(shot, 10, 10), {59, 78, 100}, "the default panel over black");
}

TEST(InterfaceFilesPage, MistakesInTheFilePrintThePagesLines) {
  const Example example = pageExample();
  PageGame game(changedFile(example.file,
                            [](rapidjson::Document& document) {
                              auto& allocator = document.GetAllocator();
                              widgetNamed(document, "start")["classname"] = "Buton";
                              rapidjson::Value& label = widgetNamed(document, "status");
                              for (const char* key : {"x", "y"}) {
                                rapidjson::Value value(label["options"][key], allocator);
                                label["options"].RemoveMember(key);
                                label.AddMember(rapidjson::StringRef(key), value, allocator);
                              }
                              EXPECT_TRUE(document.RemoveMember("designWidth"));
                            }),
                example.main);
  game.run(3);
  expectLinesInOrder(consoleLinesOf("When the reader cannot follow the file", "Buton"), game.shownLog());

  PageGame misnamed(replaced(example.file, "\"button.png\"", "\"buton.png\""), example.main);
  misnamed.run(3);
  expectLines(consoleLinesOf("Where names are looked for", "buton.png"), misnamed.shownLog());
}

// A name a script gives a widget is the game's, not the interface file's: the
// page's line puts the image on the button; the name alone, as the file would
// name it, finds nothing, which the page's line says, and the button keeps its
// image.
TEST(InterfaceFilesPage, AWidgetsImageFromAScriptIsNamedFromTheGamesFolder) {
  const Example example = pageExample();
  const std::string line = blockHolding(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")),
                                        "Where names are looked for", "lua", "loadTextureNormal");
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  EXPECT_NE(reference.find("is looked for as `CCSprite:create`'s is, in the resource root, the search paths, then the "
                           "current folder: never in the folder of the interface file the widget came from, whose "
                           "own names start there. With `UI_TEX_TYPE_PLIST` the name is a sprite frame's. A name "
                           "found nowhere leaves the widget its image, said in the log."),
            std::string::npos);
  EXPECT_NE(referenceRow(reference, "ImageView", "loadTexture")
                .find("`fileName` is named from the game's folder, as `CCSprite:create` names an image, not from the "
                      "folder of the interface file the view came from"),
            std::string::npos);
  constexpr Colour kPressed{40, 200, 60};
  for (const bool fromTheGamesFolder : {true, false}) {
    const std::string given = fromTheGamesFolder ? line : replaced(line, "\"res/ui/pressed.png\"", "\"pressed.png\"");
    PageGame game(example.file, replaced(example.main, "CCDirector:sharedDirector():runWithScene(scene)",
                                         given + "CCDirector:sharedDirector():runWithScene(scene)"));
    game.image("res/ui/pressed.png", kButtonWidth, kButtonHeight, [](int, int) { return kPressed; });
    EXPECT_EQ(game.run(3).status, 0) << game.log();
    CCImage* shot = game.screenshot();
    ASSERT_NE(shot, nullptr);
    expectNear(colourAt(shot, 320 - kButtonWidth + 20, 568), fromTheGamesFolder ? kPressed : kButton,
               fromTheGamesFolder ? "the image from the game's folder" : "the image it had");
    if (fromTheGamesFolder) {
      EXPECT_EQ(game.log().find("cannot be read"), std::string::npos) << game.log();
    } else {
      expectLines(consoleLinesOf("Where names are looked for", "\"pressed.png\""), game.shownLog());
    }
  }
}

// What a file does not hold, or holds in another shape: the page's lines,
// each once, although the file may hold more of a kind.
TEST(InterfaceFilesPage, ValuesTheReaderCannotUsePrintThePagesLines) {
  const Example example = pageExample();
  using Change = std::function<void(rapidjson::Document&)>;
  struct Case {
    const char* holding;
    Change change;
  };
  const Case cases[] = {
      {"no \"widgetTree\"",
       [](rapidjson::Document& document) {
         rapidjson::Value tree(document["widgetTree"], document.GetAllocator());
         document.RemoveMember("widgetTree");
         document.AddMember("widgetTre", tree, document.GetAllocator());
       }},
      {"the text \"24\"",
       [](rapidjson::Document& document) {
         rapidjson::Value& options = widgetNamed(document, "start")["options"];
         options["fontSize"].SetString("24");
         options["normalData"]["resourceType"] = 1;
       }},
      {"\"normalData\" of widget \"start\" (Button) is the text",
       [](rapidjson::Document& document) {
         widgetNamed(document, "start")["options"]["normalData"].SetString("button.png");
       }},
      {"\"children\"",
       [](rapidjson::Document& document) {
         rapidjson::Value label(widgetNamed(document, "status"), document.GetAllocator());
         document["widgetTree"]["children"] = label;
       }},
      {"font size 0",
       [](rapidjson::Document& document) { widgetNamed(document, "status")["options"]["fontSize"] = 0; }},
      {"\"touchAble\" of",
       [](rapidjson::Document& document) { widgetNamed(document, "start")["options"]["touchAble"] = 1; }},
      {"card.png",
       [](rapidjson::Document& document) {
         widgetNamed(document, "start")["options"]["normalData"]["path"] = "../../../../card.png";
       }},
      {"-320", [](rapidjson::Document& document) { widgetNamed(document, "root")["options"]["width"] = -320; }},
  };
  for (const Case& c : cases) {
    PageGame game(changedFile(example.file, c.change), example.main);
    game.run(3);
    const std::vector<std::string> lines = consoleLinesOf("When the reader cannot follow the file", c.holding);
    expectLinesInOrder(lines, game.shownLog());
    for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line + "\n"), 1) << line;
  }
  // A number of another type in two widgets: one line, counting the other.
  PageGame game(changedFile(example.file,
                            [](rapidjson::Document& document) {
                              widgetNamed(document, "start")["options"]["fontSize"].SetString("24");
                              widgetNamed(document, "status")["options"]["fontSize"].SetString("20");
                            }),
                example.main);
  game.run(3);
  EXPECT_EQ(occurrences(game.shownLog(), "Interface file"), 1) << game.shownLog();
  EXPECT_NE(game.shownLog().find("so it reads as 14 (and 1 more value)\n"), std::string::npos) << game.shownLog();

  // Sizes below 0 in two widgets, and a tap that draws the label's text again:
  // one line, and none of the label's own.
  PageGame small(changedFile(example.file,
                             [](rapidjson::Document& document) {
                               widgetNamed(document, "start")["options"]["fontSize"] = -2.5;
                               widgetNamed(document, "status")["options"]["fontSize"] = -1;
                             }),
                 example.main);
  small.run(12, "4 began 1 320 568\n8 ended 1 320 568\n");
  EXPECT_NE(small.shownLog().find("start tapped"), std::string::npos) << small.shownLog();
  EXPECT_EQ(occurrences(small.shownLog(), "is 0 or below"), 1) << small.shownLog();
  EXPECT_NE(small.shownLog().find("Interface file \"res/ui/menu.json\": \"fontSize\" of widget \"start\" (Button) "
                                  "is -2.5: font size -2.5 is 0 or below; using 1 pixel, so its text is a speck (and "
                                  "1 more font size)\n"),
            std::string::npos)
      << small.shownLog();
}

// The page's two widgets added to its example, and its lines to main.lua:
// a child at (0, 0) sits on an image's centre and on a panel's bottom left
// corner, as the page prints.
TEST(InterfaceFilesPage, ChildrenSitWhereThePageSays) {
  const Example example = pageExample();
  const std::string section = "Where a widget's children sit";
  const std::string page = readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE"));
  const std::string widgets = blockHolding(page, section, "json", "onCard");
  const std::string lines = blockHolding(page, section, "lua", "getWorldPosition");
  PageGame game(changedFile(example.file,
                            [&](rapidjson::Document& document) {
                              rapidjson::Document added(&document.GetAllocator());
                              added.Parse(widgets.c_str());
                              ASSERT_TRUE(added.IsArray()) << widgets;
                              for (auto& widget : added.GetArray())
                                document["widgetTree"]["children"].PushBack(widget, document.GetAllocator());
                            }),
                replaced(example.main, "CCDirector:sharedDirector():runWithScene(scene)",
                         lines + "CCDirector:sharedDirector():runWithScene(scene)"));
  EXPECT_EQ(game.run(3).status, 0) << game.log();
  expectLinesInOrder(consoleLinesOf(section), game.shownLog());
}

// A value read by two readers is one value, said with what the widget uses:
// a list view's "direction" as text reads as the list's 2, which the list
// answers, and nothing else is counted.
TEST(InterfaceFilesPage, AListDirectionAsTextIsSaidOnceWithTheValueUsed) {
  const Example example = pageExample();
  PageGame game(changedFile(example.file,
                            [](rapidjson::Document& document) {
                              auto& allocator = document.GetAllocator();
                              rapidjson::Value list(rapidjson::kObjectType), options(rapidjson::kObjectType);
                              options.AddMember("name", "cards", allocator);
                              options.AddMember("width", 200, allocator);
                              options.AddMember("height", 300, allocator);
                              options.AddMember("direction", "vertical", allocator);
                              list.AddMember("classname", "ListView", allocator);
                              list.AddMember("options", options, allocator);
                              document["widgetTree"]["children"].PushBack(list, allocator);
                            }),
                replaced(example.main, "CCDirector:sharedDirector():runWithScene(scene)",
                         "print(\"direction \" .. UIHelper:seekWidgetByName(root, \"cards\"):getDirection())\n"
                         "CCDirector:sharedDirector():runWithScene(scene)"));
  EXPECT_EQ(game.run(3).status, 0);
  EXPECT_NE(game.shownLog().find("Interface file \"res/ui/menu.json\": \"direction\" of widget \"cards\" (ListView) "
                                 "is the text \"vertical\" where a number is needed, so it reads as 2\n"),
            std::string::npos)
      << game.shownLog();
  EXPECT_NE(game.shownLog().find("direction 2\n"), std::string::npos) << game.shownLog();
}

// What the lines of a true or false given as a number and of a width below 0
// say happens, and what the page says: the button hears no tap, the
// touch-enabled panel no touch, and the panel draws no colour.
TEST(InterfaceFilesPage, ABooleanAsANumberAndANegativeWidthDoWhatTheirLinesSay) {
  const Example example = pageExample();
  const std::string tap = "4 began 1 320 568\n8 ended 1 320 568\n";
  PageGame number(
      changedFile(example.file,
                  [](rapidjson::Document& document) { widgetNamed(document, "start")["options"]["touchAble"] = 1; }),
      example.main);
  number.run(12, tap);
  EXPECT_EQ(number.shownLog().find("start tapped"), std::string::npos) << number.shownLog();

  const std::string listening = replaced(example.main, "CCDirector:sharedDirector():runWithScene(scene)",
                                         "root:addTouchEventListener(function() print(\"panel touched\") end)\n"
                                         "CCDirector:sharedDirector():runWithScene(scene)");
  for (const int width : {320, -320}) {
    PageGame game(changedFile(example.file,
                              [&](rapidjson::Document& document) {
                                rapidjson::Value& options = widgetNamed(document, "root")["options"];
                                options["width"] = width;
                                options.AddMember("touchAble", true, document.GetAllocator());
                              }),
                  listening);
    game.run(12, "4 began 1 40 100\n8 ended 1 40 100\n");
    EXPECT_EQ(game.shownLog().find("panel touched") != std::string::npos, width > 0) << width << game.shownLog();
    expectNear(game.at(10, 10), width > 0 ? Colour{30, 40, 80} : Colour{0, 0, 0}, "the panel's colour");
  }
}

// The page's pause: the veil drawn above the interface takes the tap on
// "Start", which hears nothing, and darkens the panel; the game without it
// hears the same tap (the first test).
TEST(InterfaceFilesPage, APauseLayerAboveTheInterfaceKeepsTheTapFromItsButton) {
  const Example example = pageExample();
  const std::string page = readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE"));
  const std::string veil = blockHolding(page, "Touches and the TouchGroup", "lua", "pause()");
  const std::string run = "CCDirector:sharedDirector():runWithScene(scene)";
  PageGame game(example.file, replaced(example.main, run, veil + run));
  // Paused, the director draws four frames a second: the scene is on the stage by frame 30.
  EXPECT_EQ(game.run(48, "30 began 1 320 568\n34 ended 1 320 568\n").status, 0) << game.log();
  EXPECT_EQ(game.log().find("LUA ERROR"), std::string::npos) << game.log();
  EXPECT_EQ(occurrences(game.shownLog(), "paused: the tap goes no further\n"), 1) << game.shownLog();
  EXPECT_EQ(game.log().find("start tapped"), std::string::npos) << "the paused game's button heard the tap";
  expectNear(game.at(20, 20), {11, 15, 30}, "the panel under the veil");
}

TEST(InterfaceFilesPage, AnOlderVersionPrintsThePagesLine) {
  const Example example = pageExample();
  PageGame game(changedFile(example.file, [](rapidjson::Document& document) { document["version"].SetString("1.0"); }),
                example.main);
  EXPECT_EQ(game.run(3).status, 0);
  expectLines(consoleLinesOf("Files of an older version"), game.shownLog());
}

TEST(InterfaceFilesPage, MistakesInTheLuaPrintThePagesLines) {
  const Example example = pageExample();
  {
    PageGame game(example.file, replaced(example.main, "group:addWidget(root)", "scene:addChild(root)"));
    game.run(12, "4 began 1 320 568\n8 ended 1 320 568\n");
    expectLines(consoleLinesOf("Touches and the TouchGroup"), game.shownLog());
    EXPECT_EQ(game.shownLog().find("start tapped"), std::string::npos) << "a widget outside a group hears nothing";
  }
  {
    PageGame game(example.file, replaced(example.main, "\"res/ui/menu.json\"", "\"res/ui/menu.jsn\""));
    game.run(3);
    expectLines(consoleLinesOf("Where names are looked for", "read json file"), game.shownLog());
  }
}

// The page's relative alignments are the values of the reference's constants,
// every one of them.
TEST(InterfaceFilesPage, RelativeAlignValuesAreTheReferencesConstants) {
  const std::regex pageRow(R"(^\| (\d+) \| `(RELATIVE_\w+)` \|)");
  const std::regex referenceRow(R"(^\| `(RELATIVE_\w+)` \| RelativeAlign \| `(\d+)` \|)");
  std::map<std::string, std::string> page, reference;
  std::smatch match;
  std::istringstream pageLines(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")));
  for (std::string line; std::getline(pageLines, line);) {
    if (std::regex_search(line, match, pageRow)) {
      EXPECT_TRUE(page.emplace(match[2], match[1]).second) << line;
    }
  }
  std::istringstream referenceLines(readText(fromEnvironment("VARNOWE_LUA_API_DOC")));
  for (std::string line; std::getline(referenceLines, line);)
    if (std::regex_search(line, match, referenceRow)) reference.emplace(match[1], match[2]);
  EXPECT_EQ(reference.size(), 22u) << "the reference lists the alignments 0 to 21";
  EXPECT_EQ(page, reference);
}

// Every JSON block of the page is JSON.
TEST(InterfaceFilesPage, EveryJsonBlockParses) {
  int blocks = 0;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")))) {
    if (block.info != "json") continue;
    rapidjson::Document document;
    document.Parse(block.text.c_str());
    EXPECT_FALSE(document.HasParseError()) << "line " << block.line << ":\n" << block.text;
    ++blocks;
  }
  EXPECT_GE(blocks, 2);
}

// The node-timeline file and the main.lua that plays it.
Example nodeTimelineExample() {
  Example example;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_INTERFACE_FILES_PAGE")))) {
    if (block.section != "Node-timeline files") continue;
    if (block.info == "json" && block.text.find("\"nodeTree\"") != std::string::npos) example.file = block.text;
    if (block.info == "lua" && block.text.find("createNode") != std::string::npos) example.main = block.text;
  }
  EXPECT_FALSE(example.file.empty()) << "the page shows no node-timeline file";
  EXPECT_FALSE(example.main.empty()) << "the page shows no main.lua for it";
  return example;
}

constexpr Colour kStar{255, 220, 0};

class NodeTimelineGame : public GameFolder {
 public:
  NodeTimelineGame(const std::string& file, const std::string& main) {
    write("scripts/main.lua", main);
    write("res/anim/star.json", file);
    image("res/anim/star.png", 40, 40, [](int, int) { return kStar; });
  }
};

// The lines the game printed that tell an event.
std::string eventLines(const GameFolder& game) {
  std::string events;
  for (const std::string& line : game.printed())
    if (line.find(" at frame ") != std::string::npos) events += line + "\n";
  return events;
}

// As the page says: the star, at x 60 at frame 0, reaches x 260 at frame 30,
// and the events arrive on the entries of their key frames, the last on
// every step from it to the end of the pass.
TEST(NodeTimelineFilesPage, ExampleLoadsPlaysAndHearsTheEventsThePageShows) {
  const Example example = nodeTimelineExample();
  NodeTimelineGame game(example.file, example.main);
  const PlayerRun run = game.run(70);
  EXPECT_EQ(run.status, 0) << run.log;
  for (const char* trouble : {"LUA ERROR", "Node file", "cannot read", "leaves the resource", "outside the resource"})
    EXPECT_EQ(run.log.find(trouble), std::string::npos) << trouble << " in:\n" << run.log;
  std::string shown;
  for (const std::string& line : consoleLinesOf("Node-timeline files", " at frame ")) shown += line + "\n";
  EXPECT_EQ(eventLines(game), shown);

  NodeTimelineGame halfway(example.file, example.main);
  EXPECT_EQ(halfway.run(30).status, 0);
  expectNear(halfway.at(260, 284), kStar, "the star at frame 30");
  expectNear(halfway.at(60, 284), {0, 0, 0}, "where the star began");
}

// A node whose options lack "visible": true is hidden, with no line: the
// star left without it draws nothing, and its events still arrive.
TEST(NodeTimelineFilesPage, ANodeWithoutVisibleTrueIsHiddenAsThePageSays) {
  const Example example = nodeTimelineExample();
  NodeTimelineGame game(replaced(example.file, "\"y\": 284, \"visible\": true,", "\"y\": 284,"), example.main);
  EXPECT_EQ(game.run(3).status, 0);
  EXPECT_EQ(game.log().find("Node file"), std::string::npos) << game.log();
  for (int x = 40; x <= 80; x += 10) expectNear(game.at(x, 284), {0, 0, 0}, "the hidden star");
  EXPECT_NE(eventLines(game).find("start at frame 0"), std::string::npos) << game.log();
}

// Each mistake the page lists prints the page's line for it, once.
TEST(NodeTimelineFilesPage, MistakesInTheFilePrintThePagesLines) {
  const Example example = nodeTimelineExample();
  struct Case {
    const char* from;
    const char* to;
    const char* holding;  // of the page's console block
  };
  const Case cases[] = {
      {"\"frameType\": \"PositionFrame\"", "\"frameType\": \"MoveFrame\"", "\"MoveFrame\""},
      {"\"frameIndex\": 56", "\"frameIndex\": 90", "is 90"},
      {"\"frameIndex\": 30, \"value\"", "\"frameIndex\": -5, \"value\"", "is -5"},
      {"\"EventFrame\",\n        \"actionTag\": 1", "\"EventFrame\",\n        \"actionTag\": 7", "\"actionTag\" 7"},
      {"\"duration\": 60", "\"duration\": \"60\"", "the text \"60\""},
      {"\"x\": 260", "\"x\": \"260\"", "the text \"260\""},
      {"\"classname\": \"Sprite\"", "\"classname\": \"Sprit\"", "\"Sprit\""},
      {"\"classname\": \"Sprite\"", "\"classname\": [\"Sprite\"]", "is an array"},
      {"\"y\": 284, \"visible\": true", "\"y\": 284, \"visible\": 1", "\"visible\""},
      {"\"nodeTree\"", "\"nodeTre\"", "no \"nodeTree\""},
  };
  for (const Case& c : cases) {
    NodeTimelineGame game(replaced(example.file, c.from, c.to), example.main);
    game.run(3);
    const std::vector<std::string> lines = consoleLinesOf("When the node reader cannot follow the file", c.holding);
    expectLinesInOrder(lines, game.shownLog());
    for (const std::string& line : lines) EXPECT_EQ(occurrences(game.shownLog(), line + "\n"), 1) << line;
    EXPECT_EQ(occurrences(game.shownLog(), "Node file"), int(lines.size())) << c.to << "\n" << game.shownLog();
  }
  // Files that include one another: the star's file and one it names, which names it back.
  {
    NodeTimelineGame game(replaced(replaced(example.file, "\"classname\": \"Sprite\"", "\"classname\": \"Node\""),
                                   "\"fileName\": \"star.png\"", "\"fileName\": \"res/anim/b.json\""),
                          "print('root: ' .. tostring(NodeReader:getInstance():createNode('res/anim/star.json')))\n");
    game.write("res/anim/b.json",
               R"({"nodeTree": {"classname": "Node", "options": {"fileName": "res/anim/star.json"}}})");
    game.run(3);
    const std::vector<std::string> lines = consoleLinesOf("When the node reader cannot follow the file", "one another");
    expectLinesInOrder(lines, game.shownLog());
    EXPECT_EQ(occurrences(game.shownLog(), "include one another"), 1) << game.shownLog();
    EXPECT_NE(game.shownLog().find("root: nil\n"), std::string::npos) << game.shownLog();
  }
  // A node left out for its image has that image's line alone, as the page says.
  NodeTimelineGame game(replaced(example.file, "\"star.png\"", "\"stars.png\""), example.main);
  game.run(3);
  EXPECT_EQ(occurrences(game.shownLog(), "image \"res/anim/stars.png\" cannot be read"), 1) << game.shownLog();
  EXPECT_EQ(game.shownLog().find("Node file"), std::string::npos) << game.shownLog();
}

}  // namespace
}  // namespace cocos2d::testing
