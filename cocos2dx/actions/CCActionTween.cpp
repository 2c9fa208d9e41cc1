/*
 * Feeds a changing float, together with its key, to a target that implements the tween delegate
 * interface. The range is fixed at init, startWithTarget derives the difference from it, and each
 * update turns the progress from 0 to 1 into a value.
 */
#include "cocos2dx/actions/CCActionTween.h"

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCActionTween* CCActionTween::create(float duration, const char* key, float from, float to) {
  return createWithDuration<CCActionTween>(duration, key, from, to);
}

bool CCActionTween::initWithDuration(float duration, const char* key, float from, float to) {
  // Must come before the assignment to m_strKey, since a std::string cannot be made from a null
  // pointer.
  if (key == nullptr) {
    ccSayOnceHere("CCActionTween: the key is null");
    return false;
  }
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_strKey = key;
  m_fFrom = from;
  m_fTo = to;
  return true;
}

CCObject* CCActionTween::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCActionTween> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
  return copy.object();
}

void CCActionTween::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  m_fDelta = m_fTo - m_fFrom;
}

void CCActionTween::update(float time) {
  // The target is a plain CCNode that need not implement the interface; the cast then gives null
  // and the update does nothing. From 10 to 20 at time 0.25, the value is 20 - 10 * 0.75 = 12.5.
  auto* delegate = dynamic_cast<CCActionTweenDelegate*>(m_pTarget.get());
  // Counted back from the end, so the last update lands exactly on to.
  if (delegate != nullptr) delegate->updateTweenValue(m_fTo - m_fDelta * (1.0f - time), m_strKey.c_str());
}

CCActionInterval* CCActionTween::reverse() {
  return CCActionTween::create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

}  // namespace cocos2d
