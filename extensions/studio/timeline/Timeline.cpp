/*
 * Plays one run of key frames on a node. A jump (gotoFrame) or a playback step (stepToFrame) first
 * settles which key frame governs the given frame index, then hands that key frame its progress
 * towards the next one. The two ways of finding it share the current key frame, its index and the
 * span to its successor, and applyTween reads all three, so finding comes before tweening. Both
 * expect the list in ascending index order, which addFrame and insertFrame leave to their caller.
 */
#include "extensions/studio/timeline/Timeline.h"

#include <climits>
#include <cstdint>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"

namespace cocostudio::timeline {

using namespace cocos2d;

namespace {

// Widened to 64 bits so that sums and differences of two indexes cannot overflow int.
int64_t indexOf(const Frame* frame) { return frame->getFrameIndex(); }

// Frames at -2000000000 and 2000000000 lie 4000000000 apart; the span is then stored as INT_MAX,
// 2147483647.
int clampToInt(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

Timeline::~Timeline() {
  // Frames may outlive the timeline in other hands: they must not keep
  // pointers to it or to its node.
  for (unsigned int i = 0; m_frames != nullptr && i < m_frames->count(); ++i) {
    Frame* frame = frameAt(i);
    // A frame that has since been given to another timeline keeps that timeline and its node.
    if (frame->getTimeline() != this) continue;
    frame->setTimeline(nullptr);
    frame->setNode(nullptr);
  }
  m_frames.hold(nullptr);
  m_node.hold(nullptr);
}

Timeline* Timeline::create() {
  auto* timeline = new Timeline();
  if (!timeline->init()) {
    timeline->release();
    return nullptr;
  }
  timeline->autorelease();
  return timeline;
}

bool Timeline::init() {
  // Again on a used timeline: it starts over without its frames.
  while (m_frames != nullptr && m_frames->count() > 0) removeFrame(frameAt(m_frames->count() - 1));
  m_frames.hold(CCArray::create());
  // Every read takes the frames as frames, and each frame knows its timeline.
  m_frames->setReadOnlyForScripts(
      "a timeline's frames, which change only through the timeline (addFrame, insertFrame, removeFrame)");
  return true;
}

Frame* Timeline::frameAt(unsigned int position) const { return static_cast<Frame*>(m_frames->objectAtIndex(position)); }

void Timeline::gotoFrame(int frameIndex) {
  // Both ways of finding a key frame read position 0 and count - 1, so an empty list must stop
  // here.
  if (m_frames == nullptr || m_frames->count() == 0) return;
  searchKeyFrame(frameIndex);
  applyTween(frameIndex);
}

void Timeline::stepToFrame(int frameIndex) {
  if (m_frames == nullptr || m_frames->count() == 0) return;
  advanceKeyFrame(frameIndex);
  applyTween(frameIndex);
}

void Timeline::addFrame(Frame* frame) {
  if (frame == nullptr || m_frames == nullptr) return;
  m_frames->addObject(frame);
  // Only the timeline is set here; setNode hands its node to the frames listed at the time of its
  // call.
  frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index) {
  if (frame == nullptr || m_frames == nullptr) return;
  const unsigned int count = m_frames->count();
  // With three frames, index -1 inserts at 0 and index 10 at 3, which is the end.
  const unsigned int position = index < 0 ? 0 : (static_cast<unsigned int>(index) > count ? count : index);
  m_frames->insertObject(frame, position);
  frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame) {
  if (frame == nullptr || m_frames == nullptr || !m_frames->containsObject(frame)) return;
  // The current key frame is a bare pointer, so it is cleared before the list gives up its
  // reference. The removal comes last because it may free the frame.
  if (m_currentKeyFrame == frame) m_currentKeyFrame = nullptr;
  frame->setTimeline(nullptr);
  frame->setNode(nullptr);
  m_frames->removeObject(frame);
}

void Timeline::setActionTimeline(ActionTimeline* action) {
  const CCArray* timelines = action != nullptr ? action->getTimelines() : nullptr;
  if (action != nullptr && (timelines == nullptr || !timelines->containsObject(this))) {
    ccSayOnce(this, "setActionTimeline",
              [] { return std::string("Timeline: the action does not hold this timeline; it is not set"); });
    return;
  }
  // Null passes the check above and unbinds the action. An action must list this timeline before
  // it calls here.
  m_actionTimeline = action;
}

void Timeline::setNode(CCNode* node) {
  if (!m_node.hold(node)) return;
  for (unsigned int i = 0; m_frames != nullptr && i < m_frames->count(); ++i) frameAt(i)->setNode(node);
}

Timeline* Timeline::clone() {
  Timeline* timeline = create();
  timeline->setActionTag(m_actionTag);
  for (unsigned int i = 0; m_frames != nullptr && i < m_frames->count(); ++i) timeline->addFrame(frameAt(i)->clone());
  return timeline;
}

void Timeline::applyTween(int frameIndex) {
  if (m_currentKeyFrame == nullptr) return;
  // With the key frame at 10 and a span of 20, frame 15 gives 0.25. Before a first key frame at 12
  // the index is 0 and the span 12, so frame 3 also gives 0.25. A span of 0, as on the last key
  // frame, gives 0.
  const float percent =
      m_betweenDuration != 0
          ? static_cast<float>(static_cast<int64_t>(frameIndex) - m_currentKeyFrameIndex) / m_betweenDuration
          : 0.0f;
  m_currentKeyFrame->apply(percent);
}

void Timeline::enterKeyFrame(Frame* from, Frame* to) {
  // Set before enter runs: if the callback removes this frame, removeFrame resets the pointer to
  // null, and applyTween then does nothing.
  m_currentKeyFrame = from;
  // An event callback may take the frame out of the timeline while it runs.
  from->retain();
  from->enter(to);
  from->release();
}

void Timeline::searchKeyFrame(int frameIndex) {
  const unsigned int count = m_frames->count();
  Frame* first = frameAt(0);
  Frame* last = frameAt(count - 1);
  const int64_t index = frameIndex;
  Frame* from = nullptr;
  Frame* to = nullptr;
  bool mustEnter = false;
  // Before the first key frame, that frame serves as both ends and the span runs from 0 up to it.
  if (index < indexOf(first)) {
    from = to = first;
    // Must be read before the next line resets the index. With the first key frame at 10, going
    // back from 12 to 5 keeps the same frame, so only the old index, 10, shows that it has to be
    // entered again.
    mustEnter = m_currentKeyFrameIndex >= indexOf(first);
    m_currentKeyFrameIndex = 0;
    m_betweenDuration = clampToInt(indexOf(first));
  } else if (index >= indexOf(last)) {
    from = to = last;
    m_currentKeyFrameIndex = clampToInt(indexOf(last));
    m_betweenDuration = 0;
  } else {
    // Frames out of order defeat the search; the first span stands in.
    unsigned int target = 0;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(count) - 1;
    // With frames at 0, 10, 20 and 30 and index 25, mid is 1 first, whose span 10 to 20 lies too
    // low; low becomes 2, and mid 2 matches 20 to 30. The bounds are signed because high drops to
    // -1 when mid is 0.
    while (low <= high) {
      const auto mid = static_cast<unsigned int>((low + high) / 2);
      if (mid + 1 < count && indexOf(frameAt(mid)) <= index && index < indexOf(frameAt(mid + 1))) {
        target = mid;
        break;
      }
      if (indexOf(frameAt(mid)) > index) {
        high = static_cast<int64_t>(mid) - 1;
      } else {
        low = static_cast<int64_t>(mid) + 1;
      }
    }
    from = frameAt(target);
    to = frameAt(target + 1 < count ? target + 1 : target);
    // The opposite crossing: from 5 to 12 with the first key frame at 10, the stored index is 0,
    // so the frame is entered although it is already current.
    mustEnter = target == 0 && m_currentKeyFrameIndex < indexOf(from);
    m_currentKeyFrameIndex = clampToInt(indexOf(from));
    m_betweenDuration = clampToInt(indexOf(to) - indexOf(from));
  }
  // A jump inside the current span enters nothing and leaves the change to applyTween.
  if (mustEnter || from != m_currentKeyFrame) enterKeyFrame(from, to);
}

void Timeline::advanceKeyFrame(int frameIndex) {
  const int64_t index = frameIndex;
  // A key frame at 10 with a span of 10 covers 10 to 19; steps in that range keep it without
  // entering it again.
  if (m_currentKeyFrameIndex <= index && index < static_cast<int64_t>(m_currentKeyFrameIndex) + m_betweenDuration)
    return;
  const unsigned int count = m_frames->count();
  Frame* first = frameAt(0);
  Frame* last = frameAt(count - 1);
  Frame* from = nullptr;
  Frame* to = nullptr;
  if (index < indexOf(first)) {
    from = to = first;
    m_currentKeyFrameIndex = 0;
    m_betweenDuration = clampToInt(indexOf(first));
  } else if (index >= indexOf(last)) {
    // The last key frame spans no frames, so every step at or after it enters
    // it again: its values are set and its event raised on each such step.
    from = to = last;
    m_currentKeyFrameIndex = clampToInt(indexOf(last));
    m_betweenDuration = 0;
  } else {
    // Bounded: frames out of order never match, and must not spin.
    for (unsigned int tries = 0; tries <= count; ++tries) {
      // Each try starts where the previous one ended. With frames at 0, 10 and 20 and index 12,
      // the pair 0 to 10 fails and 10 to 20 matches. After the last position the walk wraps to 0,
      // so it also finds earlier frames when playback loops. A position past a shortened list
      // restarts at 0 as well.
      m_fromIndex = m_toIndex >= 0 && static_cast<unsigned int>(m_toIndex) < count ? m_toIndex : 0;
      from = frameAt(static_cast<unsigned int>(m_fromIndex));
      m_currentKeyFrameIndex = clampToInt(indexOf(from));
      m_toIndex = static_cast<unsigned int>(m_fromIndex) + 1 < count ? m_fromIndex + 1 : 0;
      to = frameAt(static_cast<unsigned int>(m_toIndex));
      if (indexOf(from) == index || (indexOf(from) <= index && index < indexOf(to))) break;
    }
    m_betweenDuration = clampToInt(indexOf(to) - indexOf(from));
  }
  enterKeyFrame(from, to);
}

}  // namespace cocostudio::timeline
