/*
 * Checks the binary scene format byte by byte, from single encoded numbers up to whole files.
 * Tests either spell out bytes by hand or let the Writer produce them, write them into the scratch
 * folder and load them through a CCBReader. Accepted files are judged by the properties of the
 * resulting node, refused ones by a null result and usually by the text captured from standard
 * output. Several tests compare the Writer with handwritten bytes as well, so that reader and
 * writer cannot drift together unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "cocos2dx/base/CCData.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/builder_reader/CCBValue.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

class Format : public BuilderTest {
 protected:
  // A sprite whose blend function carries the given raw bytes as its two unsigned ints.
  Bytes spriteWithBlendBytes(const Bytes& source, const Bytes& destination) {
    Writer writer;
    return writer.file(Node{"CCSprite", {{kCCBPropTypeBlendmode, "blendFunc", cat({source, destination})}}});
  }

  CCNode* loadBytes(const Bytes& bytes, const std::string& name = "scene.ccbi") {
    write(name, bytes);
    return load(name);
  }
};

TEST_F(Format, UnsignedIntegersDecodeFromTheirBitPatterns) {
  struct Case {
    Bytes bytes;
    unsigned int value;
  };
  // Bits are read from the lowest up: n zeros, a one, then n more bits, and the number formed is
  // the value plus one. 0x14 gives 0,0,1,0,1, which is binary 101 = 5, so 4. The bytes C0 14 give
  // six zeros and then 1100101 = 101, so 100.
  for (const Case& c : {Case{{0x01}, 0}, {{0x02}, 1}, {{0x06}, 2}, {{0x04}, 3}, {{0x14}, 4}, {{0xC0, 0x14}, 100}}) {
    auto* sprite = dynamic_cast<CCSprite*>(loadBytes(spriteWithBlendBytes(c.bytes, {0x01})));
    ASSERT_NE(sprite, nullptr) << c.value;
    EXPECT_EQ(sprite->getBlendFunc().src, c.value);
    EXPECT_EQ(sprite->getBlendFunc().dst, 0u) << "the next integer starts on the next whole byte";
    EXPECT_EQ(u(c.value), c.bytes) << "the test writer agrees";
  }
}

TEST_F(Format, SignedIntegersAndFloatsDecodeFromTheirBytes) {
  struct IntCase {
    Bytes bytes;
    int value;
  };
  // Signed values use the same bit pattern and then fold the sign in: an odd number n means (n -
  // 1) / 2 and an even one means -n / 2. So 0x04, which reads as 4, is -2, and 0x14, which reads
  // as 5, is 2.
  for (const IntCase& c : {IntCase{{0x01}, 0}, {{0x02}, -1}, {{0x06}, 1}, {{0x04}, -2}, {{0x14}, 2}}) {
    Writer writer;
    CCNode* node = loadBytes(writer.file(Node{"CCNode", {{kCCBPropTypeInteger, "tag", c.bytes}}}));
    ASSERT_NE(node, nullptr) << c.value;
    EXPECT_EQ(node->getTag(), c.value);
    EXPECT_EQ(s(c.value), c.bytes);
  }
  struct FloatCase {
    Bytes bytes;
    float value;
  };
  // The first byte selects the form. 0 to 3 stand for a constant with no further bytes, 4 is
  // followed by a signed integer, and the other values used here, 5 and 9, by four bytes of an
  // IEEE float, lowest byte first: 00 00 20 41 is 0x41200000 = 10.
  for (const FloatCase& c : {FloatCase{{0}, 0.0f},
                             {{1}, 1.0f},
                             {{2}, -1.0f},
                             {{3}, 0.5f},
                             {{4, 0x02}, -1.0f},
                             {{5, 0x00, 0x00, 0x80, 0x3F}, 1.0f},
                             {{9, 0x00, 0x00, 0x20, 0x41}, 10.0f}}) {
    Writer writer;
    CCNode* node = loadBytes(writer.file(Node{"CCNode", {{kCCBPropTypeDegrees, "rotation", c.bytes}}}));
    ASSERT_NE(node, nullptr) << c.value;
    EXPECT_FLOAT_EQ(node->getRotation(), c.value);
  }
}

// A string has a two-byte length, high byte first. Its value stops at the zero after "A", but the
// reader must still pass all three bytes, or the next table entry, "note", would be misread.
TEST_F(Format, StringEndsAtAZeroByteAndSkipsItsWholeLength) {
  // Table: "CCNode", then a string of length 3 holding 41 00 42, then "note".
  const Bytes bytes = cat({Bytes{0x69, 0x62, 0x63, 0x63, 0x0C, 0x00}, u(3), str("CCNode"),
                           Bytes{0x00, 0x03, 0x41, 0x00, 0x42}, str("note"), u(0), s(-1),
                           // root: CCNode, no outlet, no animation, one string property "note" = string 1
                           cat({u(0), u(0), u(0), u(1), u(0), u(kCCBPropTypeString), u(2), byte(0), u(1), u(0)})});
  CCBReader* r = reader();
  write("string.ccbi", bytes);
  CCNode* node = r->load(path("string.ccbi").c_str());
  ASSERT_NE(node, nullptr);
  // A plain node has no property "note", so the value lands in the custom properties of the shared
  // library's loader and is fetched from there.
  CCNodeLoader* loader = CCNodeLoaderLibrary::sharedLibrary()->getLoader("CCNode");
  auto* value = dynamic_cast<CCBValue*>(loader->getCustomProperties()->objectForKey("note"));
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value->getStringValue(), "A");
  EXPECT_EQ(value->getType(), CCBValue::kStringValue);
}

TEST_F(Format, TheSmallestCompleteFileLoadsANode) {
  const Bytes smallest{0x69, 0x62, 0x63, 0x63, 0x0C, 0x00, 0x02, 0x00, 0x06, 0x43, 0x43, 0x4E,
                       0x6F, 0x64, 0x65, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  Writer writer;
  EXPECT_EQ(writer.file(Node{"CCNode"}), smallest);
  Bytes trailing = smallest;
  // Bytes after the root node are left unread and do not make the load fail.
  trailing.insert(trailing.end(), {0xFF, 0x00, 0x13});
  for (const Bytes& bytes : {smallest, trailing}) {
    CCNode* node = loadBytes(bytes);
    ASSERT_NE(node, nullptr);
    // Compares the exact type, since a dynamic_cast would also accept a subclass.
    EXPECT_EQ(typeid(*node), typeid(CCNode));
    EXPECT_EQ(node->getChildrenCount(), 0u);
  }
}

// Each refusal names the file: another version, a file that does not begin
// as a scene file, and one that ends before its header.
TEST_F(Format, OtherVersionsMagicNumbersAndShortFilesAreRefusedNamingTheFile) {
  const Bytes version6{0x69, 0x62, 0x63, 0x63, 0x1C, 0x00, 0x02, 0x00, 0x06, 0x43, 0x43, 0x4E,
                       0x6F, 0x64, 0x65, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  // Built from the version 6 bytes, so the file is wrong in both respects. The expected message
  // speaks of the magic number, which means that it is checked before the version.
  Bytes badMagic = version6;
  badMagic[0] = 0x68;
  // 0x27 is an apostrophe, which the log writes as \x27 because the text itself stands in
  // apostrophes.
  badMagic[1] = 0x27;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* before;  // the file's path, quoted, comes between
    const char* after;
  };
  const Case cases[] = {
      {"version6.ccbi", version6, "WARNING! Incompatible ccbi file version (file: 6 reader: 5) in ", "\n"},
      {"magic.ccbi", badMagic, "CCBReader: ",
       " is not a scene file of the builder: it begins with 'h\\x27cc' where one begins with 'ibcc'; the scene "
       "file is not loaded\n"},
      {"short.ccbi",
       {0x69, 0x62, 0x63},
       "CCBReader: ",
       ": the data ends before the header at byte 0; the scene file is not loaded\n"},
  };
  for (const Case& c : cases) {
    CapturedStdout log;
    EXPECT_EQ(loadBytes(c.bytes, c.name), nullptr) << c.name;
    EXPECT_NE(log.text().find(c.before + ccQuoted(path(c.name)) + c.after), std::string::npos)
        << c.name << ": " << log.text();
  }
}

// A document that uses most of the format: sequences with callbacks and
// sounds, animated properties, outlets, custom properties and children.
Bytes richDocument() {
  Writer writer;
  writer.autoPlaySequenceId = 0;
  writer.sequence(1.0f, "intro", 0, -1, {{0.5f, "onHalf", 1}}, {{0.25f, "click.wav"}});
  Node sprite{"CCSprite",
              {{kCCBPropTypePosition, "position", position(10, 20, 2)},
               {kCCBPropTypeColor3, "color", colour(1, 2, 3)},
               {kCCBPropTypeByte, "opacity", byte(128)}}};
  sprite.animations = {{0,
                        {{"position", kCCBPropTypePosition, {{0, 1, pair(1, 2)}, {1, 2, pair(3, 4), 2.0f}}},
                         {"opacity", kCCBPropTypeByte, {{0, 0, byte(10)}, {0.5f, 1, byte(200)}}}}}};
  sprite.assignmentType = 1;
  sprite.assignmentName = "hero";
  Node layer{"CCLayerColor", {{kCCBPropTypeSize, "contentSize", cat({f(50), f(50), u(1)})}}, {sprite}};
  layer.extra = {{kCCBPropTypeFloat, "speed", f(2.5f)}};
  // The text is referenced through the same Writer that produces the file, because the reference
  // is an index into that Writer's string table.
  return writer.file(Node{"CCNode", {}, {layer, Node{"CCLabelTTF", {{kCCBPropTypeText, "string", writer.ref("hi")}}}}});
}

TEST_F(Format, EveryTruncationOfAValidFileFailsCleanly) {
  const Bytes whole = richDocument();
  // The complete document has to load first. Otherwise the nulls below could come from a fault in
  // the document and not from the cut.
  ASSERT_NE(loadBytes(whole), nullptr);
  CapturedStdout log;
  // Covers each proper prefix, starting with the empty file and ending one byte short of the
  // whole.
  for (size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(loadBytes(cut, "cut.ccbi"), nullptr) << size << " of " << whole.size();
  }
  const std::string text = log.text();
  EXPECT_NE(text.find("the data ends"), std::string::npos);
}

TEST_F(Format, HostileValuesFailTheLoadWithALogLine) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* logged;
  };
  // The bytes that open a version 5 file. The rows continue from here with the string table, the
  // sequences and the root node, up to the value under test.
  const Bytes header{0x69, 0x62, 0x63, 0x63, 0x0C, 0x00};
  const Bytes zeros(8, 0x00);
  const Bytes huge = u(0xFFFFFFFFu);
  // The huge counts are far beyond what the few remaining bytes could hold. In the reference row
  // the table has one string, so index 0 is the last valid one and 1 is just past it.
  std::vector<Case> cases = {
      {"64 zero bits as the string count", cat({header, zeros, Bytes(8, 0xFF)}), "more than 63 leading zero bits"},
      {"string count 0xFFFFFFFF", cat({header, huge, str("CCNode")}), "a count is larger"},
      {"string ref equal to the count", cat({header, u(1), str("CCNode"), u(0), s(-1), u(1)}), "past the string table"},
      {"child count 0xFFFFFFFF", cat({header, u(1), str("CCNode"), u(0), s(-1), u(0), u(0), u(0), u(0), u(0), huge}),
       "a count is larger"},
      {"property count 0xFFFFFFFF", cat({header, u(1), str("CCNode"), u(0), s(-1), u(0), u(0), u(0), huge, u(0)}),
       "a count is larger"},
      {"keyframe count 0xFFFFFFFF",
       cat({header, u(2), str("CCNode"), str("rotation"), u(0), s(-1), u(0), u(0), u(1), u(0), u(1), u(1), u(5), huge}),
       "a count is larger"},
      {"sequence count 0xFFFFFFFF", cat({header, u(1), str("CCNode"), huge}), "a count is larger"},
  };
  // An unknown property type is reported and reading goes on out of step, until a check fails.
  {
    Writer writer;
    Node root{
        "CCNode", {{28, "mystery", cat({f(1), f(2), u(0)})}, {kCCBPropTypeInteger, "tag", s(3)}}, {Node{"CCNode"}}};
    cases.push_back({"property type 28", writer.file(root), "Unexpected property type: '28'!"});
  }
  for (const Case& c : cases) {
    CapturedStdout log;
    EXPECT_EQ(loadBytes(c.bytes, "hostile.ccbi"), nullptr) << c.what;
    const std::string text = log.text();
    EXPECT_NE(text.find(c.logged), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(Format, ValuesKeepTheirKind) {
  EXPECT_TRUE(CCBValue::create(true)->getBoolValue());
  // Of the integers tried, 1 converts to true and 2 does not, so this is not the usual nonzero
  // rule.
  EXPECT_FALSE(CCBValue::create(2)->getBoolValue());
  EXPECT_TRUE(CCBValue::create(1)->getBoolValue());
  // The casts here and on the null string below select the overload of create, and with it the
  // kind of value stored.
  EXPECT_EQ(CCBValue::create(static_cast<unsigned char>(200))->getByteValue(), 200);
  EXPECT_EQ(CCBValue::create(std::nanf(""))->getIntValue(), 0) << "NaN gives 0";
  EXPECT_EQ(CCBValue::create(1e30f)->getIntValue(), 2147483647) << "saturates";
  EXPECT_STREQ(CCBValue::create(static_cast<const char*>(nullptr))->getStringValue(), "");
  CCData empty(nullptr, 0);
  EXPECT_EQ(empty.getSize(), 0u);
  const unsigned char three[] = {1, 2, 3};
  CCData copy(three, 3);
  EXPECT_EQ(copy.getBytes()[2], 3);
}

}  // namespace
}  // namespace cocos2d::testing
