#include "scripting/lua/delegates/LuaEventWrappers.h"

#include <string>

#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/delegates/LuaScrollListenerRun.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

namespace {

CCLuaStack* engineStack() { return CCLuaEngine::defaultEngine()->getLuaStack(); }

// A handler may replace or drop the listener that calls it: the listener is
// held until the call is over, and nothing of it is read afterwards.
void callAndClean(CCObject* listener, CCLuaStack* stack, int handler, int numArgs) {
  listener->retain();
  stack->executeHandler(handler, numArgs);
  stack->clean();
  listener->release();
}

// Never creates an engine: a wrapper may die after the engine has gone.
void releaseHandler(int handler) {
  if (handler == 0) return;
  if (CCLuaEngine* engine = CCLuaEngine::existingEngine()) engine->releaseHandler(handler);
}

template <typename Wrapper>
Wrapper* createAutoreleased() {
  auto* wrapper = new Wrapper();
  wrapper->autorelease();
  return wrapper;
}

}  // namespace

LuaCocoStudioEventListener::~LuaCocoStudioEventListener() { releaseHandler(m_handler); }

LuaCocoStudioEventListener* LuaCocoStudioEventListener::create() {
  return createAutoreleased<LuaCocoStudioEventListener>();
}

LuaArmatureWrapper::~LuaArmatureWrapper() { releaseHandler(m_handler); }

LuaArmatureWrapper* LuaArmatureWrapper::create() { return createAutoreleased<LuaArmatureWrapper>(); }

LuaActionTimelineWrapper::~LuaActionTimelineWrapper() { releaseHandler(m_handler); }

LuaActionTimelineWrapper* LuaActionTimelineWrapper::create() { return createAutoreleased<LuaActionTimelineWrapper>(); }

void LuaCocoStudioEventListener::eventCallback(CCObject* sender, int type) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(sender, "CCObject");
  stack->pushInt(type);
  callAndClean(this, stack, m_handler, 2);
}

// A studio view is named as the editor names it.
void LuaScrollViewEventListener::eventCallback(CCObject* sender, int type) {
  LuaScrollListenerRun run(sender, this, [sender] {
    auto* widget = dynamic_cast<ui::Widget*>(sender);
    if (widget == nullptr) return std::string("a scroll view");
    std::string name = widget->getDescription();
    if (widget->getName()[0] != '\0') name += std::string(" \"") + widget->getName() + "\"";
    return name;
  });
  if (run.delivers()) LuaCocoStudioEventListener::eventCallback(sender, type);
}

void LuaArmatureWrapper::movementEventCallback(CCObject* armature, int movementType, const char* movementId) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(armature, "CCArmature");
  stack->pushInt(movementType);
  stack->pushString(movementId);
  callAndClean(this, stack, m_handler, 3);
}

void LuaArmatureWrapper::frameEventCallback(CCObject* bone, const char* eventName, int originFrameIndex,
                                            int currentFrameIndex) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(bone, "CCBone");
  stack->pushString(eventName);
  stack->pushInt(originFrameIndex);
  stack->pushInt(currentFrameIndex);
  callAndClean(this, stack, m_handler, 4);
}

void LuaArmatureWrapper::asyncLoadCallback(float percent) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushFloat(percent);
  callAndClean(this, stack, m_handler, 1);
}

void LuaActionTimelineWrapper::frameEventCallback(CCObject* frame) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(frame, "Frame");
  callAndClean(this, stack, m_handler, 1);
}

}  // namespace cocos2d
