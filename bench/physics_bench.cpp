#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsDebugNode.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

constexpr int kCircles = 1000;
constexpr float kFrame = 1.0f / 60;

// 1,000 circles of radius 4, each bound to a node, dropped in a 25 x 40 grid
// onto a floor between two walls; the first 120 frames settle them into a pile.
struct Pile {
  Pile() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    world = CCPhysicsWorld::create(0, -400);
    world->retain();
    CCPhysicsBody* ground = CCPhysicsBody::defaultStaticBody(world);
    ground->addSegmentShape(CCPoint(-20, 0), CCPoint(260, 0), 2);
    ground->addSegmentShape(CCPoint(-20, 0), CCPoint(-20, 800), 2);
    ground->addSegmentShape(CCPoint(260, 0), CCPoint(260, 800), 2);
    for (int i = 0; i < kCircles; ++i) {
      CCPhysicsBody* body = world->createCircleBody(1, 4, 0, 0);
      body->setPosition(static_cast<float>(i % 25) * 9.5f, 20 + static_cast<float>(i / 25) * 9.5f);
      body->setFriction(0.5f);
      body->bind(CCNode::create());
    }
    for (int i = 0; i < 120; ++i) world->step(kFrame);
  }
  ~Pile() {
    world->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  CCPhysicsWorld* world;
};

// One frame of a started world: the fixed step, then every bound node moved.
void BM_PhysicsStepWithBoundNodes(benchmark::State& state) {
  Pile pile;
  for (auto _ : state) pile.world->step(kFrame);
  state.SetItemsProcessed(state.iterations() * kCircles);
}
BENCHMARK(BM_PhysicsStepWithBoundNodes)->Unit(benchmark::kMicrosecond);

// One frame of the debug node over the settled pile: 1,003 shapes turned into
// the draw node's triangles, drawn on the headless view and cleared.
void BM_PhysicsDebugDraw(benchmark::State& state) {
  HeadlessGL gl(64, 64);
  if (!gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  Pile pile;
  CCPhysicsDebugNode* node = pile.world->createDebugNode();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackLoadIdentity();
  for (auto _ : state) node->visit();
  state.SetItemsProcessed(state.iterations() * kCircles);
}
BENCHMARK(BM_PhysicsDebugDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
