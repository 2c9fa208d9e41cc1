/*
 * Drives all action nodes of one named animation together. The readers fill in name, loop flag and
 * unit time, then create the nodes, each of which is given the unit time once its frames are read.
 * play poses the widgets at time 0, starts every node and schedules simulationActionUpdate, which
 * polls the nodes and either plays again or ends the run. Stopping, pausing and seeking are passed
 * on to each node in turn.
 */
#include "extensions/studio/actions/ActionObject.h"

#include <cstring>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/actions/ActionNode.h"

namespace cocostudio {

using namespace cocos2d;

ActionObject::ActionObject() {
  m_nodes = CCArray::create();
  m_nodes->retain();
  // One scheduler is kept for the object's whole life, so the step is removed from the same
  // scheduler it was added to.
  m_scheduler = CCDirector::sharedDirector()->getScheduler();
  CC_SAFE_RETAIN(m_scheduler);
}

ActionObject::~ActionObject() {
  CC_SAFE_RELEASE(m_nodes);
  CC_SAFE_RELEASE(m_scheduler);
}

void ActionObject::setUnitTime(float unitTime) {
  m_unitTime = unitTime;
  for (unsigned int i = 0; i < m_nodes->count(); ++i)
    static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->setUnitTime(unitTime);
}

void ActionObject::initWithDictionary(const rapidjson::Value& dictionary, CCObject* root) {
  JsonReadHelper* json = JsonReadHelper::shared();
  setName(json->getString(dictionary, "name", ""));
  setLoop(json->getBool(dictionary, "loop", false));
  setUnitTime(json->getFloat(dictionary, "unittime", 0));
  const rapidjson::Value& list = json->getMember(dictionary, "actionnodelist");
  const int count = json->getArraySize(dictionary, "actionnodelist", 0);
  for (int i = 0; i < count; ++i) {
    auto* node = new ActionNode();
    node->initWithDictionary(json->getElement(list, i), root);
    // Follows the node's own reading, since this call builds its action from the frames and the
    // target just found.
    node->setUnitTime(m_unitTime);
    m_nodes->addObject(node);
    node->release();
  }
}

void ActionObject::initWithBinary(const CsbDocument& document, const CsbNode* node, CCObject* root) {
  const CsbNode* list = nullptr;
  for (int i = 0; node != nullptr && i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    const char* key = child->getName(document);
    if (std::strcmp(key, "name") == 0) {
      setName(child->getValue(document));
    } else if (std::strcmp(key, "loop") == 0) {
      // Only a value that reads as 1 turns looping on.
      setLoop(csbTextToInt(child->getValue(document)) == 1);
    } else if (std::strcmp(key, "unittime") == 0) {
      setUnitTime(csbTextToFloat(child->getValue(document)));
    } else if (std::strcmp(key, "actionnodelist") == 0) {
      // The list is only noted here and read after the loop, so "unittime" may stand behind it in
      // the document and still reach the nodes.
      list = child;
    }
  }
  for (int i = 0; list != nullptr && i < list->getChildCount(); ++i) {
    auto* actionNode = new ActionNode();
    actionNode->initWithBinary(document, list->getChild(document, i), root);
    actionNode->setUnitTime(m_unitTime);
    m_nodes->addObject(actionNode);
    actionNode->release();
  }
}

// The node gives up its own unit time for this object's and is rebuilt with it, so its frames and
// target should be in place before the call.
void ActionObject::addActionNode(ActionNode* node) {
  if (node == nullptr) return;
  m_nodes->addObject(node);
  node->setUnitTime(m_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node) {
  if (node == nullptr) return;
  m_nodes->removeObject(node);
}

void ActionObject::play() {
  // Clears the old step and the paused flag, so a second play neither doubles the run nor stays
  // held.
  stop();
  // Puts the widgets back to their opening pose before the actions start, which matters on a loop,
  // when they still show the end of the last run.
  updateToFrameByTime(0);
  for (unsigned int i = 0; i < m_nodes->count(); ++i) static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->play();
  // An interval of 0 calls the step on every frame.
  if (m_scheduler != nullptr)
    m_scheduler->scheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this, 0.0f, kCCRepeatForever,
                                  0.0f, false);
  m_playing = true;
}

void ActionObject::stop() {
  for (unsigned int i = 0; i < m_nodes->count(); ++i) static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->stop();
  if (m_scheduler != nullptr)
    m_scheduler->unscheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this);
  m_paused = false;
  m_playing = false;
}

void ActionObject::pause() {
  // m_playing stays true, so a paused object reports both playing and paused.
  m_paused = true;
  for (unsigned int i = 0; i < m_nodes->count(); ++i) static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->pause();
}

// One unfinished node is enough to keep the run going, so the run lasts as long as its longest
// node. The elapsed time plays no part, as each node's action keeps its own.
void ActionObject::simulationActionUpdate(float dt) {
  (void)dt;
  if (m_paused) return;
  for (unsigned int i = 0; i < m_nodes->count(); ++i) {
    if (!static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->isDone()) return;
  }
  if (m_loop) {
    play();
    return;
  }
  // A run that does not loop ends here instead of idling in the step.
  if (m_scheduler != nullptr)
    m_scheduler->unscheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this);
  m_playing = false;
}

void ActionObject::updateToFrameByTime(float time) {
  m_currentTime = time;
  for (unsigned int i = 0; i < m_nodes->count(); ++i)
    static_cast<ActionNode*>(m_nodes->objectAtIndex(i))->updateToFrameByTime(time);
}

}  // namespace cocostudio
