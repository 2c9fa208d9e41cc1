// Armature data JSON, decoded into the data manager; every armature it
// registers is built, plays each of its first movements for a few frames
// and draws in a headless engine, alone and in a batch node; then everything
// is unloaded again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "tests/support/HeadlessGL.h"

using namespace cocostudio;

namespace {

// LLVMFuzzerTestOneInput copies the registered names out of the data manager and hands up to four
// of them to play, which steps each armature by hand with update and visit instead of a director
// loop. The autorelease pool is pushed before the first armature is made and popped before the
// data manager is purged, so the pool lets go of the armatures while their data is still
// registered.
void play(const std::string& name) {
  CCArmature* armature = CCArmature::create(name.c_str());
  if (armature == nullptr) return;
  CCArmatureAnimation* animation = armature->getAnimation();
  const int movements = animation->getMovementCount();
  for (int i = 0; i < movements && i < 4; ++i) {
    animation->playWithIndex(i, i % 2 == 0 ? 0 : -1);
    // The steps add up to about 2.78 seconds, and the jump of 2.0 can carry a short movement past
    // its end in one update.
    for (float dt : {1.0f / 60, 0.25f, 1.0f / 60, 2.0f, 0.5f}) {
      armature->update(dt);
      armature->visit();
    }
    animation->gotoAndPlay(i);
  }
  // The indexes are fixed, so an armature with fewer than two movements is asked for one it lacks.
  animation->playMovementIndexes({0, 1, 0}, 2, true);
  for (int frame = 0; frame < 3; ++frame) armature->update(0.1f);
  armature->visit();

  CCBatchNode* batch = CCBatchNode::create();
  batch->addChild(armature);
  armature->setPosition(5, 7);
  for (int frame = 0; frame < 2; ++frame) {
    armature->update(1.0f / 60);
    batch->visit();
  }
  // play holds no reference of its own; the caller's pool keeps the armature usable once the batch
  // lets go.
  batch->removeAllChildren();
  armature->update(1.0f / 60);
  armature->visit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessGL* gl = new HeadlessGL(32, 32);
  DecodeContext context;
  context.filename = "fuzz/armature.json";
  context.baseFilePath = "fuzz/";
  CCDataReaderHelper::addDataFromJsonCache(reinterpret_cast<const char*>(data), size, &context);

  if (gl->ok()) {
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->push();
    std::vector<std::string> names;
    cocos2d::CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(CCArmatureDataManager::sharedArmatureDataManager()->getArmatureDatas(), element) {
      names.push_back(element->getStrKey());
    }
    for (size_t i = 0; i < names.size() && i < 4; ++i) play(names[i]);
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  CCArmatureDataManager::purge();
  return 0;
}
