#pragma once

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// What drawing goes into: the screen, or an off-screen framebuffer that a
// grid or a render texture bound. The targets form a stack whose bottom is
// the screen: whoever binds a framebuffer begins a target over the current
// one and ends it when it binds the old framebuffer again, so the target
// follows GL's binding without a query per draw.
enum class ccDrawTargetKind {
  Screen,
  NodeGrid,       // a grid action's grab of a node below a scene
  SceneGrid,      // a grid on a whole scene: a grid transition, or a grid action run on the scene
  RenderTexture,  // between a render texture's begin and its end
};

struct ccDrawTarget {
  ccDrawTargetKind kind = ccDrawTargetKind::Screen;
  // The bound framebuffer's stencil bits; the screen's are the surface's.
  int stencilBits = 0;
  // A render texture's size in points, which its lines give.
  int width = 0;
  int height = 0;
  // The bit of the innermost stencil clip being drawn into this target; -1
  // outside any. Each target counts its own, as each has its own stencil.
  int stencilLayer = -1;
};

// The target drawing goes into now.
ccDrawTarget& ccCurrentDrawTarget();
// The ticket of the current target (the screen's is 0).
unsigned ccCurrentDrawTargetTicket();
// The target of a ticket while it is begun, else null.
ccDrawTarget* ccDrawTargetOf(unsigned ticket);

// Makes the target current, its clips counted from the bottom of its own
// stencil, and answers the ticket that ends it. The target it covers waits
// with its clips set aside (no stencil test) until it is current again.
// framebufferBelow is the framebuffer bound for the covered target, as the
// caller saved it before binding its own.
unsigned ccBeginDrawTarget(const ccDrawTarget& target, GLint framebufferBelow);
// Ends the ticket's target, with any begun over it and left open, and makes
// the one below current again, its clips with it. False when the ticket's
// target had already ended; the caller then leaves the binding alone.
bool ccEndDrawTarget(unsigned ticket);

// Ends the render textures left begun; the render texture sets it, as the
// floors below it cannot name it.
typedef void (*ccLeftBegunEnder)();
void ccSetLeftBegunEnder(ccLeftBegunEnder ender);

// Called by the director at the end of each frame, and as it ends: ends the
// render textures left begun and, when a target still covers the screen,
// every one, binding the screen's framebuffer and viewport again.
void ccEndDrawTargetsLeftOpen();

}  // namespace cocos2d
