// Interface files, JSON and binary, from scratch files: widget trees read with
// the common widget reader, and the action named "a" positioned and played.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/actions/ActionObject.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "fuzz/FuzzSupport.h"

using namespace cocos2d;
using namespace cocostudio;

namespace {

// A widget class without a reader of its own, read by "WidgetReader".
CCObject* createPlainWidget() { return ui::Widget::create(); }

ObjectFactory::TypeEntry s_plainWidget("Widget", &createPlainWidget);

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void readAndPlay(const std::string& path, bool binary) {
  GUIReader* reader = GUIReader::shareReader();
  ui::Widget* root = binary ? reader->widgetFromBinaryFile(path.c_str()) : reader->widgetFromJsonFile(path.c_str());
  if (root != nullptr) root->onEnter();
  ActionObject* action = ActionManager::shareManager()->getActionByName(baseName(path).c_str(), "a");
  if (action != nullptr) {
    action->updateToFrameByTime(0.25f);
    action->play();
    for (int i = 0; i < 3; ++i) CCDirector::sharedDirector()->getScheduler()->update(0.1f);
    action->pause();
    action->stop();
  }
  if (root != nullptr) root->onExit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string json = varnowe_fuzz::scratchPath(".json");
  static const std::string csb = varnowe_fuzz::scratchPath(".csb");
  if (!varnowe_fuzz::writeScratch(json, data, size) || !varnowe_fuzz::writeScratch(csb, data, size)) return 0;
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // Made first, so that widgets take its action manager and the actions its scheduler.
  CCDirector::sharedDirector();
  readAndPlay(json, false);
  readAndPlay(csb, true);
  ActionManager::shareManager()->releaseActions();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
