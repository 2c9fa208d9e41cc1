/*
 * Parses small XML skeletons and atlases written in the tests, then checks the data that comes
 * out, the exact text of refusals, and the arithmetic of two transform helpers. Most skeleton
 * tests wrap an armature body with skeletonWith, hand it to parseSkeleton and go down by name from
 * armature to bone or animation, then to timeline and frame. Refusals are read through thrownText,
 * which gives an empty text when nothing was thrown. Durations are written in frames at 30 per
 * second and come out in seconds. The cycle test goes further than parsing: it builds an armature
 * from its data and plays it.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "DragonBonesTestSupport.h"
#include "extensions/dragonbones/data/DataUtils.h"

namespace dragonBones::testing {
namespace {

// The scales are written out because a transform element without scX and scY reads as scale 0, not
// 1.
const char* const kIdentity = R"(<transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/>)";

// Puts armatureBody into the armature "body" of the skeleton "hero", the names later lookups use.
// The root tag ends in a space before rootAttributes, so these need no leading space of their own.
std::string skeletonWith(const std::string& armatureBody, const std::string& rootAttributes = "") {
  return std::string(R"(<dragonBones name="hero" version="2.3" frameRate="30" )") + rootAttributes +
         "><armature name=\"body\">" + armatureBody + "</armature></dragonBones>";
}

// The version is matched as text, not as a number: "2.30" equals 2.3 in value and is still
// refused. A missing attribute fails in the same way.
TEST(SkeletonParser, OnlyVersionTwoPointThreePasses) {
  struct Case {
    const char* versionAttribute;
    bool accepted;
  };
  for (auto [attribute, accepted] : {Case{R"(version="2.3")", true}, Case{R"(version="2.30")", false},
                                     Case{R"(version="2.4.1")", false}, Case{"", false}}) {
    const std::string xml =
        std::string("<dragonBones name=\"x\" frameRate=\"30\" ") + attribute + "><armature name=\"a\"/></dragonBones>";
    std::string error = thrownText([&] { parseSkeleton(xml); });
    EXPECT_EQ(error, accepted ? "" : "Nonsupport version!") << attribute;
  }
}

// The version is right in each case, so only the rate can be at fault. Zero, absent, negative and
// non-numeric rates all end in the same error.
TEST(SkeletonParser, MissingOrZeroFrameRateRefusesTheFile) {
  for (const char* rate : {R"(frameRate="0")", "", R"(frameRate="-24")", R"(frameRate="abc")"}) {
    const std::string xml =
        std::string("<dragonBones name=\"x\" version=\"2.3\" ") + rate + "><armature name=\"a\"/></dragonBones>";
    EXPECT_EQ(thrownText([&] { parseSkeleton(xml); }), "Invalid frameRate!") << rate;
  }
}

// A null root element must throw instead of being dereferenced. Text that is not well-formed XML
// ends in the same error, so callers see one kind of failure for both.
TEST(SkeletonParser, NoDocumentIsAnUnsupportedVersion) {
  EXPECT_EQ(thrownText([] { XMLDataParser::decodeSkeleton(nullptr); }), "Nonsupport version!");
  EXPECT_EQ(thrownText([] { parseSkeleton("<not xml"); }), "Nonsupport version!");
}

// The defaults depend on whether the transform element is there. Bone "a" has one with only x and
// y, so its scales read 0; bone "b" has none and keeps the scale of 1.
TEST(SkeletonParser, AbsentScaleAttributesReadZeroButAnAbsentTransformKeepsOne) {
  auto skeleton = parseSkeleton(skeletonWith(R"(<bone name="a"><transform x="3" y="4"/></bone><bone name="b"/>)"));
  ArmatureData* armature = skeleton->getArmatureData("body");
  ASSERT_NE(armature, nullptr);
  const BoneData* a = armature->getBoneData("a");
  EXPECT_FLOAT_EQ(a->global.x, 3.0f);
  EXPECT_FLOAT_EQ(a->global.y, 4.0f);
  EXPECT_EQ(a->global.scaleX, 0.0f);
  EXPECT_EQ(a->global.scaleY, 0.0f);
  const BoneData* b = armature->getBoneData("b");
  EXPECT_EQ(b->global.scaleX, 1.0f);
  EXPECT_EQ(b->global.scaleY, 1.0f);
}

TEST(SkeletonParser, ChildFirstBonesAreSortedParentFirst) {
  // The bones are written deepest first: hand has depth 2, arm 1 and root 0. Keeping the order of
  // the file would therefore fail the checks.
  auto skeleton = parseSkeleton(skeletonWith(R"(<bone name="hand" parent="arm"/><bone name="arm" parent="root"/>)"
                                             R"(<bone name="root"/><bone name="orphan" parent="missing"/>)"));
  const auto& bones = skeleton->getArmatureData("body")->boneDataList;
  std::vector<std::string> order;
  for (const BoneData* bone : bones) order.push_back(bone->name);
  // Gives a bone's place in the sorted list. Places are compared in pairs because bones of equal
  // depth, such as arm and orphan, may come in either order.
  auto position = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(position("root"), position("arm"));
  EXPECT_LT(position("arm"), position("hand"));
  // A parent missing from the armature: depth 1, with the other direct children.
  EXPECT_LT(position("orphan"), position("hand"));
}

// Following parents from a, b, c or self never reaches a root, so a walk without a bound would
// hang, either while sorting or later while the armature is built and updated.
TEST(SkeletonParser, ParentCyclesEndCleanly) {
  auto skeleton = parseSkeleton(skeletonWith(
      R"(<bone name="a" parent="b"/><bone name="b" parent="c"/><bone name="c" parent="a"/><bone name="self" parent="self"/>)"
      R"(<animation name="run" duration="10" scale="1"><timeline name="a" scale="1" offset="0">)"
      R"(<frame duration="5"/><frame duration="5"/></timeline></animation>)"));
  EXPECT_EQ(skeleton->getArmatureData("body")->boneDataList.size(), 4u);

  TestFactory factory;
  // release() gives up the test's ownership before the factory uses the data. The armature is
  // declared after the factory and is therefore destroyed before it.
  factory.addSkeletonData(skeleton.release());
  std::unique_ptr<Armature> armature(factory.buildArmature("body", "", "hero"));
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->getBoneList().size(), 4u);
  ASSERT_NE(armature->getAnimation()->gotoAndPlay("run", 0), nullptr);
  // Ten steps of 0.1 make one second. The animation lasts 10 frames, a third of a second, so the
  // updates also run past its end.
  for (int i = 0; i < 10; ++i) armature->advanceTime(0.1f);
}

TEST(SkeletonParser, FramesFillTheirTimeline) {
  auto skeleton = parseSkeleton(skeletonWith(
      std::string(R"(<bone name="root">)") + kIdentity +
      R"(</bone><animation name="walk" duration="30" scale="1"><timeline name="root" scale="1" offset="0">)"
      R"(<frame duration="10"/><frame duration="10"/><frame duration="10"/></timeline></animation>)"));
  const AnimationData* walk = skeleton->getArmatureData("body")->getAnimationData("walk");
  ASSERT_NE(walk, nullptr);
  // 30 frames at a frame rate of 30 make 1 second.
  EXPECT_FLOAT_EQ(walk->duration, 1.0f);
  const TransformTimeline* timeline = walk->getTimeline("root");
  ASSERT_EQ(timeline->frameList.size(), 3u);
  // Each frame starts where the one before it ended: 0, 10/30 and 20/30 of a second.
  const float positions[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(timeline->frameList[i]->position, positions[i]) << i;
  // The expected value is the rest of the animation after the last frame's start, 1 - 2/3, which
  // here equals the frame's own 10/30.
  EXPECT_FLOAT_EQ(timeline->frameList[2]->duration, 1.0f - 2.0f / 3.0f);
}

// The text "NaN" is treated differently by attribute: as a fade time it becomes 0, as an easing it
// stays not-a-number. An absent easing reads 0, so the two remain distinguishable.
TEST(SkeletonParser, NotANumberTextsForFadeAndEasing) {
  auto skeleton = parseSkeleton(
      skeletonWith(std::string(R"(<bone name="root">)") + kIdentity +
                   R"(</bone><animation name="a" fadeInTime="NaN" tweenEasing="NaN" duration="2" scale="1">)"
                   R"(<timeline name="root" scale="1" offset="0"><frame duration="1" tweenEasing="NaN"/>)"
                   R"(<frame duration="1" tweenEasing="0.5"/></timeline></animation>)"
                   R"(<animation name="b" fadeInTime="0.4" duration="2" scale="1"/>)"));
  const ArmatureData* armature = skeleton->getArmatureData("body");
  const AnimationData* a = armature->getAnimationData("a");
  EXPECT_EQ(a->fadeInTime, 0.0f);
  // NaN compares unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(a->tweenEasing));
  const auto& frames = a->getTimeline("root")->frameList;
  EXPECT_TRUE(std::isnan(static_cast<TransformFrame*>(frames[0])->tweenEasing));
  EXPECT_FLOAT_EQ(static_cast<TransformFrame*>(frames[1])->tweenEasing, 0.5f);
  const AnimationData* b = armature->getAnimationData("b");
  EXPECT_FLOAT_EQ(b->fadeInTime, 0.4f);
  EXPECT_EQ(b->tweenEasing, 0.0f);
}

// A number that is not one reads as the default, and the parse notes how
// many there were and the first, with its element and line; texts strtod
// reads as numbers ("NaN", "inf", "1e30", "12px") are numbers.
TEST(SkeletonParser, NumbersThatAreNoNumbersAreNotedWithTheirLine) {
  const std::string xml =
      "<dragonBones name=\"hero\" version=\"2.3\" frameRate=\"30\"><armature name=\"body\">\n"
      "<bone name=\"root\"/>\n"
      "<animation name=\"a\" duration=\"2\" scale=\"1\" fadeInTime=\"inf\" tweenEasing=\"NaN\">\n"
      "<timeline name=\"root\" scale=\"1e30\" offset=\"12px\">\n"
      "<frame duration=\"one\" z=\"up\"/><frame duration=\"1\" tweenEasing=\"\"/>\n"
      "</timeline></animation></armature></dragonBones>";
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
  UnreadNumbers unread;
  // The second argument is optional; other tests call the decoder without it and get no count.
  std::unique_ptr<SkeletonData> skeleton(XMLDataParser::decodeSkeleton(document.RootElement(), &unread));
  EXPECT_EQ(unread.count, 3u);
  EXPECT_EQ(unread.first, "the frame on line 5 has duration=\"one\"");
  EXPECT_EQ(unread.firstReadsAs, 0.0);
  // The unreadable duration does not drop its frame: both frames are there, and the second starts
  // at 0 because the first reads as 0 long.
  const auto& frames = skeleton->getArmatureData("body")->getAnimationData("a")->getTimeline("root")->frameList;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]->position, 0.0f) << "the first frame lasts no time";
  EXPECT_EQ(static_cast<TransformFrame*>(frames[0])->zOrder, 0.0f);

  // Absent x, y and height are not counted, only the width that is present and unreadable. The
  // note quotes the element's name where it has one, unlike the nameless frame above.
  tinyxml2::XMLDocument atlas;
  ASSERT_EQ(atlas.Parse("<a name=\"s\">\n<SubTexture name=\"arm\" width=\"forty\"/></a>"), tinyxml2::XML_SUCCESS);
  UnreadNumbers unreadRegions;
  std::unique_ptr<TextureAtlasData> regions(XMLDataParser::decodeTextureAtlas(atlas.RootElement(), 1, &unreadRegions));
  EXPECT_EQ(unreadRegions.count, 1u);
  EXPECT_EQ(unreadRegions.first, "the SubTexture \"arm\" on line 2 has width=\"forty\"");
  EXPECT_EQ(regions->rects["arm"].width, 0);
}

// Only the value 1 hides a frame. 2 is not taken as true, and an absent attribute leaves the frame
// visible.
TEST(SkeletonParser, HideOneMakesAFrameInvisible) {
  struct Case {
    const char* hide;
    bool visible;
  };
  for (auto [hide, visible] :
       {Case{R"(hide="1")", false}, Case{R"(hide="0")", true}, Case{R"(hide="2")", true}, Case{"", true}}) {
    auto skeleton = parseSkeleton(skeletonWith(
        std::string(R"(<bone name="root"/><animation name="a" duration="2" scale="1">)") +
        R"(<timeline name="root" scale="1" offset="0"><frame duration="2" )" + hide + "/></timeline></animation>"));
    const auto* frame = static_cast<TransformFrame*>(
        skeleton->getArmatureData("body")->getAnimationData("a")->getTimeline("root")->frameList[0]);
    EXPECT_EQ(frame->visible, visible) << hide;
  }
}

// The table gets an entry for each display name but not its pivot: "head" has pivot 7, 8 in its
// display data and 0, 0 in the table.
TEST(SkeletonParser, EveryDisplayNameHasAZeroPivotInTheTable) {
  auto skeleton = parseSkeleton(
      skeletonWith(R"(<bone name="root"/><skin name="s"><slot name="root" parent="root" z="2" blendMode="add">)"
                   R"(<display name="head" type="image"><transform x="1" y="2" pX="7" pY="8"/></display>)"
                   R"(<display name="hat" type="image"/></slot></skin>)"));
  // The size is checked before indexing, since indexing a standard map adds a missing name with
  // zeros and would hide its absence.
  ASSERT_EQ(skeleton->pivotTable.size(), 2u);
  EXPECT_EQ(skeleton->pivotTable["head"].x, 0.0f);
  EXPECT_EQ(skeleton->pivotTable["head"].y, 0.0f);
  const SlotData* slot = skeleton->getArmatureData("body")->getSkinData("")->getSlotData("root");
  EXPECT_EQ(slot->blendMode, "add");
  EXPECT_FLOAT_EQ(slot->zOrder, 2.0f);
  EXPECT_FLOAT_EQ(slot->displayDataList[0]->pivot.x, 7.0f);
  EXPECT_FLOAT_EQ(slot->displayDataList[0]->pivot.y, 8.0f);
  EXPECT_EQ(slot->displayDataList[1]->pivot.x, 0.0f);
}

TEST(SkeletonParser, TweenRotateTurnsTheNextFrame) {
  // Skews in degrees: the second frame is ahead of the first by 90.
  auto rotated = [](int turns) {
    auto skeleton = parseSkeleton(skeletonWith(
        std::string(R"(<bone name="root"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>)") +
        R"(<animation name="a" duration="20" scale="1"><timeline name="root" scale="1" offset="0">)" +
        R"(<frame duration="10" tweenRotate=")" + std::to_string(turns) +
        R"("><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>)" +
        R"(<frame duration="10"><transform x="0" y="0" skX="90" skY="90" scX="1" scY="1"/></frame>)" +
        "</timeline></animation>"));
    // The skew is returned as a plain float because the skeleton, and the frame with it, is
    // destroyed when the lambda returns.
    return static_cast<TransformFrame*>(
               skeleton->getArmatureData("body")->getAnimationData("a")->getTimeline("root")->frameList[1])
        ->transform.skewX;
  };
  const float quarter = 90.0f * kAngleToRadian;
  // Turns are written on the first frame and change the second. With the second 90 degrees ahead,
  // 0 and 1 both leave it at 90.
  EXPECT_NEAR(rotated(0), quarter, 1e-5);
  EXPECT_NEAR(rotated(1), quarter, 1e-5);
  // A count of 2 adds one full turn, 90 + 360 = 450 degrees, and -1 takes one away, 90 - 360 =
  // -270.
  EXPECT_NEAR(rotated(2), quarter + kDoublePi, 1e-4);
  EXPECT_NEAR(rotated(-1), quarter - kDoublePi, 1e-4);
}

// Converting a float that is out of range, infinite or NaN to an integer is undefined in C++, so
// such texts need handling before any cast. Most of them need only get through the parse here; two
// results are checked by value.
TEST(SkeletonParser, HugeAndOddNumbersEndCleanly) {
  auto skeleton = parseSkeleton(skeletonWith(
      R"(<bone name="root" scaleMode="99999999999"/><animation name="a" loop="70000" duration="1e30" scale="-1" )"
      R"(fadeInTime="-inf"><timeline name="root" scale="nan" offset="-7.25"><frame duration="-5" )"
      R"(tweenRotate="1e40" displayIndex="-1e40" z="nan"/><frame duration="inf"/></timeline></animation>)"));
  const ArmatureData* armature = skeleton->getArmatureData("body");
  // 99999999999 does not fit a 32-bit int and is held at the largest int instead of wrapping.
  EXPECT_EQ(armature->getBoneData("root")->scaleMode, std::numeric_limits<int>::max());
  // 70000 is more than 16 bits hold; a narrower field would keep 70000 - 65536 = 4464.
  EXPECT_EQ(armature->getAnimationData("a")->loop, 70000);
}

// Coordinates are divided by the scale and the fraction is dropped: at scale 2, x 101 gives 50, y
// 7 gives 3 and height 21 gives 10.
TEST(TextureAtlasParser, RectanglesAreDividedByTheLoadScale) {
  auto atlas = parseAtlas(R"(<TextureAtlas name="hero" imagePath="texture.png">)"
                          R"(<SubTexture name="arm" x="101" y="7" width="40" height="21"/>)"
                          R"(<SubTexture name="leg"/><SubTexture name="arm" x="3" y="3" width="2" height="2"/>)"
                          R"(</TextureAtlas>)",
                          2.0f);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->name, "hero");
  EXPECT_EQ(atlas->imagePath, "texture.png");
  ASSERT_EQ(atlas->rects.size(), 2u);
  // The later "arm" replaces the earlier.
  EXPECT_EQ(atlas->rects["arm"].x, 1);
  // A region without any numbers is still listed, with a width of 0.
  EXPECT_EQ(atlas->rects["leg"].width, 0);

  // The root element here is called "a", so its name is not what makes an atlas acceptable.
  auto scaled = parseAtlas(R"(<a><SubTexture name="s" x="101" y="7" width="40" height="21"/></a>)", 2.0f);
  const Rectangle rect = scaled->rects["s"];
  EXPECT_EQ(rect.x, 50);
  EXPECT_EQ(rect.y, 3);
  EXPECT_EQ(rect.width, 20);
  EXPECT_EQ(rect.height, 10);
  // Empty text gives a null atlas, where a skeleton without a document throws.
  EXPECT_EQ(parseAtlas("", 1.0f), nullptr);
}

// Angles are brought into the half turn on either side of 0 by whole turns: 3 pi / 2 becomes -pi /
// 2, and 5 pi / 2 becomes pi / 2. Pi itself stays pi. Infinity has no such remainder and gives 0.
TEST(TransformUtilities, NormalizeAngle) {
  struct Case {
    float in;
    float out;
  };
  const float pi = 3.14159265f;
  for (auto [in, out] : {Case{3 * pi / 2, -pi / 2}, Case{-3 * pi / 2, pi / 2}, Case{pi, pi}, Case{0.5f, 0.5f},
                         Case{5 * pi / 2, pi / 2}, Case{std::numeric_limits<float>::infinity(), 0.0f}}) {
    EXPECT_NEAR(normalizeAngle(in), out, 1e-5) << in;
  }
}

TEST(TransformUtilities, ToParentSpaceUndoesTheParentTransform) {
  DBTransform parent;
  parent.x = 10;
  parent.y = 5;
  parent.skewX = parent.skewY = 1.5707964f;
  DBTransform child;
  child.x = 10;
  child.y = 8;  // 3 down from the parent, which is 3 along the parent's rotated x axis
  child.skewX = child.skewY = 2.0f;
  // The child is rewritten in place. Its offset from the parent is (0, 3), and turning that back
  // by the parent's 90 degrees gives (3, 0).
  toParentSpace(child, parent);
  EXPECT_NEAR(child.x, 3.0f, 1e-5);
  EXPECT_NEAR(child.y, 0.0f, 1e-5);
  // The parent's skew is subtracted from the child's: 2.0 - 1.5708 leaves about 0.4292.
  EXPECT_NEAR(child.skewX, 2.0f - 1.5707964f, 1e-6);
}

}  // namespace
}  // namespace dragonBones::testing
