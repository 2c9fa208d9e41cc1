/*
 * Searches a widget tree by tag, action tag or name through one shared depth-first walk that takes
 * the test as a parameter. A search by name that fails also collects the names in the tree, to
 * suggest a near one in the log. The search by relative name does not use that walk and looks at
 * direct children alone.
 */
#include "extensions/studio/gui/UIHelper.h"

#include <cstring>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

namespace {

// Stops at the first match, so of two widgets with the same tag the one met earlier wins. An entry
// that is no widget becomes null in the cast, and the null check at the top skips it.
template <typename Matches>
Widget* seekDepthFirst(Widget* root, const Matches& matches) {
  if (root == nullptr) return nullptr;
  if (matches(root)) return root;
  CCArray* children = root->getChildren();
  for (unsigned int i = 0; i < children->count(); ++i) {
    if (Widget* found = seekDepthFirst(dynamic_cast<Widget*>(Widget::childInArray(children, i)), matches)) return found;
  }
  return nullptr;
}

}  // namespace

Widget* UIHelper::seekWidgetByTag(Widget* root, int tag) {
  return seekDepthFirst(root, [tag](Widget* widget) { return widget->getTag() == tag; });
}

Widget* UIHelper::seekWidgetByName(Widget* root, const char* name) {
  // Checked before the walk: strcmp cannot take a null name, and the report of a miss needs a
  // root.
  if (name == nullptr || root == nullptr) return nullptr;
  Widget* found = seekDepthFirst(root, [name](Widget* widget) { return std::strcmp(widget->getName(), name) == 0; });
  if (found == nullptr) sayNoWidgetNamed(root, name);
  return found;
}

// The nil a missing name gives fails lines later, with no name in the error.
// A game may also look up a name that is absent at times, so a name is said
// once, whatever root and line ask for it.
void UIHelper::sayNoWidgetNamed(Widget* root, const char* name) {
  ccSayOnceAt("no widget named", name, [&] {
    std::vector<std::string> names;
    seekDepthFirst(root, [&names](Widget* widget) {
      names.emplace_back(widget->getName());
      // Matches nothing on purpose, so the walk goes through the whole tree and gathers every
      // name.
      return false;
    });
    const std::string meant = ccNameMeant(name, names);
    return "seekWidgetByName: no widget under " + ccNameOf(root) + " is named " + ccQuoted(name) +
           (meant.empty() ? "" : " (did you mean " + ccQuoted(meant) + "?)") + "; it answers nil";
  });
}

Widget* UIHelper::seekActionWidgetByActionTag(Widget* root, int tag) {
  return seekDepthFirst(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

Widget* UIHelper::seekWidgetByRelativeName(Widget* root, const char* name) {
  if (root == nullptr || name == nullptr) return nullptr;
  CCArray* children = root->getChildren();
  for (unsigned int i = 0; i < children->count(); ++i) {
    Widget* child = dynamic_cast<Widget*>(Widget::childInArray(children, i));
    if (child == nullptr) continue;
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
    // A child without a relative layout parameter is passed over.
    if (parameter != nullptr && std::strcmp(parameter->getRelativeName(), name) == 0) return child;
  }
  return nullptr;
}

}  // namespace cocos2d::ui
