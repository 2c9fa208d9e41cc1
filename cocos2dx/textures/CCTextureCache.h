#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCDictionary;
class CCImage;
class CCScheduler;
class CCTexture2D;

// Turns image files into textures once and keeps them under their full path.
// Asynchronous loads decode on one loader thread; the GL upload happens on the
// main thread, one image per frame, in a scheduled callback. Everything but the
// loader thread's decoding runs on the main thread.
class CCTextureCache : public CCObject {
 public:
  static CCTextureCache* sharedTextureCache();
  static void purgeSharedTextureCache();

  CCTextureCache();
  // Stops the loader thread and waits for it; requests not yet completed are
  // dropped without their callbacks.
  ~CCTextureCache() override;

  // The cached texture of the path's full path, else a new one decoded from the
  // file (the extension picks PVR, ETC or an image); null when that fails.
  // The caller does not own the result.
  CCTexture2D* addImage(const char* path);
  CCTexture2D* addPVRImage(const char* path);
  // ETC files never load on this platform: null unless already cached.
  CCTexture2D* addETCImage(const char* path);
  // With a key: the texture cached under the key's full path, else a new one
  // made from the image and cached there. Without a key: a new texture every
  // time, not cached and owned by the caller.
  CCTexture2D* addUIImage(CCImage* image, const char* key);

  // A cached path calls back before returning. Otherwise the callback (and the
  // Lua handler) runs on the main thread in a later frame, with the texture
  // (a CCTexture2D) or with null when the file could not be decoded or
  // uploaded. The target is retained until then.
  void addImageAsync(const char* path, CCObject* target, SEL_CallFuncO callback);
  // The scripts' form: handler gets ("addImageAsync", texture or nil). The
  // cache owns the handler and releases it once it was called.
  void addImageAsync(const char* path, int luaHandler);

  CCTexture2D* textureForKey(const char* key);
  // The first key holding the texture, or null.
  const char* keyForTexture(CCTexture2D* texture);
  // The texture as a log line names it: its key in quotes, else its size.
  std::string nameForTexture(CCTexture2D* texture);
  void removeTexture(CCTexture2D* texture);
  void removeTextureForKey(const char* key);
  void removeAllTextures();
  // Drops the textures that nothing but the cache holds.
  void removeUnusedTextures();
  // A new autoreleased dictionary with the same keys and textures.
  CCDictionary* snapshotTextures();

  // GL contexts are never lost on this platform.
  static void reloadAllTextures() {}
  void dumpCachedTextureInfo();

  // Completes one decoded image; scheduled every frame while loads are pending.
  void asyncLoadCallback(float dt);

  // Asynchronous requests queued and not yet completed.
  unsigned int pendingAsyncLoads() const { return m_uPendingAsync; }
  // Blocks until the loader has decoded every request queued so far (their
  // completion still waits for the frames). For tools and tests.
  void waitForAsyncDecoding();

 private:
  struct AsyncLoader;

  CCTexture2D* addDecodedImage(CCImage* image, const std::string& key);
  void queueAsync(const char* path, CCObject* target, SEL_CallFuncO callback, int luaHandler);
  void deliver(CCTexture2D* texture, CCObject* target, SEL_CallFuncO callback, int luaHandler);

  CCDictionary* m_pTextures = nullptr;
  AsyncLoader* m_pLoader = nullptr;
  CCScheduler* m_pAsyncScheduler = nullptr;  // retained
  unsigned int m_uPendingAsync = 0;
};

}  // namespace cocos2d
