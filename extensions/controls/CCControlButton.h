/*
 * Declares a push button whose looks are stored by control state. Four dictionaries hold the
 * titles, title colours, title labels and backgrounds, and the getters and setters that take a
 * CCControlState work on those entries. The current title, colour, label and background are kept
 * in members of their own beside the tables. Preferred size, margins, label anchor point and the
 * zoom flag belong to the button as a whole, not to a state.
 */
#pragma once

#include <string>

#include "cocos2dx/base/ccTypes.h"
#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCDictionary;
class CCSpriteFrame;
class CCString;
}  // namespace cocos2d

namespace cocos2d::extension {

class CCScale9Sprite;

// One colour as an object, for dictionaries.
class CCColor3bObject : public CCObject {
 public:
  // The wrapper exists because CCDictionary stores CCObject pointers and a ccColor3B is a plain
  // struct. Being explicit, it stops a colour from turning into an object unnoticed.
  explicit CCColor3bObject(ccColor3B colour) : value(colour) {}
  ccColor3B value;
};

// The push button: a title label over a nine-slice background, each kept per
// control state. It sizes itself around its title, zooms while pressed and
// reports touch down, drags, touch up and cancel as control events.
class CCControlButton : public CCControl {
 public:
  // The tag of the zoom action run while the button is pressed (CCCB0001).
  static constexpr unsigned int kZoomActionTag = 0xCCCB0001u;

  CCControlButton();
  ~CCControlButton() override;

  // The overloads take 0, 2, 3 and 1 arguments, so even a null argument picks one without
  // ambiguity.
  static CCControlButton* create();
  static CCControlButton* create(CCNode* label, CCScale9Sprite* backgroundSprite);
  static CCControlButton* create(std::string title, const char* fontName, float fontSize);
  static CCControlButton* create(CCScale9Sprite* sprite);

  bool init() override;
  // A label that does not implement CCLabelProtocol gives an empty normal title.
  virtual bool initWithLabelAndBackgroundSprite(CCNode* label, CCScale9Sprite* backgroundSprite);
  virtual bool initWithTitleAndFontNameAndFontSize(std::string title, const char* fontName, float fontSize);
  virtual bool initWithBackgroundSprite(CCScale9Sprite* sprite);

  virtual CCString* getCurrentTitle() const { return m_currentTitle; }
  // This is a reference to the member itself, so what the caller sees changes with the button's
  // current colour. Copy it to keep the old value.
  virtual const ccColor3B& getCurrentTitleColor() const { return m_currentTitleColor; }
  virtual CCNode* getTitleLabel() const { return m_titleLabel; }
  virtual void setTitleLabel(CCNode* label);
  virtual CCScale9Sprite* getBackgroundSprite() const { return m_backgroundSprite; }
  virtual void setBackgroundSprite(CCScale9Sprite* sprite);
  virtual CCSize getPreferredSize() const { return m_preferredSize; }
  virtual void setPreferredSize(CCSize size);
  virtual bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
  // Only stores the flag; a zoom action already running is not touched here.
  virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
  virtual CCPoint getLabelAnchorPoint() const { return m_labelAnchorPoint; }
  virtual void setLabelAnchorPoint(CCPoint anchorPoint);
  virtual CCDictionary* getTitleDispatchTable() const { return m_titleDispatchTable; }
  virtual void setTitleDispatchTable(CCDictionary* table);
  virtual CCDictionary* getTitleColorDispatchTable() const { return m_titleColorDispatchTable; }
  virtual void setTitleColorDispatchTable(CCDictionary* table);
  virtual CCDictionary* getTitleLabelDispatchTable() const { return m_titleLabelDispatchTable; }
  virtual void setTitleLabelDispatchTable(CCDictionary* table);
  virtual CCDictionary* getBackgroundSpriteDispatchTable() const { return m_backgroundSpriteDispatchTable; }
  virtual void setBackgroundSpriteDispatchTable(CCDictionary* table);
  virtual int getVerticalMargin() const { return m_marginV; }
  // Answers the horizontal margin, the partner of getVerticalMargin: 8 until it is changed.
  virtual int getHorizontalOrigin() const { return m_marginH; }
  // The horizontal margin comes first, while the fields are declared vertical first. Both are int,
  // so swapped arguments compile; the defaults in this order are (8, 2).
  virtual void setMargins(int marginH, int marginV);

  // A state without an entry answers the normal state's.
  virtual CCString* getTitleForState(CCControlState state);
  virtual void setTitleForState(CCString* title, CCControlState state);
  // Returns a copy, unlike getCurrentTitleColor, so the result stays valid when the colour table
  // changes.
  virtual const ccColor3B getTitleColorForState(CCControlState state);
  virtual void setTitleColorForState(ccColor3B color, CCControlState state);
  virtual CCNode* getTitleLabelForState(CCControlState state);
  virtual void setTitleLabelForState(CCNode* label, CCControlState state);
  virtual void setTitleTTFForState(const char* fontName, CCControlState state);
  virtual const char* getTitleTTFForState(CCControlState state);
  virtual void setTitleTTFSizeForState(float size, CCControlState state);
  virtual float getTitleTTFSizeForState(CCControlState state);
  virtual void setTitleBMFontForState(const char* fntFile, CCControlState state);
  virtual const char* getTitleBMFontForState(CCControlState state);
  virtual CCScale9Sprite* getBackgroundSpriteForState(CCControlState state);
  virtual void setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state);
  virtual void setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state);

  bool doesAdjustBackgroundImage() const { return m_doesAdjustBackgroundImage; }
  void setAdjustBackgroundImage(bool adjust);
  bool isPushed() const { return m_isPushed; }

  void setColor(const ccColor3B& color) override;
  void setOpacity(GLubyte opacity) override;
  // In cocos2d's targeted touch delivery a true result claims the touch, and the moved, ended and
  // cancelled calls follow only for a claimed touch.
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  void needsLayout() override;

 protected:
  // A plain pointer, where the label, background and tables are held parts: its type alone keeps
  // no string alive.
  CCString* m_currentTitle = nullptr;
  ccColor3B m_currentTitleColor = {255, 255, 255};
  bool m_doesAdjustBackgroundImage = false;
  // The part receives its owner while the button is still being constructed, when the members
  // declared further down do not exist yet.
  CCHeldPart<CCNode> m_titleLabel{this, "title label"};
  CCHeldPart<CCScale9Sprite> m_backgroundSprite{this, "background sprite"};
  CCSize m_preferredSize;
  bool m_zoomOnTouchDown = false;
  CCPoint m_labelAnchorPoint;
  bool m_isPushed = false;
  bool m_parentInited = false;
  CCHeldPart<CCDictionary> m_titleDispatchTable{this, "titles"};
  CCHeldPart<CCDictionary> m_titleColorDispatchTable{this, "title colours"};
  CCHeldPart<CCDictionary> m_titleLabelDispatchTable{this, "title labels"};
  CCHeldPart<CCDictionary> m_backgroundSpriteDispatchTable{this, "background sprites"};
  int m_marginV = 2;
  int m_marginH = 8;
};

}  // namespace cocos2d::extension
