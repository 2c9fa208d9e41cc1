// The per-draw set-up path of a drawing node over the headless view: program,
// built-in uniforms, blend function, texture and attribute arrays through the
// GL state cache, with the state unchanged (every call skipped) and with the
// model-view moving every draw.
#include <benchmark/benchmark.h>

#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "tests/support/HeadlessGL.h"

namespace {

using namespace cocos2d;

void drawSetup(CCGLProgram* program, GLuint texture) {
  program->use();
  program->setBuiltinUniforms();
  ccGLCacheBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ccGLCacheBindTexture2D(texture);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
}

void runDrawSetup(benchmark::State& state, bool moving) {
  HeadlessGL gl(16, 16);
  if (!gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  ccGLCacheInvalidate();
  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackLoadIdentity();
  for (auto _ : state) {
    if (moving) ccMatrixStackTranslate(0.5f, 0.0f, 0.0f);
    drawSetup(program, texture);
  }
  ccGLCacheDeleteTexture(texture);
  CCShaderCache::purgeSharedShaderCache();
  ccGLCacheInvalidate();
}

void BM_DrawSetupUnchanged(benchmark::State& state) { runDrawSetup(state, false); }
void BM_DrawSetupMovingModelView(benchmark::State& state) { runDrawSetup(state, true); }

void BM_UniformCacheHitMat4(benchmark::State& state) {
  CCGLProgram program;
  ccMat4 matrix;
  ccMat4Identity(&matrix);
  program.updateUniformCache(1, matrix.mat, sizeof(matrix.mat));
  for (auto _ : state) benchmark::DoNotOptimize(program.updateUniformCache(1, matrix.mat, sizeof(matrix.mat)));
}

BENCHMARK(BM_DrawSetupUnchanged);
BENCHMARK(BM_DrawSetupMovingModelView);
BENCHMARK(BM_UniformCacheHitMat4);

}  // namespace
