#include <benchmark/benchmark.h>

#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCScene.h"

using namespace cocos2d;

namespace {

constexpr int kGroups = 100;
constexpr int kLeavesPerGroup = 99;
// The scene, its groups and their leaves.
constexpr int kNodes = 1 + kGroups + kGroups * kLeavesPerGroup;

// A scene of 100 groups with 99 leaves each: 10,000 nodes, all visible, with
// sizes, anchors, positions, scales and rotations, and mixed z-orders.
struct Tree {
  Tree() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    scene = CCScene::create();
    scene->retain();
    for (int g = 0; g < kGroups; ++g) {
      CCNode* group = CCNode::create();
      group->setContentSize(CCSize(64, 64));
      group->setAnchorPoint(CCPoint(0.5f, 0.5f));
      group->setPosition(static_cast<float>(g % 10) * 48, static_cast<float>(g / 10) * 32);
      group->setRotation(static_cast<float>(g));
      scene->addChild(group, g % 3 - 1);
      for (int l = 0; l < kLeavesPerGroup; ++l) {
        CCNode* leaf = CCNode::create();
        leaf->setContentSize(CCSize(8, 8));
        leaf->setAnchorPoint(CCPoint(0.5f, 0.5f));
        leaf->setPosition(static_cast<float>(l % 11) * 6, static_cast<float>(l / 11) * 6);
        leaf->setScale(0.5f + static_cast<float>(l % 4) * 0.25f);
        group->addChild(leaf, l % 5 - 2);
        nodes.push_back(leaf);
      }
      nodes.push_back(group);
    }
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    ccMatrixStackFreeAll();
  }
  ~Tree() {
    scene->release();
    ccMatrixStackFreeAll();
  }

  CCScene* scene = nullptr;
  std::vector<CCNode*> nodes;  // held by the tree
};

}  // namespace

// A frame of a still scene: every transform is cached.
static void BM_NodeVisitStill(benchmark::State& state) {
  Tree tree;
  tree.scene->visit();
  for (auto _ : state) tree.scene->visit();
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_NodeVisitStill)->Unit(benchmark::kMicrosecond);

// A frame in which every node moved: each transform is computed again.
static void BM_NodeVisitAllMoving(benchmark::State& state) {
  Tree tree;
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.5f;
    for (CCNode* node : tree.nodes) node->setRotation(angle);
    tree.scene->visit();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_NodeVisitAllMoving)->Unit(benchmark::kMicrosecond);

// A frame in which one leaf per group changes its z-order, so every group
// sorts its children again.
static void BM_NodeVisitReordering(benchmark::State& state) {
  Tree tree;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int g = 0; g < kGroups; ++g) {
      CCNode* leaf = tree.nodes[static_cast<size_t>(g * (kLeavesPerGroup + 1) + frame % kLeavesPerGroup)];
      leaf->setZOrder(frame % 5 - 2);
    }
    tree.scene->visit();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_NodeVisitReordering)->Unit(benchmark::kMicrosecond);

// Moving a group of 99 leaves, then the whole tree of 10,000 nodes, to
// another parent: each addChild looks through what the added node holds for
// its new parent, so a move costs in the size of what moves.
static void BM_NodeMoveSubtree(benchmark::State& state) {
  Tree tree;
  CCNode* other = CCNode::create();
  other->retain();
  CCNode* moved = state.range(0) == 0 ? tree.nodes[kLeavesPerGroup] : tree.scene;
  CCNode* home = moved->getParent();
  moved->retain();
  for (auto _ : state) {
    moved->removeFromParentAndCleanup(false);
    other->addChild(moved);
    moved->removeFromParentAndCleanup(false);
    if (home != nullptr) home->addChild(moved);
  }
  moved->release();
  other->release();
  state.SetItemsProcessed(state.iterations() * (state.range(0) == 0 ? kLeavesPerGroup + 1 : kNodes));
}
BENCHMARK(BM_NodeMoveSubtree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
