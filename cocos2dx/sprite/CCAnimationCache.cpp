/*
 * Keeps animations by name in one shared cache and fills it from property lists of format 1 or 2.
 * Loading a list first loads the sprite sheets it names, because the parsers then look up each
 * sprite frame by name in the sprite frame cache. While parsing, faults are only collected; once
 * the whole list is read they are logged in summary lines, so one bad list does not flood the log.
 * An animation or frame that cannot be used is skipped and the rest of the list still loads.
 */
#include "cocos2dx/sprite/CCAnimationCache.h"

#include <cstring>
#include <string>
#include <vector>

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

// Holds the one reference to the cache that new gave. It is null before the first use and again
// after a purge.
CCAnimationCache* s_sharedAnimationCache = nullptr;

// The result is null both for a missing key and for a value of another type; callers that must
// tell these apart have to look at the object themselves.
CCDictionary* dictionaryAt(CCDictionary* dictionary, const char* key) {
  return dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string(key)));
}

CCArray* arrayAt(CCDictionary* dictionary, const char* key) {
  return dynamic_cast<CCArray*>(dictionary->objectForKey(std::string(key)));
}

// Callers use the result without a null check: they count on a missing key giving an empty string,
// which reads as 0 or false.
const CCString* valueAt(CCDictionary* dictionary, const char* key) { return dictionary->valueForKey(std::string(key)); }

// Says what a list holds, once per cause and file (a game that reads a list
// at every level hears of each once), or, for a dictionary without a file,
// once per place in the scripts.
void reportListFault(const char* cause, const char* plist, const std::string& what) {
  const std::string words = "CCAnimationCache: " + (plist != nullptr ? ccQuoted(plist) : std::string("(dictionary)")) +
                            ": " + what + (plist != nullptr ? " (said once per file)" : "");
  // For a file, the short cause decides whether the line was said before, so a reload with other
  // counts stays silent. For a dictionary the full words decide, together with the place in the
  // script.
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

// The frame is returned autoreleased; the array it is added to keeps it alive.
CCAnimationFrame* newAnimationFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo) {
  CCAnimationFrame* frame = new CCAnimationFrame();
  frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
  frame->autorelease();
  return frame;
}

// The keys each format reads, of an animation and of a frame.
const std::vector<const char*> kKeysOfFormat1 = {"frames", "delay"};
// These lists have to match what the parsers read. A key that parseVersion2 starts to read must be
// added here too, or noteKeys reports it as not read. They also supply the suggestions and the
// list of known keys in the log line.
const std::vector<const char*> kKeysOfFormat2 = {"frames", "delayPerUnit", "loops", "restoreOriginalFrame"};
const std::vector<const char*> kKeysOfFrame = {"spriteframe", "delayUnits", "notification"};

// Compares the text exactly, letter case included, so "Delay" does not match "delay".
bool isOneOf(const char* key, const std::vector<const char*>& keys) {
  for (const char* known : keys)
    if (std::strcmp(key, known) == 0) return true;
  return false;
}

}  // namespace

// A key of an animation or of a frame that its format does not read: the
// first animation that has it, and how many more do.
struct CCAnimationCache::UnknownKey {
  std::string key;
  // Keeps the same word apart when it is found both on an animation and on a frame, since the two
  // are checked against different key lists.
  bool ofFrame;
  std::string animation;
  // The animation that was counted last, so that further frames of it with the same key do not
  // raise the count.
  std::string lastAnimation;
  // Leaves out the first animation: a key found in three animations gives 2.
  unsigned int more;
};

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
  std::vector<UnknownKey> unknownKeys;

  // Notes each key of the entry (an animation's or a frame's) that is not
  // among the keys read.
  void noteKeys(CCDictionary* entry, const char* animation, const std::vector<const char*>& read, bool ofFrame) {
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(entry, element) {
      const char* key = element->getStrKey();
      // An element without a string key is passed over.
      if (key == nullptr || isOneOf(key, read)) continue;
      bool noted = false;
      for (UnknownKey& unknown : unknownKeys) {
        // Suppose two frames of "walk" and one of "run" have the key "delayUnit". The first adds
        // an entry with more at 0, the second changes nothing as "walk" was counted last, and the
        // third raises more to 1. This works because the parsers finish one animation before they
        // start the next.
        if (unknown.ofFrame != ofFrame || unknown.key != key) continue;
        // A frame's key is counted once per animation.
        if (unknown.lastAnimation != animation) {
          unknown.lastAnimation = animation;
          ++unknown.more;
        }
        noted = true;
        break;
      }
      if (!noted) unknownKeys.push_back({key, ofFrame, animation, animation, 0});
    }
  }

  // A missing "frames" returns null without a note, while a value of another type is noted and
  // returns null. Callers skip the animation in both cases.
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
    // Registered each time a cache is created, so one made after a purge is registered as well.
    ccRegisterSharedPurge(purgeSharedAnimationCache);
  }
  return s_sharedAnimationCache;
}

// The pointer is cleared along with the release, so the next call to sharedAnimationCache builds
// an empty cache.
void CCAnimationCache::purgeSharedAnimationCache() { CC_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

CCAnimationCache::~CCAnimationCache() { CC_SAFE_RELEASE(m_pAnimations); }

// Calling it again drops the animations held so far. The new dictionary is not autoreleased: its
// first reference is the cache's own, given back in the destructor.
bool CCAnimationCache::init() {
  CC_SAFE_RELEASE(m_pAnimations);
  m_pAnimations = new CCDictionary();
  return true;
}

// The dictionary retains the animation, so the caller may release its own reference afterwards. An
// animation already stored under the name is replaced.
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

// The returned animation still belongs to the cache; a caller that needs it beyond its removal or
// a purge must retain it.
CCAnimation* CCAnimationCache::animationByName(const char* name) {
  if (name == nullptr) return nullptr;
  return static_cast<CCAnimation*>(m_pAnimations->objectForKey(std::string(name)));
}

// Looks the name up and, when it is absent, logs that once per name, whichever script line asks:
// the name takes the place of the file in the record. A null name returns null without a line.
CCAnimation* CCAnimationCache::animationByNameOrSay(const char* name) {
  CCAnimation* animation = animationByName(name);
  if (animation != nullptr || name == nullptr) return animation;
  const std::string near = ccKeyInOtherCase(m_pAnimations, name);
  // An animation added later may bring the near name: its line is another.
  if (!ccFirstMistakeOfFile(name, "CCAnimationCache no animation " + near)) return nullptr;
  const std::string words = "CCAnimationCache: no animation named " + ccQuoted(name);
  ccSayMistake(near.empty() ? words + "; animations come with addAnimationsWithFile or addAnimation"
                            : words + "; the cache has " + ccQuoted(near) +
                                  ", which differs from it only in letter case: animation names are matched exactly");
  return nullptr;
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
  // The name as the game gave it is passed on, not the resolved path, so the log lines show the
  // name that the script used.
  addAnimationsWithDictionary(dictionary, plist);
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist) {
  if (dictionary == nullptr) return;
  CCDictionary* animations = dictionaryAt(dictionary, "animations");
  if (animations == nullptr) {
    reportListFault("animations", plist, "no \"animations\" dictionary");
    return;
  }

  // A list without "properties" counts as format 1. One that has "properties" but no "format"
  // reads as 0 and ends in the default branch below.
  int version = 1;
  if (CCDictionary* properties = dictionaryAt(dictionary, "properties")) {
    version = valueAt(properties, "format")->intValue();
    CCObject* object = nullptr;
    // The sheets have to be loaded before the parsers run, or the frames they name would be
    // missing from the frame cache.
    CCARRAY_FOREACH(arrayAt(properties, "spritesheets"), object) {
      CCString* sheet = dynamic_cast<CCString*>(object);
      if (sheet == nullptr) {
        reportListFault("sheet name", plist, "a sprite sheet name that is not a string is skipped");
        continue;
      }
      CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
      // With a list file, a sheet's name is resolved relative to that file; a dictionary from a
      // script has no such place, so the name is used as it stands.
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
    // Neither parser runs here, so the faults stay empty and this is the only line about the
    // format.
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
  // Said only after parsing, when each entry's count of further animations is final.
  for (const UnknownKey& unknown : faults.unknownKeys) sayUnknownKey(unknown, version, plist);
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

// A misspelt key reads as missing, which is 0: a "delayPerUnits" makes an
// animation that lasts no time.
void CCAnimationCache::sayUnknownKey(const UnknownKey& unknown, int version, const char* plist) {
  // The version is 1 or 2 whenever an entry exists, since other formats are not parsed and collect
  // no keys.
  const std::vector<const char*>& read = unknown.ofFrame ? kKeysOfFrame
                                         : version == 1  ? kKeysOfFormat1
                                                         : kKeysOfFormat2;
  // For a file the words are built only if the line is really logged. For a dictionary they are
  // themselves the cause, so they are built on each call.
  const auto words = [&] {
    const std::string where = (unknown.ofFrame ? "a frame of animation " : "animation ") + ccQuoted(unknown.animation);
    std::string words = "CCAnimationCache: " + (plist != nullptr ? ccQuoted(plist) : std::string("(dictionary)")) +
                        ": " + where + " has the key " + ccQuoted(unknown.key) + ", which is not read";
    // "delayPerUnits" is one letter away from "delayPerUnit", so that name is suggested. "loops"
    // in a format 1 list is near none of its keys, so the line says instead that format 2 reads
    // it.
    const std::string meant = ccNameMeant(unknown.key, {read.begin(), read.end()});
    const std::vector<const char*>& other = version == 1 ? kKeysOfFormat2 : kKeysOfFormat1;
    if (!meant.empty())
      words += " (did you mean \"" + meant + "\"?)";
    else if (!unknown.ofFrame && isOneOf(unknown.key.c_str(), other))
      words += " (an animation of format " + std::string(version == 1 ? "2" : "1") +
               " reads it; the list is of format " + std::to_string(version) + ")";
    words += std::string(": ") + (unknown.ofFrame ? "a frame" : "an animation of format " + std::to_string(version)) +
             " reads " + ccListed({read.begin(), read.end()}) + ", and a key it lacks reads as 0";
    if (unknown.more > 0)
      words += "; " + std::to_string(unknown.more) + " more " +
               (unknown.more == 1 ? "animation has" : "animations have") + " it";
    return words;
  };
  if (plist == nullptr)
    ccSayOnceOfSource("", words());
  else
    ccSayOnceOfFile(plist, std::string("unknown key ") + (unknown.ofFrame ? "of a frame " : "") + unknown.key, words);
}

// Format 1 lists plain sprite frame names, each shown for one unit, and "delay" is the seconds per
// unit: three names with a delay of 0.2 last 0.6 seconds.
void CCAnimationCache::parseVersion1(CCDictionary* animations, ListFaults& faults) {
  CCSpriteFrameCache* spriteFrames = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(animations, element) {
    CCDictionary* entry = animationEntry(element);
    if (entry == nullptr) continue;
    // Done before the frames are fetched, so that a misspelt "frames" is still reported: framesOf
    // itself is silent when the key is missing.
    faults.noteKeys(entry, element->getStrKey(), kKeysOfFormat1, false);
    CCArray* names = faults.framesOf(entry, element->getStrKey());
    if (names == nullptr) continue;
    const float delay = valueAt(entry, "delay")->floatValue();

    CCArray* frames = CCArray::createWithCapacity(names->count() > 0 ? names->count() : 1);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(names, object) {
      CCString* name = dynamic_cast<CCString*>(object);
      // An entry that is not a string is skipped and does not enter the fault counts.
      if (name == nullptr) continue;
      CCSpriteFrame* spriteFrame = spriteFrames->spriteFrameByName(name->getCString());
      if (spriteFrame != nullptr)
        frames->addObject(newAnimationFrame(spriteFrame, 1.0f, nullptr));
      else
        faults.add(name->getCString(), element->getStrKey());
    }
    // With no usable frame nothing is stored, so an animation cached earlier under this name
    // stays. Format 2 stores the animation even when its frame array is empty.
    if (frames->count() == 0) continue;
    addAnimation(CCAnimation::create(frames, delay, 1), element->getStrKey());
  }
}

// In format 2 each frame is a dictionary with its own length: "delayUnits" of 2 at a
// "delayPerUnit" of 0.1 shows the frame for 0.2 seconds.
void CCAnimationCache::parseVersion2(CCDictionary* animations, ListFaults& faults) {
  CCSpriteFrameCache* spriteFrames = CCSpriteFrameCache::sharedSpriteFrameCache();
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(animations, element) {
    CCDictionary* entry = animationEntry(element);
    if (entry == nullptr) continue;
    faults.noteKeys(entry, element->getStrKey(), kKeysOfFormat2, false);
    const CCString* loops = valueAt(entry, "loops");
    const bool restoreOriginalFrame = valueAt(entry, "restoreOriginalFrame")->boolValue();
    CCArray* frameEntries = faults.framesOf(entry, element->getStrKey());
    if (frameEntries == nullptr) continue;

    CCArray* frames = CCArray::createWithCapacity(frameEntries->count() > 0 ? frameEntries->count() : 1);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(frameEntries, object) {
      CCDictionary* frameEntry = dynamic_cast<CCDictionary*>(object);
      if (frameEntry == nullptr) continue;
      // The keys are noted before the sprite frame is looked up, so a frame that is left out still
      // has its unread keys reported.
      faults.noteKeys(frameEntry, element->getStrKey(), kKeysOfFrame, true);
      const char* name = valueAt(frameEntry, "spriteframe")->getCString();
      CCSpriteFrame* spriteFrame = spriteFrames->spriteFrameByName(name);
      if (spriteFrame == nullptr) {
        faults.add(name, element->getStrKey());
        continue;
      }
      // A missing "notification", or one that is no dictionary, gives the frame null user info.
      frames->addObject(newAnimationFrame(spriteFrame, valueAt(frameEntry, "delayUnits")->floatValue(),
                                          dictionaryAt(frameEntry, "notification")));
    }

    const float delayPerUnit = valueAt(entry, "delayPerUnit")->floatValue();
    CCAnimation* animation = new CCAnimation();
    // The text's length tells a missing "loops" from a written 0: a missing one becomes 1, while
    // "0" is passed on as 0.
    animation->initWithAnimationFrames(frames, delayPerUnit,
                                       loops->length() > 0 ? static_cast<unsigned int>(loops->intValue()) : 1u);
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    addAnimation(animation, element->getStrKey());
    // Gives up the reference from new; the cache's dictionary holds its own by now.
    animation->release();
  }
}

}  // namespace cocos2d
