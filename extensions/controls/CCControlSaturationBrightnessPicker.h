#pragma once

#include "extensions/controls/CCControl.h"
#include "extensions/controls/CCControlUtils.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::extension {

// A square tinted with the current hue; its knob marks saturation along x
// (full at the left) and brightness along y (full at the top) inside a
// picking box inset from the square's corner.
class CCControlSaturationBrightnessPicker : public CCControl {
 public:
  CCControlSaturationBrightnessPicker();
  ~CCControlSaturationBrightnessPicker() override;

  // Null, with a log line, when the sheet's frames are not in the cache or
  // the target is null.
  static CCControlSaturationBrightnessPicker* create(CCNode* target, CCPoint pos);
  virtual bool initWithTargetAndPosition(CCNode* target, CCPoint pos);

  virtual float getSaturation() const { return m_saturation; }
  virtual float getBrightness() const { return m_brightness; }
  virtual CCSprite* getBackground() const { return m_background; }
  virtual CCSprite* getOverlay() const { return m_overlay; }
  virtual CCSprite* getShadow() const { return m_shadow; }
  virtual CCSprite* getSlider() const { return m_slider; }
  virtual CCPoint getStartPos() const { return m_startPos; }
  // Tints the square with the hue at full saturation and brightness.
  virtual void tintForHSV(HSV colour);
  virtual void placeSliderForHSV(HSV colour);

  int getBoxPos() const { return m_boxPos; }
  int getBoxSize() const { return m_boxSize; }

  void setEnabled(bool enabled) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;

 protected:
  // The knob follows the point within the square's circle; the values
  // follow it within the picking box.
  void moveSliderTo(CCPoint point);
  bool checkSliderPosition(CCPoint location);
  CCPoint squareCentre() const;

  float m_saturation = 0;
  float m_brightness = 0;
  CCHeldPart<CCSprite> m_background{this, "background"};
  CCHeldPart<CCSprite> m_overlay{this, "overlay"};
  CCHeldPart<CCSprite> m_shadow{this, "shadow"};
  CCHeldPart<CCSprite> m_slider{this, "slider"};
  CCPoint m_startPos;
  int m_boxPos = 0;
  int m_boxSize = 0;
};

}  // namespace cocos2d::extension
