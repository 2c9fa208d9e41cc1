#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::ui {

enum SliderEventType : int { SLIDER_PERCENTCHANGED = 0 };

typedef void (CCObject::*SEL_SlidPercentChangedEvent)(CCObject*, SliderEventType);
#define sliderpercentchangedselector(_SELECTOR) (cocos2d::ui::SEL_SlidPercentChangedEvent)(&_SELECTOR)

// A bar with a ball that follows the finger: the percent (0 to 100) is where
// the ball sits along the bar, and the progress image shows the part below it.
// Every touch that lands or moves reports the percent, changed or not.
class Slider : public Widget {
 public:
  Slider() = default;
  ~Slider() override;

  // Autoreleased; null when init fails.
  static Slider* create();

  bool init() override;

  void loadBarTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadProgressBarTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadSlidBallTextures(const char* normal, const char* pressed, const char* disabled,
                            TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadSlidBallTextureNormal(const char* normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadSlidBallTexturePressed(const char* pressed, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadSlidBallTextureDisabled(const char* disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

  // Rebuilds the bar and progress renderers; nothing when the value is unchanged.
  void setScale9Enabled(bool able);
  bool isScale9Enabled() const { return m_bScale9Enabled; }
  void setCapInsets(const CCRect& capInsets);
  // Reaches the bar only once it has an image.
  void setCapInsetsBarRenderer(const CCRect& capInsets);
  const CCRect& getCapInsetBarRenderer() const { return m_capInsetsBarRenderer; }
  void setCapInsetProgressBarRebderer(const CCRect& capInsets);
  const CCRect& getCapInsetProgressBarRebderer() const { return m_capInsetsProgressBarRenderer; }

  // Clamped to 0..100; a percent outside them is a script's mistake, said
  // once (a finger off the bar is not).
  void setPercent(int percent);
  int getPercent() const { return m_nPercent; }

  // The target is not retained; a later call replaces both.
  void addEventListenerSlider(CCObject* target, SEL_SlidPercentChangedEvent selector);

  bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
  // Follows the finger wherever it goes, on the bar or off it.
  void onTouchMoved(CCTouch* touch, CCEvent* event) override;
  void onTouchEnded(CCTouch* touch, CCEvent* event) override;
  void onTouchCancelled(CCTouch* touch, CCEvent* event) override;

  // Refused while in nine-slice mode and ignore is true.
  void ignoreContentAdaptWithSize(bool ignore) override;
  // The bar's size.
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  float getBarLength() const { return m_fBarLength; }
  CCNode* getProgressBarRenderer() const { return m_pProgressBarRenderer; }
  CCNode* getSlidBallRenderer() const { return m_pSlidBallRenderer; }
  CCSprite* getSlidBallNormalRenderer() const { return m_pSlidBallNormalRenderer; }
  CCSprite* getSlidBallPressedRenderer() const { return m_pSlidBallPressedRenderer; }
  CCSprite* getSlidBallDisabledRenderer() const { return m_pSlidBallDisabledRenderer; }
  const std::string& getBarFileName() const { return m_strTextureFile; }
  const std::string& getProgressBarFileName() const { return m_strProgressBarTextureFile; }
  const std::string& getSlidBallNormalFileName() const { return m_strSlidBallNormalTextureFile; }
  const std::string& getSlidBallPressedFileName() const { return m_strSlidBallPressedTextureFile; }
  const std::string& getSlidBallDisabledFileName() const { return m_strSlidBallDisabledTextureFile; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitBarRenderer();
  void fitProgressBarRenderer();
  // The percent at x along the bar, in the slider's node space; unclamped.
  int percentAt(float x) const;
  // Places the ball and the progress at the percent, clamped to 0..100.
  void showPercent(int percent);
  void percentChangedEvent();
  void showBall(CCSprite* shown);

  CCNode* m_pBarRenderer = nullptr;
  CCNode* m_pProgressBarRenderer = nullptr;
  CCSize m_progressBarTextureSize;
  CCSprite* m_pSlidBallNormalRenderer = nullptr;
  CCSprite* m_pSlidBallPressedRenderer = nullptr;
  CCSprite* m_pSlidBallDisabledRenderer = nullptr;
  CCNode* m_pSlidBallRenderer = nullptr;
  float m_fBarLength = 0;
  int m_nPercent = 0;
  bool m_bScale9Enabled = false;
  bool m_bPrevIgnoreSize = true;
  std::string m_strTextureFile;
  std::string m_strProgressBarTextureFile;
  std::string m_strSlidBallNormalTextureFile;
  std::string m_strSlidBallPressedTextureFile;
  std::string m_strSlidBallDisabledTextureFile;
  CCRect m_capInsetsBarRenderer;
  CCRect m_capInsetsProgressBarRenderer;
  CCObject* m_pSliderEventListener = nullptr;
  SEL_SlidPercentChangedEvent m_pfnSliderEventSelector = nullptr;
  TextureResType m_eBarTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eProgressBarTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eBallNTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eBallPTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eBallDTexType = UI_TEX_TYPE_LOCAL;
};

}  // namespace cocos2d::ui
