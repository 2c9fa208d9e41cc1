#include "cocos2dx/script/ScriptHandler.h"

#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

ScriptHandler& ScriptHandler::operator=(ScriptHandler&& other) noexcept {
  if (this != &other) reset(other.handOver());
  return *this;
}

void ScriptHandler::reset(int id) {
  if (id <= 0) id = 0;
  if (id == id_) return;
  // The holder names the new id before the old function goes: a release may
  // reach code that reads the holder again.
  const int released = id_;
  id_ = id;
  if (released == 0) return;
  // Handlers exist only once an engine is installed, but it may be
  // uninstalled before the last holder dies (tests, shutdown).
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) engine->releaseHandler(released);
}

}  // namespace cocos2d
