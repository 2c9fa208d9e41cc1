#pragma once

// How a playhead walks over a list of frames: a clip's own frames
// (AnimationState) and a bone's timeline (TimelineState) walk alike.

#include <cstddef>
#include <vector>

#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

enum class FrameWalkTarget {
  // The frame that holds the played time.
  kPlayedTime,
  // The same, after running from the current frame round the end of the list:
  // a later pass began, and its time may lie in the frame the walk stands in
  // (one as long as the pass, a step as long as one), so each frame is
  // reached once a pass.
  kRoundThenPlayedTime,
  // The last frame: the playhead's last pass has ended.
  kLastFrame,
};

// Moves the playhead (its frame, index, position and duration) over frames
// towards target, calling leave(frame) for each frame it passes on the way,
// and answers whether it moved. Frames of bad durations may cover nothing:
// one lap over the list is enough (two when it first runs round the end).
template <typename FrameType, typename Leave>
bool walkFrames(const std::vector<Frame*>& frames, float played, FrameWalkTarget target, FrameType*& frame,
                size_t& index, float& position, float& duration, Leave leave) {
  const size_t count = frames.size();
  bool runsRound = target == FrameWalkTarget::kRoundThenPlayedTime && frame != nullptr;
  const size_t laps = runsRound ? 2 : 1;
  bool entered = false;
  for (size_t steps = 0;; ++steps) {
    const bool goesOn =
        frame == nullptr || runsRound ||
        (target == FrameWalkTarget::kLastFrame ? index + 1 < count : played < position || played > position + duration);
    if (!goesOn || steps > laps * count) break;
    if (entered) leave(frame);
    entered = true;
    index = frame == nullptr || index + 1 >= count ? 0 : index + 1;
    if (index == 0) runsRound = false;
    frame = static_cast<FrameType*>(frames[index]);
    position = frame->position;
    duration = frame->duration;
  }
  return entered;
}

}  // namespace dragonBones
