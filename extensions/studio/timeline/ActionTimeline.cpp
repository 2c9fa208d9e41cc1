/*
 * Plays a set of timelines together by turning elapsed time into a frame index and passing that
 * index to each of them. Timelines are held twice, in one flat list for playing and in arrays
 * grouped by action tag for binding, and addTimeline and removeTimeline keep the two in step.
 * startWithTarget walks the node tree and ties nodes to timelines by tag, so timelines have to be
 * added before it runs. After that, step advances m_time, and the goto methods set time and frame
 * together.
 */
#include "extensions/studio/timeline/ActionTimeline.h"

#include <climits>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/timeline/Timeline.h"

namespace cocostudio::timeline {

using namespace cocos2d;

namespace {

// Whole frames in the time, truncated toward zero and held to the int range.
int framesIn(double time, float frameInterval) {
  // With an interval of 0.25, a time of 0.9 gives 3.6 and so frame 3; -0.9 gives frame -3.
  const double frames = time / frameInterval;
  // Converting a double outside the int range is undefined, so the range is tested first. The
  // negated test also catches a NaN, for example from 0 divided by 0, which ends as frame 0.
  if (!(frames > INT_MIN && frames < INT_MAX)) return frames > 0 ? INT_MAX : (frames < 0 ? INT_MIN : 0);
  return static_cast<int>(frames);
}

}  // namespace

ActionTimeline::~ActionTimeline() {
  // Timelines may outlive the action in other hands.
  for (unsigned int i = 0; m_timelineList != nullptr && i < m_timelineList->count(); ++i) {
    auto* timeline = static_cast<Timeline*>(m_timelineList->objectAtIndex(i));
    // A timeline that has since been added to another action points there, and that link must be
    // left alone.
    if (timeline->getActionTimeline() == this) timeline->setActionTimeline(nullptr);
  }
  // Balances the retain that addTimeline makes for each tag's array.
  for (auto& entry : m_timelineMap) entry.second->release();
  CC_SAFE_RELEASE(m_timelineList);
  CC_SAFE_RELEASE(m_scriptObjectDict);
}

ActionTimeline* ActionTimeline::create() {
  auto* action = new ActionTimeline();
  if (!action->init()) {
    action->release();
    return nullptr;
  }
  action->autorelease();
  return action;
}

bool ActionTimeline::init() {
  // Again on a used action: it starts over without its timelines.
  for (unsigned int i = 0; m_timelineList != nullptr && i < m_timelineList->count(); ++i) {
    auto* timeline = static_cast<Timeline*>(m_timelineList->objectAtIndex(i));
    if (timeline->getActionTimeline() == this) timeline->setActionTimeline(nullptr);
  }
  for (auto& entry : m_timelineMap) entry.second->release();
  m_timelineMap.clear();
  // The macro releases without clearing the pointer, so the new list has to be assigned right
  // away.
  CC_SAFE_RELEASE(m_timelineList);
  m_timelineList = CCArray::create();
  m_timelineList->retain();
  return true;
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { gotoFrameAndPlay(startIndex, m_duration, loop); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
  gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

// The shorter overloads all end here. With a duration of 60, gotoFrameAndPlay(10) becomes start
// 10, end 60, current 10, looping. The indices are not checked against the duration.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
  m_startFrame = startIndex;
  m_endFrame = endIndex;
  m_currentFrame = currentFrameIndex;
  m_loop = loop;
  m_time = static_cast<double>(m_currentFrame) * m_frameInterval;
  // Resuming before the jump means that a pause() made while the timelines move is not undone.
  resume();
  gotoFrame(m_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
  // Moves the start frame as well, so a loop resumed later returns to this frame; the end frame
  // and loop flag stay as they were.
  m_startFrame = m_currentFrame = startIndex;
  m_time = static_cast<double>(m_currentFrame) * m_frameInterval;
  pause();
  gotoFrame(m_currentFrame);
}

// Frames outside the start to end range are ignored. The timelines themselves do not move until
// the next step, which continues from the time set here.
void ActionTimeline::setCurrentFrame(int frameIndex) {
  if (frameIndex < m_startFrame || frameIndex > m_endFrame) return;
  m_currentFrame = frameIndex;
  m_time = static_cast<double>(frameIndex) * m_frameInterval;
}

void ActionTimeline::step(float delta) {
  if (!m_playing || m_timelineMap.empty() || m_duration == 0) return;
  m_time += static_cast<double>(m_timeSpeed * delta);
  m_currentFrame = framesIn(m_time, m_frameInterval);
  // The timelines may run outside code that drops the last reference to this action, and members
  // are still used after the call.
  retain();
  stepToFrame(m_currentFrame);
  // Tested after the timelines have moved. With interval 0.25, end frame 4 and a loop from 0, a
  // time of 1.1 goes back to 0 and the extra 0.1 is dropped. Landing exactly on 1.0 does not wrap
  // yet.
  if (m_time > static_cast<double>(m_endFrame) * m_frameInterval) {
    m_playing = m_loop;
    m_time = static_cast<double>(m_loop ? m_startFrame : m_endFrame) * m_frameInterval;
  }
  release();
}

void ActionTimeline::startWithTarget(CCNode* target) {
  CCAction::startWithTarget(target);
  // Depth first, a node before its children; kept on a list, not the call
  // stack, since trees from files may be deep.
  std::vector<CCNode*> pending;
  if (target != nullptr) pending.push_back(target);
  while (!pending.empty()) {
    CCNode* node = pending.back();
    pending.pop_back();
    if (auto* data = dynamic_cast<TimelineActionData*>(node->getUserObject())) {
      const auto found = m_timelineMap.find(data->getActionTag());
      if (found != m_timelineMap.end()) {
        CCArray* timelines = found->second;
        for (unsigned int i = 0; i < timelines->count(); ++i)
          static_cast<Timeline*>(timelines->objectAtIndex(i))->setNode(node);
      }
    }
    CCArray* children = node->getChildren();
    // Pushed last to first so that the first child is popped first, with its whole subtree before
    // its next sibling.
    for (unsigned int i = children != nullptr ? children->count() : 0; i > 0; --i)
      pending.push_back(static_cast<CCNode*>(children->objectAtIndex(i - 1)));
  }
}

void ActionTimeline::addTimeline(Timeline* timeline) {
  if (timeline == nullptr) return;
  if (m_timelineList == nullptr) {
    ccSayOnce(this, "no timeline list", [] { return std::string("ActionTimeline: no timeline list before init"); });
    return;
  }
  const int tag = timeline->getActionTag();
  // A reference into the map: a new tag starts as a null entry, and the array made below is stored
  // through it. The tag is read only now, so it must not change while the timeline is held, or
  // removeTimeline will search the wrong group.
  CCArray*& timelines = m_timelineMap[tag];
  if (timelines == nullptr) {
    timelines = CCArray::create();
    timelines->retain();
  }
  if (timelines->containsObject(timeline)) return;
  m_timelineList->addObject(timeline);
  timelines->addObject(timeline);
  timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
  if (timeline == nullptr) return;
  const auto found = m_timelineMap.find(timeline->getActionTag());
  if (found == m_timelineMap.end() || !found->second->containsObject(timeline)) return;
  // The two containers may hold the last references, and the timeline is still needed to clear its
  // link.
  timeline->retain();
  found->second->removeObject(timeline);
  m_timelineList->removeObject(timeline);
  timeline->setActionTimeline(nullptr);
  timeline->release();
}

// Copies duration, speed and a clone of each timeline. Frame range, playing state, script
// dictionary and event callback are not carried over. The result is autoreleased, so a caller that
// keeps it must retain it.
ActionTimeline* ActionTimeline::clone() const {
  ActionTimeline* action = create();
  action->setDuration(m_duration);
  action->setTimeSpeed(m_timeSpeed);
  for (const auto& entry : m_timelineMap) {
    for (unsigned int i = 0; i < entry.second->count(); ++i)
      action->addTimeline(static_cast<Timeline*>(entry.second->objectAtIndex(i))->clone());
  }
  return action;
}

void ActionTimeline::setScriptObjectDict(CCDictionary* dictionary) {
  // Retained before the old one is released, so passing the dictionary already held does not
  // destroy it.
  CC_SAFE_RETAIN(dictionary);
  CC_SAFE_RELEASE(m_scriptObjectDict);
  m_scriptObjectDict = dictionary;
}

template <typename Operation>
void ActionTimeline::forEachTimeline(Operation operation) {
  // The count is read again on each turn and the current timeline is retained, since the operation
  // may change the list.
  if (m_timelineList == nullptr) return;
  retain();
  for (unsigned int i = 0; i < m_timelineList->count(); ++i) {
    auto* timeline = static_cast<Timeline*>(m_timelineList->objectAtIndex(i));
    timeline->retain();
    operation(timeline);
    timeline->release();
  }
  release();
}

void ActionTimeline::gotoFrame(int frameIndex) {
  forEachTimeline([frameIndex](Timeline* timeline) { timeline->gotoFrame(frameIndex); });
}

void ActionTimeline::stepToFrame(int frameIndex) {
  forEachTimeline([frameIndex](Timeline* timeline) { timeline->stepToFrame(frameIndex); });
}

void ActionTimeline::setFrameEventCallFunc(CCObject* target, SEL_FrameEventCallFunc callback) {
  // Stored without a retain, so the owner must call clearFrameEventCallFunc before the target is
  // destroyed.
  m_frameEventTarget = target;
  m_frameEventCallFunc = callback;
}

void ActionTimeline::clearFrameEventCallFunc() {
  m_frameEventTarget = nullptr;
  m_frameEventCallFunc = nullptr;
}

void ActionTimeline::raiseFrameEvent(Frame* frame) {
  if (m_frameEventTarget != nullptr && m_frameEventCallFunc != nullptr)
    (m_frameEventTarget->*m_frameEventCallFunc)(frame);
}

}  // namespace cocostudio::timeline
