/*
 * Shows one armature as a cocos2d node: the armature's display container becomes a child, and a
 * tick scheduled while the node is on stage advances the armature. The create functions optionally
 * load files through the manager, build an armature with its factory and wrap it; the node then
 * owns the armature and deletes it. Script handlers are kept by event type next to a listener on
 * the armature, and each event travels from that listener through runScriptHandler to the Lua
 * engine. Failures are logged and answered with null, since scripts call these methods.
 */
#include "extensions/dragonbones/manager/CCDragonBones.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/engine/CCDBNode.h"
#include "extensions/dragonbones/events/Event.h"
#include "extensions/dragonbones/manager/CCDBManager.h"

namespace dragonBones {

namespace {

// Null for a missing armature and for a display that is not a CCDBNode, so callers need only the
// one check.
cocos2d::CCNode* containerOf(const Armature* armature) {
  auto* container = armature != nullptr ? dynamic_cast<CCDBNode*>(armature->getDisplay()) : nullptr;
  return container != nullptr ? container->getNode() : nullptr;
}

}  // namespace

// Takes ownership of the armature except when it already has an owner. The node comes back
// autoreleased, so the caller must retain it or add it to a parent to keep it.
CCDragonBones* CCDragonBones::create(Armature* armature) {
  // One that a slot or another node deletes stays where it is.
  if (armature != nullptr && armature->getOwner() != nullptr) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat("dragonBones: armature \"%s\" belongs to a slot or another node; no node made",
                              armature->name.c_str()));
    return nullptr;
  }
  auto* node = new CCDragonBones();
  if (!node->initWithArmature(armature)) {
    // initWithArmature sets the node's own pointer only on success, so the node's destructor will
    // not delete this armature a second time. A null armature also ends up here, where the delete
    // does nothing.
    delete armature;
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool CCDragonBones::initWithArmature(Armature* value) {
  // The checks run in this order, so adopt is called only on a real armature and an initialised
  // node.
  if (!init() || value == nullptr || !value->adopt(this)) return false;
  armature = value;
  // The tick is scheduled on entering the stage: the scheduler holds what it
  // ticks, so a node scheduled here would outlive every release of a script
  // that never shows it.
  if (cocos2d::CCNode* container = containerOf(armature)) addChild(container);
  return true;
}

// An exception from the factory and an armature it cannot find both give null, each with its own
// log line.
CCDragonBones* CCDragonBones::createByName(const std::string& armatureName, const std::string& animationName,
                                           const std::string& skeletonName, const std::string& textureAtlasName,
                                           const std::string& skinName) {
  CCDBFactory& factory = CCDBManager::getInstance()->getFactory();
  Armature* armature = nullptr;
  try {
    armature = factory.buildArmature(armatureName, animationName, skeletonName, textureAtlasName, skinName);
  } catch (const std::exception& error) {
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("dragonBones: building armature %s failed: %s",
                                                     cocos2d::ccQuoted(armatureName).c_str(), error.what()));
    return nullptr;
  }
  if (armature == nullptr) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat("dragonBones: no armature %s in skeleton %s", cocos2d::ccQuoted(armatureName).c_str(),
                              cocos2d::ccQuoted(skeletonName).c_str()));
    return nullptr;
  }
  return create(armature);
}

CCDragonBones* CCDragonBones::createByDir(const std::string& path, const std::string& armatureName,
                                          const std::string& animationName, const std::string& skeletonName,
                                          const std::string& textureAtlasName, const std::string& skinName) {
  std::string skeletonFile, textureFile;
  CCDBManager::getDataFilesInDir(path, skeletonFile, textureFile);
  // The result is not checked: a failed load has been logged, and data registered earlier under
  // these names can still supply the armature.
  CCDBManager::getInstance()->loadData(skeletonFile, textureFile, skeletonName, textureAtlasName);
  return createByName(armatureName, animationName, skeletonName, textureAtlasName, skinName);
}

CCDragonBones* CCDragonBones::createByFiles(const std::string& skeletonFile, const std::string& textureFile,
                                            const std::string& armatureName, const std::string& animationName,
                                            const std::string& skeletonName, const std::string& textureAtlasName,
                                            const std::string& skinName) {
  CCDBManager::getInstance()->loadData(skeletonFile, textureFile, skeletonName, textureAtlasName);
  return createByName(armatureName, animationName, skeletonName, textureAtlasName, skinName);
}

CCDragonBones::~CCDragonBones() {
  // Handlers go first, then listeners, then the armature. The listeners capture this node, so none
  // may be left to fire while the armature is torn down.
  scriptHandlers.clear();
  if (armature != nullptr) {
    armature->removeAllListeners();
    delete armature;
    armature = nullptr;
  }
}

cocos2d::CCNode* CCDragonBones::getDisplayNode() const { return containerOf(armature); }

Animation* CCDragonBones::getAnimation() const { return armature != nullptr ? armature->getAnimation() : nullptr; }

AnimationState* CCDragonBones::gotoAndPlay(const std::string& animationName, float fadeInTime, float duration,
                                           float loop, unsigned int layer, const std::string& group,
                                           const std::string& fadeOutMode, bool displayControl, bool pauseFadeOut,
                                           bool pauseFadeIn) {
  Animation* animation = getAnimation();
  if (animation == nullptr) return nullptr;
  // A name the armature lacks would leave the animation before playing on unchanged, unseen.
  if (!animation->hasAnimation(animationName)) {
    std::string names;
    // With animations walk and run this gives "walk", "run" in quotes: the first name gets no
    // comma, the later ones do.
    for (const std::string& name : animation->getAnimationList())
      names += (names.empty() ? "\"" : ", \"") + name + "\"";
    cocos2d::ccSayOnceOf(this, "gotoAndPlay: armature %s has no animation %s (it has %s); nothing new plays",
                         cocos2d::ccQuoted(armature->name).c_str(), cocos2d::ccQuoted(animationName).c_str(),
                         names.empty() ? "none" : names.c_str());
    return nullptr;
  }
  // Exceptions stop here, so a script sees null just as it does for a missing animation.
  try {
    return animation->gotoAndPlay(animationName, fadeInTime, duration, loop, layer, group, fadeOutMode, displayControl,
                                  pauseFadeOut, pauseFadeIn);
  } catch (const std::exception& error) {
    cocos2d::ccSayOnceOf(this, "gotoAndPlay \"%s\" failed: %s", animationName.c_str(), error.what());
    return nullptr;
  }
}

void CCDragonBones::setBoneTexture(const std::string& boneName, const std::string& textureName,
                                   const std::string& textureAtlasName) {
  Bone* bone = armature != nullptr ? armature->getBone(boneName) : nullptr;
  if (bone == nullptr) return;
  CCDBFactory& factory = CCDBManager::getInstance()->getFactory();
  // The factory would make an empty node for a texture its atlas lacks.
  const ITextureAtlas* atlas = factory.getTextureAtlas(textureAtlasName);
  const TextureAtlasData* regions = atlas != nullptr ? atlas->getData() : nullptr;
  std::unique_ptr<Object> display;
  // The region is looked up by name first, because getRegion answers all zeros for an unknown
  // texture and could not tell the two cases apart.
  if (regions != nullptr && regions->rects.count(textureName) != 0) {
    // NaN pivots make the factory take them from the skeleton registered under the atlas's name.
    display.reset(factory.getTextureDisplay(textureName, textureAtlasName, std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::quiet_NaN()));
  }
  // The bone's slot takes ownership; without a shown slot the display goes.
  if (bone->getSlot() == nullptr || bone->getSlot()->getDisplayIndex() < 0) return;
  // The display is null here when the atlas or the texture was not found, and setDisplay is then
  // handed that null.
  bone->setDisplay(display.release());
}

// Returns an autoreleased array of copied names, empty when there is no armature; a caller that
// keeps it must retain it.
cocos2d::CCArray* CCDragonBones::getAnimationList() const {
  Animation* animation = getAnimation();
  const unsigned int count = animation != nullptr ? static_cast<unsigned int>(animation->getAnimationList().size()) : 0;
  cocos2d::CCArray* list = cocos2d::CCArray::createWithCapacity(count);
  if (animation != nullptr) {
    for (const std::string& name : animation->getAnimationList()) list->addObject(cocos2d::CCString::create(name));
  }
  return list;
}

void CCDragonBones::update(float dt) {
  if (armature == nullptr) return;
  // A script handler may remove this node during the tick.
  retain();
  try {
    armature->advanceTime(dt);
  } catch (const std::exception& error) {
    // Catching here also makes sure the release below is reached; an exception leaving this method
    // would keep the node alive for good.
    cocos2d::ccSayOnceOf(this, "armature \"%s\" tick failed: %s", armature->name.c_str(), error.what());
  }
  // This may be the last reference, so nothing after it may touch the node.
  release();
}

void CCDragonBones::onEnter() {
  CCNode::onEnter();
  // An interval of 0 ticks every frame. Leaving and entering the stage again schedules it anew,
  // and the armature stands still in between.
  schedule(schedule_selector(CCDragonBones::update), 0.0f);
}

void CCDragonBones::onExit() {
  // This drops every selector scheduled on the node, not just the tick, and onEnter brings back
  // only the tick. Others that a game schedules must be scheduled again after each re-entry.
  unscheduleAllSelectors();
  CCNode::onExit();
}

void CCDragonBones::setColor(const cocos2d::ccColor3B& color) {
  cocos2d::CCNode* container = getDisplayNode();
  if (container == nullptr) return;
  // The container draws nothing of the colour by itself; cascading passes it on to the display
  // nodes below.
  container->setCascadeColorEnabled(true);
  container->setColor(color);
}

const cocos2d::ccColor3B& CCDragonBones::getColor() const {
  cocos2d::CCNode* container = getDisplayNode();
  // Reads from the container because setColor writes there; the node's own colour is only the
  // fallback without one.
  return container != nullptr ? container->getColor() : CCNode::getColor();
}

void CCDragonBones::setOpacity(GLubyte opacity) {
  cocos2d::CCNode* container = getDisplayNode();
  if (container == nullptr) return;
  container->setOpacity(opacity);
  // Every opacity change turns this flag on again, so a caller who wants it off must set it after
  // the opacity.
  setOpacityModifyRGB(true);
}

void CCDragonBones::setOpacityModifyRGB(bool value) {
  if (cocos2d::CCNode* container = getDisplayNode()) container->setOpacityModifyRGB(value);
}

bool CCDragonBones::isOpacityModifyRGB() const {
  cocos2d::CCNode* container = getDisplayNode();
  return container != nullptr && container->isOpacityModifyRGB();
}

// Keeps one handler per event type. The armature's listeners for the type are removed before the
// new one is added, so an event is not delivered twice.
void CCDragonBones::registerScriptHandler(int handler, const std::string& eventType) {
  cocos2d::CCLog("%s %d %s", "registerScriptHandler", handler, eventType.c_str());
  // Takes the handler over before the armature check, so it is let go even when there is nothing
  // to listen to.
  cocos2d::ScriptHandler given(handler);
  if (armature == nullptr) return;
  armature->removeListeners(eventType);
  // Handler 7 is listed under the key "db_script_7". The lambda does not hold the id;
  // runScriptHandler looks it up by event type when the event fires.
  armature->addListener(
      eventType, [this](Event* event) { runScriptHandler(event); }, "db_script_" + std::to_string(handler));
  // Releases the one it replaces; registering the id already registered keeps it.
  scriptHandlers[eventType] = std::move(given);
}

void CCDragonBones::unregisterScriptHandler(const std::string& eventType) {
  if (armature != nullptr) armature->removeListeners(eventType);
  auto found = scriptHandlers.find(eventType);
  if (found == scriptHandlers.end()) return;
  // Released once the map no longer names it.
  cocos2d::ScriptHandler dropped = std::move(found->second);
  scriptHandlers.erase(found);
}

void CCDragonBones::unregisterAllScriptHandler() {
  std::map<std::string, cocos2d::ScriptHandler> released;
  // The swap empties the member at once, and the handlers are released when the local goes out of
  // scope, after the listeners are gone. removeAllListeners is not limited to the event types in
  // the map.
  released.swap(scriptHandlers);
  if (armature != nullptr) armature->removeAllListeners();
}

bool CCDragonBones::hasScriptHandler(const std::string& eventType) const {
  // Both halves must be present: a listener removed directly on the armature makes this false
  // although the map still holds the handler.
  return scriptHandlers.count(eventType) != 0 && armature != nullptr && armature->hasListener(eventType);
}

int CCDragonBones::getScriptHandler(const std::string& eventType) const {
  auto found = scriptHandlers.find(eventType);
  // 0 means no handler. Only the map is consulted, so an id can come back while hasScriptHandler
  // is false.
  return found == scriptHandlers.end() ? 0 : found->second.id();
}

void CCDragonBones::runScriptHandler(Event* event) {
  auto found = scriptHandlers.find(event->getType());
  // An event whose handler has been unregistered, or whose handler is empty, is ignored.
  if (found == scriptHandlers.end() || !found->second) return;
  cocos2d::CCScriptEngineProtocol* engine = cocos2d::CCScriptEngineHolder::installedEngine();
  if (engine == nullptr || engine->getEngineKind() != cocos2d::kScriptTypeLua) return;
  // The event goes to the handler as its one argument; the dispatcher
  // releases it right after, which makes a kept script handle invalid.
  // Not autoreleased: the array lets go of the event before the dispatcher does.
  auto* arguments = new cocos2d::CCArray();
  arguments->initWithCapacity(1);
  arguments->addObject(event);
  // The id is read before the call and the iterator is not used afterwards, so the script may
  // unregister this event type from inside its handler.
  engine->dispatchEventWithArgs(found->second.id(), arguments);
  arguments->release();
}

}  // namespace dragonBones
