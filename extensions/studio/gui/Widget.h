#pragma once

#include <string>

#include "cocos2dx/node/CCNode.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
}  // namespace cocos2d

namespace cocos2d::ui {

class LayoutParameter;

enum BrightStyle : int { BRIGHT_NONE = -1, BRIGHT_NORMAL = 0, BRIGHT_HIGHLIGHT = 1 };

enum WidgetType : int { WidgetTypeWidget = 0, WidgetTypeContainer = 1 };

enum TextureResType : int { UI_TEX_TYPE_LOCAL = 0, UI_TEX_TYPE_PLIST = 1 };

enum TouchEventType : int {
  TOUCH_EVENT_BEGAN = 0,
  TOUCH_EVENT_MOVED = 1,
  TOUCH_EVENT_ENDED = 2,
  TOUCH_EVENT_CANCELED = 3
};

enum SizeType : int { SIZE_ABSOLUTE = 0, SIZE_PERCENT = 1 };

enum PositionType : int { POSITION_ABSOLUTE = 0, POSITION_PERCENT = 1 };

typedef void (CCObject::*SEL_TouchEvent)(CCObject*, TouchEventType);
#define toucheventselector(_SELECTOR) (cocos2d::ui::SEL_TouchEvent)(&_SELECTOR)

// The base of every studio interface element. Its size is its own, apart from
// the node's content size, and follows absolute or percent rules against the
// parent. Widget children live in a list of their own; nodes added with addNode
// are drawn but never reached through the child accessors. Touches come from a
// TouchGroup, never from the dispatcher or the scene.
class Widget : public CCNode {
 public:
  Widget();
  ~Widget() override;

  // Autoreleased; null when init fails.
  static Widget* create();

  bool init() override;

  void setPosition(const CCPoint& position) override;
  using CCNode::setPosition;
  // The widget's size: the box around the position is anchored by it.
  const CCSize& getContentSize() const override;

  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  CCNode* getChildByTag(int tag) override;
  // The widget children only.
  CCArray* getChildren() override;
  unsigned int getChildrenCount() const override;
  void removeFromParent() override;
  void removeFromParentAndCleanup(bool cleanup) override;
  void removeChildByTag(int tag) override;
  void removeChildByTag(int tag, bool cleanup) override;
  void sortAllChildren() override;
  void onEnter() override;
  void onExit() override;
  // A disabled widget draws nothing, children included.
  void visit() override;
  void setColor(const ccColor3B& color) override;
  const ccColor3B& getColor() const override;
  GLubyte getOpacity() const override;
  void setOpacity(GLubyte opacity) override;
  // Only the widget's flag: it never registers for touches. A widget that is
  // touch enabled while on the stage outside a TouchGroup's widgets logs that
  // it hears no touches, once per widget tree.
  void setTouchEnabled(bool enabled) override;
  bool isTouchEnabled() const override;

  // Copied to every widget child.
  virtual void setEnabled(bool enabled);
  // A direct widget child of that name, or null.
  virtual Widget* getChildByName(const char* name);
  virtual void addNode(CCNode* node);
  virtual void addNode(CCNode* node, int zOrder);
  virtual void addNode(CCNode* node, int zOrder, int tag);
  virtual CCNode* getNodeByTag(int tag);
  virtual CCArray* getNodes();
  virtual void removeNode(CCNode* node);
  virtual void removeNodeByTag(int tag);
  virtual void removeAllNodes();
  virtual void setFlipX(bool flipX);
  virtual bool isFlipX() const { return m_bFlipX; }
  virtual void setFlipY(bool flipY);
  virtual bool isFlipY() const { return m_bFlipY; }
  // Bubbles a descendant's touch phase (0 began, 1 moved, 2 ended) up to the
  // root, so that containers can watch the touches of their contents.
  virtual void checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint);
  virtual void setSize(const CCSize& size);
  virtual void setSizePercent(const CCPoint& percent);
  virtual const CCSize& getLayoutSize();
  // The point in world coordinates lies in the widget's box, edges included.
  virtual bool hitTest(const CCPoint& point);
  virtual bool onTouchBegan(CCTouch* touch, CCEvent* event);
  virtual void onTouchMoved(CCTouch* touch, CCEvent* event);
  virtual void onTouchEnded(CCTouch* touch, CCEvent* event);
  virtual void onTouchCancelled(CCTouch* touch, CCEvent* event);
  // On: the size follows the renderer's content size rather than the custom size.
  virtual void ignoreContentAdaptWithSize(bool ignore);
  virtual CCNode* getVirtualRenderer();
  virtual std::string getDescription() const;
  // Where the script bindings keep their listener objects; the widget owns it.
  virtual CCDictionary* getListenerTable();
  virtual void setListenerTable(CCDictionary* table);

  // A deep copy: properties, layout parameters and widget children, without
  // the touch listener, the listener table or the nodes added with addNode.
  Widget* clone();

  void setSizeType(SizeType type) { m_eSizeType = type; }
  SizeType getSizeType() const { return m_eSizeType; }
  const CCSize& getSize() const { return m_size; }
  const CCSize& getCustomSize() const { return m_customSize; }
  const CCPoint& getSizePercent() const { return m_sizePercent; }
  bool isIgnoreContentAdaptWithSize() const { return m_bIgnoreSize; }
  void setPositionPercent(const CCPoint& percent);
  const CCPoint& getPositionPercent() const { return m_positionPercent; }
  void setPositionType(PositionType type) { m_ePositionType = type; }
  PositionType getPositionType() const { return m_ePositionType; }
  // Against the parent widget's layout size, or the parent node's content size.
  void updateSizeAndPosition();
  void updateSizeAndPosition(const CCSize& parentSize);

  float getLeftInParent();
  float getBottomInParent();
  float getRightInParent();
  float getTopInParent();
  CCPoint getWorldPosition();
  // The parent when it is a widget.
  Widget* getParentWidget();
  // Whether the node is this widget or one of its ancestors: one it can never hold.
  bool isSelfOrAncestor(const CCNode* node) const;
  // The entry at the index of an array that a node's getChildren (or a
  // widget's getNodes) returned when it really is a child of the array's
  // owner; null for anything else a script put there. Walks over a tree go
  // through it, which also keeps them free of cycles.
  static CCNode* childInArray(CCArray* children, unsigned int index);

  bool isEnabled() const { return m_bEnabled; }
  void setBright(bool bright);
  bool isBright() const { return m_bBright; }
  void setBrightStyle(BrightStyle style);
  BrightStyle getBrightStyle() const { return m_eBrightStyle; }
  void setFocused(bool focused);
  bool isFocused() const { return m_bFocus; }

  void setName(const char* name);
  const char* getName() const { return m_strName.c_str(); }
  WidgetType getWidgetType() const { return m_eWidgetType; }
  void setActionTag(int tag) { m_nActionTag = tag; }
  int getActionTag() const { return m_nActionTag; }

  // Replaces the parameter of the same kind; null is ignored.
  void setLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* getLayoutParameter(int kind);

  // False when the point lies outside some clipping layout above the widget.
  bool clippingParentAreaContainPoint(const CCPoint& point);
  bool isAffectByClipping() const { return m_bAffectByClipping; }
  const CCPoint& getTouchStartPos() const { return m_touchStartPos; }
  const CCPoint& getTouchMovePos() const { return m_touchMovePos; }
  const CCPoint& getTouchEndPos() const { return m_touchEndPos; }
  bool isHit() const { return m_bHit; }

  // The target is not retained; a later call replaces both.
  void addTouchEventListener(CCObject* target, SEL_TouchEvent selector);

  virtual void didNotSelectSelf() {}

  // Makes the nodes that draw the widget, once; init does it first. The script
  // bindings call it on a widget made by new, which init has not run on, so
  // that the widget's own operations find their renderers.
  void prepareRenderers();

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  // Widget children only; nodes added with addNode stay.
  void removeAllChildrenWhileHeld(bool cleanup) override;
  // Run after every size change; the base passes the change to the widget children.
  virtual void refreshAfterResize();
  virtual void createRenderers() {}
  virtual void showNormalState() {}
  virtual void showPressedState() {}
  virtual void showDisabledState() {}
  virtual void applyColorToRenderers() {}
  virtual void applyOpacityToRenderers() {}
  virtual void applyColorAndOpacityToRenderers() {}
  virtual void applyFlipXToRenderers() {}
  virtual void applyFlipYToRenderers() {}
  virtual Widget* newCloneInstance();
  virtual void copyOwnProperties(Widget* model) { (void)model; }
  virtual void cloneChildrenFrom(Widget* model);

  void copyCommonProperties(Widget* model);
  // A node that draws the widget, added as a plain child and held for as long
  // as the widget keeps it: a script that takes it out of the widget (its
  // virtual renderer's removeFromParent) detaches it but never frees it under
  // the widget.
  void addRenderer(CCNode* renderer, int zOrder, int tag);
  // Holds a renderer added another way.
  void keepRenderer(CCNode* renderer);
  // Takes a renderer out of the widget and lets it go; null is ignored.
  void removeRenderer(CCNode* renderer);
  // The entry at the index of one of this widget's own lists (widget
  // children, nodes) when it is a child of this widget; null otherwise.
  CCNode* ownChildAt(CCArray* list, unsigned int index) const;
  void applyColorTo(CCNode* renderer);
  void applyOpacityTo(CCNode* renderer);
  void applyColorAndOpacityTo(CCNode* renderer);
  void reapplyAnchorPoint();
  void sendTouchEvent(TouchEventType type);
  // The size the percent values are taken against while running.
  CCSize parentSizeForPercent();
  // Runs the init steps shared with subclasses that set their own defaults.
  bool initWidgetStorage();

  bool m_bEnabled = true;
  bool m_bBright = true;
  bool m_bTouchEnabledFlag = false;
  bool m_bFocus = false;
  BrightStyle m_eBrightStyle = BRIGHT_NONE;
  CCPoint m_touchStartPos;
  CCPoint m_touchMovePos;
  CCPoint m_touchEndPos;
  CCObject* m_pTouchEventListener = nullptr;
  SEL_TouchEvent m_pfnTouchEventSelector = nullptr;
  std::string m_strName = "default";
  WidgetType m_eWidgetType = WidgetTypeWidget;
  int m_nActionTag = 0;
  CCSize m_size;
  CCSize m_customSize;
  bool m_bIgnoreSize = false;
  bool m_bAffectByClipping = false;
  SizeType m_eSizeType = SIZE_ABSOLUTE;
  CCPoint m_sizePercent;
  PositionType m_ePositionType = POSITION_ABSOLUTE;
  CCPoint m_positionPercent;
  bool m_bWidgetChildrenDirty = true;
  bool m_bHit = false;
  // The widget lists and the renderers keep what they list, also after a
  // script took it out of the tree.
  CCHeldPart<CCArray> m_pWidgetChildren{this, "widget children"};
  CCHeldPart<CCDictionary> m_pLayoutParameterDictionary{this, "layout parameters"};
  CCHeldPart<CCArray> m_pNodes{this, "nodes"};
  CCHeldPart<CCArray> m_pRenderers{this, "renderers"};
  ccColor3B m_color = {255, 255, 255};
  GLubyte m_cOpacity = 255;
  bool m_bFlipX = false;
  bool m_bFlipY = false;
  CCHeldPart<CCDictionary> m_pListenerTable{this, "listener table"};
  bool m_bRenderersPrepared = false;

 private:
  void warnIfTouchesUnheard();

  // Set on the top widget of a tree once one of its widgets said it hears no touches.
  bool m_bUnheardTouchesLogged = false;
};

}  // namespace cocos2d::ui
