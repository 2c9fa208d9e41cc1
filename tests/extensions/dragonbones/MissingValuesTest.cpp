/*
 * Checks the messages missingValueLines gives for a skeleton file that leaves out values or names
 * bones it does not have. A test takes the complete kRunner text, swaps pieces of it through
 * runnerWith, and passes the result to linesOf, which parses it and returns the messages. The
 * expected texts are put together from shared constants, so a change of wording has to be made in
 * those and in the cases. kRunner itself must give no message, or the cases would no longer show
 * the effect of their own change alone.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "extensions/dragonbones/data/MissingValues.h"

namespace dragonBones::testing {
namespace {

// Two bones, each with an image, and an animation that moves the body.
const char* const kRunner = R"(<dragonBones name="runner" version="2.3" frameRate="24">
  <armature name="runner">
    <bone name="body"><transform x="0" y="0" scX="1" scY="1"/></bone>
    <bone name="head" parent="body"><transform x="0" y="-50" scX="1" scY="1"/></bone>
    <skin name="">
      <slot name="body" parent="body" z="0">
        <display name="body" type="image"><transform x="0" y="0" scX="1" scY="1" pX="20" pY="30"/></display>
      </slot>
      <slot name="head" parent="head" z="1">
        <display name="head" type="image"><transform x="0" y="0" scX="1" scY="1" pX="15" pY="15"/></display>
      </slot>
    </skin>
    <animation name="run" duration="12" scale="1" loop="0">
      <timeline name="body" scale="1">
        <frame duration="6"><transform x="0" y="0" scX="1" scY="1"/></frame>
        <frame duration="6"><transform x="0" y="-6" scX="1" scY="1"/></frame>
      </timeline>
      <timeline name="head" scale="1">
        <frame duration="12"><transform x="0" y="-50" scX="1" scY="1"/></frame>
      </timeline>
    </animation>
  </armature>
</dragonBones>)";

// The runner with each pair of texts replaced, in order; a change that finds
// nothing to replace fails the test.
std::string runnerWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  // Each search runs from the start of the text as the earlier changes left it and replaces just
  // the first match. A text that occurs twice therefore needs enough of its surroundings to pick
  // the right place.
  std::string xml = kRunner;
  for (const auto& [from, to] : changes) {
    const size_t at = xml.find(from);
    // EXPECT_NE lets the function go on after a failure, so the replacement needs its own check;
    // replace with npos as the position would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
  }
  return xml;
}

// The path given here is only a label for the messages, as the XML comes from memory. It has to
// stay the same as the one in kSkeleton, which starts each expected line.
std::vector<std::string> linesOf(const std::string& xml) {
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
  return missingValueLines(document.RootElement(), "res/bones/skeleton.xml");
}

const std::string kSkeleton = "dragonBones: skeleton \"res/bones/skeleton.xml\": ";
// Ends a message about a single find. With further finds of the same kind the ending counts them
// instead, as in "(and 1 more bone; said once per file)".
const std::string kOnce = " (said once per file)";
// This and the five texts below must match kRunner character for character, spaces included, since
// runnerWith looks them up literally. The two frame texts differ only in their y, 0 against -6,
// which is what tells the frames apart.
const std::string kBodyScales = R"(<bone name="body"><transform x="0" y="0" scX="1" scY="1"/>)";
const std::string kFirstFrame = R"(<frame duration="6"><transform x="0" y="0" scX="1" scY="1"/>)";
const std::string kSecondFrame = R"(<frame duration="6"><transform x="0" y="-6" scX="1" scY="1"/>)";
const std::string kAnimation = R"(<animation name="run" duration="12" scale="1" loop="0">)";
const std::string kBodyTimeline = R"(<timeline name="body" scale="1">)";
const std::string kHeadTimeline = R"(<timeline name="head" scale="1">)";

// Has no ending, because the case with one faulty bone and the case with two add different ones.
// It is built from kSkeleton when the program starts, so kSkeleton must stay defined above it in
// this file.
const std::string kBodyLine = kSkeleton +
                              "bone \"body\" of armature \"runner\" has a transform without scX and scY, which read as "
                              "0, so its slots are drawn at scale 0 and show nothing until an animation moves the "
                              "bone; write scX=\"1\" scY=\"1\"";
// Stops inside an open parenthesis: each case goes on with the easing value and the frame that
// gives it, then closes the parenthesis.
const std::string kEasingLine = kSkeleton +
                                "animation \"run\" of armature \"runner\" has no tweenEasing, which reads as 0, so its "
                                "frames move evenly and the tweenEasing they give is not used (the first: ";

// One variation of the runner: what is printed when the comparison fails, changes are applied in
// order, and lines is the complete expected output, so an extra message fails the case as much as
// a missing one.
struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<std::string> lines;
};

// Finds of one kind share a line that names the first and counts the rest. With two bones lacking
// scales, body loses scX and scY and head loses scY; the line describes body and ends with "1 more
// bone". Different kinds get lines of their own, so renaming the bone head gives one for its slot
// and one for its timeline.
TEST(SkeletonMissingValues, EachKindLeftOutHasOneLineNamingTheFirst) {
  // Cases with no expected lines mark where a missing value does no harm: a bone without any
  // transform, an animation of duration 1 without scale, or a frame easing of 0, which equals what
  // the animation's missing value reads as. Some search texts run on to the closing tag because
  // the values alone are not unique: the head's y of -50 stands in both its bone and its frame,
  // and only "</bone>" or "</frame>" decides which is changed.
  const std::vector<Case> cases = {
      {"the whole runner", {}, {}},
      {"a bone without a transform keeps the scale 1", {{kBodyScales, "<bone name=\"body\">"}}, {}},
      {"a bone's transform without scales",
       {{kBodyScales, "<bone name=\"body\"><transform x=\"0\" y=\"0\"/>"}},
       {kBodyLine + kOnce}},
      {"two bones without scales",
       {{kBodyScales, "<bone name=\"body\"><transform x=\"0\" y=\"0\"/>"},
        {"y=\"-50\" scX=\"1\" scY=\"1\"/></bone>", "y=\"-50\" scX=\"1\"/></bone>"}},
       {kBodyLine + " (and 1 more bone; said once per file)"}},
      {"a display's transform without scY",
       {{"scX=\"1\" scY=\"1\" pX=\"15\"", "scX=\"1\" pX=\"15\""}},
       {kSkeleton +
        "display \"head\" of slot \"head\" in armature \"runner\" has a transform without scY, which reads as 0, so "
        "it is drawn at scale 0 and shows nothing; write scX=\"1\" scY=\"1\"" +
        kOnce}},
      {"an animation without scale",
       {{kAnimation, "<animation name=\"run\" duration=\"12\" loop=\"0\">"}},
       {kSkeleton +
        "animation \"run\" of armature \"runner\" has no scale, which reads as 0, so it stands still on its first "
        "frame; write scale=\"1\"" +
        kOnce}},
      {"an animation of one frame without scale ends at once anyway",
       {{kAnimation, "<animation name=\"run\" duration=\"1\" loop=\"0\">"}},
       {}},
      {"timelines without scale; one of a single frame shows it anyway",
       {{kBodyTimeline, "<timeline name=\"body\">"}, {kHeadTimeline, "<timeline name=\"head\">"}},
       {kSkeleton +
        "timeline \"body\" in animation \"run\" of armature \"runner\" has no scale, which reads as 0, so the bone "
        "stays on the timeline's first frame; write scale=\"1\"" +
        kOnce}},
      {"a timeline with an offset but no scale",
       {{kBodyTimeline, "<timeline name=\"body\" offset=\"0.5\">"}},
       {kSkeleton +
        "timeline \"body\" in animation \"run\" of armature \"runner\" has no scale, which reads as 0, so the bone "
        "stays on the frame at the timeline's offset; write scale=\"1\"" +
        kOnce}},
      {"frames without scales",
       {{kSecondFrame, "<frame duration=\"6\"><transform x=\"0\" y=\"-6\" scY=\"1\"/>"},
        {"y=\"-50\" scX=\"1\" scY=\"1\"/></frame>", "y=\"-50\"/></frame>"}},
       {kSkeleton +
        "the 2nd frame of timeline \"body\" in animation \"run\" of armature \"runner\" has a transform without scX, "
        "which reads as 0, so the bone is drawn at scale 0 on that frame; write scX=\"1\" scY=\"1\" (and 1 more "
        "frame; said once per file)"}},
      {"a frame's easing the animation's overrides",
       {{kSecondFrame, "<frame duration=\"6\" tweenEasing=\"1\"><transform x=\"0\" y=\"-6\" scX=\"1\" scY=\"1\"/>"}},
       {kEasingLine +
        "\"1\" on the 2nd frame of timeline \"body\"); tweenEasing=\"NaN\" on the animation lets each frame's count" +
        kOnce}},
      {"a frame that holds",
       {{kFirstFrame, "<frame duration=\"6\" tweenEasing=\"NaN\"><transform x=\"0\" y=\"0\" scX=\"1\" scY=\"1\"/>"}},
       {kEasingLine +
        "\"NaN\" on the 1st frame of timeline \"body\"); tweenEasing=\"NaN\" on the animation lets each frame's "
        "count" +
        kOnce}},
      {"a frame's easing of 0 is what it gets",
       {{kFirstFrame, "<frame duration=\"6\" tweenEasing=\"0\"><transform x=\"0\" y=\"0\" scX=\"1\" scY=\"1\"/>"}},
       {}},
      {"an animation that lets its frames ease",
       {{kFirstFrame, "<frame duration=\"6\" tweenEasing=\"1\"><transform x=\"0\" y=\"0\" scX=\"1\" scY=\"1\"/>"},
        {kAnimation, "<animation name=\"run\" duration=\"12\" scale=\"1\" loop=\"0\" tweenEasing=\"NaN\">"}},
       {}},
      {"a slot on a bone the armature lacks, and one on none",
       {{"<slot name=\"body\" parent=\"body\"", "<slot name=\"body\" parent=\"Body\""},
        {"<slot name=\"head\" parent=\"head\"", "<slot name=\"head\""}},
       {kSkeleton +
        "slot \"body\" in armature \"runner\" has the parent \"Body\", which names no bone of the armature, so the "
        "slot is left out and shows nothing; a slot's parent is the bone that carries it (and 1 more slot; said once "
        "per file)"}},
      {"a timeline of a bone the armature lacks",
       {{kHeadTimeline, "<timeline name=\"haed\" scale=\"1\">"}},
       {kSkeleton +
        "timeline \"haed\" in animation \"run\" of armature \"runner\" names no bone of the armature, so it moves "
        "nothing; a bone without a timeline is hidden while the animation plays" +
        kOnce}},
      {"a bone of another name: its slot and its timeline",
       {{"<bone name=\"head\" parent=\"body\">", "<bone name=\"haed\" parent=\"body\">"}},
       {kSkeleton +
            "slot \"head\" in armature \"runner\" has the parent \"head\", which names no bone of the armature, so "
            "the slot is left out and shows nothing; a slot's parent is the bone that carries it" +
            kOnce,
        kSkeleton +
            "timeline \"head\" in animation \"run\" of armature \"runner\" names no bone of the armature, so it "
            "moves nothing; a bone without a timeline is hidden while the animation plays" +
            kOnce}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(runnerWith(c.changes)), c.lines) << c.what;
}

// Five changes give six lines, since the last one leaves out the frame's scales and also sets an
// easing that the animation does not let through. Lines are ordered by kind, so the easing line
// comes last although it concerns the same animation as the third line.
TEST(SkeletonMissingValues, SeveralKindsComeInAFixedOrder) {
  const std::vector<std::string> lines =
      linesOf(runnerWith({{kBodyScales, "<bone name=\"body\"><transform/>"},
                          {"scX=\"1\" scY=\"1\" pX=\"20\"", "pX=\"20\""},
                          {kAnimation, "<animation name=\"run\" duration=\"12\" loop=\"0\">"},
                          {kBodyTimeline, "<timeline name=\"body\">"},
                          {kFirstFrame, "<frame duration=\"6\" tweenEasing=\"-1\"><transform/>"}}));
  // Has to stop the test on a mismatch: the loop below uses the same index for starts, which has
  // six entries, and a longer result would read past its end.
  ASSERT_EQ(lines.size(), 6u);
  const char* starts[] = {
      "bone \"body\"",     "display \"body\"", "animation \"run\" of armature \"runner\" has no scale",
      "timeline \"body\"", "the 1st frame",    "animation \"run\" of armature \"runner\" has no tween"};
  // rfind with position 0 can match only at the very start, so this tests for a prefix. The rest
  // of each message is covered by the cases above.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(kSkeleton + starts[i], 0), 0u) << lines[i];
  // A root element without armatures is valid input and gives no lines.
  EXPECT_TRUE(linesOf("<dragonBones/>").empty());
}

}  // namespace
}  // namespace dragonBones::testing
