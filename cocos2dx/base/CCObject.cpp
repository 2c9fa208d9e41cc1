#include "cocos2dx/base/CCObject.h"

#include <atomic>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

namespace {
// Atomic because worker threads (the texture loader) construct objects too.
std::atomic<unsigned int> lastObjectId{0};
}  // namespace

CCObject* CCCopying::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  return nullptr;
}

CCObject::CCObject()
    : objectId(lastObjectId.fetch_add(1, std::memory_order_relaxed) + 1),
      luaId(0),
      referenceCount(1),
      autoreleaseCount(0) {}

CCObject::~CCObject() {
  // A pool never releases a dead object: its entries go before the memory does.
  if (autoreleaseCount != 0) {
    CCAutoreleasePoolStack::sharedPoolManager()->removeObject(this);
  }
  if (luaId != 0) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
      engine->forgetObject(this);
    }
  }
}

CCObject* CCObject::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  return nullptr;
}

bool CCObject::isEqual(const CCObject* pObject) { return this == pObject; }

void CCObject::acceptVisitor(CCDataVisitor& visitor) { visitor.visitObject(this); }

CCObject* CCObject::autorelease() {
  CCAutoreleasePoolStack::sharedPoolManager()->addObject(this);
  return this;
}

bool CCObject::isSingleReference() const { return referenceCount == 1; }

unsigned int CCObject::retainCount() const { return referenceCount; }

unsigned int CCObject::getAutoreleaseCount() const { return autoreleaseCount; }

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

}  // namespace cocos2d
