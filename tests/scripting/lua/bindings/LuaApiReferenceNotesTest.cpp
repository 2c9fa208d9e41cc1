// The notes of the Lua API reference: "///" lines of a package drafted where a
// reader looks for them, and the reference's examples of an argument error,
// a look-up and a cast against what a script gets.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/scripting/lua/bindings/BindingTestSupport.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/GuideBlocks.h"
#include "tests/support/LogText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

struct Draft {
  int status = -1;
  std::string text;  // the drafted reference
  std::string log;   // what the generator printed
};

// The reference the build's generator drafts from one package.
Draft draftOf(const std::string& package) {
  ScratchFolder scratch;
  scratch.write("notes.pkg", bytesOf(package));
  scratch.write("packages.txt", bytesOf(scratch.path("notes.pkg") + "\n"));
  scratch.write("by_hand.api", bytesOf(""));
  scratch.write("listeners.lua", bytesOf("return {}\n"));
  scratch.write("modules.lua", bytesOf("return {}\n"));
  const std::string bindings = fromEnvironment("VARNOWE_LUA_BINDINGS_SOURCE");
  const std::string root = std::filesystem::path(scratch.path("notes.pkg")).parent_path().string();
  const std::string command = "'" + fromEnvironment("VARNOWE_TOLUA_GENERATOR") + "' -n reference -L '" + bindings +
                              "/tolua_reference.lua' -E packages='" + scratch.path("packages.txt") + "' -E by_hand='" +
                              scratch.path("by_hand.api") + "' -E listeners='" + scratch.path("listeners.lua") +
                              "' -E modules='" + scratch.path("modules.lua") + "' -E rules='" + bindings +
                              "/tolua_rules.lua' -E root='" + root + "' -E output='" + scratch.path("draft.md") +
                              "' >'" + scratch.path("log.txt") + "' 2>&1";
  Draft draft;
  const int status = std::system(command.c_str());
  draft.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  draft.text = readText(scratch.path("draft.md"));
  draft.log = readText(scratch.path("log.txt"));
  return draft;
}

// A class's note is a paragraph under its heading, a function's the last
// words of its row; lines of a note run on, and a "|" is kept from ending
// the row's cell.
TEST(LuaApiReferenceNotes, StandUnderTheirClassAndInTheirFunctionsRow) {
  const Draft draft = draftOf(
      "/// A box of\n"
      "/// things.\n"
      "class Box {\n"
      "  static Box* create();\n"
      "  /// opens a | b\n"
      "  void open(int how);\n"
      "  void close();\n"
      "};\n");
  ASSERT_EQ(draft.status, 0) << draft.log;
  EXPECT_NE(draft.text.find("### Box\n\nLua base: none · `notes.pkg`\n\nA box of things.\n\n| function |"),
            std::string::npos)
      << draft.text;
  EXPECT_NE(draft.text.find("| `create` | () | [Box](#box) | on the class |\n"), std::string::npos) << draft.text;
  EXPECT_NE(draft.text.find("| `open` | (number how) |  | opens a \\| b |\n"), std::string::npos) << draft.text;
  EXPECT_NE(draft.text.find("| `close` | () |  |  |\n"), std::string::npos) << draft.text;
}

// A text argument's row says what nil does where it is not read as "": a
// marked one with a default takes the default, and nil for a marked place
// goes to a form taking an object there that is tried first.
TEST(LuaApiReferenceNotes, TextArgumentsSayInTheirRowWhatNilDoes) {
  const Draft draft = draftOf(
      "class Box {\n"
      "  static Box* create(tolua_nilsaid const char* fileName);\n"
      "  void setKey(tolua_nilsaid const char* key, int value);\n"
      "  bool save(tolua_nilsaid const char* path);\n"
      "  void setText(tolua_notnil const char* text, tolua_notnil const char* font);\n"
      "  void setName(const char* name);\n"
      "  unsigned int play(tolua_emptysaid const char* file, bool loop);\n"
      "  void load(tolua_emptysaid const char* plist, tolua_nilsaid const char* imageName);\n"
      "  tolua_failure_0xFEEDBAB unsigned int playOnce(tolua_emptysaid const char* file);\n"
      "  void loadImages(tolua_nilnone const char* normal, tolua_nilnone const char* pressed, int kind);\n"
      "  static Box* createWith(tolua_nilnone const char* image);\n"
      "  void loadSheet(tolua_emptysaid const char* plist, tolua_emptysaid const char* config = \"\");\n"
      "  static Box* trail(int width, tolua_emptysaid const char* path);\n"
      "  static Box* trail(int width, Box* texture);\n"
      "};\n");
  ASSERT_EQ(draft.status, 0) << draft.log;
  for (const char* row : {
           "| `create` | (string fileName) | [Box](#box) | on the class, nil for `fileName` answers nil, said once in "
           "the log |\n",
           "| `setKey` | (string key, number value) |  | nil for `key` does nothing, said once in the log |\n",
           "| `save` | (string path) | boolean | nil for `path` answers false, said once in the log |\n",
           "| `setText` | (string text, string font) |  | nil for `text` or `font` raises the argument error |\n",
           "| `setName` | (string name) |  |  |\n",
           "| `play` | (string file, boolean loop) | number | nil or `\"\"` for `file` answers 0, said once in the log "
           "|\n",
           "| `load` | (string plist, string imageName) |  | nil or `\"\"` for `plist`, nil for `imageName` does "
           "nothing, "
           "said once in the log |\n",
           "| `playOnce` | (string file) | number | nil or `\"\"` for `file` answers 0xFEEDBAB, said once in the log "
           "|\n",
           "| `loadImages` | (string normal, string pressed, number kind) |  | nil for `normal` or `pressed` keeps the "
           "current one, said once in the log |\n",
           "| `createWith` | (string image) | [Box](#box) | on the class, nil for `image` goes on without it, "
           "said once in the log |\n",
           "| `loadSheet` | (string plist, string config = \"\") |  | nil or `\"\"` for `plist`, `\"\"` for `config` "
           "does nothing, said once in the log |\n",
           "| `trail` | (number width, string path) | [Box](#box) | on the class, `\"\"` for `path` answers nil, said "
           "once in the log, nil for `path` goes to the form with `texture` |\n",
           "| `trail` | (number width, [Box](#box) texture) | [Box](#box) | on the class, nil for `texture` goes on "
           "without it, with the log line of `path` |\n",
       })
    EXPECT_NE(draft.text.find(row), std::string::npos) << row << draft.text;
}

// An object argument's row says what nil does by its mark: unmarked, the call
// does not run and says so; a mark refuses nil, lets the engine raise, means
// none, or goes on without the object; one with a default takes it, and a
// type of no class of the packages follows the same rule; nil meaning
// something else needs a note, and the draft stops without one.
TEST(LuaApiReferenceNotes, ObjectArgumentsSayInTheirRowWhatNilDoes) {
  const Draft draft = draftOf(
      "class Box {\n"
      "  static Box* create(Box* inner);\n"
      "  void add(Box* child, int z);\n"
      "  bool holds(Box* child);\n"
      "  void put(tolua_notnil Box* into);\n"
      "  void take(tolua_nilraises Box* from);\n"
      "  void setLid(tolua_nilmeansnone Box* lid);\n"
      "  static Box* wrap(tolua_nilnone Box* paper, Box* ribbon);\n"
      "  void open(Box* key = NULL);\n"
      "  void seal(Tape* tape);\n"
      "  /// nil empties it\n"
      "  void fill(tolua_nullable Box* with);\n"
      "};\n");
  ASSERT_EQ(draft.status, 0) << draft.log;
  for (const char* row : {
           "| `create` | ([Box](#box) inner) | [Box](#box) | on the class, nil for `inner` answers nil, said once in "
           "the "
           "log |\n",
           "| `add` | ([Box](#box) child, number z) |  | nil for `child` does nothing, said once in the log |\n",
           "| `holds` | ([Box](#box) child) | boolean | nil for `child` answers false, said once in the log |\n",
           "| `put` | ([Box](#box) into) |  | nil for `into` raises the argument error |\n",
           "| `take` | ([Box](#box) from) |  | nil for `from` raises an error |\n",
           "| `setLid` | ([Box](#box) lid) |  | nil for `lid` means none |\n",
           "| `wrap` | ([Box](#box) paper, [Box](#box) ribbon) | [Box](#box) | on the class, nil for `ribbon` answers "
           "nil, "
           "said once in the log, nil for `paper` goes on without it, said once in the log |\n",
           "| `open` | ([Box](#box) key = nil) |  |  |\n",
           "| `seal` | (Tape tape) |  | nil for `tape` does nothing, said once in the log |\n",
           "| `fill` | ([Box](#box) with) |  | nil empties it |\n",
       })
    EXPECT_NE(draft.text.find(row), std::string::npos) << row << draft.text;

  const Draft refused = draftOf("class Box {\n  void fill(tolua_nullable Box* with);\n};\n");
  EXPECT_EQ(refused.status, 1) << refused.text;
  EXPECT_NE(refused.log.find("fill marks with tolua_nullable without a note saying what nil does"), std::string::npos)
      << refused.log;
}

// A text named as a file, a folder or a resource says what nil does to it:
// one that no mark covers stops the draft, naming it; a URL is no file.
TEST(LuaApiReferenceNotes, AFileNamedTextWithoutAMarkStopsTheDraft) {
  for (const char* parameter : {"const char* fileName", "const char* dir", "std::string& fontName", "const char* plist",
                                "const char* spriteFrameName"}) {
    const Draft draft = draftOf("class Box {\n  void load(" + std::string(parameter) + ");\n};\n");
    EXPECT_EQ(draft.status, 1) << parameter << "\n" << draft.text;
    EXPECT_NE(draft.log.find("which names a file, a folder or a resource"), std::string::npos) << parameter << "\n"
                                                                                               << draft.log;
  }
  for (const char* parameter : {"const char* name", "const char* packageUrl", "tolua_notnil const char* fontName",
                                "tolua_nullable const char* fileName"}) {
    const Draft draft =
        draftOf("class Box {\n  /// nil opens the default\n  void load(" + std::string(parameter) + ");\n};\n");
    EXPECT_EQ(draft.status, 0) << parameter << "\n" << draft.log;
  }
}

// A mark that cannot do what it says stops the draft, naming it: a null text
// for a std::string, a failure answer for a function answering no number.
TEST(LuaApiReferenceNotes, AMarkThatCannotHoldStopsTheDraft) {
  struct Case {
    const char* declaration;
    const char* said;
  };
  for (const auto& [declaration, said] :
       {Case{"void load(tolua_nilnone std::string& image);",
             "load marks image tolua_nilnone, which hands the engine a null: a const char* or an object parameter"},
        {"tolua_failure_0xFEEDBAB bool play(tolua_nilsaid const char* file);",
         "play is marked tolua_failure_0xFEEDBAB, which is for a function answering a number"},
        {"tolua_failure_none unsigned int play(tolua_nilsaid const char* file);",
         "play is marked tolua_failure_none, which is for a function answering a number, with a number"}}) {
    const Draft draft = draftOf("class Box {\n  " + std::string(declaration) + "\n};\n");
    EXPECT_EQ(draft.status, 1) << declaration << "\n" << draft.text;
    EXPECT_NE(draft.log.find(said), std::string::npos) << declaration << "\n" << draft.log;
  }
}

// A note that would land on something else, or nowhere, stops the draft with
// a line naming the note.
TEST(LuaApiReferenceNotes, ANoteBeforeNoClassOrFunctionStopsTheDraft) {
  struct Case {
    const char* what;
    const char* package;
  };
  const Case cases[] = {
      {"before a field", "class Box {\n  /// lost\n  int size;\n};\n"},
      {"at the end of a class", "class Box {\n  void open();\n  /// lost\n};\n"},
      {"at the end of the file", "class Box {\n  void open();\n};\n/// lost\n"},
      {"before a type without functions", "/// lost\nclass Lid;\nclass Box {\n  void open();\n};\n"},
  };
  for (const Case& c : cases) {
    const Draft draft = draftOf(c.package);
    EXPECT_EQ(draft.status, 1) << c.what << "\n" << draft.text;
    EXPECT_NE(draft.log.find("the note \"lost\""), std::string::npos) << c.what << "\n" << draft.log;
  }
}

// A class's note may show an example: its lines keep their breaks, set apart
// from the words around it. An example in a function's note would end its
// row, and one left open the page: both stop the draft.
TEST(LuaApiReferenceNotes, AClassNoteKeepsTheLinesOfItsExample) {
  const Draft draft = draftOf(
      "/// A box\n"
      "/// to open:\n"
      "/// ```lua\n"
      "/// local b = Box:create()\n"
      "///   b:open(1)\n"
      "/// ```\n"
      "/// Then it is\n"
      "/// open.\n"
      "class Box {\n"
      "  static Box* create();\n"
      "  void open(int how);\n"
      "};\n");
  ASSERT_EQ(draft.status, 0) << draft.log;
  EXPECT_NE(draft.text.find("`notes.pkg`\n\nA box to open:\n\n```lua\nlocal b = Box:create()\n  b:open(1)\n```\n\n"
                            "Then it is open.\n\n| function |"),
            std::string::npos)
      << draft.text;
  struct Case {
    const char* what;
    const char* package;
    const char* said;
  };
  const Case cases[] = {
      {"in a function's note",
       "class Box {\n  /// opens:\n  /// ```lua\n  /// b:open(1)\n  /// ```\n  void open(int how);\n};\n",
       "holds an example, which would end the row of its function"},
      {"left open", "/// A box:\n/// ```lua\n/// local b = Box:create()\nclass Box {\n  void open(int how);\n};\n",
       "opens an example it does not close"},
  };
  for (const Case& c : cases) {
    const Draft refused = draftOf(c.package);
    EXPECT_EQ(refused.status, 1) << c.what << "\n" << refused.text;
    EXPECT_NE(refused.log.find(c.said), std::string::npos) << c.what << "\n" << refused.log;
  }
}

using LuaApiReferenceExample = BindingTest;

// A class's own rows of a name hide its bases' rows of that name: the
// parallax node's addChild of four arguments is taken, and the node's shorter
// form raises the error the example's comment names.
TEST_F(LuaApiReferenceExample, AClassRowHidesItsBasesRowsOfTheName) {
  const std::string example =
      blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "", "lua", "CCParallaxNode:create()");
  EXPECT_EQ(errorOf(replaced(example, "parallax:addChild(CCNode:create(), 1) --",
                             "assert(parallax:getChildrenCount() == 1) --")),
            "<no error>");
  EXPECT_EQ(errorOf(example), "test:3: " + argumentError("addChild", 4, "[no object]", "CCPoint"));
  EXPECT_NE(example.find("-- error in function 'addChild'"), std::string::npos);
}

// The example counts the object as argument #1: the error it shows is the one
// its code raises, byte for byte.
TEST_F(LuaApiReferenceExample, ArgumentErrorIsTheOneAScriptGets) {
  std::vector<std::string> blocks;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))))
    if (block.section == "Argument errors") blocks.push_back(block.text);
  // Then the rules for nil texts and objects: three calls and their log lines.
  ASSERT_EQ(blocks.size(), 8u) << "the section shows a call and its error";
  const std::string& code = blocks[0];
  std::string message = "<no error>";
  // Named as the player names a main.lua it finds in the resource root.
  if (runAsHost(L, code, "=[string \"/home/me/game/main.lua\"]") != 0) message = lua_tostring(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(message, blocks[1]);
  EXPECT_NE(message.find("argument #2"), std::string::npos) << "the first argument after the object is #2";
}

// The rule for nil texts shows a file name given nil: the call answers nil
// and the log says the line the reference shows.
TEST_F(LuaApiReferenceExample, AFileNameGivenNilIsWhatAScriptGets) {
  std::vector<std::string> blocks;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))))
    if (block.section == "Argument errors") blocks.push_back(block.text);
  ASSERT_EQ(blocks.size(), 8u);
  CapturedStdout out;
  EXPECT_EQ(runAsHost(L, blocks[2] + "assert(ship == nil)", "=[string \"/home/me/game/main.lua\"]"), 0)
      << lua_tostring(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(out.text())), blocks[3]);
}

// The rule for nil objects shows a child given nil: nothing is added and the
// log says the line the reference shows.
TEST_F(LuaApiReferenceExample, AChildGivenNilIsWhatAScriptGets) {
  std::vector<std::string> blocks;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))))
    if (block.section == "Argument errors") blocks.push_back(block.text);
  ASSERT_EQ(blocks.size(), 8u);
  CapturedStdout out;
  EXPECT_EQ(runAsHost(L, blocks[6] + "assert(scene:getChildrenCount() == 0)", "=[string \"/home/me/game/main.lua\"]"),
            0)
      << lua_tostring(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(out.text())), blocks[7]);
}

// A look-up answers the class the object is; a cast past what a value holds
// is refused with the error the reference shows.
TEST_F(LuaApiReferenceExample, LookUpsAndCastsAreWhatAScriptGets) {
  std::vector<std::string> blocks;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))))
    if (block.section == "Casts and look-ups") blocks.push_back(block.text);
  ASSERT_EQ(blocks.size(), 4u) << "the section shows a look-up, what it prints, a cast and its error";
  {
    CapturedStdout out;
    EXPECT_EQ(runAsHost(L, blocks[0], "=[string \"/home/me/game/main.lua\"]"), 0) << lua_tostring(L, -1);
    lua_settop(L, 0);
    EXPECT_NE(out.text().find(blocks[1]), std::string::npos) << out.text();
  }
  std::string message = "<no error>";
  if (runAsHost(L, blocks[2], "=[string \"/home/me/game/main.lua\"]") != 0) message = lua_tostring(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(message + "\n", blocks[3]);
  // What the list says of the rest.
  EXPECT_EQ(errorOf("local s = CCSize(4, 5) local p = tolua.cast(s, 'CCPoint') assert(p.x == 4) p.x = 9 "
                    "assert(s.width == 9) assert(tolua.cast(nil, 'CCNode') == nil)"),
            "<no error>");
  EXPECT_EQ(errorOf("local n = CCNode:create() tolua.cast(n, 'CCSprite'):getTexture()"),
            "test:1: argument #1 is a CCNode cast to CCSprite, and no CCSprite");
}

}  // namespace
}  // namespace cocos2d::testing
