#pragma once

#include "extensions/controls/CCControl.h"
#include "extensions/controls/CCControlUtils.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::extension {

class CCControlHuePicker;
class CCControlSaturationBrightnessPicker;

// The colour panel: a hue ring and a saturation-brightness square drawn from
// the sheet "extensions/CCControlColourPickerSpriteSheet.plist". It keeps the
// chosen colour as HSV and reports every move of either part.
class CCControlColourPicker : public CCControl {
 public:
  static constexpr const char* kSpriteSheet = "extensions/CCControlColourPickerSpriteSheet.plist";
  static constexpr const char* kSpriteSheetTexture = "extensions/CCControlColourPickerSpriteSheet.png";

  CCControlColourPicker();
  ~CCControlColourPicker() override;

  // Null, with a log line, when the sprite sheet does not load.
  static CCControlColourPicker* create();
  bool init() override;

  virtual CCControlSaturationBrightnessPicker* getColourPicker() const { return m_colourPicker; }
  virtual void setColourPicker(CCControlSaturationBrightnessPicker* picker);
  virtual CCControlHuePicker* getHuePicker() const { return m_huePicker; }
  virtual void setHuePicker(CCControlHuePicker* picker);
  virtual CCSprite* getBackground() const { return m_background; }
  virtual void setBackground(CCSprite* sprite);
  HSV getHSV() const { return m_hsv; }

  // Moves both knobs and tints the square; sends nothing.
  void setColor(const ccColor3B& color) override;
  void setEnabled(bool enabled) override;
  // The panel never claims a touch; its two pickers do.
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  // Where the panel is drawn, centred on the origin: the content rectangle,
  // which starts there, would reach half the panel past its top and right
  // edges, and the panel would swallow the taps of controls placed there.
  CCRect getCascadeBoundingBox() override { return cascadeBoundingBoxOfChildren(); }

  void onHueChanged(CCObject* sender, CCControlEvent controlEvent);
  void onSaturationBrightnessChanged(CCObject* sender, CCControlEvent controlEvent);

 protected:
  void updateColourFromHSV();
  void refreshPanels();
  void refreshPanelsAndDragger();

  HSV m_hsv;
  CCHeldPart<CCControlSaturationBrightnessPicker> m_colourPicker{this, "colour picker"};
  CCHeldPart<CCControlHuePicker> m_huePicker{this, "hue picker"};
  CCHeldPart<CCSprite> m_background{this, "background"};
};

}  // namespace cocos2d::extension
