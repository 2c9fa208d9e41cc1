#pragma once

#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCProgressTimer;
class CCSprite;
}  // namespace cocos2d

namespace cocos2d::extension {

// A rotary knob: a track, a progress timer that fills radially with the value
// and a thumb that turns with it. Dragging around the centre turns the value
// by the angle swept; one full turn covers the range.
class CCControlPotentiometer : public CCControl {
 public:
  CCControlPotentiometer();
  ~CCControlPotentiometer() override;

  // Null, with a log line, when an image does not load.
  static CCControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
  virtual bool initWithTrackProgressAndThumb(CCSprite* trackSprite, CCProgressTimer* progressTimer,
                                             CCSprite* thumbSprite);

  virtual CCSprite* getThumbSprite() const { return m_thumbSprite; }
  virtual void setThumbSprite(CCSprite* sprite);
  virtual CCProgressTimer* getProgressTimer() const { return m_progressTimer; }
  virtual void setProgressTimer(CCProgressTimer* timer);
  virtual CCPoint getPreviousLocation() const { return m_previousLocation; }
  virtual void setPreviousLocation(CCPoint location) { m_previousLocation = location; }

  void setValue(float value);
  float getValue() const { return m_value; }
  // Moves the value to the new maximum.
  void setMinimumValue(float minimumValue);
  float getMinimumValue() const { return m_minimumValue; }
  // Moves the value to the new minimum.
  void setMaximumValue(float maximumValue);
  float getMaximumValue() const { return m_maximumValue; }

  void setEnabled(bool enabled) override;
  // Strictly inside the circle inscribed in the content.
  bool isTouchInside(CCTouch* touch) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  // Ends the press like a release; the value stays.
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
  // Where the knob is drawn, centred on the origin: the content rectangle,
  // which starts there, would reach half the knob past its top and right
  // edges, and the knob would swallow the taps of controls placed there.
  CCRect getCascadeBoundingBox() override { return cascadeBoundingBoxOfChildren(); }

 protected:
  // Degrees from the line centre-previous to the line centre-location, in (-180, 180].
  float angleSwept(CCPoint location) const;

  CCHeldPart<CCSprite> m_thumbSprite{this, "thumb sprite"};
  CCHeldPart<CCProgressTimer> m_progressTimer{this, "progress timer"};
  CCPoint m_previousLocation;
  float m_value = 0;
  float m_minimumValue = 0;
  float m_maximumValue = 0;
};

}  // namespace cocos2d::extension
