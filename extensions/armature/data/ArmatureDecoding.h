#pragma once

// Steps shared by the three decoders of armature data.

#include <string>

#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocostudio::decoding {

constexpr float kVersion0_3 = 0.3f;
constexpr float kVersion1_0 = 1.0f;
constexpr float kVersion1_1 = 1.1f;
constexpr float kVersion2_0 = 2.0f;

// Hand a new record to the data manager under its name and drop the
// decoder's reference, both under the add-data lock.
void registerArmature(DecodeContext* context, CCArmatureData* armature);
void registerAnimation(DecodeContext* context, CCAnimationData* animation);
void registerTexture(DecodeContext* context, CCTextureData* texture);

// Whether the load asked for the sprite sheets the file names.
bool wantsSpriteSheets(const DecodeContext* context);
// One "config_file_path" entry: queued for the main thread on the loader
// thread, else loaded at once. Entries that leave the resource roots are
// skipped with a log line.
void addSpriteSheet(DecodeContext* context, const std::string& entry);
// Loads the sheet of a queued entry (a path without extension) on the main
// thread, recorded under recordFile. A sheet whose list cannot be read is
// named with the key of dataFile that names it, and not loaded.
void loadSpriteSheet(const std::string& dataFile, const std::string& sheet, const std::string& recordFile);
// The particle plist of a display, resolved against the data file's folder;
// empty (logged) when it would leave the resource roots.
std::string particlePath(const DecodeContext* context, const std::string& plist);

// Says once per data file that an armature without a usable "version" is
// read under the older rules; forgetOlderRuleReports starts afresh.
void reportOlderRules(const DecodeContext* context, const std::string& armatureName, bool present);
void forgetOlderRuleReports();

// Brings consecutive skews within π of each other, from the last frame down.
void unwrapRotation(CCMovementBoneData* track);
// Appends a copy of the last frame starting at the track's end.
void appendClosingFrame(CCMovementBoneData* track);
// Truncation to int with the value first held inside the int range (NaN gives 0).
int clampedInt(double value);

}  // namespace cocostudio::decoding
