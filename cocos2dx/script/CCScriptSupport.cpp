#include "cocos2dx/script/CCScriptSupport.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/script/ScriptIds.h"

namespace cocos2d {

namespace {

// Shared by all dispatchers, so a listener id names one listener while its
// record lives. Never freed: nodes may die during process exit.
ScriptIdCounter& listenerIds() {
  static auto* counter = new ScriptIdCounter();
  return *counter;
}

}  // namespace

CCScriptEngineHolder* CCScriptEngineHolder::sharedManager() {
  // Never freed: object destructors may reach the engine during process exit.
  static CCScriptEngineHolder* holder = new CCScriptEngineHolder();
  return holder;
}

CCScriptEngineProtocol* CCScriptEngineHolder::installedEngine() { return sharedManager()->m_pScriptEngine; }

void CCScriptEngineHolder::setScriptEngine(CCScriptEngineProtocol* engine) {
  // Destroying the engine that is about to be installed again would leave a
  // dangling pointer in the holder.
  if (engine == m_pScriptEngine) return;
  // The holder stops naming the old engine before its destructor runs, so
  // objects that die inside that destructor never call into a half-destroyed engine.
  CCScriptEngineProtocol* previous = m_pScriptEngine;
  m_pScriptEngine = engine;
  m_engineThread = std::this_thread::get_id();
  delete previous;
}

std::string CCScriptEngineHolder::scriptCallPlace() const {
  if (std::this_thread::get_id() != m_engineThread || m_pScriptEngine == nullptr) return std::string();
  return m_pScriptEngine->scriptCallPlace();
}

CCScriptHandlePair* CCScriptHandlePair::create(int listenerId, int event, int listener, int tag) {
  CCScriptHandlePair* pair = new CCScriptHandlePair(listenerId, event, listener, tag);
  pair->autorelease();
  return pair;
}

CCScriptHandlePair::~CCScriptHandlePair() { listenerIds().forget(listenerId); }

void CCScriptListenerList::endWalk() {
  if (--m_nWalks == 0 && m_nRemovedWaiting > 0) dropRemovedRecords();
}

void CCScriptListenerList::dropRemovedRecords() {
  // The list is whole again before any record goes, whatever its release reaches.
  ccObjectArray* records = data;
  const unsigned int count = records->count;
  unsigned int kept = 0;
  for (unsigned int i = 0; i < count; ++i) {
    CCObject* record = records->items[i];
    if (!static_cast<CCScriptHandlePair*>(record)->removed) {
      records->items[i] = records->items[kept];
      records->items[kept++] = record;
    }
  }
  records->count = kept;
  m_nRemovedWaiting = 0;
  for (unsigned int i = kept; i < count; ++i) {
    records->items[i]->release();
    records->items[i] = nullptr;
  }
}

CCScriptListenerWalk::CCScriptListenerWalk(CCScriptEventDispatcher* object)
    : m_pListeners(object != nullptr ? object->getAllScriptEventListeners() : nullptr) {
  if (m_pListeners != nullptr) {
    m_pListeners->retain();
    m_pListeners->beginWalk();
    m_nIndex = m_pListeners->count();
  }
}

CCScriptListenerWalk::~CCScriptListenerWalk() {
  if (m_pListeners != nullptr) {
    m_pListeners->endWalk();
    m_pListeners->release();
  }
}

CCScriptHandlePair* CCScriptListenerWalk::next(int event) {
  while (m_pListeners != nullptr && m_nIndex > 0) {
    --m_nIndex;
    if (m_nIndex >= m_pListeners->count()) continue;
    auto* pair = static_cast<CCScriptHandlePair*>(m_pListeners->objectAtIndex(m_nIndex));
    if (pair != nullptr && pair->event == event && !pair->removed) return pair;
  }
  return nullptr;
}

CCScriptEventDispatcher::~CCScriptEventDispatcher() {
  if (scriptEventListeners != nullptr) {
    removeAllScriptEventListeners();
    scriptEventListeners->release();
    scriptEventListeners = nullptr;
  }
}

int CCScriptEventDispatcher::addScriptEventListener(int event, int listener, int tag) {
  if (scriptEventListeners == nullptr) {
    scriptEventListeners = new CCScriptListenerList();
    scriptEventListeners->initWithCapacity(10);
  }
  const int listenerId = listenerIds().take();
  // Made and handed over without an autorelease pool, so that listeners can
  // be added before the director pushes its first pool.
  CCScriptHandlePair* pair = new CCScriptHandlePair(listenerId, event, listener, tag);
  scriptEventListeners->addObject(pair);
  pair->release();
  return listenerId;
}

void CCScriptEventDispatcher::startListenerIdsAfter(int last) { listenerIds().startAfter(last); }

bool CCScriptEventDispatcher::hasScriptEventListener(int event) const {
  if (scriptEventListeners == nullptr) return false;
  for (unsigned int i = 0; i < scriptEventListeners->count(); ++i) {
    auto* pair = static_cast<CCScriptHandlePair*>(scriptEventListeners->objectAtIndex(i));
    if (pair->event == event && !pair->removed) return true;
  }
  return false;
}

template <typename Predicate>
void CCScriptEventDispatcher::removeListenersWhere(Predicate matches, bool firstOnly) {
  if (scriptEventListeners == nullptr) return;
  // A walk of its own keeps the records in place while handlers are
  // released, and takes the removed ones out as it ends, unless an outer walk reads them.
  CCScriptListenerList* listeners = scriptEventListeners;
  const CCScriptListenerWalk held(this);
  const unsigned int count = listeners->count();
  for (unsigned int i = 0; i < count; ++i) {
    auto* pair = static_cast<CCScriptHandlePair*>(listeners->objectAtIndex(i));
    if (pair->removed || !matches(*pair)) continue;
    pair->removed = true;
    ++listeners->m_nRemovedWaiting;
    // Its listener goes at once; the record may stay while walks read it.
    pair->listener.reset();
    if (firstOnly) return;
  }
}

void CCScriptEventDispatcher::removeScriptEventListener(int listenerId) {
  removeListenersWhere([listenerId](const CCScriptHandlePair& pair) { return pair.listenerId == listenerId; }, true);
}

void CCScriptEventDispatcher::removeScriptEventListenersByEvent(int event) {
  removeListenersWhere([event](const CCScriptHandlePair& pair) { return pair.event == event; }, false);
}

void CCScriptEventDispatcher::removeScriptEventListenersByTag(int tag) {
  removeListenersWhere([tag](const CCScriptHandlePair& pair) { return pair.tag == tag; }, false);
}

void CCScriptEventDispatcher::removeAllScriptEventListeners() {
  removeListenersWhere([](const CCScriptHandlePair&) { return true; }, false);
}

}  // namespace cocos2d
