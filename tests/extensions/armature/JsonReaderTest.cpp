/*
 * Decodes JSON texts held in memory and compares the records the manager then holds with what the
 * text said. It covers the rules that depend on the armature's version, the defaults of absent or
 * unusable keys, the paths of particle files and the log lines about bad values. Most tests build
 * their text with a helper that wraps frames in one armature, one animation and one track, then
 * read it back by name. Decoding comes first, as the lookups return the records stored last.
 */
#include <string>

#include "ArmatureTestSupport.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocostudio::testing {
namespace {

class JsonReader : public ArmatureTest {
 protected:
  // An armature "hero" (version given, or none) with one bone, and one
  // movement "m" whose track "body" holds the given frames.
  void decodeTrack(const std::string& version, const std::string& frames, const std::string& movementKeys = "") {
    // The version and the movement keys are pasted in front of other keys, so each has to end with
    // a comma or be empty. An empty version leaves the key out altogether.
    decodeJson(R"({"armature_data":[{"name":"hero",)" + version +
               R"("bone_data":[{"name":"body"}]}],"animation_data":[{"name":"hero","mov_data":[{"name":"m",)" +
               movementKeys + R"("mov_bone_data":[{"name":"body","frame_data":[)" + frames + "]}]}]}]}");
  }

  // Looks the movement up afresh on each call, because another decode replaces the animation
  // record and a kept pointer would go stale. It gives null if either step finds nothing, and
  // track() passes that on.
  CCMovementData* movement() {
    CCAnimationData* animation = manager_->getAnimationData("hero");
    return animation != nullptr ? animation->getMovement("m") : nullptr;
  }

  CCMovementBoneData* track() { return movement() != nullptr ? movement()->getMovementBoneData("body") : nullptr; }
};

TEST_F(JsonReader, WithoutVersionFramesCarryDurations) {
  decodeTrack("", R"({"dr":2,"kX":3.0},{"kX":-3.0},{"dr":4,"fi":99})");
  ASSERT_NE(track(), nullptr);
  EXPECT_FLOAT_EQ(manager_->getArmatureData("hero")->dataVersion, 0.1f);
  // Start indices are the running sum of the lengths 2, 1 and 4, so the frames begin at 0, 2 and
  // 3, and the closing frame stands at 7.
  ASSERT_EQ(track()->frameList.count(), 4u) << "three frames and the closing one";
  EXPECT_EQ(track()->getFrameData(0)->frameID, 0);
  EXPECT_EQ(track()->getFrameData(1)->frameID, 2);
  EXPECT_EQ(track()->getFrameData(1)->duration, 1) << "\"dr\" defaults to 1";
  EXPECT_EQ(track()->getFrameData(2)->frameID, 3) << "\"fi\" is not read below 0.3";
  EXPECT_EQ(track()->getFrameData(3)->frameID, 7);
  // From 3 to -3 is a change of 6, more than half a turn. The earlier frame is therefore lowered
  // by a full turn to about -3.28, so the tween takes the short way to -3.
  EXPECT_NEAR(track()->getFrameData(0)->skewX, 3.0 - 6.283185307179586, 1e-5) << "skews unwrapped";
}

// A file read under the older rules because its armatures have no version
// says so once; files with a version say nothing.
TEST_F(JsonReader, AFileWithoutVersionSaysSoOnce) {
  ::CapturedStdout log;
  decodeJson(R"({"armature_data":[{"name":"a"},{"name":"b"}]})", "res/two.json");
  // The same path is decoded again, so the single line has to hold across loads as well as across
  // the two armatures of one file.
  decodeJson(R"({"armature_data":[{"name":"a"}]})", "res/two.json");
  decodeJson(R"({"armature_data":[{"name":"c","version":"1.1"}]})", "res/text.json");
  // A null counts as a version that is not a number, just like the text "1.1" above, and not as a
  // missing one.
  decodeJson(R"({"armature_data":[{"name":"d","version":null}]})", "res/null.json");
  decodeJson(R"({"armature_data":[{"name":"e","version":0.2},{"name":"f","version":1.1}]})", "res/given.json");
  const std::string text = log.text();
  EXPECT_EQ(cocos2d::testing::occurrences(text,
                                          "Armature file \"res/two.json\": armature \"a\" has no \"version\", so "
                                          "it is read as version 0.1, under the older rules"),
            1)
      << text;
  // The path appears once in the whole log, which also rules out a second line naming armature
  // "b".
  EXPECT_EQ(cocos2d::testing::occurrences(text, "\"res/two.json\""), 1) << text;
  EXPECT_NE(text.find("Armature file \"res/text.json\": armature \"c\" has a \"version\" that is not a number"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Armature file \"res/null.json\": armature \"d\" has a \"version\" that is not a number"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("given.json"), std::string::npos) << text;
}

TEST_F(JsonReader, NewerVersionsReadStartIndicesAsTheyStand) {
  // The same key frames with "dr":9 would set the pace in an older file. From this version on "fi"
  // gives the start and "dr" is not read, so the duration keeps its default of 1.
  decodeTrack(R"("version":1.0,)", R"({"fi":5,"dr":9,"kX":3.0},{"fi":8,"kX":-3.0})");
  ASSERT_NE(track(), nullptr);
  ASSERT_EQ(track()->frameList.count(), 2u) << "no closing frame";
  EXPECT_EQ(track()->getFrameData(0)->frameID, 5);
  EXPECT_EQ(track()->getFrameData(0)->duration, 1);
  EXPECT_FLOAT_EQ(track()->getFrameData(0)->skewX, 3.0f) << "no unwrapping from 1.0";
  EXPECT_FLOAT_EQ(track()->duration, 0);
}

TEST_F(JsonReader, HugeDurationsAreClampedIntoFrameIds) {
  // The second start is 2000000000 and the third would be 4000000000, so it is held at 2147483647.
  // Adding 1e300, itself clamped, must not move the closing frame past that.
  decodeTrack("", R"({"dr":2000000000},{"dr":2000000000},{"dr":1e300})");
  ASSERT_NE(track(), nullptr);
  EXPECT_EQ(track()->getFrameData(2)->frameID, 2147483647);
  EXPECT_EQ(track()->getFrameData(3)->frameID, 2147483647);
}

TEST_F(JsonReader, MovementScaleNeedsADuration) {
  // Without "dr" the scale is ignored and stays 1, whatever "sc" says. The second text has both
  // keys, so 2.5 is taken.
  decodeTrack("", "", R"("sc":2.5,)");
  ASSERT_NE(movement(), nullptr);
  EXPECT_FLOAT_EQ(movement()->scale, 1.0f);
  decodeTrack("", "", R"("sc":2.5,"dr":10,"lp":false,"twE":4,)");
  EXPECT_FLOAT_EQ(movement()->scale, 2.5f);
  EXPECT_EQ(movement()->duration, 10);
  EXPECT_FALSE(movement()->loop);
  EXPECT_EQ(movement()->tweenEasing, 4);
}

TEST_F(JsonReader, FrameKeysAndEasingParameters) {
  decodeTrack(R"("version":1.1,)", R"({"twE":-1,"dI":2,"bd_src":770,"tweenFrame":false,"evt":"hit","twEP":[0.5,1,2],)"
                                   R"("color":{"a":10,"r":20}})");
  ASSERT_NE(track(), nullptr);
  CCFrameData* frame = track()->getFrameData(0);
  EXPECT_EQ(frame->tweenEasing, -1);
  EXPECT_EQ(frame->displayIndex, 2);
  EXPECT_EQ(frame->blendFunc.src, 770u);
  // No destination factor is given, so this is the default next to a source factor that was read.
  EXPECT_EQ(frame->blendFunc.dst, 771u);
  EXPECT_FALSE(frame->isTween);
  EXPECT_EQ(frame->eventName, "hit");
  ASSERT_EQ(frame->easingParamCount, 3);
  EXPECT_FLOAT_EQ(frame->easingParams[2], 2.0f);
  EXPECT_TRUE(frame->hasColor);
  EXPECT_EQ(frame->a, 10);
  // The colour object names alpha and red alone. Having one at all sets hasColor, and the channels
  // it leaves out stay at 255.
  EXPECT_EQ(frame->g, 255);
}

TEST_F(JsonReader, DisplaysOfEveryType) {
  // Sprites and armatures keep their names as written, while a particle file is looked up beside
  // the data file: "fx/fire.plist" in "res/hero.json" becomes "res/fx/fire.plist". A path that
  // climbs above the resources is stored as an empty name, but its record stays, so the later
  // display indexes do not shift.
  decodeJson(R"({"armature_data":[{"name":"hero","bone_data":[{"name":"body","display_data":[)"
             R"({"displayType":0,"name":"a.png","skin_data":[{"x":2,"cX":3}]},)"
             R"({"displayType":1,"name":"sword"},{"displayType":2,"plist":"fx/fire.plist"},)"
             R"({"displayType":2,"plist":"../../etc/passwd"},{"displayType":5,"name":"x"}]}]}]})",
             "res/hero.json");
  CCArmatureData* armature = manager_->getArmatureData("hero");
  ASSERT_NE(armature, nullptr);
  cocos2d::CCArray& displays = armature->getBoneData("body")->displayDataList;
  ASSERT_EQ(displays.count(), 5u);
  auto* sprite = static_cast<CCSpriteDisplayData*>(displays.objectAtIndex(0));
  EXPECT_EQ(sprite->displayName, "a.png");
  EXPECT_FLOAT_EQ(sprite->skinData.x, 2);
  EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 3);
  EXPECT_EQ(static_cast<CCDisplayData*>(displays.objectAtIndex(1))->displayName, "sword");
  EXPECT_EQ(static_cast<CCDisplayData*>(displays.objectAtIndex(2))->displayName, "res/fx/fire.plist");
  EXPECT_EQ(static_cast<CCDisplayData*>(displays.objectAtIndex(3))->displayName, "") << "outside the resources";
  // An unknown type still makes a sprite record. It keeps the number 5 but not the name, so it
  // takes up its index without naming a frame.
  auto* other = dynamic_cast<CCSpriteDisplayData*>(static_cast<CCDisplayData*>(displays.objectAtIndex(4)));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->displayType, 5);
  EXPECT_TRUE(other->displayName.empty());
}

TEST_F(JsonReader, ContourVerticesAreStoredReversed) {
  decodeJson(R"({"texture_data":[{"name":"t","width":8,"pX":0.5,"pY":0.25,"contour_data":[)"
             R"({"vertex":[{"x":0,"y":0},{"x":10,"y":0},{"x":10,"y":10}]}]}]})");
  CCTextureData* texture = manager_->getTextureData("t");
  ASSERT_NE(texture, nullptr);
  EXPECT_FLOAT_EQ(texture->width, 8);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
  auto* contour = static_cast<CCContourData*>(texture->contourDataList.objectAtIndex(0));
  ASSERT_EQ(contour->vertexList.count(), 3u);
  // The file lists (0, 0), (10, 0), (10, 10); the stored order runs from the last to the first.
  const float expected[3][2] = {{10, 10}, {10, 0}, {0, 0}};
  for (unsigned int i = 0; i < 3; ++i) {
    auto* vertex = static_cast<ContourVertex*>(contour->vertexList.objectAtIndex(i));
    EXPECT_EQ(vertex->x, expected[i][0]) << i;
    EXPECT_EQ(vertex->y, expected[i][1]) << i;
  }
}

TEST_F(JsonReader, ContentScaleAppliesToPositions) {
  // The scale stands after the bone in the text, yet it still applies: x is 3 * 2 = 6.
  decodeJson(R"({"armature_data":[{"name":"hero","bone_data":[{"name":"body","x":3,"y":4}]}],"content_scale":2})");
  CCArmatureData* armature = manager_->getArmatureData("hero");
  ASSERT_NE(armature, nullptr);
  EXPECT_FLOAT_EQ(armature->getBoneData("body")->x, 6) << "JSON reads the scale first, wherever it stands";
}

// A value the reader cannot use reads as the table's default, and the file
// names the first of each cause once, counting the others.
TEST_F(JsonReader, ValuesItCannotUseAreNamedOncePerCause) {
  struct Case {
    const char* what;
    std::string file;
    std::string line;  // empty: the file logs nothing
  };
  // The armature has the bones "body" and "arm", in lower case. The track cases below rely on
  // these exact names.
  const std::string armature = R"({"name":"hero","version":1.1,"bone_data":[{"name":"body"},{"name":"arm"}]})";
  // Puts the movements into an animation of the same name as the armature, so that track names can
  // be checked against its bones.
  const auto withMovements = [&](const std::string& movements) {
    return R"({"armature_data":[)" + armature + R"(],"animation_data":[{"name":"hero","mov_data":[)" + movements +
           "]}]}";
  };
  const std::string bodyTrack = R"({"name":"body","frame_data":[{"fi":0}]})";
  // Messages count key frames from 1 and name the first bad value of a cause, with the rest as a
  // number. "Arm" is reported because names are compared with their case, and "leg" is the one
  // more track. A bad "dr" in a version 1.1 file stays silent because that key is not read there.
  // The animation "other" has no armature in its file, so its tracks are not reported.
  const Case cases[] = {
      {"a key frame's length as text, read below 0.3",
       R"({"armature_data":[{"name":"hero","bone_data":[{"name":"body"}]}],"animation_data":[{"name":"hero",)"
       R"("mov_data":[{"name":"m","mov_bone_data":[{"name":"body","frame_data":[{"dr":2},{"dr":"3"}]}]}]}]})",
       R"("dr" of the 2nd key frame of track "body" of movement "m" of animation "hero" is the text "3" where a )"
       R"(number is needed, so it reads as 1)"},
      {"a key frame's length as text, unread from 0.3",
       withMovements(R"({"name":"m","mov_bone_data":[{"name":"body","frame_data":[{"fi":0,"dr":"3"}]}]})"), ""},
      {"the armatures as an object", R"({"armature_data":)" + armature + "}",
       R"("armature_data" at the top level is an object where an array is needed, so none of it is read)"},
      {"a scale as true and a colour channel as text",
       R"({"content_scale":true,"armature_data":[{"name":"hero","version":1.1,"bone_data":[{"name":"body",)"
       R"("color":{"r":"red"}}]}]})",
       R"("content_scale" at the top level is true where a number is needed, so it reads as 1 (and 1 more value))"},
      {"an easing point",
       withMovements(R"({"name":"m","mov_bone_data":[{"name":"body","frame_data":[)"
                     R"({"fi":0,"twEP":[0.5,null]}]}]})"),
       R"(number 2 of "twEP" of the 1st key frame of track "body" of movement "m" of animation "hero" is null where )"
       R"(a number is needed, so it reads as 0)"},
      {"movements without tracks", withMovements(R"({"name":"m"},{"name":"n","mov_bone_data":null})"),
       R"(movement "m" of animation "hero" has no "mov_bone_data", so it moves no bone: every bone is hidden while )"
       R"(it plays (and 1 more movement))"},
      {"tracks of bones the armature lacks",
       withMovements(R"({"name":"m","mov_bone_data":[)" + bodyTrack + R"(,{"name":"Arm"},{"name":"leg"}]})"),
       R"(track "Arm" of movement "m" of animation "hero" names no bone of armature "hero", so it moves nothing; a )"
       R"(bone without a track is hidden while the movement plays (and 1 more track))"},
      {"an animation of an armature another file holds",
       R"({"animation_data":[{"name":"other","mov_data":[{"name":"m","mov_bone_data":[{"name":"x"}]}]}]})", ""},
      {"a correct file", withMovements(R"({"name":"m","dr":10,"mov_bone_data":[)" + bodyTrack + "]}"), ""},
  };
  for (const Case& c : cases) {
    ::CapturedStdout log;
    decodeJson(c.file, "res/hero.json");
    const std::string text = log.text();
    if (c.line.empty()) {
      EXPECT_EQ(text.find("res/hero.json"), std::string::npos) << c.what << "\n" << text;
      continue;
    }
    EXPECT_EQ(cocos2d::testing::occurrences(text, "armature data \"res/hero.json\": "), 1) << c.what << "\n" << text;
    // The closing newline makes this match the line to its end, so a wrong or extra count of
    // further values fails as well.
    EXPECT_NE(text.find("armature data \"res/hero.json\": " + c.line + "\n"), std::string::npos) << c.what << "\n"
                                                                                                 << text;
  }
  // What such values read as: the table's defaults.
  decodeTrack(R"("version":1.1,)", R"({"fi":"4","x":"2","cX":[1]})", R"("dr":"10","to":{},)");
  ASSERT_NE(track(), nullptr);
  EXPECT_EQ(movement()->duration, 0);
  EXPECT_EQ(track()->getFrameData(0)->frameID, 0);
  EXPECT_FLOAT_EQ(track()->getFrameData(0)->x, 0);
  EXPECT_FLOAT_EQ(track()->getFrameData(0)->scaleX, 1);
}

TEST_F(JsonReader, MalformedAndHostileDocumentsEndCleanly) {
  // Five thousand nested arrays test the parser's handling of depth, with brackets that do match.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  for (const std::string& text :
       {std::string(""), std::string("{"), std::string("[]"), std::string("{}"), deep,
        std::string(R"({"armature_data":[{"name":"a","bone_data":[{"name":"a","parent":"a"}]}]})"),
        std::string(R"({"armature_data":7,"animation_data":[{"name":"a","mov_data":[]}],"texture_data":[1]})")})
    decodeJson(text);
  // The armature comes from the sixth text, where a bone is its own parent. The last text has a
  // number in place of the armature list, which must not remove that record, and its valid
  // animation "a" is still read.
  EXPECT_NE(manager_->getArmatureData("a"), nullptr);
  EXPECT_EQ(manager_->getAnimationData("a")->getMovementCount(), 0);
}

}  // namespace
}  // namespace cocostudio::testing
