#pragma once

#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::extension {

// A hue ring with a knob on it. Its sprites go to a target node (normally the
// picker itself); touches on the ring move the knob and set the hue.
class CCControlHuePicker : public CCControl {
 public:
  CCControlHuePicker();
  ~CCControlHuePicker() override;

  // Null, with a log line, when the sheet's frames are not in the cache or
  // the target is null.
  static CCControlHuePicker* create(CCNode* target, CCPoint pos);
  virtual bool initWithTargetAndPosition(CCNode* target, CCPoint pos);

  virtual float getHue() const { return m_hue; }
  virtual void setHue(float hueValue);
  virtual float getHuePercentage() const { return m_huePercentage; }
  // Places the knob on the ring: percentage 0 (and 1) at the ring's left.
  virtual void setHuePercentage(float huePercentage);
  virtual CCSprite* getBackground() const { return m_background; }
  virtual void setBackground(CCSprite* sprite);
  virtual CCSprite* getSlider() const { return m_slider; }
  virtual void setSlider(CCSprite* sprite);
  virtual CCPoint getStartPos() const { return m_startPos; }

  void setEnabled(bool enabled) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;

 protected:
  // True, with the hue set and the event sent, for a location on the ring.
  bool checkSliderPosition(CCPoint location);
  void updateSliderPosition(CCPoint location);

  float m_hue = 0;
  float m_huePercentage = 0;
  CCHeldPart<CCSprite> m_background{this, "background"};
  CCHeldPart<CCSprite> m_slider{this, "slider"};
  CCPoint m_startPos;
};

}  // namespace cocos2d::extension
