/*
 * Times the decoding of an armature description from JSON text. The text is built once, in memory,
 * from the three constants below, so neither file reading nor string building falls inside the
 * timing. Each pass decodes it into the shared data manager, looks the animation up by name and
 * purges the manager, so the purge is part of the figure.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"

using namespace cocostudio;

namespace {

constexpr int kBones = 50;
constexpr int kMovements = 20;
constexpr int kFrames = 4;

// One armature of kBones bones in a chain, and kMovements movements in which
// every bone has a track of kFrames eased key frames.
std::string armatureJson() {
  std::string json = R"({"content_scale":1,"armature_data":[{"name":"hero","version":1.1,"bone_data":[)";
  for (int i = 0; i < kBones; ++i) {
    if (i > 0) json += ",";
    json += R"({"name":"b)" + std::to_string(i) + "\"";
    // b0 is the root and names no parent; b1 names b0 and so on up to b49, so a parent is listed
    // before its child.
    if (i > 0) json += R"(,"parent":"b)" + std::to_string(i - 1) + "\"";
    json += R"(,"x":10,"y":2,"kX":0.1,"kY":0.1,"cX":1,"cY":1,"z":)" + std::to_string(i) +
            R"(,"display_data":[{"displayType":0,"name":"p.png","skin_data":[{"x":1,"y":1}]}]})";
  }
  json += R"(]}],"animation_data":[{"name":"hero","mov_data":[)";
  for (int m = 0; m < kMovements; ++m) {
    if (m > 0) json += ",";
    json += R"({"name":"m)" + std::to_string(m) + R"(","dr":40,"to":5,"drTW":40,"lp":true,"twE":0,"mov_bone_data":[)";
    for (int i = 0; i < kBones; ++i) {
      if (i > 0) json += ",";
      json += R"({"name":"b)" + std::to_string(i) + R"(","dl":0,"frame_data":[)";
      for (int f = 0; f < kFrames; ++f) {
        if (f > 0) json += ",";
        // The key frames get indices 0, 10, 20 and 30, all below the movement's "dr" of 40.
        json +=
            R"({"fi":)" + std::to_string(f * 10) +
            R"(,"x":1.5,"y":-2,"kX":0.3,"kY":0.3,"cX":1,"cY":1,"twE":3,"dI":0,"color":{"a":255,"r":200,"g":100,"b":50}})";
      }
      json += "]}";
    }
    json += "]}";
  }
  json += "]}]}";
  return json;
}

void BM_ArmatureJsonDecode(benchmark::State& state) {
  const std::string json = armatureJson();
  for (auto _ : state) {
    DecodeContext context;
    context.filename = "bench.json";
    CCDataReaderHelper::addDataFromJsonCache(json.data(), json.size(), &context);
    benchmark::DoNotOptimize(CCArmatureDataManager::sharedArmatureDataManager()->getAnimationData("hero"));
    // Without this the next pass would decode on top of the data this one left in the shared
    // manager.
    CCArmatureDataManager::purge();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
  // 50 bones x 20 movements x 4 frames = 4,000 key frames decoded in each pass.
  state.counters["frames"] = double(kBones * kMovements * kFrames);
}
BENCHMARK(BM_ArmatureJsonDecode)->Unit(benchmark::kMillisecond);

}  // namespace
