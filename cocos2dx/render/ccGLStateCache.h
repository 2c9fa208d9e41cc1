#pragma once

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// The GL state cache: free functions that remember the current program, the 2D
// texture of each of the first kCCMaxActiveTexture units, the blend function,
// the bound vertex array object and the enabled vertex attribute arrays, and
// skip GL calls that would change nothing. It assumes every change of these
// items goes through it; ccGLCacheInvalidate returns it to "unknown".
// Main (GL) thread only.

constexpr unsigned int kCCMaxActiveTexture = 16;

// Flags of ccGLCacheEnableVertexAttribs, one per fixed attribute location.
enum {
  kCCVertexAttribFlag_None = 0,
  kCCVertexAttribFlag_Position = 1 << 0,
  kCCVertexAttribFlag_Color = 1 << 1,
  kCCVertexAttribFlag_TexCoords = 1 << 2,
  kCCVertexAttribFlag_PosColorTex =
      kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Server-state flags a node carries; ccGLCacheEnable takes them and does nothing.
enum ccGLServerState {
  CC_GL_ALL = 0,
};

// Frees the matrix stacks and forgets every cached value. Makes no GL call.
void ccGLCacheInvalidate();

void ccGLCacheUseProgram(GLuint program);
// Forgets the program when it is the current one, then deletes it.
void ccGLCacheDeleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) disables blending; any other pair enables it.
void ccGLCacheBlendFunc(GLenum sfactor, GLenum dfactor);
// Reaches GL whatever the cache holds; does not update the cache.
void ccGLCacheApplyBlending(GLenum sfactor, GLenum dfactor);

void ccGLCacheBindTexture2D(GLuint textureId);
// Units at or past kCCMaxActiveTexture are not cached: every bind reaches GL.
void ccGLCacheBindTexture2DN(GLuint textureUnit, GLuint textureId);
// Forgets the texture on every unit holding it (GL unbinds a deleted texture
// everywhere), then deletes it.
void ccGLCacheDeleteTexture(GLuint textureId);

void ccGLCacheBindVAO(GLuint vaoId);

void ccGLCacheEnable(ccGLServerState flags);
// The director calls it whenever it sets a projection.
void ccGLCacheProjectionChanged();

// Unbinds a bound vertex array object first, since attribute arrays belong to it.
void ccGLCacheEnableVertexAttribs(unsigned int flags);

}  // namespace cocos2d
