// Scene files, JSON and binary, from scratch files: node trees with their
// components in both attach modes, and the triggers built into objects and,
// with a script engine installed, written out as JSON text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCDirector.h"
#include "extensions/studio/reader/SceneReader.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/RecordingScriptEngine.h"

using namespace cocos2d;
using cocos2d::extension::SceneReader;

namespace {

void readBoth(const std::string& json, const std::string& csb, int attachComponent) {
  SceneReader* reader = SceneReader::sharedSceneReader();
  for (const std::string* path : {&json, &csb}) {
    CCNode* root = reader->createNodeWithSceneFile(path->c_str(), attachComponent);
    if (root != nullptr) {
      root->onEnter();
      reader->getNodeByTag(1);
      root->onExit();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string json = varnowe_fuzz::scratchPath(".json");
  static const std::string csb = varnowe_fuzz::scratchPath(".csb");
  if (!varnowe_fuzz::writeScratch(json, data, size) || !varnowe_fuzz::writeScratch(csb, data, size)) return 0;
  CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Null);
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCDirector::sharedDirector();
  readBoth(json, csb, SceneReader::ATTACH_EMPTY_NODE);
  {
    ScopedRecordingScriptEngine engine;
    readBoth(json, csb, SceneReader::ATTACH_RENDER_NODE);
  }
  SceneReader::purge();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
