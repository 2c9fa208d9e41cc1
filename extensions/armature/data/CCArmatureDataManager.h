#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCObject.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocostudio {

// What one data file registered, in registration order.
struct FileRecord {
  std::vector<std::string> plistFiles;
  std::vector<std::string> armatures;
  std::vector<std::string> animations;
  std::vector<std::string> textures;
};

// The process-wide cache of armature, animation and texture records by name,
// with what each data file brought in so that one call unloads it. Every
// operation takes the add-data lock, which the loader thread holds around its
// registrations, so the main thread never meets a half-made change.
class CCArmatureDataManager : public cocos2d::CCObject {
 public:
  static CCArmatureDataManager* sharedArmatureDataManager();
  // Ends the loader first, so nothing registers into a dead manager.
  static void purge();
  // Recursive, so that a holder may call the manager.
  static std::recursive_mutex& addDataLock();

  ~CCArmatureDataManager() override;

  virtual bool init();
  virtual void removeArmatureFileInfo(const std::string& configFilePath);

  void addArmatureData(const std::string& name, CCArmatureData* armatureData, const std::string& configFilePath = "");
  CCArmatureData* getArmatureData(const std::string& name);
  void removeArmatureData(const std::string& name);
  void addAnimationData(const std::string& name, CCAnimationData* animationData,
                        const std::string& configFilePath = "");
  CCAnimationData* getAnimationData(const std::string& name);
  void removeAnimationData(const std::string& name);
  void addTextureData(const std::string& name, CCTextureData* textureData, const std::string& configFilePath = "");
  CCTextureData* getTextureData(const std::string& name);
  void removeTextureData(const std::string& name);

  void addArmatureFileInfo(const std::string& configFilePath);
  void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                           const std::string& configFilePath);
  void addArmatureFileInfoAsyncCallFunc(const std::string& configFilePath, cocos2d::CCObject* target,
                                        cocos2d::SEL_SCHEDULE selector);
  void addArmatureFileInfoAsyncCallFunc(const std::string& imagePath, const std::string& plistPath,
                                        const std::string& configFilePath, cocos2d::CCObject* target,
                                        cocos2d::SEL_SCHEDULE selector);
  void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                              const std::string& configFilePath = "");

  bool isAutoLoadSpriteFile();
  void addRelativeData(const std::string& configFilePath);
  // Created empty when missing.
  FileRecord* getRelativeData(const std::string& configFilePath);

  cocos2d::CCDictionary* getArmatureDatas() const { return armatureTable; }
  cocos2d::CCDictionary* getAnimationDatas() const { return animationTable; }
  cocos2d::CCDictionary* getTextureDatas() const { return textureTable; }

 private:
  CCArmatureDataManager() = default;

  // Which data file registered the record now under each name.
  using Owners = std::map<std::string, std::string>;
  void add(cocos2d::CCDictionary* table, Owners& owners, std::vector<std::string> FileRecord::*list,
           const std::string& name, cocos2d::CCObject* record, const std::string& configFilePath);
  // Only while the record under the name is the one the file registered.
  static void removeRegisteredBy(cocos2d::CCDictionary* table, Owners& owners, const std::string& name,
                                 const std::string& configFilePath);

  cocos2d::CCDictionary* armatureTable = nullptr;
  cocos2d::CCDictionary* animationTable = nullptr;
  cocos2d::CCDictionary* textureTable = nullptr;
  bool autoLoadSpriteFile = false;
  std::map<std::string, FileRecord> fileRecords;
  Owners armatureOwners;
  Owners animationOwners;
  Owners textureOwners;
};

// Adds the sprite frames of a plist file to the engine's sprite-frame cache.
class SpriteFrameFileLoader {
 public:
  static SpriteFrameFileLoader* sharedSpriteFrameFileLoader();
  static void purge();
  void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
};

}  // namespace cocostudio
