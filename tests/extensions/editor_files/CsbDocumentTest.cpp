/*
 * Checks that trees written by csbtest::write read back with the right types, names and values,
 * and that damaged or foreign bytes are refused with a fitting message. The reading test runs on a
 * stored and on a compressed body with the same expectations. The damage test starts from good
 * files and spoils one thing in each copy. Messages are read from captured stdout; since a
 * repeated one may be left out across documents, the refusal tests either remember the reasons
 * seen or give each case its own file name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "support/CapturedStdout.h"

namespace cocostudio {
namespace {

using csbtest::Node;

// Builds one tree with nodes whose type depends on letter, type byte and value together, and with
// both kinds of container. The root has ten children, a number the reading test checks. "many" has
// 255, the most that the one-byte child count can hold.
Node sampleTree() {
  std::vector<Node> many;
  for (int i = 0; i < 255; ++i) many.push_back(csbtest::text("k" + std::to_string(i), std::to_string(i)));
  return csbtest::element(
      {
          csbtest::text("empty", "null"),
          csbtest::key("number", 'T', "null"),
          csbtest::key("onZero", 'P', "0"),
          csbtest::key("offOne", 'O', "1"),
          csbtest::key("onEmpty", 'P', ""),
          csbtest::namedValue("flag", 2, "0"),
          csbtest::namedValue("word", 5, "null"),
          csbtest::object("options", {csbtest::text("name", "panel")}),
          csbtest::array("list", {csbtest::element({}, "Item"), csbtest::element({}, "Item")}),
          csbtest::array("many", many),
      },
      "Root");
}

// Returns the first child with that name, or null when there is none. The pointer comes from the
// document, so it is used only while that document lives.
const CsbNode* childNamed(const CsbDocument& document, const CsbNode* node, const char* name) {
  for (int i = 0; i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    if (std::strcmp(child->getName(document), name) == 0) return child;
  }
  return nullptr;
}

// The parameter says whether the body is compressed.
class CsbRead : public ::testing::TestWithParam<bool> {};

TEST_P(CsbRead, StoredAndCompressedBodiesReadAlike) {
  const csbtest::File file = csbtest::write(sampleTree(), GetParam());
  // Kept to show at the end that loading and reading left the caller's buffer as it was.
  const std::vector<unsigned char> original = file.bytes;
  {
    CsbDocument document;
    ASSERT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
    const CsbNode* root = document.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(document), CSB_OBJECT);
    EXPECT_STREQ(root->getName(document), "Root");
    ASSERT_EQ(root->getChildCount(), 10);

    struct Case {
      const char* name;
      int type;
      const char* value;
    };
    // The second pass reads the same nodes again, so a lookup that altered the document, for
    // instance while turning "null" into an empty text, would show.
    for (int pass = 0; pass < 2; ++pass) {
      // The value outweighs a boolean's letter: 'P' with "0" is false and 'O' with "1" is true,
      // while 'P' without a value is true. "null" reads as empty for strings but stays as written
      // for a number.
      for (auto [name, type, value] : {Case{"empty", CSB_STRING, ""},
                                       {"number", CSB_NUMBER, "null"},
                                       {"onZero", CSB_FALSE, "0"},
                                       {"offOne", CSB_TRUE, "1"},
                                       {"onEmpty", CSB_TRUE, ""},
                                       {"flag", CSB_FALSE, "0"},
                                       {"word", CSB_STRING, ""}}) {
        const CsbNode* node = childNamed(document, root, name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getType(document), type) << name;
        EXPECT_STREQ(node->getValue(document), value) << name;
        EXPECT_EQ(node->getChildCount(), 0) << name;
        EXPECT_EQ(node->getChildren(document), nullptr) << name;
      }
    }

    const CsbNode* options = childNamed(document, root, "options");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->getType(document), CSB_OBJECT);
    EXPECT_STREQ(childNamed(document, options, "name")->getValue(document), "panel");
    const CsbNode* list = childNamed(document, root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(document), CSB_ARRAY);
    ASSERT_EQ(list->getChildCount(), 2);
    // Children lie next to each other, so the returned pointer can be indexed like an array.
    EXPECT_STREQ(list->getChildren(document)[1].getName(document), "Item");
    // With two children the valid indices are 0 and 1; either side of that range gives null.
    EXPECT_EQ(list->getChild(document, 2), nullptr);
    EXPECT_EQ(list->getChild(document, -1), nullptr);

    const CsbNode* many = childNamed(document, root, "many");
    // Read as a signed byte, 255 would turn into -1 and the children would be lost.
    ASSERT_EQ(many->getChildCount(), 255);
    EXPECT_STREQ(many->getChild(document, 254)->getName(document), "k254");
    EXPECT_STREQ(many->getChild(document, 254)->getValue(document), "254");

    // A second load neither inflates nor changes the root.
    EXPECT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
    EXPECT_EQ(document.getRoot(), root);
  }
  // The "null" rule never writes into the caller's bytes.
  EXPECT_EQ(file.bytes, original);
}

INSTANTIATE_TEST_SUITE_P(Bodies, CsbRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two runs in the test output, in place of the indices 0 and
                           // 1.
                           return info.param ? std::string("Compressed") : std::string("Stored");
                         });

// Overwrites four bytes, lowest byte first, as the file stores its numbers. The caller makes sure
// that at + 4 is within the bytes.
void putWord(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(CsbHostile, DamagedFilesAreRefusedBeforeAnythingIsRead) {
  const Node tree = csbtest::element(
      {csbtest::text("a", "1"), csbtest::array("list", {csbtest::element({csbtest::text("b", "2")})})}, "Root");
  const csbtest::File stored = csbtest::write(tree, false);
  const csbtest::File compressed = csbtest::write(tree, true);
  // The writer numbers the records Root 0, a 1, list 2, Item 3 and b 4, at 16 bytes each. The
  // offsets below rest on that order, so a change to the tree must change them too.
  const size_t root = stored.nodeTable;
  const size_t list = root + 2 * 16;  // the root's second child
  const size_t item = root + 3 * 16;  // the list's element

  // what labels a failing case; reason is a part of the message the refusal has to print.
  struct Case {
    const char* what;
    const char* reason;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"87-byte header", "88-byte header",
                   std::vector<unsigned char>(stored.bytes.begin(), stored.bytes.begin() + 87)});
  cases.push_back({"body cut short", "body past the end",
                   std::vector<unsigned char>(stored.bytes.begin(), stored.bytes.end() - 1)});
  // Changes one 32-bit word in a copy, so each case has a single damage and the good file stays
  // usable for the next.
  auto edit = [&](const char* what, const char* reason, const csbtest::File& from, size_t at, uint32_t value) {
    std::vector<unsigned char> bytes = from.bytes;
    putWord(bytes, at, value);
    cases.push_back({what, reason, bytes});
  };
  // In the header, 64 holds the body size, 68 the compressed size, 80 the node table and 84 the
  // string area. In a node record, the value offset is at 8 and the children offset at 12.
  edit("body size 4294967295", "inflate limit", stored, 64, 0xFFFFFFFFu);
  edit("compressed body size 4294967295", "inflate limit", compressed, 64, 0xFFFFFFFFu);
  edit("compressed size past the file", "compressed body past the end", compressed, 68, 0x7FFFFFFFu);
  // Offsets count from the start of the body, so the body size itself is the first one outside it.
  edit("node table past the body", "root node past", stored, 80, stored.bodySize);
  edit("string area past the body", "string area past", stored, 84, stored.bodySize);
  edit("value offset past the body", "offset or index outside", stored, root + 8, 0x00FFFFFFu);
  edit("children past the body", "children past the body", stored, root + 12, 0x00FFFFFFu);
  // Offset 0 is the root's record, which makes Item a parent of its own ancestor. Descending
  // through such a tree would never end.
  edit("child range holding its ancestor", "child range holding", stored, item + 12, 0);
  // Record 2 starts at 2 * 16, so the list names itself as its only child.
  edit("child range holding itself", "child range holding", stored, list + 12, 2 * 16);
  {
    std::vector<unsigned char> bytes = stored.bytes;
    // The tree has four descriptions. Only the low byte of the root's index changes, from 0 to
    // 127.
    bytes[root] = 0x7F;  // object index far past the description table
    cases.push_back({"object index outside", "offset or index outside", bytes});
  }
  {
    std::vector<unsigned char> bytes = compressed.bytes;
    // Starts after the two zlib header bytes at 88 and 89, so the stream still opens properly and
    // fails in its data.
    for (size_t i = 90; i < bytes.size(); ++i) bytes[i] ^= 0x5A;
    cases.push_back({"bad zlib", "does not inflate", bytes});
  }
  // The stream itself is intact here and ends one byte before the size the header promises.
  edit("inflates short of its body size", "does not inflate", compressed, 64, compressed.bodySize + 1);

  // Data without a file name is said of once per reason: a damage said before
  // is refused without a line.
  std::set<std::string> said;
  for (const Case& c : cases) {
    CsbDocument document;
    CapturedStdout log;
    EXPECT_FALSE(document.load(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(document.getRoot(), nullptr) << c.what;
    EXPECT_FALSE(document.isLoaded()) << c.what;
    const std::string text = log.text();
    // Silence is accepted only for a reason met before. The first case with a given reason goes on
    // to the checks and fails if nothing was printed.
    if (!said.insert(c.reason).second && text.empty()) continue;
    EXPECT_NE(text.find("Binary editor file"), std::string::npos) << c.what;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
  }
  CsbDocument empty;
  CapturedStdout quiet;
  EXPECT_FALSE(empty.load(nullptr, 0));
}

// A refusal names the file it is given; JSON, which editors also write, is
// told for what it is, whatever its size, before any header is read.
TEST(CsbHostile, RefusalsNameTheFileAndJsonIsToldForWhatItIs) {
  const std::string json = "not a binary editor file: it begins with \"{\", as a JSON editor file does";
  struct Case {
    std::string bytes;
    std::string line;
  };
  // The first case is padded beyond 88 bytes, so its length alone would not refuse it. The second
  // has a byte order mark and white space before the brace. The last is short and not JSON, and
  // gets the header message.
  const Case cases[] = {
      {"{\"version\": \"1.0.0.0\", \"widgetTree\": {}}" + std::string(100, ' '),
       "Binary editor file \"res/ui/menu.csb\": " + json},
      {"\xEF\xBB\xBF\n  {}", "Binary editor file \"res/ui/menu.csb\": " + json},
      {" [1]", "Binary editor file \"res/ui/menu.csb\": not a binary editor file: it begins with \"[\""},
      {"1.6.0.0", "Binary editor file \"res/ui/menu.csb\": shorter than its 88-byte header"},
  };
  int index = 0;
  for (const Case& c : cases) {
    CsbDocument document;
    CapturedStdout log;
    // A file's line is said once: each case is a file of its own.
    const std::string name = "res/ui/menu" + std::to_string(++index) + ".csb";
    EXPECT_FALSE(document.load(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), name.c_str()))
        << c.bytes;
    std::string line = c.line;
    // 15 is the length of "res/ui/menu.csb", which is replaced by this case's numbered name.
    line.replace(line.find("res/ui/menu.csb"), 15, name);
    EXPECT_NE(log.text().find(line), std::string::npos) << c.bytes << ": " << log.text();
    // Byte 64 of the padded case is a space, so reading it as a header would give a body size of
    // 0x20202020. This message would mean that the header was read first.
    EXPECT_EQ(log.text().find("inflate limit"), std::string::npos) << log.text();
  }
}

}  // namespace
}  // namespace cocostudio
