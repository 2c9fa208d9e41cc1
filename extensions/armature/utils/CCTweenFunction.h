#pragma once

namespace cocostudio {

// The easing curves selected by the easing type numbers of armature data
// (CCTweenType): progress 0..1 in, eased progress out.
class CCTweenFunction {
 public:
  // params are the from key frame's easing parameters; an entry at or past
  // paramCount reads as 0. Unknown types ease as sine in-out.
  static float easeProgress(int easingType, float time, const float* params = nullptr, int paramCount = 0);
};

}  // namespace cocostudio
