/*
 * Holds one trigger: its id, the events it answers to, its conditions and its actions. Both forms
 * of serialize have the object factory make each condition or action by class name, then pass it
 * through addCondition or addAction, which let it read its own data before it joins the list.
 * Afterwards detect asks the conditions and done runs the actions; neither calls the other, so the
 * caller joins them.
 */
#include "extensions/studio/trigger/TriggerObj.h"

#include <cstring>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/trigger/TriggerBase.h"

namespace cocos2d::extension {

using cocostudio::CsbDocument;
using cocostudio::CsbNode;
using cocostudio::JsonReadHelper;

namespace {

bool named(const CsbDocument& document, const CsbNode* node, const char* name) {
  return std::strcmp(node->getName(document), name) == 0;
}

// The object the factory makes for the class name of an element of the
// "conditions" or "actions" list; the factory answers autoreleased objects.
CCObject* madeFor(const char* className) {
  // The null answer for a missing name is dropped later by the cast in addCondition or addAction.
  if (className == nullptr || className[0] == '\0') return nullptr;
  return cocostudio::ObjectFactory::shared()->create(className);
}

}  // namespace

TriggerObj::TriggerObj() = default;

TriggerObj::~TriggerObj() {
  CC_SAFE_RELEASE_NULL(m_pConditions);
  CC_SAFE_RELEASE_NULL(m_pActions);
}

TriggerObj* TriggerObj::create() {
  auto* trigger = new TriggerObj();
  if (!trigger->init()) {
    trigger->release();
    return nullptr;
  }
  trigger->autorelease();
  return trigger;
}

bool TriggerObj::init() {
  // The arrays are made only when absent, so another init keeps their contents. They come
  // autoreleased; the retain is balanced by the release in the destructor.
  if (m_pConditions == nullptr) {
    m_pConditions = CCArray::create();
    m_pConditions->retain();
  }
  if (m_pActions == nullptr) {
    m_pActions = CCArray::create();
    m_pActions->retain();
  }
  return true;
}

bool TriggerObj::detect() {
  // Without conditions the trigger holds. A disabled one answers true as well, but its done then
  // runs nothing.
  if (!m_bEnabled || m_pConditions == nullptr || m_pConditions->count() == 0) return true;
  for (unsigned int i = 0; i < m_pConditions->count(); ++i) {
    auto* condition = static_cast<BaseTriggerCondition*>(m_pConditions->objectAtIndex(i));
    // One condition is enough: with answers false, true, false the loop stops at the second, and
    // the third is not asked.
    if (condition->detect()) return true;
  }
  return false;
}

void TriggerObj::done() {
  if (!m_bEnabled || m_pActions == nullptr) return;
  for (unsigned int i = 0; i < m_pActions->count(); ++i) {
    static_cast<BaseTriggerAction*>(m_pActions->objectAtIndex(i))->done();
  }
}

void TriggerObj::removeAll() {
  if (m_pConditions != nullptr) {
    for (unsigned int i = 0; i < m_pConditions->count(); ++i) {
      // Each object cleans up while the array still holds it; the array is emptied afterwards. The
      // id and the events of the trigger stay.
      static_cast<BaseTriggerCondition*>(m_pConditions->objectAtIndex(i))->removeAll();
    }
    m_pConditions->removeAllObjects();
  }
  if (m_pActions != nullptr) {
    for (unsigned int i = 0; i < m_pActions->count(); ++i) {
      static_cast<BaseTriggerAction*>(m_pActions->objectAtIndex(i))->removeAll();
    }
    m_pActions->removeAllObjects();
  }
}

void TriggerObj::addCondition(CCObject* made, const rapidjson::Value* value, const CsbDocument* document,
                              const CsbNode* element) {
  // The cast turns away both null and an object that is not a condition, so a wrong class name
  // costs one entry and not the whole trigger.
  auto* condition = dynamic_cast<BaseTriggerCondition*>(made);
  if (condition == nullptr || m_pConditions == nullptr) return;
  // The data comes from one source: either value is set, or document and element are. With value
  // null, document is dereferenced unchecked.
  if (value != nullptr) {
    condition->serialize(*value);
  } else {
    condition->serialize(*document, element);
  }
  // Runs after serialize, so init can already use the data that was read.
  condition->init();
  m_pConditions->addObject(condition);
}

void TriggerObj::addAction(CCObject* made, const rapidjson::Value* value, const CsbDocument* document,
                           const CsbNode* element) {
  // Works as addCondition does, with the same order of serialize, init and adding; an object that
  // is not an action is dropped.
  auto* action = dynamic_cast<BaseTriggerAction*>(made);
  if (action == nullptr || m_pActions == nullptr) return;
  if (value != nullptr) {
    action->serialize(*value);
  } else {
    action->serialize(*document, element);
  }
  action->init();
  m_pActions->addObject(action);
}

void TriggerObj::serialize(const rapidjson::Value& value) {
  JsonReadHelper* json = JsonReadHelper::shared();
  m_id = static_cast<unsigned int>(json->getInt(value, "id", 0));
  const rapidjson::Value& conditions = json->getMember(value, "conditions");
  if (conditions.IsArray()) {
    for (const rapidjson::Value& element : conditions.GetArray()) {
      addCondition(madeFor(json->getString(element, "classname", nullptr)), &element, nullptr, nullptr);
    }
  }
  const rapidjson::Value& actions = json->getMember(value, "actions");
  if (actions.IsArray()) {
    for (const rapidjson::Value& element : actions.GetArray()) {
      addAction(madeFor(json->getString(element, "classname", nullptr)), &element, nullptr, nullptr);
    }
  }
  const rapidjson::Value& events = json->getMember(value, "events");
  if (events.IsArray()) {
    for (const rapidjson::Value& element : events.GetArray()) {
      // The fallback 0 passes the test below, so an entry without an id counts as event 0, while
      // -1 is dropped.
      const int event = json->getInt(element, "id", 0);
      if (event >= 0) m_events.push_back(event);
    }
  }
}

void TriggerObj::serialize(const CsbDocument& document, const CsbNode* node) {
  if (node == nullptr) return;
  for (int i = 0; i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    if (named(document, child, "id")) {
      const char* text = child->getValue(document);
      // An empty text leaves the id as it was.
      if (text[0] != '\0') m_id = static_cast<unsigned int>(cocostudio::csbTextToInt(text));
    } else if (named(document, child, "conditions") || named(document, child, "actions")) {
      // Both lists share one layout, so a single loop serves them and this flag picks the
      // receiver.
      const bool conditions = named(document, child, "conditions");
      for (int j = 0; j < child->getChildCount(); ++j) {
        const CsbNode* element = child->getChild(document, j);
        const CsbNode* className = element->getChild(document, 0);
        // Child 0 carries the class name, so an element without children names nothing to make.
        // The whole element is passed on, as the made object reads its data from the later
        // children.
        if (className == nullptr) continue;
        CCObject* made = madeFor(className->getValue(document));
        if (conditions) {
          addCondition(made, nullptr, &document, element);
        } else {
          addAction(made, nullptr, &document, element);
        }
      }
    } else if (named(document, child, "events")) {
      for (int j = 0; j < child->getChildCount(); ++j) {
        const CsbNode* first = child->getChild(document, j)->getChild(document, 0);
        // An empty id is skipped here and not taken as event 0; negative ids are dropped as in the
        // JSON form.
        if (first == nullptr || first->getValue(document)[0] == '\0') continue;
        const int event = cocostudio::csbTextToInt(first->getValue(document));
        if (event >= 0) m_events.push_back(event);
      }
    }
  }
}

}  // namespace cocos2d::extension
