/*
 * Batches particle systems into one texture atlas so that a single drawQuads call shows them
 * together. Adding a child makes room in the atlas, inserts the system by z order and gives it a
 * run of quads; removing, reordering or resizing a child edits the array and the atlas together.
 * The children array is the source of truth: updateAllAtlasIndexes recomputes each run's start
 * from its order, so the array must be right before that call. A separate unretained list records
 * the systems pointing here, so that the destructor can clear their pointers.
 */
#include "cocos2dx/particles/CCParticleBatchNode.h"

#include <algorithm>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// There is no bounds check, so callers pass an index below the count. The static cast relies on
// addChild admitting only particle systems.
CCParticleSystem* systemAt(CCArray* children, unsigned int index) {
  return static_cast<CCParticleSystem*>(children->data->items[index]);
}

}  // namespace

CCParticleBatchNode* CCParticleBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
  auto* batchNode = new CCParticleBatchNode();
  if (!batchNode->initWithTexture(texture, capacity)) {
    // A new object starts with one reference, so this release destroys the half-made node.
    batchNode->release();
    return nullptr;
  }
  batchNode->autorelease();
  return batchNode;
}

CCParticleBatchNode* CCParticleBatchNode::create(const char* fileImage, unsigned int capacity) {
  auto* batchNode = new CCParticleBatchNode();
  if (!batchNode->initWithFile(fileImage, capacity)) {
    batchNode->release();
    return nullptr;
  }
  batchNode->autorelease();
  return batchNode;
}

CCParticleBatchNode::CCParticleBatchNode() = default;

CCParticleBatchNode::~CCParticleBatchNode() {
  // Systems held elsewhere outlive the batch node: they must not keep its atlas.
  const std::vector<CCParticleSystem*> attached = m_attachedSystems;
  // The loop walks a copy because setBatchNode calls back into detachSystem, which erases from the
  // member list and would upset the iteration.
  for (CCParticleSystem* system : attached) system->CCParticleSystem::setBatchNode(nullptr);
  CC_SAFE_RELEASE(m_pTextureAtlas);
}

void CCParticleBatchNode::attachSystem(CCParticleSystem* system) {
  // Each system is listed once, however often it is attached, and detaching one that is not listed
  // changes nothing.
  if (std::find(m_attachedSystems.begin(), m_attachedSystems.end(), system) == m_attachedSystems.end())
    m_attachedSystems.push_back(system);
}

void CCParticleBatchNode::detachSystem(CCParticleSystem* system) {
  m_attachedSystems.erase(std::remove(m_attachedSystems.begin(), m_attachedSystems.end(), system),
                          m_attachedSystems.end());
}

bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
  // Dropping the old atlas first lets the node be initialised again without leaking it.
  CC_SAFE_RELEASE_NULL(m_pTextureAtlas);
  m_pTextureAtlas = new CCTextureAtlas();
  if (!m_pTextureAtlas->initWithTexture(texture, capacity)) {
    ccSayOnceHere("CCParticleBatchNode: cannot make an atlas of %u quads; no batch node is made", capacity);
    // The pointer is also cleared, so the destructor does not release the failed atlas a second
    // time.
    CC_SAFE_RELEASE_NULL(m_pTextureAtlas);
    return false;
  }
  CC_SAFE_RELEASE(m_pChildren);
  m_pChildren = new CCArray();
  m_pChildren->initWithCapacity(capacity);
  m_pChildren->setReadOnlyForScripts(kChildrenForScripts);
  m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

bool CCParticleBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
  // A null name never reaches the texture cache. An empty one does, and is reported here when no
  // texture comes back.
  CCTexture2D* texture = fileImage != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (fileImage == nullptr || *fileImage == '\0')
      ccSayOnceHere("CCParticleBatchNode: no image file is named; no batch node is made");
    return false;
  }
  return initWithTexture(texture, capacity);
}

void CCParticleBatchNode::addChild(CCNode* child) {
  if (child == nullptr) {
    // The null is passed on so that the three-argument version reports it; reading its z order or
    // tag here would dereference null.
    addChild(child, 0, -1);
    return;
  }
  addChild(child, child->getZOrder(), child->getTag());
}

void CCParticleBatchNode::addChild(CCNode* child, int zOrder) {
  if (child == nullptr) {
    addChild(child, zOrder, -1);
    return;
  }
  addChild(child, zOrder, child->getTag());
}

void CCParticleBatchNode::addChild(CCNode* child, int zOrder, int tag) {
  // The cast gives null both for a null child and for a node of another type, so the null child is
  // tested first to get its own message.
  auto* system = dynamic_cast<CCParticleSystemQuad*>(child);
  if (child == nullptr) {
    ccSayOnce(this, "CCParticleBatchNode::addChild null", [&] {
      return "CCParticleBatchNode::addChild: the child is null; nothing is added to " + ccNameOf(this);
    });
    return;
  }
  if (system == nullptr) {
    ccSayOnce(child, "CCParticleBatchNode::addChild not a system", [&] {
      return "CCParticleBatchNode::addChild: only CCParticleSystemQuads can be children of a particle batch node; " +
             ccNameOf(child) + " is not added to " + ccNameOf(this);
    });
    return;
  }
  if (system->getParent() != nullptr) {
    ccSayOnce(child, "CCParticleBatchNode::addChild has a parent", [&] {
      return "CCParticleBatchNode::addChild: " + ccNameOf(child) + " already has a parent, " +
             ccNameOf(system->getParent()) + ", so it is not added to " + ccNameOf(this);
    });
    return;
  }
  // The child has no parent by now, so the only ancestor it could match is the top of this node's
  // own tree. Accepting it would close the parent chain into a loop.
  for (CCNode* ancestor = this; ancestor != nullptr; ancestor = ancestor->getParent()) {
    if (ancestor == child) {
      ccSayOnce(child, "CCParticleBatchNode::addChild loop", [&] {
        return "CCParticleBatchNode::addChild: a node cannot be a child of itself or of its descendants: " +
               ccNameOf(child) + " under " + ccNameOf(this);
      });
      return;
    }
  }
  CCTexture2D* texture = getTexture();
  if (system->getTexture() != nullptr && texture != nullptr && system->getTexture()->getName() != texture->getName())
    ccSayOnceOf(this, "addChild: the system's texture is not the batch node's; it draws with the batch's");
  // Room first: a child the atlas cannot hold is refused before anything changes.
  if (!ensureCapacity(m_pTextureAtlas->getTotalQuads() + system->getTotalParticles())) return;

  // The first child decides the blend function for the whole batch, which replaces one set while
  // the batch was empty.
  if (m_pChildren->count() == 0) m_tBlendFunc = system->getBlendFunc();

  const unsigned int position = addChildHelper(system, zOrder, tag);
  unsigned int atlasIndex = 0;
  if (position != 0) {
    CCParticleSystem* previous = systemAt(m_pChildren, position - 1);
    // The new run starts where the previous child's run ends: a previous system at 100 with 50
    // particles gives 150. The first child starts at 0.
    atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
  }
  insertChild(system, atlasIndex);
  system->setBatchNode(this);
}

unsigned int CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int z, int tag) {
  const unsigned int position = searchNewPositionInChildrenForZ(z);
  m_pChildren->insertObject(child, position);
  child->setTag(tag);
  child->storeZOrder(z);
  child->setParent(this);
  // A batch node that is already running will not pass on its own onEnter again, so the new child
  // is started here.
  if (m_bRunning) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
  return position;
}

// Finds the first child with a greater z, so equal values keep the order in which they were added.
// With z orders 0, 1, 1, 3, a new z of 1 gives position 3.
unsigned int CCParticleBatchNode::searchNewPositionInChildrenForZ(int z) {
  const unsigned int count = m_pChildren->count();
  for (unsigned int i = 0; i < count; ++i) {
    if (systemAt(m_pChildren, i)->getZOrder() > z) return i;
  }
  return count;
}

bool CCParticleBatchNode::ensureCapacity(unsigned int quads) {
  const unsigned int capacity = m_pTextureAtlas->getCapacity();
  if (quads <= capacity) return true;
  // The limit is tested first, so a request above it never touches the existing atlas.
  if (quads > CCTextureAtlas::kMaxCapacity || !m_pTextureAtlas->resizeCapacity(quads)) {
    ccSayOnceOf(this, "the atlas cannot grow from %u to %u quads", capacity, quads);
    // A failed resize leaves the atlas empty: put back what the children had.
    if (m_pTextureAtlas->getCapacity() < capacity && m_pTextureAtlas->resizeCapacity(capacity)) {
      unsigned int total = 0;
      const unsigned int count = m_pChildren->count();
      for (unsigned int i = 0; i < count; ++i) total += systemAt(m_pChildren, i)->getTotalParticles();
      m_pTextureAtlas->increaseTotalQuadsWith(total);
    }
    return false;
  }
  // Only the added slots are blanked, so they hold no leftover memory. Growing from 500 to 620
  // clears 120 quads from index 500.
  m_pTextureAtlas->fillWithEmptyQuadsFromIndex(capacity, quads - capacity);
  return true;
}

void CCParticleBatchNode::insertChild(CCParticleSystem* system, unsigned int index) {
  if (system == nullptr) return;
  const unsigned int total = system->getTotalParticles();
  // A start past the quads in use would leave a gap that belongs to no child, which breaks the
  // rule that runs follow each other.
  if (index > m_pTextureAtlas->getTotalQuads()) {
    ccSayOnceOf(this, "insertChild: index %u is past the %u quads in use", index, m_pTextureAtlas->getTotalQuads());
    return;
  }
  if (!ensureCapacity(m_pTextureAtlas->getTotalQuads() + total)) return;
  system->setAtlasIndex(index);
  if (index + total != m_pTextureAtlas->getTotalQuads()) m_pTextureAtlas->moveQuadsFromIndex(index, index + total);
  m_pTextureAtlas->increaseTotalQuadsWith(total);
  // The system must already be in the children array, as addChildHelper arranges, or this pass
  // would give its range to others.
  updateAllAtlasIndexes();
}

void CCParticleBatchNode::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  if (child->getParent() != this || m_pChildren == nullptr || !m_pChildren->containsObject(child)) {
    sayNotAChild("CCParticleBatchNode::removeChild", child);
    return;
  }
  auto* system = static_cast<CCParticleSystem*>(child);
  // The children array may hold the last reference; the atlas bookkeeping
  // below still needs the system.
  system->retain();
  CCNode::removeChildWhileHeld(child, cleanup);
  // The removed system is no longer in the children array, but it still carries the start and
  // length of its old run, which the atlas needs here.
  const unsigned int index = system->getAtlasIndex();
  const unsigned int total = system->getTotalParticles();
  m_pTextureAtlas->removeQuadsAtIndex(index, total);
  // Removing the run closes the gap and leaves stale copies past the new end, so that tail is
  // blanked. With 300 quads in use and a run of 50 at 100, 250 stay in use and slots 250 to 299
  // are cleared.
  m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), total);
  system->setBatchNode(nullptr);
  // With the child out of the array, the systems behind it take the lower starts that match their
  // moved quads.
  updateAllAtlasIndexes();
  system->release();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned int index, bool cleanup) {
  if (m_pChildren == nullptr || index >= m_pChildren->count()) {
    ccSayOnceOf(this, "removeChildAtIndex: no child at %u", index);
    return;
  }
  removeChild(systemAt(m_pChildren, index), cleanup);
}

void CCParticleBatchNode::removeAllChildrenWhileHeld(bool cleanup) {
  if (m_pChildren != nullptr) {
    const unsigned int count = m_pChildren->count();
    // The systems are let go while the array still lists them; after the base call there would be
    // nothing left to walk.
    for (unsigned int i = 0; i < count; ++i) systemAt(m_pChildren, i)->setBatchNode(nullptr);
  }
  CCNode::removeAllChildrenWhileHeld(cleanup);
  m_pTextureAtlas->removeAllQuads();
}

// Finds in one pass where the child stands and where it belongs for z, the latter as an index
// valid after the child has been taken out. If the child is not in the array, oldIndex is left
// untouched.
void CCParticleBatchNode::getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z) {
  bool foundCurrent = false;
  bool foundNew = false;
  const unsigned int count = m_pChildren->count();
  unsigned int i = 0;
  for (; i < count; ++i) {
    CCNode* node = systemAt(m_pChildren, i);
    // The two tests are independent because one node can meet both: a child whose own z is above
    // the new one may be the first greater entry.
    if (!foundNew && node->getZOrder() > z) {
      *newIndex = i;
      foundNew = true;
      if (foundCurrent) break;
    }
    if (node == child) {
      *oldIndex = i;
      foundCurrent = true;
      if (foundNew) break;
    }
  }
  if (!foundNew) *newIndex = count;
  // Taking the child out moves later entries down by one. For A, B, C with z 0, 1, 2, moving A to
  // 1 finds C at 2 and gives 1, so the order becomes B, A, C.
  if (foundCurrent && *oldIndex < *newIndex) *newIndex -= 1;
}

void CCParticleBatchNode::reorderChild(CCNode* child, int zOrder) {
  if (child == nullptr || child->getParent() != this) {
    sayNotAChild("CCParticleBatchNode::reorderChild", child);
    return;
  }
  // An unchanged z returns early, so the child keeps its place among equals instead of moving
  // behind them.
  if (zOrder == child->getZOrder()) return;
  auto* system = static_cast<CCParticleSystem*>(child);

  if (m_pChildren->count() > 1) {
    unsigned int oldPosition = 0;
    unsigned int newPosition = 0;
    getCurrentIndex(&oldPosition, &newPosition, child, zOrder);
    if (oldPosition != newPosition) {
      // The array may hold the last reference, and removing the child would then destroy it before
      // it is inserted again.
      system->retain();
      m_pChildren->removeObjectAtIndex(oldPosition);
      m_pChildren->insertObject(system, newPosition);
      system->release();

      // The old start is saved because updateAllAtlasIndexes overwrites it, and the move needs
      // both ends. If A has 100 quads and B 50, putting A behind B moves 100 quads from 0 to 50.
      const unsigned int oldAtlasIndex = system->getAtlasIndex();
      updateAllAtlasIndexes();
      m_pTextureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), system->getAtlasIndex());
      system->updateWithNoTime();
    }
  }
  system->storeZOrder(zOrder);
}

bool CCParticleBatchNode::resizeRunOf(CCParticleSystem* child, unsigned int oldTotal) {
  if (child == nullptr || child->getParent() != this) return false;
  // The child must already report its new total; the caller supplies the old one, and the
  // difference decides which way later runs move.
  const unsigned int newTotal = child->getTotalParticles();
  const unsigned int start = child->getAtlasIndex();
  if (newTotal > oldTotal) {
    const unsigned int grow = newTotal - oldTotal;
    if (!ensureCapacity(m_pTextureAtlas->getTotalQuads() + grow)) return false;
    const unsigned int after = start + oldTotal;
    // Later runs move up before the gap is blanked; the other order would erase them. A run at 100
    // growing from 50 to 80 moves quads from 150 to 180 and clears 150 to 179. The last run has
    // nothing behind it to move.
    if (after < m_pTextureAtlas->getTotalQuads()) m_pTextureAtlas->moveQuadsFromIndex(after, after + grow);
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(after, grow);
    m_pTextureAtlas->increaseTotalQuadsWith(grow);
  } else if (newTotal < oldTotal) {
    const unsigned int shrink = oldTotal - newTotal;
    // The cut comes off the end of the run: shrinking from 80 to 50 at start 100 removes 30 quads
    // at 150.
    m_pTextureAtlas->removeQuadsAtIndex(start + newTotal, shrink);
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), shrink);
  }
  updateAllAtlasIndexes();
  return true;
}

// The index counts from the start of the atlas, not from a system's run. Collapsing the corners to
// one point leaves a quad without area, which is still submitted but paints nothing.
void CCParticleBatchNode::disableParticle(unsigned int particleIndex) {
  if (particleIndex >= m_pTextureAtlas->getCapacity()) {
    ccSayOnceOf(this, "disableParticle: quad %u is outside the atlas of %u", particleIndex,
                m_pTextureAtlas->getCapacity());
    return;
  }
  ccV3F_C4B_T2F_Quad* quad = m_pTextureAtlas->getQuads() + particleIndex;
  quad->tl.vertices.x = quad->tl.vertices.y = 0.0f;
  quad->tr.vertices.x = quad->tr.vertices.y = 0.0f;
  quad->bl.vertices.x = quad->bl.vertices.y = 0.0f;
  quad->br.vertices.x = quad->br.vertices.y = 0.0f;
}

// Each start is the sum of the totals before it: totals of 100, 50 and 30 give 0, 100 and 150. No
// quads are moved here, so callers must keep the atlas contents in step.
void CCParticleBatchNode::updateAllAtlasIndexes() {
  unsigned int index = 0;
  const unsigned int count = m_pChildren != nullptr ? m_pChildren->count() : 0;
  for (unsigned int i = 0; i < count; ++i) {
    CCParticleSystem* system = systemAt(m_pChildren, i);
    system->setAtlasIndex(index);
    index += system->getTotalParticles();
  }
}

void CCParticleBatchNode::visit() {
  stampDrawOrder();
  // Returning before the push keeps the matrix stack balanced for a hidden node.
  if (!m_bVisible) return;
  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) {
    gridBeforeDraw();
    transformAncestors();
  }
  transform();
  draw();
  m_uOrderOfArrival = 0;
  // The grid is asked again because it may have stopped being active during the draw.
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
}

void CCParticleBatchNode::draw() {
  if (m_pTextureAtlas->getTotalQuads() == 0 || m_pShaderProgram == nullptr) return;
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  // The program is made current before its uniforms are set, since OpenGL writes uniforms to the
  // program in use.
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();
  ccGLCacheBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
  m_pTextureAtlas->drawQuads();
}

CCTexture2D* CCParticleBatchNode::getTexture() { return m_pTextureAtlas->getTexture(); }

void CCParticleBatchNode::setTexture(CCTexture2D* texture) {
  m_pTextureAtlas->setTexture(texture);
  // Straight alpha needs the source multiplied by its alpha when blending. The switch happens only
  // while the premultiplied default is in place, so another chosen blend survives a texture
  // change.
  if (texture != nullptr && !texture->hasPremultipliedAlpha() && m_tBlendFunc.src == GL_ONE &&
      m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA)
    m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCParticleBatchNode::setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }

ccBlendFunc CCParticleBatchNode::getBlendFunc() { return m_tBlendFunc; }

void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas* atlas) {
  if (atlas == nullptr) {
    ccSayOnceOf(this, "setTextureAtlas: the atlas is null");
    return;
  }
  // Retaining before releasing keeps the atlas alive when the same one is set again.
  CC_SAFE_RETAIN(atlas);
  CC_SAFE_RELEASE(m_pTextureAtlas);
  m_pTextureAtlas = atlas;
}

}  // namespace cocos2d
