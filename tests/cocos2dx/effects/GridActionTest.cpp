/*
 * Follows the grid that an effect leaves on its node: when it is created, reused, replaced or
 * switched off, and how copies, reversals and wrapping actions treat it. Starting a grid action
 * normally attaches a new active grid; a grid marked by CCReuseGrid is kept only if it is active
 * and fits in kind and size. CCStopGrid switches the grid off but leaves it attached. The tests
 * start and update actions by hand, except the last, which goes through CCActionManager.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/effects/CCActionPageTurn3D.h"
#include "cocos2dx/effects/CCActionTiledGrid.h"
#include "cocos2dx/node/CCActionManager.h"
#include "tests/cocos2dx/effects/EffectTestSupport.h"

namespace cocos2d::testing {
namespace {

using GridActions = EffectTest;

TEST_F(GridActions, EveryStartAttachesAFreshActiveGridOfItsKind) {
  run(CCWaves3D::create(1, CCSize(4, 3), 1, 5), 0.5f);
  CCGridBase* first = node_->getGrid();
  ASSERT_NE(grid3D(), nullptr);
  EXPECT_TRUE(first->isActive());
  EXPECT_EQ(first->getGridSize().width, 4);
  // The next start takes this grid off the node; without this reference, asking it below whether
  // it is active could touch a freed object.
  first->retain();

  run(CCTiledGrid3DAction::create(1, CCSize(2, 2)), 0);
  ASSERT_NE(tiledGrid(), nullptr);
  EXPECT_NE(node_->getGrid(), first);
  EXPECT_FALSE(first->isActive()) << "the old grid is turned off";
  EXPECT_TRUE(node_->getGrid()->isActive());
  first->release();

  CCGridBase* second = node_->getGrid();
  run(CCTiledGrid3DAction::create(1, CCSize(2, 2)), 0);
  // The old pointer is only compared, not read, because the start may have freed its grid.
  EXPECT_NE(node_->getGrid(), second) << "no reuse asked: a new grid";
}

TEST_F(GridActions, StopGridTurnsTheGridOffAndLeavesItOnTheNode) {
  CCStopGrid::create()->startWithTarget(node_);
  CCReuseGrid::create(2)->startWithTarget(node_);
  // Both actions ran on a node with no grid, and neither may create one.
  EXPECT_EQ(node_->getGrid(), nullptr) << "harmless without a grid";

  run(CCWaves3D::create(1, CCSize(2, 2), 1, 5), 1);
  CCGridBase* grid = node_->getGrid();
  CCStopGrid* stop = CCStopGrid::create();
  stop->startWithTarget(node_);
  EXPECT_EQ(node_->getGrid(), grid);
  EXPECT_FALSE(grid->isActive());
  CCReuseGrid::create(2)->startWithTarget(node_);
  // The mark stays at 0, so a later grid action will not take up the stopped grid.
  EXPECT_EQ(grid->getReuseGrid(), 0) << "an inactive grid is not marked";
}

TEST_F(GridActions, ReuseCarriesOnFromTheLastDeformation) {
  for (bool reuse : {true, false}) {
    // Each round starts with a bare node, so the first effect always builds its own grid.
    node_->setGrid(nullptr);
    run(CCWaves3D::create(1, CCSize(4, 4), 1, 8), 0.25f);
    CCGrid3D* first = grid3D();
    ASSERT_NE(first, nullptr);
    // Copied by value, because a second start on the same grid rewrites its arrays. Index 7 is the
    // point (1, 2), resting at (8, 16), which the wave has raised to about 7.8.
    const ccVertex3F deformed = first->getVertices()[7];
    ASSERT_NE(deformed.z, 0);
    if (reuse) CCReuseGrid::create(1)->startWithTarget(node_);

    CCWaves3D* second = CCWaves3D::create(1, CCSize(4, 4), 1, 8);
    second->startWithTarget(node_);
    if (reuse) {
      EXPECT_EQ(grid3D(), first);
      // The start used up the single reuse that was marked.
      EXPECT_EQ(first->getReuseGrid(), 0);
      // On reuse the deformed positions become the new rest positions, so the second effect bends
      // the already bent grid. A new grid rests at z = 0 instead.
      EXPECT_FLOAT_EQ(first->getOriginalVertices()[7].z, deformed.z);
    } else {
      EXPECT_NE(grid3D(), first);
      EXPECT_EQ(grid3D()->getOriginalVertices()[7].z, 0);
    }
  }
}

// A grid marked for reuse that does not fit (other size, other kind, off)
// is replaced by a fitting one instead of being written past its end.
TEST_F(GridActions, AGridMarkedForReuseThatDoesNotFitIsReplaced) {
  struct Case {
    std::string name;
    std::function<CCGridAction*()> make;
    bool turnOff;
  };
  const std::vector<Case> cases = {
      {"larger 3D", [] { return CCWaves3D::create(1, CCSize(8, 8), 1, 5); }, false},
      {"tiled", [] { return CCWavesTiles3D::create(1, CCSize(2, 2), 1, 5); }, false},
      {"same but inactive", [] { return CCWaves3D::create(1, CCSize(2, 2), 1, 5); }, true},
  };
  for (const Case& c : cases) {
    node_->setGrid(nullptr);
    run(CCWaves3D::create(1, CCSize(2, 2), 1, 5), 0.5f);
    CCGridBase* old = node_->getGrid();
    CCReuseGrid::create(1)->startWithTarget(node_);
    // Makes sure the mark was taken, as otherwise the replacement below would prove nothing.
    ASSERT_EQ(old->getReuseGrid(), 1);
    // Comes after the marking because an inactive grid would not accept the mark.
    if (c.turnOff) old->setActive(false);
    CCGridAction* action = c.make();
    run(action, 0.5f);
    CCGridBase* now = node_->getGrid();
    ASSERT_NE(now, nullptr) << c.name;
    // In the larger case the 8 by 8 effect writes 81 vertices, while the marked 2 by 2 grid holds
    // 9.
    EXPECT_NE(now, old) << c.name;
    EXPECT_TRUE(now->isActive()) << c.name;
    EXPECT_EQ(now->getGridSize().width, action->getGridSize().width) << c.name;
  }
}

TEST_F(GridActions, CopiesAreOfTheirOwnClassAndStartWithAGrid) {
  const std::vector<CCGridAction*> actions = {
      CCTiledGrid3DAction::create(1, CCSize(2, 2)),
      CCFadeOutTRTiles::create(1, CCSize(2, 2)),
      CCFadeOutBLTiles::create(1, CCSize(2, 2)),
      CCFadeOutUpTiles::create(1, CCSize(2, 2)),
      CCFadeOutDownTiles::create(1, CCSize(2, 2)),
      CCPageTurn3D::create(1, CCSize(4, 4)),
      CCFlipY3D::create(1),
      CCLens3D::create(1, CCSize(4, 4), CCPoint(16, 16), 8),
      CCShuffleTiles::create(1, CCSize(3, 3), 5),
      CCTurnOffTiles::create(1, CCSize(3, 3), 5),
      CCSplitRows::create(1, 3),
      CCSplitCols::create(1, 3),
      CCShatteredTiles3D::create(1, CCSize(2, 2), 3, false),
      CCTwirl::create(2, CCSize(4, 4), CCPoint(1, 2), 2, 3),
  };
  for (CCGridAction* action : actions) {
    ASSERT_NE(action, nullptr);
    CCGridAction* copy = static_cast<CCGridAction*>(action->copy());
    // typeid looks at the real class of each object, so a copy made by an inherited method as its
    // base class is caught here, while the cast above would let it pass.
    EXPECT_EQ(typeid(*copy), typeid(*action)) << typeid(*action).name();
    EXPECT_EQ(copy->getDuration(), action->getDuration());
    EXPECT_EQ(copy->getGridSize().width, action->getGridSize().width);
    EXPECT_EQ(copy->getGridSize().height, action->getGridSize().height);
    // With the old grid gone, a grid found after the start can only come from the copy.
    node_->setGrid(nullptr);
    copy->startWithTarget(node_);
    copy->update(0.5f);
    EXPECT_NE(node_->getGrid(), nullptr) << typeid(*action).name();
    // copy hands its result to the caller, so it is released here, unlike the actions from create.
    copy->release();

    CCActionInterval* reversed = action->reverse();
    EXPECT_NE(dynamic_cast<CCReverseTime*>(reversed), nullptr);
  }
}

TEST_F(GridActions, AmplitudeModifiersDriveTheRateOfTheInnerEffect) {
  struct Case {
    float time, accelDeccel, accel, deccel;
  };
  // With rate 1 the three modifiers give a rise and fall, t itself, and 1 - t. At 0.75 the first
  // doubles the time to 1.5 and folds it back to 0.5, while the others give 0.75 and 0.25.
  for (const Case& c : {Case{0, 0, 0, 1}, Case{0.25f, 0.5f, 0.25f, 0.75f}, Case{0.5f, 1, 0.5f, 0.5f},
                        Case{0.75f, 0.5f, 0.75f, 0.25f}, Case{1, 0, 1, 0}}) {
    CCWaves3D* inner = CCWaves3D::create(1, CCSize(2, 2), 1, 10);
    run(CCAccelDeccelAmplitude::create(inner, 1), c.time);
    // The three wrappers share one inner effect, and each update overwrites its rate, so the rate
    // is read before the next run.
    EXPECT_FLOAT_EQ(inner->getAmplitudeRate(), c.accelDeccel) << c.time;
    run(CCAccelAmplitude::create(inner, 1), c.time);
    EXPECT_FLOAT_EQ(inner->getAmplitudeRate(), c.accel) << c.time;
    run(CCDeccelAmplitude::create(inner, 1), c.time);
    EXPECT_FLOAT_EQ(inner->getAmplitudeRate(), c.deccel) << c.time;
  }
  // At rate 0 the inner effect leaves the grid flat.
  CCWaves3D* inner = CCWaves3D::create(1, CCSize(2, 2), 1, 10);
  run(CCAccelAmplitude::create(inner, 1), 0);
  for (const ccVertex3F& v : grid3D()->getVertices()) EXPECT_EQ(v.z, 0);

  // Without an effect to wrap there is no action at all.
  EXPECT_EQ(CCAccelAmplitude::create(nullptr, 1), nullptr);
  CCAccelDeccelAmplitude* modifier = CCAccelDeccelAmplitude::create(CCLiquid::create(1, CCSize(2, 2), 1, 4), 2);
  auto* copy = static_cast<CCAccelDeccelAmplitude*>(modifier->copy());
  // The duration is the modifier's own 2 seconds, not the 1 second of the effect inside.
  EXPECT_EQ(copy->getDuration(), 2);
  run(copy, 0.5f);
  EXPECT_NE(grid3D(), nullptr) << "the copy wraps a copy of the effect";
  copy->release();
  // Reversing a modifier gives another modifier of the same class, whereas the effects above come
  // back inside a CCReverseTime.
  EXPECT_NE(dynamic_cast<CCAccelDeccelAmplitude*>(modifier->reverse()), nullptr);
}

TEST_F(GridActions, ThroughTheActionManagerTheGridOutlivesTheAction) {
  CCActionManager* manager = new CCActionManager();
  CCActionInterval* effect = CCWaves3D::create(0.5f, CCSize(2, 2), 1, 5);
  manager->addAction(CCSequence::create(effect, CCStopGrid::create(), nullptr), node_, false);
  // A step of 0 starts the sequence and its first effect without using up any time.
  manager->update(0);
  ASSERT_NE(node_->getGrid(), nullptr);
  EXPECT_TRUE(node_->getGrid()->isActive());
  // 40 frames of 1/60 second are about 0.67 seconds, enough to pass the effect's 0.5 and reach the
  // stop.
  for (int frame = 0; frame < 40; ++frame) manager->update(1.0f / 60);
  // The sequence is over by now, but the node still holds the grid.
  ASSERT_NE(node_->getGrid(), nullptr);
  EXPECT_FALSE(node_->getGrid()->isActive()) << "the stop at the end of the sequence";
  manager->removeAllActions();
  manager->release();
}

}  // namespace
}  // namespace cocos2d::testing
