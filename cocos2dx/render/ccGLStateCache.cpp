/*
 * Filters GL state changes through one static record of what was last set, so that repeated
 * requests cost no driver call. The functions compare a request with the record, return on a
 * match, and otherwise update the record and call GL. Deleting functions also erase the deleted
 * name from the record, and ccGLCacheInvalidate empties it, for instance when GL's real state can
 * no longer be assumed to match.
 */
#include "cocos2dx/render/ccGLStateCache.h"

#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/ccGLExtensions.h"

namespace cocos2d {

namespace {

// Zero could not mark the unknown state, because 0 is a real request: no program, no texture, or
// GL_ZERO as a factor.
constexpr GLint kUnknown = -1;
constexpr int kCachedAttributes = 3;

struct GLStateCache {
  GLint currentProgram = kUnknown;
  GLint boundTextures[kCCMaxActiveTexture];
  GLint blendSource = kUnknown;
  GLint blendDestination = kUnknown;
  GLuint boundVertexArray = 0;
  bool attributeEnabled[kCachedAttributes] = {false, false, false};

  GLStateCache() { forget(); }

  void forget() {
    currentProgram = kUnknown;
    for (GLint& texture : boundTextures) texture = kUnknown;
    blendSource = kUnknown;
    blendDestination = kUnknown;
    boundVertexArray = 0;
    for (bool& enabled : attributeEnabled) enabled = false;
  }
};

GLStateCache& stateCache() {
  static GLStateCache cache;
  return cache;
}

}  // namespace

void ccGLCacheInvalidate() {
  ccMatrixStackFreeAll();
  stateCache().forget();
}

void ccGLCacheUseProgram(GLuint program) {
  GLStateCache& cache = stateCache();
  if (static_cast<GLint>(program) == cache.currentProgram) return;
  cache.currentProgram = static_cast<GLint>(program);
  glUseProgram(program);
}

void ccGLCacheDeleteProgram(GLuint program) {
  GLStateCache& cache = stateCache();
  // GL may give a deleted name to a later program. Were the old name still recorded, selecting the
  // new program would look like a repeat and be skipped.
  if (static_cast<GLint>(program) == cache.currentProgram) cache.currentProgram = kUnknown;
  glDeleteProgram(program);
}

void ccGLCacheBlendFunc(GLenum sfactor, GLenum dfactor) {
  GLStateCache& cache = stateCache();
  if (static_cast<GLint>(sfactor) == cache.blendSource && static_cast<GLint>(dfactor) == cache.blendDestination) return;
  cache.blendSource = static_cast<GLint>(sfactor);
  cache.blendDestination = static_cast<GLint>(dfactor);
  ccGLCacheApplyBlending(sfactor, dfactor);
}

void ccGLCacheApplyBlending(GLenum sfactor, GLenum dfactor) {
  // This pair writes the source unchanged, which is what GL does with blending off, so the factors
  // need not be set.
  if (sfactor == GL_ONE && dfactor == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(sfactor, dfactor);
  }
}

void ccGLCacheBindTexture2D(GLuint textureId) { ccGLCacheBindTexture2DN(0, textureId); }

void ccGLCacheBindTexture2DN(GLuint textureUnit, GLuint textureId) {
  GLStateCache& cache = stateCache();
  if (textureUnit < kCCMaxActiveTexture) {
    // A match returns before glActiveTexture, so callers cannot rely on textureUnit being the
    // active unit afterwards.
    if (cache.boundTextures[textureUnit] == static_cast<GLint>(textureId)) return;
    cache.boundTextures[textureUnit] = static_cast<GLint>(textureId);
  }
  glActiveTexture(GL_TEXTURE0 + textureUnit);
  glBindTexture(GL_TEXTURE_2D, textureId);
}

void ccGLCacheDeleteTexture(GLuint textureId) {
  for (GLint& bound : stateCache().boundTextures)
    if (bound == static_cast<GLint>(textureId)) bound = kUnknown;
  glDeleteTextures(1, &textureId);
}

void ccGLCacheBindVAO(GLuint vaoId) {
  GLStateCache& cache = stateCache();
  if (cache.boundVertexArray == vaoId) return;
  cache.boundVertexArray = vaoId;
  ccGLBindVertexArrayOES(vaoId);
}

void ccGLCacheEnable(ccGLServerState) {}

void ccGLCacheProjectionChanged() {}

void ccGLCacheEnableVertexAttribs(unsigned int flags) {
  GLStateCache& cache = stateCache();
  if (cache.boundVertexArray != 0) {
    cache.boundVertexArray = 0;
    ccGLBindVertexArrayOES(0);
  }
  for (int location = 0; location < kCachedAttributes; ++location) {
    // Flags of 5 ask for locations 0 and 2. With all arrays off, that makes two enable calls and
    // leaves location 1 alone.
    bool enable = (flags & (1u << location)) != 0;
    if (enable == cache.attributeEnabled[location]) continue;
    if (enable)
      glEnableVertexAttribArray(static_cast<GLuint>(location));
    else
      glDisableVertexAttribArray(static_cast<GLuint>(location));
    cache.attributeEnabled[location] = enable;
  }
}

}  // namespace cocos2d
