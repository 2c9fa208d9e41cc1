/*
 * Drives a motion streak by hand and checks both the points it keeps and the ribbon it draws. A
 * test builds a streak, moves its head with setPosition and then calls update with a chosen time
 * step. That update ages the kept points, drops the dead ones and may append the head as a fresh
 * point, so a position has to be set before the update that is to record it. The checks read the
 * point, vertex, colour and texture arrays directly, or draw the streak and read pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cocos2dx/streak/CCMotionStreak.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {
namespace {

constexpr ccColor3B kRed3 = {255, 0, 0};

// A 64 x 32 view, one pixel per point; updates are driven by hand.
class MotionStreaks : public GridFixture {
 protected:
  void SetUp() override { startView(CCSize(64, 32), 1.0f); }

  // A white texel leaves the vertex colour unchanged when the shader multiplies the two, so pixel
  // checks can work from the streak's colour and fade alone. The texture is autoreleased, so the
  // caller owns no reference to it.
  static CCTexture2D* whiteTexture() {
    const unsigned char white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
    auto* texture = new CCTexture2D();
    texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2));
    texture->autorelease();
    return texture;
  }

  static CCMotionStreak* streak(float fade, float minSeg, float stroke, ccColor3B color = kRed3) {
    return CCMotionStreak::create(fade, minSeg, stroke, color, whiteTexture());
  }
};

TEST_F(MotionStreaks, SlotsAndSegmentFollowTheArguments) {
  struct Case {
    float fade, minSeg, stroke;
    unsigned int slots;
    float minSegSquared;
  };
  // The slot counts fit the whole part of fade × 60 plus 2: 0.25 gives 15 + 2 = 17, and 0.01 gives
  // 0 + 2 = 2. A negative minimum segment stands for a fifth of the stroke, so stroke 10 gives 2,
  // squared 4, for -1 and -2 alike. Zero is kept as zero.
  for (const Case& c : {Case{1, 3, 10, 62, 9}, Case{0.5f, -1, 10, 32, 4}, Case{0.25f, -2, 10, 17, 4},
                        Case{2, 0, 4, 122, 0}, Case{0.01f, -1, 0, 2, 0}}) {
    CCMotionStreak* s = streak(c.fade, c.minSeg, c.stroke);
    ASSERT_NE(s, nullptr) << c.fade;
    EXPECT_EQ(s->getMaxPoints(), c.slots) << c.fade;
    EXPECT_FLOAT_EQ(s->getMinSegmentSquared(), c.minSegSquared) << c.fade;
    EXPECT_FLOAT_EQ(s->getFadeDelta(), 1.0f / c.fade);
    EXPECT_EQ(s->getStroke(), c.stroke);
    EXPECT_TRUE(s->isFastMode());
    EXPECT_FALSE(s->isStartingPositionInitialized());
    EXPECT_TRUE(s->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(s->getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    EXPECT_EQ(s->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(s->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  }
}

TEST_F(MotionStreaks, FadesThatWouldMisSizeTheArraysAreRefused) {
  // The slot count is derived from the fade, so zero, negative, NaN, infinite and huge values must
  // end in a null result instead of an array size.
  for (float fade :
       {0.0f, -1.0f, -0.001f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f}) {
    EXPECT_EQ(streak(fade, 1, 1), nullptr) << fade;
  }
  // The cast picks the overload taking a path; a bare nullptr would fit the texture overload
  // equally well.
  EXPECT_EQ(CCMotionStreak::create(1, 1, 1, kRed3, static_cast<const char*>(nullptr)), nullptr);
  // The upper limit is inclusive.
  EXPECT_NE(streak(CCMotionStreak::kMaxFadeSeconds, 1, 1), nullptr);
}

TEST_F(MotionStreaks, PositionMovesTheHeadNotTheNode) {
  CCMotionStreak* s = streak(1, 1, 4);
  s->setPosition(CCPoint(10, 20));
  EXPECT_TRUE(s->isStartingPositionInitialized());
  EXPECT_TRUE(s->getHeadPosition().equals(CCPoint(10, 20)));
  EXPECT_TRUE(s->getPosition().equals(CCPointZero));
  // Setting one coordinate does not keep the other from the current head: y falls from 20 to 0
  // here, and setPositionY below likewise clears x.
  s->setPositionX(7);
  EXPECT_TRUE(s->getHeadPosition().equals(CCPoint(7, 0)));
  s->setPositionY(5);
  EXPECT_TRUE(s->getHeadPosition().equals(CCPoint(0, 5)));

  // Opacity calls are accepted but change nothing, because transparency comes from the life of
  // each point.
  s->setOpacity(10);
  EXPECT_EQ(s->getOpacity(), 0);
  s->setOpacityModifyRGB(true);
  EXPECT_FALSE(s->isOpacityModifyRGB());
}

TEST_F(MotionStreaks, NothingHappensBeforeTheFirstPosition) {
  // With a zero minimum segment a still head would be appended on each update, so the count of 0
  // shows that the unset position alone holds it back.
  CCMotionStreak* s = streak(1, 0, 4);
  s->update(0.1f);
  EXPECT_EQ(s->getPointCount(), 0u);
  EXPECT_EQ(draw(s), 0u);
}

TEST_F(MotionStreaks, StillHeadAddsNoPointUnlessTheSegmentIsZero) {
  CCMotionStreak* still = streak(1, 2, 4);
  still->setPosition(CCPoint(5, 5));
  for (int i = 0; i < 5; ++i) still->update(0.01f);
  EXPECT_EQ(still->getPointCount(), 1u);
  EXPECT_EQ(draw(still), 0u) << "a single point draws no strip";

  CCMotionStreak* every = streak(0.1f, 0, 4);
  ASSERT_EQ(every->getMaxPoints(), 8u);
  every->setPosition(CCPoint(5, 5));
  // The 20 updates cover 0.02 s of a 0.1 s fade, so no point dies meanwhile and the cap of 8 is
  // what stops the growth.
  for (int i = 0; i < 20; ++i) every->update(0.001f);
  EXPECT_EQ(every->getPointCount(), 8u) << "capped at the slot count";
}

// The head must clear the minimum segment from the last point, and twice its
// square from the point before that.
TEST_F(MotionStreaks, AppendsOnlyPastTheMinimumSegment) {
  CCMotionStreak* s = streak(1, 3, 4);
  s->setPosition(CCPoint(0, 0));
  s->update(0.01f);
  // With a minimum of 3 the squared limits are 9 and 18. Head (3, 0) is exactly 9 from the origin
  // and is taken, so the limit is inclusive. Head (1.5, 3) is 11.25 from both kept points: enough
  // for the last one, too little for the one before it. Head (6, 0) gives 9 and 36 and passes
  // both.
  const struct {
    CCPoint head;
    unsigned int count;
  } steps[] = {{{2, 0}, 1}, {{3, 0}, 2}, {{5, 0}, 2}, {{1.5f, 3}, 2}, {{6, 0}, 3}};
  for (const auto& step : steps) {
    s->setPosition(step.head);
    s->update(0.01f);
    EXPECT_EQ(s->getPointCount(), step.count) << step.head.x;
  }
}

TEST_F(MotionStreaks, PointsFadeAndDropInOrder) {
  CCMotionStreak* s = streak(1, 1, 4);
  for (int i = 0; i < 4; ++i) {
    s->setPosition(CCPoint(10.0f * i, 0));
    s->update(0.25f);
  }
  ASSERT_EQ(s->getPointCount(), 4u);
  // A point is not aged by the update that appends it, so the newest has life 1 and the oldest has
  // lost three steps of 0.25.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s->getPointStates()[i], expected[i], 1e-5f) << i;
    // A point owns two vertices of four colour bytes each, so its alphas lie at offsets 3 and 7 of
    // an 8-byte group. Life 0.75 gives 191.25, cut to 191.
    EXPECT_EQ(s->getColors()[i * 8 + 3], GLubyte(int(s->getPointStates()[i] * 255))) << i;
    EXPECT_EQ(s->getColors()[i * 8 + 7], s->getColors()[i * 8 + 3]) << i;
    EXPECT_FLOAT_EQ(s->getTexCoords()[i * 2].v, i / 4.0f);
    EXPECT_EQ(s->getTexCoords()[i * 2].u, 0.0f);
    EXPECT_EQ(s->getTexCoords()[i * 2 + 1].u, 1.0f);
  }
  // The oldest life, 0.25 - 0.3, falls below zero. The other three shift down one slot, the first
  // of them now at 0.5 - 0.3 = 0.2, and v is spread again over three points instead of four.
  s->update(0.3f);
  ASSERT_EQ(s->getPointCount(), 3u) << "the oldest point died; the still head adds none";
  EXPECT_TRUE(s->getPointPositions()[0].equals(CCPoint(10, 0)));
  EXPECT_TRUE(s->getPointPositions()[2].equals(CCPoint(30, 0)));
  EXPECT_NEAR(s->getPointStates()[0], 0.2f, 1e-5f);
  EXPECT_EQ(s->getVertices()[0].x, 10.0f) << "vertices move down with their point";
  EXPECT_FLOAT_EQ(s->getTexCoords()[2].v, 1.0f / 3);

  s->reset();
  EXPECT_EQ(s->getPointCount(), 0u);
  // No new setPosition is needed, since reset clears the points but leaves the head where it was.
  s->update(0.01f);
  EXPECT_EQ(s->getPointCount(), 1u) << "after a reset the head is the first point";
}

TEST_F(MotionStreaks, TintRecoloursButKeepsTheFade) {
  CCMotionStreak* s = streak(1, 1, 4);
  s->setPosition(CCPoint(0, 0));
  s->update(0.5f);
  s->setPosition(CCPoint(10, 0));
  s->update(0.5f);
  ASSERT_EQ(s->getPointCount(), 2u);
  const GLubyte oldAlpha = s->getColors()[3];
  // The first point has aged by half: 0.5 × 255 = 127.5, cut to 127. The second was appended by
  // the last update and still has alpha 255.
  EXPECT_EQ(oldAlpha, 127);
  s->tintWithColor(ccc3(10, 20, 30));
  for (unsigned int vertex = 0; vertex < 4; ++vertex) {
    const GLubyte* rgba = s->getColors() + vertex * 4;
    EXPECT_EQ(rgba[0], 10);
    EXPECT_EQ(rgba[1], 20);
    EXPECT_EQ(rgba[2], 30);
    EXPECT_EQ(rgba[3], vertex < 2 ? oldAlpha : 255);
  }
  EXPECT_EQ(s->getColor().g, 20);
}

TEST_F(MotionStreaks, BothModesEdgeAStraightStripByHalfTheStroke) {
  CCMotionStreak* fast = streak(1, 1, 6);
  CCMotionStreak* slow = streak(1, 1, 6);
  slow->setFastMode(false);
  for (int i = 0; i < 5; ++i) {
    for (CCMotionStreak* s : {fast, slow}) {
      s->setPosition(CCPoint(4.0f * i, 10));
      s->update(0.01f);
    }
  }
  for (CCMotionStreak* s : {fast, slow}) {
    ASSERT_EQ(s->getPointCount(), 5u);
    for (unsigned int i = 0; i < 5; ++i) {
      const ccVertex2F a = s->getVertices()[2 * i], b = s->getVertices()[2 * i + 1];
      EXPECT_NEAR(a.x, 4.0f * i, 1e-4f) << i;
      EXPECT_NEAR(b.x, 4.0f * i, 1e-4f) << i;
      // The two modes may put the left and right edges in either order, so the lower and upper are
      // compared: 10 - 3 and 10 + 3 for a stroke of 6.
      EXPECT_NEAR(std::fmin(a.y, b.y), 7, 1e-4f) << i;
      EXPECT_NEAR(std::fmax(a.y, b.y), 13, 1e-4f) << i;
    }
  }
}

// A red head moving right 6 px every 0.1 s with a 1 s fade: the ribbon is
// brightest at the head and fades linearly towards the tail, over black.
TEST_F(MotionStreaks, RibbonFadesBehindAMovingHead) {
  CCMotionStreak* s = streak(1, 1, 8);
  for (int k = 0; k < 10; ++k) {
    s->setPosition(CCPoint(4.0f + 6.0f * k, 16));
    s->update(0.1f);
  }
  ASSERT_EQ(s->getPointCount(), 10u);
  EXPECT_EQ(draw(s), 1u);

  // Point k sits at x = 4 + 6k with life 1 - 0.1 (9 - k); red = 255 × life.
  for (int x : {7, 19, 31, 43, 55}) {
    // Takes the pixel centre back to a fractional point index. For x = 55 that is 51.5 / 6 = 8.58,
    // so the life is about 0.96 and the red about 244.
    const float life = 1.0f - 0.1f * (9.0f - (x + 0.5f - 4.0f) / 6.0f);
    const Pixel p = pixel(x, 16);
    EXPECT_NEAR(p[0], 255.0f * life, 6) << x << " " << describe(p);
    EXPECT_EQ(p[1], 0) << x;
    EXPECT_EQ(p[2], 0) << x;
  }
  EXPECT_GT(pixel(55, 16)[0], pixel(31, 16)[0]);
  EXPECT_GT(pixel(31, 16)[0], pixel(7, 16)[0]);
  EXPECT_TRUE(HeadlessGL::near(pixel(30, 25), {0, 0, 0, 255})) << "the stroke is 8 wide";
  EXPECT_TRUE(HeadlessGL::near(pixel(62, 16), {0, 0, 0, 255})) << "nothing ahead of the head";

  // The head stops: within the fade time everything behind it goes.
  for (int k = 0; k < 5; ++k) s->update(0.1f);
  draw(s);
  // Half the fade has passed without a new point, so the life here is about 0.96 - 0.5 = 0.46, a
  // red near 117.
  EXPECT_LT(pixel(55, 16)[0], 140);
  EXPECT_TRUE(HeadlessGL::near(pixel(10, 16), {0, 0, 0, 255})) << describe(pixel(10, 16));
  // Together with the five steps above this makes 1.1 s, more than the full fade, so even the
  // head's last point is gone.
  for (int k = 0; k < 6; ++k) s->update(0.1f);
  EXPECT_EQ(draw(s), 0u);
  EXPECT_TRUE(HeadlessGL::near(pixel(55, 16), {0, 0, 0, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace cocos2d::testing
