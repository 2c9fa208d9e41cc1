#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCAnimation;
class CCDictionary;

// The process-wide store of animations by name. Reads animation property
// lists of formats 1 and 2, loading the sprite sheets they list into the
// sprite frame cache first. Main thread only.
class CCAnimationCache : public CCObject {
 public:
  static CCAnimationCache* sharedAnimationCache();
  // The next sharedAnimationCache makes a fresh cache.
  static void purgeSharedAnimationCache();

  CCAnimationCache() = default;
  ~CCAnimationCache() override;
  bool init();

  // Replaces any animation stored under the name.
  void addAnimation(CCAnimation* animation, const char* name);
  void removeAnimationByName(const char* name);
  // Null when no animation has the name.
  CCAnimation* animationByName(const char* name);
  // The same, for a script: a name no animation has is said once per name,
  // with the one that differs from it only in letter case where there is one.
  CCAnimation* animationByNameOrSay(const char* name);

  // Nothing is added (logged) when the file cannot be read as a dictionary.
  void addAnimationsWithFile(const char* plist);
  // Sprite sheets listed under "properties" are read relative to plist when
  // it is given. Frames missing from the sprite frame cache are left out, and
  // so is an animation whose "frames" is no array (a log line for each, once
  // per file); a format 1 animation left without frames is not added.
  void addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist = nullptr);

 private:
  struct ListFaults;
  struct UnknownKey;
  static void sayUnknownKey(const UnknownKey& unknown, int version, const char* plist);
  void parseVersion1(CCDictionary* animations, ListFaults& faults);
  void parseVersion2(CCDictionary* animations, ListFaults& faults);

  CCDictionary* m_pAnimations = nullptr;
};

}  // namespace cocos2d
