#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "cocos2dx/node/CCHeldPart.h"
#include "cocos2dx/platform/ios/CustomUITextField.h"
#include "extensions/controls/CCEditBoxImpl.h"

namespace cocos2d {
class CCLabelTTF;
}

namespace cocos2d::extension {

class CCEditBoxImplIOS;

// The host object behind an edit box: owns the host text field and answers
// its questions, passing events to the box's delegate and script handler.
class EditBoxImplIOS : public UITextFieldDelegate {
 public:
  EditBoxImplIOS(const CCRect& frame, CCEditBoxImplIOS* editBox);
  ~EditBoxImplIOS() override;

  CustomUITextField* textField() { return &textField_; }
  // A field that left the view (its box removed) is edited no more.
  bool isEditState() const { return editState_ && textField_.superview() != nullptr; }

  bool textFieldShouldBeginEditing(CustomUITextField* field) override;
  bool textFieldShouldEndEditing(CustomUITextField* field) override;
  bool textFieldShouldReturn(CustomUITextField* field) override;
  bool shouldChangeCharactersInRange(CustomUITextField* field, int location, int length,
                                     const std::string& replacement) override;
  void textFieldEditingChanged(CustomUITextField* field) override;

 private:
  CustomUITextField textField_;
  CCEditBoxImplIOS* editBox_;
  bool editState_ = false;
};

// The platform half of an edit box: two labels show the text (or bullets) or
// the placeholder, idle or edited; a host text field takes the typing while
// the box is edited, and nothing draws that field, so the labels show what it
// holds as it changes.
class CCEditBoxImplIOS : public CCEditBoxImpl {
 public:
  explicit CCEditBoxImplIOS(CCEditBox* editBox);
  ~CCEditBoxImplIOS() override;

  bool initWithSize(const CCSize& size) override;
  void setFont(const char* fontName, int fontSize) override;
  void setFontColor(const ccColor3B& color) override;
  void setPlaceholderFont(const char* fontName, int fontSize) override;
  void setPlaceholderFontColor(const ccColor3B& color) override;
  void setInputMode(EditBoxInputMode inputMode) override;
  void setInputFlag(EditBoxInputFlag inputFlag) override;
  void setMaxLength(int maxLength) override { m_nMaxTextLength = maxLength; }
  int getMaxLength() override { return m_nMaxTextLength; }
  void setReturnType(KeyboardReturnType returnType) override;
  bool isEditing() override;
  void setText(const char* text) override;
  const char* getText() override;
  void setPlaceHolder(const char* text) override;
  void doAnimationWhenKeyboardMove(float duration, float distance) override;
  void openKeyboard() override;
  void closeKeyboard() override;
  void setPosition(const CCPoint& pos) override;
  void setVisible(bool visible) override;
  void setContentSize(const CCSize& size) override;
  void setAnchorPoint(const CCPoint& anchorPoint) override;
  void visit() override {}
  void onEnter() override;
  virtual void onEndEditing();
  // The labels show the field's text, or the placeholder while it is empty.
  void showFieldText();

  CustomUITextField* textField() { return m_systemControl ? m_systemControl->textField() : nullptr; }
  CCLabelTTF* textLabel() const { return m_pLabel; }
  CCLabelTTF* placeholderLabel() const { return m_pLabelPlaceHolder; }

 private:
  void initInactiveLabels(const CCSize& size);
  void setInactiveText(const std::string& text);
  // The placeholder shows its start, cut to the box as the text is.
  void showPlaceholder();
  // Gives the label the shownLine of the text and cuts its picture to the
  // box; false where the label could not draw the line.
  bool showLine(CCLabelTTF* label, const std::string& text, bool fromEnd, bool masked);
  // What a label draws of a text: one line of it, from its end or its
  // start, just long enough to cover the box, so that the label's texture and
  // the cost of drawing it do not grow with the text; a masked text is as
  // many bullets.
  std::string shownLine(CCLabelTTF* label, const std::string& text, bool fromEnd, bool masked);
  // The lines are chosen and cut again for a new font or width of the box.
  void refitShownLine();
  // The pen's advance over one character (its UTF-8 bytes) in the font of
  // the last shownLine, in pixels, as the text renderer lays it out.
  int advanceOf(const std::string& character);
  // Once per box: a text its label could not draw, which the box never shows.
  void reportUndrawnText(const std::string& text);
  void placeInactiveLabels();
  void adjustTextFieldPosition();

  // Children of the box, held as its parts: a script may remove them through
  // the node calls.
  CCHeldPart<CCLabelTTF> m_pLabel;
  CCHeldPart<CCLabelTTF> m_pLabelPlaceHolder;
  CCSize m_tContentSize;
  CCPoint m_obPosition;
  CCPoint m_obAnchorPoint = CCPoint(0.5f, 0.5f);
  std::unique_ptr<EditBoxImplIOS> m_systemControl;
  int m_nMaxTextLength = -1;
  bool m_undrawnTextReported = false;
  // Advances measured in the font named and at the size in pixels given.
  std::unordered_map<std::string, int> m_advances;
  std::string m_advancesFontName;
  bool m_advancesFontDefault = false;
  int m_advancesFontPixels = 0;
};

}  // namespace cocos2d::extension
