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

struct Report {
  const char* className;
  std::array<double, 8> values;
};

Report reportOf(CCControl* control) {
  if (auto* slider = dynamic_cast<CCControlSlider*>(control))
    return {"CCControlSlider", {slider->getValue(), slider->getMinimumValue(), slider->getMaximumValue()}};
  if (auto* stepper = dynamic_cast<CCControlStepper*>(control))
    return {"CCControlStepper", {stepper->getValue(), stepper->getMinimumValue(), stepper->getMaximumValue()}};
  if (auto* knob = dynamic_cast<CCControlPotentiometer*>(control))
    return {"CCControlPotentiometer", {knob->getValue(), knob->getMinimumValue(), knob->getMaximumValue()}};
  if (auto* toggle = dynamic_cast<CCControlSwitch*>(control)) return {"CCControlSwitch", {toggle->isOn() ? 1.0 : 0.0}};
  if (auto* picker = dynamic_cast<CCControlColourPicker*>(control)) {
    const HSV hsv = picker->getHSV();
    return {"CCControlColourPicker", {hsv.h, hsv.s, hsv.v}};
  }
  if (auto* hue = dynamic_cast<CCControlHuePicker*>(control)) return {"CCControlHuePicker", {hue->getHue()}};
  if (auto* square = dynamic_cast<CCControlSaturationBrightnessPicker*>(control))
    return {"CCControlSaturationBrightnessPicker", {square->getSaturation(), square->getBrightness()}};
  if (dynamic_cast<CCEditBox*>(control) != nullptr) return {"CCEditBox", {}};
  if (dynamic_cast<CCControlButton*>(control) != nullptr) return {"CCControlButton", {}};
  return {"CCControl", {}};
}

}  // namespace

ScriptListenerEvent controlScriptEvent(CCControl* control, CCControlEvent event) {
  return {control->objectId, static_cast<int>(event), reportOf(control).values};
}

std::string nameOfControl(CCControl* control) {
  return ScriptListenerRun::nameOf(reportOf(control).className, control->getTag());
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
