/*
 * Times the 4x4 matrix and affine arithmetic that scene traversal relies on, plus the parsing of a
 * rectangle string. Each benchmark builds its inputs before its timed loop and keeps its results
 * local. The stack benchmark alone works on state outside its function, so it empties the matrix
 * stack on entry and exit.
 */
#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/math/ccMath.h"

using namespace cocos2d;

// What a node visit costs in matrix work: push, multiply by the node's
// transform, pop, for a tree of the given depth.
static void BM_MatrixStackVisit(benchmark::State& state) {
  ccMatrixStackFreeAll();
  ccMat4 node;
  CCAffineTransformToGL(CCAffineTransformRotate(CCAffineTransformMake(1, 0, 0, 1, 3, 4), 0.1f), node.mat);
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < depth; ++i) {
      ccMatrixStackPush();
      ccMatrixStackMultiply(&node);
    }
    // Pops match the pushes one for one, so each iteration starts at the same level and the stack
    // stays at most depth entries higher.
    for (int i = 0; i < depth; ++i) ccMatrixStackPop();
  }
  state.SetItemsProcessed(state.iterations() * depth);
  ccMatrixStackFreeAll();
}
BENCHMARK(BM_MatrixStackVisit)->Arg(10)->Arg(100);

static void BM_Mat4Multiply(benchmark::State& state) {
  ccMat4 a, b;
  ccMat4Perspective(&a, 60, 1.5f, 0.5f, 1500);
  ccMat4Translation(&b, 1, 2, 3);
  for (auto _ : state) {
    // The output is also the left input, so each product depends on the previous one; repeated
    // translation grows entries only linearly.
    ccMat4Multiply(&a, &a, &b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Mat4Multiply);

static void BM_Mat4Inverse(benchmark::State& state) {
  ccMat4 m, out;
  ccMat4Perspective(&m, 60, 1.5f, 0.5f, 1500);
  for (auto _ : state) benchmark::DoNotOptimize(ccMat4Inverse(&out, &m));
}
BENCHMARK(BM_Mat4Inverse);

// A node-to-world walk: concatenate parent transforms, then map a touch.
static void BM_AffineConcatAndApply(benchmark::State& state) {
  const CCAffineTransform local = CCAffineTransformRotate(CCAffineTransformMake(1.2f, 0, 0, 1.2f, 10, 5), 0.3f);
  for (auto _ : state) {
    CCAffineTransform world = CCAffineTransformIdentity;
    // Ten steps scale by 1.2^10, about 6.19, so the determinant is near 38 and the inverse exists.
    for (int i = 0; i < 10; ++i) world = CCAffineTransformConcat(world, local);
    CCPoint p = CCPointApplyAffineTransform(CCPoint(1, 1), CCAffineTransformInvert(world));
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_AffineConcatAndApply);

static void BM_RectFromString(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CCRectFromString("{{12.5,3},{256,128}}"));
}
BENCHMARK(BM_RectFromString);
