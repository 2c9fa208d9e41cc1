#pragma once

#include <map>
#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "extensions/dragonbones/engine/CCDBFactory.h"

namespace cocos2d {
class CCTexture2D;
}

namespace dragonBones {

// Loads and unloads data sets (a skeleton XML and a texture-atlas XML) into
// the one engine factory. Entry points for scripts: they log failures and
// answer false instead of throwing.
class CCDBManager : public cocos2d::CCObject {
 public:
  static const char* const kSkeletonFileName;
  static const char* const kTextureFileName;
  static const char* const kAsyncEventName;

  static CCDBManager* getInstance();
  static void destroyInstance();
  // Appends dir + "skeleton.xml" and dir + "texture.xml" (backslashes become
  // '/', a '/' is added when missing).
  static void getDataFilesInDir(const std::string& dir, std::string& skeletonFile, std::string& textureFile);

  bool loadData(const std::string& skeletonFile, const std::string& textureFile,
                const std::string& skeletonName = std::string(), const std::string& textureAtlasName = std::string());
  bool loadDataByDir(const std::string& dir, const std::string& skeletonName = std::string(),
                     const std::string& textureAtlasName = std::string());
  // The skeleton and atlas XML are read at once; the atlas image decodes in
  // the background. The callback (on target) and the script handler (with
  // "loadDataFilesAsync") run once the atlas is registered: before this
  // returns when it already was. A failed image registers nothing and calls
  // nothing but logs a line. The load owns the script handler, called or not.
  bool loadDataAsync(const std::string& skeletonFile, const std::string& textureFile, const std::string& skeletonName,
                     const std::string& textureAtlasName, cocos2d::CCObject* target, cocos2d::SEL_CallFuncO callback,
                     int scriptHandler);
  bool loadDataAsync(const std::string& skeletonFile, const std::string& textureFile, const std::string& skeletonName,
                     const std::string& textureAtlasName, int scriptHandler) {
    return loadDataAsync(skeletonFile, textureFile, skeletonName, textureAtlasName, nullptr, nullptr, scriptHandler);
  }
  bool loadDataByDirAsync(const std::string& dir, const std::string& skeletonName, const std::string& textureAtlasName,
                          int scriptHandler);
  // An empty atlas name unloads the atlas filed under the skeleton name.
  void unloadData(const std::string& skeletonName, const std::string& textureAtlasName = std::string());

  CCDBFactory& getFactory() { return factory; }
  unsigned int pendingLoads() const { return static_cast<unsigned int>(pending.size()); }

  // Completion of a background image, on the main thread.
  void textureLoaded(const std::string& imageKey, cocos2d::CCTexture2D* texture);

 private:
  struct PendingLoad;

  CCDBManager() = default;
  ~CCDBManager() override;

  static void complete(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO callback,
                       cocos2d::ScriptHandler scriptHandler);

  std::map<std::string, PendingLoad*> pending;
  CCDBFactory factory;
};

}  // namespace dragonBones
