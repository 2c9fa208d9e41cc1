#pragma once

#include "cocos2dx/actions/CCActionTween.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCLabelTTF;
class CCTexture2D;
}  // namespace cocos2d

namespace cocos2d::extension {

// The switch's look: the on and off images side by side (with their labels)
// rendered into a texture at the slider position and drawn through the mask's
// alpha; the thumb, a child, is drawn on top at the seam.
class CCControlSwitchSprite : public CCSprite, public CCActionTweenDelegate {
 public:
  CCControlSwitchSprite();
  ~CCControlSwitchSprite() override;

  // The labels may be null; the sprites are required.
  bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                          CCLabelTTF* onLabel, CCLabelTTF* offLabel);

  // Kept between the off position and the on position (0).
  virtual void setSliderXPosition(float sliderXPosition);
  float getSliderXPosition() const { return m_sliderXPosition; }
  virtual float getOnPosition() const { return m_onPosition; }
  virtual void setOnPosition(float position) { m_onPosition = position; }
  virtual float getOffPosition() const { return m_offPosition; }
  virtual void setOffPosition(float position) { m_offPosition = position; }
  virtual CCTexture2D* getMaskTexture() const { return m_maskTexture; }
  virtual void setMaskTexture(CCTexture2D* texture);
  virtual GLuint getTextureLocation() const { return m_textureLocation; }
  virtual void setTextureLocation(GLuint location) { m_textureLocation = location; }
  virtual GLuint getMaskLocation() const { return m_maskLocation; }
  virtual void setMaskLocation(GLuint location) { m_maskLocation = location; }
  virtual CCSprite* getOnSprite() const { return m_onSprite; }
  virtual void setOnSprite(CCSprite* sprite);
  virtual CCSprite* getOffSprite() const { return m_offSprite; }
  virtual void setOffSprite(CCSprite* sprite);
  virtual CCSprite* getThumbSprite() const { return m_thumbSprite; }
  virtual void setThumbSprite(CCSprite* sprite);
  virtual CCLabelTTF* getOnLabel() const { return m_onLabel; }
  virtual void setOnLabel(CCLabelTTF* label);
  virtual CCLabelTTF* getOffLabel() const { return m_offLabel; }
  virtual void setOffLabel(CCLabelTTF* label);

  // Places the strip's parts and renders them into the sprite's texture.
  void needsLayout();
  void draw() override;
  void updateTweenValue(float value, const char* key) override;

 private:
  float m_sliderXPosition = 0;
  float m_onPosition = 0;
  float m_offPosition = 0;
  CCTexture2D* m_maskTexture = nullptr;
  GLuint m_textureLocation = 0;
  GLuint m_maskLocation = 0;
  CCHeldPart<CCSprite> m_onSprite{this, "on sprite"};
  CCHeldPart<CCSprite> m_offSprite{this, "off sprite"};
  CCHeldPart<CCSprite> m_thumbSprite{this, "thumb sprite"};
  CCHeldPart<CCLabelTTF> m_onLabel{this, "on label"};
  CCHeldPart<CCLabelTTF> m_offLabel{this, "off label"};
};

// An on/off control: a tap toggles it, a drag settles it on the side where
// the finger ends; every settle sends CCControlEventValueChanged.
class CCControlSwitch : public CCControl {
 public:
  CCControlSwitch();
  ~CCControlSwitch() override;

  // Null, with a log line, when a sprite is missing; the labels may be null.
  static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite);
  static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                                 CCLabelTTF* onLabel, CCLabelTTF* offLabel);
  bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                          CCLabelTTF* onLabel, CCLabelTTF* offLabel);

  void setOn(bool isOn);
  // Animated: a 0.2 s tween of the slider position; the event is sent at once.
  void setOn(bool isOn, bool animated);
  bool isOn() const { return m_on; }
  bool hasMoved() const { return m_moved; }
  CCControlSwitchSprite* getSwitchSprite() const { return m_switchSprite; }

  // Stores the flag only and dims the switch; the state is left alone.
  void setEnabled(bool enabled) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

 protected:
  CCHeldPart<CCControlSwitchSprite> m_switchSprite{this, "switch sprite"};
  float m_initialTouchXPosition = 0;
  bool m_moved = false;
  bool m_on = false;
};

}  // namespace cocos2d::extension
