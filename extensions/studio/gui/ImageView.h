#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

// One image, as a plain sprite (a sub-rectangle may be chosen) or as a
// nine-slice image with cap insets. A single look.
class ImageView : public Widget {
 public:
  ImageView() = default;
  ~ImageView() override = default;

  // Autoreleased; null when init fails.
  static ImageView* create();

  void loadTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
  // The plain sprite only; not kept across loads.
  void setTextureRect(const CCRect& rect);
  void setScale9Enabled(bool able);
  bool isScale9Enabled() const { return m_bScale9Enabled; }
  void setCapInsets(const CCRect& capInsets);
  const CCRect& getCapInsets() const { return m_capInsets; }

  // Refused while in nine-slice mode and ignore is true.
  void ignoreContentAdaptWithSize(bool ignore) override;
  void setAnchorPoint(const CCPoint& point) override;
  // The image's size.
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  const std::string& getTextureFileName() const { return m_strTextureFile; }
  TextureResType getTextureType() const { return m_eImageTexType; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  void applyFlipXToRenderers() override;
  void applyFlipYToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitImageRenderer();

  bool m_bScale9Enabled = false;
  bool m_bPrevIgnoreSize = true;
  CCRect m_capInsets;
  CCNode* m_pImageRenderer = nullptr;
  std::string m_strTextureFile;
  TextureResType m_eImageTexType = UI_TEX_TYPE_LOCAL;
  CCSize m_imageTextureSize;
};

}  // namespace cocos2d::ui
