/*
 * Links each slot into its holder's list, counts the filled ones, and keeps one reference to the
 * object a slot points at.
 */
#include "cocos2dx/node/CCHeldPart.h"

#include "cocos2dx/base/ccWatchedContents.h"

namespace cocos2d {

CCHeldPartBase::CCHeldPartBase(CCObject* owner, CCPartHolder* holder, const char* what)
    : m_pOwner(owner), m_pHolder(holder), m_pWhat(what), m_pNext(holder->m_pFirstPart) {
  holder->m_pFirstPart = this;
}

CCHeldPartBase::~CCHeldPartBase() {
  for (CCHeldPartBase** link = &m_pHolder->m_pFirstPart; *link != nullptr; link = &(*link)->m_pNext) {
    if (*link == this) {
      *link = m_pNext;
      break;
    }
  }
  // The slot is emptied and the count lowered before the release, because the object's destructor
  // may run and must not find it still listed.
  CCObject* object = m_pObject;
  m_pObject = nullptr;
  if (object != nullptr) {
    ccContentsChange(m_pOwner);
    --m_pHolder->m_nHeldParts;
    object->release();
  }
}

bool CCHeldPartBase::take(CCObject* object, CCObject** previous, bool lookForLoop) {
  *previous = nullptr;
  if (object == m_pObject) return true;
  if (lookForLoop && object != nullptr && !ccMayHoldPart(m_pOwner, object, m_pWhat)) return false;
  ccContentsChange(m_pOwner);
  if (object != nullptr) object->retain();
  // Only filling an empty slot or emptying a filled one moves the count; swapping objects leaves
  // it alone.
  if (m_pObject == nullptr) ++m_pHolder->m_nHeldParts;
  if (object == nullptr) --m_pHolder->m_nHeldParts;
  *previous = m_pObject;
  m_pObject = object;
  return true;
}

void CCHeldPartBase::release(CCObject* previous) {
  if (previous != nullptr) previous->release();
}

}  // namespace cocos2d
