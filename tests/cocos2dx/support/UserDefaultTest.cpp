/*
 * Tests of CCUserDefault run against real files in a scratch folder: typed getters and setters,
 * migration out of the legacy XML file, and saves that fail, die halfway or meet damaged files.
 * The fixture points the writable and caches paths into that folder, and a purge followed by the
 * next access makes the store write what is pending and read its file again. Two library
 * functions, rename and plist_dict_next_item, are replaced for the whole program, so tests can
 * break a save at its last step or count the keys a lookup walks. Crash and concurrency tests
 * fork, and their children leave through _exit, so they run neither the teardown nor the later
 * tests.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/LogText.h"
#include "tests/support/ScratchFolder.h"

// The store replaces its file with rename(); this definition in the test
// program takes its place, so a forked writer can die exactly there.
namespace {
// Differs from the 0 a child gives when it runs to its end, so the parent can tell that the child
// died inside rename.
constexpr int kDiedAtRename = 77;
// Set only in a forked child, whose memory is its own copy, so the parent's saves go on working.
volatile bool dieAtRename = false;
// Set in the test process itself, so it has to be cleared before the next save that should
// succeed, the one a purge makes included.
volatile bool failRename = false;
}  // namespace

extern "C" int rename(const char* from, const char* to) {
  // _exit runs no destructors, exit handlers or stdio flushes, so the files stay as they were at
  // this instant, much as after a kill.
  if (dieAtRename) _exit(kDiedAtRename);
  if (failRename) {
    errno = EIO;
    return -1;
  }
  // The real work goes through renameat, since a call to rename here would come back to this
  // function. AT_FDCWD on both sides resolves relative paths as rename does.
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

// Every stored key a walk of the store reads passes through here, counted.
namespace {
// This total is not reset between tests, so a reader takes the difference of two loads.
std::atomic<long> storedKeysRead{0};
}  // namespace

extern "C" void plist_dict_next_item(plist_t node, plist_dict_iter iter, char** key, plist_t* value) {
  using Next = void (*)(plist_t, plist_dict_iter, char**, plist_t*);
  // RTLD_NEXT finds the definition that follows this one in the search order, which is libplist's
  // own. The static keeps the lookup to the first call.
  static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "plist_dict_next_item"));
  // Relaxed order is enough: only the total matters, and no other data is published through it.
  storedKeysRead.fetch_add(1, std::memory_order_relaxed);
  next(node, iter, key, value);
}

namespace cocos2d {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::readBytes;
using testing::readText;

// Each test gets its own writable and caches folders and a fresh store.
class UserDefault : public ::testing::Test {
 protected:
  // The paths are set before the purge, so the store made on the next access already finds the
  // scratch folder.
  void SetUp() override {
    HostSettings::shared().set("path.writable", folder.path("data"));
    HostSettings::shared().set("path.caches", folder.path("caches"));
    CCUserDefault::purgeSharedUserDefault();
  }
  void TearDown() override {
    // The purge can write pending values, so it runs while both path settings are still in place.
    CCUserDefault::purgeSharedUserDefault();
    HostSettings::shared().remove("path.writable");
    HostSettings::shared().remove("path.caches");
  }

  static CCUserDefault* defaults() { return CCUserDefault::sharedUserDefault(); }
  // Purging saves what is pending and drops the shared store, so the one returned has its values
  // from the file. Callers must go on with the returned pointer, not with one they took earlier.
  static CCUserDefault* reloaded() {
    CCUserDefault::purgeSharedUserDefault();
    return CCUserDefault::sharedUserDefault();
  }
  std::string storePath() const { return folder.path("data/UserDefault.plist"); }
  // Temporary files a save left beside the store.
  int temporaryFiles() const {
    // A name counts when it begins with the prefix, which covers both "UserDefault.plist.tmp" and
    // forms such as "UserDefault.plist.tmp-123-0". The iterator throws if the data folder does not
    // exist, so call this only once something has been written there.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("data")))
      count += entry.path().filename().string().rfind("UserDefault.plist.tmp", 0) == 0 ? 1 : 0;
    return count;
  }
  std::string xmlPath() const { return folder.path("caches/UserDefault.xml"); }
  void writeXml(const std::string& text) {
    // SetUp only names the caches folder in a setting, so it is made here before the file is
    // written.
    std::filesystem::create_directories(folder.path("caches"));
    folder.write("caches/UserDefault.xml", bytesOf(text));
  }
  std::string xmlText() const { return readText(xmlPath()); }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  // Outlives TearDown, as gtest destroys the fixture after it, so the last purge still has a
  // folder to write to.
  testing::ScratchFolder folder;
};

// Each getter is asked with and without a default of its own, then with a null key. Neither these
// reads nor a set under a null key may create the plist or the XML file.
TEST_F(UserDefault, AbsentKeysAnswerTheirDefaultsAndWriteNothing) {
  CCUserDefault* d = defaults();
  EXPECT_FALSE(d->getBoolForKey("missing"));
  EXPECT_TRUE(d->getBoolForKey("missing", true));
  EXPECT_EQ(d->getIntegerForKey("missing"), 0);
  EXPECT_EQ(d->getIntegerForKey("missing", -7), -7);
  EXPECT_EQ(d->getFloatForKey("missing"), 0.0f);
  EXPECT_EQ(d->getFloatForKey("missing", 2.5f), 2.5f);
  EXPECT_EQ(d->getDoubleForKey("missing"), 0.0);
  EXPECT_EQ(d->getDoubleForKey("missing", 1e-9), 1e-9);
  EXPECT_EQ(d->getStringForKey("missing"), "");
  EXPECT_EQ(d->getStringForKey("missing", "fallback"), "fallback");
  EXPECT_EQ(d->getIntegerForKey(nullptr, 5), 5);
  d->setIntegerForKey(nullptr, 5);
  EXPECT_EQ(CCUserDefault::getXMLFilePath(), xmlPath());
  EXPECT_FALSE(CCUserDefault::isXMLFileExist());
  EXPECT_FALSE(exists(xmlPath()));
  EXPECT_FALSE(exists(storePath()));
}

// The numbers sit at the ends of their types or, like 0.1f, have no exact binary form. They are
// compared for exact equality, so the file must keep enough digits to give back the same bits. The
// strings hold UTF-8, a newline and characters XML has to escape, one of them in a key.
TEST_F(UserDefault, TypedValuesSurviveAReload) {
  CCUserDefault* d = defaults();
  d->setBoolForKey("sound", true);
  d->setBoolForKey("music", false);
  d->setIntegerForKey("score", 12345);
  d->setIntegerForKey("debt", -42);
  d->setIntegerForKey("min", INT_MIN);
  d->setIntegerForKey("max", INT_MAX);
  d->setFloatForKey("volume", 0.1f);
  d->setFloatForKey("tiny", FLT_MIN);
  d->setDoubleForKey("pi", 3.141592653589793);
  d->setDoubleForKey("huge", -1e300);
  d->setStringForKey("name", "Zo\xc3\xab <&> \"quoted\"\n2nd line");
  d->setStringForKey("empty", "");
  d->setStringForKey("key with spaces & <marks>", "ok");
  EXPECT_TRUE(d->flush());
  EXPECT_TRUE(exists(storePath()));
  EXPECT_FALSE(exists(storePath() + ".tmp"));

  d = reloaded();
  EXPECT_TRUE(d->getBoolForKey("sound"));
  // The default is the opposite of the stored false, so an answer taken from the default would
  // show. The empty string below is read with default "x" for the same reason.
  EXPECT_FALSE(d->getBoolForKey("music", true));
  EXPECT_EQ(d->getIntegerForKey("score"), 12345);
  EXPECT_EQ(d->getIntegerForKey("debt"), -42);
  EXPECT_EQ(d->getIntegerForKey("min"), INT_MIN);
  EXPECT_EQ(d->getIntegerForKey("max"), INT_MAX);
  EXPECT_EQ(d->getFloatForKey("volume"), 0.1f);
  EXPECT_EQ(d->getFloatForKey("tiny"), FLT_MIN);
  EXPECT_EQ(d->getDoubleForKey("pi"), 3.141592653589793);
  EXPECT_EQ(d->getDoubleForKey("huge"), -1e300);
  EXPECT_EQ(d->getStringForKey("name"), "Zo\xc3\xab <&> \"quoted\"\n2nd line");
  EXPECT_EQ(d->getStringForKey("empty", "x"), "");
  EXPECT_EQ(d->getStringForKey("key with spaces & <marks>"), "ok");
}

TEST_F(UserDefault, PendingValuesAreWrittenWhenTheStoreIsPurged) {
  // There is no flush here: the purge inside reloaded() is what has to save the value.
  defaults()->setIntegerForKey("level", 3);
  EXPECT_EQ(reloaded()->getIntegerForKey("level"), 3);
}

// Numbers convert by truncating toward zero, so -3.75 gives -3, and by clamping, so 1e12 gives
// INT_MAX. Text gives its leading number, so "42abc" is 42. A stored value that converts to false
// wins over a default of true, as "nope" shows.
TEST_F(UserDefault, ValuesConvertBetweenTypesLikeThePlatformStore) {
  CCUserDefault* d = defaults();
  d->setIntegerForKey("int", 7);
  d->setDoubleForKey("double", -3.75);
  d->setStringForKey("digits", "42abc");
  d->setStringForKey("yes", "YES");
  d->setStringForKey("no", "nope");
  d->setBoolForKey("bool", true);
  d->setDoubleForKey("big", 1e12);
  EXPECT_TRUE(d->getBoolForKey("int"));
  EXPECT_EQ(d->getFloatForKey("int"), 7.0f);
  EXPECT_EQ(d->getStringForKey("int"), "7");
  EXPECT_EQ(d->getStringForKey("double"), "-3.75");
  EXPECT_EQ(d->getStringForKey("bool"), "1");
  EXPECT_EQ(d->getIntegerForKey("double"), -3);
  EXPECT_EQ(d->getIntegerForKey("big"), INT_MAX);
  EXPECT_EQ(d->getIntegerForKey("digits"), 42);
  EXPECT_TRUE(d->getBoolForKey("yes"));
  EXPECT_FALSE(d->getBoolForKey("no", true));
  EXPECT_EQ(d->getIntegerForKey("bool"), 1);
  // A later set of another type replaces the value.
  d->setStringForKey("int", "now text");
  EXPECT_EQ(d->getStringForKey("int"), "now text");
}

// A stored value a getter cannot read as its type, as another writer or a
// hand may leave it, reads as before and is said once for the key and type,
// naming the store; values of the type, numbers in text among them, are
// read without a word.
TEST_F(UserDefault, AValueAGetterCannotReadAsItsTypeIsSaidOnceNamingTheKeyAndTheFile) {
  std::filesystem::create_directories(folder.path("data"));
  // The file has to be in place before the first defaults() call, as SetUp left no store in memory
  // and that call is the one that reads it.
  folder.write("data/UserDefault.plist",
               bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                       "<key>lots</key><string>lots</string>\n<key>hex</key><string>0x10</string>\n"
                       "<key>table</key><dict><key>a</key><integer>1</integer></dict>\n"
                       "<key>list</key><array/>\n<key>when</key><date>2024-01-01T00:00:00Z</date>\n"
                       "<key>seven</key><string> 7 </string>\n<key>half</key><string>0.5</string>\n"
                       "<key>yes</key><string>YES</string>\n<key>no</key><string>no</string>\n"
                       "<key>whole</key><integer>3</integer>\n</dict></plist>\n"));
  CCUserDefault* d = defaults();
  const std::string store = "user defaults " + cocos2d::ccQuoted(storePath()) + ": ";
  struct Case {
    std::function<std::string()> read;  // the value as text
    std::string value;
    std::string line;  // after the store's name; "" when nothing is said
  };
  // %g gives the short form the table is written in: 16 for 16.0 and 0.5 for 0.5.
  auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return std::string(text);
  };
  // The order of the rows matters. Reading "lots" as an integer reports it as not a number, so the
  // float read after it is silent, while the boolean read speaks again because that is another
  // type. Text without a number gives 0 or false rather than the default. A dictionary, array or
  // date gives the default.
  const Case cases[] = {
      {[&] { return std::to_string(d->getIntegerForKey("lots", 7)); }, "0",
       "\"lots\" holds the text \"lots\", not a number, so getIntegerForKey gives 0 (said once for the key and type)"},
      {[&] { return number(d->getFloatForKey("lots", 2)); }, "0", ""},
      {[&] { return number(d->getDoubleForKey("hex")); }, "16",
       "\"hex\" holds the text \"0x10\", not a number, so getDoubleForKey gives 16"},
      {[&] { return d->getBoolForKey("lots", true) ? "true" : "false"; }, "false",
       "\"lots\" holds the text \"lots\", not a boolean, so getBoolForKey gives false"},
      {[&] { return std::to_string(d->getIntegerForKey("table", 7)); }, "7",
       "\"table\" holds a dictionary, not a number, so getIntegerForKey gives the default, 7"},
      {[&] { return number(d->getFloatForKey("list", 1.5f)); }, "1.5",
       "\"list\" holds an array, not a number, so getFloatForKey gives the default, 1.5"},
      {[&] { return d->getStringForKey("when", "never"); }, "never",
       "\"when\" holds a date, not a text, so getStringForKey gives the default, \"never\""},
      {[&] { return d->getBoolForKey("table", true) ? "true" : "false"; }, "true",
       "\"table\" holds a dictionary, not a boolean, so getBoolForKey gives true, the default"},
      {[&] { return std::to_string(d->getIntegerForKey("seven")); }, "7", ""},
      {[&] { return number(d->getDoubleForKey("half")); }, "0.5", ""},
      {[&] { return d->getBoolForKey("yes") ? "true" : "false"; }, "true", ""},
      {[&] { return d->getBoolForKey("no", true) ? "true" : "false"; }, "false", ""},
      {[&] { return d->getStringForKey("whole"); }, "3", ""},
      {[&] { return d->getStringForKey("lots"); }, "lots", ""},
  };
  // The second pass reads the same values again and expects silence throughout, which proves the
  // "once" of the message.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      CapturedStdout log;
      EXPECT_EQ(c.read(), c.value) << c.line;
      const std::string said = pass == 0 && !c.line.empty() ? store + c.line : "";
      // An empty string is found in any text, so this check passes by itself for silent cases. The
      // next line is the one that demands an empty log for them.
      EXPECT_EQ(log.text().find(said) != std::string::npos, true) << said << " in:\n" << log.text();
      if (said.empty()) EXPECT_EQ(log.text(), "") << "pass " << pass << ": " << c.value;
    }
  }
  // Set again, the key is said again when it cannot be read.
  d->setStringForKey("lots", "many");
  CapturedStdout again;
  // "many" holds no number either, so the answer is 0 again, and the set must have cleared the
  // record that "lots" was already reported.
  EXPECT_EQ(d->getIntegerForKey("lots"), 0);
  EXPECT_NE(again.text().find(store + "\"lots\" holds the text \"many\""), std::string::npos) << again.text();
}

// Reading a key moves its element from the XML file into the plist store, one key at a time. The
// XML file goes one access after its last element has moved, so it passes through a state where it
// exists without children.
TEST_F(UserDefault, LegacyXmlMigratesKeyByKeyThenDisappears) {
  writeXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<userDefaultRoot><score>12</score><sound>true</sound></userDefaultRoot>\n");
  CCUserDefault* d = defaults();
  EXPECT_TRUE(CCUserDefault::isXMLFileExist());
  EXPECT_EQ(d->getIntegerForKey("score"), 12);
  // Now in the store on disk, and gone from the XML file.
  EXPECT_EQ(reloaded()->getIntegerForKey("score"), 12);
  EXPECT_EQ(xmlText().find("<score>"), std::string::npos);
  // "sound" has not been asked for yet, so its element must still be in the XML file after "score"
  // has left.
  EXPECT_NE(xmlText().find("<sound>true</sound>"), std::string::npos);

  d = defaults();
  EXPECT_TRUE(d->getBoolForKey("sound"));
  EXPECT_TRUE(CCUserDefault::isXMLFileExist());  // childless, removed by the next access
  // The key is in neither file. What counts is the access itself, which finds the root without
  // children and removes the XML file.
  EXPECT_EQ(d->getIntegerForKey("anything", 9), 9);
  EXPECT_FALSE(CCUserDefault::isXMLFileExist());
  d = reloaded();
  EXPECT_TRUE(d->getBoolForKey("sound"));
  EXPECT_EQ(d->getIntegerForKey("score"), 12);
}

// Legacy text follows stricter boolean rules than the plist store: only "true" is true here, while
// "True" and "1" give false even against a default of true. Integers take the leading number, so
// "-17xyz" is -17, and 99999999999 is clamped to INT_MAX.
TEST_F(UserDefault, LegacyXmlTextConvertsPerType) {
  writeXml(
      "<r><b1>true</b1><b2>True</b2><b3>1</b3><i>-17xyz</i><f>0.5</f><d>2.25</d><s>a &amp; b</s>"
      "<big>99999999999</big></r>");
  CCUserDefault* d = defaults();
  EXPECT_TRUE(d->getBoolForKey("b1"));
  EXPECT_FALSE(d->getBoolForKey("b2", true));
  EXPECT_FALSE(d->getBoolForKey("b3", true));
  EXPECT_EQ(d->getIntegerForKey("i"), -17);
  EXPECT_EQ(d->getFloatForKey("f"), 0.5f);
  EXPECT_EQ(d->getDoubleForKey("d"), 2.25);
  EXPECT_EQ(d->getStringForKey("s"), "a & b");
  EXPECT_EQ(d->getIntegerForKey("big"), INT_MAX);
}

TEST_F(UserDefault, EmptyLegacyElementIsDroppedAndTheStoreAnswers) {
  writeXml("<r><level/><keep>1</keep></r>");
  CCUserDefault* d = defaults();
  d->setIntegerForKey("level", 4);  // removes the XML element too
  // Puts the empty element back after the set removed it, so the next read meets an empty XML
  // element and a stored 4 at once. It must give 4, not the default 8, and drop the element.
  writeXml("<r><level/><keep>1</keep></r>");
  EXPECT_EQ(d->getIntegerForKey("level", 8), 4);
  EXPECT_EQ(xmlText().find("level"), std::string::npos);
  EXPECT_EQ(d->getIntegerForKey("absent"), 0);
}

TEST_F(UserDefault, SettingAKeyDropsItsLegacyElement) {
  writeXml("<r><name>old</name><other>x</other></r>");
  CCUserDefault* d = defaults();
  // The set alone must remove the element, before any read of the key. The value is then read from
  // memory and after a reload, so the old text can come back by neither way.
  d->setStringForKey("name", "new");
  EXPECT_EQ(xmlText().find("name"), std::string::npos);
  EXPECT_EQ(d->getStringForKey("name"), "new");
  EXPECT_EQ(reloaded()->getStringForKey("name"), "new");
}

TEST_F(UserDefault, UnreadableLegacyXmlIsLeftAlone) {
  // An unclosed root, text that is no XML, and an empty file. A set normally rewrites the XML file
  // to drop the key, so the file is compared after a set as well as after a read.
  for (const char* text : {"<r><score>12</score>", "no xml at all", ""}) {
    writeXml(text);
    CCUserDefault* d = defaults();
    EXPECT_EQ(d->getIntegerForKey("score", 3), 3) << text;
    d->setIntegerForKey("score", 5);
    EXPECT_EQ(d->getIntegerForKey("score", 3), 5) << text;
    EXPECT_EQ(xmlText(), text);
    // The purge comes before the removal because it may write the pending 5. The other way round,
    // the file would return and the next text would read 5 instead of its default 3.
    CCUserDefault::purgeSharedUserDefault();
    std::filesystem::remove(storePath());
  }
}

// What lies at the legacy XML store's path and is not a regular file is
// refused with the line every reader says, once, without being opened in a
// way that waits: a FIFO there held every read of a missing key.
TEST_F(UserDefault, ALegacyXmlPathThatIsNotARegularFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* kind;
    std::function<void(const std::string&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; },
       "it is not a regular file"},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "it is a folder"},
  };
  // Each kind gets a caches folder of its own, and the purge after the setting makes the next
  // access start from the new path.
  for (const Case& c : cases) {
    HostSettings::shared().set("path.caches", folder.path(c.kind));
    CCUserDefault::purgeSharedUserDefault();
    std::filesystem::create_directories(folder.path(c.kind));
    const std::string path = folder.path(std::string(c.kind) + "/UserDefault.xml");
    c.make(path);
    CapturedStdout log;
    {
      // Opening a FIFO for reading blocks until some process opens it for writing. The watchdog
      // bounds that wait at ten seconds, so a regression fails the test instead of hanging it.
      FifoWatchdog watchdog(path, std::chrono::seconds(10));
      EXPECT_EQ(CCUserDefault::getXMLFilePath(), path);
      EXPECT_EQ(defaults()->getIntegerForKey("missing", 3), 3) << c.kind;
      // A second missing key makes the store look at the legacy path again, yet the refusal must
      // appear in the log exactly once.
      EXPECT_EQ(defaults()->getStringForKey("other", "kept"), "kept") << c.kind;
      // Something does lie at the path, but only a regular file counts as the XML store.
      EXPECT_FALSE(CCUserDefault::isXMLFileExist()) << c.kind;
      EXPECT_FALSE(watchdog.finish()) << c.kind << ": waited for a writer";
    }
    const std::string text = log.text();
    EXPECT_EQ(testing::occurrences(text, "user defaults XML file " + ccQuoted(path) + " cannot be read: " + c.why), 1)
        << text;
    EXPECT_EQ(text.find("can not read xml file"), std::string::npos) << text;
  }
}

TEST_F(UserDefault, FailedSaveKeepsThePreviousFile) {
  CCUserDefault* d = defaults();
  d->setIntegerForKey("coins", 100);
  ASSERT_TRUE(d->flush());
  // Kept as raw bytes, so the comparison after the failed save covers the whole file and not just
  // one value.
  Bytes saved = readBytes(storePath());

  // The new file cannot replace the old one.
  failRename = true;
  d->setIntegerForKey("coins", 200);
  EXPECT_FALSE(d->flush());
  // Cleared before the checks, so the later flush and the purge in TearDown can save again.
  failRename = false;
  EXPECT_EQ(readBytes(storePath()), saved);
  // Memory keeps the new value although the disk still holds 100.
  EXPECT_EQ(d->getIntegerForKey("coins"), 200);
  EXPECT_EQ(temporaryFiles(), 0);

  // Nothing was set since the failure, so this flush writes 200 only if the failed save left the
  // store marked as unsaved.
  EXPECT_TRUE(d->flush());
  EXPECT_EQ(reloaded()->getIntegerForKey("coins"), 200);
}

TEST_F(UserDefault, WriterKilledMidSaveLeavesTheOldValues) {
  CCUserDefault* d = defaults();
  d->setStringForKey("progress", "chapter 2");
  ASSERT_TRUE(d->flush());
  // Drops the store from memory, so the next access reads the file with the leftovers lying beside
  // it.
  CCUserDefault::purgeSharedUserDefault();
  // What writers killed before their rename leave behind: partial temporary
  // files, under the fixed name of older builds and under a dead process's.
  folder.write("data/UserDefault.plist.tmp", bytesOf("<?xml version=\"1.0\"?><plist><dict><key>progr"));
  // The child exits at once and is reaped, which yields a process number that no longer belongs to
  // a running process. Without the waitpid it would remain a zombie, and a check by process number
  // could still find it.
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadTemporary = "data/UserDefault.plist.tmp-" + std::to_string(dead) + "-0";
  folder.write(deadTemporary, bytesOf("<?xml"));

  // The leftovers must not disturb the read, and the next successful save must clear both of them
  // away.
  d = defaults();
  EXPECT_EQ(d->getStringForKey("progress"), "chapter 2");
  d->setStringForKey("progress", "chapter 3");
  EXPECT_TRUE(d->flush());
  EXPECT_FALSE(exists(storePath() + ".tmp"));
  EXPECT_EQ(temporaryFiles(), 0);
  EXPECT_EQ(reloaded()->getStringForKey("progress"), "chapter 3");
}

// The writer process dies at the worst moment: its new store is written in
// full but has not yet replaced the old one.
TEST_F(UserDefault, WriterKilledBeforeReplacingKeepsTheOldStore) {
  defaults()->setStringForKey("progress", "chapter 2");
  ASSERT_TRUE(defaults()->flush());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // From here on, the child's first save writes its temporary file and then ends inside rename
    // with kDiedAtRename.
    dieAtRename = true;
    defaults()->setStringForKey("progress", "chapter 3");
    defaults()->flush();
    // Were rename not called, the child would end here and the parent would see status 0 instead
    // of 77.
    _exit(0);  // not reached
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit status has a meaning only if the child ended by exiting rather than by a signal, so
  // this is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kDiedAtRename);
  // The one temporary file shows that the child had begun its new store before it died, so the old
  // values below survived a real save and not a skipped one.
  EXPECT_EQ(temporaryFiles(), 1);

  CCUserDefault* d = reloaded();
  EXPECT_EQ(d->getStringForKey("progress"), "chapter 2");
  EXPECT_FALSE(exists(storePath() + ".damaged"));
  d->setStringForKey("progress", "chapter 4");
  EXPECT_TRUE(d->flush());
  EXPECT_EQ(reloaded()->getStringForKey("progress"), "chapter 4");
}

TEST_F(UserDefault, DamagedStoreIsSetAsideAndReplaced) {
  struct Case {
    const char* text;
    const char* aside;
  };
  // A second damaged store keeps the first one's copy.
  for (auto [text, aside] :
       {Case{"garbage", ".damaged"},
        {"<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>", ".damaged-2"}}) {
    std::filesystem::create_directories(folder.path("data"));
    folder.write("data/UserDefault.plist", bytesOf(text));
    CCUserDefault* d = defaults();
    EXPECT_EQ(d->getIntegerForKey("anything", 6), 6) << text;
    EXPECT_EQ(readBytes(storePath() + aside), bytesOf(text));
    // In the second round ".damaged" must still hold "garbage", which shows that the new copy went
    // to ".damaged-2" without overwriting the first.
    EXPECT_EQ(readBytes(storePath() + ".damaged"), bytesOf("garbage"));
    d->setIntegerForKey("anything", 1);
    EXPECT_TRUE(d->flush());
    EXPECT_EQ(reloaded()->getIntegerForKey("anything"), 1) << text;
    // Purged before the file is removed, so a late save cannot bring it back before the next round
    // writes its own.
    CCUserDefault::purgeSharedUserDefault();
    std::filesystem::remove(storePath());
  }
  // Not even a file: set aside the same way.
  std::filesystem::remove(storePath() + ".damaged");
  std::filesystem::remove(storePath() + ".damaged-2");
  // Makes a folder at the store's own path. Both older copies were removed first, so the name
  // ".damaged" is free for it.
  std::filesystem::create_directories(storePath());
  defaults()->setIntegerForKey("anything", 2);
  EXPECT_TRUE(defaults()->flush());
  EXPECT_TRUE(std::filesystem::is_directory(storePath() + ".damaged"));
  EXPECT_EQ(reloaded()->getIntegerForKey("anything"), 2);
}

// Nine arrays, each referring ten times to the next: 183 bytes that expand to
// ten billion values when shared objects are copied at every reference.
TEST_F(UserDefault, ABinaryStoreThatExpandsBeyondBoundsIsSetAside) {
  // The format's parts follow in order: header, objects, offset table, trailer. Objects 0 to 8 are
  // the arrays, 9 is the boolean, 10 the key and 11 the dictionary.
  std::string bytes = "bplist00";
  const int kArrays = 9;
  std::vector<size_t> offsets;
  for (int i = 0; i < kArrays; ++i) {
    offsets.push_back(bytes.size());
    bytes += static_cast<char>(0xAA);  // array of 10 one-byte references
    // Array i refers ten times to object i + 1, so each level multiplies the values by ten. Array
    // 8 refers to object 9, the boolean, which ends the chain.
    for (int r = 0; r < 10; ++r) bytes += static_cast<char>(i + 1);
  }
  offsets.push_back(bytes.size());
  bytes += static_cast<char>(0x09);  // true
  // The store's root must be a dictionary: one key leading to the first array.
  offsets.push_back(bytes.size());
  // 0x51 marks an ASCII string of one character. The "k" is no hex digit, so it ends the escape
  // and is itself the text.
  bytes += "\x51k";
  offsets.push_back(bytes.size());
  // 0xD1 marks a dictionary of one pair, whose key reference comes before its value reference.
  bytes += "\xD1";
  bytes += static_cast<char>(kArrays + 1);  // key
  bytes += static_cast<char>(0);            // value: array 0
  // The first array starts at 8 and each takes 11 bytes, so the boolean is at 107, the key at 108,
  // the dictionary at 110 and this table at 113. One byte holds each of these offsets.
  const size_t table = bytes.size();
  for (size_t offset : offsets) bytes += static_cast<char>(offset);
  std::string trailer(32, '\0');
  trailer[6] = 1;  // offset size
  trailer[7] = 1;  // reference size
  // The trailer's last three fields are big-endian 64-bit numbers. Their values, 12, 11 and 113,
  // fit in the lowest byte, which is the last of each field.
  trailer[15] = static_cast<char>(offsets.size());
  trailer[23] = static_cast<char>(offsets.size() - 1);  // top object: the dictionary
  trailer[31] = static_cast<char>(table);
  bytes += trailer;

  std::filesystem::create_directories(folder.path("data"));
  folder.write("data/UserDefault.plist", Bytes(bytes.begin(), bytes.end()));
  CCUserDefault* d = defaults();
  // The key is there in the file, so getting the default 3 shows that the whole store was refused
  // and not read in part.
  EXPECT_EQ(d->getIntegerForKey("k", 3), 3);
  EXPECT_TRUE(exists(storePath() + ".damaged"));
}

TEST_F(UserDefault, SavesKeepTheModeAndLinksOfTheStore) {
  defaults()->setIntegerForKey("coins", 1);
  ASSERT_TRUE(defaults()->flush());
  // The store is the target of a link: the link stays, the target changes.
  std::filesystem::create_directories(folder.path("real"));
  std::filesystem::rename(storePath(), folder.path("real/store.plist"));
  std::filesystem::create_symlink(folder.path("real/store.plist"), storePath());
  // Read-only for everyone. A save that replaces the file needs write permission on its folder,
  // not on the file, so it can still succeed and has to give the new file this mode.
  chmod(folder.path("real/store.plist").c_str(), 0444);

  defaults()->setIntegerForKey("coins", 2);
  ASSERT_TRUE(defaults()->flush());
  // A rename onto the link's own path would replace the link with a plain file, so the save has to
  // resolve the link and replace its target.
  EXPECT_TRUE(std::filesystem::is_symlink(storePath()));
  struct stat status;
  ASSERT_EQ(stat(folder.path("real/store.plist").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
  EXPECT_EQ(reloaded()->getIntegerForKey("coins"), 2);
}

// A key read that misses costs what a stored key's read does, however many
// keys the store holds: the store keeps its keys' lower-case forms, so no
// miss walks the keys to find one that differs only in letter case.
TEST_F(UserDefault, AMissingKeyReadsNoStoredKeyAtAnyStoreSize) {
  long read[2] = {0, 0};
  const int sizes[2] = {1000, 10000};
  for (int i = 0; i < 2; ++i) {
    // The second round adds to the first: level0 to level999 are set again and the rest are new,
    // so the store then holds 10000 level keys.
    for (int key = 0; key < sizes[i]; ++key) defaults()->setIntegerForKey(("level" + std::to_string(key)).c_str(), 3);
    ASSERT_TRUE(defaults()->flush());
    CCUserDefault* d = reloaded();
    // One miss before counting starts, so work done once per load stays out of the measured
    // difference.
    EXPECT_EQ(d->getIntegerForKey("unplayed", -1), -1);
    const long before = storedKeysRead.load();
    // Each turn makes one miss and one hit, 200 reads in all.
    for (int miss = 0; miss < 100; ++miss) {
      EXPECT_EQ(d->getIntegerForKey(("stars" + std::to_string(miss)).c_str(), -1), -1);
      EXPECT_EQ(d->getIntegerForKey(("level" + std::to_string(miss)).c_str(), -1), 3);
    }
    read[i] = storedKeysRead.load() - before;
  }
  // Equal counts at both sizes show that the cost does not grow with the store. A single walk of
  // the smaller one would count about 1000 keys, so the bound below rules out even that.
  EXPECT_EQ(read[1], read[0]) << "keys read by 200 reads at " << sizes[1] << " keys and at " << sizes[0];
  EXPECT_LT(read[0], sizes[0]) << "not one walk of the store";
}

// The line for a key read in another letter case names the first key of that
// form the store was given, whether it was stored before or after the first
// miss, or read back from the file; each pair is said once.
TEST_F(UserDefault, AKeyInAnotherLetterCaseNamesTheFirstStoredOfThatForm) {
  // Serves as a snprintf format: the first %s is the key asked for, the second the stored key.
  const std::string line =
      "user defaults: no key \"%s\"; the store has \"%s\", which differs from it only in letter case";
  const auto said = [&line](const char* asked, const char* stored) {
    char words[256];
    std::snprintf(words, sizeof words, line.c_str(), asked, stored);
    return std::string(words);
  };
  CCUserDefault* d = defaults();
  // Both keys share the lower-case form "bestlap", and "bestLap" came first. Setting it again
  // after "BESTLAP" must not change which of them is named.
  d->setIntegerForKey("bestLap", 1);
  d->setIntegerForKey("BESTLAP", 2);
  d->setIntegerForKey("bestLap", 3);
  {
    CapturedStdout log;
    for (int time = 0; time < 3; ++time) EXPECT_EQ(d->getIntegerForKey("bestlap", -1), -1);
    // Stored after the first miss, so the record of lower-case forms has to take in new keys as
    // they are set.
    d->setIntegerForKey("Coins", 4);
    EXPECT_EQ(d->getIntegerForKey("COINS", -1), -1);
    EXPECT_EQ(d->getIntegerForKey("coins", -1), -1);
    const std::string text = log.text();
    EXPECT_EQ(testing::occurrences(text, said("bestlap", "bestLap")), 1) << text;
    EXPECT_EQ(testing::occurrences(text, said("COINS", "Coins")), 1) << text;
    EXPECT_EQ(testing::occurrences(text, said("coins", "Coins")), 1) << text;
    // The quote and ", which" pin the match to the stored key's place in the sentence, so this
    // fails if the later key is ever the one suggested.
    EXPECT_EQ(testing::occurrences(text, "BESTLAP\", which"), 0) << text;
  }
  ASSERT_TRUE(d->flush());
  // After the reload the order can come only from the file, and "bestLap" must still be the first
  // of its form.
  d = reloaded();
  CapturedStdout log;
  EXPECT_EQ(d->getIntegerForKey("BestLap", -1), -1);
  EXPECT_EQ(d->getIntegerForKey("BESTLAP"), 2);
  const std::string text = log.text();
  EXPECT_EQ(testing::occurrences(text, said("BestLap", "bestLap")), 1) << text;
}

TEST_F(UserDefault, TwoProcessesSavingAtOnceBothSucceed) {
  defaults()->setIntegerForKey("turn", 0);
  // Saved before forking, so the parent has nothing pending that its purge at the end could write
  // over the children's result.
  ASSERT_TRUE(defaults()->flush());
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < 100; ++i) {
        defaults()->setIntegerForKey("turn", i);
        failures += defaults()->flush() ? 0 : 1;
      }
      // Leaves inside the loop, so the first child neither forks one of its own nor goes on to the
      // parent's checks.
      _exit(failures > 0 ? 1 : 0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Both children finish with 99, so the result is the same whichever of them saved last.
  EXPECT_EQ(reloaded()->getIntegerForKey("turn"), 99);
  EXPECT_EQ(temporaryFiles(), 0);
}

}  // namespace
}  // namespace cocos2d
