/*
 * Checks how JSON members and array elements are read when they are present, absent, null, of the
 * wrong kind or out of range. Most tests parse a short literal into the fixture's document and
 * read it through the shared helper, passing a default that differs from the expected answer so
 * that a fallback shows. Failed lookups give one shared null value on which further reads still
 * work. Wrong kinds are also told to a listener, set for a scope and restored when that scope
 * ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "extensions/editor_files/JsonReadHelper.h"
#include "support/CapturedStdout.h"

namespace cocostudio {
namespace {

class JsonRead : public ::testing::Test {
 protected:
  // The reference returned is document_ itself, so a second call in the same test changes what the
  // first one gave. The text is often a temporary that is gone before the reads, so whatever they
  // need must live in the document. EXPECT is used because gtest's ASSERT macros cannot return
  // from a function that yields a value.
  const rapidjson::Value& parse(const std::string& text) {
    EXPECT_TRUE(JsonReadHelper::parse(document_, text.data(), text.size(), "test.json")) << text;
    return document_;
  }

  // Gtest builds a new fixture for each test, so the reference is fetched again each time and a
  // purge in one test does not leave the next with an old one.
  JsonReadHelper& helper = *JsonReadHelper::shared();
  rapidjson::Document document_;
};

TEST_F(JsonRead, AbsentOrNullMembersGiveTheDefault) {
  const rapidjson::Value& none = parse(R"({"a": 1})");
  EXPECT_EQ(helper.getInt(none, "opacity", 255), 255);
  // A separate document is needed because parse() would overwrite the one that none still refers
  // to.
  rapidjson::Document other;
  const std::string nullOpacity = R"({"opacity": null})";
  ASSERT_TRUE(JsonReadHelper::parse(other, nullOpacity.data(), nullOpacity.size(), "null.json"));
  EXPECT_EQ(helper.getInt(other, "opacity", 255), 255);
  // The key counts as present although its value is null, while getInt above treats the same null
  // as absent and gives 255.
  EXPECT_TRUE(helper.hasMember(other, "opacity"));
  rapidjson::Document zero;
  const std::string zeroOpacity = R"({"opacity": 0})";
  ASSERT_TRUE(JsonReadHelper::parse(zero, zeroOpacity.data(), zeroOpacity.size(), "zero.json"));
  // A stored 0 is a value of its own and must not be taken for absence.
  EXPECT_EQ(helper.getInt(zero, "opacity", 255), 0);

  EXPECT_EQ(helper.getString(none, "name", nullptr), nullptr);
  // The failed lookup gives a null value rather than an error, so lookups can be chained without a
  // check at each level.
  EXPECT_EQ(helper.getInt(helper.getMember(none, "missing"), "a", 7), 7);
  EXPECT_EQ(helper.getInt(JsonReadHelper::nullValue(), "a", 7), 7);
  EXPECT_FALSE(helper.hasMember(JsonReadHelper::nullValue(), "a"));
  // Compared by address: even two failed lookups in a row end at the one shared null value.
  EXPECT_EQ(&helper.getMember(helper.getMember(none, "missing"), "again"), &JsonReadHelper::nullValue());
}

TEST_F(JsonRead, TypedReads) {
  const rapidjson::Value& object = parse(
      R"({"one": 1, "yes": true, "no": false, "x": 3, "y": 2.5, "big": 1e300, "word": "hi", "list": [1, null, "s"],
          "dup": 1, "dup": 2})");
  // The number 1 does not count as true, and the default of true is not used either.
  EXPECT_FALSE(helper.getBool(object, "one", true));
  EXPECT_TRUE(helper.getBool(object, "yes", false));
  EXPECT_FALSE(helper.getBool(object, "no", true));
  EXPECT_TRUE(helper.getBool(object, "absent", true));
  EXPECT_FLOAT_EQ(helper.getFloat(object, "x", 0), 3.0f);
  EXPECT_FLOAT_EQ(helper.getFloat(object, "y", 0), 2.5f);
  EXPECT_EQ(helper.getInt(object, "y", 0), 2);
  EXPECT_EQ(helper.getInt(object, "big", 0), 2147483647);
  EXPECT_EQ(helper.getFloat(object, "big", 0), 3.4028235e38f);
  EXPECT_STREQ(helper.getString(object, "word", nullptr), "hi");
  EXPECT_EQ(helper.getInt(object, "word", 4), 4);
  // The std::string on the right makes this compare characters instead of pointers.
  EXPECT_EQ(helper.getString(object, "x", "d"), std::string("d"));
  // The null element counts towards the size. A default of -1 keeps "not an array", as for the
  // word below, apart from any real size.
  EXPECT_EQ(helper.getArraySize(object, "list", -1), 3);
  EXPECT_EQ(helper.getArraySize(object, "word", -1), -1);
  EXPECT_FLOAT_EQ(helper.getFloatAt(object, "list", 0, 9), 1.0f);
  EXPECT_FLOAT_EQ(helper.getFloatAt(object, "list", 1, 9), 9.0f);
  EXPECT_STREQ(helper.getStringAt(object, "list", 2, nullptr), "s");
  // With a key written twice, the first one wins.
  EXPECT_EQ(helper.getInt(object, "dup", 0), 1);
}

// A float past the float range reads as the largest float of its sign, by
// key and in an array: the narrowing of such a double has no defined value.
TEST_F(JsonRead, AFloatPastTheFloatRangeReadsAsTheLargestFloat) {
  struct Case {
    const char* written;
    float read;
  };
  const float largest = std::numeric_limits<float>::max();
  // 3.5e38 lies just past the range, 3.4028234663852886e38 is the largest float itself, and 1e38
  // is inside and must come through as the ordinary nearest float.
  for (const Case& c : {Case{"1e300", largest}, Case{"-1e300", -largest}, Case{"3.5e38", largest},
                        Case{"-1e39", -largest}, Case{"3.4028234663852886e38", largest}, Case{"1e38", 1e38f}}) {
    const rapidjson::Value& object = parse(std::string(R"({"x": )") + c.written + R"(, "list": [)" + c.written + "]}");
    EXPECT_EQ(helper.getFloat(object, "x", 0), c.read) << c.written;
    EXPECT_EQ(helper.getFloatAt(object, "list", 0, 0), c.read) << c.written;
  }
}

// Number reads that find another kind tell the listener of their thread,
// and the listener before it hears again when its scope ends.
TEST_F(JsonRead, NumbersOfAnotherKindAreToldToTheListener) {
  struct Heard : JsonNumberListener {
    void notANumber(const char* key, const rapidjson::Value& value, double defaultValue) override {
      // The default is cut to an int for the text, so 2.5 is recorded as 2.
      text += std::string(key) + "=" + JsonReadHelper::describe(value) + "/" + std::to_string(int(defaultValue)) + ";";
    }
    std::string text;
  };
  // The long text is 39 letters and then a character of two bytes in UTF-8, at bytes 40 and 41, so
  // a plain cut after 40 bytes would split it.
  const rapidjson::Value& object =
      parse(R"({"n": 4, "none": null, "word": "fifty", "yes": true, "list": [1, {}], "long": ")" +
            std::string(39, 'a') + "\u00e9 and more\"}");
  Heard outer, inner;
  JsonReadHelper::NumberListenerScope outerScope(&outer);
  EXPECT_EQ(helper.getInt(object, "n", 7), 4);
  EXPECT_EQ(helper.getInt(object, "none", 7), 7);
  EXPECT_EQ(helper.getInt(object, "absent", 7), 7);
  EXPECT_STREQ(helper.getString(object, "n", "d"), "d") << "texts are not numbers' business";
  // A real number, a null, an absent key and a text read of a number all leave the listener
  // silent.
  EXPECT_EQ(outer.text, "");
  {
    JsonReadHelper::NumberListenerScope innerScope(&inner);
    EXPECT_EQ(helper.getInt(object, "word", 7), 7);
    EXPECT_FLOAT_EQ(helper.getFloat(object, "yes", 2.5f), 2.5f);
    EXPECT_FLOAT_EQ(helper.getFloatAt(object, "list", 1, 3), 3.0f);
  }
  // An array element is reported under the key of its array, without its index.
  EXPECT_EQ(inner.text, "word=the text \"fifty\"/7;yes=true/2;list=an object/3;");
  EXPECT_EQ(helper.getInt(object, "long", 0), 0);
  // Cut before the character whose second byte would be the 41st.
  EXPECT_EQ(outer.text, "long=the text \"" + std::string(39, 'a') + "...\"/0;");
}

// A true or false read that finds another kind reads as false and tells the
// listener; true, false, null and an absent key tell it nothing.
TEST_F(JsonRead, BooleansOfAnotherKindAreToldToTheListener) {
  struct Heard : JsonNumberListener {
    void notANumber(const char*, const rapidjson::Value&, double) override {}
    void notABoolean(const char* key, const rapidjson::Value& value) override {
      text += std::string(key) + "=" + JsonReadHelper::describe(value) + ";";
    }
    std::string text;
  };
  const rapidjson::Value& object = parse(R"({"on": true, "off": false, "none": null, "one": 1, "word": "yes"})");
  Heard heard;
  JsonReadHelper::NumberListenerScope scope(&heard);
  EXPECT_TRUE(helper.getBool(object, "on", false));
  EXPECT_FALSE(helper.getBool(object, "off", true));
  EXPECT_TRUE(helper.getBool(object, "none", true));
  EXPECT_TRUE(helper.getBool(object, "absent", true));
  EXPECT_EQ(heard.text, "");
  // Unlike a number of the wrong kind, which gives the default, a wrong kind here gives false even
  // though the default is true.
  EXPECT_FALSE(helper.getBool(object, "one", true));
  EXPECT_FALSE(helper.getBool(object, "word", true));
  EXPECT_EQ(heard.text, "one=the number 1;word=the text \"yes\";");
}

TEST_F(JsonRead, IndexesOutsideGiveTheNullValue) {
  const rapidjson::Value& object = parse(R"({"list": [1, 2, 3], "word": "abc"})");
  const rapidjson::Value& list = helper.getMember(object, "list");
  struct Case {
    int index;
    bool valid;
  };
  // Only the first entry names Case: it fixes the type of the list, and the other braces convert
  // to it. With three elements, 2 is the last index and 3 is one past it.
  for (auto [index, valid] : {Case{2, true}, {3, false}, {-1, false}, {0, true}}) {
    EXPECT_EQ(helper.isValidIndex(list, index), valid) << index;
    EXPECT_EQ(helper.isValid(helper.getElement(list, index)), valid) << index;
    EXPECT_EQ(helper.isValid(helper.getArrayElement(object, "list", index)), valid) << index;
    EXPECT_EQ(helper.isValid(helper.getArrayElementAt(object, "list", index)), valid) << index;
  }
  // Neither an object nor a text can be indexed, even at 0, and an array cannot be asked for a
  // key.
  EXPECT_FALSE(helper.isValidIndex(object, 0));
  EXPECT_FALSE(helper.isValid(helper.getArrayElement(object, "word", 0)));
  EXPECT_FALSE(helper.isValid(helper.getElement(object, 0)));
  EXPECT_FALSE(helper.isValid(helper.getMember(list, "a")));
}

TEST_F(JsonRead, ParseTakesTheLengthAndRefusesBadText) {
  // The bytes after the length are not part of the document.
  const char bytes[] = R"({"a": 5}garbage)";
  rapidjson::Document document;
  // The first 8 bytes are exactly {"a": 5}.
  ASSERT_TRUE(JsonReadHelper::parse(document, bytes, 8, "cut.json"));
  EXPECT_EQ(helper.getInt(document, "a", 0), 5);

  CapturedStdout log;
  // The size without the terminator takes in the trailing word, which makes the text invalid.
  EXPECT_FALSE(JsonReadHelper::parse(document, bytes, sizeof(bytes) - 1, "bad.json"));
  EXPECT_FALSE(JsonReadHelper::parse(document, bytes, 0, "empty.json"));
  // After the refusals the document holds null and not the earlier {"a": 5}.
  EXPECT_TRUE(document.IsNull());
  const std::string text = log.text();
  EXPECT_NE(text.find("bad.json"), std::string::npos) << text;
  EXPECT_NE(text.find("empty.json"), std::string::npos) << text;

  // Nesting far past any stack: the iterative parser takes it.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(JsonReadHelper::parse(document, deep.data(), deep.size(), "deep.json"));
}

TEST_F(JsonRead, PurgeMakesANewInstance) {
  // The fixture's helper was taken before the purge, so the test goes on only with pointers
  // fetched afterwards. It does not compare them with the old address, which a new object may
  // occupy again.
  JsonReadHelper::purge();
  JsonReadHelper* fresh = JsonReadHelper::shared();
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(fresh, JsonReadHelper::shared());
}

}  // namespace
}  // namespace cocostudio
