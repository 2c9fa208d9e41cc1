/*
 * Loads a skeleton file and a texture-atlas file into one shared factory, either at once or with
 * the atlas image decoded in the background, and unloads them again. The background route parses
 * the XML right away, parks a record under the image's full path and hands the texture cache a
 * small request object. When the image arrives, textureLoaded takes the record out, registers the
 * atlas and notifies the target and the script handler through complete. Until then the record
 * owns the parsed data, a reference to the target and the handler.
 */
#include "extensions/dragonbones/manager/CCDBManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/engine/CCDBTextureAtlas.h"

namespace dragonBones {

const char* const CCDBManager::kSkeletonFileName = "skeleton.xml";
const char* const CCDBManager::kTextureFileName = "texture.xml";
const char* const CCDBManager::kAsyncEventName = "loadDataFilesAsync";

namespace {

CCDBManager* instance = nullptr;

// The texture cache's target for one background image. It names the image
// rather than pointing at the manager, which may be gone by the time the
// image arrives.
class ImageRequest : public cocos2d::CCObject {
 public:
  explicit ImageRequest(std::string key) : key(std::move(key)) {}
  void loaded(cocos2d::CCObject* texture) {
    // A failed image arrives as null, and the cast keeps it null for textureLoaded to treat as a
    // failure. If a new manager has replaced the one that asked, its map has no record for the key
    // unless it started its own load of that image.
    if (instance != nullptr) instance->textureLoaded(key, dynamic_cast<cocos2d::CCTexture2D*>(texture));
  }

 private:
  std::string key;
};

}  // namespace

// What a background load must keep until its image arrives. Whoever takes data or target out must
// null the field first, since the destructor frees the one and releases the other.
struct CCDBManager::PendingLoad {
  TextureAtlasData* data = nullptr;
  std::string file;  // the atlas file, as the game named it
  cocos2d::CCObject* target = nullptr;
  cocos2d::SEL_CallFuncO callback = nullptr;
  cocos2d::ScriptHandler scriptHandler;

  ~PendingLoad() {
    delete data;
    if (target != nullptr) target->release();
  }
};

CCDBManager* CCDBManager::getInstance() {
  if (instance == nullptr) instance = new CCDBManager();
  return instance;
}

void CCDBManager::destroyInstance() {
  if (instance == nullptr) return;
  CCDBManager* manager = instance;
  // Cleared before the release, so an image arriving later finds no manager instead of a dying
  // one.
  instance = nullptr;
  manager->release();
  // A new manager reads every file anew.
  BaseFactory::forgetReports();
}

CCDBManager::~CCDBManager() {
  // Loads still waiting are dropped without a callback; deleting the records frees their data and
  // releases their targets.
  for (auto& entry : pending) delete entry.second;
  pending.clear();
  factory.dispose(true);
}

void CCDBManager::getDataFilesInDir(const std::string& dir, std::string& skeletonFile, std::string& textureFile) {
  std::string folder = dir;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Appends to the output strings, so callers pass empty ones. For example "hero\boy" becomes
  // "hero/boy/skeleton.xml" and "hero/boy/texture.xml".
  skeletonFile += folder + kSkeletonFileName;
  textureFile += folder + kTextureFileName;
}

bool CCDBManager::loadData(const std::string& skeletonFile, const std::string& textureFile,
                           const std::string& skeletonName, const std::string& textureAtlasName) {
  try {
    // An empty path skips that half, and two empty paths count as success. If the atlas throws,
    // the skeleton read before it stays registered.
    if (!skeletonFile.empty()) factory.readSkeletonFile(skeletonFile, skeletonName);
    if (!textureFile.empty()) factory.readTextureAtlasFile(textureFile, textureAtlasName);
    return true;
  } catch (const std::exception& error) {
    cocos2d::ccSayOnceOfFile(skeletonFile, cocos2d::ccFormat("dragonBones: loading %s and %s failed: %s",
                                                             cocos2d::ccQuoted(skeletonFile).c_str(),
                                                             cocos2d::ccQuoted(textureFile).c_str(), error.what()));
    return false;
  }
}

bool CCDBManager::loadDataByDir(const std::string& dir, const std::string& skeletonName,
                                const std::string& textureAtlasName) {
  std::string skeletonFile, textureFile;
  getDataFilesInDir(dir, skeletonFile, textureFile);
  return loadData(skeletonFile, textureFile, skeletonName, textureAtlasName);
}

bool CCDBManager::loadDataAsync(const std::string& skeletonFile, const std::string& textureFile,
                                const std::string& skeletonName, const std::string& textureAtlasName,
                                cocos2d::CCObject* target, cocos2d::SEL_CallFuncO callback, int scriptHandler) {
  // Wrapped before anything can fail, so every early return below also lets go of the handler.
  cocos2d::ScriptHandler handler(scriptHandler);
  try {
    if (!skeletonFile.empty()) factory.readSkeletonFile(skeletonFile, skeletonName);
    if (factory.hasTextureAtlas(textureAtlasName)) {
      factory.readTextureAtlasFile(textureFile, textureAtlasName);
      // Balanced by the release in complete, which runs before this call returns.
      if (target != nullptr) target->retain();
      complete(target, callback, std::move(handler));
      return true;
    }
  } catch (const std::exception& error) {
    cocos2d::ccSayOnceOfFile(skeletonFile, cocos2d::ccFormat("dragonBones: loading %s failed: %s",
                                                             cocos2d::ccQuoted(skeletonFile).c_str(), error.what()));
    return false;
  }

  TextureAtlasData* data = CCDBFactory::readTextureAtlasDocument(textureFile);
  if (data == nullptr) return false;
  // Resolving to the full path gives two spellings of the same image file one key.
  const std::string key = cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(data->imagePath.c_str());
  auto* record = new PendingLoad();
  record->data = data;
  record->file = textureFile;
  record->target = target;
  record->callback = callback;
  record->scriptHandler = std::move(handler);
  if (target != nullptr) target->retain();
  PendingLoad*& slot = pending[key];
  // A second load of an image still on its way replaces the first, whose target and handler are
  // released without being called.
  delete slot;
  slot = record;

  auto* request = new ImageRequest(key);
  // The record is already in the map here, so a cache that answers during this call still finds
  // it.
  cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(data->imagePath.c_str(), request,
                                                               callfuncO_selector(ImageRequest::loaded));
  // Gives up only the creating reference; the cache holds its own while the image loads.
  request->release();
  return true;
}

bool CCDBManager::loadDataByDirAsync(const std::string& dir, const std::string& skeletonName,
                                     const std::string& textureAtlasName, int scriptHandler) {
  std::string skeletonFile, textureFile;
  getDataFilesInDir(dir, skeletonFile, textureFile);
  return loadDataAsync(skeletonFile, textureFile, skeletonName, textureAtlasName, nullptr, nullptr, scriptHandler);
}

void CCDBManager::textureLoaded(const std::string& imageKey, cocos2d::CCTexture2D* texture) {
  auto found = pending.find(imageKey);
  // Happens when two requests were made for one image: the first to arrive used up the single
  // record.
  if (found == pending.end()) return;
  PendingLoad* record = found->second;
  // Taken out before any callback runs, so a callback may start another load of the same image
  // without touching this record.
  pending.erase(found);
  // The image's reader said why its file gave no texture; nothing is registered.
  if (texture == nullptr) {
    delete record;
    return;
  }
  TextureAtlasData* data = record->data;
  // The atlas takes the data over, so the record's destructor must no longer free it.
  record->data = nullptr;
  CCDBTextureAtlas* atlas = CCDBTextureAtlas::create(data);
  if (atlas == nullptr) {
    delete record;
    return;
  }
  CCDBFactory::reportRegionsOutside(*atlas, record->file);
  try {
    factory.addTextureAtlas(atlas, std::string());
  } catch (const std::exception& error) {
    cocos2d::ccSayOnceOfFile(imageKey, cocos2d::ccFormat("dragonBones: texture atlas %s not registered: %s",
                                                         cocos2d::ccQuoted(imageKey).c_str(), error.what()));
    // A registration that throws leaves the atlas with this method.
    delete atlas;
    delete record;
    return;
  }
  cocos2d::CCObject* target = record->target;
  // The reference moves on to complete; left in the record it would be released twice.
  record->target = nullptr;
  const cocos2d::SEL_CallFuncO callback = record->callback;
  cocos2d::ScriptHandler scriptHandler = std::move(record->scriptHandler);
  delete record;
  complete(target, callback, std::move(scriptHandler));
}

// Consumes one reference to target, so callers retain it first. The script handler comes by value
// and is let go when this returns, after its event was dispatched.
void CCDBManager::complete(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO callback,
                           cocos2d::ScriptHandler scriptHandler) {
  if (target != nullptr) {
    if (callback != nullptr) (target->*callback)(target);
    target->release();
  }
  if (!scriptHandler) return;
  if (cocos2d::CCScriptEngineProtocol* engine = cocos2d::CCScriptEngineHolder::installedEngine())
    engine->dispatchEvent(scriptHandler.id(), kAsyncEventName, nullptr, nullptr);
}

// Armatures already built from the skeleton share its data and keep working after it is removed
// here.
void CCDBManager::unloadData(const std::string& skeletonName, const std::string& textureAtlasName) {
  factory.removeSkeletonData(skeletonName);
  const std::string name = textureAtlasName.empty() ? skeletonName : textureAtlasName;
  if (ITextureAtlas* atlas = factory.getTextureAtlas(name)) {
    if (TextureAtlasData* data = atlas->getData()) {
      // The texture goes first because its cache key comes from the atlas's own data, which is out
      // of reach once the atlas is removed.
      const std::string key = cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(data->imagePath.c_str());
      cocos2d::CCTextureCache::sharedTextureCache()->removeTextureForKey(key.c_str());
    }
  }
  factory.removeTextureAtlas(name);
}

}  // namespace dragonBones
