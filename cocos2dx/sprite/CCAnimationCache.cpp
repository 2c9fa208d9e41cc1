#include "cocos2dx/sprite/CCAnimationCache.h"

#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/PlistValues.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"

namespace cocos2d {

namespace {

CCAnimationCache* s_sharedAnimationCache = nullptr;

CCDictionary* dictionaryAt(CCDictionary* dictionary, const char* key) {
  return dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string(key)));
}

CCArray* arrayAt(CCDictionary* dictionary, const char* key) {
  return dynamic_cast<CCArray*>(dictionary->objectForKey(std::string(key)));
}

const CCString* valueAt(CCDictionary* dictionary, const char* key) { return dictionary->valueForKey(std::string(key)); }

// Says what a list holds, once per cause and file (a game that reads a list
// at every level hears of each once), or, for a dictionary without a file,
// once per place in the scripts.
void reportListFault(const char* cause, const char* plist, const std::string& what) {
  const std::string words = "CCAnimationCache: " + (plist != nullptr ? ccQuoted(plist) : std::string("(dictionary)")) +
                            ": " + what + (plist != nullptr ? " (said once per file)" : "");
  if (plist == nullptr)
    ccSayOnceOfSource("", words);
  else
    ccSayOnceOfFile(plist, std::string("CCAnimationCache ") + cause, [&] { return words; });
}

// The animation dictionary of an entry, or null (said once per place in the
// scripts) when the entry is of another type.
CCDictionary* animationEntry(CCDictionaryElement* element) {
  CCDictionary* entry = dynamic_cast<CCDictionary*>(element->getObject());
  if (entry == nullptr)
    ccSayOnceOfSource(
        "", "CCAnimationCache: animation " + ccQuoted(element->getStrKey()) + " is not a dictionary; skipped");
  return entry;
}

CCAnimationFrame* newAnimationFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo) {
  CCAnimationFrame* frame = new CCAnimationFrame();
  frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
  frame->autorelease();
  return frame;
}

}  // namespace

// What a list holds that the cache cannot use: frames whose sprite frame the
// frame cache does not hold, and animations whose "frames" is no array.
struct CCAnimationCache::ListFaults {
  ccFaultCount unknownFrames{"frame"};
  ccFaultCount framesNotArrays{"animation"};

  void add(const char* frame, const char* animation) {
    unknownFrames.addWith([&] { return ccQuoted(frame) + " in animation " + ccQuoted(animation); });
  }

  // The animation's frames; null, noted when "frames" holds something else,
  // when it has none.
  CCArray* framesOf(CCDictionary* entry, const char* animation) {
    CCObject* frames = entry->objectForKey(std::string("frames"));
    if (frames == nullptr || dynamic_cast<CCArray*>(frames) != nullptr) return static_cast<CCArray*>(frames);
    framesNotArrays.addWith([&] { return ccQuoted(animation) + ", whose \"frames\" is " + ccPlistKindOf(frames); });
    return nullptr;
  }
};

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
  if (s_sharedAnimationCache == nullptr) {
    s_sharedAnimationCache = new CCAnimationCache();
    s_sharedAnimationCache->init();
    ccRegisterSharedPurge(purgeSharedAnimationCache);
  }
  return s_sharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache() { CC_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

CCAnimationCache::~CCAnimationCache() { CC_SAFE_RELEASE(m_pAnimations); }

bool CCAnimationCache::init() {
  CC_SAFE_RELEASE(m_pAnimations);
  m_pAnimations = new CCDictionary();
  return true;
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name) {
  if (animation == nullptr || name == nullptr) {
    ccSayOnceHere("CCAnimationCache: addAnimation needs an animation and a name; nothing is added");
    return;
  }
  m_pAnimations->setObject(animation, std::string(name));
}

void CCAnimationCache::removeAnimationByName(const char* name) {
  if (name == nullptr) return;
  m_pAnimations->removeObjectForKey(std::string(name));
}

CCAnimation* CCAnimationCache::animationByName(const char* name) {
  if (name == nullptr) return nullptr;
  return static_cast<CCAnimation*>(m_pAnimations->objectForKey(std::string(name)));
}

void CCAnimationCache::addAnimationsWithFile(const char* plist) {
  if (plist == nullptr || plist[0] == '\0') {
    ccSayOnceHere("CCAnimationCache: addAnimationsWithFile needs a file name; nothing is added");
    return;
  }
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
  // The list's reader said why it gave no dictionary, once per file.
  CCDictionary* dictionary = CCDictionary::createWithContentsOfFile(path.c_str());
  if (dictionary == nullptr) return;
  addAnimationsWithDictionary(dictionary, plist);
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist) {
  if (dictionary == nullptr) return;
  CCDictionary* animations = dictionaryAt(dictionary, "animations");
  if (animations == nullptr) {
    reportListFault("animations", plist, "no \"animations\" dictionary");
    return;
  }

  int version = 1;
  if (CCDictionary* properties = dictionaryAt(dictionary, "properties")) {
    version = valueAt(properties, "format")->intValue();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(arrayAt(properties, "spritesheets"), object) {
      CCString* sheet = dynamic_cast<CCString*>(object);
      if (sheet == nullptr) {
        reportListFault("sheet name", plist, "a sprite sheet name that is not a string is skipped");
        continue;
      }
      CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
      if (plist != nullptr) {
        frames->addSpriteFramesWithFile(
            CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(sheet->getCString(), plist));
      } else {
        frames->addSpriteFramesWithFile(sheet->getCString());
      }
    }
  }

  ListFaults faults;
  switch (version) {
    case 1:
      parseVersion1(animations, faults);
      break;
    case 2:
      parseVersion2(animations, faults);
      break;
    default:
      reportListFault("format", plist, "unsupported animation format " + std::to_string(version));
      break;
  }
  if (faults.framesNotArrays.count > 0) {
    const unsigned int count = faults.framesNotArrays.count;
    const bool one = count == 1;
    reportListFault("shape", plist,
                    std::to_string(count) + (one ? " animation has" : " animations have") + " \"frames\" that " +
                        (one ? "is" : "are") + " not an array, and " + (one ? "is" : "are") +
                        " left out (the first: " + faults.framesNotArrays.first + ")");
  }
  if (faults.unknownFrames.count > 0) {
    const unsigned int count = faults.unknownFrames.count;
    const bool one = count == 1;
    reportListFault("frames", plist,
                    std::to_string(count) + (one ? " frame names" : " frames name") +
                        " a sprite frame the frame cache does not hold, and " + (one ? "is" : "are") + " left out of " +
                        (one ? "its" : "their") + " animation (the first: " + faults.unknownFrames.first +
                        "); load the sprite sheet first, or name it under \"spritesheets\"");
  }
}

void CCAnimationCache::parseVersion1(CCDictionary* animations, ListFaults& faults) {
  CCSpriteFrameCache* spriteFrames = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(animations, element) {
    CCDictionary* entry = animationEntry(element);
    if (entry == nullptr) continue;
    CCArray* names = faults.framesOf(entry, element->getStrKey());
    if (names == nullptr) continue;
    const float delay = valueAt(entry, "delay")->floatValue();

    CCArray* frames = CCArray::createWithCapacity(names->count() > 0 ? names->count() : 1);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(names, object) {
      CCString* name = dynamic_cast<CCString*>(object);
      if (name == nullptr) continue;
      CCSpriteFrame* spriteFrame = spriteFrames->spriteFrameByName(name->getCString());
      if (spriteFrame != nullptr)
        frames->addObject(newAnimationFrame(spriteFrame, 1.0f, nullptr));
      else
        faults.add(name->getCString(), element->getStrKey());
    }
    if (frames->count() == 0) continue;
    addAnimation(CCAnimation::create(frames, delay, 1), element->getStrKey());
  }
}

void CCAnimationCache::parseVersion2(CCDictionary* animations, ListFaults& faults) {
  CCSpriteFrameCache* spriteFrames = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(animations, element) {
    CCDictionary* entry = animationEntry(element);
    if (entry == nullptr) continue;
    const CCString* loops = valueAt(entry, "loops");
    const bool restoreOriginalFrame = valueAt(entry, "restoreOriginalFrame")->boolValue();
    CCArray* frameEntries = faults.framesOf(entry, element->getStrKey());
    if (frameEntries == nullptr) continue;

    CCArray* frames = CCArray::createWithCapacity(frameEntries->count() > 0 ? frameEntries->count() : 1);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(frameEntries, object) {
      CCDictionary* frameEntry = dynamic_cast<CCDictionary*>(object);
      if (frameEntry == nullptr) continue;
      const char* name = valueAt(frameEntry, "spriteframe")->getCString();
      CCSpriteFrame* spriteFrame = spriteFrames->spriteFrameByName(name);
      if (spriteFrame == nullptr) {
        faults.add(name, element->getStrKey());
        continue;
      }
      frames->addObject(newAnimationFrame(spriteFrame, valueAt(frameEntry, "delayUnits")->floatValue(),
                                          dictionaryAt(frameEntry, "notification")));
    }

    const float delayPerUnit = valueAt(entry, "delayPerUnit")->floatValue();
    CCAnimation* animation = new CCAnimation();
    animation->initWithAnimationFrames(frames, delayPerUnit,
                                       loops->length() > 0 ? static_cast<unsigned int>(loops->intValue()) : 1u);
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    addAnimation(animation, element->getStrKey());
    animation->release();
  }
}

}  // namespace cocos2d
