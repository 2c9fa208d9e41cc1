#pragma once

#include "cocos2dx/layer/CCLayer.h"

namespace cocos2d::ui {

class Widget;

// The layer that brings engine touches to widgets. While running it is a
// targeted, swallowing handler of the director's touch dispatcher (it never
// registers with the scene), so a touch it claims goes no further and one it
// refuses reaches other groups and then the scene's own dispatch. A new touch
// selects the deepest, topmost enabled touch-enabled widget under it.
class TouchGroup : public CCLayer {
 public:
  TouchGroup() = default;
  ~TouchGroup() override;

  static TouchGroup* create();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onEnterTransitionDidFinish() override;

  // The node's touch registration goes to the dispatcher instead of the scene.
  void registerWithScene() override;
  void unregisterFromScene() override;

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

  Widget* m_pRootWidget = nullptr;
  CCArray* m_pSelectedWidgets = nullptr;
};

}  // namespace cocos2d::ui
