#include "cocos2dx/render/ccDrawTarget.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"

namespace cocos2d {

namespace {

ccDrawTarget s_current;

}  // namespace

const ccDrawTarget& ccCurrentDrawTarget() { return s_current; }

ccDrawTarget ccSwitchDrawTarget(const ccDrawTarget& target) {
  const ccDrawTarget previous = s_current;
  s_current = target;
  return previous;
}

void ccRestoreDrawTarget(const ccDrawTarget& previous) { s_current = previous; }

void ccCheckDrawTargetAtFrameEnd() {
  if (s_current.kind != ccDrawTargetKind::RenderTexture || !ccFirstTimeSaid("render texture left open")) return;
  CCLog(
      "CCRenderTexture of %d x %d points: begin() had no endToLua() by the end of the frame, so what the frame drew "
      "after it went into the render texture, not onto the screen; call endToLua() when its drawing is done (said "
      "once)",
      s_current.width, s_current.height);
}

}  // namespace cocos2d
