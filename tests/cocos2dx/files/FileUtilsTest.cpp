/*
 * Tests name lookup, file reading and folder choice of the file utilities on real scratch folders.
 * The fixture points the resource root at a new bundle and makes a new shared object for each
 * test, so search paths, caches and dictionaries do not carry over. Tests that look at protected
 * state, such as the cache size, create a probe object and call init on it themselves. A
 * replacement for readdir counts the folder entries read, which lets tests measure whether a
 * folder's names were read again or kept. Other tests change settings, environment variables or
 * file times and check what the next call answers.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CompressionTestSupport.h"
#include "PlistTestSupport.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCFileUtilsIOS.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

// Every folder entry the program reads passes through here, counted.
namespace {
// The counter is atomic because lookups run on several threads in one test. Tests compare
// differences between two loads, so its absolute value does not matter.
std::atomic<long> entriesRead{0};
}  // namespace

// A definition in the program takes the place of the C library's function, so calls made by the
// code under test arrive here. The result is passed on unchanged.
extern "C" dirent* readdir(DIR* listing) {
  using Read = dirent* (*)(DIR*);
  // RTLD_NEXT finds the next definition after this one, the real function. Looking up the plain
  // name could return this function and recurse without end. The static is set once, even with
  // several threads.
  static const auto read = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "readdir"));
  dirent* entry = read(listing);
  // The null that ends a listing is not counted, but "." and ".." are, so a full read of a folder
  // with 100 files adds 102.
  if (entry != nullptr) entriesRead.fetch_add(1, std::memory_order_relaxed);
  return entry;
}

namespace cocos2d::testing {
namespace {

using Paths = std::vector<std::string>;

// Opens protected members to the tests. Objects of this type are separate from the shared one, so
// their paths and cache are their own.
class ProbeFileUtils : public CCFileUtilsIOS {
 public:
  const Paths& effectiveSearchPaths() const { return effectiveSearchPaths_; }
  size_t cacheSize() const { return fullPathCache_.size(); }
};

// Every test gets a bundle of its own: a scratch folder as the resource root.
class FileUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is set before the shared object is made, so its first lookup already goes to this
    // test's bundle. The purge drops whatever an earlier test left in the old object.
    HostSettings::shared().set("resource.root", bundle_.path(""));
    CCFileUtils::purgeFileUtils();
    utils_ = CCFileUtils::sharedFileUtils();
    // The bundle path has no slash at its end, which is why full adds one.
    root_ = static_cast<CCFileUtilsIOS*>(utils_)->getBundlePath();
  }
  void TearDown() override {
    CCFileUtils::purgeFileUtils();
    // The reader is static and would outlive the purged object, so it has to be reset separately.
    CCFileUtils::setResourceDataReader(nullptr);
    for (const char* key : {"resource.root", "path.writable", "path.caches", "app.name", "file.read.max.bytes"})
      HostSettings::shared().remove(key);
  }

  // Creates the file (and its folders) inside the bundle; answers its full path.
  std::string add(const std::string& name, const std::string& contents = "x") {
    // The parent folders must exist first, because writing a file does not create them.
    std::filesystem::create_directories(std::filesystem::path(bundle_.path(name)).parent_path());
    return bundle_.write(name, bytesOf(contents));
  }
  std::string full(const std::string& name) const { return root_ + "/" + name; }

  // Members are destroyed in reverse order, so this pool, declared first, is emptied last.
  // Autoreleased dictionaries and strings stay valid for the whole test.
  PoolScope pool_;
  ScratchFolder bundle_;
  // Points to the shared object, which the fixture does not own. After a purge the pointer must
  // not be used.
  CCFileUtils* utils_ = nullptr;
  std::string root_;
};

TEST_F(FileUtils, DefaultStateResolvesInsideTheBundle) {
  add("res/game.zip");
  add("top.txt");
  EXPECT_EQ(utils_->getSearchPaths(), Paths{""});
  EXPECT_EQ(utils_->getSearchResolutionsOrder(), Paths{""});
  EXPECT_EQ(utils_->fullPathForFilename("res/game.zip"), full("res/game.zip"));
  EXPECT_EQ(utils_->fullPathForFilename("top.txt"), full("top.txt"));
  EXPECT_EQ(utils_->fullPathForFilename("res/missing.png"), "res/missing.png") << "unresolved names come back as given";
  EXPECT_EQ(utils_->fullPathForFilename("res/"), "res/") << "a folder is not a resource";
  EXPECT_EQ(utils_->fullPathForFilename(nullptr), "");
}

TEST_F(FileUtils, ResolutionOrdersGetSlashesAndOneTrailingPlainEntry) {
  struct Case {
    Paths given;
    Paths want;
  };
  // A missing slash is added to each named directory. The plain entry is appended only when the
  // list has none, and where one is given it keeps its position.
  for (const Case& c : std::vector<Case>{
           {{"hd", "sd/"}, {"hd/", "sd/", ""}},
           {{"", "hd"}, {"", "hd/"}},
           {{}, {""}},
           {{"ipad/hd", "", "sd"}, {"ipad/hd/", "", "sd/"}},
       }) {
    utils_->setSearchResolutionsOrder(c.given);
    EXPECT_EQ(utils_->getSearchResolutionsOrder(), c.want) << ::testing::PrintToString(c.given);
  }
  utils_->setSearchResolutionsOrder({"hd"});
  utils_->addSearchResolutionsOrder("retina");
  EXPECT_EQ(utils_->getSearchResolutionsOrder(), (Paths{"hd/", "", "retina"}))
      << "added unchanged, after the plain one";
}

TEST_F(FileUtils, SearchRootPrefixesRelativeSearchPathsAndComesLast) {
  ProbeFileUtils probe;
  probe.init();
  probe.setSearchPaths({"x/", "/abs/"});
  probe.setSearchRootPath("/a/b");
  // The relative path gets the root in front, the absolute one is left alone, and the root itself
  // is searched last.
  EXPECT_EQ(probe.effectiveSearchPaths(), (Paths{"/a/b/x/", "/abs/", "/a/b/"}));
  EXPECT_EQ(probe.getSearchPaths(), (Paths{"x/", "/abs/"})) << "the list as set, not the effective one";
  probe.setSearchRootPath(nullptr);
  // A null root removes both the prefix and the extra entry at the end.
  EXPECT_EQ(probe.effectiveSearchPaths(), (Paths{"x/", "/abs/"}));
  probe.addSearchPath("");
  probe.addSearchPath(nullptr);
  EXPECT_EQ(probe.getSearchPaths().size(), 2u) << "empty and null paths are ignored";
}

TEST_F(FileUtils, LookupsWalkSearchPathsThenResolutionDirectories) {
  add("hd/icon.png");
  add("sd/icon.png");
  add("icon.png");
  add("pack/sd/icon.png");
  add("pack/only.png");
  add("ui/hd/button.png");
  add("ui/button.png");
  std::string outside = ScratchFolder().path("");  // removed at once: an absolute path with nothing in it
  ScratchFolder extra;
  std::filesystem::create_directories(extra.path("hd"));
  extra.write("hd/extra.png", bytesOf("e"));
  struct Case {
    Paths searchPaths;
    Paths orders;
    const char* name;
    std::string want;
  };
  std::string extraRoot = extra.path("");
  // All resolution directories are tried under one search path before the next path is looked at.
  // With pack/ first, pack/hd/icon.png is missing, so pack/sd/icon.png wins although hd/icon.png
  // exists in the bundle. The resolution directory goes just before the file's own name:
  // ui/button.png becomes ui/hd/button.png.
  for (const Case& c : std::vector<Case>{
           {{""}, {"hd", "sd"}, "icon.png", full("hd/icon.png")},
           {{""}, {"sd", "hd"}, "icon.png", full("sd/icon.png")},
           {{""}, {"ld"}, "icon.png", full("icon.png")},
           {{"pack/", ""}, {"hd", "sd"}, "icon.png", full("pack/sd/icon.png")},
           {{"", "pack/"}, {"hd", "sd"}, "icon.png", full("hd/icon.png")},
           {{"", "pack/"}, {"hd", "sd"}, "only.png", full("pack/only.png")},
           {{""}, {"hd"}, "ui/button.png", full("ui/hd/button.png")},
           {{""}, {"sd"}, "ui/button.png", full("ui/button.png")},
           {{outside, extraRoot}, {"hd"}, "extra.png", extraRoot + "hd/extra.png"},
           {{"pack/"}, {""}, "icon.png", "icon.png"},
           {{""}, {"hd", "sd"}, "nowhere.png", "nowhere.png"},
       }) {
    // Both setters clear the cache of resolved names. Without that, icon.png would keep the answer
    // of the first case in all later ones.
    utils_->setSearchPaths(c.searchPaths);
    utils_->setSearchResolutionsOrder(c.orders);
    EXPECT_EQ(utils_->fullPathForFilename(c.name), c.want)
        << c.name << " in " << ::testing::PrintToString(c.searchPaths) << " x " << ::testing::PrintToString(c.orders);
  }
}

// What a "not found" message lists: fullPathForFilename's tries, each once,
// then the current folder, where an unresolved name is opened as given.
TEST_F(FileUtils, PlacesLookedForAreTheLookupsInOrderThenTheCurrentFolder) {
  const std::string current = CCFileUtils::currentFolder();
  EXPECT_EQ(utils_->placesLookedFor("ui/button.png"), (Paths{full("ui/button.png"), current + "/ui/button.png"}));
  // The third path is another spelling of the first, so its tries must not be listed a second
  // time.
  utils_->setSearchPaths({"pack/", "", "pack/../pack/"});
  utils_->setSearchResolutionsOrder({"hd"});
  EXPECT_EQ(utils_->placesLookedFor("ui/button.png"),
            (Paths{full("pack/ui/hd/button.png"), full("pack/ui/button.png"), full("ui/hd/button.png"),
                   full("ui/button.png"), current + "/ui/button.png"}));
  // An absolute name is not searched for, so there are no places to list.
  EXPECT_EQ(utils_->placesLookedFor("/abs/button.png"), Paths{});
  EXPECT_EQ(utils_->placesLookedFor(""), Paths{});
}

// The folder's last change put an hour and the seconds given back: a change
// made after a listing is read then shows in the folder's time.
void ageFolder(const std::string& folder, int seconds) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  // The second argument lets a caller give the folder a different time from an earlier call, which
  // makes names kept from before look out of date.
  times[0].tv_sec -= 3600 + seconds;
  // The first element is the access time and the second the modification time; both get the same
  // value.
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

// A folder in the bundle holding the files "<prefix>0.png" to "<prefix>N-1.png".
void fillFolder(const std::string& folder, const std::string& prefix, int files) {
  std::filesystem::create_directories(folder);
  // Each temporary stream is closed at the end of its statement, so the files are complete when
  // the function returns.
  for (int i = 0; i < files; ++i) std::ofstream(folder + "/" + prefix + std::to_string(i) + ".png") << "x";
}

// Names not there yet cost a look-up each, not a read of the folder: its
// names are read once while it stays as it is, so 100 new names read no entry
// more at 10,000 files than at 1,000.
TEST_F(FileUtils, NewMissingNamesReadNoFolderEntriesAtAnyFolderSize) {
  // Holds the entries read for the 100 later misses, one value for each folder size.
  long read[2] = {0, 0};
  const int sizes[2] = {1000, 10000};
  CapturedStdout log;
  for (int i = 0; i < 2; ++i) {
    const std::string folder = "avatars-of-" + std::to_string(sizes[i]) + "/";
    fillFolder(bundle_.path(folder), "player", sizes[i]);
    ageFolder(bundle_.path(folder), 0);
    // The first miss reads the folder's names. It comes before the counter is noted, so that one
    // read is left out of the measurement.
    EXPECT_TRUE(ccSayFileNotRead("image", folder + "first.png"));
    const long before = entriesRead.load();
    for (int miss = 0; miss < 100; ++miss)
      EXPECT_TRUE(ccSayFileNotRead("image", folder + "new" + std::to_string(miss) + ".png"));
    read[i] = entriesRead.load() - before;
  }
  const std::string text = log.text();
  EXPECT_EQ(read[1], read[0]) << "entries read for 100 new names at " << sizes[1] << " files and at " << sizes[0];
  // Equal counts could also come from equal waste. A single read of the smaller folder would add
  // 1002 entries, so a count below 1000 rules even one out.
  EXPECT_LT(read[0], sizes[0]) << "not one read of the folder";
  // The message for one chosen name must appear exactly once, with the places searched, which
  // shows that skipping the folder read does not skip the report.
  EXPECT_EQ(occurrences(text, "image \"avatars-of-1000/new99.png\" cannot be read: it is missing (looked for in \"" +
                                  root_ + "/\" and the current folder"),
            1)
      << text.substr(0, 2000);
}

// The near name is the folder's as it is now: a file added, renamed or taken
// away since its names were read is seen, and once the folder stays as it is
// its names are read once more, then no more.
TEST_F(FileUtils, TheNearNameFollowsTheFolderAsItChanges) {
  const std::string folder = bundle_.path("saves");
  fillFolder(folder, "slot", 100);
  ageFolder(folder, 0);
  // Builds the expected message end for a folder entry whose name differs only in case.
  const auto near = [this](const std::string& name) {
    return "; the folder " + ccQuoted(root_ + "/saves/") + " has " + ccQuoted(name) +
           ", which differs from it only in letter case: file names are matched exactly";
  };
  EXPECT_EQ(utils_->fileInOtherCase("saves/hero.dat"), "");
  // Adding the file sets the folder's modification time to now. The folder was aged by an hour
  // before, so the change is visible even where file times are coarse.
  add("saves/Hero.dat");
  EXPECT_EQ(utils_->fileInOtherCase("saves/hero.dat"), near("Hero.dat"));
  std::filesystem::rename(folder + "/Hero.dat", folder + "/HERO.dat");
  EXPECT_EQ(utils_->fileInOtherCase("saves/hero.dat"), near("HERO.dat"));
  std::filesystem::remove(folder + "/HERO.dat");
  EXPECT_EQ(utils_->fileInOtherCase("saves/hero.dat"), "");
  // The static form takes a full path and does not use the search paths, but has to give the same
  // message.
  EXPECT_EQ(CCFileUtils::fileInOtherCaseBeside(folder + "/SLOT7.png"), near("slot7.png"));

  // The shift of 10 seconds gives the folder yet another time, so the next miss must read it again
  // and the ones after it must not.
  ageFolder(folder, 10);
  long before = entriesRead.load();
  EXPECT_EQ(utils_->fileInOtherCase("saves/slot100.png"), "");
  EXPECT_EQ(entriesRead.load() - before, 102) << "its 100 files, \".\" and \"..\"";
  before = entriesRead.load();
  for (int miss = 101; miss < 200; ++miss)
    EXPECT_EQ(utils_->fileInOtherCase("saves/slot" + std::to_string(miss) + ".png"), "");
  // The 99 further missing names are answered from the names read just before.
  EXPECT_EQ(entriesRead.load() - before, 0);
}

// Folders' names are kept for a bounded number of folders: names missing in
// one folder after another read the first folder again once it was let go.
TEST_F(FileUtils, TheFoldersWhoseNamesAreKeptAreBounded) {
  // There must be more folders than the bound on kept ones, or the first would still be kept at
  // the end and the last check would fail.
  constexpr int kFolders = 200;
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = bundle_.path("level" + std::to_string(i));
    fillFolder(folder, "tile", 1);
    ageFolder(folder, 0);
  }
  // Asks for a missing name in one folder and answers how many entries that cost: 0 when its names
  // are kept, and 3 when it is read, for one file plus "." and "..".
  const auto missIn = [this](int folder) {
    const long before = entriesRead.load();
    EXPECT_EQ(utils_->fileInOtherCase("level" + std::to_string(folder) + "/missing.png"), "");
    return entriesRead.load() - before;
  };
  for (int i = 0; i < kFolders; ++i) EXPECT_EQ(missIn(i), 3) << "level" << i;
  // This is asked before the first folder, because reading that one again may push another folder
  // out.
  EXPECT_EQ(missIn(kFolders - 1), 0) << "the last folder's names are kept";
  EXPECT_EQ(missIn(0), 3) << "the first folder's were let go";
}

// Looked up from several threads at once, as loader threads do, every answer
// is the folder's.
TEST_F(FileUtils, NearNamesAreFoundFromManyThreadsAtOnce) {
  const std::string folder = bundle_.path("shared");
  fillFolder(folder, "sprite", 500);
  add("shared/Hero.png");
  ageFolder(folder, 0);
  const std::string expected = "; the folder " + ccQuoted(root_ + "/shared/") +
                               " has \"Hero.png\", which differs from it only in letter case: file names are "
                               "matched exactly";
  // The threads only count wrong answers, and the main thread checks the total after joining them.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Each of 8 threads does 400 lookups, half for a name with a near match and half for new names
  // without one. The thread number is captured by value because the loop changes it, while the
  // shared strings outlive the joins.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (CCFileUtils::fileInOtherCaseBeside(folder + "/hero.png") != expected) ++wrong;
        const std::string name = "/new" + std::to_string(t) + "-" + std::to_string(i) + ".png";
        if (!CCFileUtils::fileInOtherCaseBeside(folder + name).empty()) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileUtils, ANewResourceRootIsFollowedWithoutMakingNewUtilities) {
  add("res/only-here.png");
  EXPECT_EQ(utils_->fullPathForFilename("res/only-here.png"), full("res/only-here.png"));
  ScratchFolder other;
  std::filesystem::create_directories(other.path("res"));
  other.write("res/only-there.png", bytesOf("y"));

  // Only the setting changes here; the search paths are not set again and no purge is made, so the
  // object itself has to notice the new root.
  HostSettings::shared().set("resource.root", other.path(""));
  auto* files = static_cast<CCFileUtilsIOS*>(utils_);
  // The scratch path ends in a slash, and parent_path removes it to match the form of the bundle
  // path.
  EXPECT_EQ(files->getBundlePath(), std::filesystem::path(other.path("")).parent_path().string());
  EXPECT_EQ(utils_->fullPathForFilename("res/only-there.png"), other.path("res/only-there.png"));
  EXPECT_TRUE(utils_->isFileExist("res/only-there.png"));
  EXPECT_EQ(utils_->fullPathForFilename("res/only-here.png"), "res/only-here.png")
      << "a path found under the old root is not kept";
}

TEST_F(FileUtils, ResolvedNamesStayCachedUntilTheCacheIsCleared) {
  add("a.txt");
  add("later/a.txt");
  ProbeFileUtils probe;
  probe.init();
  EXPECT_EQ(probe.fullPathForFilename("a.txt"), full("a.txt"));
  EXPECT_EQ(probe.fullPathForFilename("missing.txt"), "missing.txt");
  EXPECT_EQ(probe.cacheSize(), 1u) << "failures are not cached";

  // The file is deleted, yet the lookup below still answers its old path: a cached name is not
  // checked against the disk again.
  std::filesystem::remove(full("a.txt"));
  probe.addSearchPath("later/");
  probe.addSearchResolutionsOrder("x/");
  EXPECT_EQ(probe.fullPathForFilename("a.txt"), full("a.txt")) << "adding paths leaves the cache alone";

  probe.purgeCachedEntries();
  // With the cache empty, the name is searched for again and found under the path added earlier.
  EXPECT_EQ(probe.fullPathForFilename("a.txt"), full("later/a.txt"));

  add("a.txt");
  probe.setSearchPaths({""});
  // The file is back and the list holds the bundle alone again. A kept entry would still answer
  // the path under later/.
  EXPECT_EQ(probe.fullPathForFilename("a.txt"), full("a.txt")) << "setSearchPaths clears the cache";
  std::filesystem::remove(full("a.txt"));
  probe.setSearchResolutionsOrder({""});
  // No file of that name is left on the search path, so the name comes back as given instead of
  // the cached full path.
  EXPECT_EQ(probe.fullPathForFilename("a.txt"), "a.txt") << "setSearchResolutionsOrder clears the cache";
}

TEST_F(FileUtils, AbsoluteNamesComeBackUnchangedAndUncached) {
  ProbeFileUtils probe;
  probe.init();
  std::string existing = add("abs.txt");
  // The second path does not exist and is still returned as it is, so absolute names are not
  // tested for existence.
  for (const std::string& name : {existing, std::string("/no/such/file.png")})
    EXPECT_EQ(probe.fullPathForFilename(name.c_str()), name);
  EXPECT_EQ(probe.cacheSize(), 0u);

  struct Case {
    std::string path;
    bool absolute;
  };
  // A leading tilde counts as a relative name, so no home folder is implied.
  for (const Case& c : std::vector<Case>{{"/", true}, {"/a/b", true}, {"a/b", false}, {"", false}, {"~/x", false}})
    EXPECT_EQ(utils_->isAbsolutePath(c.path), c.absolute) << c.path;
}

TEST_F(FileUtils, ExistenceTestsLookInTheBundleForRelativePaths) {
  add("res/game.zip");
  std::filesystem::create_directories(full("folder"));
  struct Case {
    std::string path;
    bool file;
    bool directory;
  };
  // The file test answers whether something exists, so it is true for folders too. The directory
  // test finds a folder by its full path but not by a relative one. Callers that need a directory
  // must pass the full path.
  for (const Case& c : std::vector<Case>{
           {"res/game.zip", true, false},
           {full("res/game.zip"), true, false},
           {"res/other.zip", false, false},
           {"", false, false},
           {"folder", true, false},  // relative directories are never directories here
           {full("folder"), true, true},
           {full("res/game.zip/x"), false, false},
       })
    EXPECT_EQ(std::make_pair(utils_->isFileExist(c.path), utils_->isDirectoryExist(c.path)),
              std::make_pair(c.file, c.directory))
        << c.path;
}

TEST_F(FileUtils, LookupDictionaryRenamesAndCachesUnderTheRequestedName) {
  add("b.png", "bee");
  add("a.png", "ay");
  ProbeFileUtils probe;
  probe.init();
  CCDictionary* lookup = CCDictionary::create();
  lookup->setObject(CCString::create("b.png"), std::string("a.png"));
  lookup->setObject(CCString::create(""), std::string("c.png"));
  probe.setFilenameLookupDictionary(lookup);
  // One reference belongs to the autorelease pool and one to the probe.
  EXPECT_EQ(lookup->retainCount(), 2u) << "the utilities keep a reference";
  EXPECT_EQ(probe.getNewFilename("a.png"), "b.png");
  EXPECT_EQ(probe.getNewFilename("c.png"), "c.png") << "an empty replacement is ignored";
  // The cache entry is stored under a.png, the name asked for, and holds the path of b.png.
  // Changing the dictionary therefore has to clear the cache, or the old replacement would live
  // on.
  EXPECT_EQ(probe.fullPathForFilename("a.png"), full("b.png"));
  EXPECT_EQ(probe.cacheSize(), 1u);
  probe.setFilenameLookupDictionary(nullptr);
  // Passing null gives the reference back, leaving the pool's own.
  EXPECT_EQ(lookup->retainCount(), 1u);
  EXPECT_EQ(probe.fullPathForFilename("a.png"), full("a.png")) << "setting the dictionary clears the cache";
}

TEST_F(FileUtils, LookupFilesOfVersionOneReplaceTheDictionaryOthersAreIgnored) {
  // Writes a plist that maps sprite.png to the target, with the metadata block as the varying
  // part.
  auto lookupFile = [&](const std::string& name, const std::string& metadata, const std::string& target) {
    add(name, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + metadata +
                  "<key>filenames</key><dict><key>sprite.png</key><string>" + target +
                  "</string></dict></dict></plist>");
  };
  lookupFile("v1.plist", "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", "one.png");
  lookupFile("v2.plist", "<key>metadata</key><dict><key>version</key><integer>2</integer></dict>", "two.png");
  lookupFile("nometa.plist", "", "three.png");
  lookupFile("noversion.plist", "<key>metadata</key><dict></dict>", "four.png");
  add("bad.plist", "not a plist");
  add("nofilenames.plist",
      "<plist><dict><key>metadata</key><dict><key>version</key><string>1</string></dict></dict></plist>");

  utils_->loadFilenameLookupDictionaryFromFile("v1.plist");
  EXPECT_EQ(utils_->getNewFilename("sprite.png"), "one.png");
  // Files with another version, without a version, not readable as a plist or not there at all
  // must leave the mapping to one.png in place.
  for (const char* ignored : {"v2.plist", "nometa.plist", "noversion.plist", "bad.plist", "missing.plist"}) {
    utils_->loadFilenameLookupDictionaryFromFile(ignored);
    EXPECT_EQ(utils_->getNewFilename("sprite.png"), "one.png") << ignored << " leaves the previous dictionary";
  }
  // The version is a string here and an integer in v1.plist, and both are accepted as 1. Being
  // valid, this file does replace the dictionary, even though it has no names to offer.
  utils_->loadFilenameLookupDictionaryFromFile("nofilenames.plist");
  EXPECT_EQ(utils_->getNewFilename("sprite.png"), "sprite.png") << "version 1 without filenames clears the lookup";
}

TEST_F(FileUtils, FullPathFromRelativeFileKeepsTheRelativeFilesFolder) {
  CCDictionary* lookup = CCDictionary::create();
  lookup->setObject(CCString::create("y.png"), std::string("renamed.png"));
  utils_->setFilenameLookupDictionary(lookup);
  struct Case {
    const char* name;
    const char* relative;
    const char* want;
  };
  // The name is first replaced through the dictionary, then joined to everything up to the last
  // slash of the second path. None of these files exists, so the result is built from text alone.
  // Without a folder or a second path, the name stands by itself.
  for (const Case& c : std::vector<Case>{{"x.png", "ui/panel.plist", "ui/x.png"},
                                         {"x.png", "panel.plist", "x.png"},
                                         {"x.png", "/abs/dir/panel.plist", "/abs/dir/x.png"},
                                         {"renamed.png", "ui/panel.plist", "ui/y.png"},
                                         {"x.png", nullptr, "x.png"}})
    EXPECT_STREQ(utils_->fullPathFromRelativeFile(c.name, c.relative), c.want) << c.name << " / " << c.relative;
}

TEST_F(FileUtils, GetFileDataReadsWholeFilesAndRefusesTheRest) {
  // The length is given explicitly because the content begins with a zero byte, where a plain C
  // string would end.
  add("data/blob.bin", std::string("\x00\x01\x02zz", 5));
  add("data/empty.bin", "");
  std::filesystem::create_directories(full("data/folder"));
  unsigned long size = 99;
  unsigned char* data = utils_->getFileData("data/blob.bin", "rb", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("\x00\x01\x02zz", 5));
  delete[] data;

  size = 99;
  data = utils_->getFileData("data/empty.bin", "rb", &size);
  // Length 0 does not mean failure here: callers have to test the pointer, and must release the
  // buffer of an empty file too.
  EXPECT_NE(data, nullptr) << "an empty file gives a buffer";
  EXPECT_EQ(size, 0u);
  delete[] data;

  // A missing file, a folder and a path that runs through something that is not a folder all fail
  // alike, with null and a size of 0.
  for (const char* name : {"data/missing.bin", "data/folder", "/dev/null/x"}) {
    size = 99;
    EXPECT_EQ(utils_->getFileData(name, "rb", &size), nullptr) << name;
    EXPECT_EQ(size, 0u) << name;
  }
  // Each of these modes could change the file, so they are refused and only reading is allowed.
  for (const char* mode : {"wb", "ab", "r+b", "w"}) {
    size = 99;
    EXPECT_EQ(utils_->getFileData("data/blob.bin", mode, &size), nullptr) << mode;
  }
  EXPECT_EQ(readBytes(full("data/blob.bin")).size(), 5u) << "a write mode never truncates the file";
  EXPECT_EQ(utils_->getFileData(nullptr, "rb", &size), nullptr);
  data = utils_->getFileData("data/blob.bin", nullptr, nullptr);
  EXPECT_NE(data, nullptr) << "mode and size may be omitted";
  delete[] data;
}

// A file is read whole into memory: past the limit (a setting) it is refused
// before anything is allocated, with its name and the limit logged.
TEST_F(FileUtils, FilesAboveTheReadLimitAreRefused) {
  const std::string sparse = add("data/sparse.bin", "");
  // Growing the file this way sets its size to 3 GiB without writing the data, so the test stays
  // quick.
  std::filesystem::resize_file(sparse, 3ull << 30);
  add("data/five.bin", "12345");
  add("data/six.bin", "123456");
  struct Case {
    const char* name;
    const char* limit;  // null: the default
    bool read;
  };
  // The limit is inclusive: with a limit of 5, five bytes are read and six are refused. The case
  // that relies on the default has to come first, because the setting stays in place for the rest
  // of the loop.
  for (auto [name, limit, read] :
       {Case{"data/sparse.bin", nullptr, false}, {"data/five.bin", "5", true}, {"data/six.bin", "5", false}}) {
    if (limit != nullptr) HostSettings::shared().set("file.read.max.bytes", limit);
    // The default is 256 MiB, written out in bytes as the message shows it.
    const std::string shownLimit = limit != nullptr ? limit : "268435456";
    CapturedStdout out;
    unsigned long size = 99;
    std::unique_ptr<unsigned char[]> data(utils_->getFileData(name, "rb", &size));
    const std::string log = out.text();
    EXPECT_EQ(data != nullptr, read) << name;
    if (read) continue;
    EXPECT_EQ(size, 0u) << name;
    // The reader that asked says why, once per file.
    EXPECT_EQ(log, "") << name;
    EXPECT_NE(CCFileUtils::whyPathNotRead(full(name)).find("bytes, more than the limit of " + shownLimit),
              std::string::npos)
        << name;
  }
}

TEST_F(FileUtils, GetFileDataFromZipReadsOneEntryByExactName) {
  Bytes big = sampleBytes(100000, false);
  // The entries cover stored data, deflated data and an entry without data.
  std::string zipPath = bundle_.write(
      "pack.zip", buildZip({{"a.txt", bytesOf("alpha"), 0}, {"dir/B.bin", big, Z_DEFLATED}, {"empty", {}, 0}}));
  unsigned long size = 99;
  unsigned char* data = utils_->getFileDataFromZip(zipPath.c_str(), "dir/B.bin", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + size), big);
  delete[] data;

  data = utils_->getFileDataFromZip(zipPath.c_str(), "empty", &size);
  // As with plain files, an entry without data gives a buffer and size 0.
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  delete[] data;

  Bytes damaged = readBytes(zipPath);
  damaged[30 + 5] ^= 0xFF;  // first byte of a.txt's stored data: its CRC no longer matches
  std::string damagedPath = bundle_.write("damaged.zip", damaged);
  struct Case {
    const char* zip;
    const char* name;
  };
  std::string notZip = add("plain.txt", "not a zip");
  // Entry names match exactly, so dir/b.bin does not find dir/B.bin. The last case names an
  // archive that exists in the bundle but is given by a relative path, which is opened as it
  // stands.
  for (const Case& c : std::vector<Case>{{zipPath.c_str(), "dir/b.bin"},
                                         {zipPath.c_str(), "missing"},
                                         {damagedPath.c_str(), "a.txt"},
                                         {notZip.c_str(), "a.txt"},
                                         {"", "a.txt"},
                                         {nullptr, "a.txt"},
                                         {zipPath.c_str(), nullptr},
                                         {"pack.zip", "a.txt"}}) {  // zip paths are not resolved
    size = 99;
    EXPECT_EQ(utils_->getFileDataFromZip(c.zip, c.name, &size), nullptr)
        << (c.zip ? c.zip : "null") << " " << (c.name ? c.name : "null");
    EXPECT_EQ(size, 0u);
  }
}

TEST_F(FileUtils, WritableAndCacheFoldersFollowSettingsThenXdg) {
  ScratchFolder home;
  std::string writable = home.path("save/slot");
  HostSettings::shared().set("path.writable", writable);
  // The setting has no slash at its end, and the answer adds one so that file names can be
  // appended directly.
  EXPECT_EQ(utils_->getWritablePath(), writable + "/");
  EXPECT_TRUE(utils_->isDirectoryExist(writable)) << "created on request";

  // The setting takes precedence over the environment, so it has to go before the XDG folders can
  // be seen.
  HostSettings::shared().remove("path.writable");
  HostSettings::shared().set("app.name", "TestGame");
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  // The values are copied because setenv may invalidate the pointers from getenv. Afterwards the
  // pointers only tell whether the variable was set.
  std::string oldData = savedData ? savedData : "", oldCache = savedCache ? savedCache : "";
  setenv("XDG_DATA_HOME", home.path("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", home.path("cache").c_str(), 1);
  EXPECT_EQ(utils_->getWritablePath(), home.path("data") + "/TestGame/");
  EXPECT_EQ(utils_->getCachePath(), home.path("cache") + "/TestGame/");
  EXPECT_TRUE(utils_->isDirectoryExist(home.path("cache/TestGame")));

  // A name containing path separators would lead out of the data folder, so it is replaced by a
  // default one.
  HostSettings::shared().set("app.name", "../escape");
  EXPECT_EQ(utils_->getWritablePath(), home.path("data") + "/Varnowe/") << "the name stays one folder";

  HostSettings::shared().set("path.caches", home.path("c2"));
  // The path.caches setting wins over a path set from code.
  utils_->setCachePath("/ignored/");
  EXPECT_EQ(utils_->getCachePath(), home.path("c2") + "/");
  // A variable that was not set before has to be removed again, since an empty value is not the
  // same as none. The environment belongs to the whole process and would otherwise affect later
  // tests.
  if (savedData)
    setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (savedCache)
    setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

// Reads through the shared utilities and then changes the bytes in place, so the caller gets the
// same buffer and has to release it. The length is read through size after a successful read, so
// size must not be null here.
unsigned char* upperCaseReader(const char* path, const char* mode, unsigned long* size) {
  unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path, mode, size);
  // Stands in for the script host's decipherment: '#' in the stored text becomes '<'.
  for (unsigned long i = 0; data != nullptr && i < *size; ++i)
    data[i] = static_cast<unsigned char>(data[i] == '#' ? '<' : data[i]);
  return data;
}

TEST_F(FileUtils, DictionaryReadsGoThroughTheInstalledResourceReader) {
  add("coded.plist", "#plist>#dict>#key>k#/key>#string>v#/string>#/dict>#/plist>");
  // Without the reader the stored text has no angle brackets, so it does not parse as a plist and
  // the answer is null.
  EXPECT_EQ(utils_->createCCDictionaryWithContentsOfFile("coded.plist"), nullptr);
  CCFileUtils::setResourceDataReader(upperCaseReader);
  CCDictionary* dict = utils_->createCCDictionaryWithContentsOfFile("coded.plist");
  EXPECT_EQ(dumpObject(dict), "{k=\"v\";}");
  // The caller owns this dictionary, unlike one from CCDictionary::create, which belongs to the
  // autorelease pool.
  CC_SAFE_RELEASE(dict);
}

TEST_F(FileUtils, SharedInstanceIsTheBundleFormAndNamesItsType) {
  EXPECT_NE(dynamic_cast<CCFileUtilsIOS*>(utils_), nullptr);
  EXPECT_EQ(utils_, CCFileUtils::sharedFileUtils());
  // The type reported is that of the base class, although the object is the derived one.
  EXPECT_EQ(utils_->getClassTypeInfo(), ccHashTypeName(typeid(CCFileUtils)));
  EXPECT_TRUE(utils_->isPopupNotify());
  utils_->setPopupNotify(false);
  EXPECT_FALSE(utils_->isPopupNotify());
  utils_->setPopupNotify(true);

  // A relative root is taken from the current folder, and its trailing slash is dropped.
  HostSettings::shared().set("resource.root", "relative/root/");
  // The purge destroys the object behind utils_, so the new one is fetched again and utils_ is not
  // used after this line.
  CCFileUtils::purgeFileUtils();
  auto* relative = static_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
  EXPECT_EQ(relative->getBundlePath(), std::filesystem::current_path().string() + "/relative/root");
}

}  // namespace
}  // namespace cocos2d::testing
