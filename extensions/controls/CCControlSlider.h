#pragma once

#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::extension {

// A horizontal slider: a background track, a progress bar cut at the thumb
// and a thumb the finger drags. The thumb's x over the track's width maps
// linearly onto [minimum, maximum]; touches are clamped to the allowed range.
class CCControlSlider : public CCControl {
 public:
  CCControlSlider();
  ~CCControlSlider() override;

  // Null, with a log line, when an image does not load.
  static CCControlSlider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
  // Null, with a log line, when a sprite is missing.
  static CCControlSlider* create(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

  virtual float getValue() const { return m_value; }
  virtual void setValue(float value);
  virtual float getMinimumValue() const { return m_minimumValue; }
  virtual void setMinimumValue(float minimumValue);
  virtual float getMaximumValue() const { return m_maximumValue; }
  virtual void setMaximumValue(float maximumValue);
  virtual float getMinimumAllowedValue() const { return m_minimumAllowedValue; }
  virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
  virtual float getMaximumAllowedValue() const { return m_maximumAllowedValue; }
  virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }
  virtual CCSprite* getThumbSprite() const { return m_thumbSprite; }
  virtual void setThumbSprite(CCSprite* sprite);
  virtual CCSprite* getProgressSprite() const { return m_progressSprite; }
  virtual void setProgressSprite(CCSprite* sprite);
  virtual CCSprite* getBackgroundSprite() const { return m_backgroundSprite; }
  virtual void setBackgroundSprite(CCSprite* sprite);
  virtual bool initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

  void setEnabled(bool enabled) override;
  void needsLayout() override;
  // The bounding box widened by the thumb's width, half on each side.
  bool isTouchInside(CCTouch* touch) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  // Ends the press like a release, without changing the value.
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

 protected:
  // In node space, x clamped to the track.
  CCPoint locationFromTouch(CCTouch* touch);
  float valueForLocation(CCPoint location) const;

  float m_value = 0;
  float m_minimumValue = 0;
  float m_maximumValue = 0;
  float m_minimumAllowedValue = 0;
  float m_maximumAllowedValue = 0;
  CCHeldPart<CCSprite> m_thumbSprite{this, "thumb sprite"};
  CCHeldPart<CCSprite> m_progressSprite{this, "progress sprite"};
  CCHeldPart<CCSprite> m_backgroundSprite{this, "background sprite"};
};

}  // namespace cocos2d::extension
