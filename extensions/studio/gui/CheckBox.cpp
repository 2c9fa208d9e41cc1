/*
 * Implements a check box from five sprites: a box for each of the normal, pressed and disabled
 * looks, and a cross for the enabled and the disabled look. Two independent things decide what is
 * visible: the widget's state picks the box, and the selection decides whether a cross is shown
 * with it. The image loads all pass through loadInto, which stores the request, fills the sprite,
 * fits it and reapplies the shared properties. A touch that ends with focus flips the selection
 * and then informs the listener.
 */
#include "extensions/studio/gui/CheckBox.h"

#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createCheckBoxObject() { return CheckBox::create(); }

// Registers the name "CheckBox" with its creation function during static initialisation.
cocostudio::ObjectFactory::TypeEntry s_checkBoxEntry("CheckBox", &createCheckBoxObject);

}  // namespace

CheckBox* CheckBox::create() {
  CheckBox* box = new CheckBox();
  if (box->init()) {
    box->autorelease();
    return box;
  }
  delete box;
  return nullptr;
}

bool CheckBox::init() {
  if (!Widget::init()) return false;
  // Reaches for the cross sprite when the value changes, so the renderers have to exist by now.
  setSelectedState(false);
  setTouchEnabled(true);
  return true;
}

// All five share one order, so the order of adding matters: each cross is added after the boxes it
// is shown on and is drawn over them.
void CheckBox::createRenderers() {
  m_pBackGroundBoxRenderer = CCSprite::create();
  m_pBackGroundSelectedBoxRenderer = CCSprite::create();
  m_pFrontCrossRenderer = CCSprite::create();
  m_pBackGroundBoxDisabledRenderer = CCSprite::create();
  m_pFrontCrossDisabledRenderer = CCSprite::create();
  addRenderer(m_pBackGroundBoxRenderer, -1, -1);
  addRenderer(m_pBackGroundSelectedBoxRenderer, -1, -1);
  addRenderer(m_pFrontCrossRenderer, -1, -1);
  addRenderer(m_pBackGroundBoxDisabledRenderer, -1, -1);
  addRenderer(m_pFrontCrossDisabledRenderer, -1, -1);
}

// Null or empty names are skipped one by one, leaving those images unchanged.
void CheckBox::loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                            const char* backGroundDisabled, const char* frontCrossDisabled, TextureResType texType) {
  loadTextureBackGround(backGround, texType);
  loadTextureBackGroundSelected(backGroundSelected, texType);
  loadTextureFrontCross(cross, texType);
  loadTextureBackGroundDisabled(backGroundDisabled, texType);
  loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

// The name and type are stored before loading so that copyOwnProperties can repeat the request on
// a clone. The fit comes ahead of the anchor because fitting the normal box may change m_size.
void CheckBox::loadInto(CCSprite* renderer, const char* name, TextureResType type, std::string* storedName,
                        TextureResType* storedType) {
  if (name == nullptr || *name == '\0') return;
  *storedName = name;
  *storedType = type;
  loadRendererImage(renderer, name, type);
  fitRenderer(renderer);
  reapplyAnchorPoint();
  applyFlipXToRenderers();
  applyFlipYToRenderers();
  applyColorAndOpacityTo(renderer);
}

void CheckBox::loadTextureBackGround(const char* backGround, TextureResType type) {
  loadInto(m_pBackGroundBoxRenderer, backGround, type, &m_backGroundFileName, &m_eBackGroundTexType);
}

void CheckBox::loadTextureBackGroundSelected(const char* backGroundSelected, TextureResType texType) {
  loadInto(m_pBackGroundSelectedBoxRenderer, backGroundSelected, texType, &m_backGroundSelectedFileName,
           &m_eBackGroundSelectedTexType);
}

void CheckBox::loadTextureFrontCross(const char* cross, TextureResType texType) {
  loadInto(m_pFrontCrossRenderer, cross, texType, &m_frontCrossFileName, &m_eFrontCrossTexType);
}

void CheckBox::loadTextureBackGroundDisabled(const char* backGroundDisabled, TextureResType texType) {
  loadInto(m_pBackGroundBoxDisabledRenderer, backGroundDisabled, texType, &m_backGroundDisabledFileName,
           &m_eBackGroundDisabledTexType);
}

void CheckBox::loadTextureFrontCrossDisabled(const char* frontCrossDisabled, TextureResType texType) {
  loadInto(m_pFrontCrossDisabledRenderer, frontCrossDisabled, texType, &m_frontCrossDisabledFileName,
           &m_eFrontCrossDisabledTexType);
}

// When the size follows the content, each sprite is shown unscaled and the normal box alone sets
// the widget size. With a 40 x 40 box and a 30 x 30 cross, m_size becomes 40 x 40 and the cross
// stays at 30 x 30. Otherwise each sprite is stretched to m_size.
void CheckBox::fitRenderer(CCSprite* renderer) {
  if (m_bIgnoreSize) {
    renderer->setScale(1.0f);
    if (renderer == m_pBackGroundBoxRenderer) m_size = renderer->getContentSize();
    return;
  }
  stretchRendererTo(renderer, m_size);
}

// Each sprite is fitted again, hidden ones included, so a later state change needs no fitting.
void CheckBox::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitRenderer(m_pBackGroundBoxRenderer);
  fitRenderer(m_pBackGroundSelectedBoxRenderer);
  fitRenderer(m_pFrontCrossRenderer);
  fitRenderer(m_pBackGroundBoxDisabledRenderer);
  fitRenderer(m_pFrontCrossDisabledRenderer);
}

void CheckBox::onTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  m_touchEndPos = touch->getLocation();
  // A listener may remove the box from its parent during the calls below; this reference keeps the
  // object alive until the release at the end.
  retain();
  // Without focus the touch ends with no toggle and no event. The flag has to be read before
  // setFocused(false) clears it.
  if (m_bFocus) {
    sendTouchEvent(TOUCH_EVENT_ENDED);
    if (m_bIsSelected) {
      // The selection changes before the event goes out, so a listener that asks the box sees the
      // new value.
      setSelectedState(false);
      unSelectedEvent();
    } else {
      setSelectedState(true);
      selectedEvent();
    }
  }
  setFocused(false);
  // The parent hears of the touch's end whether or not the box was toggled.
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(2, this, m_touchEndPos);
  release();
}

// Needs both a target and a selector; with either missing, the change stays silent.
void CheckBox::selectedEvent() {
  if (m_pCheckBoxEventListener != nullptr && m_pfnCheckBoxEventSelector != nullptr) {
    (m_pCheckBoxEventListener->*m_pfnCheckBoxEventSelector)(this, CHECKBOX_STATE_EVENT_SELECTED);
  }
}

void CheckBox::unSelectedEvent() {
  if (m_pCheckBoxEventListener != nullptr && m_pfnCheckBoxEventSelector != nullptr) {
    (m_pCheckBoxEventListener->*m_pfnCheckBoxEventSelector)(this, CHECKBOX_STATE_EVENT_UNSELECTED);
  }
}

// Replaces the earlier listener, so there is one at a time. No reference is taken here: the target
// has to outlive its registration, or be cleared by passing null.
void CheckBox::addEventListenerCheckBox(CCObject* target, SEL_SelectedStateEvent selector) {
  m_pCheckBoxEventListener = target;
  m_pfnCheckBoxEventSelector = selector;
}

// Sends no event, so code can set the selection without triggering the listener; only onTouchEnded
// reports changes. An unchanged value returns before any sprite is touched.
void CheckBox::setSelectedState(bool selected) {
  if (selected == m_bIsSelected) return;
  m_bIsSelected = selected;
  m_pFrontCrossRenderer->setVisible(selected);
}

void CheckBox::showNormalState() {
  m_pBackGroundBoxRenderer->setVisible(true);
  m_pBackGroundSelectedBoxRenderer->setVisible(false);
  m_pBackGroundBoxDisabledRenderer->setVisible(false);
  m_pFrontCrossDisabledRenderer->setVisible(false);
  // The disabled look hid the cross; a selected box shows it again.
  if (m_bIsSelected) m_pFrontCrossRenderer->setVisible(true);
}

// Leaves the enabled cross as it is, because the selection changes only when the touch ends.
void CheckBox::showPressedState() {
  m_pBackGroundBoxRenderer->setVisible(false);
  m_pBackGroundSelectedBoxRenderer->setVisible(true);
  m_pBackGroundBoxDisabledRenderer->setVisible(false);
  m_pFrontCrossDisabledRenderer->setVisible(false);
}

void CheckBox::showDisabledState() {
  m_pBackGroundBoxRenderer->setVisible(false);
  m_pBackGroundSelectedBoxRenderer->setVisible(false);
  m_pBackGroundBoxDisabledRenderer->setVisible(true);
  m_pFrontCrossRenderer->setVisible(false);
  // Only a selected box needs its cross swapped for the disabled one; the normal and pressed
  // states hide that one again.
  if (m_bIsSelected) m_pFrontCrossDisabledRenderer->setVisible(true);
}

// Boxes and crosses get the same anchor so that they stay lined up when the state swaps them.
void CheckBox::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pBackGroundBoxRenderer->setAnchorPoint(point);
  m_pBackGroundSelectedBoxRenderer->setAnchorPoint(point);
  m_pBackGroundBoxDisabledRenderer->setAnchorPoint(point);
  m_pFrontCrossRenderer->setAnchorPoint(point);
  m_pFrontCrossDisabledRenderer->setAnchorPoint(point);
}

// The normal box's own size before scaling, which can differ from the widget size when the images
// are stretched.
const CCSize& CheckBox::getContentSize() const { return m_pBackGroundBoxRenderer->getContentSize(); }

// The normal box stands for the widget in every state, even while it is hidden.
CCNode* CheckBox::getVirtualRenderer() { return m_pBackGroundBoxRenderer; }

std::string CheckBox::getDescription() const { return "CheckBox"; }

// Hidden sprites are coloured as well, so a state change shows the right colour without further
// work.
void CheckBox::applyColorToRenderers() {
  for (CCNode* renderer : {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
                           m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer}) {
    applyColorTo(renderer);
  }
}

void CheckBox::applyOpacityToRenderers() {
  for (CCNode* renderer : {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
                           m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer}) {
    applyOpacityTo(renderer);
  }
}

void CheckBox::applyColorAndOpacityToRenderers() {
  for (CCNode* renderer : {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
                           m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer}) {
    applyColorAndOpacityTo(renderer);
  }
}

// Mirrors by the sprites' flip flags, which leaves the scale from fitRenderer alone.
void CheckBox::applyFlipXToRenderers() {
  for (CCSprite* renderer : {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
                             m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer}) {
    renderer->setFlipX(m_bFlipX);
  }
}

void CheckBox::applyFlipYToRenderers() {
  for (CCSprite* renderer : {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
                             m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer}) {
    renderer->setFlipY(m_bFlipY);
  }
}

Widget* CheckBox::newCloneInstance() { return CheckBox::create(); }

// A model of another type changes nothing, and an image the model never loaded has an empty name
// that loadInto skips. The listener is not carried over, so a clone needs its own registration.
void CheckBox::copyOwnProperties(Widget* model) {
  auto* box = dynamic_cast<CheckBox*>(model);
  if (box == nullptr) return;
  loadTextureBackGround(box->m_backGroundFileName.c_str(), box->m_eBackGroundTexType);
  loadTextureBackGroundSelected(box->m_backGroundSelectedFileName.c_str(), box->m_eBackGroundSelectedTexType);
  loadTextureFrontCross(box->m_frontCrossFileName.c_str(), box->m_eFrontCrossTexType);
  loadTextureBackGroundDisabled(box->m_backGroundDisabledFileName.c_str(), box->m_eBackGroundDisabledTexType);
  loadTextureFrontCrossDisabled(box->m_frontCrossDisabledFileName.c_str(), box->m_eFrontCrossDisabledTexType);
  // Sets the cross without sending an event, so cloning a selected box notifies nobody.
  setSelectedState(box->m_bIsSelected);
}

}  // namespace cocos2d::ui
