/*
 * Turns image files and decoded images into textures and keeps them in a dictionary under their
 * path or key, so that a repeated request gets the same texture. A synchronous load decodes and
 * uploads within the call. An asynchronous one goes through a queue to a loader thread that
 * decodes it, and back through a second queue to asyncLoadCallback, which uploads it on the main
 * thread and tells the caller. The dictionary and GL stay with the main thread; what the two
 * threads share is guarded by two locks.
 */
#include "cocos2dx/textures/CCTextureCache.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/ios/CCThreadAutoreleaseScope.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

namespace {

CCTextureCache* sharedInstance = nullptr;

// Does not go through sharedTextureCache, which would create a cache just to trim it.
void removeUnusedSharedTextures() {
  if (sharedInstance != nullptr) sharedInstance->removeUnusedTextures();
}

const char* const kAsyncEventName = "addImageAsync";
const char* const kTextureClassName = "CCTexture2D";

std::string lowerCased(std::string text) {
  // std::tolower is undefined for negative values, which a plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

enum class FileKind { Pvr, Etc, Image };

// The first of these substrings found anywhere in the lower-cased path decides,
// so a folder named "x.png" holding "y.jpg" reads as PNG (the decoder then
// goes by the content anyway).
FileKind fileKindOf(const std::string& fullPath, CCImage::EImageFormat* format) {
  struct Row {
    const char* needle;
    FileKind kind;
    CCImage::EImageFormat format;
  };
  // The order of the rows decides, not the place in the path: "a.pvr.png" reads as PVR because
  // that row comes first.
  static const Row rows[] = {
      {".pvr", FileKind::Pvr, CCImage::kFmtUnKnown}, {".pkm", FileKind::Etc, CCImage::kFmtUnKnown},
      {".png", FileKind::Image, CCImage::kFmtPng},   {".jpg", FileKind::Image, CCImage::kFmtJpg},
      {".jpeg", FileKind::Image, CCImage::kFmtJpg},  {".tif", FileKind::Image, CCImage::kFmtTiff},
      {".tiff", FileKind::Image, CCImage::kFmtTiff}, {".webp", FileKind::Image, CCImage::kFmtWebp},
  };
  const std::string lower = lowerCased(fullPath);
  for (const Row& row : rows) {
    if (lower.find(row.needle) != std::string::npos) {
      *format = row.format;
      return row.kind;
    }
  }
  *format = CCImage::kFmtUnKnown;
  // An unknown name still counts as an image: addImage lets the decoder try it, while queueAsync
  // marks it as not decodable.
  return FileKind::Image;
}

// The loader opens files by this path; a relative one would make the file
// utilities consult their path cache from the loader thread.
std::string absolutePathOf(const std::string& path) {
  // "img/a.png" under the folder "/app" becomes "/app/img/a.png". Should getcwd fail, the path
  // goes back unchanged.
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof(folder)) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

}  // namespace

// Owns the loader thread and the requests on their way through it. A request is made on the main
// thread, waits in requests, is decoded, waits in results and is dropped on the main thread. The
// two locks are never held together, so they cannot deadlock.
struct CCTextureCache::AsyncLoader {
  struct Request {
    std::string fullPath;  // the cache key
    // Kept apart from fullPath, because the key must equal the one a synchronous load of the same
    // file uses.
    std::string readPath;
    CCImage::EImageFormat format = CCImage::kFmtUnKnown;
    // When false, the thread returns the request without an image and never opens the file.
    bool decodable = false;
    CCObject* target = nullptr;  // retained while pending
    SEL_CallFuncO callback = nullptr;
    ScriptHandler luaHandler;  // released on the main thread, which alone drops requests
  };
  struct Result {
    Request* request;
    CCImage* image;  // null when the file could not be decoded
  };

  std::mutex requestLock;
  std::condition_variable wake;     // new work or quit
  std::condition_variable decoded;  // undecoded fell to 0
  std::deque<Request*> requests;
  // Falls after the result is queued, not when the request is taken, so 0 means that every result
  // is ready to be popped.
  unsigned int undecoded = 0;  // queued or being decoded; under requestLock
  bool quit = false;

  std::mutex resultLock;
  std::deque<Result> results;

  std::thread thread;

  // Started in the body, when the locks and queues that run uses have been constructed.
  AsyncLoader() { thread = std::thread(&AsyncLoader::run, this); }

  // Waits for a decode in progress, whose request still reaches results. After the join each
  // request is in exactly one queue, and no lock is needed as no other thread is left. The
  // callbacks of dropped requests are not called.
  ~AsyncLoader() {
    {
      std::lock_guard<std::mutex> lock(requestLock);
      // Set under the lock; otherwise the thread could test the condition, miss the change and the
      // notification, and sleep on while join waits.
      quit = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    for (Request* request : requests) drop(request);
    for (Result& result : results) {
      if (result.image != nullptr) result.image->release();
      drop(result.request);
    }
  }

  // Deleting the request also releases its script handler, so this belongs on the main thread.
  static void drop(Request* request) {
    if (request->target != nullptr) request->target->release();
    delete request;
  }

  void push(Request* request) {
    {
      std::lock_guard<std::mutex> lock(requestLock);
      requests.push_back(request);
      // Counted under the same lock as the push, so waitUntilDecoded cannot see a queued request
      // with a count of 0.
      ++undecoded;
    }
    wake.notify_one();
  }

  // Never waits for a decode: with no result ready it returns false and the frame goes on.
  bool pop(Result* out) {
    std::lock_guard<std::mutex> lock(resultLock);
    if (results.empty()) return false;
    *out = results.front();
    results.pop_front();
    return true;
  }

  void waitUntilDecoded() {
    std::unique_lock<std::mutex> lock(requestLock);
    decoded.wait(lock, [this] { return undecoded == 0; });
  }

  // Decodes only: no GL, no dictionary, no scheduler. Every request comes back
  // as a result, with or without an image, so that the main thread can finish it.
  void run() {
    for (;;) {
      CCThreadAutoreleaseScope scope;
      scope.createAutoreleasePool();
      Request* request = nullptr;
      {
        // Held just to take a request, not while decoding, so push does not wait for a file to be
        // read.
        std::unique_lock<std::mutex> lock(requestLock);
        wake.wait(lock, [this] { return quit || !requests.empty(); });
        // Tested before the queue is read, so requests still waiting are left to the destructor.
        if (quit) return;
        request = requests.front();
        requests.pop_front();
      }
      CCImage* image = nullptr;
      if (request->decodable) {
        image = new CCImage();
        if (!image->initWithImageFileThreadSafe(request->readPath.c_str(), request->format)) {
          image->release();
          image = nullptr;
        }
      }
      {
        // Must come before the count falls below, or a caller of waitUntilDecoded could wake
        // before the last result is there.
        std::lock_guard<std::mutex> lock(resultLock);
        results.push_back(Result{request, image});
      }
      bool idle;
      {
        std::lock_guard<std::mutex> lock(requestLock);
        idle = --undecoded == 0;
      }
      if (idle) decoded.notify_all();
    }
  }
};

// Creates the cache on first use, and again after a purge, registering its hooks each time.
CCTextureCache* CCTextureCache::sharedTextureCache() {
  if (sharedInstance == nullptr) {
    sharedInstance = new CCTextureCache();
    ccRegisterSharedPurge(purgeSharedTextureCache);
    ccRegisterCacheTrim(removeUnusedSharedTextures, kCCTrimGLObjects);
  }
  return sharedInstance;
}

void CCTextureCache::purgeSharedTextureCache() {
  CCTextureCache* cache = sharedInstance;
  // Cleared before the release, so code that runs during destruction does not get the dying cache.
  sharedInstance = nullptr;
  if (cache != nullptr) cache->release();
}

CCTextureCache::CCTextureCache() : m_pTextures(new CCDictionary()) {}

CCTextureCache::~CCTextureCache() {
  // Joins the thread and drops the leftover requests before the cache's other members go.
  delete m_pLoader;
  if (m_pAsyncScheduler != nullptr) m_pAsyncScheduler->release();
  m_pTextures->release();
  // Covers a last release that did not come through purgeSharedTextureCache, which would leave the
  // pointer dangling.
  if (sharedInstance == this) sharedInstance = nullptr;
}

// The dictionary's reference replaces the one from new, so the returned texture lasts as long as
// its entry unless the caller retains it. A failure leaves no entry.
CCTexture2D* CCTextureCache::addDecodedImage(CCImage* image, const std::string& key) {
  auto* texture = new CCTexture2D();
  if (!texture->initWithImage(image)) {
    texture->release();
    return nullptr;
  }
  m_pTextures->setObject(texture, key);
  texture->release();
  return texture;
}

// Null for a null path, a file that is not found or one that gives no texture. Failures are not
// cached, so the next call tries again.
CCTexture2D* CCTextureCache::addImage(const char* path) {
  if (path == nullptr) return nullptr;
  // Resolved first, so different spellings of one file that lead to the same full path share an
  // entry.
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  if (fullPath.empty()) return nullptr;
  if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;

  CCImage::EImageFormat format;
  switch (fileKindOf(fullPath, &format)) {
    case FileKind::Pvr:
      return addPVRImage(fullPath.c_str());
    case FileKind::Etc:
      return addETCImage(fullPath.c_str());
    case FileKind::Image:
      break;
  }
  auto* image = new CCImage();
  CCTexture2D* texture = nullptr;
  if (image->initWithImageFile(fullPath.c_str(), format)) texture = addDecodedImage(image, fullPath);
  image->release();
  return texture;
}

// Caches under the path exactly as passed; addImage passes the full path, so its own lookup finds
// the texture next time.
CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
  if (path == nullptr) return nullptr;
  if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(path))) return cached;
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  auto* texture = new CCTexture2D();
  if (!texture->initWithPVRFile(fullPath.c_str())) {
    texture->release();
    return nullptr;
  }
  m_pTextures->setObject(texture, path);
  // The pool holds a second reference until it drains. Until then the texture outlives a removal
  // from the cache, and removeUnusedTextures counts it as used.
  texture->autorelease();
  return texture;
}

// Follows the same steps as addPVRImage. As initWithETCFile is always false here, the result is
// null unless the path is already a key.
CCTexture2D* CCTextureCache::addETCImage(const char* path) {
  if (path == nullptr) return nullptr;
  if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(path))) return cached;
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  auto* texture = new CCTexture2D();
  if (!texture->initWithETCFile(fullPath.c_str())) {
    texture->release();
    return nullptr;
  }
  m_pTextures->setObject(texture, path);
  texture->autorelease();
  return texture;
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
  std::string fullPath;
  if (key != nullptr) {
    fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(key);
    // A texture under this key wins: the image is then ignored and may even be null.
    if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;
  }
  if (image == nullptr) {
    ccSayOnceHere("addUIImage: no image is given for the key %s", key != nullptr ? ccQuoted(key).c_str() : "(none)");
    return nullptr;
  }
  auto* texture = new CCTexture2D();
  // An empty texture is never cached: a later call with the key tries again.
  // initWithImage said why the image makes no texture.
  if (!texture->initWithImage(image)) {
    texture->release();
    return nullptr;
  }
  if (key == nullptr) return texture;
  m_pTextures->setObject(texture, fullPath);
  texture->autorelease();
  return texture;
}

void CCTextureCache::addImageAsync(const char* path, CCObject* target, SEL_CallFuncO callback) {
  queueAsync(path, target, callback, 0);
}

void CCTextureCache::addImageAsync(const char* path, int luaHandler) { queueAsync(path, nullptr, nullptr, luaHandler); }

// Serves both kinds of caller, a member function on target or a script handler, where 0 means
// none. A null texture tells them that the load failed.
void CCTextureCache::deliver(CCTexture2D* texture, CCObject* target, SEL_CallFuncO callback, int luaHandler) {
  if (target != nullptr && callback != nullptr) (target->*callback)(texture);
  if (luaHandler != 0) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine())
      engine->dispatchEvent(luaHandler, kAsyncEventName, texture, texture != nullptr ? kTextureClassName : nullptr);
  }
}

// Ends either in a delivery within this call, when the texture is cached or loading cannot start,
// or in a request that asyncLoadCallback finishes later.
void CCTextureCache::queueAsync(const char* path, CCObject* target, SEL_CallFuncO callback, int luaHandler) {
  // Called once, then released.
  ScriptHandler handler(luaHandler);
  if (path == nullptr) {
    ccSayOnceHere("addImageAsync: no path given");
    return;
  }
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) {
    // Runs the callback before addImageAsync returns, so callers must set up their own state
    // before they call it.
    deliver(cached, target, callback, luaHandler);
    return;
  }

  CCScheduler* scheduler = directorScheduler();
  if (scheduler == nullptr) {
    CCLog("addImageAsync: the director has no scheduler; %s is not loaded", ccQuoted(fullPath).c_str());
    deliver(nullptr, target, callback, luaHandler);
    return;
  }
  if (m_pLoader == nullptr) {
    try {
      // When the thread cannot start, the exception comes before the assignment: m_pLoader stays
      // null and the next call tries again.
      m_pLoader = new AsyncLoader();
    } catch (const std::system_error& error) {
      CCLog("addImageAsync: the loader thread cannot start (%s); %s is not loaded", error.what(),
            ccQuoted(fullPath).c_str());
      deliver(nullptr, target, callback, luaHandler);
      return;
    }
  }
  // Scheduled once for the whole batch, with interval 0, which means every frame.
  if (m_uPendingAsync == 0) {
    // Kept until the last completion, which unschedules from this same scheduler.
    if (scheduler != m_pAsyncScheduler) {
      scheduler->retain();
      if (m_pAsyncScheduler != nullptr) m_pAsyncScheduler->release();
      m_pAsyncScheduler = scheduler;
    }
    scheduler->scheduleSelector(schedule_selector(CCTextureCache::asyncLoadCallback), this, 0, false);
  }
  // Counts requests not yet delivered, so it stays up longer than the loader's undecoded.
  ++m_uPendingAsync;

  auto* request = new AsyncLoader::Request();
  request->fullPath = fullPath;
  request->readPath = absolutePathOf(fullPath);
  // PVR and ETC files need GL to load; they and unknown kinds fail here.
  CCImage::EImageFormat format = CCImage::kFmtUnKnown;
  request->decodable =
      !fullPath.empty() && fileKindOf(fullPath, &format) == FileKind::Image && format != CCImage::kFmtUnKnown;
  request->format = format;
  request->target = target;
  request->callback = callback;
  // Ownership moves to the request; otherwise the local handler would release the script function
  // on return.
  request->luaHandler = std::move(handler);
  if (target != nullptr) target->retain();
  // Last, because the loader thread may read the request at once.
  m_pLoader->push(request);
}

// On return the images are decoded, but they become textures later, one for each run of
// asyncLoadCallback.
void CCTextureCache::waitForAsyncDecoding() {
  if (m_pLoader != nullptr) m_pLoader->waitUntilDecoded();
}

// Finishes at most one request a frame, which spreads the GL uploads: 10 decoded images take 10
// frames. A frame with no result ready does nothing.
void CCTextureCache::asyncLoadCallback(float dt) {
  (void)dt;
  AsyncLoader::Result result;
  if (m_pLoader == nullptr || !m_pLoader->pop(&result)) return;
  // A callback may purge the cache; the cache outlives this call.
  retain();

  AsyncLoader::Request* request = result.request;
  CCTexture2D* texture = nullptr;
  if (result.image != nullptr) {
    // A synchronous load or an earlier request may have cached the path since.
    texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(request->fullPath));
    if (texture == nullptr) texture = addDecodedImage(result.image, request->fullPath);
    result.image->release();
  }
  // The image's reader said why the file gave no texture, once per file.
  // Held through the callbacks, which may remove it from the cache.
  if (texture != nullptr) texture->retain();
  deliver(texture, request->target, request->callback, request->luaHandler.id());
  if (texture != nullptr) texture->release();
  // After the delivery, since the request holds the references to the target and the script
  // handler.
  AsyncLoader::drop(request);

  // Lowered after the callback. If the last callback queues another load, the count goes from 1 to
  // 2 and back to 1, so the selector is neither scheduled twice nor removed too early.
  if (--m_uPendingAsync == 0 && m_pAsyncScheduler != nullptr)
    m_pAsyncScheduler->unscheduleSelector(schedule_selector(CCTextureCache::asyncLoadCallback), this);
  // May destroy the cache if a callback purged it, so nothing may touch a member after this.
  release();
}

// Looks up the resolved path and never loads anything.
CCTexture2D* CCTextureCache::textureForKey(const char* key) {
  if (key == nullptr) return nullptr;
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(key);
  return static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath));
}

// Walks the whole dictionary and returns the first match. The string belongs to the entry and goes
// with it, so copy it to keep it.
const char* CCTextureCache::keyForTexture(CCTexture2D* texture) {
  if (texture == nullptr) return nullptr;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pTextures, element) {
    if (element->getObject() == texture) return element->getStrKey();
  }
  return nullptr;
}

// Text for messages: the quoted key if the texture is cached, else its size in pixels.
std::string CCTextureCache::nameForTexture(CCTexture2D* texture) {
  if (const char* key = keyForTexture(texture)) return ccQuoted(key);
  if (texture == nullptr) return "no texture";
  return "a texture of " + std::to_string(texture->getPixelsWide()) + " x " + std::to_string(texture->getPixelsHigh()) +
         " pixels";
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
  if (texture == nullptr) return;
  // Takes every key the texture is stored under, so no entry keeps it in the cache.
  CCArray* keys = m_pTextures->allKeysForObject(texture);
  if (keys != nullptr) m_pTextures->removeObjectsForKeys(keys);
}

void CCTextureCache::removeTextureForKey(const char* key) {
  if (key == nullptr) return;
  m_pTextures->removeObjectForKey(CCFileUtils::sharedFileUtils()->fullPathForFilename(key));
}

// Textures retained elsewhere live on, but a later load of the same file makes a second one.
void CCTextureCache::removeAllTextures() { m_pTextures->removeAllObjects(); }

void CCTextureCache::removeUnusedTextures() {
  std::vector<std::string> unused;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pTextures, element) {
    // A count of 1 is the dictionary's own reference, so nobody else holds the texture. Keys are
    // copied and removed after the walk, because removing an entry changes the dictionary being
    // walked and frees its key.
    if (element->getObject()->retainCount() == 1) unused.emplace_back(element->getStrKey());
  }
  for (const std::string& key : unused) m_pTextures->removeObjectForKey(key);
}

// The copy retains the textures, so while it lives removeUnusedTextures finds none of them unused.
CCDictionary* CCTextureCache::snapshotTextures() {
  CCDictionary* snapshot = CCDictionary::create();
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pTextures, element) { snapshot->setObject(element->getObject(), element->getStrKey()); }
  return snapshot;
}

void CCTextureCache::dumpCachedTextureInfo() {}

}  // namespace cocos2d
