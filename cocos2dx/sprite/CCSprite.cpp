/*
 * Draws a textured rectangle as a node, either alone with its own GL call or as one quad in the
 * atlas of a batch node; m_pobBatchNode decides which path is taken. Initialisation picks a
 * texture, then setTextureRect turns a rect in points into the content size, offset, vertices and
 * texture coordinates of m_sQuad. Alone, the vertices stay in the sprite's own space and draw
 * sends them. Batched, the transform setters only mark the sprite and its descendants dirty, and
 * updateTransform later writes corners in the batch node's space to the atlas. Changes to a
 * batched sprite's children must reach the batch node as well as CCNode.
 */
#include "cocos2dx/sprite/CCSprite.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCheckedElements.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCAnimationCache.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

const char kWhiteTextureKey[] = "cc_2x2_white_image";

float contentScale() { return directorContentScaleFactor(); }

// The texture that stands in for none: 2 x 2 opaque white, made once and kept
// by the texture cache.
CCTexture2D* whiteTexture() {
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  if (CCTexture2D* texture = cache->textureForKey(kWhiteTextureKey)) return texture;
  // 2 x 2 pixels of four bytes each; filling them with 0xff makes every channel, alpha included,
  // 255.
  unsigned char pixels[16];
  std::memset(pixels, 0xff, sizeof pixels);
  CCImage* image = new CCImage();
  CCTexture2D* texture = nullptr;
  if (image->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 2, 2, 8)) {
    texture = cache->addUIImage(image, kWhiteTextureKey);
  }
  // Drops the reference that new gave, whether or not the upload worked. On failure the null
  // texture is returned, and draw later skips a sprite that has none.
  image->release();
  return texture;
}

CCRect wholeRect(CCTexture2D* texture) {
  const CCSize size = texture->getContentSize();
  return CCRect(0, 0, size.width, size.height);
}

// Shared tail of the create functions. A sprite whose init fails is deleted at once and null is
// returned; a good one is autoreleased, so a caller that wants to keep it must retain it or add it
// to a parent.
template <typename Init>
CCSprite* createWith(Init init) {
  CCSprite* sprite = new CCSprite();
  if (!init(sprite)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

// Whether adding child under parent would be refused by CCNode::addChild.
bool refusedAsChild(CCNode* parent, CCNode* child) {
  if (child == nullptr || child->getParent() != nullptr) return true;
  // The walk starts at parent itself, so a node is refused as its own child as well as when it is
  // an ancestor, which would close a loop in the tree.
  for (CCNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
    if (ancestor == child) return true;
  }
  return false;
}

}  // namespace

CCSprite* CCSprite::create() {
  return createWith([](CCSprite* sprite) { return sprite->init(); });
}

CCSprite* CCSprite::create(const char* filename) {
  return createWith([&](CCSprite* sprite) { return sprite->initWithFile(filename); });
}

CCSprite* CCSprite::create(const char* filename, const CCRect& rect) {
  return createWith([&](CCSprite* sprite) { return sprite->initWithFile(filename, rect); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture) {
  return createWith([&](CCSprite* sprite) { return sprite->initWithTexture(texture); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
  return createWith([&](CCSprite* sprite) { return sprite->initWithTexture(texture, rect); });
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame) {
  // Returns before initWithSpriteFrame can log, so a missing name passed to
  // createWithSpriteFrameName is reported once, by the frame cache.
  if (spriteFrame == nullptr) return nullptr;
  return createWith([&](CCSprite* sprite) { return sprite->initWithSpriteFrame(spriteFrame); });
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* spriteFrameName) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCSpriteFrame* frame = cache->spriteFrameByName(spriteFrameName);
  if (frame == nullptr) cache->sayNoFrameNamed("CCSprite", spriteFrameName);
  return createWithSpriteFrame(frame);
}

CCSprite::CCSprite() = default;

CCSprite::~CCSprite() { CC_SAFE_RELEASE(m_pobTexture); }

// The null texture becomes the white one and the rect ends up empty, so the sprite has no area
// until it is given a rect or another texture. The empty rect also makes a later setTexture take
// the whole of that texture.
bool CCSprite::init() { return initWithTexture(nullptr, CCRectZero); }

// Null is refused here because the whole rect can only be taken from a real texture. The overloads
// that are given a rect accept null and fall back to white.
bool CCSprite::initWithTexture(CCTexture2D* texture) {
  if (texture == nullptr) {
    ccSayOnceHere("CCSprite: no texture is given; no sprite is made");
    return false;
  }
  return initWithTexture(texture, wholeRect(texture));
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
  return initWithTexture(texture, rect, false);
}

// The other init functions end here. Returns false only when CCNode::init fails; a null texture is
// no failure.
bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
  if (!CCNode::init()) return false;

  // Cleared before the setters below run: with a batch node set, setTexture would return early and
  // setAnchorPoint would mark the sprite dirty.
  m_pobBatchNode = nullptr;
  m_bRecursiveDirty = false;
  setDirty(false);

  m_bOpacityModifyRGB = true;
  m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  m_bFlipX = m_bFlipY = false;

  setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_obOffsetPosition = CCPointZero;
  m_bHasChildren = false;

  m_sQuad = {};
  const ccColor4B white = {255, 255, 255, 255};
  m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = white;

  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

  // The texture goes first, because updateTextureCoords divides by its pixel size. It also
  // replaces the blend function and the opacity mode set above when the texture's alpha is not
  // premultiplied.
  setTexture(texture);
  setTextureRect(rect, rotated, rect.size);
  setBatchNode(nullptr);
  return true;
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
  if (spriteFrame == nullptr) {
    ccSayOnceHere("CCSprite: no sprite frame is given; no sprite is made");
    return false;
  }
  bool ok = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
  // The init above knows only texture and rect. This second pass adds the frame's offset, rotation
  // and untrimmed size, and lays the quad out again.
  setDisplayFrame(spriteFrame);
  return ok;
}

bool CCSprite::initWithSpriteFrameName(const char* spriteFrameName) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCSpriteFrame* frame = cache->spriteFrameByName(spriteFrameName);
  if (frame == nullptr) cache->sayNoFrameNamed("CCSprite", spriteFrameName);
  return initWithSpriteFrame(frame);
}

bool CCSprite::initWithFile(const char* filename) {
  CCTexture2D* texture = filename != nullptr ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
  // A null name or a failed load returns before CCNode::init, so a missing file gives no sprite
  // rather than a white one.
  if (texture == nullptr) return false;
  return initWithTexture(texture, wholeRect(texture));
}

bool CCSprite::initWithFile(const char* filename, const CCRect& rect) {
  CCTexture2D* texture = filename != nullptr ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
  if (texture == nullptr) return false;
  return initWithTexture(texture, rect);
}

void CCSprite::setTexture(CCTexture2D* texture) {
  // A batched sprite draws the batch node's texture; its own stays as it was.
  if (m_pobBatchNode != nullptr) return;
  // Null means white, not absent, so a sprite stripped of its texture can still show its colour.
  if (texture == nullptr) texture = whiteTexture();
  // Setting the same texture again is a no-op and so leaves a custom blend function in place.
  if (texture == m_pobTexture) return;

  CC_SAFE_RETAIN(texture);
  CC_SAFE_RELEASE(m_pobTexture);
  m_pobTexture = texture;
  // Only an empty rect is replaced by the whole texture. A rect already chosen is kept and its
  // texture coordinates are not recomputed here, so a change to a texture of another size needs a
  // setTextureRect afterwards, as setDisplayFrame does.
  if (m_obRect.equals(CCRectZero) && texture != nullptr) {
    setTextureRect(wholeRect(texture));
  }
  adaptBlendFuncToTexture();
}

CCTexture2D* CCSprite::getTexture() { return m_pobTexture; }

void CCSprite::setBlendFunc(ccBlendFunc blendFunc) { m_sBlendFunc = blendFunc; }

ccBlendFunc CCSprite::getBlendFunc() { return m_sBlendFunc; }

// Matches blending to how the texture stores alpha. Premultiplied colours are added as they are
// (GL_ONE), so the vertex colour must be scaled by opacity too; otherwise the blend does the
// scaling. Overwrites whatever setBlendFunc stored, so a custom blend has to be set after the
// texture.
void CCSprite::adaptBlendFuncToTexture() {
  if (m_pobTexture == nullptr || !m_pobTexture->hasPremultipliedAlpha()) {
    m_sBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setOpacityModifyRGB(false);
  } else {
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setOpacityModifyRGB(true);
  }
}

CCSpriteBatchNode* CCSprite::getBatchNode() { return m_pobBatchNode; }

// Moves the sprite between its own drawing and a batch. Neither the batch node nor its atlas is
// retained, so both must outlive the link. Joining does not assign m_uAtlasIndex.
void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
  m_pobBatchNode = batchNode;
  if (batchNode == nullptr) {
    m_uAtlasIndex = kIndexNotInitialized;
    m_pobTextureAtlas = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    // While batched the vertices were in the batch node's space; draw needs them in the sprite's
    // own space again.
    setLocalQuadPositions();
  } else {
    m_transformToBatch = CCAffineTransformIdentity;
    m_pobTextureAtlas = batchNode->getTextureAtlas();
  }
}

void CCSprite::setTextureRect(const CCRect& rect) { setTextureRect(rect, false, rect.size); }

// The rect is the part stored in the texture, in points and with its upright size even when
// rotated; untrimmedSize is the picture before its empty borders were cut, and becomes the content
// size.
void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
  m_bRectRotated = rotated;
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  updateTextureCoords(rect);

  // The frame offset runs from the centre of the untrimmed picture to the centre of the trimmed
  // one. For a 100 x 80 picture trimmed to 60 x 40 with offset (5, -3), the lower left corner
  // lands at 5 + 20 = 25, -3 + 20 = 17. With m_bFlipX it is -5 + 20 = 15, so the gaps of 25 and 15
  // change sides.
  CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
  if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
  if (m_bFlipY) relativeOffset.y = -relativeOffset.y;
  m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
  m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

  if (m_pobBatchNode != nullptr) {
    // The atlas quad needs the full transform, which updateTransform applies later.
    setDirty(true);
  } else {
    setLocalQuadPositions();
  }
}

void CCSprite::setLocalQuadPositions() {
  const float x1 = m_obOffsetPosition.x;
  const float y1 = m_obOffsetPosition.y;
  const float x2 = x1 + m_obRect.size.width;
  const float y2 = y1 + m_obRect.size.height;
  m_sQuad.bl.vertices = {x1, y1, 0};
  m_sQuad.br.vertices = {x2, y1, 0};
  m_sQuad.tl.vertices = {x1, y2, 0};
  m_sQuad.tr.vertices = {x2, y2, 0};
}

void CCSprite::setVertexRect(const CCRect& rect) { m_obRect = rect; }

// Turns a rect in points into texture fractions. With a content scale of 2, x 16 and width 32 in a
// texture 128 pixels wide give left 32 / 128 = 0.25 and right 96 / 128 = 0.75. Reads
// m_bRectRotated and the flips, so these must be set first.
void CCSprite::updateTextureCoords(const CCRect& rect) {
  const float scale = contentScale();
  const float x = rect.origin.x * scale;
  const float y = rect.origin.y * scale;
  const float width = rect.size.width * scale;
  const float height = rect.size.height * scale;

  CCTexture2D* texture = m_pobTexture;
  // A batched sprite samples the atlas texture, whose size may differ from that of its own. With
  // no texture the old coordinates stay.
  if (m_pobBatchNode != nullptr) texture = m_pobTextureAtlas != nullptr ? m_pobTextureAtlas->getTexture() : nullptr;
  if (texture == nullptr) return;
  const float atlasWidth = static_cast<float>(texture->getPixelsWide());
  const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

  // Width and height trade places in the texture. At scale 1, a rect at (10, 20) of 30 x 40 in a
  // 200 x 100 texture covers 40 pixels across and 30 down: left 0.05, right 0.25, top 0.2, bottom
  // 0.5.
  if (m_bRectRotated) {
    float left = x / atlasWidth;
    float right = (x + height) / atlasWidth;
    float top = y / atlasHeight;
    float bottom = (y + width) / atlasHeight;
    // Stored turned a quarter: the texture's rows run along the sprite's x axis.
    if (m_bFlipX) std::swap(top, bottom);
    // Flips swap the other pair than in the upright case, because here the sprite's height lies
    // along the texture's horizontal axis.
    if (m_bFlipY) std::swap(left, right);
    m_sQuad.bl.texCoords = {left, top};
    m_sQuad.br.texCoords = {left, bottom};
    m_sQuad.tl.texCoords = {right, top};
    m_sQuad.tr.texCoords = {right, bottom};
  } else {
    float left = x / atlasWidth;
    float right = (x + width) / atlasWidth;
    float top = y / atlasHeight;
    float bottom = (y + height) / atlasHeight;
    if (m_bFlipX) std::swap(left, right);
    if (m_bFlipY) std::swap(top, bottom);
    // The lower corners take the larger vertical coordinate: rects are measured from the image's
    // first row, while the sprite's y axis points up.
    m_sQuad.bl.texCoords = {left, bottom};
    m_sQuad.br.texCoords = {right, bottom};
    m_sQuad.tl.texCoords = {left, top};
    m_sQuad.tr.texCoords = {right, top};
  }
}

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
  if (frame == nullptr) {
    ccSayOnceOf(this, "setDisplayFrame was given no frame (nil); it keeps its frame");
    return;
  }
  // Stored before setTextureRect, which computes the quad's offset from it.
  m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
  CCTexture2D* texture = frame->getTexture();
  if (texture != m_pobTexture) setTexture(texture);
  m_bRectRotated = frame->isRotated();
  setTextureRect(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
}

// Compares the GL texture name, not the texture object, and the offset without flips, so flipping
// the sprite does not change the answer.
bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
  if (frame == nullptr || m_pobTexture == nullptr) return false;
  CCTexture2D* texture = frame->getTexture();
  if (texture == nullptr) return false;
  return frame->getRect().equals(m_obRect) && texture->getName() == m_pobTexture->getName() &&
         frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

// Builds a new frame from the current state on each call. The sprite works in points and the frame
// is created from pixels: at scale 2 a rect of (10, 20, 30, 40) becomes (20, 40, 60, 80). The
// offset goes out unflipped, so flips are not baked into the frame.
CCSpriteFrame* CCSprite::displayFrame() {
  const float scale = contentScale();
  const CCRect rectInPixels(m_obRect.origin.x * scale, m_obRect.origin.y * scale, m_obRect.size.width * scale,
                            m_obRect.size.height * scale);
  const CCPoint offsetInPixels(m_obUnflippedOffsetPositionFromCenter.x * scale,
                               m_obUnflippedOffsetPositionFromCenter.y * scale);
  const CCSize sizeInPixels(m_obContentSize.width * scale, m_obContentSize.height * scale);
  return CCSpriteFrame::createWithTexture(m_pobTexture, rectInPixels, m_bRectRotated, offsetInPixels, sizeInPixels);
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
  const std::string name = animationName != nullptr ? ccQuoted(animationName) : "nil";
  CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
  if (animation == nullptr) {
    ccSayOnceOf(this, "setDisplayFrameWithAnimationName: no animation named %s", name.c_str());
    return;
  }
  CCArray* frames = animation->getFrames();
  // Indexes count from zero: three frames allow 0 to 2. Anything else is logged and the sprite
  // keeps its frame; the sign test comes before the cast to unsigned.
  if (frames == nullptr || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= frames->count()) {
    ccSayOnceOf(this, "setDisplayFrameWithAnimationName: animation %s has no frame %d", name.c_str(), frameIndex);
    return;
  }
  // Scripts may put anything among an animation's frames.
  auto* frame = ccElementOfKind<CCAnimationFrame>(frames, static_cast<unsigned int>(frameIndex),
                                                  "CCSprite::setDisplayFrameWithAnimationName", "an animation frame");
  if (frame != nullptr) setDisplayFrame(frame->getSpriteFrame());
}

bool CCSprite::isDirty() { return m_bDirty; }

void CCSprite::setDirty(bool dirty) { m_bDirty = dirty; }

void CCSprite::setFlipX(bool flipX) {
  if (m_bFlipX == flipX) return;
  m_bFlipX = flipX;
  // A flip changes both the offset and the texture coordinates, so the whole layout is redone with
  // the same rect.
  setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void CCSprite::setFlipY(bool flipY) {
  if (m_bFlipY == flipY) return;
  m_bFlipY = flipY;
  setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void CCSprite::addChild(CCNode* child) { CCNode::addChild(child); }

void CCSprite::addChild(CCNode* child, int zOrder) { CCNode::addChild(child, zOrder); }

void CCSprite::addChild(CCNode* child, int zOrder, int tag) {
  // The check for refusal comes before appendChild. Otherwise a child that CCNode::addChild then
  // turns away would have been handed to the batch without being in the tree.
  if (m_pobBatchNode != nullptr && !refusedAsChild(this, child)) {
    auto* sprite = dynamic_cast<CCSprite*>(child);
    if (sprite == nullptr) {
      ccSayOnceOf(this, "addChild: a batched sprite takes only CCSprite children");
      return;
    }
    m_pobBatchNode->appendChild(sprite);
    // Must run before the base call, since propagateReorderDirty does nothing once this sprite's
    // own flag is up.
    if (!m_bReorderChildDirty) propagateReorderDirty();
  }
  CCNode::addChild(child, zOrder, tag);
  m_bHasChildren = m_pChildren != nullptr && m_pChildren->count() > 0;
}

void CCSprite::removeChildWhileHeld(CCNode* child, bool cleanup) {
  // Only a child of this very sprite loses its atlas quad; the parent test must come before the
  // base call, which detaches the child.
  if (m_pobBatchNode != nullptr && child != nullptr && child->getParent() == this) {
    if (auto* sprite = dynamic_cast<CCSprite*>(child)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
  }
  CCNode::removeChildWhileHeld(child, cleanup);
}

void CCSprite::removeAllChildrenWhileHeld(bool cleanup) {
  if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
    CCObject* object = nullptr;
    // Takes the quads out while the children are still listed; after the base call there would be
    // nothing to walk.
    CCARRAY_FOREACH(m_pChildren, object) {
      if (auto* sprite = dynamic_cast<CCSprite*>(object)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
    }
  }
  CCNode::removeAllChildrenWhileHeld(cleanup);
  m_bHasChildren = false;
}

void CCSprite::reorderChild(CCNode* child, int zOrder) {
  if (child == nullptr || zOrder == child->getZOrder()) return;
  if (m_pobBatchNode != nullptr && !m_bReorderChildDirty) {
    propagateReorderDirty();
    m_pobBatchNode->setReorderBatchDirty(true);
  }
  CCNode::reorderChild(child, zOrder);
}

// Sorts this level, then the levels below when batched. A level whose flag is down returns at once
// and its descendants are not visited, which is why propagateReorderDirty flags the ancestors too.
void CCSprite::sortAllChildren() {
  if (!m_bReorderChildDirty) return;
  CCNode::sortAllChildren();
  if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object) static_cast<CCNode*>(object)->sortAllChildren();
  }
  m_bReorderChildDirty = false;
}

// Raises the flag on this sprite and on each sprite above it, up to the batch node. Stopping at a
// flag already up relies on the rule that the ancestors of a flagged sprite are flagged as well.
void CCSprite::propagateReorderDirty() {
  if (m_bReorderChildDirty) return;
  m_bReorderChildDirty = true;
  for (CCNode* node = m_pParent; node != nullptr && node != m_pobBatchNode; node = node->getParent()) {
    auto* sprite = dynamic_cast<CCSprite*>(node);
    if (sprite == nullptr) break;
    sprite->propagateReorderDirty();
  }
}

// Descendants need marking because their atlas corners are computed through the matrices of their
// parents, so a moved parent makes them stale.
void CCSprite::setDirtyWithChildren(bool dirty) {
  m_bRecursiveDirty = dirty;
  setDirty(dirty);
  if (!m_bHasChildren || m_pChildren == nullptr) return;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    if (auto* sprite = dynamic_cast<CCSprite*>(object)) sprite->setDirtyWithChildren(true);
  }
}

// Called after each transform setter. Does nothing for an unbatched sprite, whose quad does not
// contain its transform. m_bRecursiveDirty means that the subtree is already marked, so several
// changes before the next updateTransform cost one walk.
void CCSprite::markDirtyAfterTransformChange() {
  if (m_pobBatchNode == nullptr || m_bRecursiveDirty) return;
  m_bRecursiveDirty = true;
  setDirty(true);
  if (m_bHasChildren) setDirtyWithChildren(true);
}

void CCSprite::setZOrder(int zOrder) {
  // The parent has to do the change so that it knows its children need sorting; without one the
  // value is just stored.
  if (m_pParent != nullptr) {
    m_pParent->reorderChild(this, zOrder);
  } else {
    storeZOrder(zOrder);
  }
}

void CCSprite::setPosition(const CCPoint& position) {
  CCNode::setPosition(position);
  markDirtyAfterTransformChange();
}

void CCSprite::setRotation(float rotation) {
  CCNode::setRotation(rotation);
  markDirtyAfterTransformChange();
}

void CCSprite::setRotationX(float rotationX) {
  CCNode::setRotationX(rotationX);
  markDirtyAfterTransformChange();
}

void CCSprite::setRotationY(float rotationY) {
  CCNode::setRotationY(rotationY);
  markDirtyAfterTransformChange();
}

void CCSprite::setSkewX(float skewX) {
  CCNode::setSkewX(skewX);
  markDirtyAfterTransformChange();
}

void CCSprite::setSkewY(float skewY) {
  CCNode::setSkewY(skewY);
  markDirtyAfterTransformChange();
}

void CCSprite::setScaleX(float scaleX) {
  CCNode::setScaleX(scaleX);
  markDirtyAfterTransformChange();
}

void CCSprite::setScaleY(float scaleY) {
  CCNode::setScaleY(scaleY);
  markDirtyAfterTransformChange();
}

void CCSprite::setScale(float scale) {
  CCNode::setScale(scale);
  markDirtyAfterTransformChange();
}

void CCSprite::setScale(float scaleX, float scaleY) {
  CCNode::setScale(scaleX, scaleY);
  markDirtyAfterTransformChange();
}

void CCSprite::setVertexZ(float vertexZ) {
  CCNode::setVertexZ(vertexZ);
  markDirtyAfterTransformChange();
}

void CCSprite::setAnchorPoint(const CCPoint& anchorPoint) {
  CCNode::setAnchorPoint(anchorPoint);
  markDirtyAfterTransformChange();
}

void CCSprite::ignoreAnchorPointForPosition(bool ignore) { CCNode::ignoreAnchorPointForPosition(ignore); }

void CCSprite::setVisible(bool visible) {
  CCNode::setVisible(visible);
  // Visibility is part of the atlas quad, which updateTransform collapses or restores, so a change
  // counts as a transform change.
  markDirtyAfterTransformChange();
}

// Rewrites the atlas quad of a dirty batched sprite. It reads the parent's m_transformToBatch and
// m_bShouldBeHidden, so parents must be updated before their children.
void CCSprite::updateTransform() {
  if (m_bDirty && m_pobBatchNode != nullptr) {
    CCSprite* parentSprite = nullptr;
    if (m_pParent != nullptr && m_pParent != m_pobBatchNode) parentSprite = dynamic_cast<CCSprite*>(m_pParent);

    if (!m_bVisible || (parentSprite != nullptr && parentSprite->m_bShouldBeHidden)) {
      // Four equal corners cover no pixels, so the sprite vanishes while keeping its atlas slot.
      // The flag passes this on to child sprites, which then do not read the matrix left stale
      // here.
      m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = {0, 0, 0};
      m_bShouldBeHidden = true;
    } else {
      m_bShouldBeHidden = false;
      if (parentSprite == nullptr) {
        m_transformToBatch = nodeToParentTransform();
      } else {
        // The sprite's own transform applies first, then the parent's, which already leads to the
        // batch node's space.
        m_transformToBatch = CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);
      }
      const CCAffineTransform& t = m_transformToBatch;
      const float x1 = m_obOffsetPosition.x;
      const float y1 = m_obOffsetPosition.y;
      const float x2 = x1 + m_obRect.size.width;
      const float y2 = y1 + m_obRect.size.height;
      // Applies the matrix to one corner: with scale 2 and translation (10, 5), the point (3, 4)
      // becomes (16, 13). Depth is taken from m_fVertexZ unchanged.
      auto corner = [&](float x, float y) {
        return ccVertex3F{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, m_fVertexZ};
      };
      m_sQuad.bl.vertices = corner(x1, y1);
      m_sQuad.br.vertices = corner(x2, y1);
      m_sQuad.tr.vertices = corner(x2, y2);
      m_sQuad.tl.vertices = corner(x1, y2);
    }

    if (m_pobTextureAtlas != nullptr && m_uAtlasIndex < m_pobTextureAtlas->getCapacity()) {
      m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
    }
    m_bRecursiveDirty = false;
    setDirty(false);
  }
  CCNode::updateTransform();
}

void CCSprite::draw() {
  // A batched sprite's quad is in the batch node's space and drawn by it.
  if (m_pobBatchNode != nullptr || m_pobTexture == nullptr) return;

  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  if (m_pShaderProgram == nullptr) return;
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();

  ccGLCacheBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  ccGLCacheBindTexture2D(m_pobTexture->getName());
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

  const GLsizei stride = sizeof(ccV3F_C4B_T2F);
  // The attributes are read straight from m_sQuad, which GL treats as a memory address only while
  // no array buffer is bound. The strip takes four vertices in memory order from tl, so tl must
  // come first in the quad.
  const char* base = reinterpret_cast<const char*>(&m_sQuad.tl);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, texCoords));
  // GL_TRUE maps the bytes 0 to 255 onto 0.0 to 1.0 for the shader.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV3F_C4B_T2F, colors));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  CC_INCREMENT_GL_DRAWS(1);
}

// Copies the displayed colour and opacity to all four corners, so the CCNode setters must have
// updated both first.
void CCSprite::updateColor() {
  ccColor4B color = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};
  if (m_bOpacityModifyRGB) {
    // For premultiplied textures the colour is scaled by opacity and cut to a whole number: red
    // 200 at opacity 128 gives 200 * 128 / 255 = 100.39, stored as 100.
    const float factor = m_displayedOpacity / 255.0f;
    color.r = static_cast<GLubyte>(color.r * factor);
    color.g = static_cast<GLubyte>(color.g * factor);
    color.b = static_cast<GLubyte>(color.b * factor);
  }
  m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color;

  if (m_pobBatchNode == nullptr) return;
  // With a valid slot the new colour goes to the atlas at once and no transform is recomputed.
  // Without one the dirty flag leaves the quad to updateTransform.
  if (m_uAtlasIndex != kIndexNotInitialized && m_pobTextureAtlas != nullptr &&
      m_uAtlasIndex < m_pobTextureAtlas->getCapacity()) {
    m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
  } else {
    setDirty(true);
  }
}

void CCSprite::setOpacity(GLubyte opacity) {
  CCNode::setOpacity(opacity);
  updateColor();
}

void CCSprite::setColor(const ccColor3B& color) {
  CCNode::setColor(color);
  updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
  if (m_bOpacityModifyRGB == modify) return;
  m_bOpacityModifyRGB = modify;
  updateColor();
}

bool CCSprite::isOpacityModifyRGB() const { return m_bOpacityModifyRGB; }

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
  CCNode::updateDisplayedColor(parentColor);
  updateColor();
}

void CCSprite::updateDisplayedOpacity(GLubyte parentOpacity) {
  CCNode::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

}  // namespace cocos2d
