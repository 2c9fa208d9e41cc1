/*
 * Keeps up to three image children in step with the item's state. The image setters go through
 * replaceImage, which swaps the child and its held slot together, and then refreshImageVisibility
 * picks what shows from the enabled state. Selecting and unselecting set visibility directly, so a
 * later refresh hides the selected image again. The image item only turns file names or frames
 * into sprites and hands them to the same setters.
 */
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d {

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normal, CCNode* selected, CCNode* disabled) {
  return create(normal, selected, disabled, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                           SEL_MenuHandler selector) {
  CCMenuItemSprite* item = new CCMenuItemSprite();
  item->initWithNormalSprite(normal, selected, disabled, target, selector);
  item->autorelease();
  return item;
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                            SEL_MenuHandler selector) {
  initWithTarget(target, selector);
  // The order decides who gets a node passed twice. With the same node as normal and selected,
  // normal takes it; it then has a parent, so the selected slot stays empty and selected() keeps
  // showing the normal image.
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  // setNormalImage returns early for an image already in the slot; the size is still taken from it
  // here.
  if (m_pNormalImage != nullptr) setContentSize(m_pNormalImage->getContentSize());
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

// An image that already has a parent (another slot of this item included)
// is refused: it would be stored without being this item's child.
void CCMenuItemSprite::replaceImage(CCHeldPart<CCNode>& slot, CCNode* image, int tag) {
  // Also covers null for an empty slot. Without this exit the slot's own image would reach the
  // parent check and be reported, being a child of this item already.
  if (image == slot) return;
  if (image != nullptr && image->getParent() != nullptr) {
    ccSayOnceHere("CCMenuItemSprite: image %d already has a parent; the item keeps its image", tag);
    return;
  }
  if (image != nullptr && !ccMayHoldPart(this, image, "image")) return;
  if (image != nullptr) {
    addChild(image, 0, tag);
    image->setAnchorPoint(CCPoint(0, 0));
  }
  // Old and new image share the tag for a moment, so the old one is removed by pointer, not by
  // tag. A null image comes here too and empties the slot.
  if (slot != nullptr) removeChild(slot, true);
  slot.hold(image);
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
  // Nothing is refreshed for the same image, so a pressed item goes on showing its selected image.
  if (image == m_pNormalImage) return;
  replaceImage(m_pNormalImage, image, kNormalTag);
  // Reads the slot, not the argument: after a refusal the size comes from the image that was kept,
  // and clearing the slot leaves the last size in place.
  if (m_pNormalImage != nullptr) setContentSize(m_pNormalImage->getContentSize());
  refreshImageVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
  replaceImage(m_pSelectedImage, image, kSelectedTag);
  refreshImageVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
  replaceImage(m_pDisabledImage, image, kDisableTag);
  refreshImageVisibility();
}

void CCMenuItemSprite::refreshImageVisibility() {
  // A disabled item without a disabled image falls back to its normal one.
  const bool showDisabled = !m_bEnabled && m_pDisabledImage != nullptr;
  if (m_pNormalImage != nullptr) m_pNormalImage->setVisible(!showDisabled);
  if (m_pSelectedImage != nullptr) m_pSelectedImage->setVisible(false);
  if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(showDisabled);
}

void CCMenuItemSprite::selected() {
  CCMenuItem::selected();
  // Without a normal image only the base state changes; the other images keep their visibility.
  if (m_pNormalImage == nullptr) return;
  if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(false);
  if (m_pSelectedImage != nullptr) {
    m_pNormalImage->setVisible(false);
    m_pSelectedImage->setVisible(true);
  } else {
    m_pNormalImage->setVisible(true);
  }
}

void CCMenuItemSprite::unselected() {
  CCMenuItem::unselected();
  if (m_pNormalImage == nullptr) return;
  m_pNormalImage->setVisible(true);
  if (m_pSelectedImage != nullptr) m_pSelectedImage->setVisible(false);
  if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(false);
}

void CCMenuItemSprite::setEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  CCMenuItem::setEnabled(enabled);
  refreshImageVisibility();
}

CCMenuItemImage* CCMenuItemImage::create() {
  CCMenuItemImage* item = new CCMenuItemImage();
  item->init();
  item->autorelease();
  return item;
}

CCMenuItemImage* CCMenuItemImage::create(const char* normal, const char* selected) {
  return create(normal, selected, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normal, const char* selected, const char* disabled) {
  return create(normal, selected, disabled, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normal, const char* selected, const char* disabled,
                                         CCObject* target, SEL_MenuHandler selector) {
  CCMenuItemImage* item = new CCMenuItemImage();
  item->initWithNormalImage(normal, selected, disabled, target, selector);
  item->autorelease();
  return item;
}

bool CCMenuItemImage::init() { return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr, nullptr); }

bool CCMenuItemImage::initWithNormalImage(const char* normal, const char* selected, const char* disabled,
                                          CCObject* target, SEL_MenuHandler selector) {
  // A null name skips the sprite and is passed on as null, which leaves that slot empty.
  CCNode* normalSprite = normal != nullptr ? CCSprite::create(normal) : nullptr;
  CCNode* selectedSprite = selected != nullptr ? CCSprite::create(selected) : nullptr;
  CCNode* disabledSprite = disabled != nullptr ? CCSprite::create(disabled) : nullptr;
  return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
  // Each call makes a new sprite, so setting the same frame twice still replaces the child.
  setNormalImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
  setSelectedImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
  setDisabledImage(CCSprite::createWithSpriteFrame(frame));
}

}  // namespace cocos2d
