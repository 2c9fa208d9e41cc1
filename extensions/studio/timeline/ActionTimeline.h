#pragma once

#include <map>

#include "cocos2dx/node/CCAction.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
}  // namespace cocos2d

namespace cocostudio::timeline {

class Frame;
class Timeline;

typedef void (cocos2d::CCObject::*SEL_FrameEventCallFunc)(Frame*);
#define frameEvent_selector(_SELECTOR) (cocostudio::timeline::SEL_FrameEventCallFunc)(&_SELECTOR)

// Plays timelines on a node tree in whole frames of 1/60 s scaled by the
// time speed. Run on the root node, it binds each timeline to the node whose
// user object carries the timeline's action tag. It never reports done.
class ActionTimeline : public cocos2d::CCAction {
 public:
  ActionTimeline() = default;
  ~ActionTimeline() override;

  static ActionTimeline* create();

  bool isDone() override { return false; }
  void startWithTarget(cocos2d::CCNode* target) override;
  void step(float delta) override;

  virtual bool init();
  virtual void gotoFrameAndPlay(int startIndex);
  virtual void gotoFrameAndPlay(int startIndex, bool loop);
  virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
  virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
  virtual void gotoFrameAndPause(int startIndex);
  virtual void pause() { m_playing = false; }
  virtual void resume() { m_playing = true; }
  virtual bool isPlaying() const { return m_playing; }
  virtual void setTimeSpeed(float speed) { m_timeSpeed = speed; }
  virtual float getTimeSpeed() const { return m_timeSpeed; }
  virtual void setDuration(int duration) { m_duration = duration; }
  virtual int getDuration() const { return m_duration; }
  virtual int getStartFrame() const { return m_startFrame; }
  virtual int getEndFrame() const { return m_endFrame; }
  // Ignored outside startFrame..endFrame.
  virtual void setCurrentFrame(int frameIndex);
  virtual int getCurrentFrame() const { return m_currentFrame; }
  virtual void addTimeline(Timeline* timeline);
  virtual void removeTimeline(Timeline* timeline);
  // Autoreleased; duration, speed and a clone of each timeline, not playing.
  virtual ActionTimeline* clone() const;
  virtual ActionTimeline* reverse() const { return nullptr; }
  virtual cocos2d::CCDictionary* getScriptObjectDict() const { return m_scriptObjectDict; }
  virtual void setScriptObjectDict(cocos2d::CCDictionary* dictionary);
  virtual void gotoFrame(int frameIndex);
  virtual void stepToFrame(int frameIndex);

  const cocos2d::CCArray* getTimelines() const { return m_timelineList; }
  double getTime() const { return m_time; }

  // The target is not retained.
  void setFrameEventCallFunc(cocos2d::CCObject* target, SEL_FrameEventCallFunc callback);
  void clearFrameEventCallFunc();
  void raiseFrameEvent(Frame* frame);

 private:
  // Calls the operation on every timeline, holding each (and the action) so
  // that an event callback may remove timelines or drop the action.
  template <typename Operation>
  void forEachTimeline(Operation operation);

  std::map<int, cocos2d::CCArray*> m_timelineMap;
  cocos2d::CCArray* m_timelineList = nullptr;
  int m_duration = 0;
  double m_time = 0;
  float m_timeSpeed = 1.0f;
  float m_frameInterval = 1.0f / 60;
  bool m_playing = false;
  int m_currentFrame = 0;
  int m_startFrame = 0;
  int m_endFrame = 0;
  bool m_loop = false;
  SEL_FrameEventCallFunc m_frameEventCallFunc = nullptr;
  cocos2d::CCObject* m_frameEventTarget = nullptr;
  cocos2d::CCDictionary* m_scriptObjectDict = nullptr;
};

}  // namespace cocostudio::timeline
