#pragma once

#include <cstdint>

#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d {

// An action that does all its work in one update(1); duration 0.
class CCActionInstant : public CCFiniteTimeAction {
 public:
  CCActionInstant() = default;
  ~CCActionInstant() override = default;

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  bool isDone() override;
  void step(float dt) override;
  void update(float time) override;
  // An autoreleased copy of itself.
  CCFiniteTimeAction* reverse() override;
};

class CCShow : public CCActionInstant {
 public:
  static CCShow* create();
  void update(float time) override;
  CCFiniteTimeAction* reverse() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

class CCHide : public CCActionInstant {
 public:
  static CCHide* create();
  void update(float time) override;
  CCFiniteTimeAction* reverse() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

class CCToggleVisibility : public CCActionInstant {
 public:
  static CCToggleVisibility* create();
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

class CCRemoveSelf : public CCActionInstant {
 public:
  static CCRemoveSelf* create(bool isNeedCleanUp = true);
  bool init(bool isNeedCleanUp);
  void update(float time) override;
  CCFiniteTimeAction* reverse() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

 protected:
  bool m_bIsNeedCleanUp = true;
};

// Needs a CCSprite target; other nodes are left as they are.
class CCFlipX : public CCActionInstant {
 public:
  static CCFlipX* create(bool x);
  bool initWithFlipX(bool x);
  void update(float time) override;
  CCFiniteTimeAction* reverse() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

 protected:
  bool m_bFlipX = false;
};

// Needs a CCSprite target; other nodes are left as they are.
class CCFlipY : public CCActionInstant {
 public:
  static CCFlipY* create(bool y);
  bool initWithFlipY(bool y);
  void update(float time) override;
  CCFiniteTimeAction* reverse() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

 protected:
  bool m_bFlipY = false;
};

class CCPlace : public CCActionInstant {
 public:
  static CCPlace* create(const CCPoint& pos);
  bool initWithPosition(const CCPoint& pos);
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

 protected:
  CCPoint m_tPosition;
};

// Calls a member function of a native object, a script function by handler
// id, or both. The action owns its handler id: copies duplicate it, and it
// goes with the action.
class CCCallFunc : public CCActionInstant {
 public:
  CCCallFunc() = default;
  ~CCCallFunc() override;

  static CCCallFunc* create(CCObject* pSelectorTarget, SEL_CallFunc selector);
  static CCCallFunc* create(int nHandler);

  virtual bool initWithTarget(CCObject* pSelectorTarget);
  virtual void execute();

  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

  CCObject* getTargetCallback() { return m_pSelectorTarget; }
  void setTargetCallback(CCObject* pSel);
  int getScriptHandler() const { return m_nScriptHandler.id(); }

 protected:
  CCObject* m_pSelectorTarget = nullptr;
  ScriptHandler m_nScriptHandler;
  SEL_CallFunc m_pCallFunc = nullptr;
  SEL_CallFuncN m_pCallFuncN = nullptr;
};

// As CCCallFunc, but the selector and the script function get the action's target.
class CCCallFuncN : public CCCallFunc, public TypeInfo {
 public:
  static CCCallFuncN* create(CCObject* pSelectorTarget, SEL_CallFuncN selector);
  static CCCallFuncN* create(int nHandler);

  // Identifies itself with the type id of CCCallFunc, as scripts expect.
  uint32_t getClassTypeInfo() override;
  virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector);
  using CCCallFunc::initWithTarget;

  void execute() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

}  // namespace cocos2d
