// Both skeleton-runtime XML readers over one document: the texture atlas, then
// the skeleton, checked for values it leaves out, whose armatures are built and
// played for a few ticks.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/data/MissingValues.h"
#include "extensions/dragonbones/data/XMLDataParser.h"
#include "extensions/dragonbones/factories/BaseFactory.h"

using namespace dragonBones;

namespace {

// The entry point parses the bytes once and gives the same root element to both decoders, then
// registers the skeleton with a Factory and plays what it builds. NullBridge and Factory replace
// the drawing side: slots get a bridge that only remembers its display pointer, and displays are
// bare Objects. Animation and slot code therefore runs in full without an engine or any texture.
class NullBridge : public IDisplayBridge {
 public:
  bool getVisible() override { return true; }
  void setVisible(bool) override {}
  Object* getDisplay() override { return display; }
  void setDisplay(Object* value) override { display = value; }
  void dispose() override {}
  void updateTransform(const AffineMatrix&, const DBTransform&) override {}
  void updateColor(float, float, float, float, float, float, float, float, bool) override {}
  void updateBlendMode(const std::string&) override {}
  void addDisplay(Object*, int) override {}
  void removeDisplay() override {}

 private:
  Object* display = nullptr;
};

class Factory : public BaseFactory {
 public:
  void readSkeletonFile(const std::string&, const std::string&) override {}
  void readTextureAtlasFile(const std::string&, const std::string&) override {}
  Armature* makeArmature() override { return new Armature(nullptr); }
  Slot* makeSlot() override { return new Slot(new NullBridge()); }
  Object* makeDisplay(ITextureAtlas*, const std::string&, float, float) override { return new Object(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinyxml2::XMLDocument document;
  // The length is passed because the input has no terminating zero.
  if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;
  const tinyxml2::XMLElement* root = document.RootElement();

  // Owned here, so the atlas is freed on the early return below as well.
  std::unique_ptr<TextureAtlasData> atlas(XMLDataParser::decodeTextureAtlas(root, 2.0f));

  SkeletonData* skeleton = nullptr;
  try {
    skeleton = XMLDataParser::decodeSkeleton(root);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  missingValueLines(root, "fuzz");
  // Said-once memory would grow with every input's names.
  BaseFactory::forgetReports();
  Factory factory;
  // The name must match the last argument of buildArmature below, which looks the skeleton up by
  // it.
  factory.addSkeletonData(skeleton, "fuzz");
  for (const ArmatureData* armatureData : skeleton->armatureDataList) {
    std::unique_ptr<Armature> armature(factory.buildArmature(armatureData->name, "", "fuzz"));
    if (!armature) continue;
    Animation* animation = armature->getAnimation();
    // Iterates over a copy, so the loop does not depend on the animation's own list while clips
    // are started.
    for (const std::string& clip : std::vector<std::string>(animation->getAnimationList())) {
      animation->gotoAndPlay(clip, 0.1f, -1.0f, 2.0f, 1);
      // The steps run from no time at all to a million seconds, far past any ordinary clip length.
      for (float step : {0.0f, 0.016f, 0.3f, 1.7f, 1e6f}) {
        // Caught for each step, so a refused one does not keep the later steps from running on the
        // same clip.
        try {
          armature->advanceTime(step);
        } catch (const std::invalid_argument&) {
        }
      }
    }
  }
  return 0;
}
