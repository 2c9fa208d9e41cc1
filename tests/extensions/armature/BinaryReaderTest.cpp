/*
 * Builds trees of nodes, has them written as a binary file in memory, decodes the bytes and checks
 * the records that the data manager then holds. Values are written as text even where they are
 * numbers or flags. The order of the children is part of what is tested, since the reader depends
 * on it for the content scale and for the type of a display.
 */
#include <string>
#include <vector>

#include "ArmatureTestSupport.h"
#include "extensions/editor_files/CsbWriter.h"

namespace cocostudio::testing {
namespace {

using csbtest::element;
using csbtest::key;
using csbtest::Node;
using csbtest::text;

// An array key: its own text stays empty and the entries are its children.
Node list(const std::string& name, std::vector<Node> children) { return key(name, 'R', "", std::move(children)); }

// The name "hero" is fixed because the fixture's bone() looks the armature up by it.
Node armature(const std::string& version, std::vector<Node> bones) {
  return element({text("__type", "ArmatureData"), text("version", version), text("name", "hero"),
                  list("bone_data", std::move(bones))});
}

class BinaryReader : public ArmatureTest {
 protected:
  // The written file is a local that lives until the decoding call returns, so the pointer to its
  // bytes stays valid throughout.
  void decode(const Node& root, bool compressed = false) {
    csbtest::File file = csbtest::write(root, compressed);
    DecodeContext context;
    context.filename = "test.csb";
    CCDataReaderHelper::addDataFromBinaryCache(file.bytes.data(), file.bytes.size(), &context);
  }

  // Gives null when the armature was not registered, so that a test can stop on a failed ASSERT
  // instead of crashing.
  CCBoneData* bone(const char* name) {
    CCArmatureData* data = manager_->getArmatureData("hero");
    return data != nullptr ? data->getBoneData(name) : nullptr;
  }
};

TEST_F(BinaryReader, ContentScaleAppliesOnlyToWhatFollowsIt) {
  // The scale of 2 stands between the two lists. The bone is read before it and keeps x 3 instead
  // of 6. The texture comes after it, yet its width stays 5: the scale does not apply to that
  // field.
  decode(
      element({list("armature_data", {armature("1.0", {element({text("name", "body"), text("x", "3")})})}),
               text("content_scale", "2"), list("texture_data", {element({text("name", "t"), text("width", "5")})})}));
  ASSERT_NE(bone("body"), nullptr);
  EXPECT_FLOAT_EQ(bone("body")->x, 3);
  EXPECT_FLOAT_EQ(manager_->getArmatureData("hero")->dataVersion, 1.0f);
  ASSERT_NE(manager_->getTextureData("t"), nullptr);
  EXPECT_FLOAT_EQ(manager_->getTextureData("t")->width, 5);
}

TEST_F(BinaryReader, DisplaysNeedTheirTypeInSecondPlace) {
  // Three displays: one in the right order, one with its name and type swapped, and one with a
  // type of 5. The swapped one must be skipped without stopping the reading of the third.
  const Node displays =
      list("display_data", {element({text("name", "a.png"), text("displayType", "0"),
                                     list("skin_data", {element({text("x", "4"), text("cY", "2")})})}),
                            element({text("displayType", "0"), text("name", "skipped.png")}),
                            element({text("name", "x"), text("displayType", "5")})});
  // Here the scale comes first, so the skin's x of 4 becomes 2, while its scaleY of 2 is not a
  // length and stays as written. Passing true also takes the file through compression.
  decode(element({text("content_scale", "0.5"),
                  list("armature_data", {armature("1.0", {element({text("name", "body"), displays})})})}),
         true);
  ASSERT_NE(bone("body"), nullptr);
  cocos2d::CCArray& made = bone("body")->displayDataList;
  ASSERT_EQ(made.count(), 2u) << "the display whose child 1 is not displayType is skipped";
  auto* sprite = static_cast<CCSpriteDisplayData*>(made.objectAtIndex(0));
  EXPECT_EQ(sprite->displayName, "a.png");
  EXPECT_FLOAT_EQ(sprite->skinData.x, 2);
  EXPECT_FLOAT_EQ(sprite->skinData.scaleY, 2);
  // Read through the base type only, since a type of 5 gives no ground for a cast to a sprite
  // display.
  EXPECT_EQ(static_cast<CCDisplayData*>(made.objectAtIndex(1))->displayType, 5);
}

TEST_F(BinaryReader, MovementsTracksAndFrames) {
  const Node frames = list("frame_data", {element({text("dr", "2"), text("kX", "3"), text("tweenFrame", "0")}),
                                          element({text("kX", "-3"), list("twEP", {text("", "0.5"), text("", "2")})})});
  const Node movement = element({text("name", "m"), text("sc", "2"), text("lp", "0"),
                                 list("mov_bone_data", {element({text("name", "body"), text("dl", "0.5"), frames})})});
  // Version 0.1 gives durations instead of frame indices, so the indices are running sums: 0, then
  // 0 + 2 = 2. The second frame has no duration and counts as 1, which puts the closing frame at
  // 3.
  decode(element({list("armature_data", {armature("0.1", {element({text("name", "body")})})}),
                  list("animation_data", {element({text("name", "hero"), list("mov_data", {movement})})})}));
  CCAnimationData* animation = manager_->getAnimationData("hero");
  ASSERT_NE(animation, nullptr);
  CCMovementData* m = animation->getMovement("m");
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->scale, 2) << "read without a duration";
  EXPECT_FALSE(m->loop);
  CCMovementBoneData* track = m->getMovementBoneData("body");
  ASSERT_NE(track, nullptr);
  EXPECT_FLOAT_EQ(track->delay, 0.5f);
  // Two frames are written; the third is the closing one added by the reader.
  ASSERT_EQ(track->frameList.count(), 3u);
  EXPECT_FALSE(track->getFrameData(0)->isTween);
  // From 3 to -3 would be a turn of 6 radians. Taking a full turn off the first value gives about
  // -3.28, so the tween turns by only 0.28.
  EXPECT_NEAR(track->getFrameData(0)->skewX, 3.0 - 6.283185307179586, 1e-5);
  EXPECT_EQ(track->getFrameData(1)->frameID, 2);
  ASSERT_EQ(track->getFrameData(1)->easingParamCount, 2);
  EXPECT_FLOAT_EQ(track->getFrameData(1)->easingParams[1], 2);
  EXPECT_EQ(track->getFrameData(2)->frameID, 3);
}

TEST_F(BinaryReader, ContourVerticesAreStoredReversed) {
  auto vertex = [](const char* x, const char* y) { return element({text("x", x), text("y", y)}); };
  const Node contour = element({list("vertex", {vertex("0", "0"), vertex("10", "0"), vertex("10", "10")})});
  decode(element({list("texture_data", {element({text("name", "t"), list("contour_data", {contour})})})}));
  CCTextureData* texture = manager_->getTextureData("t");
  ASSERT_NE(texture, nullptr);
  auto* data = static_cast<CCContourData*>(texture->contourDataList.objectAtIndex(0));
  ASSERT_EQ(data->vertexList.count(), 3u);
  // The last vertex written, (10, 10), comes first in the list.
  auto* first = static_cast<ContourVertex*>(data->vertexList.objectAtIndex(0));
  EXPECT_EQ(first->x, 10);
  EXPECT_EQ(first->y, 10);
}

TEST_F(BinaryReader, BrokenFilesRegisterNothing) {
  // Three kinds of broken input in a row: bytes that are no such file, no bytes at all, and a
  // well-formed file whose root is an array. The single count at the end covers all of them.
  const std::vector<unsigned char> junk(100, 0xAB);
  DecodeContext context;
  context.filename = "junk.csb";
  CCDataReaderHelper::addDataFromBinaryCache(junk.data(), junk.size(), &context);
  CCDataReaderHelper::addDataFromBinaryCache(nullptr, 0, &context);
  decode(list("armature_data", {armature("1.0", {})}));
  EXPECT_EQ(manager_->getArmatureDatas()->count(), 0u) << "the root must be an object";
}

}  // namespace
}  // namespace cocostudio::testing
