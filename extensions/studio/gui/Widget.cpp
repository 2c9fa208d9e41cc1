/*
 * Keeps a widget's size, position, look and touch state, and sorts its node children into three
 * lists: widget children, plain nodes from addNode, and renderers. Resizing, enabling and
 * getChildren deal with the first list alone. Size and position are held both as values and as
 * fractions of the parent; updateSizeAndPosition derives one from the other on entry and when a
 * parent resizes, and refreshAfterResize carries that down the tree. A touch that hits sets the
 * focus, which picks the look and, at the end, decides between an ended and a cancelled event.
 */
#include "extensions/studio/gui/Widget.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/RetainedSnapshot.h"
#include "extensions/studio/gui/TouchGroup.h"

namespace cocos2d::ui {

namespace {

// A widget's name, where it has one, in the lines about it.
const bool kWidgetsNamed = ccAddObjectNamer([](const CCObject* object, ccObjectName& name) {
  if (const auto* widget = dynamic_cast<const Widget*>(object)) {
    if (widget->getName()[0] != '\0') name.name = widget->getName();
  }
});

// A 50 by 50 size in a 200 by 100 parent gives (0.25, 0.5). A parent side of zero gives 0 for that
// side instead of a division by zero.
CCPoint percentOf(const CCSize& size, const CCSize& parent) {
  return CCPoint(parent.width > 0.0f ? size.width / parent.width : 0.0f,
                 parent.height > 0.0f ? size.height / parent.height : 0.0f);
}

}  // namespace

// The child, node and parameter lists exist from construction, so a widget
// that a script made with new and never initialised is still safe to use.
Widget::Widget() {
  m_pWidgetChildren.adopt(new CCArray());
  // getChildren hands this list out for the node's: walks over the tree read it as nodes.
  m_pWidgetChildren->setReadOnlyForScripts(
      "a widget's children, which change only through the widget (addChild, removeChild)");
  m_pLayoutParameterDictionary.adopt(new CCDictionary());
  m_pNodes.adopt(new CCArray());
  m_pRenderers.adopt(new CCArray());
}

Widget::~Widget() {
  // Cleared before the lists are emptied, so a touch event sent while children are let go finds no
  // listener.
  m_pTouchEventListener = nullptr;
  m_pfnTouchEventSelector = nullptr;
  m_pWidgetChildren->removeAllObjects();
  m_pLayoutParameterDictionary->removeAllObjects();
  m_pNodes->removeAllObjects();
}

Widget* Widget::create() {
  Widget* widget = new Widget();
  if (widget->init()) {
    widget->autorelease();
    return widget;
  }
  delete widget;
  return nullptr;
}

void Widget::prepareRenderers() {
  if (m_bRenderersPrepared) return;
  // Set before the call, so a second init, or one made from inside createRenderers, does not build
  // a second set. The call belongs to init and not to the constructor, where a virtual call would
  // not reach the subclass.
  m_bRenderersPrepared = true;
  createRenderers();
}

bool Widget::initWidgetStorage() {
  if (!CCNode::init()) return false;
  prepareRenderers();
  return true;
}

bool Widget::init() {
  if (!initWidgetStorage()) return false;
  m_bBright = true;
  m_eBrightStyle = BRIGHT_NORMAL;
  // Called directly because the style is already BRIGHT_NORMAL, and setBrightStyle would return
  // without showing anything. The renderers it may touch were made in initWidgetStorage.
  showNormalState();
  ignoreContentAdaptWithSize(true);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  return true;
}

const CCSize& Widget::getContentSize() const { return m_size; }

void Widget::addChild(CCNode* child) {
  if (child == nullptr) return;
  addChild(child, child->getZOrder(), child->getTag());
}

void Widget::addChild(CCNode* child, int zOrder) {
  if (child == nullptr) return;
  addChild(child, zOrder, child->getTag());
}

void Widget::addChild(CCNode* child, int zOrder, int tag) {
  CCNode::addChild(child, zOrder, tag);
  // A child the node refused (null, already parented, an ancestor) is no widget child.
  if (child != nullptr && child->getParent() == this && !m_pWidgetChildren->containsObject(child)) {
    m_pWidgetChildren->addObject(child);
  }
}

// Looks through widget children only, so a node from addNode or a renderer with the same tag is
// not found here; getNodeByTag finds the former.
CCNode* Widget::getChildByTag(int tag) {
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    CCNode* child = ownChildAt(m_pWidgetChildren, i);
    if (child != nullptr && child->getTag() == tag) return child;
  }
  return nullptr;
}

// The live list, not a copy. childInArray recognises a widget's list by this very pointer.
CCArray* Widget::getChildren() { return m_pWidgetChildren; }

unsigned int Widget::getChildrenCount() const {
  return m_pWidgetChildren != nullptr ? m_pWidgetChildren->data->count : 0;
}

Widget* Widget::getChildByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i));
    if (child != nullptr && child->m_strName == name) return child;
  }
  return nullptr;
}

void Widget::removeFromParent() { removeFromParentAndCleanup(true); }

void Widget::removeFromParentAndCleanup(bool cleanup) { CCNode::removeFromParentAndCleanup(cleanup); }

void Widget::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  // Held so that the widget list can still find it after the node lets go.
  child->retain();
  CCNode::removeChildWhileHeld(child, cleanup);
  // Asked after the removal: an exit handler may have added the child back, and then it has to
  // stay listed.
  if (child->getParent() != this) {
    m_pWidgetChildren->removeObject(child);
    // A node added with addNode and removed this way must not stay listed.
    m_pNodes->removeObject(child);
  }
  child->release();
}

void Widget::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void Widget::removeChildByTag(int tag, bool cleanup) {
  if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Widget::removeAllChildrenWhileHeld(bool cleanup) {
  // Emptied first: exit handlers that add or remove children work on the new list.
  RetainedSnapshot<CCNode> leaving(m_pWidgetChildren);
  m_pWidgetChildren->removeAllObjects();
  // Only the widget children are handed over; nodes from addNode and renderers stay.
  removeChildrenWhileHeld(std::vector<CCNode*>(leaving.begin(), leaving.end()), cleanup);
}

void Widget::sortAllChildren() {
  // Read before the base class sorts, since that sort resets the reorder flag.
  m_bWidgetChildrenDirty = m_bReorderChildDirty;
  CCNode::sortAllChildren();
  if (!m_bWidgetChildrenDirty) return;
  // The sort reads every entry as a node: what a script put in the list that
  // is no child of this widget leaves it first.
  for (unsigned int i = m_pWidgetChildren->count(); i-- > 0;) {
    if (ownChildAt(m_pWidgetChildren, i) == nullptr) m_pWidgetChildren->removeObjectAtIndex(i);
  }
  sortByZOrder(m_pWidgetChildren);
  m_bWidgetChildrenDirty = false;
}

void Widget::onEnter() {
  // Comes before the base class enters the children, so they enter under a parent whose size is
  // already settled.
  updateSizeAndPosition();
  warnIfTouchesUnheard();
  CCNode::onEnter();
}

void Widget::onExit() {
  // Runs on every exit, so a subclass that relies on update has to schedule it again when it
  // enters.
  unscheduleUpdate();
  CCNode::onExit();
}

void Widget::visit() {
  // A disabled widget is not drawn at all, and neither is anything below it.
  if (m_bEnabled) CCNode::visit();
}

void Widget::setColor(const ccColor3B& color) {
  m_color = color;
  applyColorToRenderers();
}

const ccColor3B& Widget::getColor() const { return m_color; }

GLubyte Widget::getOpacity() const { return m_cOpacity; }

void Widget::setOpacity(GLubyte opacity) {
  m_cOpacity = opacity;
  applyOpacityToRenderers();
}

void Widget::setTouchEnabled(bool enabled) {
  m_bTouchEnabledFlag = enabled;
  // Before entry the tree may still be under construction, so the check waits for onEnter.
  if (m_bRunning) warnIfTouchesUnheard();
}

// A touch group offers touches to its root widget and, through widget
// children, to the widgets below it: nothing else does.
void Widget::warnIfTouchesUnheard() {
  if (!m_bTouchEnabledFlag) return;
  Widget* top = this;
  while (Widget* parent = top->getParentWidget()) top = parent;
  auto* group = dynamic_cast<TouchGroup*>(top->getParent());
  // The top widget must be the group's root: one added to the group with addChild is outside the
  // tree the group searches. The flag sits on the top widget, so one line covers the whole tree.
  if ((group != nullptr && group->getRootWidget() == top) || top->m_bUnheardTouchesLogged) return;
  top->m_bUnheardTouchesLogged = true;
  CCLog(
      "Widget %s (%s) is touch enabled but will hear no touches: widgets hear touches only under a TouchGroup, "
      "added to it with addWidget (TouchGroup:create(), then group:addWidget(root)); said once per widget tree",
      ccQuoted(m_strName).c_str(), getDescription().c_str());
}

bool Widget::isTouchEnabled() const { return m_bTouchEnabledFlag; }

// Overwrites the flag of every widget below. A child disabled on its own is enabled again when its
// parent is, and nodes from addNode keep their state.
void Widget::setEnabled(bool enabled) {
  m_bEnabled = enabled;
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    if (Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i))) child->setEnabled(enabled);
  }
}

void Widget::addNode(CCNode* node) {
  if (node == nullptr) return;
  addNode(node, node->getZOrder(), node->getTag());
}

void Widget::addNode(CCNode* node, int zOrder) {
  if (node == nullptr) return;
  addNode(node, zOrder, node->getTag());
}

// Listed apart from the widget children, so the node takes no part in resizing, enabling or the
// walk that offers touches. It is listed only if the base class accepted it, and only once.
void Widget::addNode(CCNode* node, int zOrder, int tag) {
  CCNode::addChild(node, zOrder, tag);
  if (node != nullptr && node->getParent() == this && !m_pNodes->containsObject(node)) m_pNodes->addObject(node);
}

CCNode* Widget::getNodeByTag(int tag) {
  for (unsigned int i = 0; i < m_pNodes->data->count; ++i) {
    CCNode* node = ownChildAt(m_pNodes, i);
    if (node != nullptr && node->getTag() == tag) return node;
  }
  return nullptr;
}

CCArray* Widget::getNodes() { return m_pNodes; }

void Widget::removeNode(CCNode* node) {
  // A widget child passed here is left alone, since only nodes from addNode are in this list.
  if (node == nullptr || !m_pNodes->containsObject(node)) return;
  // Held as removeChild holds a node: the node's exit may let go of this widget.
  const CCKeepAlive keep(this);
  node->retain();
  CCNode::removeChildWhileHeld(node, true);
  m_pNodes->removeObject(node);
  node->release();
}

void Widget::removeNodeByTag(int tag) {
  if (CCNode* node = getNodeByTag(tag)) removeNode(node);
}

void Widget::removeAllNodes() {
  const CCKeepAlive keep(this);
  RetainedSnapshot<CCNode> leaving(m_pNodes);
  // The snapshot keeps the nodes alive once the list is empty, and a node added by an exit handler
  // goes into the emptied list and stays.
  m_pNodes->removeAllObjects();
  for (CCNode* node : leaving) CCNode::removeChildWhileHeld(node, true);
}

void Widget::setFlipX(bool flipX) {
  m_bFlipX = flipX;
  applyFlipXToRenderers();
}

void Widget::setFlipY(bool flipY) {
  m_bFlipY = flipY;
  applyFlipYToRenderers();
}

// Passes a descendant's touch up the chain of widget parents until one overrides this to act on
// it. The state is 0 for a touch that began, 1 for a move and 2 for an end; a cancelled touch is
// not passed up.
void Widget::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) {
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(handleState, sender, touchPoint);
}

Widget* Widget::getParentWidget() { return dynamic_cast<Widget*>(m_pParent); }

// Null for an entry that is no node or whose parent is not this widget, so callers must test the
// result.
CCNode* Widget::ownChildAt(CCArray* list, unsigned int index) const {
  auto* node = dynamic_cast<CCNode*>(list->objectAtIndex(index));
  return node != nullptr && node->getParent() == this ? node : nullptr;
}

// For callers that have only the list. The entry counts if its own parent hands out this same
// array, as its children or as its nodes; otherwise the answer is null.
CCNode* Widget::childInArray(CCArray* children, unsigned int index) {
  auto* node = dynamic_cast<CCNode*>(children->objectAtIndex(index));
  CCNode* parent = node != nullptr ? node->getParent() : nullptr;
  if (parent == nullptr) return nullptr;
  if (parent->getChildren() == children) return node;
  auto* widget = dynamic_cast<Widget*>(parent);
  return widget != nullptr && widget->getNodes() == children ? node : nullptr;
}

bool Widget::isSelfOrAncestor(const CCNode* node) const {
  if (node == this) return true;
  for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent()) {
    if (ancestor == node) return true;
  }
  return false;
}

// A widget parent answers with its size, another node with its content size, and no parent gives a
// zero size, which percentOf turns into zero fractions.
CCSize Widget::parentSizeForPercent() {
  if (Widget* parent = getParentWidget()) return parent->getSize();
  return m_pParent != nullptr ? m_pParent->getContentSize() : CCSize();
}

// The requested size is kept in m_customSize even while the ignore flag is on, and takes effect
// when the flag goes off. With the flag on, m_size comes from getContentSize, which a subclass can
// override to answer its content's size; here it returns m_size, so a plain widget's size stays
// unchanged.
void Widget::setSize(const CCSize& size) {
  m_customSize = size;
  m_size = m_bIgnoreSize ? getContentSize() : size;
  if (m_bRunning) m_sizePercent = percentOf(m_customSize, parentSizeForPercent());
  refreshAfterResize();
}

// While running, (0.5, 0.25) in a 200 by 100 parent gives 100 by 25. Before entry only the
// fraction is stored, and onEnter applies it if the size type is SIZE_PERCENT; under SIZE_ABSOLUTE
// it is replaced by one worked out from m_customSize.
void Widget::setSizePercent(const CCPoint& percent) {
  m_sizePercent = percent;
  CCSize custom = m_customSize;
  if (m_bRunning) {
    const CCSize parent = parentSizeForPercent();
    custom = CCSize(parent.width * percent.x, parent.height * percent.y);
  }
  m_size = m_bIgnoreSize ? getContentSize() : custom;
  m_customSize = custom;
  refreshAfterResize();
}

const CCSize& Widget::getLayoutSize() { return m_size; }

void Widget::updateSizeAndPosition() {
  if (m_pParent == nullptr) return;
  if (Widget* parent = getParentWidget()) {
    updateSizeAndPosition(parent->getLayoutSize());
  } else {
    updateSizeAndPosition(m_pParent->getContentSize());
  }
}

// The type says which form is the source and which is derived. In a 400 by 200 parent, an absolute
// size of 100 by 50 yields the fraction (0.25, 0.25), while a percent position of (0.5, 0.5)
// yields the point (200, 100). Children are refreshed as soon as the size is known, before the
// widget itself is placed.
void Widget::updateSizeAndPosition(const CCSize& parentSize) {
  switch (m_eSizeType) {
    case SIZE_ABSOLUTE:
      m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
      m_sizePercent = percentOf(m_customSize, parentSize);
      break;
    case SIZE_PERCENT: {
      const CCSize computed(parentSize.width * m_sizePercent.x, parentSize.height * m_sizePercent.y);
      m_size = m_bIgnoreSize ? getContentSize() : computed;
      m_customSize = computed;
      break;
    }
    default:
      break;
  }
  refreshAfterResize();
  CCPoint position = getPosition();
  switch (m_ePositionType) {
    case POSITION_ABSOLUTE:
      if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
        m_positionPercent = CCPointZero;
      } else {
        m_positionPercent = CCPoint(position.x / parentSize.width, position.y / parentSize.height);
      }
      break;
    case POSITION_PERCENT:
      position = CCPoint(parentSize.width * m_positionPercent.x, parentSize.height * m_positionPercent.y);
      break;
    default:
      break;
  }
  setPosition(position);
}

void Widget::refreshAfterResize() {
  // Index walk over the live list: a child's resize never changes its siblings.
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    if (Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i))) child->updateSizeAndPosition();
  }
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  if (ignore == m_bIgnoreSize) return;
  m_bIgnoreSize = ignore;
  // Turning the flag off brings back the size last requested through setSize or worked out from a
  // percent.
  m_size = ignore ? getContentSize() : m_customSize;
  refreshAfterResize();
}

// Keeps the fraction in step with the point while running under a widget parent. Under any other
// parent, or before entry, only the point changes here.
void Widget::setPosition(const CCPoint& position) {
  if (m_bRunning) {
    if (Widget* parent = getParentWidget()) {
      const CCSize parentSize = parent->getSize();
      if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
        m_positionPercent = CCPointZero;
      } else {
        m_positionPercent = CCPoint(position.x / parentSize.width, position.y / parentSize.height);
      }
    }
  }
  CCNode::setPosition(position);
}

void Widget::setPositionPercent(const CCPoint& percent) {
  m_positionPercent = percent;
  // Before entry, or without a widget parent, the fraction is just stored; updateSizeAndPosition
  // uses it later if the position type is POSITION_PERCENT.
  if (!m_bRunning) return;
  if (Widget* parent = getParentWidget()) {
    const CCSize parentSize = parent->getSize();
    setPosition(CCPoint(parentSize.width * percent.x, parentSize.height * percent.y));
  }
}

// At x 100 with anchor 0.5 and width 40, the left edge is 80 and the right edge 120. The scale is
// not counted in any of these edges.
float Widget::getLeftInParent() { return getPosition().x - getAnchorPoint().x * m_size.width; }
float Widget::getBottomInParent() { return getPosition().y - getAnchorPoint().y * m_size.height; }
float Widget::getRightInParent() { return getLeftInParent() + m_size.width; }
float Widget::getTopInParent() { return getBottomInParent() + m_size.height; }
CCPoint Widget::getWorldPosition() { return convertToWorldSpace(CCPointZero); }

void Widget::setBright(bool bright) {
  m_bBright = bright;
  if (bright) {
    // The disabled look does not change the style, so it may still be BRIGHT_NORMAL. Resetting it
    // makes setBrightStyle see a change and show the normal state again.
    m_eBrightStyle = BRIGHT_NONE;
    setBrightStyle(BRIGHT_NORMAL);
  } else {
    showDisabledState();
  }
}

void Widget::setBrightStyle(BrightStyle style) {
  if (m_eBrightStyle == style) return;
  m_eBrightStyle = style;
  switch (style) {
    case BRIGHT_NORMAL:
      showNormalState();
      break;
    case BRIGHT_HIGHLIGHT:
      showPressedState();
      break;
    default:
      break;
  }
}

void Widget::setFocused(bool focused) {
  if (focused == m_bFocus) return;
  m_bFocus = focused;
  // A widget that is not bright keeps its disabled look, whether it is pressed or not.
  if (!m_bBright) {
    showDisabledState();
  } else if (focused) {
    setBrightStyle(BRIGHT_HIGHLIGHT);
  } else {
    setBrightStyle(BRIGHT_NORMAL);
  }
}

void Widget::setName(const char* name) { m_strName = name != nullptr ? name : ""; }

void Widget::setLayoutParameter(LayoutParameter* parameter) {
  if (parameter == nullptr) return;
  // Keyed by layout type: a second parameter of the same type replaces the first, while those of
  // other types remain.
  m_pLayoutParameterDictionary->setObject(parameter, static_cast<intptr_t>(parameter->getLayoutType()));
}

LayoutParameter* Widget::getLayoutParameter(int kind) {
  return static_cast<LayoutParameter*>(m_pLayoutParameterDictionary->objectForKey(static_cast<intptr_t>(kind)));
}

// Local coordinates are taken from the anchor point. A 100 by 40 widget anchored at (0.5, 0.5)
// covers x from -50 to 50 and y from -20 to 20, edges included.
bool Widget::hitTest(const CCPoint& point) {
  const CCPoint local = convertToNodeSpace(point);
  const float left = -m_size.width * getAnchorPoint().x;
  const float bottom = -m_size.height * getAnchorPoint().y;
  return local.x >= left && local.x <= left + m_size.width && local.y >= bottom && local.y <= bottom + m_size.height;
}

// Finds the nearest clipping layout above, then asks that layout the same question, so the point
// must lie inside every clipping layout up the chain of widgets. Also records in
// m_bAffectByClipping whether there is one. The climb ends at the first ancestor that is no
// widget.
bool Widget::clippingParentAreaContainPoint(const CCPoint& point) {
  m_bAffectByClipping = false;
  CCNode* ancestor = m_pParent;
  Layout* clippingParent = nullptr;
  while (Widget* widget = dynamic_cast<Widget*>(ancestor)) {
    Layout* layout = dynamic_cast<Layout*>(widget);
    if (layout != nullptr && layout->isClippingEnabled()) {
      clippingParent = layout;
      break;
    }
    ancestor = widget->getParent();
  }
  if (clippingParent == nullptr) return true;
  m_bAffectByClipping = true;
  if (!clippingParent->hitTest(point)) return false;
  return clippingParent->clippingParentAreaContainPoint(point);
}

bool Widget::onTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  // Cleared before any return, because TouchGroup reads isHit after this call and an old true
  // would select the widget.
  m_bHit = false;
  if (!m_bEnabled) return false;
  if (m_bTouchEnabledFlag) {
    m_touchStartPos = touch->getLocation();
    m_bHit = hitTest(m_touchStartPos) && clippingParentAreaContainPoint(m_touchStartPos);
  }
  if (!m_bHit) return false;
  // A listener may drop the last other reference to this widget.
  retain();
  setFocused(true);
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(0, this, m_touchStartPos);
  sendTouchEvent(TOUCH_EVENT_BEGAN);
  release();
  return true;
}

void Widget::onTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  m_touchMovePos = touch->getLocation();
  retain();
  // The focus follows the finger: dragging off the widget drops the pressed look, and coming back
  // restores it. The parent and the listener hear of the move either way.
  setFocused(hitTest(m_touchMovePos));
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(1, this, m_touchMovePos);
  sendTouchEvent(TOUCH_EVENT_MOVED);
  release();
}

void Widget::onTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  m_touchEndPos = touch->getLocation();
  retain();
  // Read before it is cleared. A finger that left the widget in its last move has already taken
  // the focus away, so its release is reported as cancelled; the end position itself is not
  // tested.
  const bool focused = m_bFocus;
  setFocused(false);
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(2, this, m_touchEndPos);
  sendTouchEvent(focused ? TOUCH_EVENT_ENDED : TOUCH_EVENT_CANCELED);
  release();
}

void Widget::onTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  // Held for the same reason as in onTouchBegan. The widget parents are not told of a cancel.
  retain();
  setFocused(false);
  sendTouchEvent(TOUCH_EVENT_CANCELED);
  release();
}

void Widget::addTouchEventListener(CCObject* target, SEL_TouchEvent selector) {
  m_pTouchEventListener = target;
  m_pfnTouchEventSelector = selector;
}

// The listener may let go of this widget, so the touch handlers above hold a reference across the
// call. Nothing is sent unless both target and selector are set.
void Widget::sendTouchEvent(TouchEventType type) {
  if (m_pTouchEventListener != nullptr && m_pfnTouchEventSelector != nullptr) {
    (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, type);
  }
}

CCNode* Widget::getVirtualRenderer() { return this; }

std::string Widget::getDescription() const { return "Widget"; }

CCDictionary* Widget::getListenerTable() { return m_pListenerTable; }

void Widget::setListenerTable(CCDictionary* table) { m_pListenerTable.hold(table); }

// Copies the properties and the widget children, but not the touch listener, the listener table or
// nodes from addNode. newCloneInstance is what makes the copy an object of the subclass.
Widget* Widget::clone() {
  Widget* copy = newCloneInstance();
  if (copy == nullptr) return nullptr;
  copy->copyCommonProperties(this);
  copy->cloneChildrenFrom(this);
  return copy;
}

Widget* Widget::newCloneInstance() { return Widget::create(); }

void Widget::cloneChildrenFrom(Widget* model) {
  CCArray* children = model->getChildren();
  for (unsigned int i = 0; i < children->data->count; ++i) {
    Widget* child = dynamic_cast<Widget*>(childInArray(children, i));
    if (child == nullptr) continue;
    Widget* copy = child->newCloneInstance();
    if (copy == nullptr) continue;
    // Comes before addChild, which reads the z order and tag from the copy itself.
    copy->copyCommonProperties(child);
    copy->cloneChildrenFrom(child);
    addChild(copy);
  }
}

void Widget::copyCommonProperties(Widget* model) {
  setEnabled(model->isEnabled());
  setVisible(model->isVisible());
  m_bBright = model->m_bBright;
  if (m_bBright) {
    // Forces setBrightStyle to show the normal look, even if the copy is already in that style.
    m_eBrightStyle = BRIGHT_NONE;
    setBrightStyle(BRIGHT_NORMAL);
  } else {
    showDisabledState();
  }
  setTouchEnabled(model->isTouchEnabled());
  setZOrder(model->getZOrder());
  setTag(model->getTag());
  m_strName = model->m_strName;
  m_nActionTag = model->m_nActionTag;
  m_bIgnoreSize = model->m_bIgnoreSize;
  m_size = model->m_size;
  m_customSize = model->m_customSize;
  // The sizes are in place by now, so a subclass can rely on them. The types and fractions are
  // written afterwards, so the model's values replace whatever its setters worked out.
  copyOwnProperties(model);
  m_eSizeType = model->m_eSizeType;
  m_sizePercent = model->m_sizePercent;
  m_ePositionType = model->m_ePositionType;
  m_positionPercent = model->m_positionPercent;
  setPosition(model->getPosition());
  setAnchorPoint(model->getAnchorPoint());
  setScaleX(model->getScaleX());
  setScaleY(model->getScaleY());
  setRotation(model->getRotation());
  // setRotation writes both axes, so the separate angles have to follow it.
  setRotationX(model->getRotationX());
  setRotationY(model->getRotationY());
  setFlipX(model->isFlipX());
  setFlipY(model->isFlipY());
  // Set after copyOwnProperties, so the colour and opacity reach the renderers as that step left
  // them.
  setColor(model->getColor());
  setOpacity(model->getOpacity());
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(model->m_pLayoutParameterDictionary, element) {
    if (auto* parameter = dynamic_cast<LayoutParameter*>(element->getObject())) {
      // Cloned so that a later change to the copy's layout does not alter the model's.
      setLayoutParameter(parameter->clone());
    }
  }
  refreshAfterResize();
}

void Widget::applyColorTo(CCNode* renderer) {
  if (renderer != nullptr) renderer->setColor(m_color);
}

void Widget::applyOpacityTo(CCNode* renderer) {
  if (renderer != nullptr) renderer->setOpacity(m_cOpacity);
}

void Widget::applyColorAndOpacityTo(CCNode* renderer) {
  applyColorTo(renderer);
  applyOpacityTo(renderer);
}

// Looks idle, but a subclass may override setAnchorPoint to pass the point on to its renderer;
// this brings a new renderer in line.
void Widget::reapplyAnchorPoint() { setAnchorPoint(getAnchorPoint()); }

// Goes to the base class directly, so the renderer never appears among the widget children. The
// renderer list holds a reference of its own.
void Widget::addRenderer(CCNode* renderer, int zOrder, int tag) {
  CCNode::addChild(renderer, zOrder, tag);
  keepRenderer(renderer);
}

void Widget::keepRenderer(CCNode* renderer) {
  if (renderer != nullptr) m_pRenderers->addObject(renderer);
}

void Widget::removeRenderer(CCNode* renderer) {
  if (renderer == nullptr) return;
  const CCKeepAlive keep(this);
  CCNode::removeChildWhileHeld(renderer, true);
  // Drops the list's reference, which may be the last: the renderer must not be used after this.
  m_pRenderers->removeObject(renderer);
}

}  // namespace cocos2d::ui
