#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCArray;
class CCSpriteFrame;

// Tags of the label item's zoom action and of the toggle's shown sub-item.
constexpr unsigned int kZoomActionTag = 0xC0C05002u;
constexpr unsigned int kCurrentItemTag = 0xC0C05001u;

// A touchable entry of a menu. Activation calls the native target's selector,
// then the item's script listeners (MENU_ITEM_CLICKED_EVENT); a disabled item
// ignores it.
class CCMenuItem : public CCNode {
 public:
  CCMenuItem() = default;
  ~CCMenuItem() override = default;

  // Autoreleased.
  static CCMenuItem* create();
  static CCMenuItem* create(CCObject* target, SEL_MenuHandler selector);
  bool initWithTarget(CCObject* target, SEL_MenuHandler selector);

  // The item's box in its parent's space.
  CCRect rect();
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  virtual bool isEnabled();
  virtual void setEnabled(bool enabled);
  virtual bool isSelected();
  // The target is not retained.
  void setTarget(CCObject* target, SEL_MenuHandler selector);

 protected:
  bool m_bSelected = false;
  bool m_bEnabled = false;
  CCObject* m_pListener = nullptr;
  SEL_MenuHandler m_pfnSelector = nullptr;
};

// An item showing a label node (one that implements CCLabelProtocol): zooms
// to 1.2 × its resting scale while selected, greys out when disabled.
class CCMenuItemLabel : public CCMenuItem {
 public:
  static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
  static CCMenuItemLabel* create(CCNode* label);
  bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

  // Through the label's CCLabelProtocol; the item takes the label's size. A
  // label without that interface is left alone (logged).
  void setString(const char* label);

  virtual const ccColor3B& getDisabledColor() const { return m_tDisabledColor; }
  virtual void setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }
  virtual CCNode* getLabel() const { return m_pLabel; }
  virtual void setLabel(CCNode* label);

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  ccColor3B m_tDisabledColor = {126, 126, 126};
  // Held: a script may remove the label through the node calls.
  CCHeldPart<CCNode> m_pLabel{this, "label"};
  ccColor3B m_tColorBackup = {255, 255, 255};
  float m_fOriginalScale = 1.0f;
};

// A label item over a character-map label (CCLabelAtlas). The label is kept
// even when its character map does not load; it then shows nothing.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
 public:
  static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                     char startCharMap);
  static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                     char startCharMap, CCObject* target, SEL_MenuHandler selector);
  bool initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight, char startCharMap,
                      CCObject* target, SEL_MenuHandler selector);
};

// A label item over a TrueType label in its own font; new items take the
// process-wide font name and size of the moment.
class CCMenuItemFont : public CCMenuItemLabel {
 public:
  static CCMenuItemFont* create(const char* value);
  bool initWithString(const char* value, CCObject* target, SEL_MenuHandler selector);

  // The defaults of items made from now on; items already made keep theirs.
  static void setFontSize(unsigned int size);
  static unsigned int fontSize();
  static void setFontName(const char* name);
  static const char* fontName();

  // This item's font; the setters make the label again.
  void setFontSizeObj(unsigned int size);
  unsigned int fontSizeObj() const { return m_uFontSize; }
  void setFontNameObj(const char* name);
  const char* fontNameObj() const { return m_strFontName.c_str(); }

 protected:
  void recreateLabel();

  unsigned int m_uFontSize = 0;
  std::string m_strFontName;
  // Still the process-wide name no script has set.
  bool m_fontNameIsDefault = false;
};

// An item of up to three images (normal, selected, disabled), children with
// the tags 1, 2 and 3; the one matching the item's state is shown.
class CCMenuItemSprite : public CCMenuItem {
 public:
  static constexpr int kNormalTag = 1;
  static constexpr int kSelectedTag = 2;
  static constexpr int kDisableTag = 3;

  static CCMenuItemSprite* create(CCNode* normal, CCNode* selected, CCNode* disabled);
  static CCMenuItemSprite* create(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                  SEL_MenuHandler selector);
  bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                            SEL_MenuHandler selector);

  virtual CCNode* getNormalImage() const { return m_pNormalImage; }
  virtual void setNormalImage(CCNode* image);
  virtual CCNode* getSelectedImage() const { return m_pSelectedImage; }
  virtual void setSelectedImage(CCNode* image);
  virtual CCNode* getDisabledImage() const { return m_pDisabledImage; }
  virtual void setDisabledImage(CCNode* image);
  virtual void refreshImageVisibility();

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  // Held: a script may remove an image through the node calls.
  CCHeldPart<CCNode> m_pNormalImage{this, "normal image"};
  CCHeldPart<CCNode> m_pSelectedImage{this, "selected image"};
  CCHeldPart<CCNode> m_pDisabledImage{this, "disabled image"};

 private:
  void replaceImage(CCHeldPart<CCNode>& slot, CCNode* image, int tag);
};

// A sprite item whose images are sprites made from image files or frames.
class CCMenuItemImage : public CCMenuItemSprite {
 public:
  static CCMenuItemImage* create();
  static CCMenuItemImage* create(const char* normal, const char* selected);
  static CCMenuItemImage* create(const char* normal, const char* selected, const char* disabled);
  static CCMenuItemImage* create(const char* normal, const char* selected, const char* disabled, CCObject* target,
                                 SEL_MenuHandler selector);
  bool init() override;
  // Null names give no image; a file that does not load gives none either.
  bool initWithNormalImage(const char* normal, const char* selected, const char* disabled, CCObject* target,
                           SEL_MenuHandler selector);

  void setNormalSpriteFrame(CCSpriteFrame* frame);
  void setSelectedSpriteFrame(CCSpriteFrame* frame);
  void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// An item that shows one of its sub-items and moves to the next on each
// activation. The shown sub-item is a child tagged kCurrentItemTag.
class CCMenuItemToggle : public CCMenuItem {
 public:
  CCMenuItemToggle() = default;
  ~CCMenuItemToggle() override;

  static CCMenuItemToggle* create();
  static CCMenuItemToggle* create(CCMenuItem* item);
  bool initWithItem(CCMenuItem* item);

  // An item that is this toggle, or holds it among the sub-items of toggles,
  // is refused (logged); so is such an array in setSubItems.
  void addSubItem(CCMenuItem* item);
  // Null when there are no sub-items.
  CCMenuItem* selectedItem();

  virtual unsigned int getSelectedIndex() const { return m_uSelectedIndex; }
  // An index past the sub-items is refused (logged).
  virtual void setSelectedIndex(unsigned int index);
  virtual CCArray* getSubItems() const { return m_pSubItems; }
  virtual void setSubItems(CCArray* items);

  void activate() override;
  // Passed on to the selected sub-item, and setEnabled to every sub-item.
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 protected:
  void passSelection(bool selected);

  unsigned int m_uSelectedIndex = 0;
  CCHeldPart<CCArray> m_pSubItems{this, "sub-items"};
};

}  // namespace cocos2d
