#pragma once

namespace cocos2d {

// What drawing goes into: the screen, or an off-screen framebuffer that a
// grid or a render texture bound. Whoever binds a framebuffer switches the
// target and gives the previous one back when it binds the old framebuffer
// again, so the target follows GL's binding without a query per draw.
enum class ccDrawTargetKind {
  Screen,
  NodeGrid,       // a grid action's grab of a node below a scene
  SceneGrid,      // a grid on a whole scene: a grid transition, or a grid action run on a scene
  RenderTexture,  // between a render texture's begin and its end
};

struct ccDrawTarget {
  ccDrawTargetKind kind = ccDrawTargetKind::Screen;
  // The bound framebuffer's stencil bits; the screen's are the surface's.
  int stencilBits = 0;
  // A render texture's size in points, which its lines give.
  int width = 0;
  int height = 0;
};

const ccDrawTarget& ccCurrentDrawTarget();
// Makes the target current and answers the one it replaces, which the caller
// gives back to ccRestoreDrawTarget when it binds the previous framebuffer.
ccDrawTarget ccSwitchDrawTarget(const ccDrawTarget& target);
void ccRestoreDrawTarget(const ccDrawTarget& previous);

// Called by the director at the end of each frame: a render texture still
// bound then took the rest of the frame's drawing. Says so once per run and
// leaves the binding as it is.
void ccCheckDrawTargetAtFrameEnd();

}  // namespace cocos2d
