// Path resolution (cached and not) and property-list reading.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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

}  // namespace
