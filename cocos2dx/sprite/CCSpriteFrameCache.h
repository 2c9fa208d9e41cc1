#pragma once

#include <string>
#include <unordered_set>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

// The process-wide store of sprite frames by name. Loads sprite sheets from
// property lists (formats 0 to 3, all values in pixels), keeps name aliases
// (format 3), and reads each sheet once until it is removed again. The first
// frame loaded under a name keeps it; only addSpriteFrame replaces one.
// Main thread only.
class CCSpriteFrameCache : public CCObject {
 public:
  static CCSpriteFrameCache* sharedSpriteFrameCache();
  // The next sharedSpriteFrameCache makes a fresh cache.
  static void purgeSharedSpriteFrameCache();

  CCSpriteFrameCache() = default;
  ~CCSpriteFrameCache() override;
  bool init();

  // The texture is the sheet's "textureFileName" next to the property list,
  // else the property list's name with ".png" for its extension. A sheet
  // whose texture or file cannot be read adds nothing and is not marked loaded.
  void addSpriteFramesWithFile(const char* plist);
  void addSpriteFramesWithFile(const char* plist, CCTexture2D* texture);
  // Nothing happens when the texture file cannot be loaded.
  void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
  // Frames of an already parsed sheet; names already cached are skipped.
  void addSpriteFramesFromDictionary(CCDictionary* dictionary, CCTexture2D* texture);
  // Stores (or replaces) the frame under the name.
  void addSpriteFrame(CCSpriteFrame* frame, const char* name);

  // Null when neither a frame nor an alias has the name.
  CCSpriteFrame* spriteFrameByName(const char* name);
  // A game's own look-up (a script's spriteFrameByName): the same, and a name
  // the cache does not know is said once, naming it. The engine's look-ups
  // use spriteFrameByName and say what a missing frame means to them.
  CCSpriteFrame* spriteFrameByNameOrSay(const char* name);
  // The line of who (a class) that found no frame of the name, once per name
  // in a run: "<who>: no sprite frame named "<name>"" and, where the cache
  // has the name in another letter case, that frame, or else the hint.
  void sayNoFrameNamed(const char* who, const char* name, const char* hint = "");

  void removeSpriteFrames();
  // Drops the frames only the cache holds; when any went, every sheet may be
  // loaded again.
  void removeUnusedSpriteFrames();
  // Removes the frame (and the alias, when the name is one); every sheet may
  // be loaded again since a frame's sheet is not recorded.
  void removeSpriteFrameByName(const char* name);
  void removeSpriteFramesFromFile(const char* plist);
  void removeSpriteFramesFromTexture(CCTexture2D* texture);
  void removeSpriteFramesInDictionary(CCDictionary* dictionary);

 private:
  // The sheet's dictionary, owned by the caller; null (logged) when unreadable.
  static CCDictionary* readSheet(const char* plist);
  // Logs, naming the file when there is one, a sheet that adds no frames.
  void addSheetFrames(CCDictionary* dictionary, CCTexture2D* texture, const char* plist);

  CCDictionary* m_pSpriteFrames = nullptr;
  CCDictionary* m_pSpriteFramesAliases = nullptr;
  std::unordered_set<std::string> m_loadedFileNames;
};

}  // namespace cocos2d
