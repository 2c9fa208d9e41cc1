/*
 * Draws text as a sprite by rendering it into a texture of its own when the text, font, box or
 * effects change. The creators end in an init method, which stores the settings and then calls
 * setString, whose change of text triggers the first rendering. Later setters compare, store and
 * render through updateTexture, which packs the fields with prepareTextDefinition and hands them
 * to a new texture. The fields stay in points; the content scale is applied while packing. In a
 * sprite batch, changes are stored but not rendered.
 */
#include "cocos2dx/label/CCLabelTTF.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

namespace {

bool sameColor(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// NaN differs from itself under ==, so without the second test a NaN font size would count as a
// new size at every rendering.
bool sameSize(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The label's text as a log line names it: its first line, cut short.
std::string shownText(const std::string& text) { return ccShortenedText(text.substr(0, text.find('\n')), 40); }

// The new label starts with one reference: a failed init releases it, a good one hands it to the
// autorelease pool, so the caller must retain the label or add it to a parent to keep it.
template <typename Init>
CCLabelTTF* createWith(Init init) {
  auto* label = new CCLabelTTF();
  if (!init(label)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

}  // namespace

CCLabelTTF* CCLabelTTF::create() {
  return createWith([](CCLabelTTF* label) { return label->init(); });
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize) {
  return create(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment) {
  return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
  return createWith([&](CCLabelTTF* label) {
    return label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
  });
}

// The scope has to outlive the call to create, because initWithString reads
// DefaultFontScope::active() to mark the font name as the engine's choice.
CCLabelTTF* CCLabelTTF::createWithDefaultFont(const char* string, const char* fontName, float fontSize) {
  const DefaultFontScope defaults;
  return create(string, fontName, fontSize);
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* string, ccFontDefinition& textDefinition) {
  return createWith([&](CCLabelTTF* label) { return label->initWithStringAndTextDefinition(string, textDefinition); });
}

bool CCLabelTTF::init() {
  const DefaultFontScope defaults;
  return initWithString("", "Helvetica", 12);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize) {
  return initWithString(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment) {
  return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

// Settings are stored before setString, since that call renders from them. An empty or null string
// equals the initial m_string, so such a label gets no texture until text arrives.
bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
  if (!CCSprite::init()) return false;
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  m_tDimensions = dimensions;
  m_hAlignment = hAlignment;
  m_vAlignment = vAlignment;
  m_pFontName = fontName != nullptr ? fontName : "";
  m_fontNameIsDefault = DefaultFontScope::active();
  m_fFontSize = fontSize;
  setString(string);
  return true;
}

bool CCLabelTTF::initWithStringAndTextDefinition(const char* string, ccFontDefinition& textDefinition) {
  if (!CCSprite::init()) return false;
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  // Passing false avoids a rendering without the text; setString makes the one that counts.
  updateWithTextDefinition(textDefinition, false);
  setString(string);
  return true;
}

// Clearing a label that had text is a change too and renders the empty string, which replaces the
// old picture.
void CCLabelTTF::setString(const char* label) {
  const char* text = label != nullptr ? label : "";
  if (m_string == text) return;
  m_string = text;
  updateTexture();
}

// With no text the setters just store their value; the next setString that brings text renders
// with it.
void CCLabelTTF::renderIfText() {
  if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
  if (alignment == m_hAlignment) return;
  m_hAlignment = alignment;
  renderIfText();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment) {
  if (alignment == m_vAlignment) return;
  m_vAlignment = alignment;
  renderIfText();
}

void CCLabelTTF::setDimensions(const CCSize& dimensions) {
  if (dimensions.width == m_tDimensions.width && dimensions.height == m_tDimensions.height) return;
  m_tDimensions = dimensions;
  renderIfText();
}

void CCLabelTTF::setFontSize(float fontSize) {
  if (fontSize == m_fFontSize) return;
  m_fFontSize = fontSize;
  renderIfText();
}

void CCLabelTTF::setFontName(const char* fontName) {
  const char* name = fontName != nullptr ? fontName : "";
  // Recorded before the comparison, so giving the same name again inside or outside a
  // DefaultFontScope still updates the flag, without a new rendering.
  m_fontNameIsDefault = DefaultFontScope::active();
  if (m_pFontName == name) return;
  m_pFontName = name;
  renderIfText();
}

// Turning the shadow on counts as a change even when the values equal the stored ones. A change
// made with updateTexture false is not remembered as pending: repeating the same values with true
// finds nothing changed and renders nothing, so such a caller must end with a real change or call
// updateTexture itself.
void CCLabelTTF::enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur, bool updateTexture) {
  bool changed = false;
  if (!m_shadowEnabled) {
    m_shadowEnabled = true;
    changed = true;
  }
  if (shadowOffset.width != m_shadowOffset.width || shadowOffset.height != m_shadowOffset.height) {
    m_shadowOffset = shadowOffset;
    changed = true;
  }
  if (shadowOpacity != m_shadowOpacity) {
    m_shadowOpacity = shadowOpacity;
    changed = true;
  }
  if (shadowBlur != m_shadowBlur) {
    m_shadowBlur = shadowBlur;
    changed = true;
  }
  // The parameter hides the method of the same name, hence this->.
  if (changed && updateTexture) this->updateTexture();
}

// Offset, opacity and blur are kept, so enabling the shadow again with the same values brings back
// the same look.
void CCLabelTTF::disableShadow(bool updateTexture) {
  if (!m_shadowEnabled) return;
  m_shadowEnabled = false;
  if (updateTexture) this->updateTexture();
}

// Follows the same change test as enableShadow, including that a skipped rendering is not made up
// for by repeating the values.
void CCLabelTTF::enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTexture) {
  bool changed = false;
  if (!m_strokeEnabled) {
    m_strokeEnabled = true;
    changed = true;
  }
  if (!sameColor(strokeColor, m_strokeColor)) {
    m_strokeColor = strokeColor;
    changed = true;
  }
  if (strokeSize != m_strokeSize) {
    m_strokeSize = strokeSize;
    changed = true;
  }
  if (changed && updateTexture) this->updateTexture();
}

void CCLabelTTF::disableStroke(bool updateTexture) {
  if (!m_strokeEnabled) return;
  m_strokeEnabled = false;
  if (updateTexture) this->updateTexture();
}

void CCLabelTTF::setFontFillColor(const ccColor3B& tintColor, bool updateTexture) {
  if (sameColor(tintColor, m_textFillColor)) return;
  m_textFillColor = tintColor;
  if (updateTexture) this->updateTexture();
}

void CCLabelTTF::setTextDefinition(ccFontDefinition* theDefinition) {
  if (theDefinition != nullptr) updateWithTextDefinition(*theDefinition, true);
}

// Scale 1 keeps the lengths in points, but the definition's font size is a whole number: a label
// of size 12.7 reports 12.
ccFontDefinition* CCLabelTTF::getTextDefinition() { return new ccFontDefinition(prepareTextDefinition(false)); }

bool CCLabelTTF::updateTexture() {
  // A batched sprite draws its batch's texture and keeps none of its own
  // (setTexture leaves it as it was): a rendering would have no holder.
  if (getBatchNode() != nullptr) {
    // The text is already stored by now. Setting the same string after leaving the batch is
    // therefore no change and draws nothing; a different string does.
    ccSayOnceOf(this,
                "a label in a sprite batch draws the batch's texture; its text is drawn again once it "
                "leaves the batch and changes");
    m_batchedRenderLogged = true;
    return false;
  }
  // Written as a negated comparison so that NaN is caught along with 0 and negative sizes.
  // Remembering the reported size keeps later renderings at that size from reaching the log call.
  if (!(m_fFontSize > 0) && !m_string.empty() && !sameSize(m_fFontSize, m_speckSizeReported)) {
    ccSayOnceHere("CCLabelTTF \"%s\": font size %g is 0 or below; using 1 pixel, so the text is a speck",
                  shownText(m_string).c_str(), double(m_fFontSize));
    m_speckSizeReported = m_fFontSize;
  }
  auto* texture = new CCTexture2D();
  ccFontDefinition definition = prepareTextDefinition(true);
  // Rendering may happen long after the name was given, outside the scope that was active then.
  // This restores that choice while the texture looks up the font, so it must stay alive across
  // initWithString.
  const DefaultFontScope fontChoice(m_fontNameIsDefault);
  // A failed rendering leaves the texture empty: the label then shows nothing
  // and has no size, as documented.
  texture->initWithString(m_string.c_str(), &definition);
  setTexture(texture);
  // The sprite shows the whole picture from its origin, and its content size becomes the
  // texture's.
  CCRect rect = CCRectZero;
  rect.size = texture->getContentSize();
  setTextureRect(rect);
  // Gives up the reference from new; the sprite's own reference, taken in setTexture, keeps the
  // texture alive.
  texture->release();
  return true;
}

// Copies the definition into the fields and renders at most once: the effect calls get false, and
// the single rendering comes at the end. That rendering happens even if no value changed or the
// text is empty.
void CCLabelTTF::updateWithTextDefinition(ccFontDefinition& textDefinition, bool mustUpdateTexture) {
  m_tDimensions = textDefinition.m_dimensions;
  m_hAlignment = textDefinition.m_alignment;
  m_vAlignment = textDefinition.m_vertAlignment;
  m_pFontName = textDefinition.m_fontName;
  m_fontNameIsDefault = DefaultFontScope::active();
  m_fFontSize = float(textDefinition.m_fontSize);
  if (textDefinition.m_shadow.m_shadowEnabled)
    enableShadow(textDefinition.m_shadow.m_shadowOffset, textDefinition.m_shadow.m_shadowOpacity,
                 textDefinition.m_shadow.m_shadowBlur, false);
  if (textDefinition.m_stroke.m_strokeEnabled)
    enableStroke(textDefinition.m_stroke.m_strokeColor, textDefinition.m_stroke.m_strokeSize, false);
  setFontFillColor(textDefinition.m_fontFillColor, false);
  if (mustUpdateTexture) updateTexture();
}

// Lengths are multiplied by the content scale when adjustForResolution is set, while opacity and
// blur pass through as they are. The font size is truncated after scaling, not before: 12.6 points
// at scale 2 gives 25.2 and so 25, where truncating first would give 24.
ccFontDefinition CCLabelTTF::prepareTextDefinition(bool adjustForResolution) {
  const float scale = adjustForResolution ? directorContentScaleFactor() : 1.0f;
  ccFontDefinition definition;
  definition.m_fontSize = ccTruncatedInt(m_fFontSize * scale);
  definition.m_fontName = m_pFontName;
  definition.m_alignment = m_hAlignment;
  definition.m_vertAlignment = m_vAlignment;
  definition.m_dimensions = CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale);
  // A disabled effect is left at the definition's defaults, so its stored values do not reach the
  // renderer.
  if (m_strokeEnabled) {
    definition.m_stroke.m_strokeEnabled = true;
    definition.m_stroke.m_strokeColor = m_strokeColor;
    definition.m_stroke.m_strokeSize = m_strokeSize * scale;
  }
  if (m_shadowEnabled) {
    definition.m_shadow.m_shadowEnabled = true;
    definition.m_shadow.m_shadowBlur = m_shadowBlur;
    definition.m_shadow.m_shadowOpacity = m_shadowOpacity;
    definition.m_shadow.m_shadowOffset = CCSize(m_shadowOffset.width * scale, m_shadowOffset.height * scale);
  }
  definition.m_fontFillColor = m_textFillColor;
  return definition;
}

}  // namespace cocos2d
