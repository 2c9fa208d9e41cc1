/*
 * Draws many sprites that share one texture in a single call, by keeping one quad for each in a
 * shared texture atlas. Adding a sprite appends it and its sprite descendants to a flat list and
 * to the atlas, and marks the order as stale; visit then sorts, lets the direct children bring
 * their quads up to date and draws the whole atlas. For sprites added this way, the position in
 * the flat list, the sprite's atlas index and its quad's slot are the same number, so code that
 * moves one must move all three. Direct children must be CCSprites, since several loops cast them
 * without a check. Most operations do nothing until an atlas exists.
 */
#include "cocos2dx/sprite/CCSpriteBatchNode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccPrefetch.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Reads the array's storage directly with no bounds check, so the index must be below the count.
// The cast relies on the array holding CCSprites only, which is true of the descendants list
// because its entries are all added as CCSprite pointers.
CCSprite* spriteAt(CCArray* array, unsigned int index) { return static_cast<CCSprite*>(array->data->items[index]); }

// A third more plus one, but never past the atlas's limit: an atlas asked for
// more refuses and drops every quad it holds.
unsigned int grownCapacity(unsigned int capacity) {
  // The sum is done in 64 bits so that a large capacity cannot wrap before the division. A
  // capacity of 29 gives 30 * 4 / 3 = 40, and 0 gives 1, so growth can start from nothing. At the
  // limit the result is no larger than the input, which callers take as a failure to grow.
  const std::uint64_t third = (std::uint64_t{capacity} + 1) * 4 / 3;
  return static_cast<unsigned int>(std::min<std::uint64_t>(third, CCTextureAtlas::kMaxCapacity));
}

}  // namespace

// The new node is deleted when its initialiser fails, so the caller gets either null or an
// autoreleased node that it must retain to keep.
CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
  CCSpriteBatchNode* batchNode = new CCSpriteBatchNode();
  if (!batchNode->initWithTexture(texture, capacity)) {
    delete batchNode;
    return nullptr;
  }
  batchNode->autorelease();
  return batchNode;
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
  CCTexture2D* texture = fileImage != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (fileImage == nullptr || *fileImage == '\0')
      ccSayOnceHere("CCSpriteBatchNode: no image file is named; no batch node is made");
    return nullptr;
  }
  return createWithTexture(texture, capacity);
}

CCSpriteBatchNode::CCSpriteBatchNode() = default;

CCSpriteBatchNode::~CCSpriteBatchNode() {
  // Sprites held elsewhere outlive the batch node: they must not keep its atlas.
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pobDescendants, object) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
  CC_SAFE_RELEASE(m_pobTextureAtlas);
  m_pobDescendants.hold(nullptr);
}

// Starts from an empty texture that is autoreleased, so this method keeps no reference of its own.
// The capacity of 0 selects the default in initWithTexture.
bool CCSpriteBatchNode::init() {
  CCTexture2D* texture = new CCTexture2D();
  texture->autorelease();
  return initWithTexture(texture, 0);
}

// Builds the atlas first and the child lists after it, so a failure leaves the atlas null and
// isInitialised then turns later operations away. The blend function starts as the premultiplied
// one and is replaced once the texture is known to hold plain alpha.
bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
  if (texture == nullptr) {
    ccSayOnceHere("CCSpriteBatchNode: no texture is given; no batch node is made");
    return false;
  }
  m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  if (capacity == 0) capacity = kDefaultCapacity;

  CC_SAFE_RELEASE_NULL(m_pobTextureAtlas);
  m_pobTextureAtlas = new CCTextureAtlas();
  if (!m_pobTextureAtlas->initWithTexture(texture, capacity)) {
    CC_SAFE_RELEASE_NULL(m_pobTextureAtlas);
    return false;
  }
  if (!texture->hasPremultipliedAlpha()) m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

  // The child array is created here at the batch's capacity, so that adding sprites up to that
  // number need not enlarge it. Scripts get it read-only because a change made directly to the
  // array would bypass the atlas and the descendants list.
  CC_SAFE_RELEASE(m_pChildren);
  m_pChildren = new CCArray();
  m_pChildren->initWithCapacity(capacity);
  m_pChildren->setReadOnlyForScripts(kChildrenForScripts);
  m_pobDescendants.adopt(new CCArray());
  m_pobDescendants->initWithCapacity(capacity);

  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

// An existing atlas is the sign of a finished initialisation. A null operation name asks the
// question silently, as draw and removeAllChildrenWhileHeld do, where an uninitialised node is no
// mistake by the caller.
bool CCSpriteBatchNode::isInitialised(const char* operation) const {
  if (m_pobTextureAtlas != nullptr) return true;
  if (operation != nullptr) ccSayOnceOf(this, "%s: the batch node is not initialised; nothing is done", operation);
  return false;
}

CCTexture2D* CCSpriteBatchNode::getTexture() {
  return m_pobTextureAtlas != nullptr ? m_pobTextureAtlas->getTexture() : nullptr;
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
  if (!isInitialised("CCSpriteBatchNode::setTexture")) return;
  m_pobTextureAtlas->setTexture(texture);
  // A null texture is handled like one without premultiplied alpha.
  if (texture == nullptr || !texture->hasPremultipliedAlpha()) m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCSpriteBatchNode::setBlendFunc(ccBlendFunc blendFunc) { m_blendFunc = blendFunc; }

ccBlendFunc CCSpriteBatchNode::getBlendFunc() { return m_blendFunc; }

// Makes room for one more quad and returns false when that is impossible. Callers must run it
// before they touch the sprite or the descendants list, so that a refusal leaves no sprite listed
// without a quad.
bool CCSpriteBatchNode::growAtlasIfFull() {
  const unsigned int capacity = m_pobTextureAtlas->getCapacity();
  if (m_pobTextureAtlas->getTotalQuads() < capacity) return true;
  const unsigned int grown = grownCapacity(capacity);
  if (grown <= capacity || !m_pobTextureAtlas->resizeCapacity(grown)) {
    ccSayOnceOf(this, "cannot grow the atlas past %u quads", capacity);
    return false;
  }
  return true;
}

void CCSpriteBatchNode::addChild(CCNode* child) { CCNode::addChild(child); }

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder) { CCNode::addChild(child, zOrder); }

// CCNode makes the parent link first and appendChild then gives the sprite its quad. Both steps
// are needed: the first alone would leave a child that is never drawn. A null child is handed to
// CCNode, so that it is dealt with there as for other nodes.
void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
  if (child == nullptr) {
    CCNode::addChild(child, zOrder, tag);
    return;
  }
  if (!isInitialised("CCSpriteBatchNode::addChild")) return;
  auto* sprite = dynamic_cast<CCSprite*>(child);
  if (sprite == nullptr) {
    ccSayOnce(child, "CCSpriteBatchNode::addChild not a sprite", [&] {
      return "CCSpriteBatchNode::addChild: only CCSprites can be children of a batch node; " + ccNameOf(child) +
             " is not added to " + ccNameOf(this);
    });
    return;
  }
  CCNode::addChild(child, zOrder, tag);
  // CCNode refuses a child that has a parent, or is this node or an ancestor.
  if (child->getParent() != this) return;
  appendChild(sprite);
}

// Puts the sprite at the end of the atlas whatever its z-order, then does the same for its sprite
// children, depth first. That is cheap because no other quad moves; the flag set here makes the
// next sortAllChildren put the quads into drawing order.
void CCSpriteBatchNode::appendChild(CCSprite* sprite) {
  if (sprite == nullptr || !isInitialised("CCSpriteBatchNode::appendChild")) return;
  if (!ccMayHoldPart(this, sprite, "batched sprite")) return;
  m_bReorderChildDirty = true;
  if (!growAtlasIfFull()) return;
  reportOtherTexture(sprite);
  sprite->setBatchNode(this);
  // The quad copied below may still be in the sprite's own space. Marking it dirty makes the next
  // updateTransform rewrite it in the batch node's space.
  sprite->setDirty(true);

  m_pobDescendants->addObject(sprite);
  // The sprite was just added last, so its list position is also the next free atlas slot. With
  // three sprites already batched, the fourth gets index 3.
  const unsigned int index = m_pobDescendants->count() - 1;
  sprite->setAtlasIndex(index);
  ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
  m_pobTextureAtlas->insertQuad(&quad, index);

  CCArray* children = sprite->getChildren();
  CCObject* object = nullptr;
  CCARRAY_FOREACH(children, object) {
    if (auto* child = dynamic_cast<CCSprite*>(object)) {
      appendChild(child);
    } else {
      ccSayOnceOf(this, "a node that is not a CCSprite under a batched sprite is never drawn");
    }
  }
}

// The quad keeps the sprite's texture rectangle but is drawn from the atlas's
// texture, which shows the wrong pixels without a word. A sprite with no
// rectangle yet (made empty, to be given a frame of the sheet) draws nothing.
void CCSpriteBatchNode::reportOtherTexture(CCSprite* sprite) {
  CCTexture2D* own = sprite->getTexture();
  CCTexture2D* shared = getTexture();
  const CCRect& rect = sprite->getTextureRect();
  // Only a visible mismatch is worth a message: the sprite has a texture of its own, it differs
  // from the batch's, and its rectangle has an area.
  if (own == nullptr || own == shared || rect.size.width == 0 || rect.size.height == 0) return;
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  const std::string batchName = cache->nameForTexture(shared);
  const std::string spriteName = cache->nameForTexture(own);
  if (!ccFirstMistakeOfFile(batchName, "batch texture " + spriteName)) return;
  // Texture coordinates are fractions of the sprite's own texture, which the
  // batch node's texture then stands in for.
  const CCSize ownSize = own->getContentSize();
  const CCSize sharedSize = shared->getContentSize();
  // The ratio turns the sprite's rectangle into the part of the batch texture that will really
  // show. With an own width of 100 and a batch width of 200 the ratio is 2, so x 10 and width 20
  // are reported as 20 and 40. A zero own size gives 0 instead of a division by zero.
  const float across = ownSize.width > 0 ? sharedSize.width / ownSize.width : 0;
  const float down = ownSize.height > 0 ? sharedSize.height / ownSize.height : 0;
  CCLog(
      "CCSpriteBatchNode of %s: a sprite of %s added to it is drawn with the batch node's texture, not its own: "
      "its rectangle (%g, %g, %g x %g) of its own texture shows the same part of the batch node's, (%g, %g, %g x "
      "%g); a sprite of another texture needs a parent outside the batch node (said once per pair of textures)",
      batchName.c_str(), spriteName.c_str(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
      rect.origin.x * across, rect.origin.y * down, rect.size.width * across, rect.size.height * down);
}

// Places a sprite at a chosen atlas index and shifts the later ones up, unlike appendChild, which
// leaves the order to a later sort. An index equal to the count is allowed and means the end.
void CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned int index) {
  if (sprite == nullptr || !isInitialised("CCSpriteBatchNode::insertChild")) return;
  if (!ccMayHoldPart(this, sprite, "batched sprite")) return;
  if (index > m_pobDescendants->count()) {
    ccSayOnceOf(this, "insertChild: index %u is past the %u batched sprites", index, m_pobDescendants->count());
    return;
  }
  if (!growAtlasIfFull()) return;
  reportOtherTexture(sprite);
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  sprite->setDirty(true);
  ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
  m_pobTextureAtlas->insertQuad(&quad, index);

  m_pobDescendants->insertObject(sprite, index);
  const unsigned int count = m_pobDescendants->count();
  // The quads and the list have both moved up by one from this index, so the stored indices must
  // follow. Inserting at 2 among five sprites turns the old indices 2, 3 and 4 into 3, 4 and 5.
  for (unsigned int i = index + 1; i < count; ++i) {
    CCSprite* later = spriteAt(m_pobDescendants, i);
    later->setAtlasIndex(later->getAtlasIndex() + 1);
  }

  // Children come last because atlasIndexForChild works from the parent's index, which must be
  // final by then. A child behind the parent may take the parent's slot; the loop above, run for
  // that child, then moves the parent up.
  CCArray* children = sprite->getChildren();
  CCObject* object = nullptr;
  CCARRAY_FOREACH(children, object) {
    if (auto* child = dynamic_cast<CCSprite*>(object))
      insertChild(child, atlasIndexForChild(child, child->getZOrder()));
  }
}

// Takes a sprite and its sprite descendants out of the atlas and the flat list, but leaves the
// node tree alone; removeChildWhileHeld does that part afterwards.
void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
  if (sprite == nullptr || !isInitialised("CCSpriteBatchNode::removeSpriteFromAtlas")) return;
  if (sprite->getBatchNode() != this) {
    ccSayOnceOf(this, "removeSpriteFromAtlas: the sprite is not in this batch node");
    return;
  }
  // The descendants array may hold the last reference.
  sprite->retain();
  // The quad is removed while the sprite still has its atlas index and batch node, since the index
  // names the slot to remove.
  m_pobTextureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
  sprite->setBatchNode(nullptr);

  const unsigned int position = m_pobDescendants->indexOfObject(sprite);
  if (position != CC_INVALID_INDEX) {
    m_pobDescendants->removeObjectAtIndex(position);
    const unsigned int count = m_pobDescendants->count();
    // Closes the gap in the stored indices, as the atlas and the list have already closed theirs.
    // Removing position 1 of four leaves sprites with indices 2 and 3 at positions 1 and 2, and
    // they become 1 and 2.
    for (unsigned int i = position; i < count; ++i) {
      CCSprite* later = spriteAt(m_pobDescendants, i);
      later->setAtlasIndex(later->getAtlasIndex() - 1);
    }
  }

  CCArray* children = sprite->getChildren();
  CCObject* object = nullptr;
  CCARRAY_FOREACH(children, object) {
    // Each child still has this node as its batch node, so it passes the check at the top and
    // removes its own quad and descendants in turn.
    if (auto* child = dynamic_cast<CCSprite*>(object)) removeSpriteFromAtlas(child);
  }
  sprite->release();
}

void CCSpriteBatchNode::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  if (child->getParent() != this) {
    sayNotAChild("CCSpriteBatchNode::removeChild", child);
    return;
  }
  // The quads of the whole subtree go first, while the child is still attached and its children
  // can be reached; CCNode then breaks the parent link.
  if (auto* sprite = dynamic_cast<CCSprite*>(child)) removeSpriteFromAtlas(sprite);
  CCNode::removeChildWhileHeld(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool cleanup) {
  if (index >= getChildrenCount()) {
    ccSayOnceOf(this, "removeChildAtIndex: no child at %u", index);
    return;
  }
  removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), cleanup);
}

// Every batched sprite, nested ones included, is cut loose before the children are released,
// because those held elsewhere would otherwise keep pointing at this node. The list and the quads
// are then emptied at once, which avoids shifting the indices for each sprite.
void CCSpriteBatchNode::removeAllChildrenWhileHeld(bool cleanup) {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pobDescendants, object) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
  CCNode::removeAllChildrenWhileHeld(cleanup);
  if (!isInitialised(nullptr)) return;
  m_pobDescendants->removeAllObjects();
  m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder) {
  if (child == nullptr || child->getParent() != this) {
    sayNotAChild("CCSpriteBatchNode::reorderChild", child);
    return;
  }
  // With an equal z-order the child keeps its place among its brothers and no new sort is caused.
  if (zOrder == child->getZOrder()) return;
  CCNode::reorderChild(child, zOrder);
}

// Works in three passes: sort the direct children, let each sprite sort its own subtree, then
// number everything from 0. The numbering must come last because renumberAtlasIndex expects each
// child array to be in z-order already.
void CCSpriteBatchNode::sortAllChildren() {
  if (!m_bReorderChildDirty) return;
  CCNode::sortAllChildren();
  if (m_pChildren != nullptr && m_pChildren->count() > 0) {
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object) static_cast<CCSprite*>(object)->sortAllChildren();
    unsigned int runningIndex = 0;
    CCARRAY_FOREACH(m_pChildren, object) renumberAtlasIndex(static_cast<CCSprite*>(object), runningIndex);
  }
  m_bReorderChildDirty = false;
}

// Gives the sprite the next index and, if another sprite holds that slot, swaps the two in both
// the list and the atlas. Slots below the running index are final. For A, B, C to be drawn as C,
// A, B, the first call swaps C with A to give C, B, A; the second swaps A with B; the third finds
// B in place.
void CCSpriteBatchNode::assignAtlasIndex(CCSprite* sprite, unsigned int& runningIndex) {
  const unsigned int oldIndex = sprite->getAtlasIndex();
  sprite->setAtlasIndex(runningIndex);
  sprite->setOrderOfArrival(0);
  const unsigned int count = m_pobDescendants->count();
  // The swap is made only when both slots exist in the list and in the atlas, so an index without
  // a matching quad never reaches outside either array.
  if (oldIndex != runningIndex && oldIndex < count && runningIndex < count &&
      runningIndex < m_pobTextureAtlas->getTotalQuads() && oldIndex < m_pobTextureAtlas->getTotalQuads()) {
    CCSprite* displaced = spriteAt(m_pobDescendants, runningIndex);
    m_pobDescendants->exchangeObjectAtIndex(oldIndex, runningIndex);
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[runningIndex]);
    // The displaced sprite must learn its new slot now, because its own turn later starts from
    // this index.
    displaced->setAtlasIndex(oldIndex);
  }
  ++runningIndex;
}

// Numbers a subtree in drawing order: children with a negative z-order, then the sprite, then the
// rest. With a running index of 5 and children at z -1 and 2, the first child gets 5, the sprite 6
// and the second child 7.
void CCSpriteBatchNode::renumberAtlasIndex(CCSprite* sprite, unsigned int& runningIndex) {
  CCArray* children = sprite->getChildren();
  if (children == nullptr || children->count() == 0) {
    assignAtlasIndex(sprite, runningIndex);
    return;
  }
  bool needIndex = true;
  // The children are sorted, so a first child at zero or above means that none lies behind the
  // sprite, which can take its index at once.
  if (static_cast<CCNode*>(children->objectAtIndex(0))->getZOrder() >= 0) {
    assignAtlasIndex(sprite, runningIndex);
    needIndex = false;
  }
  CCObject* object = nullptr;
  CCARRAY_FOREACH(children, object) {
    auto* child = dynamic_cast<CCSprite*>(object);
    if (child == nullptr) continue;
    if (needIndex && child->getZOrder() >= 0) {
      assignAtlasIndex(sprite, runningIndex);
      needIndex = false;
    }
    renumberAtlasIndex(child, runningIndex);
  }
  // Still unnumbered here means that no sprite child had a z-order of zero or above, so the sprite
  // is drawn after all of them.
  if (needIndex) assignAtlasIndex(sprite, runningIndex);
}

// The children are not visited one by one, since their quads are drawn together in draw. Sorting
// must come before draw, because the sprites write their quads to the slots that the sort assigns.
void CCSpriteBatchNode::visit() {
  stampDrawOrder();
  if (!m_bVisible) return;

  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) {
    gridBeforeDraw();
    transformAncestors();
  }
  sortAllChildren();
  transform();
  draw();
  // The grid is checked again because it may have gone away since the check before drawing.
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
  m_uOrderOfArrival = 0;
}

void CCSpriteBatchNode::draw() {
  // An empty or missing atlas returns before any GL state is changed.
  if (!isInitialised(nullptr) || m_pobTextureAtlas->getTotalQuads() == 0) return;

  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  if (m_pShaderProgram == nullptr) return;
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();

  // Sprites lie apart on the heap: each one's lines are asked for a few
  // sprites ahead, so that the walk does not wait on every one.
  constexpr unsigned int kAhead = 4;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    const ccObjectArray* children = m_pChildren->data;
    // The bound keeps the look-ahead inside the array: at index 0 it asks for item 4, and in the
    // last four turns it asks for nothing.
    if (ccForeachIndex_ + kAhead < children->count && children->items[ccForeachIndex_ + kAhead] != nullptr) {
      ccPrefetchBytes(children->items[ccForeachIndex_ + kAhead], sizeof(CCSprite));
    }
    // Updates come before drawQuads, so that this frame shows the positions and colours the
    // sprites have now.
    static_cast<CCSprite*>(object)->updateTransform();
  }

  ccGLCacheBlendFunc(m_blendFunc.src, m_blendFunc.dst);
  m_pobTextureAtlas->drawQuads();
}

unsigned int CCSpriteBatchNode::descendantCount() const {
  return m_pobDescendants != nullptr ? m_pobDescendants->count() : 0;
}

// Writes indices only, in the same order as renumberAtlasIndex, and moves neither quads nor list
// entries. It returns the next free index, which the recursion passes on to the following sprite.
// Two passes split the children by the sign of their z-order, so negative ones need not come first
// in the array.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* parent, unsigned int index) {
  if (parent == nullptr) {
    ccSayOnceOf(this, "rebuildIndexInOrder: the sprite is null");
    return index;
  }
  CCArray* children = parent->getChildren();
  CCObject* object = nullptr;
  CCARRAY_FOREACH(children, object) {
    auto* child = dynamic_cast<CCSprite*>(object);
    if (child != nullptr && child->getZOrder() < 0) index = rebuildIndexInOrder(child, index);
  }
  // The batch node itself has no quad, so it must not use up an index.
  if (!parent->isEqual(this)) {
    parent->setAtlasIndex(index);
    ++index;
  }
  CCARRAY_FOREACH(children, object) {
    auto* child = dynamic_cast<CCSprite*>(object);
    if (child != nullptr && child->getZOrder() >= 0) index = rebuildIndexInOrder(child, index);
  }
  return index;
}

// Follows the last child down from level to level and returns the index of the sprite where the
// walk ends, either for lack of children or because the last one is not a CCSprite.
unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
  if (sprite == nullptr) {
    ccSayOnceOf(this, "highestAtlasIndexInChild: the sprite is null");
    return 0;
  }
  for (;;) {
    CCArray* children = sprite->getChildren();
    if (children == nullptr || children->count() == 0) return sprite->getAtlasIndex();
    auto* last = dynamic_cast<CCSprite*>(children->lastObject());
    if (last == nullptr) return sprite->getAtlasIndex();
    sprite = last;
  }
}

unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
  if (sprite == nullptr) {
    ccSayOnceOf(this, "lowestAtlasIndexInChild: the sprite is null");
    return 0;
  }
  for (;;) {
    CCArray* children = sprite->getChildren();
    if (children == nullptr || children->count() == 0) return sprite->getAtlasIndex();
    auto* first = dynamic_cast<CCSprite*>(children->objectAtIndex(0));
    if (first == nullptr) return sprite->getAtlasIndex();
    sprite = first;
  }
}

// Finds where a sprite's quad belongs from its place among its brothers, so the sprite must
// already be in its parent's child array, and that array must be sorted. Failures return the end
// of the list, an index that insertChild still accepts.
unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
  if (sprite == nullptr) {
    ccSayOnceOf(this, "atlasIndexForChild: the sprite is null");
    return descendantCount();
  }
  CCNode* parent = sprite->getParent();
  CCArray* brothers = parent != nullptr ? parent->getChildren() : nullptr;
  const unsigned int position = brothers != nullptr ? brothers->indexOfObject(sprite) : CC_INVALID_INDEX;
  if (position == CC_INVALID_INDEX) {
    // Not among its parent's children: the end of the atlas keeps the atlas whole.
    ccSayOnceOf(this, "atlasIndexForChild: the sprite is not among its parent's children");
    return descendantCount();
  }
  CCSprite* previous = position > 0 ? dynamic_cast<CCSprite*>(brothers->objectAtIndex(position - 1)) : nullptr;

  if (parent == this) {
    if (position == 0 || previous == nullptr) return 0;
    // Directly under the batch node, a sprite comes after its previous brother's whole subtree; if
    // that subtree ends at index 6, the answer is 7.
    return highestAtlasIndexInChild(previous) + 1;
  }
  auto* parentSprite = dynamic_cast<CCSprite*>(parent);
  if (parentSprite == nullptr) {
    ccSayOnceOf(this, "atlasIndexForChild: the sprite's parent is neither this batch node nor a sprite");
    return descendantCount();
  }
  if (position == 0 || previous == nullptr) {
    // The first child either takes the parent's slot and pushes it up, or goes right after it.
    // With the parent at 4, z -1 gives 4 and z 0 gives 5.
    return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
  }
  // A previous brother on the same side of the parent means that the new quad follows that
  // brother's subtree.
  if ((previous->getZOrder() < 0 && z < 0) || (previous->getZOrder() >= 0 && z >= 0)) {
    return highestAtlasIndexInChild(previous) + 1;
  }
  // In a sorted array this is left for the first child in front of the parent when its previous
  // brother lies behind, so it goes right after the parent.
  return parentSprite->getAtlasIndex() + 1;
}

// Writes a sprite's quad into the atlas without adding the sprite to the child or descendants
// lists.
void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, unsigned int index) {
  if (sprite == nullptr || !isInitialised("CCSpriteBatchNode::insertQuadFromSprite")) return;
  // One growth step may not reach the index, so the loop repeats until the index fits and a slot
  // is free. From a capacity of 29, index 60 needs three steps: 40, 54 and 73.
  while (index >= m_pobTextureAtlas->getCapacity() ||
         m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
    const unsigned int capacity = m_pobTextureAtlas->getCapacity();
    const unsigned int grown = grownCapacity(capacity);
    if (grown <= capacity || !m_pobTextureAtlas->resizeCapacity(grown)) {
      ccSayOnceOf(this, "insertQuadFromSprite: cannot grow the atlas to reach index %u", index);
      return;
    }
  }
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
  m_pobTextureAtlas->insertQuad(&quad, index);
  sprite->setDirty(true);
  // The quad was inserted as the sprite had it, so it is recomputed in batch space at once instead
  // of at the next draw.
  sprite->updateTransform();
}

// Here z serves as both the atlas index and the z-order. The list is kept sorted by atlas index:
// with indices 0, 2 and 5, a z of 3 goes to position 2, and an equal index goes before the one
// already there.
CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* sprite, unsigned int z, int tag) {
  if (sprite == nullptr || !isInitialised("CCSpriteBatchNode::addSpriteWithoutQuad")) return this;
  if (!ccMayHoldPart(this, sprite, "batched sprite")) return this;
  sprite->setAtlasIndex(z);
  unsigned int position = 0;
  const unsigned int count = m_pobDescendants->count();
  while (position < count && spriteAt(m_pobDescendants, position)->getAtlasIndex() < z) ++position;
  m_pobDescendants->insertObject(sprite, position);
  // CCNode's version is called directly because this class's addChild would also insert a quad.
  CCNode::addChild(sprite, static_cast<int>(z), tag);
  // Clearing the flag keeps the next visit from renumbering, which would replace the index chosen
  // by the caller.
  m_bReorderChildDirty = false;
  return this;
}

}  // namespace cocos2d
