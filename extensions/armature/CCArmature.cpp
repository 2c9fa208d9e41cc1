/*
 * Builds a skeleton of bones from named data, animates it and draws it in batches by texture
 * atlas. init fetches the records from the data manager and makes the bones through createBone;
 * update steps the animation, then the top bones; draw gathers sprite quads in m_pAtlas and
 * flushes them when the atlas or blend changes. Armatures can be shown on bones of other
 * armatures, so climbs and nested passes stop at kMaxNesting, and atlases come from the outermost
 * holder or its batch node.
 */
#include "extensions/armature/CCArmature.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"
#include "extensions/armature/physics/CCColliderDetector.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

// An armature's and a bone's names, in the lines about them.
const bool kArmaturesNamed = ccAddObjectNamer([](const CCObject* object, ccObjectName& name) {
  if (const auto* armature = dynamic_cast<const CCArmature*>(object))
    name.name = armature->getName();
  else if (const auto* bone = dynamic_cast<const CCBone*>(object))
    name.name = bone->getName();
});

// The names of the armatures being built, outermost first: data that shows
// an armature inside itself (directly or through others) would otherwise
// nest without end.
constexpr size_t kMaxBuildNesting = 16;
std::vector<std::string>& building() {
  // Allocated once and not deleted, so the list stays usable while other statics are destroyed at
  // exit.
  static auto* names = new std::vector<std::string>();
  return *names;
}

// Nested draws and updates under way: armatures shown on bones of one
// another (each on another bone than its parent) would otherwise recurse
// without end.
int s_nestedPasses = 0;

// Counts one nested pass for the length of a scope. Drawing, updating and refreshing atlases share
// the counter, and each asks tooDeep before opening a pass, so no more than kMaxNesting are open
// at once.
struct NestedPass {
  NestedPass() { ++s_nestedPasses; }
  ~NestedPass() { --s_nestedPasses; }
  static bool tooDeep(const char* operation, const std::string& name) {
    if (s_nestedPasses < CCArmature::kMaxNesting) return false;
    ccSayOnceOfSource("", ccFormat("CCArmature::%s: armature %s is shown inside itself; the inner pass is cut",
                                   operation, ccQuoted(name).c_str()));
    return true;
  }
};

// The same pair init puts into m_sBlendFunc: a bone that has it needs no blend switch and can
// share a batch.
bool isDefaultBlend(const ccBlendFunc& blend) { return blend.src == 1 && blend.dst == 0x303; }

// Keeps the name on the list for a scope, so the early returns of init take it off as well.
struct NestingGuard {
  explicit NestingGuard(const std::string& name) { building().push_back(name); }
  ~NestingGuard() { building().pop_back(); }
};

}  // namespace

// init can fail once the object exists, so a failed one is deleted here; the caller gets an
// autoreleased armature or null. The other two overloads work the same way.
CCArmature* CCArmature::create() {
  auto* armature = new CCArmature();
  if (armature->init()) {
    armature->autorelease();
    return armature;
  }
  delete armature;
  return nullptr;
}

CCArmature* CCArmature::create(const char* name) {
  auto* armature = new CCArmature();
  if (armature->init(name)) {
    armature->autorelease();
    return armature;
  }
  delete armature;
  return nullptr;
}

CCArmature* CCArmature::create(const char* name, CCBone* parentBone) {
  auto* armature = new CCArmature();
  if (armature->init(name, parentBone)) {
    armature->autorelease();
    return armature;
  }
  delete armature;
  return nullptr;
}

CCArmature::~CCArmature() {
  m_ownerLinks.forgetAll(this);
  relink<CCBone>(this, m_pParentBone, nullptr);
  CC_SAFE_RELEASE_NULL(m_pArmatureData);
  m_pBoneDic.hold(nullptr);
  m_pTopBoneList.hold(nullptr);
  m_pAnimation.hold(nullptr);
  m_pTextureAtlasDic.hold(nullptr);
  CC_SAFE_RELEASE_NULL(m_pAtlas);
}

// Ends in the unnamed branch, which makes an empty armature called new_armature.
bool CCArmature::init() { return init(nullptr); }

bool CCArmature::init(const char* name, CCBone* parentBone) {
  if (parentBone != nullptr && holdsBone(parentBone)) {
    ccSayOnceHere(
        "CCArmature::init: bone %s belongs to the armature or one shown inside it; made without a parent bone",
        ccQuoted(parentBone->getName()).c_str());
    parentBone = nullptr;
  }
  // Linked before the build, so an atlas asked for while the bones are made already comes from the
  // holding armature.
  relink(this, m_pParentBone, parentBone);
  return init(name);
}

// Starts over on each accepted call: the old children go, and the animation, dictionaries and top
// bone list are replaced. The nesting refusals come before that and leave the armature as it was;
// missing armature data is found only afterwards, so that failure leaves it without bones.
bool CCArmature::init(const char* name) {
  const std::string requested = name != nullptr ? name : "";
  // If A shows B and B shows A, the list holds A and B when the second A arrives, and that one
  // fails. An empty name is not tested, as it loads no bones that could repeat it.
  if (!requested.empty() && std::find(building().begin(), building().end(), requested) != building().end()) {
    ccSayOnceHere("CCArmature::init: armature %s shows itself inside itself", ccQuoted(requested).c_str());
    return false;
  }
  // With 16 names on the list the next build is refused, which also bounds a long chain of
  // different armatures.
  if (building().size() >= kMaxBuildNesting) {
    ccSayOnceHere("CCArmature::init: armature %s nests deeper than %zu levels", ccQuoted(requested).c_str(),
                  kMaxBuildNesting);
    return false;
  }
  NestingGuard nesting(requested);

  removeAllChildren();

  m_pAnimation.adopt(new CCArmatureAnimation());
  m_pAnimation->init(this);

  m_pBoneDic.adopt(new CCDictionary());
  m_pBoneDic->setReadOnlyForScripts(
      "an armature's bones, which change only through the armature (addBone, removeBone)");
  m_pTopBoneList.adopt(new CCArray());
  m_pTextureAtlasDic.adopt(new CCDictionary());

  m_sBlendFunc = {1, 0x303};
  m_strName = name != nullptr ? name : "";

  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  if (!m_strName.empty()) {
    CCArmatureData* armatureData = manager->getArmatureData(m_strName);
    if (armatureData == nullptr) {
      ccSayOnceHere("CCArmature::init: no armature data named %s", ccQuoted(m_strName).c_str());
      return false;
    }
    CCAnimationData* animationData = manager->getAnimationData(m_strName);
    m_pAnimation->setAnimationData(animationData);
    // Must come before the bones are made, since createBone reads their records from
    // m_pArmatureData.
    setArmatureData(armatureData);

    CCMovementData* firstMovement = nullptr;
    if (animationData != nullptr && !animationData->movementNames.empty()) {
      firstMovement = animationData->getMovement(animationData->movementNames[0]);
    }

    // Names first: making a bone may add others (its parents) to the records' walk.
    std::vector<std::string> boneNames;
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(&armatureData->boneRecords, element) { boneNames.push_back(element->getStrKey()); }

    for (const std::string& boneName : boneNames) {
      // A bone already made as the parent of an earlier one is returned as it is, so it still gets
      // its first frame below.
      CCBone* bone = createBone(boneName.c_str());
      if (bone == nullptr || firstMovement == nullptr) continue;
      CCMovementBoneData* track = firstMovement->getMovementBoneData(boneName);
      CCFrameData* frame = track != nullptr ? track->getFrameData(0) : nullptr;
      if (frame == nullptr) continue;
      // The first frame of the first movement becomes the starting pose, so the armature has a
      // shape before any movement is played.
      bone->getTweenData()->copy(frame);
      bone->changeDisplayWithIndex(frame->displayIndex, false);
    }
    // A step of no time puts the bones in place; updateOffsetPoint measures them, so it has to
    // follow.
    update(0);
    updateOffsetPoint();
  } else {
    m_strName = "new_armature";
    // Empty armatures share one record.
    CCArmatureData* armatureData = manager->getArmatureData(m_strName);
    if (armatureData == nullptr) {
      armatureData = new CCArmatureData();
      armatureData->autorelease();
      armatureData->name = m_strName;
      manager->addArmatureData(m_strName, armatureData);
    }
    CCAnimationData* animationData = manager->getAnimationData(m_strName);
    if (animationData == nullptr) {
      animationData = new CCAnimationData();
      animationData->autorelease();
      animationData->name = m_strName;
      manager->addAnimationData(m_strName, animationData);
    }
    setArmatureData(armatureData);
    m_pAnimation->setAnimationData(animationData);
  }

  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

// Climbs from the bone to the nearest ancestor that exists, or to a top bone, then makes the chain
// from the far end down. With hand under arm under body, and only body made, the chain is hand,
// arm and topParent is body: arm is made on body, then hand on arm.
CCBone* CCArmature::createBone(const char* boneName) {
  const std::string name = boneName != nullptr ? boneName : "";
  if (CCBone* existing = getBone(name.c_str())) return existing;

  // The bone and its ancestors not made yet, the bone first; parents are made
  // before their children. Walked without recursion: a chain in a file may be long.
  std::vector<std::string> chain{name};
  std::unordered_set<std::string> onChain{name};
  std::string topParent;
  for (;;) {
    CCBoneData* record = m_pArmatureData != nullptr ? m_pArmatureData->getBoneData(chain.back()) : nullptr;
    const std::string parentName = record != nullptr ? record->parentName : "";
    if (parentName.empty()) break;
    // If a has parent b and b has parent a, the chain is a, b when a comes up again: b becomes a
    // top bone and a its child.
    if (onChain.count(parentName) != 0) {
      ccSayOnceOfSource("",
                        ccFormat("CCArmature::createBone: bone \"%s\" has itself as an ancestor; it becomes a top bone",
                                 chain.back().c_str()));
      break;
    }
    if (m_pArmatureData->getBoneData(parentName) == nullptr) {
      ccSayOnceOfSource(
          "", ccFormat("CCArmature::createBone: parent %s of bone \"%s\" has no record; it becomes a top bone",
                       ccQuoted(parentName).c_str(), chain.back().c_str()));
      break;
    }
    if (getBone(parentName.c_str()) != nullptr) {
      topParent = parentName;
      break;
    }
    chain.push_back(parentName);
    onChain.insert(parentName);
  }

  CCBone* bone = nullptr;
  // Counts an unsigned index down to 0 without wrapping. The last bone made is chain[0], the one
  // asked for, and that is what gets returned.
  for (size_t i = chain.size(); i-- > 0;) {
    CCBoneData* record = m_pArmatureData != nullptr ? m_pArmatureData->getBoneData(chain[i]) : nullptr;
    // The next entry is the parent, made one turn earlier; the last entry hangs on topParent,
    // which is empty for a top bone.
    const std::string parentName = i + 1 < chain.size() ? chain[i + 1] : topParent;
    bone = CCBone::create(chain[i].c_str());
    addBone(bone, parentName.c_str());
    // Given after addBone, so the bone already knows its armature when its record arrives.
    if (record != nullptr) bone->setBoneData(record);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
  }
  return bone;
}

void CCArmature::addBone(CCBone* bone, const char* parentName) {
  if (bone == nullptr || !ccMayHoldPart(this, bone, "bone")) return;
  // A name that matches no bone counts as no parent, and the bone becomes a top bone.
  CCBone* parent = parentName != nullptr && parentName[0] != '\0' ? getBone(parentName) : nullptr;
  if (parent != nullptr) parent->addChildBone(bone);
  // A parent that refused the bone (too deep, or a loop) leaves it a top bone.
  if (parent == nullptr || bone->getParentBone() != parent) m_pTopBoneList->addObject(bone);
  m_pBoneDic->setObject(bone, bone->getName());
  bone->setArmature(this);
  // Bones with a parent bone become direct children of the armature too: draw walks this one flat
  // list, so its order, not the bone tree, decides what covers what.
  addChild(bone);
}

CCBone* CCArmature::getBone(const char* name) const {
  if (m_pBoneDic == nullptr || name == nullptr) return nullptr;
  return static_cast<CCBone*>(m_pBoneDic->objectForKey(std::string(name)));
}

namespace {

// The armature's own bone under its name: scripts may hand in any bone.
bool ownsBone(CCArmature* armature, CCBone* bone, const char* operation) {
  // Both tests matter: a bone may point at this armature and yet not be the one found under its
  // name, and removal by name would then take out the other.
  if (bone->getArmature() == armature && armature->getBone(bone->getName().c_str()) == bone) return true;
  ccSayOnceOf(armature, "%s: bone %s is not a bone of armature %s", operation, ccQuoted(bone->getName()).c_str(),
              ccQuoted(armature->getName()).c_str());
  return false;
}

}  // namespace

void CCArmature::removeBone(CCBone* bone, bool recursion) {
  if (bone == nullptr || !ownsBone(this, bone, "removeBone")) return;
  // Held to the end, because the lists and the dictionary it is taken from may own the last
  // references.
  bone->retain();
  bone->setArmature(nullptr);
  bone->removeFromParent(recursion);
  // Child bones it still holds stay in the armature: they become top bones
  // rather than keep a parent that is going.
  while (CCArray* children = bone->getChildBones()) {
    if (children->count() == 0) break;
    // Each turn takes one entry off the end, so the loop finishes when the list is empty.
    auto* child = dynamic_cast<CCBone*>(children->lastObject());
    if (child == nullptr) {
      children->removeLastObject();
      continue;
    }
    // The list may hold the last reference, and the child is still needed after leaving it.
    child->retain();
    children->removeLastObject();
    child->setParentBone(nullptr);
    // A child no longer registered here under its name is not made a top bone, or update would go
    // on stepping it.
    if (m_pBoneDic->objectForKey(child->getName()) == child) m_pTopBoneList->addObject(child);
    child->release();
  }
  if (m_pTopBoneList->containsObject(bone)) m_pTopBoneList->removeObject(bone);
  m_pBoneDic->removeObjectForKey(bone->getName());
  removeChild(bone, true);
  bone->release();
}

void CCArmature::changeBoneParent(CCBone* bone, const char* parentName) {
  if (bone == nullptr || !ownsBone(this, bone, "changeBoneParent")) return;
  if (CCBone* oldParent = bone->getParentBone()) {
    // The old parent's list may own the bone, so it is kept alive until the parent pointer is
    // cleared.
    bone->retain();
    oldParent->getChildBones()->removeObject(bone);
    bone->setParentBone(nullptr);
    bone->release();
  }
  if (parentName == nullptr || parentName[0] == '\0') return;
  CCBone* parent = getBone(parentName);
  if (parent != nullptr && parent != bone) parent->addChildBone(bone);
  // The bone itself is asked, since addChildBone can refuse. It leaves the top list only when the
  // new parent took it, so update does not reach it both directly and through that parent. An
  // unknown parent, or the bone itself as parent, leads to the top list instead.
  if (bone->getParentBone() != nullptr && bone->getParentBone() == parent) {
    if (m_pTopBoneList->containsObject(bone)) m_pTopBoneList->removeObject(bone);
  } else if (!m_pTopBoneList->containsObject(bone)) {
    m_pTopBoneList->addObject(bone);
  }
}

void CCArmature::setAnimation(CCArmatureAnimation* animation) {
  if (animation == nullptr || animation == m_pAnimation || !m_pAnimation.hold(animation)) return;
  // The tweens queue their frame events on the animation: none may keep the old one.
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pBoneDic, element) {
    auto* bone = static_cast<CCBone*>(element->getObject());
    if (bone->getArmature() == this) bone->getTween()->setAnimation(animation);
  }
}

void CCArmature::setArmatureData(CCArmatureData* armatureData) {
  if (armatureData == m_pArmatureData) return;
  CC_SAFE_RETAIN(armatureData);
  CC_SAFE_RELEASE(m_pArmatureData);
  m_pArmatureData = armatureData;
}

// m_pAtlas is the atlas draw is filling at the moment. It is retained so that its pending quads
// survive even if the skin that brought it lets go of it.
void CCArmature::setTextureAtlas(CCTextureAtlas* atlas) {
  if (atlas == m_pAtlas) return;
  CC_SAFE_RETAIN(atlas);
  CC_SAFE_RELEASE(m_pAtlas);
  m_pAtlas = atlas;
}

void CCArmature::setParentBone(CCBone* parentBone) {
  if (parentBone != nullptr && holdsBone(parentBone)) {
    ccSayOnceOf(this, "setParentBone: bone %s belongs to armature %s or one shown inside it",
                ccQuoted(parentBone->getName()).c_str(), ccQuoted(m_strName).c_str());
    return;
  }
  relink(this, m_pParentBone, parentBone);
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pBoneDic, element) {
    auto* bone = static_cast<CCBone*>(element->getObject());
    if (bone->getArmature() == this) bone->setArmature(this);
  }
  // Atlas lookups go through the holding armature, so a new parent bone can mean other atlases for
  // the skins.
  refreshSkinAtlases();
}

void CCArmature::forgetOwner(CCObject* owner) {
  // When the parent bone goes, the armature becomes free-standing, and the same call refreshes its
  // atlases.
  if (owner == m_pParentBone) setParentBone(nullptr);
}

void CCArmature::ownerMoved(CCObject* /*owner*/) { refreshSkinAtlases(); }

// Climbs from the bone through the armatures that show its holder. True means that taking this
// bone as parent would close a loop.
bool CCArmature::holdsBone(CCBone* bone) {
  CCArmature* holder = bone != nullptr ? bone->getArmature() : nullptr;
  for (int depth = 0; holder != nullptr && depth < kMaxNesting; ++depth) {
    if (holder == this) return true;
    CCBone* parentBone = holder->getParentBone();
    holder = parentBone != nullptr ? parentBone->getArmature() : nullptr;
  }
  // A holder left over after kMaxNesting steps means a loop or too long a chain; it counts as
  // held, so the callers refuse the bone.
  return holder != nullptr;
}

CCArmature* CCArmature::outermostArmature() {
  CCArmature* armature = this;
  for (int depth = 0; depth < kMaxNesting; ++depth) {
    CCBone* parentBone = armature->m_pParentBone;
    CCArmature* holder = parentBone != nullptr ? parentBone->getArmature() : nullptr;
    // A parent bone without an armature ends the climb, so the result is never null; a
    // free-standing armature gets itself.
    if (holder == nullptr) break;
    armature = holder;
  }
  return armature;
}

bool CCArmature::isPlacementDirty() {
  if (m_bArmatureTransformDirty) return true;
  CCArmature* outermost = outermostArmature();
  // A move of the outermost armature counts for the nested ones only when it sits in a batch node.
  return outermost->m_pBatchNode != nullptr && outermost->m_bArmatureTransformDirty;
}

CCBatchNode* CCArmature::getBatchNode() const {
  // The climb is not declared const but changes nothing, hence the cast.
  return const_cast<CCArmature*>(this)->outermostArmature()->m_pBatchNode;
}

void CCArmature::setBatchNode(CCBatchNode* batchNode) {
  if (batchNode != nullptr && batchNode != m_pParent) {
    ccSayOnceOf(this, "setBatchNode: armature %s is not a child of that batch node", ccQuoted(m_strName).c_str());
    return;
  }
  if (batchNode == m_pBatchNode) return;
  m_pBatchNode = batchNode;
  refreshSkinAtlases();
}

void CCArmature::setParent(CCNode* parent) {
  CCNode::setParent(parent);
  // A batch node is kept only while it is the parent, the same rule setBatchNode checks, so
  // leaving it drops the link and the atlases it supplied.
  if (m_pBatchNode != nullptr && m_pParent != m_pBatchNode) setBatchNode(nullptr);
}

// Tells the bones that their owner moved. An armature shown on a bone can be told in turn and come
// back here, so the pass is counted.
void CCArmature::refreshSkinAtlases() {
  if (NestedPass::tooDeep("refreshSkinAtlases", m_strName)) return;
  NestedPass pass;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pBoneDic, element) { static_cast<CCBone*>(element->getObject())->ownerMoved(this); }
}

void CCArmature::onEnter() {
  CCNode::onEnter();
  scheduleUpdate();
}

void CCArmature::onExit() {
  CCNode::onExit();
  unscheduleUpdate();
}

void CCArmature::update(float dt) {
  if (NestedPass::tooDeep("update", m_strName)) return;
  NestedPass pass;
  // Listeners the animation calls may let go of this armature.
  retain();
  m_pAnimation->update(dt);
  // Child bones are left to their parents. The count is read on every turn, so a list that shrinks
  // during an update is not overrun.
  for (unsigned int i = 0; i < m_pTopBoneList->count(); ++i) {
    static_cast<CCBone*>(m_pTopBoneList->objectAtIndex(i))->update(dt);
  }
  // Cleared last, so isPlacementDirty still answers true while the bones update.
  m_bArmatureTransformDirty = false;
  release();
}

void CCArmature::visit() { visitDrawingChildren(); }

void CCArmature::drawSetup() {
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  if (m_pShaderProgram != nullptr) {
    m_pShaderProgram->use();
    m_pShaderProgram->setBuiltinUniforms();
  }
  ccGLCacheBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
}

// Drawing and emptying belong together: quads left in the atlas would be drawn again by the next
// flush.
void CCArmature::flush(CCTextureAtlas* atlas) {
  if (atlas->getTotalQuads() > 0) atlas->drawQuads();
  atlas->removeAllQuads();
}

namespace {

// Room for one more quad. The atlas doubles when full; when it cannot grow
// the quads so far are drawn and it starts again from empty.
bool makeRoom(CCTextureAtlas* atlas) {
  if (atlas->getTotalQuads() < atlas->getCapacity()) return true;
  const unsigned int capacity = atlas->getCapacity();
  // An empty atlas starts with 4 quads; from there it goes to 8, 16, 32.
  const unsigned int wanted = capacity == 0 ? 4 : capacity * 2;
  if (wanted <= CCTextureAtlas::kMaxCapacity && atlas->resizeCapacity(wanted)) return true;
  ccSayOnceHere("CCArmature::draw: the atlas cannot grow past %u quads; drawing what it holds", capacity);
  CCArmature::flush(atlas);
  // After the flush an atlas with any capacity has room again, so false is left for one that has
  // none and cannot get any.
  if (atlas->getCapacity() == 0 && !atlas->resizeCapacity(4)) return false;
  return atlas->getTotalQuads() < atlas->getCapacity();
}

}  // namespace

// Children are drawn in list order, so quads are gathered only while neighbours share an atlas and
// the default blend. With three sprites on atlas X followed by one on Y, X is flushed with its
// three quads when Y comes up, and Y at the end.
void CCArmature::draw() {
  // A nested or batched armature leaves the set-up and the last flush to whoever draws it, so its
  // quads can join the ones around them.
  const bool outermost = m_pParentBone == nullptr && m_pBatchNode == nullptr;
  if (outermost) drawSetup();

  if (m_pChildren != nullptr) {
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
      auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
      auto* bone = dynamic_cast<CCBone*>(child);
      CCNode* node = bone != nullptr ? bone->getDisplayRenderNode() : child;
      if (node == nullptr) continue;

      const int type = bone != nullptr ? bone->getDisplayRenderNodeType() : CS_DISPLAY_MAX;
      if (bone != nullptr && type == CS_DISPLAY_SPRITE) {
        auto* skin = static_cast<CCSkin*>(node);
        CCTextureAtlas* atlas = skin->getTextureAtlas();
        const ccBlendFunc blend = bone->getBlendFunc();
        // Pending quads lie beneath this sprite, so they must be drawn before another atlas or a
        // special blend comes into use.
        if (m_pAtlas != nullptr && (atlas != m_pAtlas || !isDefaultBlend(blend))) flush(m_pAtlas);
        setTextureAtlas(atlas);
        // updateTransform puts the skin's quad into the atlas, so there has to be room beforehand;
        // without it the sprite is skipped.
        if (atlas == nullptr || !makeRoom(atlas)) continue;
        skin->updateTransform();
        if (!isDefaultBlend(blend)) {
          ccGLCacheBlendFunc(blend.src, blend.dst);
          // Drawn at once under the bone's own blend; the armature's blend is then put back for
          // the sprites that follow.
          flush(atlas);
          ccGLCacheBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
        }
      } else if (bone != nullptr && type == CS_DISPLAY_ARMATURE) {
        auto* nested = static_cast<CCArmature*>(node);
        if (NestedPass::tooDeep("draw", nested->getName())) continue;
        NestedPass pass;
        // This is the atlas the nested armature last used. If it is the one being filled, its
        // quads simply join the batch.
        if (m_pAtlas != nullptr && m_pAtlas != nested->getTextureAtlas()) flush(m_pAtlas);
        nested->draw();
        // Carries on with the atlas the nested armature stopped at, including quads it has not
        // flushed, so the next bone adds to them or flushes them.
        setTextureAtlas(nested->getTextureAtlas());
      } else {
        if (m_pAtlas != nullptr) flush(m_pAtlas);
        node->visit();
        // The visited node may have left another shader or blend behind, so the armature's own
        // state is set again.
        drawSetup();
      }
    }
  }

  if (m_pAtlas != nullptr && outermost) flush(m_pAtlas);
}

CCAffineTransform CCArmature::nodeToParentTransform() {
  if (!m_bTransformDirty) return m_sTransform;
  // A rebuild means the placement changed; the flag stays up until the next update has passed it
  // to the bones.
  m_bArmatureTransformDirty = true;
  return rebuildTransform(m_pOffsetPoint);
}

void CCArmature::updateOffsetPoint() {
  const CCRect rect = boundingBox();
  setContentSize(rect.size);
  // A box that starts at (-50, -20) and measures 100 by 80 gives the offset (50, 20) and the
  // anchor (0.5, 0.25).
  m_pOffsetPoint = CCPoint(-rect.origin.x, -rect.origin.y);
  // An empty box would divide by zero, so the anchor then stays as it was.
  if (rect.size.width != 0 && rect.size.height != 0) {
    setAnchorPoint(CCPoint(m_pOffsetPoint.x / rect.size.width, m_pOffsetPoint.y / rect.size.height));
  }
}

CCRect CCArmature::boundingBox() {
  // Without this flag the zeros below would pull the origin into the union: a single box from 10
  // to 30 would come out as 0 to 30.
  bool first = true;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    auto* bone = dynamic_cast<CCBone*>(object);
    if (bone == nullptr) continue;
    const CCRect r = bone->getDisplayManager()->getBoundingBox();
    // A bone with an empty box must not stretch the union to wherever it stands.
    if (r.size.width == 0 || r.size.height == 0) continue;
    if (first) {
      minX = r.getMinX(), minY = r.getMinY(), maxX = r.getMaxX(), maxY = r.getMaxY();
      first = false;
    } else {
      minX = std::min(minX, r.getMinX());
      minY = std::min(minY, r.getMinY());
      maxX = std::max(maxX, r.getMaxX());
      maxY = std::max(maxY, r.getMaxY());
    }
  }
  // The union is in the armature's own space and is returned in its parent's.
  return CCRectApplyAffineTransform(CCRect(minX, minY, maxX - minX, maxY - minY), nodeToParentTransform());
}

CCRect CCArmature::getCascadeBoundingBox() {
  // A box already set with a positive size is returned as it is, without measuring the bones.
  if (m_cascadeBoundingBox.size.width > 0 && m_cascadeBoundingBox.size.height > 0) return m_cascadeBoundingBox;
  const CCRect box = boundingBox();
  if (m_pParent == nullptr) return box;
  // boundingBox answers in the parent's space, so it is the parent's transform that leads to world
  // space.
  return CCRectApplyAffineTransform(box, m_pParent->nodeToWorldTransform());
}

CCBone* CCArmature::getBoneAtPoint(float x, float y) {
  if (m_pChildren == nullptr) return nullptr;
  // Goes against the drawing order, so where bones overlap the one drawn last is found. The index
  // is signed so that the countdown can pass 0 and end.
  for (int i = static_cast<int>(m_pChildren->count()) - 1; i >= 0; --i) {
    auto* bone = dynamic_cast<CCBone*>(m_pChildren->objectAtIndex(i));
    if (bone != nullptr && bone->getDisplayManager()->containPoint(x, y)) return bone;
  }
  return nullptr;
}

CCTextureAtlas* CCArmature::getTexureAtlasWithTexture(CCTexture2D* texture) {
  if (texture == nullptr) return nullptr;
  // The request climbs to the outermost armature and then to its batch node, so nested armatures
  // with the same texture share one atlas and draw can batch across them.
  if (m_pParentBone != nullptr && m_pParentBone->getArmature() != nullptr) {
    return m_pParentBone->getArmature()->getTexureAtlasWithTexture(texture);
  }
  if (m_pBatchNode != nullptr) return m_pBatchNode->getTexureAtlasWithTexture(texture);

  const intptr_t key = static_cast<intptr_t>(texture->getName());
  auto* atlas = static_cast<CCTextureAtlas*>(m_pTextureAtlasDic->objectForKey(key));
  if (atlas == nullptr) {
    // Made on first use with room for 4 quads; makeRoom enlarges it as draw fills it.
    atlas = CCTextureAtlas::createWithTexture(texture, 4);
    if (atlas == nullptr) return nullptr;
    m_pTextureAtlasDic->setObject(atlas, key);
  }
  return atlas;
}

void CCArmature::drawContour() {
  std::vector<CCPoint> points;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pBoneDic, element) {
    CCArray* bodies = static_cast<CCBone*>(element->getObject())->getColliderBodyList();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(bodies, object) {
      CCArray* vertices = static_cast<ColliderBody*>(object)->getCalculatedVertexList();
      points.clear();
      CCObject* vertexObject = nullptr;
      CCARRAY_FOREACH(vertices, vertexObject) {
        auto* vertex = static_cast<ContourVertex*>(vertexObject);
        points.emplace_back(vertex->x, vertex->y);
      }
      // A body without vertices is skipped; the last argument closes the outline from the final
      // point back to the first.
      if (!points.empty()) ccDrawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
    }
  }
}

}  // namespace cocostudio
