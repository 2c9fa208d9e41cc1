/*
 * Supplies the steps that come after a piece of an armature file has been parsed: handing finished
 * records to the shared data manager, resolving the sprite sheets and particle plists the file
 * names, and putting key-frame tracks in order. A DecodeContext carries the file's name, its
 * folder and an optional loader job through these calls, and the presence of that job decides
 * whether a sheet is queued or loaded on the spot. Records are added under the manager's add-data
 * lock, which is recursive, so a caller may already hold it.
 */
#include "extensions/armature/data/ArmatureDecoding.h"

#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCFileUtilsIOS.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/data/CCArmatureDataManager.h"

using namespace cocos2d;

namespace cocostudio::decoding {

namespace {

// base + name, or "" when the result would leave the resource roots.
std::string resolveNamedFile(const DecodeContext* context, const std::string& name, const char* what) {
  const std::string path = ccPathInsideResources(context->baseFilePath, name);
  if (path.empty()) {
    ccSayOnceOfFile(context->filename, ccFormat("armature data %s: %s %s is outside the resource folders; ignored",
                                                ccQuoted(context->filename).c_str(), what, ccQuoted(name).c_str()));
    return "";
  }
  return path;
}

// Takes over the caller's reference. The release happens even when there is no manager, so the
// record does not leak, and the caller must not touch it afterwards.
template <typename Record>
void registerRecord(DecodeContext* context, Record* record,
                    void (CCArmatureDataManager::*add)(const std::string&, Record*, const std::string&)) {
  std::lock_guard<std::recursive_mutex> lock(CCArmatureDataManager::addDataLock());
  if (CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager())
    (manager->*add)(record->name, record, context->filename);
  record->release();
}

// Moves the earlier frame of each pair, so every step compares with a value that is already
// settled and the last frame stays as it was read. Skews of 3.0 then -3.0 differ by -6.0, so the
// earlier one becomes about -3.283, leaving a turn of about 0.283 between them.
void unwrapSkews(CCMovementBoneData* track, float CCBaseData::*skew) {
  constexpr double kPi = 3.141592653589793;
  constexpr double kTwoPi = 6.283185307179586;
  // The test runs before the decrement takes effect, so a track of no frames or one frame is left
  // alone and the unsigned index is never used after wrapping.
  for (unsigned int j = track->frameList.count(); j-- > 1;) {
    auto* current = static_cast<CCFrameData*>(track->frameList.objectAtIndex(j));
    auto* previous = static_cast<CCFrameData*>(track->frameList.objectAtIndex(j - 1));
    const float difference = current->*skew - previous->*skew;
    if (difference < -kPi || difference > kPi) {
      // A whole turn leaves the pose of the key frame the same and changes just the way the
      // interpolation goes round.
      previous->*skew = float(double(previous->*skew) + (difference > 0 ? kTwoPi : -kTwoPi));
    }
  }
}

// Decoding may run on the loader thread, which the said-once set allows.
constexpr char kOlderRules[] = "armature older rules\n";

}  // namespace

void reportOlderRules(const DecodeContext* context, const std::string& armatureName, bool present) {
  // This prefix is also what forgetOlderRuleReports hands to ccForgetSaid, so the key must keep
  // starting with it.
  if (!ccFirstTimeSaid(kOlderRules + context->filename)) return;
  CCLog(
      "Armature file %s: armature %s %s, so it is read as version 0.1, under the older rules: key frames "
      "are placed by their \"dr\" (a duration, 1 when missing) rather than \"fi\", give whole poses rather than "
      "changes to the bone's, and displays leave \"skin_data\" unread; \"version\": 1.1 or later reads the "
      "current rules (said once per file)",
      ccQuoted(context->filename).c_str(), ccQuoted(armatureName).c_str(),
      present ? "has a \"version\" that is not a number" : "has no \"version\"");
}

void forgetOlderRuleReports() { ccForgetSaid(kOlderRules); }

void registerArmature(DecodeContext* context, CCArmatureData* armature) {
  registerRecord(context, armature, &CCArmatureDataManager::addArmatureData);
}

void registerAnimation(DecodeContext* context, CCAnimationData* animation) {
  registerRecord(context, animation, &CCArmatureDataManager::addAnimationData);
}

void registerTexture(DecodeContext* context, CCTextureData* texture) {
  registerRecord(context, texture, &CCArmatureDataManager::addTextureData);
}

bool wantsSpriteSheets(const DecodeContext* context) {
  // A loader job's own flag takes precedence; the manager is asked when there is no job, and
  // having neither means no sheets.
  if (context->loaderJob != nullptr) return context->loaderJob->autoLoadSpriteFile;
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  return manager != nullptr && manager->isAutoLoadSpriteFile();
}

void addSpriteSheet(DecodeContext* context, const std::string& entry) {
  // An entry "ui/hero.plist" becomes the stem "ui/hero", from which loadSpriteSheet later builds
  // both the ".plist" and the ".png" name.
  const size_t dot = entry.find_last_of('.');
  const std::string stem = dot == std::string::npos ? entry : entry.substr(0, dot);
  const std::string path = resolveNamedFile(context, stem, "sprite sheet");
  if (path.empty()) return;
  if (context->loaderJob != nullptr) {
    context->spriteSheetQueue.push_back(path);
    return;
  }
  loadSpriteSheet(context->filename, path, context->filename);
}

void loadSpriteSheet(const std::string& dataFile, const std::string& sheet, const std::string& recordFile) {
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  if (manager == nullptr) return;
  const std::string list = sheet + ".plist";
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  // Left to the sheet reader, the missing list would go unsaid behind a line on its image.
  if (!files->isFileExist(files->fullPathForFilename(list.c_str()))) {
    ccSayOnceOfFile(
        dataFile,
        ccFormat("armature data %s: \"config_file_path\" names the sprite sheet %s, which cannot be read%s; its "
                 "frames are not loaded",
                 ccQuoted(dataFile).c_str(), ccQuoted(list).c_str(), files->describeLookup(list).c_str()));
    // Kept with the file all the same, as a sheet that loads is.
    std::lock_guard<std::recursive_mutex> lock(CCArmatureDataManager::addDataLock());
    manager->getRelativeData(recordFile)->plistFiles.push_back(list);
    return;
  }
  manager->addSpriteFrameFromFile(list, sheet + ".png", recordFile);
}

std::string particlePath(const DecodeContext* context, const std::string& plist) {
  return resolveNamedFile(context, plist, "particle plist");
}

void unwrapRotation(CCMovementBoneData* track) {
  unwrapSkews(track, &CCBaseData::skewX);
  unwrapSkews(track, &CCBaseData::skewY);
}

void appendClosingFrame(CCMovementBoneData* track) {
  // An empty track has no last frame to copy, so it stays empty.
  if (track->frameList.count() == 0) return;
  auto* last = static_cast<CCFrameData*>(track->frameList.lastObject());
  auto* closing = new CCFrameData();
  closing->copy(last);
  // With durations 5 and 3 the frames start at 0 and 5 and the closing copy at 8, which gives the
  // last pose an end to run to.
  closing->frameID = clampedInt(track->duration);
  track->addFrameData(closing);
  closing->release();
}

// Converting NaN or an out-of-range double to int is undefined in C++, so those cases are settled
// before the cast. 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
int clampedInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace cocostudio::decoding
