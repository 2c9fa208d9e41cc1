#pragma once

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCAction;
class CCArray;
class CCNode;
class CCSpeed;
}  // namespace cocos2d

namespace cocostudio {

class ActionFrame;
class CsbDocument;
class CsbNode;

// The animation of one widget, found under a root by its action tag: key
// frames per frame type, combined into one engine action that runs on it.
// The widget is retained while bound, so a list kept by the action manager
// never plays on a widget tree that is gone.
class ActionNode : public cocos2d::CCObject {
 public:
  // More frames than this in one list are dropped with a log line: the
  // combined action nests one level per frame.
  static constexpr int kMaxFramesPerType = 4096;

  ActionNode();
  ~ActionNode() override;

  void setUnitTime(float unitTime);
  float getUnitTime() const { return m_unitTime; }
  void setActionTag(int tag) { m_actionTag = tag; }
  int getActionTag() const { return m_actionTag; }
  // Appends to the list of the frame's type; null is ignored.
  void addFrame(ActionFrame* frame);
  // The frames of one type, in the order read.
  cocos2d::CCArray* getFrames(int frameType) const;

  virtual void updateToFrameByTime(float time);
  virtual void play();
  virtual void stop();
  // Holds the running action where it is, until play or stop.
  virtual void pause();
  virtual void initWithDictionary(const rapidjson::Value& dictionary, cocos2d::CCObject* root);
  virtual void initWithBinary(const CsbDocument& document, const CsbNode* node, cocos2d::CCObject* root);
  virtual bool isDone();
  virtual cocos2d::CCNode* getTargetNode();
  virtual cocos2d::CCAction* buildAction();
  virtual void runOnTarget();
  virtual void bindToRoot(cocos2d::CCObject* root);
  virtual void easeToFrame(float duration, float progress, ActionFrame* source, ActionFrame* destination);

 private:
  float frameTime(ActionFrame* frame) const;
  float tweenDuration(ActionFrame* from, ActionFrame* to) const;

  float m_unitTime = 0.1f;
  int m_actionTag = 0;
  cocos2d::CCNode* m_target = nullptr;
  cocos2d::CCAction* m_combinedAction = nullptr;
  cocos2d::CCAction* m_playWrapper = nullptr;
  // Runs the play wrapper; its speed 0 holds it while paused.
  cocos2d::CCSpeed* m_runner = nullptr;
  cocos2d::CCArray* m_frameLists = nullptr;
  int m_frameTypeCount = 5;
};

}  // namespace cocostudio
