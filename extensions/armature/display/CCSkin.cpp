/*
 * Places a sprite by combining its own offset with the transform of its bone. setSkinData turns
 * the offset into m_tSkinTransform, updateArmatureTransform joins that with the bone's transform
 * into m_sTransform, and updateTransform maps the quad's corners through the result and appends it
 * to the atlas. setBone chooses the armature and the atlas, and the two owner callbacks run it
 * again when the bone goes or moves. After the bone moves, updateArmatureTransform has to run
 * before the next draw for the quad to follow.
 */
#include "extensions/armature/display/CCSkin.h"

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;

// Shared end of the create methods: a skin whose init failed is deleted and the caller gets null,
// for instance when the frame name is not in the cache.
CCSkin* finish(CCSkin* skin, bool ok) {
  if (ok) {
    skin->autorelease();
    return skin;
  }
  delete skin;
  return nullptr;
}
}  // namespace

CCSkin* CCSkin::create() {
  auto* skin = new CCSkin();
  return finish(skin, skin->init());
}

CCSkin* CCSkin::createWithSpriteFrameName(const char* spriteFrameName) {
  auto* skin = new CCSkin();
  return finish(skin, skin->initWithSpriteFrameName(spriteFrameName));
}

CCSkin* CCSkin::create(const char* fileName) {
  auto* skin = new CCSkin();
  return finish(skin, skin->initWithFile(fileName));
}

CCSkin::~CCSkin() { relink<CCBone>(this, m_pBone, nullptr); }

bool CCSkin::initWithSpriteFrameName(const char* spriteFrameName) {
  if (spriteFrameName == nullptr) return false;
  CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
  if (frame == nullptr) return false;
  const bool ok = initWithSpriteFrame(frame);
  m_strDisplayName = spriteFrameName;
  return ok;
}

bool CCSkin::initWithFile(const char* fileName) {
  const bool ok = CCSprite::initWithFile(fileName);
  m_strDisplayName = fileName != nullptr ? fileName : "";
  return ok;
}

void CCSkin::setSkinData(const CCBaseData& skinData) {
  m_sSkinData.copy(&skinData);
  setScaleX(skinData.scaleX);
  setScaleY(skinData.scaleY);
  // Radians become degrees. skewY changes sign because node rotation runs clockwise: a skewY of
  // 0.5 gives about −28.65.
  setRotationX(skinData.skewX * kDegreesPerRadian);
  setRotationY(skinData.skewY * -kDegreesPerRadian);
  setPosition(CCPoint(skinData.x, skinData.y));
  // The node's own properties serve to build this matrix, so it is read only after scale, rotation
  // and position are all set.
  m_tSkinTransform = nodeToParentTransform();
  updateArmatureTransform();
}

void CCSkin::updateArmatureTransform() {
  if (m_pBone == nullptr) return;
  // The skin's offset applies first and the bone's transform second; swapped, the offset would not
  // turn with the bone.
  m_sTransform = CCAffineTransformConcat(m_tSkinTransform, m_pBone->nodeToArmatureTransform());
  // Bones of nested armatures are placed in the space of the armature they
  // are shown in, which is the one the batch node holds.
  CCArmature* placed = m_pArmature != nullptr ? m_pArmature->outermostArmature() : nullptr;
  if (placed != nullptr && placed->getBatchNode() != nullptr) {
    m_sTransform = CCAffineTransformConcat(m_sTransform, placed->nodeToParentTransform());
  }
}

void CCSkin::updateTransform() {
  if (!isVisible()) {
    // All corners meet in one point, so a hidden skin draws nothing but still takes its place in
    // the atlas.
    m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = {0, 0, 0};
  } else {
    const CCAffineTransform& t = m_sTransform;
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    auto corner = [&](float x, float y) {
      return ccVertex3F{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, m_fVertexZ};
    };
    m_sQuad.bl.vertices = corner(x1, y1);
    m_sQuad.br.vertices = corner(x2, y1);
    m_sQuad.tl.vertices = corner(x1, y2);
    m_sQuad.tr.vertices = corner(x2, y2);
  }
  // The total is one past the last quad, so this appends: with 5 quads present, it writes index 5.
  // Draw order is therefore the order of these calls.
  if (m_pobTextureAtlas != nullptr) m_pobTextureAtlas->updateQuad(&m_sQuad, m_pobTextureAtlas->getTotalQuads());
}

CCAffineTransform CCSkin::nodeToWorldTransform() {
  if (m_pArmature == nullptr) return CCSprite::nodeToWorldTransform();
  return CCAffineTransformConcat(m_sTransform, m_pArmature->nodeToWorldTransform());
}

CCAffineTransform CCSkin::nodeToWorldTransformAR() {
  CCAffineTransform displayTransform = m_sTransform;
  // Moves the origin to the anchor point and keeps rotation and scale. With a pure shift of (10,
  // 5) and an anchor at (4, 4), the origin becomes (14, 9).
  const CCPoint anchor = CCPointApplyAffineTransform(m_obAnchorPointInPoints, displayTransform);
  displayTransform.tx = anchor.x;
  displayTransform.ty = anchor.y;
  if (m_pArmature == nullptr) return displayTransform;
  return CCAffineTransformConcat(displayTransform, m_pArmature->nodeToWorldTransform());
}

void CCSkin::setBone(CCBone* bone) {
  // A skin that never had a bone keeps what its sprite set up.
  if (bone == nullptr && m_pBone == nullptr) return;
  // Does nothing for the same bone, yet the lines below still run; ownerMoved relies on this to
  // fetch the armature and atlas anew.
  relink(this, m_pBone, bone);
  m_pArmature = bone != nullptr ? bone->getArmature() : nullptr;
  setTextureAtlas(m_pArmature != nullptr ? m_pArmature->getTexureAtlasWithTexture(getTexture()) : nullptr);
}

void CCSkin::forgetOwner(CCObject* owner) {
  if (owner == m_pBone) setBone(nullptr);
}

void CCSkin::ownerMoved(CCObject* owner) {
  if (owner != m_pBone) return;
  setBone(m_pBone);
  updateArmatureTransform();
}

}  // namespace cocostudio
