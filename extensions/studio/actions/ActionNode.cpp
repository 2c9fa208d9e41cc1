/*
 * Turns the key frames of one widget into a cocos2d action and plays, holds or seeks it. The two
 * readers sort frames into one list per frame type and then bind the widget by its action tag;
 * setUnitTime has to follow, because it calls buildAction, which needs both. buildAction makes one
 * sequence per type and spawns them side by side, and play wraps the result and runs it through a
 * CCSpeed. updateToFrameByTime works without the combined action and poses the widget straight
 * from the frames.
 */
#include "extensions/studio/actions/ActionNode.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/actions/ActionFrame.h"
#include "extensions/studio/gui/UIHelper.h"
#include "extensions/studio/gui/Widget.h"

namespace cocostudio {

using namespace cocos2d;

namespace {

// Frame index, easing and parameters, the same for every frame of one record.
void setUpFrame(ActionFrame* frame, int index, int easing, const std::vector<float>& parameters) {
  frame->setEasingType(easing);
  frame->setEasingParameters(parameters);
  frame->setFrameIndex(index);
}

// Keeps the low eight bits instead of clamping: 256 becomes 0 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }

}  // namespace

ActionNode::ActionNode() {
  m_frameLists = CCArray::create();
  m_frameLists->retain();
  // Each type gets its list up front, even if it stays empty, so the loops over types can call
  // count() on what getFrames returns without a null check.
  for (int i = 0; i < m_frameTypeCount; ++i) m_frameLists->addObject(CCArray::create());
}

ActionNode::~ActionNode() {
  CC_SAFE_RELEASE(m_runner);
  CC_SAFE_RELEASE(m_playWrapper);
  CC_SAFE_RELEASE(m_combinedAction);
  CC_SAFE_RELEASE(m_frameLists);
  CC_SAFE_RELEASE(m_target);
}

// Frame indices turn into seconds when the action is built, so a new unit time needs a rebuild.
// Without a bound target the value is just stored.
void ActionNode::setUnitTime(float unitTime) {
  m_unitTime = unitTime;
  buildAction();
}

// The order of calls is the order of play, as nothing sorts by frame index. A frame whose type has
// no list is ignored, and a frame added after buildAction is not played until the next build.
void ActionNode::addFrame(ActionFrame* frame) {
  if (frame == nullptr) return;
  const int type = frame->getFrameType();
  if (type < 0 || type >= m_frameTypeCount) return;
  CCArray* list = getFrames(type);
  if (static_cast<int>(list->count()) >= kMaxFramesPerType) {
    if (static_cast<int>(list->count()) == kMaxFramesPerType)
      ccSayOnceOfSource(
          "", ccFormat("Interface action: more than %d frames of one kind for action tag %d; the rest are dropped",
                       kMaxFramesPerType, m_actionTag));
    return;
  }
  list->addObject(frame);
}

CCArray* ActionNode::getFrames(int frameType) const {
  if (frameType < 0 || frameType >= m_frameTypeCount) return nullptr;
  return static_cast<CCArray*>(m_frameLists->objectAtIndex(frameType));
}

float ActionNode::frameTime(ActionFrame* frame) const {
  return static_cast<float>(frame->getFrameIndex()) * m_unitTime;
}

float ActionNode::tweenDuration(ActionFrame* from, ActionFrame* to) const {
  // Wide, so that hostile indices cannot overflow; frames out of order last 0.
  const int64_t steps = static_cast<int64_t>(to->getFrameIndex()) - from->getFrameIndex();
  return steps > 0 ? static_cast<float>(steps) * m_unitTime : 0.0f;
}

// One record can yield up to five frames, one per property it holds, all with the same index,
// easing and parameters. The first key of a property decides whether its frame is made; a missing
// partner reads as 0, so "positionx" of 40 alone gives the position (40, 0).
void ActionNode::initWithDictionary(const rapidjson::Value& dictionary, CCObject* root) {
  JsonReadHelper* json = JsonReadHelper::shared();
  m_actionTag = json->getInt(dictionary, "ActionTag", 0);
  const rapidjson::Value& records = json->getMember(dictionary, "actionframelist");
  const int count = json->getArraySize(dictionary, "actionframelist", 0);
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& record = json->getElement(records, i);
    const int index = json->getInt(record, "frameid", 0);
    const int easing = json->getInt(record, "tweenType", 0);
    std::vector<float> parameters;
    const int parameterCount = json->getArraySize(record, "tweenParameter", 0);
    for (int p = 0; p < parameterCount; ++p) parameters.push_back(json->getFloatAt(record, "tweenParameter", p, 0));

    if (json->hasMember(record, "positionx")) {
      auto* frame = new ActionMoveFrame();
      setUpFrame(frame, index, easing, parameters);
      frame->setPosition(CCPoint(json->getFloat(record, "positionx", 0), json->getFloat(record, "positiony", 0)));
      addFrame(frame);
      // The list holds its own reference by now. If addFrame turned the frame away, this release
      // frees it.
      frame->release();
    }
    if (json->hasMember(record, "scalex")) {
      auto* frame = new ActionScaleFrame();
      setUpFrame(frame, index, easing, parameters);
      frame->setScaleX(json->getFloat(record, "scalex", 0));
      frame->setScaleY(json->getFloat(record, "scaley", 0));
      addFrame(frame);
      frame->release();
    }
    if (json->hasMember(record, "rotation")) {
      auto* frame = new ActionRotationFrame();
      setUpFrame(frame, index, easing, parameters);
      frame->setRotation(json->getFloat(record, "rotation", 0));
      addFrame(frame);
      frame->release();
    }
    if (json->hasMember(record, "opacity")) {
      auto* frame = new ActionFadeFrame();
      setUpFrame(frame, index, easing, parameters);
      frame->setOpacity(json->getInt(record, "opacity", 0));
      addFrame(frame);
      frame->release();
    }
    if (json->hasMember(record, "colorr")) {
      auto* frame = new ActionTintFrame();
      setUpFrame(frame, index, easing, parameters);
      frame->setColor(ccc3(lowByte(json->getInt(record, "colorr", 0)), lowByte(json->getInt(record, "colorg", 0)),
                           lowByte(json->getInt(record, "colorb", 0))));
      addFrame(frame);
      frame->release();
    }
  }
  // Comes after the tag has been read, since the search for the widget goes by m_actionTag.
  bindToRoot(root);
}

void ActionNode::initWithBinary(const CsbDocument& document, const CsbNode* node, CCObject* root) {
  const CsbNode* frameList = nullptr;
  // There is no early exit, so when a key occurs twice the last one counts.
  for (int i = 0; node != nullptr && i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    const char* key = child->getName(document);
    if (std::strcmp(key, "ActionTag") == 0) {
      m_actionTag = csbTextToInt(child->getValue(document));
    } else if (std::strcmp(key, "actionframelist") == 0) {
      frameList = child;
    }
  }
  for (int r = 0; frameList != nullptr && r < frameList->getChildCount(); ++r) {
    const CsbNode* record = frameList->getChild(document, r);
    // These values start afresh for each record, so nothing carries over from the record before.
    int index = 0;
    int easing = 0;
    std::vector<float> parameters;
    float x = 0;
    float scaleX = 0;
    // A channel that does not arrive before "colorr" stays -1, which lowByte turns into 255.
    int green = -1;
    int blue = -1;
    // A frame is made as soon as its closing key turns up, so the order of entries matters.
    // "frameid", "tweenType" and "tweenParameter" must come before the values, "positionx" before
    // "positiony", "scalex" before "scaley", and "colorb" and "colorg" before "colorr". A key that
    // comes later does not reach a frame already made.
    for (int k = 0; k < record->getChildCount(); ++k) {
      const CsbNode* entry = record->getChild(document, k);
      const char* key = entry->getName(document);
      const char* value = entry->getValue(document);
      ActionFrame* made = nullptr;
      if (std::strcmp(key, "frameid") == 0) {
        index = csbTextToInt(value);
      } else if (std::strcmp(key, "tweenType") == 0) {
        easing = csbTextToInt(value);
      } else if (std::strcmp(key, "tweenParameter") == 0) {
        for (int p = 0; p < entry->getChildCount(); ++p)
          parameters.push_back(csbTextToFloat(entry->getChild(document, p)->getValue(document)));
      } else if (std::strcmp(key, "positionx") == 0) {
        x = csbTextToFloat(value);
      } else if (std::strcmp(key, "positiony") == 0) {
        auto* frame = new ActionMoveFrame();
        frame->setPosition(CCPoint(x, csbTextToFloat(value)));
        made = frame;
      } else if (std::strcmp(key, "scalex") == 0) {
        scaleX = csbTextToFloat(value);
      } else if (std::strcmp(key, "scaley") == 0) {
        auto* frame = new ActionScaleFrame();
        frame->setScaleX(scaleX);
        frame->setScaleY(csbTextToFloat(value));
        made = frame;
      } else if (std::strcmp(key, "rotation") == 0) {
        auto* frame = new ActionRotationFrame();
        frame->setRotation(csbTextToFloat(value));
        made = frame;
      } else if (std::strcmp(key, "opacity") == 0) {
        auto* frame = new ActionFadeFrame();
        frame->setOpacity(csbTextToInt(value));
        made = frame;
      } else if (std::strcmp(key, "colorb") == 0) {
        blue = csbTextToInt(value);
      } else if (std::strcmp(key, "colorg") == 0) {
        green = csbTextToInt(value);
      } else if (std::strcmp(key, "colorr") == 0) {
        auto* frame = new ActionTintFrame();
        frame->setColor(ccc3(lowByte(csbTextToInt(value)), lowByte(green), lowByte(blue)));
        made = frame;
      }
      if (made != nullptr) {
        setUpFrame(made, index, easing, parameters);
        addFrame(made);
        made->release();
      }
    }
  }
  bindToRoot(root);
}

// A root that is not a widget, or a tag that is not found, leaves the present target in place. The
// combined action is not rebuilt here; that takes a call to setUnitTime or buildAction.
void ActionNode::bindToRoot(CCObject* root) {
  auto* widget = dynamic_cast<ui::Widget*>(root);
  if (widget == nullptr) return;
  ui::Widget* match = ui::UIHelper::seekActionWidgetByActionTag(widget, m_actionTag);
  if (match == nullptr || match == m_target) return;
  // The new target is retained before the old one is let go, because releasing a parent could
  // otherwise destroy a child that is about to be bound.
  match->retain();
  CC_SAFE_RELEASE(m_target);
  m_target = match;
}

CCNode* ActionNode::getTargetNode() { return m_target; }

CCAction* ActionNode::buildAction() {
  if (m_target == nullptr) return nullptr;
  CC_SAFE_RELEASE_NULL(m_runner);
  CC_SAFE_RELEASE_NULL(m_playWrapper);
  CC_SAFE_RELEASE_NULL(m_combinedAction);
  CCArray* sequences = CCArray::create();
  for (int type = 0; type < m_frameTypeCount; ++type) {
    CCArray* frames = getFrames(type);
    if (frames->count() == 0) continue;
    CCArray* actions = CCArray::create();
    for (unsigned int i = 0; i < frames->count(); ++i) {
      auto* frame = static_cast<ActionFrame*>(frames->objectAtIndex(i));
      CCActionInterval* action = nullptr;
      if (i == 0) {
        // Nothing comes before the first frame, so it takes no time and sets the value from which
        // the next tween starts.
        action = frame->getAction(0);
      } else {
        auto* previous = static_cast<ActionFrame*>(frames->objectAtIndex(i - 1));
        // The previous frame goes along because a rotation frame turns relative to it.
        action = frame->getAction(tweenDuration(previous, frame), previous);
      }
      if (action != nullptr) actions->addObject(action);
    }
    CCSequence* sequence = CCSequence::create(actions);
    if (sequence != nullptr) sequences->addObject(sequence);
  }
  m_combinedAction = CCSpawn::create(sequences);
  CC_SAFE_RETAIN(m_combinedAction);
  return m_combinedAction;
}

// Each play puts a fresh wrapper and runner around the same combined action, so the speed of 0
// left by a pause does not carry over and isDone speaks for the new run.
void ActionNode::play() {
  if (m_target == nullptr || m_combinedAction == nullptr) return;
  // The old runner is needed to find the action on the target, so it is stopped before it is
  // released.
  if (m_runner != nullptr) m_target->stopAction(m_runner);
  CC_SAFE_RELEASE_NULL(m_runner);
  CC_SAFE_RELEASE_NULL(m_playWrapper);
  CCSequence* wrapper = CCSequence::create(static_cast<CCFiniteTimeAction*>(m_combinedAction), nullptr);
  if (wrapper == nullptr) return;
  m_playWrapper = wrapper;
  m_playWrapper->retain();
  runOnTarget();
}

void ActionNode::runOnTarget() {
  if (m_target == nullptr || m_playWrapper == nullptr) return;
  m_runner = CCSpeed::create(static_cast<CCActionInterval*>(m_playWrapper), 1.0f);
  if (m_runner == nullptr) return;
  m_runner->retain();
  m_target->runAction(m_runner);
}

// The runner and the wrapper are kept, so isDone goes on answering for the run that was stopped.
void ActionNode::stop() {
  if (m_target != nullptr && m_runner != nullptr) m_target->stopAction(m_runner);
}

void ActionNode::pause() {
  // At speed 0 the wrapper is stepped by zero time: it stays on the widget without advancing, and
  // a run that was not done stays not done.
  if (m_runner != nullptr) m_runner->setSpeed(0.0f);
}

// No wrapper counts as done, so a node that never found its widget does not hold up the check that
// ActionObject makes over its nodes.
bool ActionNode::isDone() { return m_playWrapper == nullptr || m_playWrapper->isDone(); }

// Poses the target for one moment, each frame type on its own. A frame that lies exactly at the
// time is applied in full; otherwise the first later frame is blended with the one before it. With
// frames at 0 and 10, a unit time of 0.1 and time 0.3, the tween lasts 1 second and is applied at
// progress 0.3.
void ActionNode::updateToFrameByTime(float time) {
  for (int type = 0; type < m_frameTypeCount; ++type) {
    CCArray* frames = getFrames(type);
    const unsigned int count = frames->count();
    if (count == 0) continue;
    bool snapped = false;
    for (unsigned int i = 0; i < count && !snapped; ++i) {
      auto* frame = static_cast<ActionFrame*>(frames->objectAtIndex(i));
      if (frameTime(frame) == time) {
        easeToFrame(1, 1, nullptr, frame);
        snapped = true;
      }
    }
    for (unsigned int i = 0; i < count && !snapped; ++i) {
      auto* frame = static_cast<ActionFrame*>(frames->objectAtIndex(i));
      if (frameTime(frame) <= time) continue;
      snapped = true;
      if (i == 0) {
        // The time lies before the first frame, so there is nothing to blend from and the target
        // takes that frame's value.
        easeToFrame(1, 1, nullptr, frame);
        break;
      }
      auto* previous = static_cast<ActionFrame*>(frames->objectAtIndex(i - 1));
      const float duration = tweenDuration(previous, frame);
      // A tween starts from what the target shows, so the previous frame is applied in full first.
      // Without this the result would depend on the pose an earlier call left behind.
      easeToFrame(duration, 1, nullptr, previous);
      const float progress = duration > 0 ? (time - frameTime(previous)) / duration : 1.0f;
      easeToFrame(duration, progress, previous, frame);
    }
  }
}

// Applies an action by hand instead of running it on the node: startWithTarget takes the starting
// values from the target, and update jumps to the given progress, 1 being the full value. Nothing
// stays attached to the target afterwards.
void ActionNode::easeToFrame(float duration, float progress, ActionFrame* source, ActionFrame* destination) {
  if (destination == nullptr || m_target == nullptr) return;
  CCActionInterval* action = destination->getAction(duration, source);
  if (action == nullptr) return;
  action->startWithTarget(m_target);
  action->update(progress);
}

}  // namespace cocostudio
