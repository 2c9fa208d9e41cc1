#pragma once

#include <string>
#include <vector>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCArray;
}

namespace cocos2d::ui {

class RichElement;

// Text runs, images and nodes laid out in order: on one line while content
// adaptation is ignored, otherwise wrapped into lines of the custom width and
// stacked from the top of the custom size. The layout is rebuilt at the next
// draw after the element list or content adaptation changes; size and
// vertical space are read only then.
class RichText : public Widget {
 public:
  RichText() = default;
  ~RichText() override;

  // Autoreleased; null when init fails.
  static RichText* create();

  bool init() override;

  void pushBackElement(RichElement* element);
  // Index 0 to the element count; other indices are refused with a log line.
  void insertElement(RichElement* element, int index);
  void removeElement(int index);
  void removeElement(RichElement* element);
  // Extra space below every wrapped line.
  void setVerticalSpace(float space) { m_fVerticalSpace = space; }
  float getVerticalSpace() const { return m_fVerticalSpace; }
  void formatText();

  void setAnchorPoint(const CCPoint& point) override;
  // The size of the laid-out lines.
  const CCSize& getContentSize() const override;
  // A disabled rich text neither rebuilds nor draws.
  void visit() override;
  void ignoreContentAdaptWithSize(bool ignore) override;
  std::string getDescription() const override;

  // The parent of every renderer the layout makes.
  CCNode* getElementRenderersContainer() const { return m_pElementRenderersContainer; }

 protected:
  void createRenderers() override;

 private:
  // Logs a line when init has not made the list yet.
  bool hasElementList() const;
  void startLine();
  void appendToLine(CCNode* renderer);
  // Splits the text over as many lines as it needs, on whole UTF-8 characters.
  void placeText(const std::string& text, const std::string& fontName, float fontSize, const RichElement* element);
  void placeNode(CCNode* node);
  void layoutLines();
  void emptyLines();

  bool m_bFormatTextDirty = true;
  CCHeldPart<CCArray> m_pRichElements{this, "elements"};
  std::vector<CCArray*> m_elementLines;
  float m_fLeftSpaceWidth = 0.0f;
  float m_fVerticalSpace = 0.0f;
  CCNode* m_pElementRenderersContainer = nullptr;
};

}  // namespace cocos2d::ui
