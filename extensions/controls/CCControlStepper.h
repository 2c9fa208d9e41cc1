#pragma once

#include "extensions/controls/CCControl.h"

namespace cocos2d {
class CCLabelTTF;
class CCSprite;
}  // namespace cocos2d

namespace cocos2d::extension {

// Minus and plus buttons that step a value between a minimum and a maximum.
// Holding one repeats the step: after 0.45 s, then every 0.45 s for the first
// twelve ticks of 0.15 s, then every 0.15 s. The value may wrap at its limits.
class CCControlStepper : public CCControl {
 public:
  enum Part { kPartMinus = 0, kPartPlus = 1, kPartNone = 2 };

  CCControlStepper();
  ~CCControlStepper() override;

  // Null, with a log line, when a sprite is missing.
  static CCControlStepper* create(CCSprite* minusSprite, CCSprite* plusSprite);
  virtual bool initWithMinusAndPlusSprites(CCSprite* minusSprite, CCSprite* plusSprite);

  virtual void setWraps(bool wraps);
  virtual void setMinimumValue(double minimumValue);
  virtual void setMaximumValue(double maximumValue);
  virtual void setValue(double value);
  virtual double getValue() const { return m_value; }
  virtual void setStepValue(double stepValue) { m_stepValue = stepValue; }
  virtual void setValueWithSendingEvent(double value, bool send);
  virtual bool isContinuous() const { return m_continuous; }
  // Whether auto-repeated steps send CCControlEventValueChanged.
  void setContinuous(bool continuous) { m_continuous = continuous; }
  virtual CCSprite* getMinusSprite() const { return m_minusSprite; }
  virtual void setMinusSprite(CCSprite* sprite);
  virtual CCSprite* getPlusSprite() const { return m_plusSprite; }
  virtual void setPlusSprite(CCSprite* sprite);
  virtual CCLabelTTF* getMinusLabel() const { return m_minusLabel; }
  virtual void setMinusLabel(CCLabelTTF* label);
  virtual CCLabelTTF* getPlusLabel() const { return m_plusLabel; }
  virtual void setPlusLabel(CCLabelTTF* label);

  bool getWraps() const { return m_wraps; }
  double getMinimumValue() const { return m_minimumValue; }
  double getMaximumValue() const { return m_maximumValue; }
  double getStepValue() const { return m_stepValue; }
  int getTouchedPart() const { return m_touchedPart; }

  // The auto-repeat clock, run every frame while a half is held.
  void update(float dt) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  // Ends the press: the repeat stops and both tints reset; the value stays.
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

 protected:
  void updateTouchedPart(CCPoint location);
  void startAutorepeat();
  void stopAutorepeat();
  void showNormalTints();

  CCHeldPart<CCSprite> m_minusSprite{this, "minus sprite"};
  CCHeldPart<CCSprite> m_plusSprite{this, "plus sprite"};
  CCHeldPart<CCLabelTTF> m_minusLabel{this, "minus label"};
  CCHeldPart<CCLabelTTF> m_plusLabel{this, "plus label"};
  double m_value = 0;
  bool m_continuous = false;
  bool m_autorepeat = false;
  bool m_wraps = false;
  double m_minimumValue = 0;
  double m_maximumValue = 0;
  double m_stepValue = 0;
  bool m_touchInsideFlag = false;
  int m_touchedPart = kPartNone;
  int m_autorepeatCount = 0;
  double m_autorepeatElapsed = 0;
  double m_nextAutorepeatTick = 0;
};

}  // namespace cocos2d::extension
