/*
 * Declares the button widget together with the state that outlives its renderers: file names,
 * texture types, insets and the size setting are kept beside the renderers so that nine-slice mode
 * can be switched and clones can be filled from them. Public setters store a value and pass it on
 * to the renderers, while the protected overrides are hooks through which the base widget drives
 * creation, resizing, state changes, colour and flips. The renderers must exist before images,
 * title or anchor are set.
 */
#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCLabelTTF;
}

namespace cocos2d::ui {

// A push button: normal, pressed and disabled images (plain or nine-slice)
// and a title over them. Touch handling is the base widget's.
class Button : public Widget {
 public:
  Button() = default;
  ~Button() override = default;

  // Autoreleased; null when init fails.
  static Button* create();

  bool init() override;

  void loadTextures(const char* normal, const char* selected, const char* disabled,
                    TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureNormal(const char* normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTexturePressed(const char* selected, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureDisabled(const char* disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

  // Gives the same insets to all three images; the setters below differ only in the image they
  // reach.
  void setCapInsets(const CCRect& capInsets);
  void setCapInsetsNormalRenderer(const CCRect& capInsets);
  // Returns the stored insets, even in plain mode where no renderer uses them.
  const CCRect& getCapInsetNormalRenderer() const { return m_capInsetsNormal; }
  void setCapInsetsPressedRenderer(const CCRect& capInsets);
  const CCRect& getCapInsetPressedRenderer() const { return m_capInsetsPressed; }
  void setCapInsetsDisabledRenderer(const CCRect& capInsets);
  const CCRect& getCapInsetDisabledRenderer() const { return m_capInsetsDisabled; }

  void setAnchorPoint(const CCPoint& point) override;
  // The normal image's size, not the widget size.
  const CCSize& getContentSize() const override;
  // Refused while nine-slice scaling is on and ignore is true.
  void ignoreContentAdaptWithSize(bool ignore) override;
  // The image for the current state, or null when no bright style is set.
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  // Rebuilds the three image renderers; nothing when the value is unchanged.
  virtual void setScale9Enabled(bool able);
  bool isScale9Enabled() const { return m_bScale9Enabled; }

  // Only stores the choice, so it shows at the next state change. The zoom needs a loaded pressed
  // image; without one the press look does not depend on this flag.
  void setPressedActionEnabled(bool enabled) { m_bPressedActionEnabled = enabled; }
  bool isPressedActionEnabled() const { return m_bPressedActionEnabled; }

  void setTitleText(const std::string& text);
  const char* getTitleText();
  // Shown through the label's displayed colour; the label's own colour stays.
  void setTitleColor(const ccColor3B& color);
  // The colour last given to setTitleColor, white until then.
  const ccColor3B& getTitleColor() const { return m_titleColor; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const;
  void setTitleFontName(const char* fontName);
  const char* getTitleFontName() const;

  // The image renderers are replaced when nine-slice mode changes, so fetch them again afterwards
  // instead of keeping the pointers.
  CCNode* getNormalRenderer() const { return m_pButtonNormalRenderer; }
  CCNode* getPressedRenderer() const { return m_pButtonClickedRenderer; }
  CCNode* getDisabledRenderer() const { return m_pButtonDisableRenderer; }
  CCLabelTTF* getTitleRenderer() const { return m_pTitleRenderer; }
  // The name last requested, which is kept even if its load failed; isNormalTextureLoaded tells
  // about success.
  const std::string& getNormalFileName() const { return m_strNormalFileName; }
  const std::string& getPressedFileName() const { return m_strClickedFileName; }
  const std::string& getDisabledFileName() const { return m_strDisabledFileName; }
  TextureResType getNormalTextureType() const { return m_eNormalTexType; }
  TextureResType getPressedTextureType() const { return m_ePressedTexType; }
  TextureResType getDisabledTextureType() const { return m_eDisabledTexType; }
  // True once a load has succeeded in the current renderer; a later failure does not clear it.
  bool isNormalTextureLoaded() const { return m_bNormalTextureLoaded; }
  bool isPressedTextureLoaded() const { return m_bPressedTextureLoaded; }
  bool isDisabledTextureLoaded() const { return m_bDisabledTextureLoaded; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  void applyFlipXToRenderers() override;
  void applyFlipYToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  // Loads into the renderer, applies the insets in nine-slice mode; true when the image loaded.
  bool loadImage(CCNode* renderer, const char* name, TextureResType type, const CCRect& insets);
  // The renderer's factors go to the two outputs when they are given.
  void fitImage(CCNode* renderer, const CCSize& textureSize, float* scaleX, float* scaleY);
  // Besides fitting its image, this one can change the widget's size.
  void fitNormalRenderer();
  void fitPressedRenderer();
  void fitDisabledRenderer();
  // The common end of the three loads, to be called after the image has been fitted.
  void finishLoad(CCNode* renderer);

  // Typed as plain nodes because they hold either sprites or nine-slice sprites, depending on
  // m_bScale9Enabled; code that needs the exact kind casts.
  CCNode* m_pButtonNormalRenderer = nullptr;
  CCNode* m_pButtonClickedRenderer = nullptr;
  CCNode* m_pButtonDisableRenderer = nullptr;
  CCLabelTTF* m_pTitleRenderer = nullptr;
  // These names are the source for reloading after a renderer swap; an empty one means there is
  // nothing to load.
  std::string m_strNormalFileName;
  std::string m_strClickedFileName;
  std::string m_strDisabledFileName;
  // The size setting to return to when nine-slice mode is switched off.
  bool m_bPrevIgnoreSize = true;
  bool m_bScale9Enabled = false;
  CCRect m_capInsetsNormal;
  CCRect m_capInsetsPressed;
  CCRect m_capInsetsDisabled;
  TextureResType m_eNormalTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_ePressedTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eDisabledTexType = UI_TEX_TYPE_LOCAL;
  // Unscaled sizes measured after each load, the divisors when a plain image is stretched to the
  // widget.
  CCSize m_normalTextureSize;
  CCSize m_pressedTextureSize;
  CCSize m_disabledTextureSize;
  bool m_bPressedActionEnabled = false;
  ccColor3B m_titleColor = {255, 255, 255};
  // Resting scales from the last fit. The press zoom is added to them and release returns to them,
  // so they must not include the growth itself.
  float m_fNormalTextureScaleXInSize = 1.0f;
  float m_fNormalTextureScaleYInSize = 1.0f;
  float m_fPressedTextureScaleXInSize = 1.0f;
  float m_fPressedTextureScaleYInSize = 1.0f;
  // The pressed flag also selects between swapping images and altering the normal one during a
  // press.
  bool m_bNormalTextureLoaded = false;
  bool m_bPressedTextureLoaded = false;
  bool m_bDisabledTextureLoaded = false;
};

}  // namespace cocos2d::ui
