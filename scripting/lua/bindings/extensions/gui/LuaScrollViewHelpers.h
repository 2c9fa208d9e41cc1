/*
 * Checks that a view is initialised and then hands the script's call to the engine method of the
 * same name. The wrappers pass their view through ready, which tests the container and throws, so
 * the engine method runs only once that test has passed. The touch wrappers also filter out a nil
 * touch, and getContentSize pushes its own Lua value and answers a stack index instead of a C++
 * value. Nothing is stored here: the container in the view is the only state the check relies on.
 */
#pragma once

// Scroll and table views as scripts reach them. A view that a script made
// with new and has not initialised has no container, no touch list and no
// cell arrays yet: every function but the initialisers raises a Lua error
// naming itself instead of reaching them (the exception becomes the error in
// luaGuarded). Each helper is named after its Lua method.

#include <stdexcept>
#include <string>

#include <tolua++.h>

#include "extensions/controls/CCTableView.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d::lua_scroll_views {

using extension::CCScrollView;
using extension::CCTableView;
using extension::CCTableViewCell;

// Answers self, so a check and the call it guards fit in one expression, and keeps the static
// type, so the methods of CCTableView stay reachable after the check. self itself must not be
// null, because it is dereferenced first.
template <typename View>
View* ready(View* self, const char* function) {
  // The container stands for the whole initialisation; the touch list and the cell arrays are not
  // tested separately. The dynamic_cast looks at the real object, not at View: a bare table view
  // calling setZoomScale arrives as a CCScrollView, yet the message reads "'setZoomScale' needs an
  // initialised CCTableView: call initWithViewSize first".
  if (self->getContainer() == nullptr)
    throw std::logic_error(std::string("'") + function + "' needs an initialised " +
                           (dynamic_cast<CCTableView*>(self) ? "CCTableView" : "CCScrollView") +
                           ": call initWithViewSize first");
  return self;
}

// A caller that leaves out animated asks the engine for a move without animation.
inline void setContentOffset(CCScrollView* self, CCPoint offset, bool animated = false) {
  ready(self, "setContentOffset")->setContentOffset(offset, animated);
}
inline CCPoint getContentOffset(CCScrollView* self) { return ready(self, "getContentOffset")->getContentOffset(); }
inline void setContentOffsetInDuration(CCScrollView* self, CCPoint offset, float dt) {
  ready(self, "setContentOffsetInDuration")->setContentOffsetInDuration(offset, dt);
}
// Calls the engine's own one-argument overload instead of passing false to the other one, so the
// engine decides what a plain zoom does.
inline void setZoomScale(CCScrollView* self, float s) { ready(self, "setZoomScale")->setZoomScale(s); }
inline void setZoomScale(CCScrollView* self, float s, bool animated) {
  ready(self, "setZoomScale")->setZoomScale(s, animated);
}
inline float getZoomScale(CCScrollView* self) { return ready(self, "getZoomScale")->getZoomScale(); }
inline void setZoomScaleInDuration(CCScrollView* self, float s, float dt) {
  ready(self, "setZoomScaleInDuration")->setZoomScaleInDuration(s, dt);
}
inline CCPoint minContainerOffset(CCScrollView* self) {
  return ready(self, "minContainerOffset")->minContainerOffset();
}
inline CCPoint maxContainerOffset(CCScrollView* self) {
  return ready(self, "maxContainerOffset")->maxContainerOffset();
}
inline bool isNodeVisible(CCScrollView* self, CCNode* node) {
  return ready(self, "isNodeVisible")->isNodeVisible(node);
}
inline void pause(CCScrollView* self, CCObject* sender) { ready(self, "pause")->pause(sender); }
inline void resume(CCScrollView* self, CCObject* sender) { ready(self, "resume")->resume(sender); }
inline bool isDragging(CCScrollView* self) { return ready(self, "isDragging")->isDragging(); }
inline bool isTouchMoved(CCScrollView* self) { return ready(self, "isTouchMoved")->isTouchMoved(); }
inline bool isBounceable(CCScrollView* self) { return ready(self, "isBounceable")->isBounceable(); }
inline void setBounceable(CCScrollView* self, bool bounceable) {
  ready(self, "setBounceable")->setBounceable(bounceable);
}
inline void setFminScale(CCScrollView* self, float scale) { ready(self, "setFminScale")->setFminScale(scale); }
inline void setFmaxScale(CCScrollView* self, float scale) { ready(self, "setFmaxScale")->setFmaxScale(scale); }
inline CCSize getViewSize(CCScrollView* self) { return ready(self, "getViewSize")->getViewSize(); }
inline void setViewSize(CCScrollView* self, CCSize size) { ready(self, "setViewSize")->setViewSize(size); }
// Calls the getter that ready has just tested, so an uninitialised view gives the script an error
// and not a nil container.
inline CCNode* getContainer(CCScrollView* self) { return ready(self, "getContainer")->getContainer(); }
// The check looks at the container already in place, not at the new one. This can therefore
// replace a container but cannot supply the first one, which is left to the initialiser.
inline void setContainer(CCScrollView* self, CCNode* container) {
  ready(self, "setContainer")->setContainer(container);
}
inline int getDirection(CCScrollView* self) { return ready(self, "getDirection")->getDirection(); }
inline void setDirection(CCScrollView* self, int direction) { ready(self, "setDirection")->setDirection(direction); }
// A nil touch is no touch: the view is not told of it.
inline bool ccTouchBegan(CCScrollView* self, CCTouch* touch, CCEvent* event) {
  // The view is checked before the touch, so an uninitialised view raises its error even when the
  // touch is nil.
  CCScrollView* view = ready(self, "ccTouchBegan");
  // A nil touch answers false, the same answer as for a touch the view does not claim.
  return touch != nullptr && view->ccTouchBegan(touch, event);
}
inline void ccTouchMoved(CCScrollView* self, CCTouch* touch, CCEvent* event) {
  // Same order as in ccTouchBegan: the view's error comes first, and only then does a nil touch
  // end the call quietly.
  CCScrollView* view = ready(self, "ccTouchMoved");
  if (touch != nullptr) view->ccTouchMoved(touch, event);
}
inline void ccTouchEnded(CCScrollView* self, CCTouch* touch, CCEvent* event) {
  CCScrollView* view = ready(self, "ccTouchEnded");
  if (touch != nullptr) view->ccTouchEnded(touch, event);
}
inline void ccTouchCancelled(CCScrollView* self, CCTouch* touch, CCEvent* event) {
  CCScrollView* view = ready(self, "ccTouchCancelled");
  if (touch != nullptr) view->ccTouchCancelled(touch, event);
}
inline void setContentSize(CCScrollView* self, CCSize size) { ready(self, "setContentSize")->setContentSize(size); }
// Gives the address of the size inside the node, which is valid only while the node lives. It
// relies on getContentSize returning a reference, since the address of a temporary could not be
// taken. Its untyped result lets getContentSize pass it on as an accessor.
inline const void* contentSizeOf(CCNode* node) { return &node->getContentSize(); }
// A live view of the container's size: it keeps the container, not the
// scroll view, alive, so it stays readable after a new container replaces it.
inline lua_Object getContentSize(CCScrollView* self, lua_State* L) {
  CCNode* container = ready(self, "getContentSize")->getContainer();
  // The owner and the address must come from the same container: the size lies inside that node,
  // so keeping another object alive would not protect it.
  luaPushResultView(L, container, &container->getContentSize(), &contentSizeOf, "const CCSize");
  // The pushed value is on top of the stack, so the top is its index, and a lua_Object is such an
  // index.
  return lua_gettop(L);
}
inline void updateInset(CCScrollView* self) { ready(self, "updateInset")->updateInset(); }
inline bool isClippingToBounds(CCScrollView* self) { return ready(self, "isClippingToBounds")->isClippingToBounds(); }
inline void setClippingToBounds(CCScrollView* self, bool clipping) {
  ready(self, "setClippingToBounds")->setClippingToBounds(clipping);
}
// The three overloads stay separate so that the engine chooses the order and the tag whenever the
// script leaves them out.
inline void addChild(CCScrollView* self, CCNode* child) { ready(self, "addChild")->addChild(child); }
inline void addChild(CCScrollView* self, CCNode* child, int zOrder) {
  ready(self, "addChild")->addChild(child, zOrder);
}
inline void addChild(CCScrollView* self, CCNode* child, int zOrder, int tag) {
  ready(self, "addChild")->addChild(child, zOrder, tag);
}
inline void setTouchEnabled(CCScrollView* self, bool enabled) {
  ready(self, "setTouchEnabled")->setTouchEnabled(enabled);
}
inline void unregisterScriptHandler(CCScrollView* self, int kind) {
  ready(self, "unregisterScriptHandler")->unregisterScriptHandler(kind);
}
inline int getScriptHandler(CCScrollView* self, int kind) {
  return ready(self, "getScriptHandler")->getScriptHandler(kind);
}

// The script passes a plain number, and C++ does not turn an int into an enumeration by itself,
// hence the cast.
inline void setVerticalFillOrder(CCTableView* self, int order) {
  ready(self, "setVerticalFillOrder")->setVerticalFillOrder(extension::CCTableViewVerticalFillOrder(order));
}
// Turns the enumeration back into a plain number, so a script can compare it with what it gave to
// setVerticalFillOrder.
inline unsigned int getVerticalFillOrder(CCTableView* self) {
  return unsigned(ready(self, "getVerticalFillOrder")->getVerticalFillOrder());
}
inline void updateCellAtIndex(CCTableView* self, unsigned int idx) {
  ready(self, "updateCellAtIndex")->updateCellAtIndex(idx);
}
inline void insertCellAtIndex(CCTableView* self, unsigned int idx) {
  ready(self, "insertCellAtIndex")->insertCellAtIndex(idx);
}
inline void removeCellAtIndex(CCTableView* self, unsigned int idx) {
  ready(self, "removeCellAtIndex")->removeCellAtIndex(idx);
}
inline void reloadData(CCTableView* self) { ready(self, "reloadData")->reloadData(); }
inline CCTableViewCell* dequeueCell(CCTableView* self) { return ready(self, "dequeueCell")->dequeueCell(); }
inline CCTableViewCell* cellAtIndex(CCTableView* self, unsigned int idx) {
  return ready(self, "cellAtIndex")->cellAtIndex(idx);
}
// Only self, the table, is checked; the scroll view that reports the movement is passed on as
// given.
inline void scrollViewDidScroll(CCTableView* self, CCScrollView* view) {
  ready(self, "scrollViewDidScroll")->scrollViewDidScroll(view);
}
inline void scrollViewDidZoom(CCTableView* self, CCScrollView* view) {
  ready(self, "scrollViewDidZoom")->scrollViewDidZoom(view);
}
inline void _updateContentSize(CCTableView* self) { ready(self, "_updateContentSize")->_updateContentSize(); }
inline void unregisterAllScriptHandler(CCTableView* self) {
  ready(self, "unregisterAllScriptHandler")->unregisterAllScriptHandler();
}

}  // namespace cocos2d::lua_scroll_views
