#pragma once

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// One bit of the stencil buffer per nesting level of stencil clips, shared by
// every kind of stencil clip so that nested clips of different kinds never
// reuse a bit. Each draw target (the screen, a grid's grab, a render texture)
// counts its own levels from its bottom bit, as each has a stencil of its own.
// A clip runs:
//   StencilLayer layer;
//   if (!layer.begin(inverted)) { draw unclipped; return; }
//   draw the stencil shape;
//   layer.clipContent();
//   draw the content;
//   layer.end();
class StencilLayer {
 public:
  // The surface's stencil bits as last read (-1 before the first read).
  static int bits();
  // Reads the stencil bits of the current surface.
  static void readBits();
  // The stencil bits of what drawing goes into now: the surface's on the
  // screen, the bound framebuffer's off it.
  static int boundBits();
  // Whether drawing goes into a framebuffer with a stencil. An off-screen one
  // without (a grid's grab on a GL with no packed depth-stencil buffer, a
  // render texture made without a depth-stencil format) is said once per kind
  // of target, naming the clip: its clip is not drawn there.
  static bool boundHasStencil(const char* clip);
  // The bit of the innermost clip being drawn into the current target; -1
  // outside any.
  static int current();

  // Takes the next bit, clears it over the viewport and sets up drawing the
  // stencil shape into it. False, with nothing changed, when the surface has
  // no bit left.
  bool begin(bool inverted);
  // After the stencil shape: what is drawn next shows only where this layer
  // and every enclosing one let it.
  void clipContent();
  // Restores the stencil state of before begin and gives the bit back.
  void end();

 private:
  GLuint mask_ = 0;
  // The target whose bit this layer took: a render texture begun in the
  // content and left open may cover it by the end.
  unsigned target_ = 0;
  GLboolean depthWrites_ = GL_TRUE;
  GLboolean enabled_ = GL_FALSE;
  GLint writeMask_ = 0;
  GLint func_ = GL_ALWAYS;
  GLint ref_ = 0;
  GLint valueMask_ = 0;
  GLint fail_ = GL_KEEP;
  GLint passDepthFail_ = GL_KEEP;
  GLint passDepthPass_ = GL_KEEP;
};

}  // namespace cocos2d
