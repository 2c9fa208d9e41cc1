#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d {

class CCArray;

// One script observer of a notification name.
class CCNotificationObserver : public CCObject {
 public:
  // Keeps its own copy of name; target is an identity only, not retained.
  CCNotificationObserver(CCObject* target, const char* name, CCObject* object);
  ~CCNotificationObserver() override;

  virtual CCObject* getTarget() const;
  virtual const char* getName() const;
  // Null for every observer the centre creates: then it sees every posted object.
  virtual CCObject* getObject() const;
  virtual int getHandler() const;
  // The observer owns the handler from then on: one it replaces, and its
  // own as it ends, is released.
  virtual void setHandler(int handler);

 private:
  CCObject* target;
  char* name;
  CCObject* object;
  ScriptHandler handler;
};

// Process-wide broadcast of named notifications to script observers.
class CCNotificationCenter : public CCObject {
 public:
  CCNotificationCenter();
  ~CCNotificationCenter() override;

  // Created on first call.
  static CCNotificationCenter* sharedNotificationCenter();
  // Releases the centre; the next sharedNotificationCenter makes a fresh one.
  static void purgeNotificationCenter();

  // The centre owns the handler: it is released, and nothing else done,
  // when the (target, name) pair is already registered or name is null.
  void registerScriptObserver(CCObject* target, int handler, const char* name);
  // Removes every observer of the (target, name) pair.
  void unregisterScriptObserver(CCObject* target, const char* name);
  // Removes the first observer of the (target, name) pair.
  void removeObserver(CCObject* target, const char* name);
  // Removes every observer of target; answers how many.
  int removeAllObservers(CCObject* target);

  // Every matching observer with a handler is handed to the script engine in
  // registration order. Handlers may register and unregister observers, or
  // purge the centre, while the post runs.
  void postNotification(const char* name);
  void postNotification(const char* name, CCObject* object);

  // The handler of the first observer of name; 0 for a null or empty name or
  // when none has it. While a post hands an observer of name to the script
  // engine, answers that observer's handler, so each observer's own handler runs.
  int getObserverHandlerByName(const char* name);

  bool hasObserver(CCObject* target, const char* name);

 private:
  CCArray* observers;
  // The observer a post is handing to the script engine, null outside posts.
  CCNotificationObserver* dispatchingObserver = nullptr;
};

}  // namespace cocos2d
