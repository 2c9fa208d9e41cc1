/*
 * Keeps observers in one array in registration order and finds them by linear search on target
 * identity and name text. postNotification walks a copy of that array and calls the script engine
 * for each match, noting the current observer in dispatchingObserver. The engine is given only the
 * name and object, so getObserverHandlerByName uses that note to answer with the right handler.
 */
#include "cocos2dx/support/CCNotificationCenter.h"

#include <cstring>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

CCNotificationCenter* sharedCenter = nullptr;

// The caller owns the copy and must free it with delete[]. The extra byte carries the terminator;
// name must not be null.
char* copyOfName(const char* name) {
  const size_t length = std::strlen(name);
  char* copy = new char[length + 1];
  std::memcpy(copy, name, length + 1);
  return copy;
}

// The cast is unchecked: it relies on the array holding nothing but CCNotificationObserver
// objects.
CCNotificationObserver* observerAt(CCArray* observers, unsigned int index) {
  return static_cast<CCNotificationObserver*>(observers->objectAtIndex(index));
}

bool isObserverOf(const CCNotificationObserver* observer, CCObject* target, const char* name) {
  return observer->getTarget() == target && std::strcmp(observer->getName(), name) == 0;
}

}  // namespace

// A null name is stored as an empty one, so the strcmp calls on getName get a real string.
CCNotificationObserver::CCNotificationObserver(CCObject* target, const char* name, CCObject* object)
    : target(target), name(copyOfName(name != nullptr ? name : "")), object(object) {}

CCNotificationObserver::~CCNotificationObserver() { delete[] name; }

CCObject* CCNotificationObserver::getTarget() const { return target; }
const char* CCNotificationObserver::getName() const { return name; }
CCObject* CCNotificationObserver::getObject() const { return object; }
int CCNotificationObserver::getHandler() const { return handler.id(); }
void CCNotificationObserver::setHandler(int value) { handler.reset(value); }

CCNotificationCenter::CCNotificationCenter() : observers(new CCArray()) { observers->initWithCapacity(3); }

CCNotificationCenter::~CCNotificationCenter() { observers->release(); }

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
  if (sharedCenter == nullptr) {
    sharedCenter = new CCNotificationCenter();
    ccRegisterSharedPurge(purgeNotificationCenter);
  }
  return sharedCenter;
}

void CCNotificationCenter::purgeNotificationCenter() {
  CCNotificationCenter* center = sharedCenter;
  // Cleared before the release, so that code run by the centre's destruction does not get the
  // dying centre from sharedNotificationCenter.
  sharedCenter = nullptr;
  if (center != nullptr) center->release();
}

bool CCNotificationCenter::hasObserver(CCObject* target, const char* name) {
  if (name == nullptr) return false;
  const unsigned int count = observers->count();
  for (unsigned int i = 0; i < count; ++i) {
    if (isObserverOf(observerAt(observers, i), target, name)) return true;
  }
  return false;
}

void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name) {
  // Takes ownership before any check, so both early returns release the handler as this local
  // ends; handOver passes it to the observer otherwise.
  ScriptHandler given(handler);
  if (name == nullptr) {
    ccSayOnceHere("CCNotificationCenter: registerScriptObserver needs a notification name");
    return;
  }
  if (hasObserver(target, name)) return;
  CCNotificationObserver* observer = new CCNotificationObserver(target, name, nullptr);
  observer->setHandler(given.handOver());
  // Handed straight to the array rather than through a pool: observers may be
  // registered before the director pushes its first pool.
  observers->addObject(observer);
  // Gives up the reference from new, leaving the array as owner.
  observer->release();
}

void CCNotificationCenter::unregisterScriptObserver(CCObject* target, const char* name) {
  if (name == nullptr) return;
  // Walks backwards because a removal shifts later entries down: with matches at 1 and 2, a
  // forward walk would remove 1 and step over the other.
  for (unsigned int i = observers->count(); i > 0; --i) {
    if (isObserverOf(observerAt(observers, i - 1), target, name)) observers->removeObjectAtIndex(i - 1);
  }
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
  if (name == nullptr) return;
  const unsigned int count = observers->count();
  for (unsigned int i = 0; i < count; ++i) {
    if (isObserverOf(observerAt(observers, i), target, name)) {
      observers->removeObjectAtIndex(i);
      // Stops here because count is out of date once an entry is gone.
      return;
    }
  }
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
  int removed = 0;
  // Backwards for the same reason as in unregisterScriptObserver.
  for (unsigned int i = observers->count(); i > 0; --i) {
    if (observerAt(observers, i - 1)->getTarget() == target) {
      observers->removeObjectAtIndex(i - 1);
      ++removed;
    }
  }
  return removed;
}

void CCNotificationCenter::postNotification(const char* name) { postNotification(name, nullptr); }

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
  if (name == nullptr || observers->count() == 0) return;

  // Handlers may change the observers or purge the centre: walk a copy that
  // keeps its observers alive, and keep the centre alive until the walk ends.
  retain();
  // Observers registered during the post are not in the copy and wait for the next one; those
  // unregistered meanwhile are still reached.
  CCArray* snapshot = new CCArray();
  snapshot->initWithCapacity(observers->count());
  snapshot->addObjectsFromArray(observers);

  const unsigned int count = snapshot->count();
  for (unsigned int i = 0; i < count; ++i) {
    CCNotificationObserver* observer = observerAt(snapshot, i);
    if (observer == nullptr) break;
    if (std::strcmp(observer->getName(), name) != 0) continue;
    // Skips only when both objects are given and differ; a null on either side matches.
    if (observer->getObject() != object && observer->getObject() != nullptr && object != nullptr) continue;
    if (observer->getHandler() == 0) continue;
    // Looked up again for each observer, since an earlier handler may have changed the installed
    // engine.
    CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
    if (engine == nullptr) break;

    // A handler may post again. Restoring the outer observer afterwards keeps look-ups right for
    // the rest of the outer dispatch.
    CCNotificationObserver* outer = dispatchingObserver;
    dispatchingObserver = observer;
    engine->dispatchNotification(this, name, object);
    dispatchingObserver = outer;
  }

  snapshot->release();
  // May destroy this centre if a handler purged it, so no member may be used after it.
  release();
}

int CCNotificationCenter::getObserverHandlerByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  // Without this, two observers of one name would both resolve to the first one's handler.
  if (dispatchingObserver != nullptr && std::strcmp(dispatchingObserver->getName(), name) == 0) {
    return dispatchingObserver->getHandler();
  }
  const unsigned int count = observers->count();
  for (unsigned int i = 0; i < count; ++i) {
    CCNotificationObserver* observer = observerAt(observers, i);
    if (std::strcmp(observer->getName(), name) == 0) return observer->getHandler();
  }
  return 0;
}

}  // namespace cocos2d
