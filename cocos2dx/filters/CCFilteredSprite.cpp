/*
 * Draws sprites through filters in two ways. A sprite with one filter takes over that filter's
 * program and has the uniforms uploaded at each draw, so a changed parameter shows at the next
 * frame. A sprite with several renders its source through one temporary single-filter sprite per
 * filter when the list is set, then draws the finished texture; later parameter changes do not
 * reach it. Both ways run from setFilters in the base through refreshFilters, and draw calls
 * applyFilter just before the draw call.
 */
#include "cocos2dx/filters/CCFilteredSprite.h"

#include <cstddef>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/filters/CCFilter.h"
#include "cocos2dx/filters/FilterRendering.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Shared by the single-filter factories: a sprite whose init fails is released and null returned;
// otherwise the result is autoreleased, so a caller that keeps it must retain it or add it to a
// parent.
template <typename Sprite, typename Init>
Sprite* createWith(Init init) {
  Sprite* sprite = new Sprite();
  if (!init(sprite)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

// An unknown name is reported here and comes back as null, which both createWithSpriteFrame
// versions accept and pass on as null.
CCSpriteFrame* frameNamed(const char* name) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCSpriteFrame* frame = cache->spriteFrameByName(name);
  if (frame == nullptr) cache->sayNoFrameNamed("CCFilteredSprite", name);
  return frame;
}

// The frame drawn upright into a texture of its untrimmed size; null when it
// cannot be rendered.
CCTexture2D* uprightTextureOf(CCSpriteFrame* frame) {
  CCSprite* plain = CCSprite::createWithSpriteFrame(frame);
  if (plain == nullptr) return nullptr;
  // With anchor and position at zero the sprite covers the target exactly from its corner.
  plain->setAnchorPoint(CCPointZero);
  plain->setPosition(CCPointZero);
  const CCSize size = plain->getContentSize();
  CCRenderTexture* target = CCRenderTexture::create(ccTruncatedInt(size.width), ccTruncatedInt(size.height));
  if (target == nullptr) return nullptr;
  // Clearing to transparent keeps the margins that were trimmed from the frame empty.
  target->beginWithClear(0, 0, 0, 0);
  plain->visit();
  target->endToLua();
  return autoreleasedTextureOf(target);
}

}  // namespace

CCFilteredSprite::~CCFilteredSprite() = default;

// Gives null for a missing or empty list, an index out of range, or an item that is not a
// CCFilter, so callers need only the one check.
CCFilter* CCFilteredSprite::getFilter(int index) {
  if (m_pFilters == nullptr || m_pFilters->count() == 0 || index < 0 ||
      static_cast<unsigned int>(index) >= m_pFilters->count()) {
    return nullptr;
  }
  return dynamic_cast<CCFilter*>(m_pFilters->objectAtIndex(static_cast<unsigned int>(index)));
}

// When hold returns false the refresh is skipped. Otherwise the new list is already in place when
// refreshFilters, which reads m_pFilters, runs in the subclass.
void CCFilteredSprite::setFilters(CCArray* filters) {
  if (!m_pFilters.hold(filters)) return;
  refreshFilters();
}

void CCFilteredSprite::draw() {
  // A sprite in a batch node is drawn by that node, so its own draw must add nothing.
  if (m_pobBatchNode != nullptr || m_pShaderProgram == nullptr) return;
  // GL sends uniforms to the current program, so use() must come before the built-in uniforms and
  // before applyFilter.
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();

  ccGLCacheBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  ccGLCacheBindTexture2D(m_pobTexture != nullptr ? m_pobTexture->getName() : 0);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

  const GLsizei stride = sizeof(ccV3F_C4B_T2F);
  // The four corners are read one after another from tl, so their order in the quad's memory is
  // the strip order. These are pointers into client memory, which GL accepts as such only while no
  // array buffer is bound.
  const char* base = reinterpret_cast<const char*>(&m_sQuad.tl);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, texCoords));
  // GL_TRUE scales the colour bytes to 0..1: 255 arrives in the shader as 1.0.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV3F_C4B_T2F, colors));
  applyFilter();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  CC_INCREMENT_GL_DRAWS(1);
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::create() {
  return createWith<CCFilteredSpriteWithOne>([](CCFilteredSpriteWithOne* sprite) { return sprite->init(); });
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::create(const char* filename) {
  return createWith<CCFilteredSpriteWithOne>(
      [&](CCFilteredSpriteWithOne* sprite) { return sprite->initWithFile(filename); });
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::create(const char* filename, const CCRect& rect) {
  return createWith<CCFilteredSpriteWithOne>(
      [&](CCFilteredSpriteWithOne* sprite) { return sprite->initWithFile(filename, rect); });
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::createWithTexture(CCTexture2D* texture) {
  return createWith<CCFilteredSpriteWithOne>(
      [&](CCFilteredSpriteWithOne* sprite) { return sprite->initWithTexture(texture); });
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
  return createWith<CCFilteredSpriteWithOne>(
      [&](CCFilteredSpriteWithOne* sprite) { return sprite->initWithTexture(texture, rect); });
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::createWithSpriteFrame(CCSpriteFrame* frame) {
  if (frame == nullptr) return nullptr;
  // A rotated frame lies turned by a quarter in its atlas, where a step along the texture's u axis
  // would run vertically on screen. Such a frame is drawn upright into its own texture first, so
  // that directional filters work along the right axis.
  if (!frame->isRotated()) {
    return createWith<CCFilteredSpriteWithOne>(
        [&](CCFilteredSpriteWithOne* sprite) { return sprite->initWithSpriteFrame(frame); });
  }
  CCTexture2D* upright = uprightTextureOf(frame);
  if (upright == nullptr) return nullptr;
  return createWithTexture(upright);
}

CCFilteredSpriteWithOne* CCFilteredSpriteWithOne::createWithSpriteFrameName(const char* name) {
  return createWithSpriteFrame(frameNamed(name));
}

// The index is ignored: any value gives the single filter, or null when there is none.
CCFilter* CCFilteredSpriteWithOne::getFilter(int index) {
  (void)index;
  return CCFilteredSprite::getFilter(0);
}

void CCFilteredSpriteWithOne::setFilter(CCFilter* filter) {
  // Without a filter the removed one's program would go on drawing with
  // whatever uniforms were last uploaded to it.
  if (filter == nullptr) {
    clearFilter();
    return;
  }
  // The qualified call is needed because this class's own setFilters does nothing.
  CCFilteredSprite::setFilters(CCArray::createWithObject(filter));
}

// Ignores lists, since applyFilter works only with exactly one filter; setFilter is the way in.
void CCFilteredSpriteWithOne::setFilters(CCArray* filters) { (void)filters; }

// Dropping the filter alone would leave its program on the sprite, so the stock texture-and-colour
// program is put back.
void CCFilteredSpriteWithOne::clearFilter() {
  m_pFilters.hold(nullptr);
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
}

void CCFilteredSpriteWithOne::applyFilter() {
  if (m_pFilters == nullptr || m_pFilters->count() != 1) return;
  CCFilter* filter = getFilter(0);
  // The uniforms reach the program in use but are cached as the filter's
  // program's: sent while another program draws (the filter got its program
  // after it was attached), that cache would hold values its program never
  // received.
  if (filter != nullptr && filter->getProgram() == m_pShaderProgram) filter->onDraw();
}

bool CCFilteredSpriteWithOne::refreshFilters() {
  CCFilter* filter = getFilter(0);
  if (filter == nullptr) return false;
  // initSprite runs before the program is read, so a filter that ensures its program there is
  // picked up at once. If there is still none, the sprite keeps its current program and
  // applyFilter uploads nothing.
  filter->initSprite(this);
  if (CCGLProgram* program = filter->getProgram()) setShaderProgram(program);
  return true;
}

CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::create() {
  return createWith<CCFilteredSpriteWithMulti>([](CCFilteredSpriteWithMulti* sprite) { return sprite->init(); });
}

CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::create(const char* filename) {
  // The texture is loaded here rather than through initWithFile because the sprite must keep its
  // unfiltered source: each new filter list starts from it again.
  CCTexture2D* texture = filename != nullptr ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (filename == nullptr || *filename == '\0') ccSayOnceHere("CCFilteredSpriteWithMulti: no image file is named");
    return nullptr;
  }
  return createWithTexture(texture);
}

CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::create(const char* filename, const CCRect& rect) {
  CCTexture2D* texture = filename != nullptr ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (filename == nullptr || *filename == '\0') ccSayOnceHere("CCFilteredSpriteWithMulti: no image file is named");
    return nullptr;
  }
  return createWithTexture(texture, rect);
}

CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::createWithTexture(CCTexture2D* texture) {
  if (texture == nullptr) return nullptr;
  const CCSize size = texture->getContentSize();
  return createWithTexture(texture, CCRect(0, 0, size.width, size.height));
}

// Only records the source and its rectangle; refreshFilters or clearFilter later gives the sprite
// something to show.
CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
  if (texture == nullptr) {
    ccSayOnceHere("CCFilteredSpriteWithMulti: the texture is null");
    return nullptr;
  }
  CCFilteredSpriteWithMulti* sprite = create();
  if (sprite == nullptr) return nullptr;
  // Balanced by the release in the destructor.
  texture->retain();
  sprite->m_pSourceTexture = texture;
  sprite->m_sourceRect = rect;
  return sprite;
}

// Records the frame instead of a texture. A sprite made by these factories has at most one of the
// two sources, and the code that reads them tries the texture first.
CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::createWithSpriteFrame(CCSpriteFrame* frame) {
  if (frame == nullptr) return nullptr;
  CCFilteredSpriteWithMulti* sprite = create();
  if (sprite == nullptr) return nullptr;
  frame->retain();
  sprite->m_pSourceFrame = frame;
  return sprite;
}

CCFilteredSpriteWithMulti* CCFilteredSpriteWithMulti::createWithSpriteFrameName(const char* name) {
  return createWithSpriteFrame(frameNamed(name));
}

CCFilteredSpriteWithMulti::~CCFilteredSpriteWithMulti() {
  CC_SAFE_RELEASE(m_pSourceTexture);
  CC_SAFE_RELEASE(m_pSourceFrame);
}

// Ignored here: even a single filter has to come in a list through setFilters.
void CCFilteredSpriteWithMulti::setFilter(CCFilter* filter) { (void)filter; }

// Goes back to the unfiltered source. A sprite from the plain create() has no source and keeps
// what it shows.
void CCFilteredSpriteWithMulti::clearFilter() {
  m_pFilters.hold(nullptr);
  if (m_pSourceTexture != nullptr) {
    initWithTexture(m_pSourceTexture, m_sourceRect);
  } else if (m_pSourceFrame != nullptr) {
    initWithSpriteFrame(m_pSourceFrame);
  }
}

// The effects are already in the texture, so there is nothing to upload at draw time.
void CCFilteredSpriteWithMulti::applyFilter() {}

// Bakes the list into one texture. With filters A and B, A's stage draws the source, B's stage
// draws A's output, and this sprite takes the last output. The sprite's own texture is replaced
// only at the end, so a failure on the way returns false and leaves it as it was.
bool CCFilteredSpriteWithMulti::refreshFilters() {
  if (m_pFilters == nullptr) return false;

  // The stages work on the source as the sprite shows it: the rectangle of
  // the source texture, or the frame at its untrimmed size.
  CCSize size;
  if (m_pSourceTexture != nullptr) {
    size = m_sourceRect.size;
  } else if (m_pSourceFrame != nullptr) {
    size = m_pSourceFrame->getOriginalSize();
  } else {
    return false;
  }
  CCRenderTexture* target = CCRenderTexture::create(ccTruncatedInt(size.width), ccTruncatedInt(size.height));
  if (target == nullptr) {
    ccSayOnceOf(this, "no render target of %g x %g for the filters", static_cast<double>(size.width),
                static_cast<double>(size.height));
    return false;
  }

  CCTexture2D* stageOutput = nullptr;
  for (unsigned int i = 0; i < m_pFilters->count(); ++i) {
    CCFilter* filter = dynamic_cast<CCFilter*>(m_pFilters->objectAtIndex(i));
    if (filter == nullptr) {
      ccSayOnceOf(this, "item %u of the filters is not a filter; skipped", i);
      continue;
    }
    CCFilteredSpriteWithOne* stage = nullptr;
    // A null stageOutput means that no stage has run yet, so the first usable filter reads the
    // source even when earlier items were skipped.
    if (stageOutput != nullptr) {
      stage = CCFilteredSpriteWithOne::createWithTexture(stageOutput);
    } else if (m_pSourceTexture != nullptr) {
      stage = CCFilteredSpriteWithOne::createWithTexture(m_pSourceTexture, m_sourceRect);
    } else {
      stage = CCFilteredSpriteWithOne::createWithSpriteFrame(m_pSourceFrame);
    }
    if (stage == nullptr) return false;
    // This runs the filter's initSprite on the stage, not on this sprite, so whatever it takes
    // from a sprite comes from the stage.
    stage->setFilter(filter);
    stage->setAnchorPoint(CCPointZero);

    // Never cleared: the new target starts transparent, and where a later
    // stage is transparent the earlier stages show through.
    target->begin();
    stage->visit();
    target->endToLua();
    stageOutput = autoreleasedTextureOf(target);
    if (stageOutput == nullptr) return false;
  }

  if (stageOutput != nullptr) {
    initWithTexture(stageOutput);
  } else {
    // Reached when no stage ran, because the list is empty or holds no filters: the sprite is left
    // without a texture and with an empty rectangle, and the call still returns true.
    initWithTexture(nullptr, CCRectZero);
  }
  return true;
}

}  // namespace cocos2d
