#pragma once

#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/controls/CCControl.h"

namespace cocos2d::extension {

// A control event as the control's script listener is told it, named as
// scripts name it ("CCControlEventValueChanged").
ScriptListenerEvent controlScriptEvent(CCControl* control, CCControlEvent event);

// The control's class, and its tag when it has one.
std::string nameOfControl(CCControl* control);

class CCScrollView;

// A scroll or table view's class, and its tag, or without one its view's size
// and place: "CCTableView (60 x 40 at 0, 120)".
std::string nameOfView(CCScrollView* view);

}  // namespace cocos2d::extension
