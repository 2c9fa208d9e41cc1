#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

enum LoadingBarType : int { LoadingBarTypeLeft = 0, LoadingBarTypeRight = 1 };

// A bar filled to a percent (0 to 100): the image is anchored at its fixed end
// and cut short toward it. The right direction mirrors the image.
class LoadingBar : public Widget {
 public:
  LoadingBar() = default;
  ~LoadingBar() override = default;

  // Autoreleased; null when init fails.
  static LoadingBar* create();

  void setDirection(LoadingBarType direction);
  LoadingBarType getDirection() const { return m_nBarType; }
  void loadTexture(const char* texture, TextureResType texType = UI_TEX_TYPE_LOCAL);
  // Rebuilds the renderer; nothing when the value is unchanged.
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return m_bScale9Enabled; }
  void setCapInsets(const CCRect& capInsets);
  const CCRect& getCapInsets() const { return m_capInsets; }
  // Values outside 0..100 are ignored, and so is any value while the bar has no length.
  void setPercent(int percent);
  int getPercent() const { return m_nPercent; }

  // Refused while in nine-slice mode and ignore is true.
  void ignoreContentAdaptWithSize(bool ignore) override;
  // The image's size.
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  float getTotalLength() const { return m_fTotalLength; }
  const std::string& getTextureFileName() const { return m_strTextureFile; }
  TextureResType getTextureType() const { return m_eRenderBarTexType; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitBarRenderer();
  // Anchor and mirror of the image for the direction.
  void orientRenderer();
  void positionRenderer();

  LoadingBarType m_nBarType = LoadingBarTypeLeft;
  int m_nPercent = 100;
  float m_fTotalLength = 0;
  CCNode* m_pBarRenderer = nullptr;
  TextureResType m_eRenderBarTexType = UI_TEX_TYPE_LOCAL;
  CCSize m_barRendererTextureSize;
  bool m_bScale9Enabled = false;
  bool m_bPrevIgnoreSize = true;
  CCRect m_capInsets;
  std::string m_strTextureFile;
};

}  // namespace cocos2d::ui
