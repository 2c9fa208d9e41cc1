#pragma once

#include "cocos2dx/layer/CCLayer.h"

namespace cocos2d::ui {

class Widget;

// The layer that brings engine touches to widgets. While running it is a
// touch-enabled node of its scene, one by one, offered each new touch in its
// place in the drawing order like any other: a swallowing node drawn above it
// keeps the touch from its widgets. A new touch selects the deepest, topmost
// enabled touch-enabled widget under it; the group swallows (when its swallow
// flag is on) only a touch a widget took, so one on empty space goes on to
// the nodes drawn below it.
class TouchGroup : public CCLayer {
 public:
  TouchGroup() = default;
  ~TouchGroup() override;

  static TouchGroup* create();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onEnterTransitionDidFinish() override;

  // The swallow flag as set, and only while the last touch begun was taken
  // by a widget: the scene reads it right after ccTouchBegan.
  bool isTouchSwallowEnabled() const override;

  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

  virtual void clear();

  void addWidget(Widget* widget);
  void removeWidget(Widget* widget);
  Widget* getRootWidget() const { return m_pRootWidget; }
  Widget* getWidgetByTag(int tag);
  Widget* getWidgetByName(const char* name);

 protected:
  bool hasRootWidget(const char* operation) const;
  bool checkTouchEvent(Widget* root, CCTouch* touch, CCEvent* event);

  CCHeldPart<Widget> m_pRootWidget{this, "root widget"};
  CCHeldPart<CCArray> m_pSelectedWidgets{this, "selected widgets"};
  bool m_bWidgetTookTouch = true;
};

}  // namespace cocos2d::ui
