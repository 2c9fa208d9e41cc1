/*
 * Feeds small skeleton documents to the XML decoder and checks the armature, animation and texture
 * data it registers. The fixture's helpers build the document around the attributes a test cares
 * about, decode it, and look the result up again by name through the manager. Later decodes reuse
 * the names of earlier ones, so the tests also depend on new data replacing old. Expected values
 * show the conversions made on the way in: degrees to radians, y negated, pivots as fractions and
 * child frames relative to their parent.
 */
#include <cmath>
#include <string>

#include "ArmatureTestSupport.h"

namespace cocostudio::testing {
namespace {

class XmlReader : public ArmatureTest {
 protected:
  // One armature "hero" with bones "body" and "arm" (child of body), and an
  // animation of it whose movement "m" holds the given attributes and tracks.
  void decodeMovement(const std::string& movementAttributes, const std::string& tracks,
                      const std::string& version = "1.0") {
    decodeXml("<skeleton version=\"" + version +
              "\"><armatures><armature name=\"hero\"><b name=\"body\"/><b name=\"arm\" parent=\"body\"/>"
              "</armature></armatures><animations><animation name=\"hero\"><mov name=\"m\" " +
              movementAttributes + ">" + tracks + "</mov></animation></animations></skeleton>");
  }

  // Null when no animation "hero" is registered, so tests assert on the result before they read
  // from it.
  CCMovementData* movement() {
    CCAnimationData* animation = manager_->getAnimationData("hero");
    return animation != nullptr ? animation->getMovement("m") : nullptr;
  }

  // Looks the track up by bone name before asking for the frame, and answers null if the movement
  // or the track is absent. The index goes to getFrameData as it is.
  CCFrameData* frame(const char* bone, int index) {
    CCMovementData* m = movement();
    if (m == nullptr || m->getMovementBoneData(bone) == nullptr) return nullptr;
    return m->getMovementBoneData(bone)->getFrameData(index);
  }

  // Decodes a movement whose "body" track holds a single frame, then returns that frame. The inner
  // text becomes the frame's child elements.
  CCFrameData* bodyFrame(const std::string& attributes, const std::string& inner = "") {
    decodeMovement("", "<b name=\"body\"><f " + attributes + ">" + inner + "</f></b>");
    return frame("body", 0);
  }

  CCTextureData* subTexture(const std::string& attributes, const std::string& inner = "") {
    decodeXml("<skeleton><TextureAtlas><SubTexture name=\"t\" " + attributes + ">" + inner +
              "</SubTexture></TextureAtlas></skeleton>");
    return manager_->getTextureData("t");
  }
};

TEST_F(XmlReader, MovementTweenEasingNumbers) {
  struct Case {
    const char* twE;
    int expected;
  };
  // The first element names Case because the type of a braced list cannot be deduced from nested
  // braces alone. A file value of 2 is stored as 3 and NaN as 0, while 5 and -1 stay as they are,
  // for movements and frames alike.
  for (auto [twE, expected] : {Case{"2", 3}, {"NaN", 0}, {"5", 5}, {"-1", -1}}) {
    decodeMovement(std::string("twE=\"") + twE + "\"", "");
    ASSERT_NE(movement(), nullptr);
    EXPECT_EQ(movement()->tweenEasing, expected) << twE;
    CCFrameData* f = bodyFrame(std::string("twE=\"") + twE + "\"");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tweenEasing, expected) << twE;
  }
}

TEST_F(XmlReader, BlendTypes) {
  struct Case {
    int bd;
    unsigned src;
    unsigned dst;
  };
  for (auto [bd, src, dst] : {Case{3, 0x306, 0x303}, {5, 1, 0x301}, {8, 0x302, 1}, {1, 1, 0x303}}) {
    CCFrameData* f = bodyFrame("bd=\"" + std::to_string(bd) + "\"");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->blendFunc.src, src) << bd;
    EXPECT_EQ(f->blendFunc.dst, dst) << bd;
  }
}

TEST_F(XmlReader, ColourTransformChannels) {
  CCFrameData* f = bodyFrame("", "<colorTransform a=\"50\" aM=\"20\" r=\"0\" rM=\"100\" g=\"1\" gM=\"0\"/>");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->hasColor);
  // A channel is its offset plus 2.55 times its multiplier, cut to a whole number: a = 50 + 2.55 x
  // 20 = 101, and g = 1 + 0 = 1.
  EXPECT_EQ(f->a, 101);
  EXPECT_EQ(f->r, 254) << "2.55 x 100 in double lies just below 255";
  EXPECT_EQ(f->g, 1);
  EXPECT_EQ(f->b, 100) << "b defaults to 100";

  // The sum would be about 7.1 billion, beyond the range of a 32-bit int.
  f = bodyFrame("", "<colorTransform a=\"2000000000\" aM=\"2000000000\"/>");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->a, 2147483647) << "clamped, not overflowed";
}

TEST_F(XmlReader, TrackDelayIsReducedByOneWhenPositive) {
  struct Case {
    const char* dl;
    float expected;
  };
  // Only the positive delay loses one: 3 becomes 2, while 0 and -1 are kept.
  for (auto [dl, expected] : {Case{"3", 2}, {"0", 0}, {"-1", -1}}) {
    decodeMovement("", std::string("<b name=\"body\" dl=\"") + dl + "\"/>");
    ASSERT_NE(movement(), nullptr);
    ASSERT_NE(movement()->getMovementBoneData("body"), nullptr);
    EXPECT_FLOAT_EQ(movement()->getMovementBoneData("body")->delay, expected) << dl;
  }
}

TEST_F(XmlReader, SubTexturePivotsAreFractions) {
  CCTextureData* texture = subTexture("pX=\"10\" pY=\"30\" width=\"40\" height=\"40\"");
  ASSERT_NE(texture, nullptr);
  // pivotX is 10 / 40. pivotY is measured from the opposite edge, (40 - 30) / 40, so both come to
  // 0.25.
  EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
  EXPECT_EQ(texture->width, 0) << "the size is not stored";

  texture = subTexture("pX=\"10\" pY=\"30\" width=\"0\" height=\"0\"");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pivotX, 0) << "no extent gives pivot 0, not a non-finite value";
  EXPECT_EQ(texture->pivotY, 0);
}

TEST_F(XmlReader, ContourVerticesKeepFileOrderWithYNegated) {
  CCTextureData* texture = subTexture("width=\"4\" height=\"4\"",
                                      "<con><con_vt x=\"0\" y=\"0\"/><con_vt x=\"10\" y=\"0\"/>"
                                      "<con_vt x=\"10\" y=\"10\"/></con>");
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->contourDataList.count(), 1u);
  auto* contour = static_cast<CCContourData*>(texture->contourDataList.objectAtIndex(0));
  ASSERT_EQ(contour->vertexList.count(), 3u);
  auto* last = static_cast<ContourVertex*>(contour->vertexList.objectAtIndex(2));
  EXPECT_EQ(last->x, 10);
  // The file's third vertex (10, 10) is stored as (10, -10).
  EXPECT_EQ(last->y, -10);
}

TEST_F(XmlReader, SkewsAreUnwrappedAndAClosingFrameAppended) {
  // 171.887339 degrees is 3 radians. Going from 3 to -3 directly would turn the bone by nearly a
  // full circle.
  decodeMovement("", "<b name=\"body\"><f dr=\"2\" kX=\"171.887339\"/><f dr=\"3\" kX=\"-171.887339\"/></b>");
  ASSERT_NE(movement(), nullptr);
  CCMovementBoneData* track = movement()->getMovementBoneData("body");
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->frameList.count(), 3u);
  // The earlier frame is moved by 2 pi to about -3.283, which leaves a step of only 0.283 to the
  // next frame at -3.
  EXPECT_NEAR(track->getFrameData(0)->skewX, 3.0 - 2 * M_PI, 1e-4);
  EXPECT_NEAR(track->getFrameData(1)->skewX, -3.0, 1e-4);
  // Frame ids are running sums of the durations: 0, then 2, then 2 + 3 = 5 for the closing frame,
  // which is also the track's duration.
  EXPECT_EQ(track->getFrameData(1)->frameID, 2);
  EXPECT_EQ(track->getFrameData(2)->frameID, 5) << "the closing frame starts at the end";
  EXPECT_FLOAT_EQ(track->duration, 5);
}

TEST_F(XmlReader, FramesOfAChildBoneAreMadeRelativeToTheParentFrameInForce) {
  // The parent's frames cover 0 to 2 and 2 to 4. The arm's second frame starts at 1, so it is
  // still measured against the parent's first.
  decodeMovement("",
                 "<b name=\"body\"><f dr=\"2\" x=\"10\" y=\"-5\"/><f dr=\"2\" x=\"20\" y=\"0\"/></b>"
                 "<b name=\"arm\"><f dr=\"1\" x=\"15\" y=\"-5\"/><f dr=\"3\" x=\"25\" y=\"0\"/></b>");
  CCFrameData* first = frame("arm", 0);
  CCFrameData* second = frame("arm", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Against the parent's x of 10, the arm's 15 and 25 become 5 and 15. Stored y values are negated
  // first, so the second frame gives 0 - 5 = -5.
  EXPECT_NEAR(first->x, 5, 1e-4);
  EXPECT_NEAR(first->y, 0, 1e-4);
  EXPECT_NEAR(second->x, 15, 1e-4) << "frame 1 still falls in the parent's first frame";
  EXPECT_NEAR(second->y, -5, 1e-4);
}

TEST_F(XmlReader, UnknownArmaturesAndBonesAreSkipped) {
  // "ghost" is no bone of the armature. It stands before "body" to show that skipping one track
  // does not stop the reading of the next.
  decodeMovement("", "<b name=\"ghost\"><f dr=\"1\"/></b><b name=\"body\"><f dr=\"1\"/></b>");
  ASSERT_NE(movement(), nullptr);
  EXPECT_EQ(movement()->getMovementBoneData("ghost"), nullptr);
  EXPECT_NE(movement()->getMovementBoneData("body"), nullptr);

  decodeXml("<skeleton><animations><animation name=\"nobody\"><mov name=\"m\"/></animation></animations></skeleton>",
            "other.xml");
  EXPECT_EQ(manager_->getAnimationData("nobody"), nullptr);
}

TEST_F(XmlReader, NewerFilesReadTheEnginePositions) {
  decodeMovement("", "<b name=\"body\"><f x=\"1\" cocos2d_x=\"7\" cocos2d_y=\"3\"/></b>", "2.0");
  CCFrameData* f = frame("body", 0);
  ASSERT_NE(f, nullptr);
  // The cocos2d_x value wins over the plain x of 1, and y is negated here too.
  EXPECT_EQ(f->x, 7);
  EXPECT_EQ(f->y, -3);
}

TEST_F(XmlReader, BonesAndDisplays) {
  decodeXml(
      "<skeleton><armatures><armature name=\"hero\"><b name=\"body\" z=\"4\"><d name=\"body.png\"/>"
      "<d name=\"sword\" isArmature=\"1\"/></b></armature></armatures></skeleton>");
  CCArmatureData* armature = manager_->getArmatureData("hero");
  ASSERT_NE(armature, nullptr);
  // The skeleton element carries no version attribute, so this is the default.
  EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
  CCBoneData* bone = armature->getBoneData("body");
  ASSERT_NE(bone, nullptr);
  EXPECT_EQ(bone->zOrder, 4);
  ASSERT_EQ(bone->displayDataList.count(), 2u);
  EXPECT_EQ(static_cast<CCDisplayData*>(bone->displayDataList.objectAtIndex(1))->displayType, CS_DISPLAY_ARMATURE);
  EXPECT_EQ(manager_->getRelativeData("test.xml")->armatures.size(), 1u);
}

TEST_F(XmlReader, MalformedTextRegistersNothing) {
  // The last text has two root elements, which XML does not allow.
  for (const char* text : {"", "<skeleton", "not xml at all", "<a/><b/>"}) decodeXml(text);
  EXPECT_EQ(manager_->getArmatureDatas()->count(), 0u);
}

}  // namespace
}  // namespace cocostudio::testing
