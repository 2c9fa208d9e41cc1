#pragma once

#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/controls/CCControl.h"

namespace cocos2d::extension {

// A control event as the control's script listener is told it: of the kind of
// the event, with the value the control reports (a slider's, stepper's or
// potentiometer's value, a switch's state, a picker's hue, saturation and
// brightness); a button reports none.
ScriptListenerEvent controlScriptEvent(CCControl* control, CCControlEvent event);

// The control's class, and its tag when it has one.
std::string nameOfControl(CCControl* control);

}  // namespace cocos2d::extension
