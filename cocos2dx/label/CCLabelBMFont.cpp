#include "cocos2dx/label/CCLabelBMFont.h"

#include <algorithm>
#include <cstring>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

constexpr unsigned short kLineFeed = 0x0A;

// The font's page image; null when it does not load (its reader says why,
// once per file).
CCTexture2D* pageImageOf(CCBMFontConfiguration* configuration, const char* fntFile) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(configuration->getAtlasName());
  if (texture != nullptr)
    configuration->reportGlyphsOutsideThePage(fntFile, int(texture->getPixelsWide()), int(texture->getPixelsHigh()));
  return texture;
}

// Ends the output's line before a word that moves to the next one: the
// trailing white space goes, and a line feed takes its place unless nothing
// is left. Line feeds of the text in that white space stay, so a blank line
// before a long word is kept rather than merged away.
void breakBeforeWord(std::vector<unsigned short>& output) {
  size_t keep = output.size();
  size_t lineFeeds = 0;
  for (; keep > 0 && ccIsUnicodeSpace(output[keep - 1]); --keep)
    if (output[keep - 1] == kLineFeed) ++lineFeeds;
  output.resize(keep);
  if (lineFeeds == 0 && !output.empty()) lineFeeds = 1;
  output.insert(output.end(), lineFeeds, kLineFeed);
}

bool atLineStart(const std::vector<unsigned short>& text) { return text.empty() || text.back() == kLineFeed; }

}  // namespace

CCLabelBMFont* CCLabelBMFont::create() {
  auto* label = new CCLabelBMFont();
  if (!label->init()) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset) {
  auto* label = new CCLabelBMFont();
  if (!label->initWithString(str, fntFile, width, alignment, imageOffset)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

void CCLabelBMFont::purgeCachedData() { purgeFntConfigurations(); }

CCLabelBMFont::~CCLabelBMFont() { CC_SAFE_RELEASE(m_pConfiguration); }

bool CCLabelBMFont::init() { return initWithString(nullptr, nullptr, kCCLabelAutomaticWidth, kCCTextAlignmentLeft); }

bool CCLabelBMFont::initWithString(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                   CCPoint imageOffset) {
  CCTexture2D* texture = nullptr;
  if (fntFile != nullptr) {
    if (*fntFile == '\0') {
      ccSayOnceHere("CCLabelBMFont: the font file name is empty; no label is made");
      return false;
    }
    // The font's reader said why it gave no configuration, once per file.
    CCBMFontConfiguration* configuration = loadFntConfiguration(fntFile);
    if (configuration == nullptr) return false;
    texture = pageImageOf(configuration, fntFile);
    if (texture == nullptr) return false;
    configuration->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = configuration;
    m_sFntFile = fntFile;
  } else {
    texture = new CCTexture2D();
    texture->autorelease();
  }
  const char* text = str != nullptr ? str : "";
  // Initialised again: the character sprites of the earlier text point into
  // the atlas that the batch node is about to replace.
  if (getTextureAtlas() != nullptr) removeAllChildrenWithCleanup(true);
  if (m_pCharacters != nullptr) m_pCharacters->removeAllObjects();
  if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(text)))) return false;

  m_fWidth = width;
  m_pAlignment = alignment;
  m_displayedOpacity = m_realOpacity = 255;
  m_displayedColor = m_realColor = ccWHITE;
  m_bCascadeOpacityEnabled = true;
  m_bCascadeColorEnabled = true;
  setContentSize(CCSizeZero);
  m_bOpacityModifyRGB = texture->hasPremultipliedAlpha();
  CCNode::setAnchorPoint(ccp(0.5f, 0.5f));
  m_tImageOffset = imageOffset;
  setString(text, true);
  return true;
}

void CCLabelBMFont::setString(const char* newString) { setString(newString, true); }

void CCLabelBMFont::setCString(const char* label) { setString(label, true); }

void CCLabelBMFont::setString(const char* newString, bool needUpdateLabel) {
  const char* text = newString != nullptr ? newString : "";
  if (needUpdateLabel) m_sInitialStringUTF8 = text;
  int length = 0;
  unsigned short* units = ccUtf8ToUtf16(text, &length);
  if (units == nullptr && *text != '\0') ccSayOnceOf(this, "the text is not valid UTF-8; nothing is shown");
  static const unsigned short empty[1] = {0};
  setUTF16String(units != nullptr ? units : empty, needUpdateLabel);
  delete[] units;
}

void CCLabelBMFont::setUTF16String(const unsigned short* units, bool needUpdateLabel) {
  std::vector<unsigned short> copy = units != nullptr ? ccUtf16VectorFromString(units) : std::vector<unsigned short>();
  if (needUpdateLabel) {
    m_sInitialString = std::move(copy);
    updateLabel();
    return;
  }
  showText(std::move(copy));
}

void CCLabelBMFont::showText(std::vector<unsigned short> text) {
  m_sString = std::move(text);
  CCDictionaryElement* element = nullptr;
  if (m_pCharacters != nullptr) {
    CCDICT_FOREACH(m_pCharacters, element) static_cast<CCSprite*>(element->getObject())->setVisible(false);
  }
  layoutCharacters();
}

CCSprite* CCLabelBMFont::characterSprite(int index) {
  if (m_pCharacters == nullptr) return nullptr;
  auto* sprite = static_cast<CCSprite*>(m_pCharacters->objectForKey(index));
  // A sprite taken out of the label from outside is made again.
  return sprite != nullptr && sprite->getParent() == this ? sprite : nullptr;
}

void CCLabelBMFont::layoutCharacters() {
  if (m_sString.empty() || m_pConfiguration == nullptr) {
    setContentSize(CCSizeZero);
    return;
  }
  const float scale = directorContentScaleFactor();
  // 64-bit sums: a font is outside data, and its sizes times a long text
  // must not overflow.
  const long long commonHeight = m_pConfiguration->m_nCommonHeight;
  const std::set<unsigned int>* characterSet = m_pConfiguration->getCharacterSet();
  const size_t count = m_sString.size();
  // Made here: a label a script made without init lays out too.
  if (m_pCharacters == nullptr) m_pCharacters.adopt(new CCDictionary());

  // A final line feed opens no line of its own.
  const long long lines = 1 + static_cast<long long>(std::count(m_sString.begin(), m_sString.end() - 1, kLineFeed));
  const long long totalHeight = commonHeight * lines;
  long long nextY = commonHeight * lines - commonHeight;
  long long nextX = 0;
  long long longest = 0;
  unsigned short previous = 0xFFFF;
  const ccBMFontCharDef* last = nullptr;

  for (size_t i = 0; i < count; ++i) {
    const unsigned short c = m_sString[i];
    if (c == kLineFeed) {
      nextX = 0;
      nextY -= commonHeight;
      continue;
    }
    const ccBMFontCharDef* definition = characterSet->count(c) != 0 ? m_pConfiguration->charDefinition(c) : nullptr;
    if (definition == nullptr) {
      sayCharacterLacking(c);
      continue;
    }

    const long long kerning = m_pConfiguration->hasKerning() ? m_pConfiguration->kerningAmount(previous, c) : 0;
    CCRect rect = definition->rect;
    rect.origin.x = rect.origin.x / scale + m_tImageOffset.x;
    rect.origin.y = rect.origin.y / scale + m_tImageOffset.y;
    rect.size.width /= scale;
    rect.size.height /= scale;

    const int tag = static_cast<int>(i);
    CCSprite* sprite = characterSprite(tag);
    if (sprite != nullptr) {
      sprite->setVisible(true);
    } else {
      sprite = new CCSprite();
      sprite->initWithTexture(getTexture(), rect);
      addChild(sprite, tag, tag);
      sprite->setOpacityModifyRGB(m_bOpacityModifyRGB);
      sprite->updateDisplayedColor(m_displayedColor);
      sprite->updateDisplayedOpacity(m_displayedOpacity);
      m_pCharacters->setObject(sprite, tag);  // kept for reuse
      sprite->release();
    }
    sprite->setTextureRect(rect, false, rect.size);

    const float x = float(kerning + nextX + definition->xOffset) + definition->rect.size.width * 0.5f;
    const float y = float(nextY + (commonHeight - definition->yOffset)) - definition->rect.size.height * 0.5f;
    sprite->setPosition(ccp(x / scale, y / scale));

    nextX += definition->xAdvance + kerning;
    previous = c;
    longest = std::max(longest, nextX);
    last = definition;
  }

  float width = float(longest);
  if (last != nullptr && float(last->xAdvance) < last->rect.size.width)
    width = float(longest) + last->rect.size.width - float(last->xAdvance);
  setContentSize(CCSize(width / scale, float(totalHeight) / scale));
}

void CCLabelBMFont::sayCharacterLacking(unsigned short c) const {
  if (!ccFirstMistakeOfFile(m_sFntFile, "no character " + std::to_string(c))) return;
  ccSayMistake("CCLabelBMFont: the font " + ccQuoted(m_sFntFile) + " has no character " + ccCharacterNamed(c) +
               ", so it is left out of the text, taking no room");
}

void CCLabelBMFont::updateLabel() {
  showText(m_sInitialString);
  if (m_pConfiguration == nullptr) return;
  if (m_fWidth > 0) wrapLines();
  // Only centre and right move lines: any other number is laid out as left.
  if (m_pAlignment == kCCTextAlignmentCenter || m_pAlignment == kCCTextAlignmentRight) alignLines();
}

void CCLabelBMFont::wrapLines() {
  // Each text position is paired with the sprite of its own tag; positions
  // without a sprite (characters the font lacks) take no room and never break.
  // A space's sprite counts: spaces at the start of a line take room on it.
  const float scaleX = getScaleX();
  const std::vector<unsigned short> text = m_sString;
  std::vector<unsigned short> output;
  std::vector<unsigned short> word;
  bool wordStarted = false, lineStarted = false;
  float startOfWord = -1, startOfLine = -1;

  size_t i = 0;
  while (i < text.size()) {
    const unsigned short c = text[i];
    CCSprite* sprite = characterSprite(static_cast<int>(i));
    if (sprite != nullptr && !sprite->isVisible()) sprite = nullptr;
    float right = 0;
    if (sprite != nullptr) {
      const float halfWidth = sprite->getContentSize().width * scaleX * sprite->getAnchorPoint().x;
      const float left = sprite->getPositionX() * scaleX - halfWidth;
      right = sprite->getPositionX() * scaleX + halfWidth;
      if (!wordStarted) {
        startOfWord = left;
        wordStarted = true;
      }
      if (!lineStarted) {
        startOfLine = startOfWord;
        lineStarted = true;
      }
    }
    if (c == kLineFeed) {
      word.push_back(kLineFeed);
      output.insert(output.end(), word.begin(), word.end());
      word.clear();
      wordStarted = lineStarted = false;
      startOfWord = startOfLine = -1;
      ++i;
      continue;
    }
    if (ccIsUnicodeSpace(c)) {
      word.push_back(c);
      output.insert(output.end(), word.begin(), word.end());
      word.clear();
      wordStarted = false;
      startOfWord = -1;
      ++i;
      continue;
    }
    if (sprite == nullptr || right - startOfLine <= m_fWidth) {
      word.push_back(c);
      ++i;
      continue;
    }
    if (!m_bLineBreakWithoutSpace) {
      // The whole word moves to a new line, unless it already starts one.
      word.push_back(c);
      breakBeforeWord(output);
      lineStarted = false;
      startOfLine = -1;
      ++i;
      continue;
    }
    if (word.empty() && atLineStart(output)) {
      // Wider than the width alone on its line: it stays there, and the next
      // character starts a new line.
      word.push_back(c);
      ++i;
      continue;
    }
    // Breaking inside the word: what came before c ends the line, spaces
    // written before the word included, and c is measured again on the next.
    word.push_back(kLineFeed);
    output.insert(output.end(), word.begin(), word.end());
    word.clear();
    wordStarted = lineStarted = false;
    startOfWord = startOfLine = -1;
  }
  output.insert(output.end(), word.begin(), word.end());
  showText(std::move(output));
}

void CCLabelBMFont::alignLines() {
  const float labelWidth = getContentSize().width;
  const size_t length = m_sString.size();
  size_t lineStart = 0;
  for (size_t p = 0; p <= length; ++p) {
    if (p < length && m_sString[p] != kLineFeed) continue;
    // The line's right edge is that of its last placed character; a line
    // with none stays where it is.
    CCSprite* last = nullptr;
    for (size_t q = p; q > lineStart && last == nullptr; --q) {
      CCSprite* sprite = characterSprite(static_cast<int>(q - 1));
      if (sprite != nullptr && sprite->isVisible()) last = sprite;
    }
    if (last != nullptr) {
      const float lineWidth = last->getPositionX() + last->getContentSize().width / 2;
      const float shift =
          m_pAlignment == kCCTextAlignmentCenter ? labelWidth / 2 - lineWidth / 2 : labelWidth - lineWidth;
      if (shift != 0) {
        for (size_t q = lineStart; q < p; ++q) {
          CCSprite* sprite = characterSprite(static_cast<int>(q));
          if (sprite != nullptr) sprite->setPositionX(sprite->getPositionX() + shift);
        }
      }
    }
    lineStart = p + 1;
  }
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment) {
  m_pAlignment = alignment;
  updateLabel();
}

void CCLabelBMFont::setWidth(float width) {
  m_fWidth = width;
  updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  m_bLineBreakWithoutSpace = breakWithoutSpace;
  updateLabel();
}

void CCLabelBMFont::setScale(float scale) {
  CCSpriteBatchNode::setScale(scale);
  updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX) {
  CCSpriteBatchNode::setScaleX(scaleX);
  updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY) {
  CCSpriteBatchNode::setScaleY(scaleY);
  updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CCPoint& point) {
  if (point.equals(getAnchorPoint())) return;
  CCSpriteBatchNode::setAnchorPoint(point);
  updateLabel();
}

void CCLabelBMFont::setFntFile(const char* fntFile) {
  if (fntFile == nullptr || m_sFntFile == fntFile) return;
  // The font's reader said why it gave no configuration; the label keeps its font.
  CCBMFontConfiguration* configuration = loadFntConfiguration(fntFile);
  if (configuration == nullptr) return;
  CCTexture2D* texture = pageImageOf(configuration, fntFile);
  if (texture == nullptr) return;
  m_sFntFile = fntFile;
  configuration->retain();
  CC_SAFE_RELEASE(m_pConfiguration);
  m_pConfiguration = configuration;
  setTexture(texture);
  layoutCharacters();
}

}  // namespace cocos2d
