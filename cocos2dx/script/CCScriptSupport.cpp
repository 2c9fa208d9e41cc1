#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

CCScriptEngineHolder* CCScriptEngineHolder::sharedManager() {
  // Never freed: object destructors may reach the engine during process exit.
  static CCScriptEngineHolder* holder = new CCScriptEngineHolder();
  return holder;
}

CCScriptEngineProtocol* CCScriptEngineHolder::installedEngine() {
  return sharedManager()->m_pScriptEngine;
}

void CCScriptEngineHolder::setScriptEngine(CCScriptEngineProtocol* engine) {
  // Destroying the engine that is about to be installed again would leave a
  // dangling pointer in the holder.
  if (engine == m_pScriptEngine) return;
  CCScriptEngineProtocol* previous = m_pScriptEngine;
  m_pScriptEngine = engine;
  delete previous;
}

}  // namespace cocos2d
