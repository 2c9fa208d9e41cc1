#pragma once

#include <optional>
#include <string>

#include "cocos2dx/base/ccTypes.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCLabelTTF;
}

namespace cocos2d::ui {

// Whether the number is one of the three horizontal, or vertical, text
// alignments (both enumerations run from 0 to 2).
inline bool isTextAlignment(int value) { return value >= 0 && value <= 2; }

// System-font text; can grow while pressed.
class Label : public Widget {
 public:
  Label() = default;
  ~Label() override = default;

  // Autoreleased; null when init fails.
  static Label* create();

  void setText(const std::string& text);
  const char* getStringValue();
  // Bytes, not characters.
  int getStringLength();
  void setFontSize(int size);
  int getFontSize() const { return m_nFontSize; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return m_strFontName; }
  void setTextAreaSize(const CCSize& size);
  const CCSize& getTextAreaSize() const;
  // The text node's alignments. A number that is none of them (0 to 2) is
  // only stored: the text keeps its alignment and the getter returns the number.
  void setTextHorizontalAlignment(int alignment);
  int getTextHorizontalAlignment() const;
  void setTextVerticalAlignment(int alignment);
  int getTextVerticalAlignment() const;
  void setTouchScaleChangeEnabled(bool enabled) { m_bTouchScaleChangeEnabled = enabled; }
  bool isTouchScaleChangeEnabled() const { return m_bTouchScaleChangeEnabled; }

  void setAnchorPoint(const CCPoint& point) override;
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  CCLabelTTF* getLabelRenderer() const { return m_pLabelRenderer; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override {}
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  void applyFlipXToRenderers() override;
  void applyFlipYToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitLabelRenderer();

  bool m_bTouchScaleChangeEnabled = false;
  float m_fNormalScaleValueX = 1.0f;
  float m_fNormalScaleValueY = 1.0f;
  std::string m_strFontName = "Thonburi";
  int m_nFontSize = 10;
  float m_fOnSelectedScaleOffset = 0.5f;
  CCLabelTTF* m_pLabelRenderer = nullptr;
  std::optional<int> m_storedHorizontalAlignment;
  std::optional<int> m_storedVerticalAlignment;
};

}  // namespace cocos2d::ui
