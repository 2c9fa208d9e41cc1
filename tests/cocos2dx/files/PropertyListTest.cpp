/*
 * Checks the property-list readers and writer: XML and binary input load into the same containers,
 * written dictionaries read back equal, and broken, oversized or too deeply nested input is
 * refused. Input comes from fixture files, XML strings and hand-built binary lists, and dumpObject
 * flattens results so that one string comparison covers values and order. Objects loaded through
 * createCC...WithContentsOfFile or create...FromData belong to the caller, so the tests release
 * them or pass them to dumpAndRelease. The writing tests work in a ScratchFolder and also check
 * that a refused write leaves the earlier file as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CompressionTestSupport.h"
#include "PlistTestSupport.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/files/PlistValues.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// What plist/sample.plist (and its binary twin) map to: numbers and booleans
// become their text, data and dates are left out, order is kept.
const char* const kSampleDump =
    "{name=\"hero & co <1>\";count=\"3\";negative=\"-7\";big=\"9007199254740993\";half=\"0.5\";"
    "tenth=\"0.1\";whole=\"2\";yes=\"1\";no=\"0\";text=\"Grüße, 世界\";empty=\"\";"
    "frames=[\"a.png\",\"10\",{rect=\"{{0,0},{32,32}}\";rotated=\"0\";},[],];"
    "nested={inner={deep=\"value\";};};zz last=\"end\";}";

// Takes over the caller's reference. A null object gives "null" and is skipped by the release, so
// a failed load shows up as a text mismatch instead of a crash. The text is built first because
// the release may destroy the object.
std::string dumpAndRelease(CCObject* object) {
  std::string text = dumpObject(object);
  CC_SAFE_RELEASE(object);
  return text;
}

// The result belongs to the caller, and is null when the data is refused or its root is not a
// dictionary.
CCDictionary* dictFromBytes(const Bytes& data) {
  return CCPropertyList::createDictionaryFromData(data.data(), data.size(), "test data");
}

// A binary property list of containers (Apple's "bplist00" layout: objects,
// offset table, 32-byte trailer). Each entry lists the references of an array.
Bytes binaryPlistOfArrays(const std::vector<std::vector<uint32_t>>& arrays, uint64_t top = 0) {
  // The first object starts at index 8, right after this header; a test that patches its marker
  // byte relies on that.
  Bytes out = bytesOf("bplist00");
  std::vector<uint32_t> offsets;
  for (const auto& refs : arrays) {
    // Taken before the object is written, so it is the object's own start. Entry i of arrays
    // becomes object i, which is the number a reference uses.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    // The marker's low four bits hold the count, so {1, 1} gives 0xA2. The value 15 is reserved to
    // say that the count follows as an integer object.
    if (refs.size() < 15) {
      out.push_back(static_cast<unsigned char>(0xA0 | refs.size()));
    } else {
      out.push_back(0xAF);
      // Marks an integer of 2^2 = 4 bytes, high byte first: 15 references give AF 12 00 00 00 0F.
      out.push_back(0x12);
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(refs.size() >> shift));
    }
    for (uint32_t ref : refs)
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(ref >> shift));
  }
  // Must be read before the offsets are appended, while the size is still the end of the objects.
  uint64_t table = out.size();
  for (uint32_t offset : offsets)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(offset >> shift));
  Bytes trailer(32, 0);
  // Widths in bytes of an offset and of a reference. Both must stay equal to what the loops above
  // write, or the reader would split the bytes wrongly.
  trailer[6] = 4;
  trailer[7] = 4;
  // Three 64-bit numbers, high byte first: i = 0 takes the top byte with a shift of 56, i = 7 the
  // lowest with a shift of 0.
  for (int i = 0; i < 8; ++i) {
    trailer[8 + i] = static_cast<unsigned char>(static_cast<uint64_t>(arrays.size()) >> (56 - 8 * i));
    trailer[16 + i] = static_cast<unsigned char>(top >> (56 - 8 * i));
    trailer[24 + i] = static_cast<unsigned char>(table >> (56 - 8 * i));
  }
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// The root dictionary adds a level of its own: nestedXml(2) is a dictionary holding an array
// holding an array, three levels deep.
std::string nestedXml(int arrays) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
  for (int i = 0; i < arrays; ++i) xml += "<array>";
  for (int i = 0; i < arrays; ++i) xml += "</array>";
  return xml + "</dict></plist>";
}

// Gives each test a fresh set of file utilities and purges them afterwards, so nothing they hold
// carries over into the next test.
class PropertyList : public ::testing::Test {
 protected:
  void SetUp() override { CCFileUtils::sharedFileUtils(); }
  void TearDown() override { CCFileUtils::purgeFileUtils(); }

  // As a member it is destroyed after TearDown has run, so the pool outlives the purge of the file
  // utilities.
  PoolScope pool_;
};

TEST_F(PropertyList, XmlAndBinaryFixturesLoadToTheSameDictionary) {
  for (const char* name : {"plist/sample.plist", "plist/sample.bplist"}) {
    CCDictionary* dict = CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(fixturePath(name));
    // Has to stop the test here, since the next line dereferences the pointer.
    ASSERT_NE(dict, nullptr) << name;
    EXPECT_EQ(dict->retainCount(), 1u) << "the caller owns the only reference";
    EXPECT_EQ(dumpAndRelease(dict), kSampleDump) << name;
  }
}

// The root's numbers as the file writes them, where the parser reads "0,8" as
// 0; nested numbers, strings, comments and binary lists give none.
TEST_F(PropertyList, WrittenRootNumbersAreTheFilesOwnTexts) {
  // The number typed as a string and those inside inner and list must not be picked up. The key
  // after comes behind a nested dictionary, an array and an empty dictionary, so it is found only
  // if the scan knows it is back at the root.
  const Bytes xml = bytesOf(
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
      "<!-- <key>comment</key><real>1</real> -->\n"
      "  <key>life</key> <real> 0,8 </real>\n"
      "  <key>count</key><integer>12abc</integer>\n"
      "  <key>name</key><string>7</string>\n"
      "  <key>inner</key><dict><key>deep</key><real>0,5</real></dict>\n"
      "  <key>list</key><array><real>3</real></array>\n"
      "  <key>empty</key><dict/>\n"
      "  <key>after</key><real>2.5</real>\n"
      "</dict></plist>\n");
  // The blanks around 0,8 are gone, but the text is otherwise untouched, trailing letters
  // included.
  const std::map<std::string, std::string> expected = {{"life", "0,8"}, {"count", "12abc"}, {"after", "2.5"}};
  EXPECT_EQ(CCPropertyList::writtenRootNumbers(xml.data(), xml.size()), expected);
  CCDictionary* dict = dictFromBytes(xml);
  ASSERT_NE(dict, nullptr);
  EXPECT_STREQ(dict->valueForKey("life")->getCString(), "0") << "what the parser reads";
  dict->release();
  const Bytes binary = readBytes(fixturePath("plist/sample.bplist"));
  EXPECT_TRUE(CCPropertyList::writtenRootNumbers(binary.data(), binary.size()).empty());
}

TEST(PlistValues, NumbersAndRectanglesAreKnownByTheirWholeText) {
  // Blanks around a number are accepted, and so is a point with digits on one side only.
  for (const char* number : {"0", "-1", "+2", "0.5", ".5", "5.", "1e-05", "-2.5E+3", " 3 ", "\n12\t"})
    EXPECT_TRUE(ccIsNumberText(number)) << number;
  // These are std::string so that the last one keeps its NUL: as a plain C string it would end
  // after "1" and count as a number.
  for (const std::string& text : {std::string(""), std::string(" "), std::string("radius"), std::string("0,8"),
                                  std::string("1e"), std::string("1.2.3"), std::string("12px"), std::string("--1"),
                                  std::string("."), std::string("0x10"), std::string("inf"), std::string("1\0", 2)})
    EXPECT_FALSE(ccIsNumberText(text)) << text;
  for (const char* rect : {"{{0,0},{32,32}}", "{ {0, -1.5} , {32.5, 1e2} }"}) EXPECT_TRUE(ccIsRectText(rect)) << rect;
  // Each text misses one part of the form, two braced pairs inside an outer pair with nothing
  // after it; one has the letter O where a digit belongs.
  for (const char* text : {"", "{0,0,32,32}", "{{0,0},{32,32}", "{{0,0},{32,32}}x", "{{O,0},{32,32}}", "{{0,0},{32}}",
                           "{{0;0},{32,32}}", "{0,0}"})
    EXPECT_FALSE(ccIsRectText(text)) << text;
}

TEST_F(PropertyList, CreateWithContentsOfFileGoesThroughTheFileUtilities) {
  // Not released here: by the cocos2d-x convention this factory returns an autoreleased object,
  // unlike the file utilities' createCCDictionaryWithContentsOfFile.
  CCDictionary* dict = CCDictionary::createWithContentsOfFile(fixturePath("plist/sample.plist").c_str());
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(dumpObject(dict->objectForKey(std::string("nested"))), "{inner={deep=\"value\";};}");
  EXPECT_EQ(CCDictionary::createWithContentsOfFile(fixturePath("plist/missing.plist").c_str()), nullptr);
}

TEST_F(PropertyList, WrittenDictionaryReadsBackEqual) {
  ScratchFolder folder;
  CCDictionary* dict = CCDictionary::create();
  // Goes in ahead of "first", so a writer or reader that sorted the keys would change the dump.
  // Its value holds characters that XML must escape.
  dict->setObject(CCString::create("b & <c>"), std::string("second"));
  dict->setObject(CCString::create("x"), std::string("first"));
  CCDictionary* inner = CCDictionary::create();
  inner->setObject(CCString::create("1.5"), std::string("scale"));
  dict->setObject(inner, std::string("inner"));
  CCArray* list = CCArray::create();
  list->addObject(CCString::create("one"));
  list->addObject(CCInteger::create(2));  // not a property-list kind: left out
  list->addObject(CCArray::create());
  dict->setObject(list, std::string("list"));
  // This entry and the flag below are dropped together with their keys, so neither appears in the
  // dump further down.
  dict->setObject(CCInteger::create(7), std::string("number"));
  dict->setObject(CCBool::create(true), std::string("flag"));
  dict->setObject(CCString::create("Grüße"), std::string("ünïcode key"));

  std::string path = folder.path("out.plist");
  ASSERT_TRUE(CCFileUtils::sharedFileUtils()->writeToFile(dict, path));
  // Both temporaries live until the end of this statement, so the pointer is still valid while the
  // string copies the bytes.
  std::string text(reinterpret_cast<const char*>(readBytes(path).data()), readBytes(path).size());
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << "written as XML";

  CCDictionary* back = CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(path);
  EXPECT_EQ(dumpAndRelease(back),
            "{second=\"b & <c>\";first=\"x\";inner={scale=\"1.5\";};list=[\"one\",[],];ünïcode key=\"Grüße\";}");
  EXPECT_TRUE(dict->writeToFile(path.c_str())) << "CCDictionary::writeToFile uses the same writer";
}

TEST_F(PropertyList, NullDictionaryWritesAnEmptyList) {
  ScratchFolder folder;
  std::string path = folder.path("empty.plist");
  ASSERT_TRUE(CCFileUtils::sharedFileUtils()->writeToFile(nullptr, path));
  // An empty dictionary dumps as "{}" and a failed load as "null", so this also proves that the
  // file could be read.
  EXPECT_EQ(dumpAndRelease(CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(path)), "{}");
}

TEST_F(PropertyList, FailedWriteReportsFalseAndKeepsTheOldFile) {
  ScratchFolder folder;
  std::string path = folder.path("keep.plist");
  CCDictionary* good = CCDictionary::create();
  good->setObject(CCString::create("old"), std::string("v"));
  ASSERT_TRUE(CCFileUtils::sharedFileUtils()->writeToFile(good, path));
  Bytes before = readBytes(path);

  CCDictionary* cyclic = CCDictionary::create();
  cyclic->setObject(CCString::create("new"), std::string("v"));
  CCArray* loop = CCArray::create();
  cyclic->setObject(loop, std::string("loop"));
  loop->addObject(cyclic);  // a container holding itself nests without end
  EXPECT_FALSE(CCFileUtils::sharedFileUtils()->writeToFile(cyclic, path));
  // Breaks the cycle: cyclic and loop retain each other, and neither count could reach zero
  // otherwise.
  loop->removeAllObjects();

  // A missing parent folder and an empty path are reported as false too, although the dictionary
  // itself can be written.
  EXPECT_FALSE(CCFileUtils::sharedFileUtils()->writeToFile(good, folder.path("no/such/folder/x.plist")));
  EXPECT_FALSE(CCFileUtils::sharedFileUtils()->writeToFile(good, ""));

  EXPECT_EQ(readBytes(path), before);
  // Only keep.plist may be there; a leftover from any of the three failed writes would raise the
  // count.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// A dictionary held at `levels` levels, each holding the one below under two
// keys: 2^levels leaves written out, from a few objects.
CCDictionary* sharedAtEveryLevel(int levels, CCString* leaf) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(leaf, std::string("v"));
  // The same dictionary goes under both keys, so a pass adds one object and doubles the leaves: 30
  // passes make 31 dictionaries but 2^30 leaves, about a thousand million.
  for (int i = 0; i < levels; ++i) {
    CCDictionary* up = CCDictionary::create();
    up->setObject(dict, std::string("a"));
    up->setObject(dict, std::string("b"));
    dict = up;
  }
  return dict;
}

// A write takes no more than a read takes back: shared containers count in
// every place they are held, and past the reader's counts of values or bytes
// nothing is written.
TEST_F(PropertyList, WritesStopAtWhatAReadTakesBack) {
  ScratchFolder folder;
  const std::string path = folder.path("keep.plist");
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  // Sharing alone is no reason to refuse: two levels write four leaves, and the file spells each
  // of them out.
  ASSERT_TRUE(files->writeToFile(sharedAtEveryLevel(2, CCString::create("x")), path));
  EXPECT_EQ(dumpAndRelease(files->createCCDictionaryWithContentsOfFile(path)),
            "{a={a={v=\"x\";};b={v=\"x\";};};b={a={v=\"x\";};b={v=\"x\";};};}");
  const Bytes before = readBytes(path);

  CCDictionary* wide = CCDictionary::create();
  // One string shared by all entries keeps memory small while the output grows. With the limit of
  // 67108864 bytes the loop runs from 0 to 64, so 65 megabytes would be written.
  CCString* megabyte = CCString::create(std::string(1024 * 1024, 'm'));
  for (unsigned long i = 0; i <= CCPropertyList::kMaxDataSize / (1024 * 1024); ++i)
    wide->setObject(megabyte, std::to_string(i));
  // Objects the list leaves out write nothing, but each is visited in every
  // place it is held: 10,000 integers held 100,000 times would take 10^9 steps.
  CCArray* unwritten = CCArray::createWithCapacity(10000);
  for (int i = 0; i < 10000; ++i) unwritten->addObject(CCInteger::create(i));
  CCArray* holders = CCArray::createWithCapacity(100000);
  for (int i = 0; i < 100000; ++i) holders->addObject(unwritten);
  CCDictionary* leftOut = CCDictionary::create();
  leftOut->setObject(holders, std::string("holders"));
  CapturedStdout log;
  // One dictionary for each way past the limits: values multiplied by sharing, bytes of text, and
  // visits to objects that are left out.
  for (CCDictionary* tooMuch : {sharedAtEveryLevel(30, CCString::create("x")), wide, leftOut})
    EXPECT_FALSE(files->writeToFile(tooMuch, path));
  // The same mistake from the same place is said once.
  EXPECT_EQ(occurrences(log.text(),
                        "a dictionary holding more than 1000000 values (those left out too; a container "
                        "held in several places counts in each) or writing more than 67108864 bytes "
                        "cannot be written as a property list"),
            1)
      << log.text();
  EXPECT_EQ(readBytes(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("")), {}), 1)
      << "no temporary file is left behind";

  // Under the count, what is left out still writes nothing and the rest writes.
  while (holders->count() > 99) holders->removeLastObject();
  // leftOut holds this same holders array, so the trimming shows here. 99 times 10,000 integers
  // are 990,000 values, and the hundred or so containers keep the total under 1,000,000.
  ASSERT_TRUE(files->writeToFile(leftOut, path));
  std::string holdersDump;
  for (int i = 0; i < 99; ++i) holdersDump += "[],";
  EXPECT_EQ(dumpAndRelease(files->createCCDictionaryWithContentsOfFile(path)), "{holders=[" + holdersDump + "];}");
}

TEST_F(PropertyList, ArrayReaderTakesArrayRootsAndAnswersEmptyOtherwise) {
  ScratchFolder folder;
  std::string arrayPath = folder.write(
      "list.plist", bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string><real>0.25"
                            "</real><dict><key>k</key><true/></dict></array></plist>"));
  CCFileUtils* utils = CCFileUtils::sharedFileUtils();
  EXPECT_EQ(dumpAndRelease(utils->createCCArrayWithContentsOfFile(arrayPath)), "[\"a\",\"0.25\",{k=\"1\";},]");

  // A dictionary root and a missing file both give an empty array, not null, and the caller must
  // release it like a loaded one.
  for (std::string path : {fixturePath("plist/sample.plist"), folder.path("missing.plist")}) {
    CCArray* array = utils->createCCArrayWithContentsOfFile(path);
    ASSERT_NE(array, nullptr) << path;
    EXPECT_EQ(array->count(), 0u) << path;
    array->release();
  }
  EXPECT_EQ(utils->createCCDictionaryWithContentsOfFile(arrayPath), nullptr) << "an array root is not a dictionary";
}

TEST_F(PropertyList, NestingUpToTheLimitLoadsAndDeeperIsRefused) {
  // The root dictionary is one level.
  CCDictionary* atLimit = dictFromBytes(bytesOf(nestedXml(CCPropertyList::kMaxDepth - 1)));
  // With kMaxDepth - 1 arrays below the root, the list is exactly as deep as allowed.
  ASSERT_NE(atLimit, nullptr);
  atLimit->release();
  // One array more puts the list a single level past the limit.
  EXPECT_EQ(dictFromBytes(bytesOf(nestedXml(CCPropertyList::kMaxDepth))), nullptr);
  // Deep enough that a walk using a stack frame for each level could run out of stack, so the
  // refusal has to come earlier.
  EXPECT_EQ(dictFromBytes(bytesOf(nestedXml(200000))), nullptr);
}

TEST_F(PropertyList, HostileBinaryListsAreRefused) {
  struct Case {
    const char* what;
    Bytes data;
  };
  std::vector<std::vector<uint32_t>> chain(100000);
  // The last entry stays empty and ends the chain, leaving its depth as the only thing wrong with
  // it.
  for (uint32_t i = 0; i + 1 < chain.size(); ++i) chain[i] = {i + 1};
  // Forty levels of [next, next]: tiny on disk, 2^40 values once expanded.
  std::vector<std::vector<uint32_t>> doubling(41);
  for (uint32_t i = 0; i < 40; ++i) doubling[i] = {i + 1, i + 1};
  Bytes sample = readBytes(fixturePath("plist/sample.bplist"));
  Bytes badTable = sample;
  // The last byte of the file is the low byte of the table offset in the trailer.
  badTable[badTable.size() - 1] = 0xFF;  // offset table past the end
  // Only objects 0 and 1 exist, so reference 7 names nothing.
  Bytes badRef = binaryPlistOfArrays({{1}, {7}});
  Bytes hugeCount = binaryPlistOfArrays({{}});
  hugeCount[8] = 0xAF;  // count follows as an 8-byte integer claiming 2^63 entries
  hugeCount.insert(hugeCount.begin() + 9, {0x13, 0x80, 0, 0, 0, 0, 0, 0, 0});

  for (const Case& c : std::vector<Case>{
           {"deep chain", binaryPlistOfArrays(chain)},
           {"cycle", binaryPlistOfArrays({{1}, {0}})},
           {"self reference", binaryPlistOfArrays({{0}})},
           {"expansion bomb", binaryPlistOfArrays(doubling)},
           {"truncated", Bytes(sample.begin(), sample.begin() + sample.size() / 2)},
           {"header only", bytesOf("bplist00")},
           {"offset table out of range", badTable},
           {"reference out of range", badRef},
           {"count past the data", hugeCount},
       }) {
    EXPECT_EQ(dictFromBytes(c.data), nullptr) << c.what;
    // The lists from binaryPlistOfArrays have an array on top, which the dictionary reader turns
    // down for its kind alone, so the array reader must be asked as well. For those cut from the
    // sample, whose root is a dictionary, the call above is the telling one.
    CCArray* array = CCPropertyList::createArrayFromData(c.data.data(), c.data.size(), c.what);
    EXPECT_EQ(array, nullptr) << c.what;
  }
  // A shared object referenced twice is fine when the expansion stays small.
  CCArray* shared = nullptr;
  // Object 0 holds object 1 twice, and object 1 holds the empty object 2: three objects expand to
  // five arrays, and the dump shows the shared one in both places.
  Bytes diamond = binaryPlistOfArrays({{1, 1}, {2}, {}});
  shared = CCPropertyList::createArrayFromData(diamond.data(), diamond.size(), "diamond");
  EXPECT_EQ(dumpAndRelease(shared), "[[[],],[[],],]");
}

// The parser underneath stops the whole process on a string with a NUL in it.
TEST_F(PropertyList, BinaryStringsHoldingNulAreRefused) {
  const Bytes sample = readBytes(fixturePath("plist/sample.bplist"));
  // Overwrites width bytes, starting at bytes into the first match of text, in a copy of the
  // sample. The length does not change, so the offsets in the file still hold. If the text is
  // absent the test fails and nothing is written.
  auto withNul = [&](const std::string& text, size_t at, size_t width) {
    Bytes data = sample;
    auto found = std::search(data.begin(), data.end(), text.begin(), text.end());
    EXPECT_NE(found, data.end()) << text;
    if (found != data.end()) std::fill_n(found + at, width, 0);
    return data;
  };
  // The length is given because the literal starts with a NUL. Every other byte is zero in
  // ordinary UTF-16 Latin text, so the case below clears both bytes of the r to make a real NUL
  // character.
  const std::string unicode("\0G\0r", 4);  // inside a UTF-16 value
  struct Case {
    const char* what;
    Bytes data;
  };
  for (const Case& c : std::vector<Case>{
           {"key", withNul("Tname", 2, 1)},
           {"ASCII value", withNul("hero & co", 4, 1)},
           {"UTF-16 value", withNul(unicode, 2, 2)},
       }) {
    EXPECT_EQ(dictFromBytes(c.data), nullptr) << c.what;
  }
}

TEST_F(PropertyList, MalformedXmlAndOversizedInputAreRefused) {
  struct Case {
    const char* what;
    std::string data;
  };
  std::string manyValues = "<plist><array>";
  // Runs one past the limit, so the values inside the array alone already exceed it.
  for (unsigned long i = 0; i <= CCPropertyList::kMaxNodes; ++i) manyValues += "<true/>";
  manyValues += "</array></plist>";
  Bytes sample = readBytes(fixturePath("plist/sample.plist"));
  for (const Case& c : std::vector<Case>{
           {"empty", ""},
           {"not a property list", "hello, world"},
           {"truncated", std::string(sample.begin(), sample.begin() + 300)},
           {"unclosed comment", "<plist><dict><!-- never closed </dict></plist>"},
           {"unclosed tag", "<plist><dict"},
           {"array root", "<plist><array><string>a</string></array></plist>"},
           {"too many values", manyValues},
       }) {
    EXPECT_EQ(CCPropertyList::createDictionaryFromData(reinterpret_cast<const unsigned char*>(c.data.data()),
                                                       c.data.size(), c.what),
              nullptr)
        << c.what;
  }
  // One byte more than the reader accepts.
  Bytes huge(CCPropertyList::kMaxDataSize + 1, ' ');
  EXPECT_EQ(dictFromBytes(huge), nullptr);
  // A null pointer must be refused even when the length claims there are bytes to read.
  EXPECT_EQ(CCPropertyList::createDictionaryFromData(nullptr, 10, "null"), nullptr);
}

// Seeded mutations of both fixtures: whatever the parsers make of them, they
// must neither crash nor read out of bounds (run under ASan).
TEST_F(PropertyList, MutatedFixturesNeverCrash) {
  // The fixed seed and the generator's standard sequence make every run try the same inputs, so a
  // failure can be repeated.
  std::mt19937 random(20261213);
  for (const char* name : {"plist/sample.plist", "plist/sample.bplist"}) {
    Bytes original = readBytes(fixturePath(name));
    for (int round = 0; round < 3000; ++round) {
      // Starts from the intact fixture each round, so that damage does not pile up until the
      // parsers reject everything at once.
      Bytes data = original;
      int changes = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < changes; ++i) data[random() % data.size()] = static_cast<unsigned char>(random());
      // About one round in four is also cut short. The new size lies between 1 and the old size,
      // so the data is never empty and never grows.
      if (random() % 4 == 0) data.resize(random() % data.size() + 1);
      CCDictionary* dict = dictFromBytes(data);
      // Some mutations still parse and others give null; either is accepted, and only a loaded
      // dictionary needs releasing.
      CC_SAFE_RELEASE(dict);
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
