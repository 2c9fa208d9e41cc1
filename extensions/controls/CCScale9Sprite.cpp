/*
 * Cuts a rectangle of a texture into nine pieces and lays them out so that the node can change
 * size without stretching its corners. The create functions run an init function through a small
 * helper, and the init functions lead to initWithBatchNode, which calls updateWithBatchNode when
 * there is a batch node. That function drops the old pieces, slices the rectangle and sets the
 * content size, and setContentSize in turn has updatePositions scale and place the pieces. Later
 * changes of insets or frame go through the same rebuild.
 */
#include "extensions/controls/CCScale9Sprite.h"

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d::extension {
namespace {

// Turns an init call into a create function. The new sprite is autoreleased only if init returned
// true and is released at once otherwise, so the caller gets an initialised sprite or null.
template <typename Init>
CCScale9Sprite* made(Init init) {
  auto* sprite = new CCScale9Sprite();
  if (!init(sprite)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

// The float nearest to pi / 2: rotated atlas entries are turned by this angle.
constexpr float kQuarterTurn = 1.5707964f;

}  // namespace

CCScale9Sprite::CCScale9Sprite() = default;

CCScale9Sprite::~CCScale9Sprite() {
  releasePieces();
  m_pScale9Image.hold(nullptr);
}

// Gives up this sprite's own references only. As children of the batch node the pieces stay alive
// there, so updateWithBatchNode has to empty that node as well.
void CCScale9Sprite::releasePieces() {
  for (CCHeldPart<CCSprite>* piece : {&m_pTopLeft, &m_pTop, &m_pTopRight, &m_pLeft, &m_pCentre, &m_pRight,
                                      &m_pBottomLeft, &m_pBottom, &m_pBottomRight})
    piece->hold(nullptr);
}

// The pointer is borrowed: the next rebuild drops all nine pieces, so ask again after changing
// insets or frame.
CCSprite* CCScale9Sprite::getPiece(Piece piece) const {
  switch (piece) {
    case kCentre:
      return m_pCentre;
    case kTop:
      return m_pTop;
    case kLeft:
      return m_pLeft;
    case kRight:
      return m_pRight;
    case kBottom:
      return m_pBottom;
    case kTopRight:
      return m_pTopRight;
    case kTopLeft:
      return m_pTopLeft;
    case kBottomRight:
      return m_pBottomRight;
    case kBottomLeft:
      return m_pBottomLeft;
  }
  return nullptr;
}

CCScale9Sprite* CCScale9Sprite::create() {
  return made([](CCScale9Sprite* s) { return s->init(); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, const CCRect& rect, const CCRect& capInsets) {
  return made([&](CCScale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, const CCRect& rect) {
  return made([&](CCScale9Sprite* s) { return s->initWithFile(file, rect); });
}

CCScale9Sprite* CCScale9Sprite::createWithInsets(const CCRect& capInsets, const char* file) {
  return made([&](CCScale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file) {
  return made([&](CCScale9Sprite* s) { return s->initWithFile(file); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets) {
  return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame) {
  return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets) {
  return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName) {
  CCScale9Sprite* sprite = made([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
  // An unknown frame name makes the init function return false, so null comes back here. The
  // overload that takes insets also returns null then, but without this message.
  if (sprite == nullptr) ccSayOnceHere("Could not allocate CCScale9Sprite()");
  return sprite;
}

CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(const CCRect& capInsets) {
  return made([&](CCScale9Sprite* s) { return s->initWithBatchNode(m_pScale9Image, m_spriteRect, capInsets); });
}

// Gives an empty sprite: no batch node and no pieces until setSpriteFrame supplies an image.
bool CCScale9Sprite::init() { return initWithBatchNode(nullptr, CCRectZero, CCRectZero); }

// Returns true even without a batch node, so a missing image leads to an empty sprite and not to a
// failed create. The anchor moves to the middle only when there is an image.
bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& rect, bool rotated,
                                       const CCRect& capInsets) {
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  if (batchNode != nullptr) {
    updateWithBatchNode(batchNode, rect, rotated, capInsets);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
  }
  updatePositions();
  m_positionsAreDirty = true;
  return true;
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& rect, const CCRect& capInsets) {
  return initWithBatchNode(batchNode, rect, false, capInsets);
}

// A zero rect is passed on as it is and means the whole texture. The 9 given to the batch node is
// its capacity, one place for each piece.
bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets) {
  // An image that cannot be loaded leaves the empty sprite; the batch node logs it.
  CCSpriteBatchNode* batchNode = file != nullptr ? CCSpriteBatchNode::create(file, 9) : nullptr;
  if (file == nullptr) ccSayOnceHere("CCScale9Sprite: no image file given");
  return initWithBatchNode(batchNode, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect) { return initWithFile(file, rect, CCRectZero); }

bool CCScale9Sprite::initWithFile(const CCRect& capInsets, const char* file) {
  return initWithFile(file, CCRectZero, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file) { return initWithFile(file, CCRectZero); }

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets) {
  CCSpriteBatchNode* batchNode = nullptr;
  if (spriteFrame == nullptr)
    ccSayOnceHere("CCScale9Sprite: no sprite frame given");
  else
    batchNode = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), 9);
  // No frame, or no batch node for its texture, still counts as success and leaves the sprite
  // empty. Only the lookup by name reports failure to its caller.
  if (batchNode == nullptr) return initWithBatchNode(nullptr, CCRectZero, CCRectZero);
  return initWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
  return initWithSpriteFrame(spriteFrame, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets) {
  CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
  if (frame == nullptr) return false;
  return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName) {
  return initWithSpriteFrameName(spriteFrameName, CCRectZero);
}

// Serves the first build as well as setCapInsets and setSpriteFrame. It resets the content size
// and the preferred size to the size of the rectangle, so a caller that wants to keep a stretched
// size must save it first.
bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& sourceRect, bool rotated,
                                         const CCRect& capInsets) {
  const GLubyte opacity = getOpacity();
  const ccColor3B color = getColor();

  // This takes out the old batch node along with any child a caller has added. m_pScale9Image
  // still refers to the batch node, which lets setCapInsets pass the same one in again.
  removeAllChildrenWithCleanup(true);
  releasePieces();

  if (m_pScale9Image != batchNode) {
    m_pScale9Image.hold(batchNode);
  }
  // With a null batch node the sprite ends up empty, while the rectangle, insets and sizes keep
  // their earlier values.
  if (m_pScale9Image == nullptr) return true;
  m_pScale9Image->removeAllChildrenWithCleanup(true);

  m_bSpriteFrameRotated = rotated;
  // Kept as the caller gave them, for getCapInsets; m_capInsetsInternal holds the insets that are
  // really used for slicing.
  m_capInsets = capInsets;

  CCRect rect = sourceRect;
  // A zero rectangle stands for the whole texture, and for a size of zero if the batch node has no
  // texture.
  if (rect.equals(CCRectZero)) {
    CCTexture2D* texture = m_pScale9Image->getTexture();
    const CCSize size = texture != nullptr ? texture->getContentSize() : CCSize();
    rect = CCRect(0, 0, size.width, size.height);
  }

  m_spriteRect = rect;
  m_originalSize = rect.size;
  m_preferredSize = m_originalSize;
  m_capInsetsInternal = capInsets;
  const float w = rect.size.width;
  const float h = rect.size.height;
  // Zero insets mean equal thirds: a 90 × 60 rectangle gets (30, 20, 30, 20), which leaves 30 for
  // the right column and 20 for the bottom row.
  if (m_capInsetsInternal.equals(CCRectZero)) m_capInsetsInternal = CCRect(w / 3, h / 3, w / 3, h / 3);

  // The insets describe the centre piece, measured from the top left corner of the rectangle, and
  // are not four margins. The right column and the bottom row get what is left over.
  const float left = m_capInsetsInternal.origin.x;
  const float top = m_capInsetsInternal.origin.y;
  const float centreWidth = m_capInsetsInternal.size.width;
  const float centreHeight = m_capInsetsInternal.size.height;
  const float right = w - (left + centreWidth);
  const float bottom = h - (top + centreHeight);

  // In the texture's orientation: y grows from the rectangle's top row down.
  struct Slice {
    CCHeldPart<CCSprite>* sprite;
    Piece tag;
    int z;
    CCRect rect;
  };
  const Slice slices[] = {
      {&m_pCentre, kCentre, 0, CCRect(left, top, centreWidth, centreHeight)},
      {&m_pTop, kTop, 1, CCRect(left, 0, centreWidth, top)},
      {&m_pBottom, kBottom, 1, CCRect(left, top + centreHeight, centreWidth, bottom)},
      {&m_pLeft, kLeft, 1, CCRect(0, top, left, centreHeight)},
      {&m_pRight, kRight, 1, CCRect(left + centreWidth, top, right, centreHeight)},
      {&m_pTopLeft, kTopLeft, 2, CCRect(0, 0, left, top)},
      {&m_pTopRight, kTopRight, 2, CCRect(left + centreWidth, 0, right, top)},
      {&m_pBottomLeft, kBottomLeft, 2, CCRect(0, top + centreHeight, left, bottom)},
      {&m_pBottomRight, kBottomRight, 2, CCRect(left + centreWidth, top + centreHeight, right, bottom)},
  };

  CCTexture2D* texture = m_pScale9Image->getTexture();
  if (!rotated) {
    // Shifts a slice from the rectangle's own coordinates to those of the texture: with the
    // rectangle at (100, 50), the slice at (30, 20) is read from (130, 70).
    const CCAffineTransform t = CCAffineTransformTranslate(CCAffineTransformIdentity, rect.origin.x, rect.origin.y);
    for (const Slice& slice : slices) {
      auto* piece = new CCSprite();
      piece->initWithTexture(texture, CCRectApplyAffineTransform(slice.rect, t));
      m_pScale9Image->addChild(piece, slice.z, slice.tag);
      slice.sprite->adopt(piece);
    }
  } else {
    // A rotated entry lies in the texture with width and height exchanged. The transform maps (px,
    // py) to (x + height - py, y + px). For a 30 × 20 rectangle at (100, 50), the top left slice
    // (0, 0, 10, 5) covers x 115 to 120 and y 50 to 60, so its box is (115, 50, 5, 10).
    CCAffineTransform t =
        CCAffineTransformTranslate(CCAffineTransformIdentity, rect.size.height + rect.origin.x, rect.origin.y);
    t = CCAffineTransformRotate(t, kQuarterTurn);
    for (const Slice& slice : slices) {
      const CCRect turned = CCRectApplyAffineTransform(slice.rect, t);
      auto* piece = new CCSprite();
      // Only the origin is taken from the turned box. The size stays that of the upright slice,
      // here 10 × 5, because the true flag already tells the sprite that its texels are turned.
      piece->initWithTexture(
          texture, CCRect(turned.origin.x, turned.origin.y, slice.rect.size.width, slice.rect.size.height), true);
      m_pScale9Image->addChild(piece, slice.z, slice.tag);
      slice.sprite->adopt(piece);
    }
  }

  // Must come after the slicing loop, since updatePositions returns early while there are no
  // pieces.
  setContentSize(rect.size);
  addChild(m_pScale9Image);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  // Colour and opacity pass from this node through the batch node to the pieces, so both levels
  // have to cascade.
  m_pScale9Image->setCascadeColorEnabled(true);
  m_pScale9Image->setCascadeOpacityEnabled(true);

  // A rebuild makes new pieces, so the opacity and colour read at the start are applied again now
  // that the pieces are in the tree. The first build skips this.
  if (m_bSpritesGenerated) {
    setOpacity(opacity);
    setColor(color);
  }
  m_bSpritesGenerated = true;
  return true;
}

// May be called before there are pieces, in which case only the node's size changes. The flag
// makes the next visit repeat the layout.
void CCScale9Sprite::setContentSize(const CCSize& size) {
  CCNode::setContentSize(size);
  updatePositions();
  m_positionsAreDirty = true;
}

void CCScale9Sprite::updatePositions() {
  // The nine pieces are built together and dropped together, so these five checks answer for the
  // other four too.
  if (m_pTopLeft == nullptr || m_pTopRight == nullptr || m_pBottomRight == nullptr || m_pBottomLeft == nullptr ||
      m_pCentre == nullptr)
    return;
  const CCSize size = getContentSize();
  // Corners keep their size and the centre takes the rest. With 30 × 20 pieces and a content size
  // of 150 × 100, 90 × 60 is left, so both scales are 3 and the top right corner goes to (120,
  // 80). The size should not be less than two corners in either direction, or the scale turns
  // negative.
  const float sizableWidth = size.width - m_pTopLeft->getContentSize().width - m_pTopRight->getContentSize().width;
  const float sizableHeight =
      size.height - m_pTopLeft->getContentSize().height - m_pBottomRight->getContentSize().height;
  const float horizontalScale = sizableWidth / m_pCentre->getContentSize().width;
  const float verticalScale = sizableHeight / m_pCentre->getContentSize().height;
  m_pCentre->setScaleX(horizontalScale);
  m_pCentre->setScaleY(verticalScale);

  const float rescaledWidth = m_pCentre->getContentSize().width * horizontalScale;
  const float rescaledHeight = m_pCentre->getContentSize().height * verticalScale;
  const float leftWidth = m_pBottomLeft->getContentSize().width;
  const float bottomHeight = m_pBottomLeft->getContentSize().height;

  // With the anchor at the lower left, a position names that corner and scaling extends the piece
  // right and up, so neighbours meet.
  for (CCSprite* piece : {m_pTopLeft.get(), m_pTop.get(), m_pTopRight.get(), m_pLeft.get(), m_pCentre.get(),
                          m_pRight.get(), m_pBottomLeft.get(), m_pBottom.get(), m_pBottomRight.get()})
    piece->setAnchorPoint(CCPoint(0, 0));

  // Node coordinates grow upwards, so the bottom row sits at 0 and the row cut from the top of the
  // texture goes highest.
  m_pBottomLeft->setPosition(CCPoint(0, 0));
  m_pBottomRight->setPosition(CCPoint(leftWidth + rescaledWidth, 0));
  m_pTopLeft->setPosition(CCPoint(0, bottomHeight + rescaledHeight));
  m_pTopRight->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
  m_pLeft->setPosition(CCPoint(0, bottomHeight));
  // The side pieces share the centre's height and the top and bottom pieces its width, so each
  // takes just the one scale that keeps it level with the centre.
  m_pLeft->setScaleY(verticalScale);
  m_pRight->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight));
  m_pRight->setScaleY(verticalScale);
  m_pBottom->setPosition(CCPoint(leftWidth, 0));
  m_pBottom->setScaleX(horizontalScale);
  m_pTop->setPosition(CCPoint(leftWidth, bottomHeight + rescaledHeight));
  m_pTop->setScaleX(horizontalScale);
  m_pCentre->setPosition(CCPoint(leftWidth, bottomHeight));
}

void CCScale9Sprite::visit() {
  if (m_positionsAreDirty) {
    updatePositions();
    m_positionsAreDirty = false;
  }
  CCNode::visit();
}

void CCScale9Sprite::setPreferredSize(CCSize size) {
  setContentSize(size);
  m_preferredSize = size;
}

void CCScale9Sprite::setCapInsets(CCRect capInsets) {
  if (m_pScale9Image == nullptr) return;
  // The rebuild falls back to the rectangle's own size, so the current size is saved here and set
  // again afterwards.
  const CCSize contentSize = getContentSize();
  updateWithBatchNode(m_pScale9Image, m_spriteRect, m_bSpriteFrameRotated, capInsets);
  setContentSize(contentSize);
}

void CCScale9Sprite::updateCapInset() {
  CCRect insets;
  // With four zero margins the rectangle stays zero, and the rebuild falls back to thirds. For an
  // unrotated 90 × 60 rectangle with left 10, top 5, right 20 and bottom 15, the centre becomes
  // (10, 5, 60, 40).
  if (m_insetLeft != 0 || m_insetTop != 0 || m_insetRight != 0 || m_insetBottom != 0) {
    const CCSize size = m_spriteRect.size;
    if (m_bSpriteFrameRotated)
      insets = CCRect(m_insetBottom, m_insetLeft, size.width - m_insetRight - m_insetLeft,
                      size.height - m_insetTop - m_insetBottom);
    else
      insets = CCRect(m_insetLeft, m_insetTop, size.width - m_insetLeft - m_insetRight,
                      size.height - m_insetTop - m_insetBottom);
  }
  setCapInsets(insets);
}

// Without an image the margin is stored but not applied. With one, each of the four setters slices
// anew, so setting all four rebuilds the pieces four times.
void CCScale9Sprite::setInsetLeft(float inset) {
  m_insetLeft = inset;
  updateCapInset();
}

void CCScale9Sprite::setInsetTop(float inset) {
  m_insetTop = inset;
  updateCapInset();
}

void CCScale9Sprite::setInsetRight(float inset) {
  m_insetRight = inset;
  updateCapInset();
}

void CCScale9Sprite::setInsetBottom(float inset) {
  m_insetBottom = inset;
  updateCapInset();
}

void CCScale9Sprite::setSpriteFrame(CCSpriteFrame* spriteFrame) {
  CCSpriteBatchNode* batchNode =
      spriteFrame != nullptr ? CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), 9) : nullptr;
  // Also reached for a null frame. The sprite then keeps its present image and insets.
  if (batchNode == nullptr) {
    ccSayOnceOf(this, "setSpriteFrame: the frame has no texture");
    return;
  }
  updateWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), CCRectZero);
  // The margins were measured on the former image, so they must not flow into the next
  // updateCapInset. The sprite also takes the new frame's size, unlike after setCapInsets.
  m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

// The function belongs to the batch node: setCapInsets reuses that node and keeps it, while
// setSpriteFrame brings in a new node, so set it again after that.
void CCScale9Sprite::setBlendFunc(ccBlendFunc blendFunc) {
  if (m_pScale9Image == nullptr) {
    ccSayOnceOf(this, "setBlendFunc: the sprite has no image");
    return;
  }
  m_pScale9Image->setBlendFunc(blendFunc);
}

ccBlendFunc CCScale9Sprite::getBlendFunc() {
  if (m_pScale9Image == nullptr) {
    ccSayOnceOf(this, "getBlendFunc: the sprite has no image");
    // The usual pair for premultiplied alpha, so that callers get a usable value even from an
    // empty sprite.
    return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  }
  return m_pScale9Image->getBlendFunc();
}

}  // namespace cocos2d::extension
