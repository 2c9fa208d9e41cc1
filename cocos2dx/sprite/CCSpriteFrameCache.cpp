/*
 * Turns sprite sheet dictionaries into named CCSpriteFrames and finds them again by name or alias.
 * The file loaders read the sheet, settle its texture and hand both to addSheetFrames, which fills
 * the frame and alias dictionaries; the set of loaded file names then makes a repeated load return
 * early. Removals that may leave a sheet incomplete therefore often clear names from that set too.
 * Frames are matched by name across sheets: a sheet never replaces a frame already present.
 */
#include "cocos2dx/sprite/CCSpriteFrameCache.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/PlistValues.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Null before the first use and again after a purge.
CCSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Null both for a missing key and for a value of another type, so callers test one result for
// both.
CCDictionary* dictionaryAt(CCDictionary* dictionary, const char* key) {
  return dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string(key)));
}

// Relies on valueForKey giving a string object for a missing key as well, as do the two readers
// below; an absent field then reads as the empty string does.
float floatAt(CCDictionary* dictionary, const char* key) {
  return dictionary->valueForKey(std::string(key))->floatValue();
}

const char* textAt(CCDictionary* dictionary, const char* key) {
  return dictionary->valueForKey(std::string(key))->getCString();
}

bool boolAt(CCDictionary* dictionary, const char* key) {
  return dictionary->valueForKey(std::string(key))->boolValue();
}

// The sheet's format version: 0 without metadata; one that is not a number
// reads as the number it begins with, or as 0 (logged).
int sheetFormat(CCDictionary* sheet, const std::string& name, const std::string& source) {
  CCDictionary* metadata = dictionaryAt(sheet, "metadata");
  if (metadata == nullptr) return 0;
  PlistNumbers numbers(metadata);
  const int format = numbers.integer("format");
  if (!numbers.notNumbers().empty())
    ccSayOnceOfSource(
        source,
        ccFormat("CCSpriteFrameCache: %s has a \"format\" of %s, which is not a number, and is read as of format %d",
                 name.c_str(), numbers.shown("format").c_str(), format));
  return format;
}

// The key holding a frame's rectangle text in a format; none in format 0.
const char* rectangleKey(int format) {
  if (format == 0) return nullptr;
  return format == 3 ? "textureRect" : "frame";
}

// Picks singular or plural for the summary lines of addSheetFrames.
const char* framesWord(const ccFaultCount& fault) { return fault.count == 1 ? "frame" : "frames"; }

std::string rectText(const CCRect& rect) {
  char text[96];
  std::snprintf(text, sizeof text, "%g x %g at (%g, %g)", rect.size.width, rect.size.height, rect.origin.x,
                rect.origin.y);
  return text;
}

// One frame as its sheet describes it, in the sheet's pixels. The rect's size is that of the
// upright sprite: for a rotated frame the image holds it with width and height exchanged, which
// liesInside allows for.
struct FrameGeometry {
  CCRect rect;
  bool rotated = false;
  CCPoint offset;
  CCSize originalSize;
};

// The caller has already turned away formats outside 0 to 3, so the default case is format 3. Text
// that does not parse is not refused here; addSheetFrames checks and reports the rectangle's text
// itself.
FrameGeometry readFrame(CCDictionary* entry, int format) {
  FrameGeometry frame;
  switch (format) {
    // Format 0 has a separate number for each field and no rotation.
    case 0:
      frame.rect = CCRect(floatAt(entry, "x"), floatAt(entry, "y"), floatAt(entry, "width"), floatAt(entry, "height"));
      frame.offset = CCPoint(floatAt(entry, "offsetX"), floatAt(entry, "offsetY"));
      // Integers as written; the sign is dropped (in float, so INT_MIN stays defined).
      frame.originalSize = CCSize(std::fabs(float(entry->valueForKey(std::string("originalWidth"))->intValue())),
                                  std::fabs(float(entry->valueForKey(std::string("originalHeight"))->intValue())));
      break;
    // Formats 1 and 2 share their keys; a "rotated" entry counts in format 2 alone.
    case 1:
    case 2:
      frame.rect = CCRectFromString(textAt(entry, "frame"));
      frame.rotated = format == 2 && boolAt(entry, "rotated");
      frame.offset = CCPointFromString(textAt(entry, "offset"));
      frame.originalSize = CCSizeFromString(textAt(entry, "sourceSize"));
      break;
    // The position comes from textureRect but the size from spriteSize: a textureRect of
    // {{2,4},{50,60}} with a spriteSize of {30,40} gives 30 x 40 at (2, 4).
    default: {
      CCSize spriteSize = CCSizeFromString(textAt(entry, "spriteSize"));
      CCRect textureRect = CCRectFromString(textAt(entry, "textureRect"));
      frame.rect = CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
      frame.rotated = boolAt(entry, "textureRotated");
      frame.offset = CCPointFromString(textAt(entry, "spriteOffset"));
      frame.originalSize = CCSizeFromString(textAt(entry, "spriteSourceSize"));
      break;
    }
  }
  return frame;
}

// Whether the pixels a frame covers in its image, turned or not, lie inside it.
bool liesInside(const FrameGeometry& frame, const CCSize& image) {
  // A rotated frame of 30 x 40 at (10, 20) covers 40 x 30 pixels. In an image 48 wide it reaches
  // 50 and is outside, though upright it would end at 40 and fit. Touching the far edge exactly
  // still counts as inside.
  const float wide = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
  const float high = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
  return frame.rect.origin.x >= 0 && frame.rect.origin.y >= 0 && frame.rect.origin.x + wide <= image.width &&
         frame.rect.origin.y + high <= image.height;
}

// The default texture of a sheet: its name with ".png" for the extension. A
// dot in a folder name is not an extension; a name without one gains ".png".
std::string defaultTexturePath(const std::string& plist) {
  size_t slash = plist.find_last_of('/');
  size_t dot = plist.find_last_of('.');
  // For "ui.v2/sheet" the last dot comes before the slash, so the result is "ui.v2/sheet.png";
  // "ui/sheet.plist" becomes "ui/sheet.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
  return plist.substr(0, dot) + ".png";
}

}  // namespace

// Created on first use, and created anew, empty, on the first call after a purge. Each new
// instance registers its purge and its memory trim again. The static pointer owns one reference,
// which the purge gives up, so do not hold the returned pointer across a purge without retaining
// it.
CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
  if (s_sharedSpriteFrameCache == nullptr) {
    s_sharedSpriteFrameCache = new CCSpriteFrameCache();
    s_sharedSpriteFrameCache->init();
    ccRegisterSharedPurge(purgeSharedSpriteFrameCache);
    // Frames are rebuilt from their files: a memory warning drops them all.
    ccRegisterCacheTrim(purgeSharedSpriteFrameCache, kCCTrimHolders);
  }
  return s_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() { CC_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache); }

// Releasing the dictionaries lets go of the cache's own references; a frame retained elsewhere
// lives on.
CCSpriteFrameCache::~CCSpriteFrameCache() {
  CC_SAFE_RELEASE(m_pSpriteFrames);
  CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

// Running it again drops what was cached. The loaded file names must go along with the frames, or
// their sheets would be taken for loaded and never refill the new dictionaries.
bool CCSpriteFrameCache::init() {
  CC_SAFE_RELEASE(m_pSpriteFrames);
  CC_SAFE_RELEASE(m_pSpriteFramesAliases);
  m_pSpriteFrames = new CCDictionary();
  m_pSpriteFramesAliases = new CCDictionary();
  m_loadedFileNames.clear();
  return true;
}

// The caller owns the dictionary and releases it after use; null when the file gave none.
CCDictionary* CCSpriteFrameCache::readSheet(const char* plist) {
  std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
  // The list's reader said why it gave no dictionary, once per file.
  return CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
}

// With no file name, nothing is recorded as loaded: a second call walks the dictionary again and
// skips the names already cached.
void CCSpriteFrameCache::addSpriteFramesFromDictionary(CCDictionary* dictionary, CCTexture2D* texture) {
  addSheetFrames(dictionary, texture, nullptr);
}

// The shared last step of every sheet load. A missing "frames" dictionary or an unsupported format
// ends it before anything is added; a faulty single frame is skipped or added as it reads, and the
// rest go on. The texture may be null, in which case the frames get none and are not checked
// against an image.
void CCSpriteFrameCache::addSheetFrames(CCDictionary* dictionary, CCTexture2D* texture, const char* plist) {
  if (dictionary == nullptr) return;
  // The sheet counts as loaded all the same: its file reads the same way again.
  const std::string source = plist != nullptr ? plist : "";
  const std::string sheet = plist != nullptr ? "the sprite sheet " + ccQuoted(plist) : "a sprite sheet";
  CCDictionary* frames = dictionaryAt(dictionary, "frames");
  if (frames == nullptr) {
    ccSayOnceOfSource(source,
                      ccFormat("CCSpriteFrameCache: %s has no \"frames\" dictionary; no frames added", sheet.c_str()));
    return;
  }
  const int format = sheetFormat(dictionary, sheet, source);
  if (format < 0 || format > 3) {
    ccSayOnceOfSource(
        source, ccFormat("CCSpriteFrameCache: %s is of format %d, which is not supported (0 to 3); no frames added",
                         sheet.c_str(), format));
    return;
  }

  const char* rectKey = rectangleKey(format);
  const CCSize image = texture != nullptr ? texture->getContentSizeInPixels() : CCSizeZero;
  // Counted over the whole sheet and reported after the loop, so a sheet with many such frames
  // gives one line for each kind and not one per frame.
  ccFaultCount notRectangles("frame"), outside("frame");
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(frames, element) {
    const std::string name = element->getStrKey();
    // The frame cached first stays, even if it came from another sheet. The entry is passed over
    // whole, so its aliases are not read either.
    if (m_pSpriteFrames->objectForKey(name) != nullptr) continue;
    auto* entry = dynamic_cast<CCDictionary*>(element->getObject());
    if (entry == nullptr) {
      ccSayOnceOfSource(source, ccFormat("CCSpriteFrameCache: %s: frame %s is not a dictionary; skipped", sheet.c_str(),
                                         ccQuoted(name).c_str()));
      continue;
    }
    const FrameGeometry geometry = readFrame(entry, format);
    // Format 0 has no rectangle text to check. In the others a bad text is only noted: the frame
    // is still made from the geometry already read.
    if (rectKey != nullptr) {
      CCObject* rect = entry->objectForKey(std::string(rectKey));
      auto* text = dynamic_cast<CCString*>(rect);
      if (text == nullptr || !ccIsRectText(text->m_sString)) {
        notRectangles.addWith([&] {
          const std::string shown = text != nullptr   ? "\"" + text->m_sString + "\""
                                    : rect == nullptr ? "missing"
                                                      : ccPlistKindOf(rect);
          return ccQuoted(name) + ": " + shown + ", read as " + rectText(geometry.rect);
        });
      }
    }
    if (texture != nullptr && !liesInside(geometry, image))
      outside.addWith(
          [&] { return ccQuoted(name) + ", " + rectText(geometry.rect) + (geometry.rotated ? ", turned" : ""); });

    // Aliases are read in format 3 alone. Each is stored as alias to frame name, not to the frame
    // itself, so spriteFrameByName needs a second lookup; items that are not strings are passed
    // over.
    if (format == 3) {
      if (auto* aliases = dynamic_cast<CCArray*>(entry->objectForKey(std::string("aliases")))) {
        CCObject* item = nullptr;
        CCARRAY_FOREACH(aliases, item) {
          auto* alias = dynamic_cast<CCString*>(item);
          if (alias == nullptr) continue;
          CCString* target = new CCString(name);
          m_pSpriteFramesAliases->setObject(target, alias->getCString());
          target->release();
        }
      }
    }

    // The geometry is in pixels, so this is the pixel init. Once the local reference is released
    // the dictionary holds the only one, which removeUnusedSpriteFrames depends on to recognise an
    // unused frame.
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(texture, geometry.rect, geometry.rotated, geometry.offset, geometry.originalSize);
    m_pSpriteFrames->setObject(frame, name);
    frame->release();
  }
  if (notRectangles.count > 0)
    ccSayOnceOfSource(
        source,
        ccFormat("CCSpriteFrameCache: %s: %u %s %s a %s that is not a rectangle {{x,y},{width,height}}, and %s cut as "
                 "it reads (the first: %s)",
                 sheet.c_str(), notRectangles.count, framesWord(notRectangles),
                 notRectangles.count == 1 ? "has" : "have", ccQuoted(rectKey).c_str(),
                 notRectangles.count == 1 ? "is" : "are", notRectangles.first.c_str()));
  if (outside.count > 0)
    ccSayOnceOfSource(
        source,
        ccFormat(
            "CCSpriteFrameCache: %s: %u %s %s outside the sheet's image of %g x %g pixels, and the part outside draws "
            "the image's edge (the first: %s)",
            sheet.c_str(), outside.count, framesWord(outside), outside.count == 1 ? "reaches" : "reach", image.width,
            image.height, outside.first.c_str()));
}

// Finds the texture from the sheet: the metadata's textureFileName, taken relative to the sheet,
// or else the sheet's own name with ".png".
void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist) {
  if (plist == nullptr) return;
  if (m_loadedFileNames.count(plist) != 0) return;
  CCDictionary* sheet = readSheet(plist);
  if (sheet == nullptr) return;

  std::string texturePath;
  if (CCDictionary* metadata = dictionaryAt(sheet, "metadata")) {
    texturePath = textAt(metadata, "textureFileName");
  }
  if (!texturePath.empty()) {
    texturePath = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(texturePath.c_str(), plist);
  } else {
    texturePath = defaultTexturePath(plist);
  }

  // The name is recorded only when a texture was found, so a call that failed for want of the
  // image can be repeated later and reads the sheet again.
  if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str())) {
    addSheetFrames(sheet, texture, plist);
    m_loadedFileNames.insert(plist);
  }
  // Without a texture the image's reader said why, once per file.
  sheet->release();
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, CCTexture2D* texture) {
  if (plist == nullptr) return;
  // Tested before the loaded names, so a null texture is reported even for a sheet that is already
  // loaded.
  if (texture == nullptr) {
    ccSayOnceHere("CCSpriteFrameCache: no texture is given for the sprite sheet %s; no frames are added",
                  ccQuoted(plist).c_str());
    return;
  }
  // Sheets are recorded by file name alone: loading the same one with a different texture adds
  // nothing.
  if (m_loadedFileNames.count(plist) != 0) return;
  CCDictionary* sheet = readSheet(plist);
  if (sheet == nullptr) return;
  addSheetFrames(sheet, texture, plist);
  m_loadedFileNames.insert(plist);
  sheet->release();
}

// The image is fetched before the loaded names are consulted, so the texture cache is asked for it
// even when the sheet turns out to be loaded already.
void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
  if (plist == nullptr || textureFileName == nullptr) return;
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
  if (texture == nullptr) return;
  addSpriteFramesWithFile(plist, texture);
}

// Unlike a sheet load, this does not check whether the name is already in use.
void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const char* name) {
  if (frame == nullptr || name == nullptr) return;
  m_pSpriteFrames->setObject(frame, std::string(name));
}

// A frame's own name goes before an alias of the same spelling. An alias leads to whatever frame
// now has the target name, and to null once that frame is gone. The result is not retained for the
// caller.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
  if (name == nullptr) return nullptr;
  const std::string key(name);
  if (auto* frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key))) return frame;
  auto* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(key));
  if (target == nullptr) return nullptr;
  return static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(target->m_sString));
}

// The same lookup for callers that want a missing frame reported.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByNameOrSay(const char* name) {
  CCSpriteFrame* frame = spriteFrameByName(name);
  if (frame != nullptr) return frame;
  sayNoFrameNamed("CCSpriteFrameCache", name, "; a sheet's frames come with addSpriteFramesWithFile");
  return nullptr;
}

// Reports a missing frame once for each combination of name, reporter and near match. The hint is
// used only when no cached name differs just in letter case, since such a name explains the miss
// better.
void CCSpriteFrameCache::sayNoFrameNamed(const char* who, const char* name, const char* hint) {
  const std::string said = name != nullptr ? name : "";
  // Names are matched exactly: a frame the cache has in another letter case is named.
  std::string near = ccKeyInOtherCase(m_pSpriteFrames, said.c_str());
  // Aliases are searched only when no frame name comes close.
  if (near.empty()) near = ccKeyInOtherCase(m_pSpriteFramesAliases, said.c_str());
  // A sheet loaded later may bring the near frame: its line is another.
  if (!ccFirstMistakeOfFile(said, std::string(who) + " no frame " + near)) return;
  const std::string words = std::string(who) + (name != nullptr ? ": no sprite frame named " + ccQuoted(said)
                                                                : ": no sprite frame name (nil)");
  ccSayMistake(near.empty() ? words + hint
                            : words + "; the cache has " + ccQuoted(near) +
                                  ", which differs from it only in letter case: frame names are matched exactly");
}

// All three are emptied together: a file name left behind would make the next load of that sheet
// return without adding frames.
void CCSpriteFrameCache::removeSpriteFrames() {
  m_pSpriteFrames->removeAllObjects();
  m_pSpriteFramesAliases->removeAllObjects();
  m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
  bool removed = false;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pSpriteFrames, element) {
    // A count of 1 means that only this dictionary holds the frame; any sprite, animation or
    // caller that retained it raises the count and keeps it cached.
    if (element->getObject()->retainCount() != 1) continue;
    m_pSpriteFrames->removeObjectForKey(std::string(element->getStrKey()));
    removed = true;
  }
  // A frame does not record its sheet, so all names are forgotten. Loading a sheet again then
  // restores the missing frames and skips those still here.
  if (removed) m_loadedFileNames.clear();
}

// Given an alias, it removes the frame behind it together with that alias; otherwise the name is
// taken as the frame's own.
void CCSpriteFrameCache::removeSpriteFrameByName(const char* name) {
  if (name == nullptr) return;
  const std::string key(name);
  if (auto* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(key))) {
    m_pSpriteFrames->removeObjectForKey(target->m_sString);
    m_pSpriteFramesAliases->removeObjectForKey(key);
  } else {
    m_pSpriteFrames->removeObjectForKey(key);
  }
  // Which sheet the frame came from is unknown, so every sheet may be loaded again. This happens
  // even when no frame had the name.
  m_loadedFileNames.clear();
}

// Reads the sheet again to learn its frame names, as the cache does not keep them by file. If it
// cannot be read, the frames stay, but the file name is forgotten all the same.
void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
  if (plist == nullptr) return;
  if (CCDictionary* sheet = readSheet(plist)) {
    removeSpriteFramesInDictionary(sheet);
    sheet->release();
  }
  m_loadedFileNames.erase(plist);
}

// Works by name alone: a cached frame goes if the sheet lists its name, even when another sheet
// supplied it. Aliases and loaded file names are left to the caller.
void CCSpriteFrameCache::removeSpriteFramesInDictionary(CCDictionary* dictionary) {
  if (dictionary == nullptr) return;
  CCDictionary* frames = dictionaryAt(dictionary, "frames");
  if (frames == nullptr) return;
  std::vector<std::string> names;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(frames, element) {
    if (m_pSpriteFrames->objectForKey(std::string(element->getStrKey())) != nullptr) {
      names.emplace_back(element->getStrKey());
    }
  }
  for (const std::string& name : names) m_pSpriteFrames->removeObjectForKey(name);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
  if (texture == nullptr) return;
  // Names are collected first and removed afterwards, so the dictionary does not change while it
  // is being walked.
  std::vector<std::string> names;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pSpriteFrames, element) {
    auto* frame = static_cast<CCSpriteFrame*>(element->getObject());
    // For a frame made from a file name getTexture asks the texture cache, so this comparison may
    // load that image.
    if (frame->getTexture() == texture) names.emplace_back(element->getStrKey());
  }
  for (const std::string& name : names) m_pSpriteFrames->removeObjectForKey(name);
}

}  // namespace cocos2d
