#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {
class CCArray;
class CCNode;
}  // namespace cocos2d

namespace cocostudio::timeline {

class ActionTimeline;
class Frame;

// The key frames of one property on the nodes of one action tag, in
// ascending frame index. It keeps its node alive while bound to it, so a node
// taken out of the tree under a running action is never touched freed.
class Timeline : public cocos2d::CCObject, public cocos2d::CCPartHolder {
 public:
  Timeline() = default;
  ~Timeline() override;

  static Timeline* create();

  virtual bool init();
  // Jumps: finds the key frame by search and enters it when it changes.
  virtual void gotoFrame(int frameIndex);
  // Playback: scans forward from the last key frame found.
  virtual void stepToFrame(int frameIndex);

  virtual cocos2d::CCArray* getFrames() const { return m_frames; }
  virtual void addFrame(Frame* frame);
  virtual void insertFrame(Frame* frame, int index);
  virtual void removeFrame(Frame* frame);

  virtual void setActionTag(int tag) { m_actionTag = tag; }
  virtual int getActionTag() const { return m_actionTag; }
  virtual void setNode(cocos2d::CCNode* node);
  virtual cocos2d::CCNode* getNode() const { return m_node; }
  // Only null or an action that holds this timeline (its addTimeline sets
  // it): an action that does not hold it could die unseen and leave the
  // timeline a freed action.
  virtual void setActionTimeline(ActionTimeline* action);
  virtual ActionTimeline* getActionTimeline() const { return m_actionTimeline; }

  // Autoreleased; the same tag and a clone of every frame, no node, no action.
  virtual Timeline* clone();

  int getCurrentKeyFrameIndex() const { return m_currentKeyFrameIndex; }
  int getBetweenDuration() const { return m_betweenDuration; }
  Frame* getCurrentKeyFrame() const { return m_currentKeyFrame; }

 protected:
  virtual void applyTween(int frameIndex);
  virtual void searchKeyFrame(int frameIndex);
  virtual void advanceKeyFrame(int frameIndex);

  Frame* frameAt(unsigned int position) const;
  void enterKeyFrame(Frame* from, Frame* to);

  cocos2d::CCHeldPart<cocos2d::CCArray> m_frames{this, "frames"};
  Frame* m_currentKeyFrame = nullptr;
  int m_currentKeyFrameIndex = 0;
  int m_fromIndex = 0;
  int m_toIndex = 0;
  int m_betweenDuration = 0;
  int m_actionTag = 0;
  ActionTimeline* m_actionTimeline = nullptr;
  cocos2d::CCHeldPart<cocos2d::CCNode> m_node{this, "node"};
};

}  // namespace cocostudio::timeline
