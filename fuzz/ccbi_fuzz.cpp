// Binary scene files through the reader over the shared loader library, from
// a scratch file that may nest itself by name; the loaded tree runs each of
// its sequences for a few frames in a headless engine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBProxy.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCBSequence.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

struct Engine {
  Engine() : gl(64, 64, HeadlessGL::kWithDirector) {
    CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Null);
    if (!gl.ok()) return;
    scene = CCScene::create();
    scene->retain();
    gl.director()->runWithScene(scene);
    RunLoop::main().runFrames(1);
    std::error_code error;
    folder = varnowe_fuzz::scratchPath("-ccbi");
    std::filesystem::create_directories(folder, error);
    static const std::string made = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
  }
  HeadlessGL gl;
  CCScene* scene = nullptr;
  std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine* shared = new Engine();
  if (shared->scene == nullptr) return 0;
  // "scene.ccbi" beside the input lets a file nest itself by name.
  const std::string file = shared->folder + "/scene.ccbi";
  if (!varnowe_fuzz::writeScratch(file, data, size)) return 0;

  CCBProxy* proxy = CCBProxy::create();
  CCBReader* reader = proxy->createCCBReader();
  reader->setCCBRootPath((shared->folder + "/").c_str());
  CCNode* root = proxy->readCCBFromFile(file.c_str(), reader, true);
  if (root != nullptr) {
    shared->scene->addChild(root);
    CCBAnimationManager* manager = reader->getAnimationManager();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(manager->getSequences(), object) {
      manager->runAnimationsForSequenceIdTweenDuration(static_cast<CCBSequence*>(object)->getSequenceId(), 0.05f);
      RunLoop::main().runFrames(4);
    }
    root->removeFromParentAndCleanup(true);
  }
  // Timelines of nested files that never joined the scene wait paused; drop them.
  CCDirector::sharedDirector()->getActionManager()->removeAllActions();
  RunLoop::main().runFrames(1);
  return 0;
}
