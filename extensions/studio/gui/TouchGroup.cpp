/*
 * Hands a layer's touches to the widgets in the tree below its root widget. init makes the
 * selection list and then the root. A touch that begins is searched for through the tree, and the
 * widget it hits goes into the list; moves, the end and a cancel go straight to what the list
 * holds, with no second search. The end and the cancel empty the list, which leaves it ready for
 * the next touch.
 */
#include "extensions/studio/gui/TouchGroup.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/RetainedSnapshot.h"
#include "extensions/studio/gui/UIHelper.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

TouchGroup::~TouchGroup() {
  if (m_pSelectedWidgets != nullptr) m_pSelectedWidgets->removeAllObjects();
}

TouchGroup* TouchGroup::create() {
  TouchGroup* group = new TouchGroup();
  if (group->init()) {
    group->autorelease();
    return group;
  }
  delete group;
  return nullptr;
}

bool TouchGroup::init() {
  if (!CCLayer::init()) return false;
  // A second init keeps what the first made rather than dropping it.
  if (m_pSelectedWidgets == nullptr) m_pSelectedWidgets.hold(CCArray::create());
  // Made after the selection list, so a root widget implies a list: ccTouchBegan checks only for
  // the root.
  if (m_pRootWidget == nullptr) {
    m_pRootWidget.hold(Widget::create());
    addChild(m_pRootWidget);
  }
  return true;
}

void TouchGroup::onEnter() {
  // Set on each entry, as onExit turns touches off: a group disabled before it enters is enabled
  // again here.
  setTouchMode(kCCTouchesOneByOne);
  setTouchEnabled(true);
  CCLayer::onEnter();
}

void TouchGroup::onExit() {
  setTouchEnabled(false);
  CCLayer::onExit();
}

void TouchGroup::onEnterTransitionDidFinish() { CCLayer::onEnterTransitionDidFinish(); }

bool TouchGroup::isTouchSwallowEnabled() const { return CCLayer::isTouchSwallowEnabled() && m_bWidgetTookTouch; }

// A group made with new has no root widget until init runs: what needs one
// logs a line and does nothing.
bool TouchGroup::hasRootWidget(const char* operation) const {
  if (m_pRootWidget != nullptr) return true;
  ccSayOnceOf(this, "%s: not initialised (no root widget)", operation);
  return false;
}

void TouchGroup::addWidget(Widget* widget) {
  if (hasRootWidget("addWidget")) m_pRootWidget->addChild(widget);
}

void TouchGroup::removeWidget(Widget* widget) {
  if (hasRootWidget("removeWidget")) m_pRootWidget->removeChild(widget, true);
}

void TouchGroup::clear() {
  if (hasRootWidget("clear")) m_pRootWidget->removeAllChildren();
}

// The root widget itself is searched too. Without a root this answers null and, unlike addWidget,
// logs nothing.
Widget* TouchGroup::getWidgetByTag(int tag) {
  return m_pRootWidget != nullptr ? UIHelper::seekWidgetByTag(m_pRootWidget, tag) : nullptr;
}

Widget* TouchGroup::getWidgetByName(const char* name) {
  return m_pRootWidget != nullptr ? UIHelper::seekWidgetByName(m_pRootWidget, name) : nullptr;
}

// Goes from the last child to the first, and through a widget's children before the widget itself.
// The first true ends the walk: with children A and B in that order and B hit, neither A nor the
// parent is offered the touch.
bool TouchGroup::checkTouchEvent(Widget* root, CCTouch* touch, CCEvent* event) {
  CCArray* children = root->getChildren();
  for (unsigned int i = children->count(); i > 0; --i) {
    Widget* child = dynamic_cast<Widget*>(Widget::childInArray(children, i - 1));
    if (child != nullptr && checkTouchEvent(child, touch, event)) return true;
  }
  // A listener may remove the widget from the tree while it begins.
  root->retain();
  const bool claimed = root->onTouchBegan(touch, event);
  const bool hit = root->isHit();
  if (hit) m_pSelectedWidgets->addObject(root);
  root->release();
  // A widget may claim the touch without being hit. That ends the search but adds nothing to the
  // selection, which is what ccTouchBegan counts.
  return hit || claimed;
}

bool TouchGroup::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  // Reset ahead of the root check, so the early return leaves no result from an earlier touch.
  m_bWidgetTookTouch = false;
  if (!hasRootWidget("ccTouchBegan")) return false;
  checkTouchEvent(m_pRootWidget, touch, event);
  m_bWidgetTookTouch = m_pSelectedWidgets->count() > 0;
  return m_bWidgetTookTouch;
}

void TouchGroup::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  if (m_pSelectedWidgets == nullptr) return;
  // A widget's handler may change the selection: walk a snapshot.
  RetainedSnapshot<Widget> selected(m_pSelectedWidgets);
  for (Widget* widget : selected) widget->onTouchMoved(touch, event);
}

void TouchGroup::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  if (m_pSelectedWidgets == nullptr) return;
  while (m_pSelectedWidgets->count() > 0) {
    Widget* widget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
    // Held, then taken off the list before its handler runs: the list may own the last reference,
    // and a handler that changes the selection no longer meets this widget in it.
    widget->retain();
    m_pSelectedWidgets->removeObjectAtIndex(0);
    widget->onTouchEnded(touch, event);
    widget->release();
  }
}

void TouchGroup::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  if (m_pSelectedWidgets == nullptr) return;
  while (m_pSelectedWidgets->count() > 0) {
    Widget* widget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
    widget->retain();
    m_pSelectedWidgets->removeObjectAtIndex(0);
    widget->onTouchCancelled(touch, event);
    widget->release();
  }
}

}  // namespace cocos2d::ui
