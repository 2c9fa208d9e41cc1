/*
 * Turns native widget, armature and timeline events into calls of Lua handlers. Each callback
 * pushes its arguments on the engine's Lua stack in the order the handler receives them, then
 * callAndClean runs the handler and cleans the stack. Scroll view and timeline events first pass
 * through a ScriptListenerRun, built from the listener, the event's source and name, and a
 * function that describes the source in words; the handler is called only if the run delivers.
 */
#include "scripting/lua/delegates/LuaEventWrappers.h"

#include <string>

#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/Timeline.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

namespace {

CCLuaStack* engineStack() { return CCLuaEngine::defaultEngine()->getLuaStack(); }

// A handler may replace or drop the listener that calls it: the listener is
// held until the call is over, and nothing of it is read afterwards.
void callAndClean(CCObject* listener, CCLuaStack* stack, int handler, int numArgs) {
  // The caller must have pushed exactly numArgs values, and passes the handler id by value, so a
  // handler that resets its own wrapper does not change the id in use.
  listener->retain();
  stack->executeHandler(handler, numArgs);
  stack->clean();
  // This can drop the last reference and destroy the listener, so callers return straight
  // afterwards without touching a member.
  listener->release();
}

// The new wrapper belongs to the autorelease pool: a caller that wants it beyond the pool's next
// drain must retain it.
template <typename Wrapper>
Wrapper* createAutoreleased() {
  auto* wrapper = new Wrapper();
  wrapper->autorelease();
  return wrapper;
}

}  // namespace

LuaCocoStudioEventListener* LuaCocoStudioEventListener::create() {
  return createAutoreleased<LuaCocoStudioEventListener>();
}

LuaArmatureWrapper* LuaArmatureWrapper::create() { return createAutoreleased<LuaArmatureWrapper>(); }

LuaActionTimelineWrapper* LuaActionTimelineWrapper::create() { return createAutoreleased<LuaActionTimelineWrapper>(); }

void LuaCocoStudioEventListener::eventCallback(CCObject* sender, int type) {
  // Tested before anything is pushed, so returning here leaves no arguments behind on the stack.
  if (!m_handler) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(sender, "CCObject");
  stack->pushInt(type);
  callAndClean(this, stack, m_handler.id(), 2);
}

namespace {

// The type as scripts name it.
ScriptListenerEvent studioViewEvent(CCObject* sender, int type) {
  // Indexed by the event type, so the order must match the scroll view enumeration: type 0 is
  // SCROLL_TO_TOP and type 4 is SCROLLING. A new event needs its name here and a wider range check
  // below.
  static const char* const kScrollNames[] = {
      "SCROLLVIEW_EVENT_SCROLL_TO_TOP",   "SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM", "SCROLLVIEW_EVENT_SCROLL_TO_LEFT",
      "SCROLLVIEW_EVENT_SCROLL_TO_RIGHT", "SCROLLVIEW_EVENT_SCROLLING",        "SCROLLVIEW_EVENT_BOUNCE_TOP",
      "SCROLLVIEW_EVENT_BOUNCE_BOTTOM",   "SCROLLVIEW_EVENT_BOUNCE_LEFT",      "SCROLLVIEW_EVENT_BOUNCE_RIGHT"};
  const char* name = "view event";
  // Page views are tested first because their types come from a separate enumeration, whose
  // numbers would otherwise pick scroll names. A page view event other than turning keeps the
  // general name.
  if (dynamic_cast<ui::PageView*>(sender) != nullptr) {
    if (type == ui::PAGEVIEW_EVENT_TURNING) name = "PAGEVIEW_EVENT_TURNING";
  } else if (type >= 0 && type <= ui::SCROLLVIEW_EVENT_BOUNCE_RIGHT) {
    name = kScrollNames[type];
  }
  // A null sender fails the cast above, takes a scroll name by its type and is reported with
  // object id 0.
  return {sender != nullptr ? sender->objectId : 0, name};
}

// A widget as the editor names it; another node by its tag, which a file's
// nodes all have (0 unless the file gives one): its class and children then.
std::string nameOfNode(CCNode* node) {
  if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
    std::string name = widget->getDescription();
    // The quoted name is added only when there is one: description Button with name ok reads
    // Button "ok".
    if (widget->getName()[0] != '\0') name += std::string(" \"") + widget->getName() + "\"";
    return name;
  }
  // Both 0 and -1 count as no tag, so such nodes are described by their children instead, as in "a
  // node of 1 child" or "a node of 0 children".
  if (node->getTag() != 0 && node->getTag() != -1) return "the node of tag " + std::to_string(node->getTag());
  const unsigned int children = node->getChildrenCount();
  return "a node of " + std::to_string(children) + (children == 1 ? " child" : " children");
}

}  // namespace

void LuaScrollViewEventListener::eventCallback(CCObject* sender, int type) {
  // The run is a local that lasts until this function returns, so it spans the handler call made
  // through the base class.
  ScriptListenerRun run(CCLuaEngine::defaultEngine()->listenerOf(getHandler()), studioViewEvent(sender, type),
                        [sender] {
                          auto* node = dynamic_cast<CCNode*>(sender);
                          return node != nullptr ? nameOfNode(node) : std::string("a scroll view");
                        });
  // The base class does the check for a missing handler, the pushing and the call.
  if (run.delivers()) LuaCocoStudioEventListener::eventCallback(sender, type);
}

void LuaArmatureWrapper::movementEventCallback(CCObject* armature, int movementType, const char* movementId) {
  if (!m_handler) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(armature, "CCArmature");
  stack->pushInt(movementType);
  stack->pushString(movementId);
  callAndClean(this, stack, m_handler.id(), 3);
}

void LuaArmatureWrapper::frameEventCallback(CCObject* bone, const char* eventName, int originFrameIndex,
                                            int currentFrameIndex) {
  if (!m_handler) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(bone, "CCBone");
  stack->pushString(eventName);
  stack->pushInt(originFrameIndex);
  stack->pushInt(currentFrameIndex);
  callAndClean(this, stack, m_handler.id(), 4);
}

void LuaArmatureWrapper::asyncLoadCallback(float percent) {
  if (!m_handler) return;
  CCLuaStack* stack = engineStack();
  stack->pushFloat(percent);
  callAndClean(this, stack, m_handler.id(), 1);
}

// The frame's timeline action raised the event; a frame out of every action
// stands for itself.
void LuaActionTimelineWrapper::frameEventCallback(CCObject* frame) {
  if (!m_handler) return;
  using namespace cocostudio::timeline;
  // Each step of the chain from frame to timeline to action may give null, and a null at any point
  // falls through to the fallback below.
  auto* keyFrame = dynamic_cast<Frame*>(frame);
  Timeline* timeline = keyFrame != nullptr ? keyFrame->getTimeline() : nullptr;
  CCObject* action = timeline != nullptr ? timeline->getActionTimeline() : nullptr;
  // Guarantees a non-null action, since its objectId is read next: the frame if there is one,
  // otherwise this wrapper.
  if (action == nullptr) action = frame != nullptr ? frame : this;
  ScriptListenerRun run(CCLuaEngine::defaultEngine()->listenerOf(m_handler.id()), {action->objectId, "frame event"},
                        [action] {
                          auto* timelineAction = dynamic_cast<ActionTimeline*>(action);
                          CCNode* node = timelineAction != nullptr ? timelineAction->getTarget() : nullptr;
                          // Covers both an action that is no ActionTimeline and one without a
                          // target. The explicit std::string keeps the lambda's two return types
                          // equal, as deduction requires.
                          if (node == nullptr) return std::string("ActionTimeline");
                          return "ActionTimeline (on " + nameOfNode(node) + ")";
                        });
  // Decided before the frame is pushed, so an undelivered event leaves the stack as it was.
  if (!run.delivers()) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(frame, "Frame");
  callAndClean(this, stack, m_handler.id(), 1);
}

}  // namespace cocos2d
