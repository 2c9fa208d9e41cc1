#include "cocos2dx/base/CCObject.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

namespace {
// Atomic because worker threads (the texture loader) construct objects too.
std::atomic<uint64_t> lastObjectId{0};

// While a destruction runs on this thread: the objects whose last reference
// went meanwhile, the next to be destroyed last. The list lives on the stack
// of the outermost destruction.
thread_local std::vector<CCObject*>* t_waiting = nullptr;

void forgetByScripts(CCObject* object) {
  if (object->luaId == 0) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) engine->forgetObject(object);
  // Forgotten: the destructor has nothing to forget, unless a push registers the object again.
  object->luaId = 0;
}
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
  forgetByScripts(this);
  ccForgetSaidOfObject(objectId);
}

void CCObject::destroyReleased() {
  forgetByScripts(this);
  if (t_waiting != nullptr) {
    t_waiting->push_back(this);
    return;
  }
  std::vector<CCObject*> waiting;
  t_waiting = &waiting;
  CCObject* next = this;
  for (;;) {
    const std::size_t mark = waiting.size();
    delete next;
    // What this destruction let go of goes next, the first let go of first.
    std::reverse(waiting.begin() + static_cast<std::ptrdiff_t>(mark), waiting.end());
    if (waiting.empty()) break;
    next = waiting.back();
    waiting.pop_back();
  }
  t_waiting = nullptr;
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

void CCObject::setNextObjectIdForTesting(uint64_t next) { lastObjectId.store(next - 1, std::memory_order_relaxed); }

}  // namespace cocos2d
