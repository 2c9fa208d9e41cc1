/*
 * Times the skeleton runtime without any rendering: advancing many playing armatures by one frame,
 * and building and dropping a single armature with a very deep bone hierarchy. Both benchmarks
 * generate their skeleton as XML text, parse and decode it once before the timed loop, and hand
 * the result to a factory under a name that buildArmature then asks for. The factory makes slots
 * whose display bridge draws nothing, so the figures cover the runtime's own work only.
 */
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/data/XMLDataParser.h"
#include "extensions/dragonbones/factories/BaseFactory.h"

using namespace dragonBones;

namespace {

// A display bridge that only remembers the display it was last given; the other setters discard
// their input, so no drawing cost enters the timing.
class NullBridge : public IDisplayBridge {
 public:
  bool getVisible() override { return true; }
  void setVisible(bool) override {}
  Object* getDisplay() override { return display; }
  void setDisplay(Object* value) override { display = value; }
  void dispose() override {}
  // Passing the matrix to DoNotOptimize counts as a use of it, so the compiler cannot drop the
  // work that computed it.
  void updateTransform(const AffineMatrix& matrix, const DBTransform&) override { benchmark::DoNotOptimize(matrix); }
  void updateColor(float, float, float, float, float, float, float, float, bool) override {}
  void updateBlendMode(const std::string&) override {}
  void addDisplay(Object*, int) override {}
  void removeDisplay() override {}

 private:
  Object* display = nullptr;
};

// Supplies the objects that building an armature needs. The two file readers are empty because the
// benchmarks add decoded skeleton data directly, and makeDisplay returns a plain object whatever
// atlas it is given, so no texture is needed.
class Factory : public BaseFactory {
 public:
  void readSkeletonFile(const std::string&, const std::string&) override {}
  void readTextureAtlasFile(const std::string&, const std::string&) override {}
  Armature* makeArmature() override { return new Armature(nullptr); }
  Slot* makeSlot() override { return new Slot(new NullBridge()); }
  Object* makeDisplay(ITextureAtlas*, const std::string&, float, float) override { return new Object(); }
};

// A binary tree of bones, each with a slot, and one clip of three eased key
// frames per bone.
std::string skeletonXml(int bones) {
  std::string xml = R"(<dragonBones name="bench" version="2.3" frameRate="30"><armature name="hero">)";
  for (int i = 0; i < bones; ++i) {
    xml += "<bone name=\"b" + std::to_string(i) + "\"";
    // Integer division gives the tree: bones 1 and 2 hang from 0, bones 3 and 4 from 1, bones 5
    // and 6 from 2. The parent's index is always the smaller one, so it is written before its
    // children.
    if (i > 0) xml += " parent=\"b" + std::to_string((i - 1) / 2) + "\"";
    xml += R"(><transform x="10" y="2" skX="5" skY="5" scX="1" scY="1"/></bone>)";
  }
  xml += "<skin name=\"\">";
  for (int i = 0; i < bones; ++i) {
    // Slot, parent bone and timeline share the name "b<i>", and z is the bone's index, so no two
    // slots have the same z.
    xml += "<slot name=\"b" + std::to_string(i) + "\" parent=\"b" + std::to_string(i) + "\" z=\"" + std::to_string(i) +
           R"("><display name="d" type="image"><transform x="0" y="0" skX="0" skY="0" scX="1" )"
           R"(scY="1"/></display></slot>)";
  }
  xml += R"(</skin><animation name="run" fadeInTime="0" duration="30" scale="1" loop="0">)";
  for (int i = 0; i < bones; ++i) {
    xml += "<timeline name=\"b" + std::to_string(i) + "\" scale=\"1\" offset=\"0\">";
    for (int k = 0; k < 3; ++k) {
      // The three keys have x of 10, 15 and 20 and skews of 5, 25 and 45, so there is a change to
      // interpolate between neighbouring keys. Their durations of 10 add up to the clip's 30.
      xml += R"(<frame duration="10" tweenEasing="0.5"><transform x=")" + std::to_string(10 + 5 * k) +
             R"(" y="2" skX=")" + std::to_string(5 + 20 * k) + R"(" skY=")" + std::to_string(5 + 20 * k) +
             R"(" scX="1" scY="1"/></frame>)";
    }
    xml += "</timeline>";
  }
  xml += "</animation></armature></dragonBones>";
  return xml;
}

}  // namespace

// One frame of 50 playing skeletons of 30 bones: animation, bones, slots.
static void BM_DragonBonesFrame(benchmark::State& state) {
  const int skeletons = static_cast<int>(state.range(0));
  const int bones = static_cast<int>(state.range(1));
  tinyxml2::XMLDocument document;
  const std::string xml = skeletonXml(bones);
  document.Parse(xml.c_str());
  Factory factory;
  factory.addSkeletonData(XMLDataParser::decodeSkeleton(document.RootElement()), "bench");
  std::vector<std::unique_ptr<Armature>> armatures;
  for (int i = 0; i < skeletons; ++i) {
    // The unique_ptr takes ownership of the armature, so it is deleted when the vector goes,
    // before the factory declared above it.
    armatures.emplace_back(factory.buildArmature("hero", "", "bench"));
    armatures.back()->getAnimation()->gotoAndPlay("run", 0);
    // Staggers the armatures by a millisecond each, from 0 up to 0.049 s for the last of 50, so
    // they are not all at the same point of the clip.
    armatures.back()->advanceTime(0.001f * i);
  }
  for (auto _ : state) {
    for (auto& armature : armatures) armature->advanceTime(1.0f / 60.0f);
  }
  // The total over all skeletons: 50 x 30 = 1,500 bones advanced in each pass.
  state.counters["bones"] = static_cast<double>(skeletons * bones);
}
BENCHMARK(BM_DragonBonesFrame)->Args({50, 30})->Unit(benchmark::kMicrosecond);

namespace {

// One chain of bones, each the parent of the next, as a file may hold.
std::string chainXml(int bones) {
  std::string xml = R"(<dragonBones name="chain" version="2.3" frameRate="30"><armature name="hero">)";
  for (int i = 0; i < bones; ++i) {
    xml += "<bone name=\"b" + std::to_string(i) + "\"";
    // Each bone hangs from the one just before it, so the hierarchy is as deep as it has bones.
    // With no skin and no animation in the text, the build has bones alone to deal with.
    if (i > 0) xml += " parent=\"b" + std::to_string(i - 1) + "\"";
    xml += R"(><transform x="1" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>)";
  }
  xml += "</armature></dragonBones>";
  return xml;
}

}  // namespace

// Building, then dropping, an armature of one chain of bones: linear in the
// length of the chain.
static void BM_DragonBonesChainBuild(benchmark::State& state) {
  const int bones = static_cast<int>(state.range(0));
  tinyxml2::XMLDocument document;
  const std::string xml = chainXml(bones);
  document.Parse(xml.c_str());
  Factory factory;
  factory.addSkeletonData(XMLDataParser::decodeSkeleton(document.RootElement()), "chain");
  for (auto _ : state) {
    // The armature is destroyed at the end of each pass, so the timing includes taking the chain
    // down as well as building it.
    std::unique_ptr<Armature> armature(factory.buildArmature("hero", "", "chain"));
    benchmark::DoNotOptimize(armature.get());
  }
  state.counters["bones"] = bones;
}
// Runs with 1,024, 4,096, 16,384 and 65,536 bones; with linear cost, each step should take about
// four times as long as the one before.
BENCHMARK(BM_DragonBonesChainBuild)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
