#pragma once

#include <string>

#include "cocos2dx/label/CCLabelAtlas.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

// A character-map label that draws only once it has an atlas and passes the
// widget's opacity into it.
class UICCLabelAtlas : public CCLabelAtlas {
 public:
  UICCLabelAtlas() = default;
  ~UICCLabelAtlas() override = default;

  // Autoreleased and not initialised.
  static UICCLabelAtlas* create();

  void draw() override;
  void updateDisplayedOpacity(GLubyte opacity) override;
};

// Character-map text; draws nothing until setProperty.
class LabelAtlas : public Widget {
 public:
  LabelAtlas() = default;
  ~LabelAtlas() override = default;

  // Autoreleased; null when init fails.
  static LabelAtlas* create();

  // An empty start map starts the map at character code 0.
  void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                   const std::string& startCharMap);
  void setStringValue(const std::string& value);
  const char* getStringValue();

  void setAnchorPoint(const CCPoint& point) override;
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  const std::string& getCharMapFileName() const { return m_strCharMapFileName; }
  int getItemWidth() const { return m_nItemWidth; }
  int getItemHeight() const { return m_nItemHeight; }
  const std::string& getStartCharMap() const { return m_strStartCharMap; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitLabelAtlasRenderer();

  UICCLabelAtlas* m_pLabelAtlasRenderer = nullptr;
  std::string m_strStringValue;
  std::string m_strCharMapFileName;
  int m_nItemWidth = 0;
  int m_nItemHeight = 0;
  std::string m_strStartCharMap;
};

}  // namespace cocos2d::ui
