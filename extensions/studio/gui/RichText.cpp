/*
 * Turns a list of elements into labels, sprites and nodes under one container node. Edits to the
 * list only set a dirty flag; the next visit calls formatText, which makes the renderers, gathers
 * them in line arrays and lets layoutLines position them and add them to the container. While
 * wrapping, placeText and placeNode share the width left in the last line, which startLine resets.
 * The line arrays serve one pass and are released at its end.
 */
#include "extensions/studio/gui/RichText.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/studio/gui/RichElement.h"

namespace cocos2d::ui {

namespace {

// Every byte but a continuation byte (10xxxxxx) starts a character.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset where character `index` begins; the text's size past the last.
size_t offsetOfCharacter(const std::string& text, size_t index) {
  size_t seen = 0;
  for (size_t offset = 0; offset < text.size(); ++offset) {
    // With characters of one, two and one bytes, index 2 gives offset 3 and index 3 gives the
    // size, 4.
    if (!startsCharacter(text[offset])) continue;
    if (seen == index) return offset;
    ++seen;
  }
  return text.size();
}

// How many whole characters of a run fit when the run overflows its line by
// `overstep` of its width.
size_t charactersThatFit(size_t count, double overstep) {
  // The overstep exceeds 1 when an earlier, too wide node left the remaining width negative; the
  // product is then negative and nothing fits. The negated test below also catches NaN, before a
  // cast to size_t that would be undefined for either.
  const double kept = std::trunc(static_cast<double>(count) * (1.0 - overstep));
  if (!(kept > 0.0)) return 0;
  return std::min(count, static_cast<size_t>(kept));
}

void applyColorAndOpacity(CCNode* renderer, const RichElement* element) {
  renderer->setColor(element->getColor());
  renderer->setOpacity(element->getOpacity());
}

// The cast is unchecked: only appendToLine fills the line arrays, and it takes nothing but nodes.
CCNode* nodeAt(CCArray* array, unsigned int index) { return static_cast<CCNode*>(array->data->items[index]); }

}  // namespace

RichText::~RichText() { emptyLines(); }

RichText* RichText::create() {
  RichText* text = new RichText();
  if (text->init()) {
    text->autorelease();
    return text;
  }
  delete text;
  return nullptr;
}

bool RichText::init() {
  if (!Widget::init()) return false;
  m_pRichElements.hold(CCArray::create());
  m_bFormatTextDirty = true;
  return true;
}

void RichText::createRenderers() {
  m_pElementRenderersContainer = CCNode::create();
  m_pElementRenderersContainer->setAnchorPoint(CCPoint(0.5f, 0.5f));
  addRenderer(m_pElementRenderersContainer, 0, -1);
}

bool RichText::hasElementList() const {
  if (m_pRichElements == nullptr) ccSayOnceOf(this, "RichText: no element list before init");
  return m_pRichElements != nullptr;
}

void RichText::pushBackElement(RichElement* element) {
  if (element == nullptr) {
    ccSayOnceOf(this, "RichText: the element to add is null");
    return;
  }
  // A refused element changes neither the list nor the dirty flag.
  if (!hasElementList() || !ccMayHoldPart(this, element, "element")) return;
  m_pRichElements->addObject(element);
  m_bFormatTextDirty = true;
}

void RichText::insertElement(RichElement* element, int index) {
  if (element == nullptr) {
    ccSayOnceOf(this, "RichText: the element to insert is null");
    return;
  }
  if (!hasElementList() || !ccMayHoldPart(this, element, "element")) return;
  // An index equal to the count appends, whereas removeElement refuses it.
  if (index < 0 || static_cast<unsigned int>(index) > m_pRichElements->count()) {
    ccSayOnceOf(this, "RichText: element index %d is outside 0 to %u", index, m_pRichElements->count());
    return;
  }
  m_pRichElements->insertObject(element, static_cast<unsigned int>(index));
  m_bFormatTextDirty = true;
}

void RichText::removeElement(int index) {
  if (!hasElementList()) return;
  if (index < 0 || static_cast<unsigned int>(index) >= m_pRichElements->count()) {
    ccSayOnceOf(this, "RichText: no element at index %d of %u", index, m_pRichElements->count());
    return;
  }
  m_pRichElements->removeObjectAtIndex(static_cast<unsigned int>(index));
  m_bFormatTextDirty = true;
}

void RichText::removeElement(RichElement* element) {
  if (element == nullptr || !hasElementList()) return;
  m_pRichElements->removeObject(element);
  m_bFormatTextDirty = true;
}

void RichText::formatText() {
  // Before init there is nothing to lay out nor anything to put it in.
  if (!m_bFormatTextDirty || m_pRichElements == nullptr || m_pElementRenderersContainer == nullptr) return;
  // Custom nodes are used again in every pass, so the container must let go of them before
  // layoutLines adds them once more; a node can have only one parent.
  m_pElementRenderersContainer->removeAllChildren();
  emptyLines();
  // The placing methods and layoutLines use the last or first line without a check, so one must
  // exist even for an empty list.
  startLine();
  for (unsigned int i = 0; i < m_pRichElements->count(); ++i) {
    auto* element = static_cast<RichElement*>(m_pRichElements->data->items[i]);
    CCNode* renderer = nullptr;
    switch (element->getType()) {
      case RICH_TEXT: {
        auto* text = static_cast<RichElementText*>(element);
        // A wrapped text can become several labels, so placeText colours and appends them itself
        // and the shared steps below are skipped.
        if (!m_bIgnoreSize) {
          placeText(text->getText(), text->getFontName(), text->getFontSize(), element);
          continue;
        }
        renderer = CCLabelTTF::create(text->getText().c_str(), text->getFontName().c_str(), text->getFontSize());
        break;
      }
      case RICH_IMAGE: {
        const std::string& path = static_cast<RichElementImage*>(element)->getFilePath();
        renderer = CCSprite::create(path.c_str());
        // The image's reader said why its file gave no image; the element is skipped.
        break;
      }
      case RICH_CUSTOM:
        renderer = static_cast<RichElementCustomNode*>(element)->getCustomNode();
        break;
    }
    // Null stands for a label or image that could not be made, or for an element type that matched
    // no case.
    if (renderer == nullptr) continue;
    if (m_bIgnoreSize) {
      applyColorAndOpacity(renderer, element);
      appendToLine(renderer);
    } else {
      placeNode(renderer);
    }
  }
  layoutLines();
  m_bFormatTextDirty = false;
}

void RichText::startLine() {
  m_fLeftSpaceWidth = m_customSize.width;
  CCArray* line = CCArray::create();
  // The vector holds plain pointers, so each line needs this retain; emptyLines does the matching
  // release.
  line->retain();
  m_elementLines.push_back(line);
}

void RichText::appendToLine(CCNode* renderer) { m_elementLines.back()->addObject(renderer); }

void RichText::placeNode(CCNode* node) {
  const float width = node->getContentSize().width;
  m_fLeftSpaceWidth -= width;
  // With 30 left, a node 50 wide moves to a new line. If the custom width is 40, that line ends at
  // -10, which sends the next node to another line.
  if (m_fLeftSpaceWidth < 0.0f) {
    // Wider than what is left: a line of its own, which it may overflow.
    startLine();
    appendToLine(node);
    m_fLeftSpaceWidth -= width;
  } else {
    appendToLine(node);
  }
}

void RichText::placeText(const std::string& text, const std::string& fontName, float fontSize,
                         const RichElement* element) {
  std::string rest = text;
  for (;;) {
    CCLabelTTF* label = CCLabelTTF::create(rest.c_str(), fontName.c_str(), fontSize);
    if (label == nullptr) {
      ccSayOnceOf(this, "RichText: no label for the text \"%s\" in font %s", rest.c_str(), ccQuoted(fontName).c_str());
      return;
    }
    const float width = label->getContentSize().width;
    m_fLeftSpaceWidth -= width;
    // A text without width is appended even to an overfull line: there is nothing to split, and
    // its width is the divisor below.
    if (m_fLeftSpaceWidth >= 0.0f || width <= 0.0f) {
      applyColorAndOpacity(label, element);
      appendToLine(label);
      return;
    }
    // Split in proportion to the overflow; the kept part is not measured again.
    const size_t count = ccUtf8CharacterCount(rest);
    // Ten characters 200 wide with 150 left overflow by 50, a quarter of their width: 7.5 is cut
    // to 7, and the other three go round again.
    size_t kept = charactersThatFit(count, -m_fLeftSpaceWidth / width);
    // A line narrower than one character still takes one, so every pass ends
    // with fewer characters left.
    if (kept == 0 && m_elementLines.back()->count() == 0) kept = 1;
    // This is where a single character wider than an empty line ends up: it is placed whole and
    // overflows.
    if (kept >= count) {
      applyColorAndOpacity(label, element);
      appendToLine(label);
      return;
    }
    // When nothing fits on a line already in use, the cut is 0: no head is made and the whole rest
    // is tried on a fresh line.
    const size_t cut = offsetOfCharacter(rest, kept);
    if (kept > 0) {
      CCLabelTTF* head = CCLabelTTF::create(rest.substr(0, cut).c_str(), fontName.c_str(), fontSize);
      if (head != nullptr) {
        applyColorAndOpacity(head, element);
        appendToLine(head);
      }
    }
    startLine();
    rest.erase(0, cut);
  }
}

void RichText::layoutLines() {
  if (m_bIgnoreSize) {
    // Without wrapping, formatText starts exactly one line and everything is in it.
    CCArray* line = m_elementLines.front();
    float x = 0.0f, height = 0.0f;
    for (unsigned int j = 0; j < line->count(); ++j) {
      CCNode* renderer = nodeAt(line, j);
      renderer->setAnchorPoint(CCPointZero);
      renderer->setPosition(CCPoint(x, 0.0f));
      m_pElementRenderersContainer->addChild(renderer, 1, static_cast<int>(j));
      x += renderer->getContentSize().width;
      height = std::max(height, renderer->getContentSize().height);
    }
    m_pElementRenderersContainer->setContentSize(CCSize(x, height));
  } else {
    float y = m_customSize.height;
    for (size_t i = 0; i < m_elementLines.size(); ++i) {
      CCArray* line = m_elementLines[i];
      float height = 0.0f;
      // The tallest renderer has to be known before the first one is placed, because the whole
      // line shares one bottom edge.
      for (unsigned int j = 0; j < line->count(); ++j)
        height = std::max(height, nodeAt(line, j)->getContentSize().height);
      y -= height + m_fVerticalSpace;
      float x = 0.0f;
      for (unsigned int j = 0; j < line->count(); ++j) {
        CCNode* renderer = nodeAt(line, j);
        renderer->setAnchorPoint(CCPointZero);
        renderer->setPosition(CCPoint(x, y));
        // Tags repeat once a line holds more than ten renderers.
        m_pElementRenderersContainer->addChild(renderer, 1, static_cast<int>(i * 10 + j));
        x += renderer->getContentSize().width;
      }
    }
    m_pElementRenderersContainer->setContentSize(m_size);
  }
  // The container holds the renderers as children by now, so the lines can give up their
  // references.
  emptyLines();
  // Set before refreshAfterResize, so that code run from there finds the new size.
  m_size = m_bIgnoreSize ? m_pElementRenderersContainer->getContentSize() : m_customSize;
  refreshAfterResize();
}

void RichText::emptyLines() {
  for (CCArray* line : m_elementLines) line->release();
  m_elementLines.clear();
}

void RichText::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  // The container does not exist until createRenderers has run, and the anchor may be set earlier.
  if (m_pElementRenderersContainer != nullptr) m_pElementRenderersContainer->setAnchorPoint(point);
}

const CCSize& RichText::getContentSize() const {
  // After an edit this is still the size of the previous layout, until the next visit or a direct
  // call of formatText.
  return m_pElementRenderersContainer != nullptr ? m_pElementRenderersContainer->getContentSize() : m_size;
}

void RichText::visit() {
  if (!m_bEnabled) return;
  // Must come before the base visit, so that a changed text is drawn with its new renderers in the
  // same frame.
  formatText();
  Widget::visit();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
  if (ignore == m_bIgnoreSize) return;
  // The flag chooses between one line and wrapping, so a change of it needs a full rebuild.
  m_bFormatTextDirty = true;
  Widget::ignoreContentAdaptWithSize(ignore);
}

std::string RichText::getDescription() const { return "RichText"; }

}  // namespace cocos2d::ui
