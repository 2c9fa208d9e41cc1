/*
 * Checks how the factory keeps skeleton data and texture atlases under names, and how it builds
 * armatures and displays from them. Most build tests parse kNested, pass ownership of the result
 * to the factory with release(), then ask buildArmature for an armature by its own name and the
 * name its skeleton is registered under. The armature that comes back belongs to the test, which
 * holds it in a unique_ptr. The last test generates its skeleton, large enough for slow or
 * recursive handling of the bone tree to show.
 */
#include <cmath>

#include "DragonBonesTestSupport.h"
#include "support/CapturedStdout.h"

namespace dragonBones::testing {
namespace {

// Gives data with nothing but a name. A test calls release() to hand it to the factory, or get()
// where the test has to stay the owner.
std::unique_ptr<SkeletonData> namedSkeleton(const std::string& name) {
  auto data = std::make_unique<SkeletonData>();
  data->name = name;
  return data;
}

// An atlas with a name and nothing behind it: every region is a default Rectangle and getData
// gives null, so a test can rely only on lookup by name.
class FakeAtlas : public ITextureAtlas {
 public:
  explicit FakeAtlas(std::string name) : name(std::move(name)) {}
  const std::string& getName() const override { return name; }
  void dispose() override {}
  Rectangle getRegion(const std::string&) const override { return Rectangle(); }
  TextureAtlasData* getData() const override { return nullptr; }

 private:
  std::string name;
};

TEST(BaseFactoryRegistry, EmptyNamesFileDataUnderItsOwnName) {
  TestFactory factory;
  factory.addSkeletonData(namedSkeleton("hero").release());
  EXPECT_TRUE(factory.hasSkeletonData("hero"));
  // addSkeletonData throws for this one and does not take ownership, so the unique_ptr keeps it
  // and frees it at the end of the test.
  auto unnamed = namedSkeleton("");
  EXPECT_EQ(thrownText([&] { factory.addSkeletonData(unnamed.get()); }), "Unnamed data!");
  EXPECT_EQ(thrownText([&] { factory.addSkeletonData(nullptr); }), "data is null");
  EXPECT_EQ(thrownText([&] { factory.addTextureAtlas(nullptr); }), "textureAtlas is null");
  factory.addTextureAtlas(new FakeAtlas("heroAtlas"));
  EXPECT_TRUE(factory.hasTextureAtlas("heroAtlas"));
}

TEST(BaseFactoryRegistry, ReplacingFreesTheFormerData) {
  TestFactory factory;
  factory.addSkeletonData(namedSkeleton("a").release(), "hero");
  // The plain pointer is kept to compare identity; it must not be followed once removeSkeletonData
  // has run, since the factory owns the data.
  SkeletonData* second = namedSkeleton("b").release();
  factory.addSkeletonData(second, "hero");
  EXPECT_EQ(factory.getSkeletonData("hero"), second);
  factory.removeSkeletonData("hero");
  EXPECT_FALSE(factory.hasSkeletonData("hero"));
}

TEST(BaseFactoryRegistry, DisposeWithoutDataFreeingOnlyForgets) {
  TestFactory factory;
  auto kept = namedSkeleton("hero");
  factory.addSkeletonData(kept.get());
  // With false the factory drops its entries but leaves the data alive. kept still owns it, so if
  // the factory freed it too, the read of its name below would touch freed memory and the data
  // would be deleted twice.
  factory.dispose(false);
  EXPECT_FALSE(factory.hasSkeletonData("hero"));
  EXPECT_EQ(kept->name, "hero");
}

// Each armature serves a different case: body mixes images with a nested armature and has a bone
// and a slot that name missing parents, gun has a clip to play, loop shows itself, and bare has a
// bone but no skin.
const char* const kNested = R"(<dragonBones name="hero" version="2.3" frameRate="24">
<armature name="body">
  <bone name="torso" parent="nowhere"/>
  <skin name="">
    <slot name="torso" parent="torso"><display name="a" type="image"/><display name="gun" type="armature"/>
      <display name="c" type="image"/></slot>
    <slot name="ghost" parent="missingBone"><display name="g" type="image"/></slot>
  </skin>
</armature>
<armature name="gun"><bone name="barrel"/><skin name=""><slot name="barrel" parent="barrel">
  <display name="flash" type="image"/></slot></skin>
  <animation name="fire" duration="24" scale="1"/></armature>
<armature name="loop"><bone name="b"/><skin name=""><slot name="b" parent="b">
  <display name="loop" type="armature"/></slot></skin></armature>
<armature name="bare"><bone name="b"/></armature>
</dragonBones>)";

TEST(BaseFactoryBuild, NestedArmaturesSitInTheDisplayList) {
  TestFactory factory;
  factory.addSkeletonData(parseSkeleton(kNested).release());
  std::unique_ptr<Armature> armature(factory.buildArmature("body", "", "hero"));
  ASSERT_NE(armature, nullptr);
  // The slot whose bone is missing is skipped; the bone with a missing parent is a root.
  ASSERT_EQ(armature->getSlotList().size(), 1u);
  EXPECT_EQ(armature->getBone("torso")->getParent(), nullptr);
  Slot* slot = armature->getSlot("torso");
  const auto& displays = slot->getDisplayList();
  ASSERT_EQ(displays.size(), 3u);
  // The nested armature must keep its place between the images, so that index 1 below means gun.
  // The static casts rely on the test factory making a NamedDisplay for an image.
  EXPECT_EQ(static_cast<NamedDisplay*>(displays[0])->name, "a");
  EXPECT_NE(dynamic_cast<Armature*>(displays[1]), nullptr);
  EXPECT_EQ(static_cast<NamedDisplay*>(displays[2])->name, "c");
  EXPECT_EQ(slot->getDisplayIndex(), 0);

  slot->changeDisplay(1);
  Armature* gun = slot->getChildArmature();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->name, "gun");
  // Showing a child armature plays its clip.
  EXPECT_EQ(gun->getAnimation()->getLastAnimationName(), "fire");
}

TEST(BaseFactoryBuild, ArmaturesKeepTheirDataAfterItIsRemovedOrReplaced) {
  TestFactory factory;
  factory.addSkeletonData(parseSkeleton(kNested).release());
  std::unique_ptr<Armature> gun(factory.buildArmature("gun", "", "hero"));
  ASSERT_NE(gun, nullptr);
  // The name is emptied, filled again by a fresh parse and then taken over by data without
  // armatures, so fire can be found below only if gun holds on to what it was built from.
  factory.removeSkeletonData("hero");
  factory.addSkeletonData(parseSkeleton(kNested).release());
  factory.addSkeletonData(namedSkeleton("other").release(), "hero");
  ASSERT_NE(gun->getAnimation()->gotoAndPlay("fire", 0), nullptr);
  // fire lasts 24 frames at 24 per second, so half a second stops midway through the clip.
  gun->advanceTime(0.5f);
  EXPECT_EQ(gun->getAnimation()->getLastAnimationName(), "fire");
}

TEST(BaseFactoryBuild, UnknownNamesAndMissingSkinsGiveNothingAndAnArmatureWithoutSkinsHasNoSlots) {
  TestFactory factory;
  factory.addSkeletonData(parseSkeleton(kNested).release());
  EXPECT_EQ(factory.buildArmature("body", "", ""), nullptr);
  EXPECT_EQ(factory.buildArmature("body", "", "villain"), nullptr);
  EXPECT_EQ(factory.buildArmature("tail", "", "hero"), nullptr);
  // Skeleton and armature are both known here; the unknown skin alone makes the result null.
  EXPECT_EQ(factory.buildArmature("body", "", "hero", "", "summer"), nullptr);
  std::unique_ptr<Armature> bare(factory.buildArmature("bare", "", "hero"));
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->getSlotList().empty());
  EXPECT_EQ(bare->getBoneList().size(), 1u);
}

TEST(BaseFactoryBuild, AnArmatureShowingItselfStopsAfterOneLevel) {
  TestFactory factory;
  factory.addSkeletonData(parseSkeleton(kNested).release());
  // The capture has to be in place before the build, because the message is printed while the
  // armature is being made.
  CapturedStdout output;
  std::unique_ptr<Armature> armature(factory.buildArmature("loop", "", "hero"));
  const std::string log = output.text();
  ASSERT_NE(armature, nullptr);
  EXPECT_NE(log.find("contains itself"), std::string::npos) << log;
  // The refused display leaves a null entry in the list, so code that walks a display list has to
  // expect null.
  EXPECT_EQ(armature->getSlot("b")->getDisplayList()[0], nullptr);
}

TEST(BaseFactoryBuild, TextureDisplaysTakeRegisteredPivotsOnlyForNaN) {
  // Records the pivot that reaches makeDisplay. The starting -1 matches no pivot used in this
  // test, so a call that never came would be noticed.
  struct PivotFactory : TestFactory {
    float lastX = -1, lastY = -1;
    Object* makeDisplay(ITextureAtlas*, const std::string& name, float x, float y) override {
      lastX = x;
      lastY = y;
      return new NamedDisplay(name);
    }
  } factory;
  auto skeleton = namedSkeleton("hero");
  skeleton->addSubTexturePivot(3, 4, "arm");
  factory.addSkeletonData(skeleton.release());
  factory.addTextureAtlas(new FakeAtlas("hero"));
  EXPECT_EQ(factory.getTextureDisplay("arm", "", 1, 1), nullptr);
  EXPECT_EQ(factory.getTextureDisplay("arm", "nope", 1, 1), nullptr);
  std::unique_ptr<Object> display(factory.getTextureDisplay("arm", "hero", 1, 2));
  EXPECT_EQ(factory.lastX, 1);
  EXPECT_EQ(factory.lastY, 2);
  // One NaN is enough to replace both values: x is NaN and y is 2, yet the display gets the
  // registered pair 3 and 4, not 3 and 2.
  display.reset(factory.getTextureDisplay("arm", "hero", NAN, 2));
  EXPECT_EQ(factory.lastX, 3);
  EXPECT_EQ(factory.lastY, 4);
}

// A skeleton of one long chain of bones, and a star of bones all under one
// root: both build, sort, play, move and go in time linear in the number of
// bones (a quadratic build took minutes at this size) and without recursion
// along the chain.
TEST(BaseFactoryBuild, LongChainsAndWideStarsBuild) {
  constexpr int kBones = 100000;
  for (const bool chain : {true, false}) {
    SCOPED_TRACE(chain ? "chain" : "star");
    std::string xml = R"(<dragonBones name="long" version="2.3" frameRate="30"><armature name="body">)";
    for (int i = 0; i < kBones; ++i) {
      xml += "<bone name=\"b" + std::to_string(i) + "\"";
      if (i > 0) xml += " parent=\"b" + std::to_string(chain ? i - 1 : 0) + "\"";
      xml += "><transform x=\"" + std::to_string(i) + R"(" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>)";
    }
    xml += R"(<skin name=""><slot name="tip" parent="b)" + std::to_string(kBones - 1) +
           R"("><display name="d" type="image"/></slot></skin>)";
    xml += R"(<animation name="run" duration="10" scale="1" loop="0"><timeline name="b0" scale="1" offset="0">)"
           R"(<frame duration="10"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame></timeline>)"
           R"(</animation></armature></dragonBones>)";
    TestFactory factory;
    factory.addSkeletonData(parseSkeleton(xml).release());
    std::unique_ptr<Armature> armature(factory.buildArmature("body", "", "long"));
    ASSERT_NE(armature, nullptr);
    ASSERT_EQ(armature->getBoneList().size(), static_cast<size_t>(kBones));
    Bone* last = armature->getBone("b" + std::to_string(kBones - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getParent(), armature->getBone(chain ? "b" + std::to_string(kBones - 2) : "b0"));
    // The root sits at the back of the list and updating starts there, so a bone can build on a
    // parent that is already up to date.
    EXPECT_EQ(armature->getBoneList().back(), armature->getBone("b0")) << "the root is updated first";
    armature->getAnimation()->gotoAndPlay("run", 0);
    armature->advanceTime(0.1f);
    // The x in the file is the bone's index, measured in the armature's space, while origin is
    // relative to the parent. For b99999 that gives 99999 - 99998 = 1 in the chain and 99999 - 0 =
    // 99999 in the star. The slot's global x is 99999 in both shapes.
    EXPECT_FLOAT_EQ(last->origin.x, chain ? 1 : kBones - 1);
    EXPECT_FLOAT_EQ(armature->getSlot("tip")->global.x, kBones - 1);

    // The whole tree leaves the armature and comes back.
    Bone* root = armature->getBone("b0");
    // Only the root is named, but its whole subtree goes with it. Removal does not delete the
    // bones: root and last are still used below.
    armature->removeBone(root);
    EXPECT_TRUE(armature->getBoneList().empty());
    EXPECT_EQ(last->getArmature(), nullptr);
    armature->addBone(root, "");
    EXPECT_EQ(armature->getBoneList().size(), static_cast<size_t>(kBones));
    EXPECT_EQ(armature->getBoneList().back(), root);
    armature->invalidUpdate();
    armature->advanceTime(0.1f);
  }
}

}  // namespace
}  // namespace dragonBones::testing
