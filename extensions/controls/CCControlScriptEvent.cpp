#include "extensions/controls/CCControlScriptEvent.h"

#include <cstdio>

#include "extensions/controls/CCControlColourPicker.h"
#include "extensions/controls/CCControlHuePicker.h"
#include "extensions/controls/CCControlPotentiometer.h"
#include "extensions/controls/CCControlSaturationBrightnessPicker.h"
#include "extensions/controls/CCControlSlider.h"
#include "extensions/controls/CCControlStepper.h"
#include "extensions/controls/CCControlSwitch.h"
#include "extensions/controls/CCEditBox.h"
#include "extensions/controls/CCTableView.h"

namespace cocos2d::extension {

namespace {

const char* classNameOf(CCControl* control) {
  if (dynamic_cast<CCControlSlider*>(control) != nullptr) return "CCControlSlider";
  if (dynamic_cast<CCControlStepper*>(control) != nullptr) return "CCControlStepper";
  if (dynamic_cast<CCControlPotentiometer*>(control) != nullptr) return "CCControlPotentiometer";
  if (dynamic_cast<CCControlSwitch*>(control) != nullptr) return "CCControlSwitch";
  if (dynamic_cast<CCControlColourPicker*>(control) != nullptr) return "CCControlColourPicker";
  if (dynamic_cast<CCControlHuePicker*>(control) != nullptr) return "CCControlHuePicker";
  if (dynamic_cast<CCControlSaturationBrightnessPicker*>(control) != nullptr)
    return "CCControlSaturationBrightnessPicker";
  if (dynamic_cast<CCEditBox*>(control) != nullptr) return "CCEditBox";
  if (dynamic_cast<CCControlButton*>(control) != nullptr) return "CCControlButton";
  return "CCControl";
}

const char* nameOfEvent(CCControlEvent event) {
  static const char* const kNames[] = {
      "CCControlEventTouchDown",      "CCControlEventTouchDragInside", "CCControlEventTouchDragOutside",
      "CCControlEventTouchDragEnter", "CCControlEventTouchDragExit",   "CCControlEventTouchUpInside",
      "CCControlEventTouchUpOutside", "CCControlEventTouchCancel",     "CCControlEventValueChanged"};
  for (int i = 0; i < kControlEventTotalNumber; ++i)
    if (event == (1u << i)) return kNames[i];
  return "control event";
}

}  // namespace

ScriptListenerEvent controlScriptEvent(CCControl* control, CCControlEvent event) {
  return {control->objectId, nameOfEvent(event)};
}

std::string nameOfControl(CCControl* control) {
  return ScriptListenerRun::nameOf(classNameOf(control), control->getTag());
}

std::string nameOfView(CCScrollView* view) {
  const CCSize size = view->getViewSize();
  const CCPoint place = view->getPosition();
  char untagged[128];
  std::snprintf(untagged, sizeof untagged, "%g x %g at %g, %g", static_cast<double>(size.width),
                static_cast<double>(size.height), static_cast<double>(place.x), static_cast<double>(place.y));
  return ScriptListenerRun::nameOf(dynamic_cast<CCTableView*>(view) != nullptr ? "CCTableView" : "CCScrollView",
                                   view->getTag(), untagged);
}

}  // namespace cocos2d::extension
