#include "extensions/controls/CCEditBoxImplIOS.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/platform/text/TextRenderer.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "extensions/controls/CCEditBox.h"

namespace cocos2d::extension {

namespace {

const char* const kBullet = "\xe2\x97\x8f";  // U+25CF
constexpr int kLabelZOrder = 9999;
// Characters of many scripts: past this many advances the measures start again.
constexpr size_t kMostAdvancesKept = 4096;

// Bytes of a UTF-8 character; a longer run of continuation bytes is no character.
constexpr size_t kLongestCharacter = 4;

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How the text renderer lays a character out: spaces move the pen without
// widening the line; control characters are not drawn at all.
enum class CharacterKind { Drawn, Space, Unseen };

CharacterKind kindOf(const std::string& character) {
  if (character == " " || character == "\t" || character == "\xe3\x80\x80") return CharacterKind::Space;
  const auto byte = static_cast<unsigned char>(character[0]);
  return byte < 0x20 || byte == 0x7F ? CharacterKind::Unseen : CharacterKind::Drawn;
}

float contentScale() {
  EAGLView* view = EAGLView::sharedEGLView();
  float scale = view ? view->contentScaleFactor() : 1.0f;
  return scale != 0 ? scale : 1.0f;
}

// Design units to view points.
float toPointsX(float value) { return value * CCEGLView::sharedOpenGLView()->getScaleX() / contentScale(); }
float toPointsY(float value) { return value * CCEGLView::sharedOpenGLView()->getScaleY() / contentScale(); }

void sendScriptEvent(CCEditBox* box, const char* name) {
  if (!box || box->getScriptEditBoxHandler() == 0) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine())
    engine->dispatchEvent(box->getScriptEditBoxHandler(), name, box, "CCEditBox");
}

// What a game can tell its boxes by: where the box is, its tag and placeholder.
std::string nameOfBox(CCEditBox* box) {
  if (box == nullptr) return "CCEditBox";
  const CCPoint at = box->getPosition();
  char name[96];
  std::snprintf(name, sizeof name, "CCEditBox at (%g, %g)", static_cast<double>(at.x), static_cast<double>(at.y));
  std::string text = name;
  if (box->getTag() != -1) text += ", tag " + std::to_string(box->getTag());
  if (box->getPlaceHolder()[0] != '\0') text += std::string(", placeholder \"") + box->getPlaceHolder() + "\"";
  return text;
}

const char* returnEventName(int returnType) {
  switch (returnType) {
    case kKeyboardReturnTypeDone:
      return "returnDone";
    case kKeyboardReturnTypeSend:
      return "returnSend";
    case kKeyboardReturnTypeSearch:
      return "returnSearch";
    case kKeyboardReturnTypeGo:
      return "returnGo";
    default:
      return "return";
  }
}

}  // namespace

EditBoxImplIOS::EditBoxImplIOS(const CCRect& frame, CCEditBoxImplIOS* editBox) : editBox_(editBox) {
  textField_.setFrame(frame);
  textField_.hidden = true;
  textField_.setDelegate(this);
  textField_.setOwner(editBox->getCCEditBox());
}

EditBoxImplIOS::~EditBoxImplIOS() {
  textField_.setDelegate(nullptr);
  textField_.resignFirstResponder();
  textField_.removeFromSuperview();
}

bool EditBoxImplIOS::textFieldShouldBeginEditing(CustomUITextField*) {
  editState_ = true;
  EAGLView* view = EAGLView::sharedEGLView();
  // Another box is taking over the shown keyboard: every listener hears its frame again.
  if (view && view->isKeyboardShown()) view->doAnimationWhenAnotherEditBeClickedLater();
  CCEditBox* box = editBox_->getCCEditBox();
  if (CCEditBoxDelegate* delegate = editBox_->getDelegate()) delegate->editBoxEditingDidBegin(box);
  sendScriptEvent(box, "began");
  // A listener that removed the box closed its keyboard: the editing never begins.
  editState_ = textField_.superview() != nullptr;
  return editState_;
}

bool EditBoxImplIOS::textFieldShouldEndEditing(CustomUITextField*) {
  // Asked again while the editing ends (a listener removed the box, which closes
  // its keyboard): that editing has sent its events already.
  if (!editState_) return true;
  editState_ = false;
  CCEditBox* box = editBox_->getCCEditBox();
  editBox_->setText(textField_.text().c_str());
  if (CCEditBoxDelegate* delegate = editBox_->getDelegate()) {
    delegate->editBoxEditingDidEnd(box);
    delegate->editBoxReturn(box);
  }
  if (box && box->getScriptEditBoxHandler() != 0) {
    sendScriptEvent(box, returnEventName(box->getReturnType()));
    sendScriptEvent(box, "ended");
  }
  editBox_->onEndEditing();
  return true;
}

bool EditBoxImplIOS::textFieldShouldReturn(CustomUITextField* field) {
  if (field == &textField_) field->resignFirstResponder();
  return false;
}

bool EditBoxImplIOS::shouldChangeCharactersInRange(CustomUITextField* field, int, int length,
                                                   const std::string& replacement) {
  int maxLength = editBox_->getMaxLength();
  if (maxLength < 0) return true;
  return field->length() + CustomUITextField::utf16Length(replacement) - length <= maxLength;
}

void EditBoxImplIOS::textFieldEditingChanged(CustomUITextField* field) {
  editBox_->showFieldText();
  CCEditBox* box = editBox_->getCCEditBox();
  if (CCEditBoxDelegate* delegate = editBox_->getDelegate()) delegate->editBoxTextChanged(box, field->text());
  sendScriptEvent(box, "changed");
}

CCEditBoxImplIOS::CCEditBoxImplIOS(CCEditBox* editBox)
    : CCEditBoxImpl(editBox), m_pLabel(editBox, "label"), m_pLabelPlaceHolder(editBox, "placeholder label") {}

CCEditBoxImplIOS::~CCEditBoxImplIOS() = default;

bool CCEditBoxImplIOS::initWithSize(const CCSize& size) {
  m_systemControl = std::make_unique<EditBoxImplIOS>(CCRect(0, 0, toPointsX(size.width), toPointsY(size.height)), this);
  initInactiveLabels(size);
  setContentSize(size);
  return true;
}

void CCEditBoxImplIOS::initInactiveLabels(const CCSize& size) {
  m_pLabel.hold(CCLabelTTF::create("", "", 0));
  m_pLabelPlaceHolder.hold(CCLabelTTF::create("", "", 0));
  if (!m_pLabel || !m_pLabelPlaceHolder) return;
  m_pLabel->setAnchorPoint(CCPoint(0, 0.5f));
  m_pLabel->setColor(ccWHITE);
  m_pLabel->setVisible(false);
  m_pLabelPlaceHolder->setAnchorPoint(CCPoint(0, 0.5f));
  m_pLabelPlaceHolder->setColor(ccc3(166, 166, 166));
  if (m_pEditBox) {
    m_pEditBox->addChild(m_pLabel, kLabelZOrder);
    m_pEditBox->addChild(m_pLabelPlaceHolder, kLabelZOrder);
  }
  const std::string name = textField()->fontName;
  // A script may give any height: past int's range the size is clamped.
  const int fontSize = ccTruncatedInt(size.height * 2 / 3);
  setFont(name.c_str(), fontSize);
  setPlaceholderFont(name.c_str(), fontSize);
}

void CCEditBoxImplIOS::setFont(const char* fontName, int fontSize) {
  std::string name = fontName ? fontName : "";
  // An empty name is the system font; the host resolves names it lacks to it too.
  textField()->fontName = name;
  textField()->fontSize = fontSize * CCEGLView::sharedOpenGLView()->getScaleX() / contentScale();
  for (CCLabelTTF* label : {m_pLabel.get(), m_pLabelPlaceHolder.get()}) {
    if (!label) continue;
    label->setFontName(name.c_str());
    label->setFontSize(float(fontSize));
  }
  refitShownLine();
}

void CCEditBoxImplIOS::setFontColor(const ccColor3B& color) {
  textField()->textColor = ccColor4F{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f};
  if (m_pLabel) m_pLabel->setColor(color);
}

void CCEditBoxImplIOS::setPlaceholderFont(const char*, int) {}

void CCEditBoxImplIOS::setPlaceholderFontColor(const ccColor3B& color) {
  if (m_pLabelPlaceHolder) m_pLabelPlaceHolder->setColor(color);
}

void CCEditBoxImplIOS::setInputMode(EditBoxInputMode inputMode) {
  static const UIKeyboardType kTypes[] = {
      UIKeyboardType::Default,  UIKeyboardType::EmailAddress, UIKeyboardType::NumbersAndPunctuation,
      UIKeyboardType::PhonePad, UIKeyboardType::URL,          UIKeyboardType::DecimalPad};
  int mode = int(inputMode);
  textField()->keyboardType = mode >= 1 && mode <= 5 ? kTypes[mode] : UIKeyboardType::Default;
}

void CCEditBoxImplIOS::setInputFlag(EditBoxInputFlag inputFlag) {
  CustomUITextField* field = textField();
  switch (inputFlag) {
    case kEditBoxInputFlagPassword:
      field->secureTextEntry = true;
      break;
    case kEditBoxInputFlagSensitive:
      field->autocorrection = false;
      break;
    case kEditBoxInputFlagInitialCapsWord:
      field->autocapitalization = UITextAutocapitalizationType::Words;
      break;
    case kEditBoxInputFlagInitialCapsSentence:
      field->autocapitalization = UITextAutocapitalizationType::Sentences;
      break;
    case kEditBoxInputFlagInitialCapsAllCharacters:
      field->autocapitalization = UITextAutocapitalizationType::AllCharacters;
      break;
    default:
      break;
  }
}

void CCEditBoxImplIOS::setReturnType(KeyboardReturnType returnType) {
  static const UIReturnKeyType kKeys[] = {UIReturnKeyType::Default, UIReturnKeyType::Done, UIReturnKeyType::Send,
                                          UIReturnKeyType::Search, UIReturnKeyType::Go};
  int type = int(returnType);
  textField()->returnKeyType = type >= 1 && type <= 4 ? kKeys[type] : UIReturnKeyType::Default;
}

bool CCEditBoxImplIOS::isEditing() { return m_systemControl && m_systemControl->isEditState(); }

void CCEditBoxImplIOS::setText(const char* text) {
  textField()->setText(text ? text : "");
  showFieldText();
}

void CCEditBoxImplIOS::showFieldText() {
  const std::string& text = textField()->text();
  setInactiveText(text);
  if (m_pLabel) m_pLabel->setVisible(!text.empty());
  if (m_pLabelPlaceHolder) m_pLabelPlaceHolder->setVisible(text.empty());
}

const char* CCEditBoxImplIOS::getText() { return textField()->text().c_str(); }

void CCEditBoxImplIOS::setPlaceHolder(const char* text) {
  textField()->setPlaceholder(text ? text : "");
  showPlaceholder();
}

void CCEditBoxImplIOS::setInactiveText(const std::string& text) {
  if (!m_pLabel) return;
  // Being edited, the box shows where the typing goes, the text's end, as the
  // platform's field scrolls to its caret; idle, its start.
  if (!showLine(m_pLabel, text, isEditing(), textField()->secureTextEntry)) reportUndrawnText(text);
}

void CCEditBoxImplIOS::showPlaceholder() {
  if (m_pLabelPlaceHolder) showLine(m_pLabelPlaceHolder, textField()->placeholder(), false, false);
}

bool CCEditBoxImplIOS::showLine(CCLabelTTF* label, const std::string& text, bool fromEnd, bool masked) {
  label->setString(shownLine(label, text, fromEnd, masked).c_str());
  const bool drawn = label->getContentSize().width > 0 || label->getString()[0] == '\0';
  // The whole line, however the label was cut before: a text set again unchanged keeps its cut.
  CCTexture2D* texture = label->getTexture();
  if (texture == nullptr) return drawn;
  const CCSize line = texture->getContentSize();
  const float maxWidth = (m_pEditBox ? m_pEditBox->getContentSize().width : 0) - 10;
  const float shown = std::max(0.0f, std::min(line.width, maxWidth));
  const float from = fromEnd ? line.width - shown : 0;
  label->setTextureRect(CCRect(from, 0, shown, line.height));
  return drawn;
}

void CCEditBoxImplIOS::refitShownLine() {
  if (textField() == nullptr) return;
  setInactiveText(textField()->text());
  showPlaceholder();
}

std::string CCEditBoxImplIOS::shownLine(CCLabelTTF* label, const std::string& text, bool fromEnd, bool masked) {
  const std::string fontName = label->getFontName();
  const bool fontDefault = label->isFontNameDefault();
  const float scale = directorContentScaleFactor();
  const int fontPixels = ccTruncatedInt(label->getFontSize() * scale);
  if (fontName != m_advancesFontName || fontDefault != m_advancesFontDefault || fontPixels != m_advancesFontPixels ||
      m_advances.size() > kMostAdvancesKept) {
    m_advances.clear();
    m_advancesFontName = fontName;
    m_advancesFontDefault = fontDefault;
    m_advancesFontPixels = fontPixels;
  }
  // The line covers the box's width, in pixels, where a texture can be that
  // wide (the text renderer makes its bitmap up to 2 pixels wider than the line).
  int largest = CCConfiguration::sharedConfiguration()->gatheredMaxTextureSize();
  if (largest <= 0 || largest > 0xFFFF) largest = 0xFFFF;
  const int widest = largest - 2;
  const float boxPixels = ((m_pEditBox ? m_pEditBox->getContentSize().width : 0) - 10) * scale;
  const int cover = boxPixels > 0 ? int(std::min(boxPixels, float(widest))) : 0;
  // Only characters that draw nothing keep a line from covering the box.
  const size_t most = size_t(cover) + 16;
  // One bullet per character, as the host field itself shows them.
  const std::string bullet = kBullet;
  size_t begin = fromEnd ? text.size() : 0, end = begin, count = 0;
  // The line is as wide as the pen at its last character that is not a
  // space: spaces count once a character follows them.
  int width = 0, spaces = 0;
  bool drawn = false;
  while (count < most && width <= cover) {
    size_t from = 0, to = 0;
    if (fromEnd) {
      if (begin == 0) break;
      to = begin;
      from = to - 1;
      while (from > 0 && to - from < kLongestCharacter && continuesCharacter(text[from])) --from;
    } else {
      if (end == text.size()) break;
      from = end;
      to = from + 1;
      while (to < text.size() && to - from < kLongestCharacter && continuesCharacter(text[to])) ++to;
    }
    const std::string character = masked ? bullet : text.substr(from, to - from);
    // A single-line box draws one line of a text that holds line breaks.
    if (character == "\n") break;
    const int advance = advanceOf(character);
    const CharacterKind kind = kindOf(character);
    if (count > 0 && width + spaces + advance > widest) break;
    ++count;
    if (fromEnd)
      begin = from;
    else
      end = to;
    if (kind == CharacterKind::Unseen) continue;
    if (kind == CharacterKind::Space) {
      // Walking back, spaces after the last drawn character never count.
      if (fromEnd && drawn)
        width += advance;
      else if (!fromEnd)
        spaces += advance;
      continue;
    }
    width += spaces + advance;
    spaces = 0;
    drawn = true;
  }
  if (!masked) return text.substr(begin, end - begin);
  std::string mask;
  mask.reserve(count * bullet.size());
  for (size_t i = 0; i < count; ++i) mask += bullet;
  return mask;
}

int CCEditBoxImplIOS::advanceOf(const std::string& character) {
  auto found = m_advances.find(character);
  if (found != m_advances.end()) return found->second;
  TextRenderRequest request;
  request.fontName = m_advancesFontName;
  request.fontSize = m_advancesFontPixels;
  const DefaultFontScope fontChoice(m_advancesFontDefault);
  const auto widthOf = [&request](const std::string& line) {
    int width = 0, height = 0;
    request.text = line.c_str();
    return measureText(request, &width, &height) ? width : 0;
  };
  // Measured before a bar: spaces at the end of a line add nothing to its width.
  const int advance = std::max(0, widthOf(character + "|") - widthOf("|"));
  m_advances.emplace(character, advance);
  return advance;
}

void CCEditBoxImplIOS::reportUndrawnText(const std::string& text) {
  if (m_undrawnTextReported) return;
  m_undrawnTextReported = true;
  CCLog(
      "%s: its text of %zu characters could not be drawn; the box shows none of it, and getText still "
      "answers it",
      nameOfBox(m_pEditBox).c_str(), ccUtf8CharacterCount(text));
}

void CCEditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance) {
  EAGLView* view = EAGLView::sharedEGLView();
  if (view && (distance < 0 || isEditing())) view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void CCEditBoxImplIOS::openKeyboard() {
  CustomUITextField* field = textField();
  field->hidden = false;
  field->addToView(EAGLView::sharedEGLView());
  field->becomeFirstResponder();
  // Nothing draws the host's field over the view: the labels go on showing
  // what it holds, now as it is edited.
  showFieldText();
}

void CCEditBoxImplIOS::closeKeyboard() {
  CustomUITextField* field = textField();
  field->resignFirstResponder();
  field->removeFromSuperview();
}

void CCEditBoxImplIOS::setPosition(const CCPoint& pos) {
  m_obPosition = pos;
  adjustTextFieldPosition();
}

void CCEditBoxImplIOS::setVisible(bool) {}

void CCEditBoxImplIOS::setContentSize(const CCSize& size) {
  m_tContentSize = size;
  placeInactiveLabels();
  refitShownLine();
  CCRect frame = textField()->frame();
  frame.size = CCSize(toPointsX(size.width), toPointsY(size.height));
  textField()->setFrame(frame);
}

void CCEditBoxImplIOS::setAnchorPoint(const CCPoint& anchorPoint) {
  m_obAnchorPoint = anchorPoint;
  setPosition(m_obPosition);
}

void CCEditBoxImplIOS::onEnter() {
  adjustTextFieldPosition();
  refitShownLine();
}

void CCEditBoxImplIOS::onEndEditing() {
  textField()->hidden = true;
  showFieldText();
}

void CCEditBoxImplIOS::placeInactiveLabels() {
  CCPoint at(5, m_tContentSize.height * 0.5f);
  if (m_pLabel) m_pLabel->setPosition(at);
  if (m_pLabelPlaceHolder) m_pLabelPlaceHolder->setPosition(at);
}

void CCEditBoxImplIOS::adjustTextFieldPosition() {
  if (!m_pEditBox) return;
  CCSize size = m_pEditBox->getContentSize();
  CCRect rect = CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), m_pEditBox->nodeToWorldTransform());
  CCEGLView* glView = CCEGLView::sharedOpenGLView();
  const CCRect& viewport = glView->getViewPortRect();
  float pixelX = rect.origin.x * glView->getScaleX() + viewport.origin.x;
  float pixelY = (rect.origin.y + rect.size.height) * glView->getScaleY() + viewport.origin.y;
  EAGLView* view = EAGLView::sharedEGLView();
  float viewHeight = view ? float(view->getHeight()) : 0;
  CCRect frame = textField()->frame();
  frame.origin = CCPoint(pixelX / contentScale(), (viewHeight - pixelY) / contentScale());
  textField()->setFrame(frame);
}

}  // namespace cocos2d::extension
