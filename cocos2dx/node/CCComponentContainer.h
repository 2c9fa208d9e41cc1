#pragma once

#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"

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

  // Null for a null or unknown name, or when the object stored there is not a component.
  virtual CCComponent* get(const char* name) const;
  // False, changing nothing, when the name is taken or the component holds
  // the owner (a line says so).
  virtual bool add(CCComponent* component);
  virtual bool remove(const char* name);
  // True whenever the container has held components, found or not.
  virtual bool remove(CCComponent* component);
  // Also unschedules the owner's update.
  virtual void removeAll();
  // Updates every component, enabled or not, in the order they were added.
  virtual void visit(float dt);

  bool isEmpty() const;

 private:
  void detach(CCComponent* component, bool removeEntry);

  // String keys; null until the first add. One of the owner's parts.
  CCHeldPart<CCDictionary> m_pComponents;
  CCNode* m_pOwner = nullptr;  // not retained
  // Reused by visit, so a frame allocates nothing once it has grown.
  std::vector<CCComponent*> m_visiting;
  bool m_bVisiting = false;
};

}  // namespace cocos2d
