// Path resolution (cached and not), property-list reading, and what a miss
// costs at two sizes of what a game gathered: a missing file's search for a
// name in another letter case in a folder of 1,000 or 10,000 files, and a
// user-defaults key read, stored or missing, in a store of 10,000 or 100,000
// keys.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/support/CCUserDefault.h"

using namespace cocos2d;

namespace {

// A bundle of 200 files over four resolution directories in a temporary folder.
class Bundle {
 public:
  Bundle() {
    char pattern[] = "/tmp/varnowe-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* folder : {"hd", "sd", "ld"}) std::filesystem::create_directories(root_ + "/" + folder);
    for (int i = 0; i < 200; ++i) std::ofstream(root_ + "/sd/file" + std::to_string(i) + ".png") << "x";
    HostSettings::shared().set("resource.root", root_);
    CCFileUtils::purgeFileUtils();
    CCFileUtils::sharedFileUtils()->setSearchResolutionsOrder({"hd", "sd", "ld"});
  }
  ~Bundle() {
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().remove("resource.root");
    std::filesystem::remove_all(root_);
  }

 private:
  std::string root_;
};

void BM_FullPathCached(benchmark::State& state) {
  Bundle bundle;
  CCFileUtils* utils = CCFileUtils::sharedFileUtils();
  for (int i = 0; i < 200; ++i) utils->fullPathForFilename(("file" + std::to_string(i) + ".png").c_str());
  int i = 0;
  std::vector<std::string> names;
  for (int n = 0; n < 200; ++n) names.push_back("file" + std::to_string(n) + ".png");
  for (auto _ : state) benchmark::DoNotOptimize(utils->fullPathForFilename(names[i++ % 200].c_str()));
}
BENCHMARK(BM_FullPathCached);

void BM_FullPathSearch(benchmark::State& state) {
  Bundle bundle;
  CCFileUtils* utils = CCFileUtils::sharedFileUtils();
  for (auto _ : state) {
    utils->purgeCachedEntries();
    benchmark::DoNotOptimize(utils->fullPathForFilename("file7.png"));
  }
}
BENCHMARK(BM_FullPathSearch);

// A sprite-sheet-like list: `frames` dictionaries of five string fields each.
std::string sheetXml(int frames) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
  for (int i = 0; i < frames; ++i) {
    xml += "<key>frame" + std::to_string(i) + ".png</key><dict>";
    for (const char* key : {"frame", "offset", "rotated", "sourceColorRect", "sourceSize"})
      xml += std::string("<key>") + key + "</key><string>{{0,0},{32,32}}</string>";
    xml += "</dict>";
  }
  return xml + "</dict></dict></plist>";
}

void BM_ParseXmlSheet(benchmark::State& state) {
  std::string xml = sheetXml(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CCDictionary* dict = CCPropertyList::createDictionaryFromData(reinterpret_cast<const unsigned char*>(xml.data()),
                                                                  xml.size(), "bench");
    benchmark::DoNotOptimize(dict);
    dict->release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ParseXmlSheet)->Arg(100)->Arg(1000);

// A folder of downloaded avatars, asked for names not there yet: each a new
// name, as a game meets them (the same name again is said once and looked
// for no more).
void BM_MissingFileNearName(benchmark::State& state) {
  Bundle bundle;
  CCFileUtils* utils = CCFileUtils::sharedFileUtils();
  const std::string folder = utils->fullPathForFilename("file0.png");
  const std::string avatars = folder.substr(0, folder.find("/sd/")) + "/avatars";
  std::filesystem::create_directories(avatars);
  for (int i = 0; i < state.range(0); ++i) std::ofstream(avatars + "/player" + std::to_string(i) + ".png") << "x";
  // Unchanged since well before the run, as a folder a game only reads.
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, avatars.c_str(), times, 0);
  long name = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(utils->fileInOtherCase("avatars/new" + std::to_string(name++) + ".png"));
}
BENCHMARK(BM_MissingFileNearName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A store of range(0) keys "level<i>", read back from its file; range(1) 1
// reads a stored key, 0 a missing one (the stars of a level not played yet).
void BM_UserDefaultsKey(benchmark::State& state) {
  char pattern[] = "/tmp/varnowe-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  HostSettings::shared().set("path.writable", folder);
  HostSettings::shared().set("path.caches", folder);
  CCUserDefault::purgeSharedUserDefault();
  CCUserDefault* store = CCUserDefault::sharedUserDefault();
  const long keys = static_cast<long>(state.range(0));
  for (long i = 0; i < keys; ++i) store->setIntegerForKey(("level" + std::to_string(i)).c_str(), 3);
  CCUserDefault::purgeSharedUserDefault();
  store = CCUserDefault::sharedUserDefault();
  const bool stored = state.range(1) == 1;
  long i = 0;
  for (auto _ : state) {
    const std::string key = (stored ? "level" : "stars") + std::to_string(i++ % keys);
    benchmark::DoNotOptimize(store->getIntegerForKey(key.c_str(), -1));
  }
  CCUserDefault::purgeSharedUserDefault();
  HostSettings::shared().remove("path.writable");
  HostSettings::shared().remove("path.caches");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UserDefaultsKey)
    ->ArgNames({"keys", "stored"})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
