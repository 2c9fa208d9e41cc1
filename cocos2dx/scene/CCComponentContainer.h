#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCComponent;
class CCDictionary;
class CCNode;

// The components of one node, by name. The node owns it and empties it with
// removeAll before deleting it.
class CCComponentContainer {
 public:
  explicit CCComponentContainer(CCNode* owner);
  virtual ~CCComponentContainer();
  CCComponentContainer(const CCComponentContainer&) = delete;
  CCComponentContainer& operator=(const CCComponentContainer&) = delete;

  // Null for a null or unknown name.
  virtual CCComponent* get(const char* name) const;
  // False, changing nothing, when the name is taken.
  virtual bool add(CCComponent* component);
  virtual bool remove(const char* name);
  // True whenever the container has held components, found or not.
  virtual bool remove(CCComponent* component);
  // Also unschedules the owner's update.
  virtual void removeAll();
  virtual void visit(float dt);

  bool isEmpty() const;

 private:
  void detach(CCComponent* component);

  CCDictionary* m_pComponents = nullptr;  // string keys; null until the first add
  CCNode* m_pOwner = nullptr;             // not retained
};

}  // namespace cocos2d
