#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCNode;

// A named object attached to one node that receives the node's per-frame updates.
class CCComponent : public CCObject {
 public:
  CCComponent();
  ~CCComponent() override;

  // Autoreleased; detached, unnamed and enabled.
  static CCComponent* create();

  virtual bool init();
  // Called by the container when the component is added and removed, not
  // on the owner's own enter and exit.
  virtual void onEnter();
  virtual void onExit();
  // Receives the owner's time step while attached; the base does nothing.
  void update(float dt) override;
  // r is a reader's data value; the base accepts anything.
  virtual bool serialize(void* r);
  virtual bool isEnabled() const;
  virtual void setEnabled(bool enabled);

  const char* getName() const;
  void setName(const char* name);

  CCNode* getOwner() const;
  // Not retained: only the node whose components hold this one tells it when
  // it goes, so setOwner takes null or that node and refuses any other with a
  // log line. The container attaches and detaches through attachTo.
  void setOwner(CCNode* owner);

 protected:
  friend class CCComponentContainer;
  void attachTo(CCNode* owner) { m_pOwner = owner; }

  CCNode* m_pOwner = nullptr;
  std::string m_strName;
  bool m_bEnabled = true;
};

}  // namespace cocos2d
