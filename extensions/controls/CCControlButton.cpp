/*
 * Implements a push button made of a title label and a stretchable background, each of which can
 * differ by state. Four dictionaries keyed by state hold titles, colours, labels and backgrounds,
 * and a missing entry falls back to the normal state. The setters fill these tables, and
 * needsLayout picks the entries of the current state, shows them and sizes the button around them.
 * Touches change the pushed and highlighted flags, which leads to a layout and a zoom, and then
 * send control events. The initialisers all end in initWithLabelAndBackgroundSprite, which must
 * run before any layout takes effect.
 */
#include "extensions/controls/CCControlButton.h"

#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelProtocol.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/controls/CCControlUtils.h"
#include "extensions/controls/CCScale9Sprite.h"

namespace cocos2d::extension {
namespace {

// Shared by the factories that take arguments. The button is autoreleased, so a caller that keeps
// it has to retain it.
template <typename Init>
CCControlButton* made(Init init) {
  auto* button = new CCControlButton();
  init(button);
  button->autorelease();
  return button;
}

// The entry of the state, else the normal state's.
CCObject* lookUp(CCDictionary* table, CCControlState state) {
  if (table == nullptr) return nullptr;
  // A lookup for the selected state, 8, in a table that holds only the normal state, 1, ends with
  // the entry of the normal state. The result is null when that is missing too.
  if (CCObject* found = table->objectForKey(intptr_t(state))) return found;
  return table->objectForKey(intptr_t(CCControlStateNormal));
}

const int kZoomTag = int(CCControlButton::kZoomActionTag);

}  // namespace

CCControlButton::CCControlButton() = default;

// The current title is a plain pointer with a reference counted by hand, taken in needsLayout,
// hence the release here.
CCControlButton::~CCControlButton() {
  if (m_currentTitle != nullptr) m_currentTitle->release();
}

CCControlButton* CCControlButton::create() {
  auto* button = new CCControlButton();
  if (!button->init()) {
    // The button has not been autoreleased yet, so this gives up the one reference that new
    // created.
    button->release();
    return nullptr;
  }
  button->autorelease();
  return button;
}

CCControlButton* CCControlButton::create(CCNode* label, CCScale9Sprite* backgroundSprite) {
  return made([&](CCControlButton* b) { b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

CCControlButton* CCControlButton::create(std::string title, const char* fontName, float fontSize) {
  return made([&](CCControlButton* b) { b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

CCControlButton* CCControlButton::create(CCScale9Sprite* sprite) {
  return made([&](CCControlButton* b) { b->initWithBackgroundSprite(sprite); });
}

// Builds a button with an empty title and an empty background, to be filled in later through the
// setters for each state.
bool CCControlButton::init() {
  return initWithLabelAndBackgroundSprite(CCLabelTTF::createWithDefaultFont("", "Helvetica", 12),
                                          CCScale9Sprite::create());
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(std::string title, const char* fontName, float fontSize) {
  return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title.c_str(), fontName, fontSize),
                                          CCScale9Sprite::create());
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite* sprite) {
  return initWithLabelAndBackgroundSprite(CCLabelTTF::createWithDefaultFont("", "Arial", 30), sprite);
}

// The order matters: first the base, then the empty tables, then the defaults, and last the
// entries for the normal state. The setters for a state do nothing while their table is null, so
// the tables have to come before them.
bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode* label, CCScale9Sprite* backgroundSprite) {
  if (!CCControl::init()) return false;
  // Set only once the base init is through. Its virtual setters already call needsLayout on this
  // class, which on a new button returns at once until this flag is true.
  m_parentInited = true;
  setTitleDispatchTable(CCDictionary::create());
  setTitleColorDispatchTable(CCDictionary::create());
  setTitleLabelDispatchTable(CCDictionary::create());
  setBackgroundSpriteDispatchTable(CCDictionary::create());

  setTouchEnabled(true);
  m_isPushed = false;
  m_zoomOnTouchDown = true;
  if (m_currentTitle != nullptr) m_currentTitle->release();
  m_currentTitle = nullptr;
  setAdjustBackgroundImage(true);
  // A size of zero by zero keeps the background fitted to the title, in line with the line above.
  setPreferredSize(CCSize(0, 0));

  ignoreAnchorPointForPosition(false);
  setAnchorPoint(CCPoint(0.5f, 0.5f));

  // Only makes these the current parts. They become children when they are entered for a state
  // further down, and each layout picks the current parts from the tables again.
  setTitleLabel(label);
  setBackgroundSprite(backgroundSprite);

  setColor(ccc3(255, 255, 255));
  setOpacity(255);
  setOpacityModifyRGB(true);

  // The label may be any node, so its text interface is looked for at run time. A label without
  // one is still used, but the title starts empty.
  auto* labelText = dynamic_cast<CCLabelProtocol*>(label);
  if (label != nullptr && labelText == nullptr) ccSayOnceOf(this, "the title label has no text to show");
  const char* title = labelText != nullptr ? labelText->getString() : nullptr;
  setTitleForState(CCString::create(title != nullptr ? title : ""), CCControlStateNormal);
  // The label's colour is copied into the table because needsLayout paints the label with the
  // table's colour; otherwise a red label would turn white.
  setTitleColorForState(label != nullptr ? label->getColor() : ccc3(255, 255, 255), CCControlStateNormal);
  setTitleLabelForState(label, CCControlStateNormal);
  // With no sprite there is no entry for the normal state, and the layout manages without a
  // background.
  if (backgroundSprite != nullptr) setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);

  setLabelAnchorPoint(CCPoint(0.5f, 0.5f));
  needsLayout();
  return true;
}

// Exchanges the held reference only; the child list and the tables are left alone, which lets
// needsLayout call it on every pass.
void CCControlButton::setTitleLabel(CCNode* label) { m_titleLabel.hold(label); }

void CCControlButton::setBackgroundSprite(CCScale9Sprite* sprite) { m_backgroundSprite.hold(sprite); }

void CCControlButton::setTitleDispatchTable(CCDictionary* table) { m_titleDispatchTable.hold(table); }

void CCControlButton::setTitleColorDispatchTable(CCDictionary* table) { m_titleColorDispatchTable.hold(table); }

void CCControlButton::setTitleLabelDispatchTable(CCDictionary* table) { m_titleLabelDispatchTable.hold(table); }

void CCControlButton::setBackgroundSpriteDispatchTable(CCDictionary* table) {
  m_backgroundSpriteDispatchTable.hold(table);
}

// Zero by zero means that the background follows the title; any other size switches that off and
// is given to the backgrounds of every state, hidden ones included. Sprites added later receive it
// in setBackgroundSpriteForState.
void CCControlButton::setPreferredSize(CCSize size) {
  if (size.width == 0 && size.height == 0) {
    m_doesAdjustBackgroundImage = true;
  } else {
    m_doesAdjustBackgroundImage = false;
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
      static_cast<CCScale9Sprite*>(element->getObject())->setPreferredSize(size);
    }
  }
  m_preferredSize = size;
  needsLayout();
}

// Switches between fitting the background to the title and using its preferred size, without
// changing the stored m_preferredSize.
void CCControlButton::setAdjustBackgroundImage(bool adjust) {
  m_doesAdjustBackgroundImage = adjust;
  needsLayout();
}

// The margins count only while the background is fitted to the title.
void CCControlButton::setMargins(int marginH, int marginV) {
  m_marginV = marginV;
  m_marginH = marginH;
  needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint anchorPoint) {
  m_labelAnchorPoint = anchorPoint;
  if (m_titleLabel != nullptr) m_titleLabel->setAnchorPoint(anchorPoint);
}

// An empty string is returned when there is no table, but null when the table has no entry for
// this state or the normal one, so callers test the result.
CCString* CCControlButton::getTitleForState(CCControlState state) {
  if (m_titleDispatchTable == nullptr) return CCString::create("");
  return static_cast<CCString*>(lookUp(m_titleDispatchTable, state));
}

// A null title removes the entry, after which the state shows the normal title again.
void CCControlButton::setTitleForState(CCString* title, CCControlState state) {
  if (m_titleDispatchTable == nullptr) return;
  // The title passed in may be the one stored, and the removal below could then free it before it
  // is put back.
  if (title != nullptr) title->retain();
  m_titleDispatchTable->removeObjectForKey(intptr_t(state));
  if (title != nullptr) {
    m_titleDispatchTable->setObject(title, intptr_t(state));
    title->release();
  }
  // Only a change to the state on show is laid out now; others appear when a later layout looks
  // them up.
  if (getState() == state) needsLayout();
}

// White is the last resort, when neither the state nor the normal state has a colour.
const ccColor3B CCControlButton::getTitleColorForState(CCControlState state) {
  auto* colour = static_cast<CCColor3bObject*>(lookUp(m_titleColorDispatchTable, state));
  return colour != nullptr ? colour->value : ccc3(255, 255, 255);
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state) {
  if (m_titleColorDispatchTable == nullptr) return;
  m_titleColorDispatchTable->removeObjectForKey(intptr_t(state));
  // The dictionary holds objects only, so the colour is wrapped in one; autorelease gives up the
  // reference from new and leaves the table's.
  auto* colour = new CCColor3bObject(color);
  colour->autorelease();
  m_titleColorDispatchTable->setObject(colour, intptr_t(state));
  if (getState() == state) needsLayout();
}

CCNode* CCControlButton::getTitleLabelForState(CCControlState state) {
  return static_cast<CCNode*>(lookUp(m_titleLabelDispatchTable, state));
}

void CCControlButton::setTitleLabelForState(CCNode* label, CCControlState state) {
  if (m_titleLabelDispatchTable == nullptr) return;
  // A refusal comes before anything is changed, so the state keeps its earlier label.
  if (label != nullptr && !ccMayHoldPart(this, label, "title label")) return;
  // The new label may be the old one, which the removal below would free.
  if (label != nullptr) label->retain();
  if (auto* previous = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(intptr_t(state)))) {
    // The old label leaves the child list as well as the table; otherwise it would stay a hidden
    // child of the button.
    removeChild(previous, true);
    m_titleLabelDispatchTable->removeObjectForKey(intptr_t(state));
  }
  if (label != nullptr) {
    m_titleLabelDispatchTable->setObject(label, intptr_t(state));
    // Labels of all states are children at the same time, and each stays hidden until needsLayout
    // picks it.
    label->setVisible(false);
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Order 1 draws the title above a background, which is added at its own order, 0 by default.
    addChild(label, 1);
    label->release();
  }
  if (getState() == state) needsLayout();
}

// Replaces the label with a new one of size 12 carrying the state's title, so a size chosen
// earlier has to be set again afterwards.
void CCControlButton::setTitleTTFForState(const char* fontName, CCControlState state) {
  CCString* title = getTitleForState(state);
  setTitleLabelForState(CCLabelTTF::create(title != nullptr ? title->getCString() : "", fontName, 12), state);
}

// Answers for the normal label when the state has none, and with an empty string when the label is
// not a CCLabelTTF.
const char* CCControlButton::getTitleTTFForState(CCControlState state) {
  auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
  return label != nullptr ? label->getFontName() : "";
}

// Through the same fallback, a state without its own label changes the size of the normal label.
// Other kinds of label are left alone.
void CCControlButton::setTitleTTFSizeForState(float size, CCControlState state) {
  if (auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state))) label->setFontSize(size);
}

float CCControlButton::getTitleTTFSizeForState(CCControlState state) {
  auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
  return label != nullptr ? label->getFontSize() : 0;
}

// Swaps in a bitmap font label with the state's title. From then on the TTF getters for this state
// give an empty name and size 0.
void CCControlButton::setTitleBMFontForState(const char* fntFile, CCControlState state) {
  CCString* title = getTitleForState(state);
  setTitleLabelForState(CCLabelBMFont::create(title != nullptr ? title->getCString() : "", fntFile), state);
}

const char* CCControlButton::getTitleBMFontForState(CCControlState state) {
  auto* label = dynamic_cast<CCLabelBMFont*>(getTitleLabelForState(state));
  return label != nullptr ? label->getFntFile() : "";
}

CCScale9Sprite* CCControlButton::getBackgroundSpriteForState(CCControlState state) {
  return static_cast<CCScale9Sprite*>(lookUp(m_backgroundSpriteDispatchTable, state));
}

// Works like setTitleLabelForState: check, retain, remove the old sprite from children and table,
// enter the new one. A null sprite just clears the state, which then uses the normal background.
void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state) {
  if (m_backgroundSpriteDispatchTable == nullptr) return;
  if (sprite != nullptr && !ccMayHoldPart(this, sprite, "background sprite")) return;
  if (sprite != nullptr) sprite->retain();
  if (auto* previous = static_cast<CCNode*>(m_backgroundSpriteDispatchTable->objectForKey(intptr_t(state)))) {
    removeChild(previous, true);
    m_backgroundSpriteDispatchTable->removeObjectForKey(intptr_t(state));
  }
  if (sprite != nullptr) {
    m_backgroundSpriteDispatchTable->setObject(sprite, intptr_t(state));
    sprite->setVisible(false);
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    addChild(sprite);
    // A sprite that joins after setPreferredSize was called gets the size here; with zero by zero
    // it keeps its own.
    if (m_preferredSize.width != 0 || m_preferredSize.height != 0) sprite->setPreferredSize(m_preferredSize);
    sprite->release();
  }
  if (getState() == state) needsLayout();
}

void CCControlButton::setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state) {
  setBackgroundSpriteForState(CCScale9Sprite::createWithSpriteFrame(spriteFrame), state);
}

// Colours the backgrounds of all states, not just the visible one, so the tint stays the same when
// the state changes. Title colours have their own table.
void CCControlButton::setColor(const ccColor3B& color) {
  CCControl::setColor(color);
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
    static_cast<CCScale9Sprite*>(element->getObject())->setColor(color);
  }
}

void CCControlButton::setOpacity(GLubyte opacity) {
  CCControl::setOpacity(opacity);
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
    static_cast<CCScale9Sprite*>(element->getObject())->setOpacity(opacity);
  }
}

void CCControlButton::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  needsLayout();
}

void CCControlButton::setSelected(bool selected) {
  CCControl::setSelected(selected);
  needsLayout();
}

void CCControlButton::setHighlighted(bool highlighted) {
  // The zoom action may hold the last reference to the button: stopping it
  // must not free the button while this runs.
  retain();
  // Set ahead of the base call, whose needsLayout already looks up the parts by state.
  m_eState = highlighted ? CCControlStateHighlighted : CCControlStateNormal;
  CCControl::setHighlighted(highlighted);
  // Ends a zoom still under way, so that two of them do not pull the scale in different
  // directions.
  if (getActionByTag(kZoomTag) != nullptr) stopActionByTag(kZoomTag);
  needsLayout();
  if (m_zoomOnTouchDown) {
    // Only a highlighted, enabled and unselected button grows to 1.1; every other combination goes
    // back to 1. The targets are absolute, so repeated presses do not add up.
    const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? 1.1f : 1.0f;
    CCAction* zoom = CCScaleTo::create(0.05f, scale);
    zoom->setTag(kZoomTag);
    runAction(zoom);
  }
  release();
}

// Returning false declines the touch. Hidden ancestors are tested as well, because the button's
// own visible flag says nothing about them.
bool CCControlButton::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
  m_isPushed = true;
  // Comes before the event, so that a target asking for the state sees the button already pressed.
  setHighlighted(true);
  sendActionsForControlEvents(CCControlEventTouchDown);
  return true;
}

void CCControlButton::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  // A button disabled or selected during the press drops its highlight and sends no drag events.
  if (!isEnabled() || !isPushed() || isSelected()) {
    if (isHighlighted()) setHighlighted(false);
    return;
  }
  const bool inside = isTouchInside(touch);
  // The highlight doubles as a record of whether the finger was inside at the last move. Sliding
  // out sends DragExit once and then DragOutside; coming back sends DragEnter once and then
  // DragInside.
  if (inside && !isHighlighted()) {
    setHighlighted(true);
    sendActionsForControlEvents(CCControlEventTouchDragEnter);
  } else if (inside && isHighlighted()) {
    sendActionsForControlEvents(CCControlEventTouchDragInside);
  } else if (!inside && isHighlighted()) {
    setHighlighted(false);
    sendActionsForControlEvents(CCControlEventTouchDragExit);
  } else {
    sendActionsForControlEvents(CCControlEventTouchDragOutside);
  }
}

void CCControlButton::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  m_isPushed = false;
  setHighlighted(false);
  // The hit test comes after the highlight is gone, so it uses the size laid out for the normal
  // state.
  sendActionsForControlEvents(isTouchInside(touch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
}

// The position does not matter here: a cancelled touch sends the same event inside and outside.
void CCControlButton::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  m_isPushed = false;
  setHighlighted(false);
  sendActionsForControlEvents(CCControlEventTouchCancel);
}

// Rebuilds the view in steps: hide the old parts, take those of the current state, fit the
// background, size the button to both, then centre and show them. Setters call it freely, so it
// must give the same result when nothing has changed.
void CCControlButton::needsLayout() {
  if (!m_parentInited) return;
  // The parts on show may belong to the previous state; once replaced below they could no longer
  // be reached from here and would stay visible.
  if (m_titleLabel != nullptr) m_titleLabel->setVisible(false);
  if (m_backgroundSprite != nullptr) m_backgroundSprite->setVisible(false);
  setLabelAnchorPoint(m_labelAnchorPoint);

  const CCControlState state = getState();
  CCString* title = getTitleForState(state);
  // Retained before the old one is released, as both are often the same object.
  if (title != nullptr) title->retain();
  if (m_currentTitle != nullptr) m_currentTitle->release();
  m_currentTitle = title;
  m_currentTitleColor = getTitleColorForState(state);
  setTitleLabel(getTitleLabelForState(state));

  auto* labelText = dynamic_cast<CCLabelProtocol*>(m_titleLabel.get());
  // The text is written on every layout because several states may share the normal label: if only
  // the title differs for the highlighted state, the same label is given the other text.
  if (labelText != nullptr && m_currentTitle != nullptr) labelText->setString(m_currentTitle->getCString());
  const CCSize size = getContentSize();
  // A provisional centre from the old size. It puts both parts on one point, so that their boxes
  // overlap properly in the union below.
  const CCPoint centre(size.width / 2, size.height / 2);
  if (m_titleLabel != nullptr) {
    m_titleLabel->setColor(m_currentTitleColor);
    m_titleLabel->setPosition(centre);
  }
  setBackgroundSprite(getBackgroundSpriteForState(state));
  if (m_backgroundSprite != nullptr) m_backgroundSprite->setPosition(centre);

  const CCSize titleSize = m_titleLabel != nullptr ? m_titleLabel->boundingBox().size : CCSize();
  if (m_backgroundSprite != nullptr) {
    if (m_doesAdjustBackgroundImage) {
      // The margin is added on both sides: a title of 60 by 20 with margins 24 and 12 gives a
      // background of 108 by 44.
      m_backgroundSprite->setContentSize(
          CCSize(titleSize.width + 2.0f * float(m_marginH), titleSize.height + 2.0f * float(m_marginV)));
    } else {
      CCSize preferred = m_backgroundSprite->getPreferredSize();
      // Each direction falls back by itself: a preferred size of 200 by 0 with a title 20 high
      // becomes 200 by 20.
      if (preferred.width <= 0) preferred.width = titleSize.width;
      if (preferred.height <= 0) preferred.height = titleSize.height;
      m_backgroundSprite->setContentSize(preferred);
    }
  }

  const CCRect titleRect = m_titleLabel != nullptr ? m_titleLabel->boundingBox() : CCRectZero;
  const CCRect backgroundRect = m_backgroundSprite != nullptr ? m_backgroundSprite->boundingBox() : CCRectZero;
  // The union makes the button cover the larger part in each direction, so a title wider than its
  // background still lies within the touch area.
  setContentSize(CCControlUtils::CCRectUnion(titleRect, backgroundRect).size);

  const CCSize content = getContentSize();
  // The size may just have changed, so the centre is worked out again; for 108 by 44 both parts
  // move to 54, 22.
  const CCPoint middle(content.width / 2, content.height / 2);
  if (m_titleLabel != nullptr) {
    m_titleLabel->setPosition(middle);
    m_titleLabel->setVisible(true);
  }
  if (m_backgroundSprite != nullptr) {
    m_backgroundSprite->setPosition(middle);
    m_backgroundSprite->setVisible(true);
  }
}

}  // namespace cocos2d::extension
