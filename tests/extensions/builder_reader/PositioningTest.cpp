/*
 * Checks how positions, sizes and scales from a scene file become point values, first by calling
 * resolvePosition directly and then through files that are written, loaded and read back from the
 * nodes. The type number stored beside a value picks the rule: taken as it stands, measured from
 * another edge, a percentage of the container, or multiplied by the resolution scale. Children
 * resolve against their parent's content size, so that size has to be in place before they are
 * placed. The scale test also looks at what the animation manager keeps for later playback, which
 * is the unresolved value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BuilderTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBRelativePositioning.h"
#include "extensions/builder_reader/CCBValue.h"
#include "extensions/builder_reader/CCNodeLoader.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

using Positioning = BuilderTest;

// Types 1 to 3 measure from other corners of the container: with a 100 x 50 container, type 2
// turns (10, 20) into (100 - 10, 50 - 20) = (90, 30). Type 5 multiplies by the resolution scale,
// here 2, and the unknown type 7 gives (0, 0).
TEST_F(Positioning, PositionTypesResolveAgainstTheContainer) {
  CCBReader::setResolutionScale(2);
  struct Case {
    CCPoint point;
    int type;
    CCSize container;
    CCPoint expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Percentages are cut toward zero, not rounded or floored: 50% of 99 is 49.5 and gives 49, while
  // -50% gives -49. A result too large for an int is held at the int maximum, and NaN becomes 0.
  for (const Case& c : {Case{{10, 20}, 0, {100, 50}, {10, 20}},
                        {{10, 20}, 1, {100, 50}, {10, 30}},
                        {{10, 20}, 2, {100, 50}, {90, 30}},
                        {{10, 20}, 3, {100, 50}, {90, 20}},
                        {{33, 50}, 4, {100, 99}, {33, 49}},
                        {{-33, -50}, 4, {100, 99}, {-33, -49}},
                        {{10, 20}, 5, {100, 50}, {20, 40}},
                        {{10, 20}, 7, {100, 50}, {0, 0}},
                        {{1e30f, nan}, 4, {100, 99}, {2147483647.0f, 0}}}) {
    const CCPoint got = resolvePosition(c.point, c.type, c.container);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.type;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.type;
  }
}

TEST_F(Positioning, FilePositionsAndSizesResolveAgainstTheParent) {
  Writer writer;
  Node parent{"CCNode",
              {{kCCBPropTypeSize, "contentSize", cat({f(100), f(50), u(0)})}},
              {Node{"CCNode", {{kCCBPropTypePosition, "position", position(10, 20, 2)}}},
               Node{"CCNode", {{kCCBPropTypePosition, "position", position(10, 20, 7)}}},
               // Platform 2: not applied, yet the parse has already placed the node.
               Node{"CCNode", {{kCCBPropTypePosition, "position", position(10, 20, 3), 2}}}}};
  // The odd container size 101 x 99 makes the cut visible: type 1 at 50% gives 50.5 and 49.5,
  // stored as 50 and 49. Type 2 subtracts from the parent, 101 - 10 = 91 and 99 - 20 = 79.
  Node other{"CCNode",
             {{kCCBPropTypeSize, "contentSize", cat({f(101), f(99), u(0)})}},
             {Node{"CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(50), f(50), u(1)})}}},
              Node{"CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(10), f(20), u(2)})}}},
              Node{"CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(50), f(50), u(3)})}}},
              Node{"CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(1e30f), f(50), u(4)})}}}}};
  write("sizes.ccbi", writer.file(Node{"CCNode", {}, {parent, other}}));
  CCNode* root = load("sizes.ccbi");
  ASSERT_NE(root, nullptr);
  auto child = [&](unsigned int group, unsigned int index) {
    auto* holder = static_cast<CCNode*>(root->getChildren()->objectAtIndex(group));
    return static_cast<CCNode*>(holder->getChildren()->objectAtIndex(index));
  };
  EXPECT_EQ(text(child(0, 0)->getPosition()), text(90, 30));
  EXPECT_EQ(text(child(0, 1)->getPosition()), text(0, 0));
  EXPECT_EQ(text(child(0, 2)->getPosition()), text(90, 20));
  EXPECT_EQ(text(child(1, 0)->getContentSize()), text(50, 49));
  EXPECT_EQ(text(child(1, 1)->getContentSize()), text(91, 79));
  EXPECT_EQ(text(child(1, 2)->getContentSize()), text(50, 50));
  EXPECT_EQ(text(child(1, 3)->getContentSize()), text(1e30f, 49)) << "only the height is a percentage";
}

TEST_F(Positioning, ScaleLockFollowsTheResolutionScaleAndKeepsTheRawBaseValue) {
  CCBReader::setResolutionScale(2);
  Writer writer;
  Node scaled{"CCNode", {{kCCBPropTypeScaleLock, "scale", position(1.5f, 1.5f, 1)}}};
  // An animation entry without keyframes is enough to make the property count as animated, so the
  // manager keeps a base value for it.
  scaled.animations = {{0, {{"scale", kCCBPropTypeScaleLock, {}}}}};
  Node plain{"CCNode", {{kCCBPropTypeScaleLock, "scale", position(1.5f, 1.5f, 0)}}};
  write("scale.ccbi", writer.file(Node{"CCNode", {}, {scaled, plain}}));
  CCBReader* r = reader();
  CCNode* root = r->load(path("scale.ccbi").c_str());
  ASSERT_NE(root, nullptr);
  auto* first = static_cast<CCNode*>(root->getChildren()->objectAtIndex(0));
  auto* second = static_cast<CCNode*>(root->getChildren()->objectAtIndex(1));
  EXPECT_FLOAT_EQ(first->getScaleX(), 3);
  EXPECT_FLOAT_EQ(first->getScaleY(), 3);
  EXPECT_FLOAT_EQ(second->getScaleX(), 1.5f);
  // The base value is the array x, y, type as read from the file. It holds 1.5 and not the applied
  // 3, so the type kept beside it is still needed to resolve it.
  auto* base = dynamic_cast<CCArray*>(r->getAnimationManager()->getBaseValue(first, "scale"));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->count(), 3u);
  EXPECT_FLOAT_EQ(static_cast<CCBValue*>(base->objectAtIndex(0))->getFloatValue(), 1.5f);
  EXPECT_EQ(static_cast<CCBValue*>(base->objectAtIndex(2))->getIntValue(), 1);
  EXPECT_EQ(r->getAnimationManager()->getBaseValue(second, "scale"), nullptr) << "not animated";
}

}  // namespace
}  // namespace cocos2d::testing
