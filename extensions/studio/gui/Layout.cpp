/*
 * Implements a container widget that draws an optional colour or image background, clips its
 * content to its own box and keeps its widget children ready for placement. The colour setters
 * store their value and pass it on to a live renderer if there is one, so a value set early is
 * picked up when the renderer is created. Changes to children, size or layout type raise a dirty
 * flag, and the next sortAllChildren runs doLayout. Drawing enters through visit, which picks a
 * plain, stencil or scissor path; the scissor path takes its box from getClippingRect, a cache
 * checked against the world transform and the enclosing clip.
 */
#include "extensions/studio/gui/Layout.h"

#include <algorithm>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/clipping/StencilLayer.h"
#include "cocos2dx/draw/CCDrawNode.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createLayoutObject() { return Layout::create(); }

// Constructed during static initialisation, so the name "Layout" is tied to its creator without
// any explicit call.
cocostudio::ObjectFactory::TypeEntry s_layoutEntry("Layout", &createLayoutObject);

// Shared by all layouts, so the nesting message is logged once per process and not on each frame.
bool s_nestingReported = false;

// Compares exactly, without a tolerance: the smallest movement counts as a change and makes
// getClippingRect recompute.
bool sameTransform(const CCAffineTransform& a, const CCAffineTransform& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameRect(const CCRect& a, const CCRect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

}  // namespace

Layout::Layout() { m_eWidgetType = WidgetTypeContainer; }

Layout::~Layout() = default;

// The object starts with one reference, which autorelease gives up later, so a caller that keeps
// the layout must retain it. A failed init deletes the object and yields null.
Layout* Layout::create() {
  Layout* layout = new Layout();
  if (layout->init()) {
    layout->autorelease();
    return layout;
  }
  delete layout;
  return nullptr;
}

bool Layout::init() {
  if (!initWidgetStorage()) return false;
  setBright(true);
  ignoreContentAdaptWithSize(false);
  setSize(CCSizeZero);
  setAnchorPoint(CCPointZero);
  return true;
}

// Keeps a parameter of the right kind if the child has one, so a margin or gravity set before
// adding survives. Absolute layouts read no parameter and add none. A null child, which is what
// the callers' casts give for a plain node, is ignored.
void Layout::supplyMissingLayoutParameter(Widget* child) {
  if (child == nullptr) return;
  switch (m_eLayoutType) {
    case LAYOUT_LINEAR_VERTICAL:
    case LAYOUT_LINEAR_HORIZONTAL:
      if (dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR)) == nullptr) {
        child->setLayoutParameter(LinearLayoutParameter::create());
      }
      break;
    case LAYOUT_RELATIVE:
      if (dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE)) == nullptr) {
        child->setLayoutParameter(RelativeLayoutParameter::create());
      }
      break;
    default:
      break;
  }
}

// The shorter overloads fill in the child's own z order and tag and end in the three-argument
// form, where the parameter and the dirty flag are handled. They test for null first because they
// read from the child.
void Layout::addChild(CCNode* child) {
  if (child == nullptr) return;
  addChild(child, child->getZOrder(), child->getTag());
}

void Layout::addChild(CCNode* child, int zOrder) {
  if (child == nullptr) return;
  addChild(child, zOrder, child->getTag());
}

void Layout::addChild(CCNode* child, int zOrder, int tag) {
  supplyMissingLayoutParameter(dynamic_cast<Widget*>(child));
  Widget::addChild(child, zOrder, tag);
  m_bDoLayoutDirty = true;
}

// Removal leaves a gap in a linear layout and may take away a sibling that others are placed
// against, so the remaining children need placing again.
void Layout::removeChildWhileHeld(CCNode* child, bool cleanup) {
  Widget::removeChildWhileHeld(child, cleanup);
  m_bDoLayoutDirty = true;
}

void Layout::removeAllChildrenWhileHeld(bool cleanup) {
  Widget::removeAllChildrenWhileHeld(cleanup);
  m_bDoLayoutDirty = true;
}

// Placement comes after the base sort and costs little when nothing changed, as doLayout returns
// at once unless the dirty flag is set.
void Layout::sortAllChildren() {
  Widget::sortAllChildren();
  doLayout();
}

void Layout::onEnter() {
  Widget::onEnter();
  // The stencil is held as a member and not added as a child, so enter and exit have to be
  // forwarded to it by hand.
  if (m_pClippingStencil != nullptr) m_pClippingStencil->onEnter();
  // The parent chain may differ from the last time on stage, so both placement and the cached
  // clipping rectangle are redone.
  m_bDoLayoutDirty = true;
  m_bClippingRectDirty = true;
}

void Layout::onExit() {
  Widget::onExit();
  if (m_pClippingStencil != nullptr) m_pClippingStencil->onExit();
}

// The edges count as inside: with a size of 100 by 50, the local point (100, 50) is a hit and
// (100.5, 50) is not.
bool Layout::hitTest(const CCPoint& point) {
  const CCPoint local = convertToNodeSpace(point);
  return local.x >= 0.0f && local.x <= m_size.width && local.y >= 0.0f && local.y <= m_size.height;
}

std::string Layout::getDescription() const { return "Layout"; }

Widget* Layout::newCloneInstance() { return Layout::create(); }

void Layout::cloneChildrenFrom(Widget* model) { Widget::cloneChildrenFrom(model); }

// Copies through the setters so that the clone builds renderers of its own instead of sharing the
// model's. A model that is not a Layout copies nothing here.
void Layout::copyOwnProperties(Widget* model) {
  Layout* layout = dynamic_cast<Layout*>(model);
  if (layout == nullptr) return;
  // Comes before the image so that the name is loaded into the right kind of renderer, and the cap
  // insets follow once that renderer exists.
  setBackGroundImageScale9Enabled(layout->m_bBackGroundScale9Enabled);
  setBackGroundImage(layout->m_strBackGroundImageFileName.c_str(), layout->m_eBGImageTexType);
  setBackGroundImageCapInsets(layout->m_backGroundImageCapInsets);
  setBackGroundColorType(layout->m_colorType);
  setBackGroundColor(layout->m_cColor);
  setBackGroundColor(layout->m_gStartColor, layout->m_gEndColor);
  setBackGroundColorOpacity(layout->m_nCOpacity);
  setBackGroundColorVector(layout->m_AlongVector);
  setLayoutType(layout->m_eLayoutType);
  // The clipping type may follow the enabled flag because setClippingType switches clipping off
  // and on around the change. For a scissor model, a clone still on the default type builds a
  // stencil here and drops it again on the next line.
  setClippingEnabled(layout->m_bClippingEnabled);
  setClippingType(layout->m_eClippingType);
}

void Layout::refreshAfterResize() {
  Widget::refreshAfterResize();
  // Calls the CCNode version directly to bring the node's content size in line with the widget
  // size; the background and the stencil below are then fitted to the same m_size.
  CCNode::setContentSize(m_size);
  resizeStencil();
  m_bDoLayoutDirty = true;
  m_bClippingRectDirty = true;
  if (m_pBackGroundImage != nullptr) {
    m_pBackGroundImage->setPosition(CCPoint(m_size.width * 0.5f, m_size.height * 0.5f));
    // Only the nine-slice renderer is stretched to the new size; a plain sprite keeps its own size
    // and is just centred again.
    if (m_bBackGroundScale9Enabled)
      static_cast<extension::CCScale9Sprite*>(m_pBackGroundImage)->setPreferredSize(m_size);
  }
  if (m_pColorRender != nullptr) m_pColorRender->setContentSize(m_size);
  if (m_pGradientRender != nullptr) m_pGradientRender->setContentSize(m_size);
}

void Layout::setLayoutType(LayoutType type) {
  m_eLayoutType = type;
  // Children added under the previous type may lack the parameter kind that the new type reads,
  // and the linear and relative passes skip a child without it.
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    supplyMissingLayoutParameter(dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i)));
  }
  m_bDoLayoutDirty = true;
}

void Layout::setClippingEnabled(bool enabled) {
  if (enabled == m_bClippingEnabled) return;
  m_bClippingEnabled = enabled;
  m_bClippingRectDirty = true;
  // Scissor clipping needs no resources, so the flag alone is enough for it.
  if (m_eClippingType != LAYOUT_CLIPPING_STENCIL) return;
  if (enabled) {
    StencilLayer::readBits();
    m_pClippingStencil.hold(CCDrawNode::create());
    // A layout already on stage has had its onEnter, so the new stencil must be entered here; the
    // exit below mirrors this before the stencil is let go.
    if (m_bRunning) m_pClippingStencil->onEnter();
    // Must follow the creation of the stencil and the setting of the flag, because resizeStencil
    // returns early without either.
    resizeStencil();
  } else {
    if (m_bRunning) m_pClippingStencil->onExit();
    m_pClippingStencil.hold(nullptr);
  }
}

// Clipping is turned off under the old type and on again under the new one, so that
// setClippingEnabled frees or creates the stencil for the type it belongs to. Assigning the type
// directly would leave a stencil behind or leave stencil clipping without one.
void Layout::setClippingType(LayoutClippingType type) {
  if (type == m_eClippingType) return;
  const bool enabled = m_bClippingEnabled;
  setClippingEnabled(false);
  m_eClippingType = type;
  setClippingEnabled(enabled);
}

void Layout::resizeStencil() {
  if (!m_bClippingEnabled || m_eClippingType != LAYOUT_CLIPPING_STENCIL || m_pClippingStencil == nullptr) return;
  // drawPolygon adds to what the node already holds, so without clearing, the old box would stay
  // part of the clip after shrinking.
  m_pClippingStencil->clear();
  const CCPoint corners[4] = {CCPoint(0, 0), CCPoint(m_size.width, 0), CCPoint(m_size.width, m_size.height),
                              CCPoint(0, m_size.height)};
  const ccColor4F white = {1, 1, 1, 1};
  m_pClippingStencil->drawPolygon(corners, 4, white, 0, white);
}

void Layout::visit() {
  // A disabled layout is not drawn at all, and neither are its children.
  if (!m_bEnabled) return;
  if (!m_bClippingEnabled || !m_bVisible) {
    CCNode::visit();
    return;
  }
  switch (m_eClippingType) {
    case LAYOUT_CLIPPING_STENCIL:
      drawWithStencilClip();
      break;
    case LAYOUT_CLIPPING_SCISSOR:
      drawWithScissorClip();
      break;
    default:
      break;
  }
}

void Layout::drawWithStencilClip() {
  // Without a usable stencil the content is drawn unclipped rather than dropped.
  if (m_pClippingStencil == nullptr || !m_pClippingStencil->isVisible() || !StencilLayer::boundHasStencil("Layout")) {
    CCNode::visit();
    return;
  }
  StencilLayer layer;
  if (!layer.begin(false)) {
    if (!s_nestingReported) {
      s_nestingReported = true;
      CCLog(
          "Nesting more than %d stencils is not supported. Everything will be drawn without stencil for this node and "
          "its childs.",
          StencilLayer::boundBits());
    }
    CCNode::visit();
    return;
  }
  // The stencil's corners are in this layout's own space, so the layout's transform is applied
  // around its visit. It is popped before the content is drawn, because CCNode::visit applies the
  // same transform itself and would otherwise apply it twice.
  ccMatrixStackPush();
  transform();
  m_pClippingStencil->visit();
  ccMatrixStackPop();
  // The order matters: the shape is drawn between begin and clipContent, the content between
  // clipContent and end.
  layer.clipContent();
  CCNode::visit();
  layer.end();
}

void Layout::drawWithScissorClip() {
  // Taken as a copy, since getClippingRect returns a reference to a member that can be rewritten
  // by a further call while the children draw.
  const CCRect clip = getClippingRect();
  // The enclosing box and test state come back after drawing, so that
  // siblings drawn later are clipped by the outer box only.
  const GLboolean wasEnabled = glIsEnabled(GL_SCISSOR_TEST);
  GLint outerBox[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, outerBox);
  if (!wasEnabled) glEnable(GL_SCISSOR_TEST);
  // Without a view the box is left as it was and the content still draws.
  if (CCEGLView* view = CCEGLView::sharedOpenGLView()) {
    view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
  }
  CCNode::visit();
  // The saved box is in the pixel units that GL reported, so it goes back through glScissor and
  // not through the view's conversion from points.
  glScissor(outerBox[0], outerBox[1], outerBox[2], outerBox[3]);
  if (!wasEnabled) glDisable(GL_SCISSOR_TEST);
}

// Returns the cached rectangle if neither this layout nor its enclosing clip has changed, and
// otherwise rebuilds it. The reference points at a member, so its content changes with a later
// rebuild.
const CCRect& Layout::getClippingRect() {
  bool handleScissor = true;
  Layout* clippingParent = nullptr;
  // Climbs as long as the ancestors are layouts. Those without clipping are passed over and the
  // nearest clipping one becomes the parent; the climb then goes on until a scissor layout is
  // found, which settles the scissor flag.
  for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent()) {
    Layout* layout = dynamic_cast<Layout*>(ancestor);
    if (layout == nullptr) break;
    if (!layout->isClippingEnabled()) continue;
    if (clippingParent == nullptr) clippingParent = layout;
    if (layout->getClippingType() == LAYOUT_CLIPPING_SCISSOR) {
      handleScissor = false;
      break;
    }
  }
  m_bHandleScissor = handleScissor;

  // Moving the layout or an ancestor, or a change of the enclosing clip, makes
  // the cache stale as surely as a resize does.
  const CCAffineTransform world = nodeToWorldTransform();
  CCRect parentRect;
  // The parent's rectangle is asked for before the cache test, so a change further up reaches this
  // layout through the recursion even when its own transform stayed the same.
  if (clippingParent != nullptr) parentRect = clippingParent->getClippingRect();
  if (!m_bClippingRectDirty && clippingParent == m_pClippingParent && sameTransform(world, m_clippingWorldTransform) &&
      (clippingParent == nullptr || sameRect(parentRect, m_clippingParentRect))) {
    return m_clippingRect;
  }
  m_pClippingParent = clippingParent;
  m_clippingWorldTransform = world;
  m_clippingParentRect = parentRect;

  // The position marks the anchor point in the parent's space, so the parent converts it to world
  // space; a root layout's position is used as it is.
  CCPoint origin = m_pParent != nullptr ? m_pParent->convertToWorldSpace(getPosition()) : getPosition();
  const float scissorWidth = m_size.width * world.a;
  const float scissorHeight = m_size.height * world.d;
  // Moves from the anchor point to the lower left corner. With a width of 100, a world scale of 2
  // and an anchor of 0.5, the scaled width is 200 and the origin moves 100 to the left. If the
  // anchor is ignored, the position is that corner already.
  if (!isIgnoreAnchorPointForPosition()) {
    origin.x -= scissorWidth * getAnchorPoint().x;
    origin.y -= scissorHeight * getAnchorPoint().y;
  }
  if (clippingParent != nullptr) {
    // Intersects the two boxes. A 100 by 100 box at (50, 50) inside a parent box of (0, 0, 120,
    // 120) gives right and top 120 and so a 70 by 70 result. Boxes that do not meet would give a
    // negative size, which is raised to 0.
    const float x = std::max(origin.x, parentRect.origin.x);
    const float y = std::max(origin.y, parentRect.origin.y);
    const float right = std::min(origin.x + scissorWidth, parentRect.origin.x + parentRect.size.width);
    const float top = std::min(origin.y + scissorHeight, parentRect.origin.y + parentRect.size.height);
    m_clippingRect = CCRect(x, y, std::max(0.0f, right - x), std::max(0.0f, top - y));
  } else {
    m_clippingRect = CCRect(origin.x, origin.y, scissorWidth, scissorHeight);
  }
  m_bClippingRectDirty = false;
  return m_clippingRect;
}

void Layout::setBackGroundColorType(LayoutBackGroundColorType type) {
  if (type == m_colorType) return;
  // The outgoing renderer is removed before the new one is made, so a solid and a gradient
  // renderer are not alive together. The pointers are nulled because the setters test them to
  // decide whether there is something to update.
  switch (m_colorType) {
    case LAYOUT_COLOR_NONE:
      if (m_pColorRender != nullptr) removeRenderer(m_pColorRender);
      if (m_pGradientRender != nullptr) removeRenderer(m_pGradientRender);
      m_pColorRender = nullptr;
      m_pGradientRender = nullptr;
      break;
    case LAYOUT_COLOR_SOLID:
      if (m_pColorRender != nullptr) removeRenderer(m_pColorRender);
      m_pColorRender = nullptr;
      break;
    case LAYOUT_COLOR_GRADIENT:
      if (m_pGradientRender != nullptr) removeRenderer(m_pGradientRender);
      m_pGradientRender = nullptr;
      break;
    default:
      break;
  }
  m_colorType = type;
  switch (type) {
    case LAYOUT_COLOR_SOLID:
      m_pColorRender = CCLayerColor::create();
      // A new renderer knows nothing of earlier setter calls, so the stored size, opacity and
      // colour are handed over here.
      m_pColorRender->setContentSize(m_size);
      m_pColorRender->setOpacity(m_nCOpacity);
      m_pColorRender->setColor(m_cColor);
      addRenderer(m_pColorRender, -2, -1);
      break;
    case LAYOUT_COLOR_GRADIENT:
      m_pGradientRender = CCLayerGradient::create();
      m_pGradientRender->setContentSize(m_size);
      m_pGradientRender->setOpacity(m_nCOpacity);
      m_pGradientRender->setStartColor(m_gStartColor);
      m_pGradientRender->setEndColor(m_gEndColor);
      m_pGradientRender->setVector(m_AlongVector);
      addRenderer(m_pGradientRender, -2, -1);
      break;
    default:
      break;
  }
}

void Layout::setBackGroundColor(const ccColor3B& color) {
  m_cColor = color;
  if (m_pColorRender != nullptr) m_pColorRender->setColor(color);
}

void Layout::setBackGroundColor(const ccColor3B& startColor, const ccColor3B& endColor) {
  m_gStartColor = startColor;
  if (m_pGradientRender != nullptr) m_pGradientRender->setStartColor(startColor);
  m_gEndColor = endColor;
  if (m_pGradientRender != nullptr) m_pGradientRender->setEndColor(endColor);
}

void Layout::setBackGroundColorOpacity(GLubyte opacity) {
  // One opacity serves both colour types and is kept even with no renderer, so it carries over
  // when the type changes.
  m_nCOpacity = opacity;
  switch (m_colorType) {
    case LAYOUT_COLOR_SOLID:
      if (m_pColorRender != nullptr) m_pColorRender->setOpacity(opacity);
      break;
    case LAYOUT_COLOR_GRADIENT:
      if (m_pGradientRender != nullptr) m_pGradientRender->setOpacity(opacity);
      break;
    default:
      break;
  }
}

void Layout::setBackGroundColorVector(const CCPoint& vector) {
  m_AlongVector = vector;
  if (m_pGradientRender != nullptr) m_pGradientRender->setVector(vector);
}

// The scale9 flag decides the class created here, and the static casts elsewhere rely on it
// matching the object behind m_pBackGroundImage.
void Layout::createBackGroundImageRenderer() {
  if (m_bBackGroundScale9Enabled) {
    extension::CCScale9Sprite* nine = extension::CCScale9Sprite::create();
    nine->setPreferredSize(m_size);
    m_pBackGroundImage = nine;
  } else {
    m_pBackGroundImage = CCSprite::create();
  }
  addRenderer(m_pBackGroundImage, -1, -1);
  m_pBackGroundImage->setPosition(CCPoint(m_size.width * 0.5f, m_size.height * 0.5f));
}

void Layout::setBackGroundImage(const char* fileName, TextureResType texType) {
  if (fileName == nullptr || fileName[0] == '\0') return;
  // An existing renderer is loaded again in place, so changing the image does not create a new
  // node.
  if (m_pBackGroundImage == nullptr) createBackGroundImageRenderer();
  m_strBackGroundImageFileName = fileName;
  m_eBGImageTexType = texType;
  // Both renderers load by the same two names; other types load nothing.
  auto load = [fileName, texType](auto* renderer) {
    if (texType == UI_TEX_TYPE_LOCAL) renderer->initWithFile(fileName);
    if (texType == UI_TEX_TYPE_PLIST) renderer->initWithSpriteFrameName(fileName);
  };
  if (m_bBackGroundScale9Enabled) {
    auto* nine = static_cast<extension::CCScale9Sprite*>(m_pBackGroundImage);
    load(nine);
    // Loading sets the nine-slice to the size of its image, so the stretch to the layout has to be
    // applied after it.
    nine->setPreferredSize(m_size);
  } else {
    load(static_cast<CCSprite*>(m_pBackGroundImage));
  }
  m_backGroundImageTextureSize = m_pBackGroundImage->getContentSize();
  m_pBackGroundImage->setPosition(CCPoint(m_size.width * 0.5f, m_size.height * 0.5f));
  // Colour and opacity are applied after loading, so values set before there was an image take
  // effect now.
  m_pBackGroundImage->setColor(m_backGroundImageColor);
  m_pBackGroundImage->setOpacity(m_backGroundImageOpacity);
}

void Layout::removeBackGroundImage() {
  if (m_pBackGroundImage == nullptr) return;
  removeRenderer(m_pBackGroundImage);
  m_pBackGroundImage = nullptr;
  // Forgetting the name keeps a later scale9 switch or a clone from loading the removed image
  // again.
  m_strBackGroundImageFileName.clear();
  m_backGroundImageTextureSize = CCSizeZero;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  if (m_bBackGroundScale9Enabled == enabled) return;
  // The old renderer has the wrong class for the new flag, so it goes before the flag changes. The
  // replacement is built, loaded from the remembered name and given the stored cap insets; with no
  // name remembered it stays empty.
  if (m_pBackGroundImage != nullptr) removeRenderer(m_pBackGroundImage);
  m_pBackGroundImage = nullptr;
  m_bBackGroundScale9Enabled = enabled;
  createBackGroundImageRenderer();
  setBackGroundImage(m_strBackGroundImageFileName.c_str(), m_eBGImageTexType);
  setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const CCRect& capInsets) {
  // Remembered for a plain sprite too, where they have no effect until scale9 is switched on.
  m_backGroundImageCapInsets = capInsets;
  if (m_bBackGroundScale9Enabled && m_pBackGroundImage != nullptr)
    static_cast<extension::CCScale9Sprite*>(m_pBackGroundImage)->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const ccColor3B& color) {
  m_backGroundImageColor = color;
  if (m_pBackGroundImage != nullptr) m_pBackGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(GLubyte opacity) {
  m_backGroundImageOpacity = opacity;
  if (m_pBackGroundImage != nullptr) m_pBackGroundImage->setOpacity(opacity);
}

}  // namespace cocos2d::ui
