#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocostudio {

// The action tag a reader attaches to each node or widget it configures, as
// the node's user object; timelines find their nodes through it.
class TimelineActionData : public cocos2d::CCObject {
 public:
  // Autoreleased.
  static TimelineActionData* create(int actionTag) {
    auto* data = new TimelineActionData();
    data->m_actionTag = actionTag;
    data->autorelease();
    return data;
  }

  void setActionTag(int actionTag) { m_actionTag = actionTag; }
  int getActionTag() const { return m_actionTag; }

 private:
  int m_actionTag = 0;
};

}  // namespace cocostudio
