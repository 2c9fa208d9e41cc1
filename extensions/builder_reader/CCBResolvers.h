#pragma once

// What applications may implement to receive outlets, custom properties,
// callbacks and finished nodes of a scene file; nothing in the engine does.

#include "cocos2dx/base/CCObject.h"
#include "extensions/controls/CCInvocation.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::extension {

class CCBValue;
class CCNodeLoader;

class CCBMemberVariableAssigner {
 public:
  virtual ~CCBMemberVariableAssigner() = default;
  // True when the node was assigned.
  virtual bool assignMemberVariable(CCObject* target, const char* memberVariableName, CCNode* node) = 0;
  virtual bool assignCustomProperty(CCObject* target, const char* memberVariableName, CCBValue* value) {
    (void)target;
    (void)memberVariableName;
    (void)value;
    return false;
  }
};

// Each answers a member function of the target, or null.
class CCBSelectorResolver {
 public:
  virtual ~CCBSelectorResolver() = default;
  virtual SEL_MenuHandler resolveMenuItemSelector(CCObject* target, const char* selectorName) = 0;
  virtual SEL_CallFuncN resolveCallFuncSelector(CCObject* target, const char* selectorName) {
    (void)target;
    (void)selectorName;
    return nullptr;
  }
  virtual SEL_CCControlHandler resolveControlSelector(CCObject* target, const char* selectorName) = 0;
};

class CCNodeLoaderListener {
 public:
  virtual ~CCNodeLoaderListener() = default;
  // The node and all its children are complete.
  virtual void nodeLoaded(CCNode* node, CCNodeLoader* nodeLoader) = 0;
};

}  // namespace cocos2d::extension
