/*
 * Loads and unloads armature data by file, and stores the resulting records by name. A load notes
 * the config file in fileRecords, sets autoLoadSpriteFile and then hands the path to
 * CCDataReaderHelper. Registrations go through add, which keeps three things in step under
 * addDataLock: the table, the file's name list and the owner map. Unloading walks a file's lists
 * and drops the names that file still owns, then its sprite frames, then its entry in the reader's
 * list of loaded files.
 */
#include "extensions/armature/data/CCArmatureDataManager.h"

#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/armature/data/CCDataReaderHelper.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
CCArmatureDataManager* sharedManager = nullptr;
SpriteFrameFileLoader* sharedLoader = nullptr;
}  // namespace

std::recursive_mutex& CCArmatureDataManager::addDataLock() {
  // Never destroyed: the loader thread may still be leaving when statics go.
  static auto* lock = new std::recursive_mutex();
  return *lock;
}

// Builds the manager on first use and again after a purge, which puts sharedManager back to null.
// Each new instance registers purge once. If init fails, the half-built object is released and the
// pointer stays null, so the next call tries again.
CCArmatureDataManager* CCArmatureDataManager::sharedArmatureDataManager() {
  if (sharedManager == nullptr) {
    auto* manager = new CCArmatureDataManager();
    if (!manager->init()) {
      manager->release();
      return nullptr;
    }
    sharedManager = manager;
    ccRegisterSharedPurge(purge);
  }
  return sharedManager;
}

// The reader's purge joins the loader thread, so it has to come before the manager is released.
void CCArmatureDataManager::purge() {
  SpriteFrameFileLoader::purge();
  CCDataReaderHelper::purge();
  CCArmatureDataManager* manager = sharedManager;
  // Cleared before the release, so a call made during destruction does not get the dying manager.
  // If someone else still retains the old one, it lives on apart from the shared pointer.
  sharedManager = nullptr;
  if (manager != nullptr) manager->release();
}

// Creates just the tables that are missing, so a second init keeps the records already held.
bool CCArmatureDataManager::init() {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  for (CCDictionary** table : {&armatureTable, &animationTable, &textureTable}) {
    if (*table == nullptr) *table = new CCDictionary();
  }
  return true;
}

// Empties the tables before releasing them: a table handed out by a getter such as
// getArmatureDatas and retained elsewhere survives the release, but no longer holds the records.
CCArmatureDataManager::~CCArmatureDataManager() {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  for (CCDictionary* table : {animationTable, armatureTable, textureTable}) {
    if (table != nullptr) table->removeAllObjects();
  }
  fileRecords.clear();
  for (CCDictionary* table : {animationTable, armatureTable, textureTable}) {
    if (table != nullptr) table->release();
  }
  if (sharedManager == this) sharedManager = nullptr;
}

// Stores a record and notes the file behind it; list is a member pointer that picks which of the
// FileRecord vectors receives the name. A later registration under the same name replaces both
// record and owner. If a.json and then b.json register "hero", both files list the name but the
// owner is b.json, so unloading a.json leaves "hero" in place.
void CCArmatureDataManager::add(CCDictionary* table, Owners& owners, std::vector<std::string> FileRecord::*list,
                                const std::string& name, CCObject* record, const std::string& configFilePath) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  // Checked before any bookkeeping, so a null record creates no file entry and leaves an earlier
  // record of that name as it was.
  if (table == nullptr || record == nullptr) return;
  (fileRecords[configFilePath].*list).push_back(name);
  table->setObject(record, name);
  owners[name] = configFilePath;
}

// Takes no lock itself; the caller must hold addDataLock. A name listed twice by one file is
// harmless: the first pass erases the owner, and the second finds none and returns.
void CCArmatureDataManager::removeRegisteredBy(CCDictionary* table, Owners& owners, const std::string& name,
                                               const std::string& configFilePath) {
  auto owner = owners.find(name);
  if (owner == owners.end() || owner->second != configFilePath) return;
  owners.erase(owner);
  if (table != nullptr) table->removeObjectForKey(name);
}

void CCArmatureDataManager::addArmatureData(const std::string& name, CCArmatureData* armatureData,
                                            const std::string& configFilePath) {
  add(armatureTable, armatureOwners, &FileRecord::armatures, name, armatureData, configFilePath);
}

CCArmatureData* CCArmatureDataManager::getArmatureData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  return armatureTable != nullptr ? static_cast<CCArmatureData*>(armatureTable->objectForKey(name)) : nullptr;
}

// Drops the record whichever file registered it. The name stays in that file's list, but with the
// owner gone a later removeArmatureFileInfo passes over it, and it will not remove a record that
// another file has since put under the name.
void CCArmatureDataManager::removeArmatureData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  armatureOwners.erase(name);
  if (armatureTable != nullptr) armatureTable->removeObjectForKey(name);
}

void CCArmatureDataManager::addAnimationData(const std::string& name, CCAnimationData* animationData,
                                             const std::string& configFilePath) {
  add(animationTable, animationOwners, &FileRecord::animations, name, animationData, configFilePath);
}

CCAnimationData* CCArmatureDataManager::getAnimationData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  return animationTable != nullptr ? static_cast<CCAnimationData*>(animationTable->objectForKey(name)) : nullptr;
}

void CCArmatureDataManager::removeAnimationData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  animationOwners.erase(name);
  if (animationTable != nullptr) animationTable->removeObjectForKey(name);
}

void CCArmatureDataManager::addTextureData(const std::string& name, CCTextureData* textureData,
                                           const std::string& configFilePath) {
  add(textureTable, textureOwners, &FileRecord::textures, name, textureData, configFilePath);
}

CCTextureData* CCArmatureDataManager::getTextureData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  return textureTable != nullptr ? static_cast<CCTextureData*>(textureTable->objectForKey(name)) : nullptr;
}

void CCArmatureDataManager::removeTextureData(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  textureOwners.erase(name);
  if (textureTable != nullptr) textureTable->removeObjectForKey(name);
}

void CCArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
  addRelativeData(configFilePath);
  // Has to be set before the load call, because the async path copies the flag into its job while
  // queueing.
  autoLoadSpriteFile = true;
  CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(configFilePath);
}

// The caller names the sheet here, so automatic sprite loading is off and the frames are added
// after the data file has been handled. The plist is noted under configFilePath, which lets
// removeArmatureFileInfo drop its frames later.
void CCArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                                const std::string& configFilePath) {
  addRelativeData(configFilePath);
  autoLoadSpriteFile = false;
  CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(configFilePath);
  addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void CCArmatureDataManager::addArmatureFileInfoAsyncCallFunc(const std::string& configFilePath, CCObject* target,
                                                             SEL_SCHEDULE selector) {
  addRelativeData(configFilePath);
  autoLoadSpriteFile = true;
  CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

// The image and plist travel with the job; their frames are added in the reader's scheduled
// callback once decoding is over, not during this call.
void CCArmatureDataManager::addArmatureFileInfoAsyncCallFunc(const std::string& imagePath, const std::string& plistPath,
                                                             const std::string& configFilePath, CCObject* target,
                                                             SEL_SCHEDULE selector) {
  addRelativeData(configFilePath);
  autoLoadSpriteFile = false;
  CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync(imagePath, plistPath, configFilePath, target,
                                                                     selector);
}

void CCArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                   const std::string& configFilePath) {
  {
    // Held just for the bookkeeping. The frames are loaded after the block ends, so a loader
    // thread waiting to register is not held up by that work.
    std::lock_guard<std::recursive_mutex> lock(addDataLock());
    fileRecords[configFilePath].plistFiles.push_back(plistPath);
  }
  SpriteFrameFileLoader::sharedSpriteFrameFileLoader()->addSpriteFrameFromFile(plistPath, imagePath);
}

bool CCArmatureDataManager::isAutoLoadSpriteFile() { return autoLoadSpriteFile; }

// Leaves an existing record untouched, so loading a file again keeps the names it has already
// listed.
void CCArmatureDataManager::addRelativeData(const std::string& configFilePath) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  fileRecords.try_emplace(configFilePath);
}

// The pointer refers to a map element, so it stays valid while other files are added. It dangles
// once removeArmatureFileInfo erases this path or the manager is destroyed.
FileRecord* CCArmatureDataManager::getRelativeData(const std::string& configFilePath) {
  std::lock_guard<std::recursive_mutex> lock(addDataLock());
  return &fileRecords[configFilePath];
}

// Unloads one data file. A path with no record skips the table work, yet is still taken off the
// reader's loaded list, so the next request reads the file again.
void CCArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
  std::vector<std::string> plists;
  {
    std::lock_guard<std::recursive_mutex> lock(addDataLock());
    auto found = fileRecords.find(configFilePath);
    if (found != fileRecords.end()) {
      const FileRecord& record = found->second;
      for (const std::string& name : record.armatures)
        removeRegisteredBy(armatureTable, armatureOwners, name, configFilePath);
      for (const std::string& name : record.animations)
        removeRegisteredBy(animationTable, animationOwners, name, configFilePath);
      for (const std::string& name : record.textures)
        removeRegisteredBy(textureTable, textureOwners, name, configFilePath);
      // Copied out because erasing the record destroys its vectors, and the frames are removed
      // after the lock is released.
      plists = record.plistFiles;
      fileRecords.erase(found);
    }
  }
  for (const std::string& plist : plists)
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plist.c_str());
  CCDataReaderHelper::sharedDataReaderHelper()->removeConfigFile(configFilePath);
}

SpriteFrameFileLoader* SpriteFrameFileLoader::sharedSpriteFrameFileLoader() {
  if (sharedLoader == nullptr) sharedLoader = new SpriteFrameFileLoader();
  return sharedLoader;
}

// Deleting a null pointer does nothing, so this may run before the loader was ever created; the
// next request makes a new one.
void SpriteFrameFileLoader::purge() {
  delete sharedLoader;
  sharedLoader = nullptr;
}

void SpriteFrameFileLoader::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath) {
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath.c_str(), imagePath.c_str());
}

}  // namespace cocostudio
