#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCLabelBMFont;
}

namespace cocos2d::ui {

// Bitmap-font text; text set before the font is kept and shown once it is set.
class LabelBMFont : public Widget {
 public:
  LabelBMFont() = default;
  ~LabelBMFont() override = default;

  // Autoreleased; null when init fails.
  static LabelBMFont* create();

  // Replaces the label node; a font that cannot load leaves an empty label.
  void setFntFile(const char* fileName);
  void setText(const char* value);
  const char* getStringValue() const { return m_strStringValue.c_str(); }

  void setAnchorPoint(const CCPoint& point) override;
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  CCLabelBMFont* getLabelRenderer() const { return m_pLabelBMFontRenderer; }
  const std::string& getFntFileName() const { return m_strFntFileName; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitLabelBMFontRenderer();

  CCLabelBMFont* m_pLabelBMFontRenderer = nullptr;
  bool m_bFntFileHasInit = false;
  std::string m_strFntFileName;
  std::string m_strStringValue;
};

}  // namespace cocos2d::ui
