/*
 * Stops transitions at chosen moments and checks what they draw, by whole pictures stored as PNG
 * files and by single pixels, along with the state of the scenes, their grids and camera. startAt
 * builds a fresh pair of scenes, runs the transition to the wanted progress and leaves it there
 * for the checks. The loops then let it hand over before the next startAt, so that each case
 * begins from a plain running scene. startAt reassigns the fixture's outgoing_ and incoming_,
 * which is why pixel checks and runUntilIncomingRuns follow the current pair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/transitions/CCTransition.h"
#include "cocos2dx/transitions/CCTransitionPageTurn.h"
#include "cocos2dx/transitions/CCTransitionProgress.h"
#include "tests/cocos2dx/transitions/TransitionTestSupport.h"

namespace cocos2d::testing {
namespace {

using MakeTransition = std::function<CCTransitionScene*(CCScene*)>;

class TransitionPictures : public TransitionTest {
 protected:
  // Starts the transition from a fresh outgoing scene to a fresh incoming
  // one, runs it to progress t of its 1-second duration and answers it.
  CCTransitionScene* startAt(const MakeTransition& make, float t) {
    outgoing_ = BoxScene::create("out", quadrants(kWidth, kHeight));
    director_->replaceScene(outgoing_);
    // The new outgoing scene must be running before make is called, because a transition takes the
    // running scene as its outgoing one.
    frames(1);
    CC_SAFE_RELEASE_NULL(incoming_);
    incoming_ = BoxScene::create("in", {{CCRect(0, 0, kWidth / 2, kHeight), kCyanBox},
                                        {CCRect(kWidth / 2, 0, kWidth / 2, kHeight), kYellowBox}});
    // create returns an autoreleased scene. This reference is given up by the next startAt or by
    // TearDown.
    incoming_->retain();
    // A fixed seed makes whatever draws on std::rand repeat, so a picture does not depend on the
    // cases run before it.
    std::srand(1234);
    CCTransitionScene* transition = make(incoming_);
    // Progress turns into frames at 60 to the second: t = 0.3 gives 2 + 18 = 20 frames. lround
    // keeps a product just below a whole number from losing a frame.
    director_->replaceScene(transition);
    // One frame to start it, one for the actions' first update at time 0.
    frames(2 + int(std::lround(t * 60)));
    return transition;
  }

  std::vector<std::uint8_t> picture() const {
    // OpenGL returns the bottom row first, while image data starts at the top, so the rows are
    // copied in reverse: with 48 * 4 = 192 bytes a row, row 0 comes from offset 31 * 192 = 5952.
    const std::vector<std::uint8_t> bottomUp = gl_->readPixels(0, 0, kWidth, kHeight);
    std::vector<std::uint8_t> rows(bottomUp.size());
    const size_t rowBytes = size_t(kWidth) * 4;
    for (int row = 0; row < kHeight; ++row)
      std::copy_n(&bottomUp[size_t(kHeight - 1 - row) * rowBytes], rowBytes, &rows[size_t(row) * rowBytes]);
    // The screen shows no alpha, and image files would premultiply by it.
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    return rows;
  }
};

std::string fixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  // Without the variable, the pictures are looked for in "fixtures" under the working directory.
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

// Counts channel bytes, not pixels: one pixel that is off in red, green and blue adds 3. Buffers
// of unequal size return the sum of both sizes, so they cannot pass as equal.
int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
  if (a.size() != b.size()) return int(a.size() + b.size());
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) ++count;
  return count;
}

bool near(const Pixel& actual, const Pixel& expected) { return nearColour(actual, expected); }

// At the points probed below, red and green belong to the outgoing scene, cyan and yellow to the
// incoming one's left and right half, so a colour tells which scene shows.
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kCyan = {0, 255, 255, 255};
constexpr Pixel kYellow = {255, 255, 0, 255};

struct Golden {
  std::string name;
  // Has to make a transition of 1 second, since startAt converts progress to frames on that basis.
  MakeTransition make;
  float time;
};

// Serves the types whose create needs just a duration and a scene; those with a further argument,
// such as the page turn's direction, get their own lambda.
template <typename T>
MakeTransition plain() {
  return [](CCScene* s) -> CCTransitionScene* { return T::create(1, s); };
}

// Each transition at a chosen moment matches the small picture kept beside
// the test (set VARNOWE_UPDATE_GOLDENS=1 to write them again after a
// deliberate change).
TEST_F(TransitionPictures, TransitionsMatchTheirGoldenPicturesMidway) {
  // The flips are sampled at 0.3 and 0.7, either side of the middle, so that both the scene
  // turning away and the one turning in are covered.
  const std::vector<Golden> goldens = {
      {"slideinl", plain<CCTransitionSlideInL>(), 0.5f},
      {"slideint", plain<CCTransitionSlideInT>(), 0.5f},
      {"moveinr", plain<CCTransitionMoveInR>(), 0.5f},
      {"rotozoom", plain<CCTransitionRotoZoom>(), 0.3f},
      {"jumpzoom", plain<CCTransitionJumpZoom>(), 0.6f},
      {"shrinkgrow", plain<CCTransitionShrinkGrow>(), 0.5f},
      {"flipx_out", plain<CCTransitionFlipX>(), 0.3f},
      {"flipx_in", plain<CCTransitionFlipX>(), 0.7f},
      {"flipx_left_in",
       [](CCScene* s) -> CCTransitionScene* {
         return CCTransitionFlipX::create(1, s, kCCTransitionOrientationLeftOver);
       },
       0.7f},
      {"flipy_in", plain<CCTransitionFlipY>(), 0.7f},
      {"flipangular_out", plain<CCTransitionFlipAngular>(), 0.3f},
      {"zoomflipx_in", plain<CCTransitionZoomFlipX>(), 0.7f},
      {"zoomflipy_out", plain<CCTransitionZoomFlipY>(), 0.3f},
      {"fade", plain<CCTransitionFade>(), 0.25f},
      {"crossfade", plain<CCTransitionCrossFade>(), 0.5f},
      {"turnofftiles", plain<CCTransitionTurnOffTiles>(), 0.5f},
      {"splitcols", plain<CCTransitionSplitCols>(), 0.25f},
      {"splitrows", plain<CCTransitionSplitRows>(), 0.75f},
      {"fadetr", plain<CCTransitionFadeTR>(), 0.5f},
      {"fadedown", plain<CCTransitionFadeDown>(), 0.5f},
      {"pageturn", [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::create(1, s, false); }, 0.5f},
      {"pageturn_back", [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::create(1, s, true); },
       0.5f},
      {"radialccw", plain<CCTransitionProgressRadialCCW>(), 0.3f},
      {"radialcw", plain<CCTransitionProgressRadialCW>(), 0.3f},
      {"horizontal", plain<CCTransitionProgressHorizontal>(), 0.5f},
      {"vertical", plain<CCTransitionProgressVertical>(), 0.5f},
      {"inout", plain<CCTransitionProgressInOut>(), 0.5f},
      {"outin", plain<CCTransitionProgressOutIn>(), 0.5f},
  };
  // Being set is enough: even an empty value or "0" turns on writing.
  const bool update = std::getenv("VARNOWE_UPDATE_GOLDENS") != nullptr;
  for (const Golden& golden : goldens) {
    ASSERT_NE(startAt(golden.make, golden.time), nullptr) << golden.name;
    // Has to be read before the next line runs the transition to its end.
    std::vector<std::uint8_t> pixels = picture();
    ASSERT_TRUE(runUntilIncomingRuns(120)) << golden.name << " hands over";
    const std::string path = fixture(golden.name + ".png");
    CCImage image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), int(pixels.size()), kWidth, kHeight, 8));
    // Writing skips the comparison, so such a run proves nothing about the pictures.
    if (update) {
      ASSERT_TRUE(image.saveToFile(path.c_str(), false)) << path;
      continue;
    }
    CCImage expected;
    ASSERT_TRUE(expected.initWithImageFileThreadSafe(path.c_str())) << path;
    // Only the width is checked here. A wrong height changes the byte count, which differences
    // reports as a large number: 16 rows instead of 32 give 3072 + 6144 = 9216, far above the 24
    // allowed.
    ASSERT_EQ(expected.getWidth(), kWidth);
    const std::vector<std::uint8_t> want(expected.getData(), expected.getData() + expected.getDataLen());
    // A few edge pixels may round differently between drivers.
    EXPECT_LE(differences(want, pixels, 8), 24) << golden.name;
  }
}

TEST_F(TransitionPictures, SlideMovesBothScenesByTheSameEasedDistance) {
  startAt(plain<CCTransitionSlideInL>(), 0.5f);
  // The distance is half a unit short of the width, so the scenes overlap slightly and show no
  // gap. At half time the easing gives sqrt(0.5) * 47.5 = 33.6: the incoming scene stands at -13.9
  // and the outgoing one at 33.6. So x = 5 falls on the incoming scene's cyan half and x = 40 on
  // the outgoing scene's red.
  const float eased = std::sqrt(0.5f) * (kWidth - 0.5f);
  EXPECT_NEAR(incoming_->getPosition().x, -(kWidth - 0.5f) + eased, 0.05f);
  EXPECT_NEAR(outgoing_->getPosition().x, eased, 0.05f);
  EXPECT_TRUE(near(pixel(5, 8), kCyan)) << describe(pixel(5, 8));
  EXPECT_TRUE(near(pixel(40, 8), kRed)) << describe(pixel(40, 8)) << ": the outgoing scene's left edge";
}

TEST_F(TransitionPictures, CrossFadeMixesTheTwoSnapshots) {
  startAt(plain<CCTransitionCrossFade>(), 0.5f);
  const Pixel mixed = pixel(4, 4);  // red out, cyan in
  // Either scene alone would give 0 or 255 in these channels. The wide bounds ask only that both
  // take part, not for an exact blend.
  EXPECT_GT(mixed[0], 40) << describe(mixed);
  EXPECT_LT(mixed[0], 215) << describe(mixed);
  EXPECT_GT(mixed[1], 40) << describe(mixed);
  EXPECT_LT(mixed[1], 215) << describe(mixed);
}

TEST_F(TransitionPictures, ProgressTransitionsRevealHalfWayAtHalfTime) {
  // Two probe points for each case, one expected to show the old scene and one the new, so that a
  // sweep running the wrong way fails.
  struct Case {
    const char* name;
    MakeTransition make;
    int x1, y1;
    Pixel at1;
    int x2, y2;
    Pixel at2;
  };
  // The in-out and out-in cases probe the corner and a point near the centre, with the scenes
  // swapped between them. x = 20 stays left of the incoming scene's colour border at 24, so the
  // new scene reads as cyan there.
  const std::vector<Case> cases = {
      {"radial ccw: the right half still shows the old scene", plain<CCTransitionProgressRadialCCW>(), 8, 8, kCyan, 40,
       8, kGreen},
      {"radial cw: the left half", plain<CCTransitionProgressRadialCW>(), 8, 8, kRed, 40, 8, kYellow},
      {"horizontal: shrinks to the right", plain<CCTransitionProgressHorizontal>(), 8, 8, kCyan, 40, 8, kGreen},
      {"vertical: shrinks to the bottom", plain<CCTransitionProgressVertical>(), 8, 4, kRed, 8, 28, kCyan},
      {"in-out: the new scene grows from the centre", plain<CCTransitionProgressInOut>(), 2, 2, kRed, 20, 16, kCyan},
      {"out-in: the old scene shrinks to the centre", plain<CCTransitionProgressOutIn>(), 2, 2, kCyan, 20, 12, kRed},
  };
  for (const Case& c : cases) {
    startAt(c.make, 0.5f);
    EXPECT_TRUE(near(pixel(c.x1, c.y1), c.at1)) << c.name << " " << describe(pixel(c.x1, c.y1));
    EXPECT_TRUE(near(pixel(c.x2, c.y2), c.at2)) << c.name << " " << describe(pixel(c.x2, c.y2));
    ASSERT_TRUE(runUntilIncomingRuns(120)) << c.name;
    // The running scene is now the incoming one; no progress timer may be left among its children.
    EXPECT_EQ(director_->getRunningScene()->getChildByTag(kSceneProgressTag), nullptr);
  }
}

TEST_F(TransitionPictures, GridsFollowTheWindowShape) {
  struct Case {
    const char* name;
    MakeTransition make;
    // Which scene carries the grid: the backward page turn bends the incoming scene, the others
    // the outgoing one.
    bool onIncoming;
    CCSize grid;
  };
  // The window is wider than high, so the larger number of cells lies across. The tile effects
  // keep 12 rows and scale the columns by 48 / 32 = 1.5, which gives 18.
  const std::vector<Case> cases = {
      {"page turn", [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::create(1, s, false); }, false,
       CCSize(16, 12)},
      {"page turn back", [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::create(1, s, true); },
       true, CCSize(16, 12)},
      {"turn-off tiles", plain<CCTransitionTurnOffTiles>(), false, CCSize(18, 12)},
      {"fade up", plain<CCTransitionFadeUp>(), false, CCSize(18, 12)},
  };
  for (const Case& c : cases) {
    startAt(c.make, 0.2f);
    CCScene* scene = c.onIncoming ? static_cast<CCScene*>(incoming_) : static_cast<CCScene*>(outgoing_);
    ASSERT_NE(scene->getGrid(), nullptr) << c.name;
    EXPECT_EQ(scene->getGrid()->getGridSize().width, c.grid.width) << c.name;
    EXPECT_EQ(scene->getGrid()->getGridSize().height, c.grid.height) << c.name;
    // The hand-over would free an outgoing scene, and its grid is read afterwards. The wait below
    // uses EXPECT rather than ASSERT so that a failure still reaches the release.
    scene->retain();
    EXPECT_TRUE(runUntilIncomingRuns(120)) << c.name;
    EXPECT_FALSE(scene->getGrid()->isActive()) << c.name << ": the grid is stopped";
    scene->release();
  }
}

TEST_F(TransitionPictures, EveryTransitionLeavesTheIncomingSceneAtRest) {
  const std::vector<MakeTransition> all = {
      plain<CCTransitionRotoZoom>(),         plain<CCTransitionJumpZoom>(), plain<CCTransitionMoveInL>(),
      plain<CCTransitionMoveInB>(),          plain<CCTransitionSlideInR>(), plain<CCTransitionSlideInB>(),
      plain<CCTransitionShrinkGrow>(),       plain<CCTransitionFlipY>(),    plain<CCTransitionZoomFlipAngular>(),
      plain<CCTransitionFadeBL>(),           plain<CCTransitionFadeUp>(),   plain<CCTransitionSplitRows>(),
      plain<CCTransitionProgressVertical>(),
  };
  for (size_t i = 0; i < all.size(); ++i) {
    // Stops early, while the scenes are still displaced, scaled or turned, and then lets the
    // transition finish by itself.
    startAt(all[i], 0.1f);
    ASSERT_TRUE(runUntilIncomingRuns(120)) << i;
    EXPECT_TRUE(incoming_->isVisible()) << i;
    EXPECT_TRUE(incoming_->getPosition().equals(CCPointZero)) << i;
    // Compared exactly: scale and rotation must be set back to their resting values, not merely
    // end up close to them.
    EXPECT_EQ(incoming_->getScale(), 1.0f) << i;
    EXPECT_EQ(incoming_->getRotation(), 0.0f) << i;
    // x and y start at 1, so the check cannot pass on values that were never written. z is only
    // there to fill the third argument.
    float x = 1, y = 1, z = 0;
    incoming_->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_TRUE(x == 0 && y == 0) << i << ": the camera is restored";
    // One more frame draws the incoming scene on its own, without the transition.
    frames(1);
    const Pixel left = pixel(4, 16);
    // Cyan belongs on the left; a scene left mirrored would show yellow here.
    EXPECT_TRUE(near(left, kCyan)) << i << " " << describe(left);
  }
}

}  // namespace
}  // namespace cocos2d::testing
