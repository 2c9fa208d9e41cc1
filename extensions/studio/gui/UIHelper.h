#pragma once

namespace cocos2d::ui {

class Widget;

// Finds widgets in a widget tree. All walk the widget children, so nodes added
// with addNode are never found; each answers null for a null root or no match.
class UIHelper {
 public:
  // Depth first, the root before its children, children in list order.
  static Widget* seekWidgetByTag(Widget* root, int tag);
  // A name no widget under the root has is said once, with the name of one
  // that differs from it by little.
  static Widget* seekWidgetByName(Widget* root, const char* name);
  static Widget* seekActionWidgetByActionTag(Widget* root, int tag);
  // Direct children only: the first whose relative layout parameter carries the name.
  static Widget* seekWidgetByRelativeName(Widget* root, const char* name);

 private:
  static void sayNoWidgetNamed(Widget* root, const char* name);
};

}  // namespace cocos2d::ui
