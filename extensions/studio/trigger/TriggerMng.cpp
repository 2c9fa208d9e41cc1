/*
 * Loads the triggers of a scene from JSON or from its binary form and routes them one of two ways.
 * With a script engine installed, the list is turned into JSON text and handed over; a binary
 * scene is first rebuilt as the equivalent JSON. Without one, each entry becomes a TriggerObj,
 * which is filled from the file and then filed under its id and under each of its events. Events
 * are looked up in m_eventTriggers, which exists only after the first event has been added, and
 * ids in m_triggerObjs.
 */
#include "extensions/studio/trigger/TriggerMng.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/EditorFileLimits.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/trigger/TriggerObj.h"

namespace cocos2d::extension {

using cocostudio::CsbDocument;
using cocostudio::CsbNode;
using cocostudio::CsbType;

namespace {

TriggerMng* s_sharedManager = nullptr;

// Where the binary scene keeps its triggers among the root's children.
constexpr int kBinaryTriggersChild = 13;

bool named(const CsbDocument& document, const CsbNode* node, const char* name) {
  return std::strcmp(node->getName(document), name) == 0;
}

// The writer recurses once per level; deeper lists are not handed on.
bool withinDepth(const rapidjson::Value& value, int levelsLeft) {
  // A scalar uses up a level too: with 1 level left, [1] passes, while in [[1]] the number is
  // reached at -1 and fails.
  if (levelsLeft < 0) return false;
  if (value.IsArray()) {
    for (const rapidjson::Value& element : value.GetArray()) {
      if (!withinDepth(element, levelsLeft - 1)) return false;
    }
  } else if (value.IsObject()) {
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
      if (!withinDepth(it->value, levelsLeft - 1)) return false;
    }
  }
  return true;
}

bool handToScripts(const rapidjson::Value& triggers) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // The writer refuses values that JSON cannot express, such as an infinite number, and the
  // partial text is then dropped.
  if (!triggers.Accept(writer)) {
    ccSayOnceHere("TriggerMng: the trigger list cannot be written as JSON; not handed to the scripts");
    return false;
  }
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
    engine->parseConfigText(1, buffer.GetString());
  }
  return true;
}

rapidjson::Value textValue(const char* text, rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value value;
  // Passing the allocator makes rapidjson copy the text, so the value does not depend on the
  // buffer it was read from.
  value.SetString(text, static_cast<rapidjson::SizeType>(std::strlen(text)), allocator);
  return value;
}

// A number item is an integer when its two readings agree, else a number.
rapidjson::Value numberValue(const char* text) {
  const int integer = cocostudio::csbTextToInt(text);
  double real = std::strtod(text, nullptr);
  // strtod gives infinity for "1e999" and accepts "nan"; JSON has neither, so the other reading is
  // used instead.
  if (!std::isfinite(real)) real = cocostudio::csbTextToFloat(text);
  rapidjson::Value value;
  // "3" reads as 3 both ways and is stored as an integer. "2.5" is at least 0.5 away from any
  // integer and stays a double.
  if (std::fabs(real - integer) < 1e-7) {
    value.SetInt(integer);
  } else {
    value.SetDouble(real);
  }
  return value;
}

rapidjson::Value dataItems(const CsbDocument& document, const CsbNode* list,
                           rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value items(rapidjson::kArrayType);
  for (int i = 0; i < list->getChildCount(); ++i) {
    const CsbNode* item = list->getChild(document, i);
    rapidjson::Value entry(rapidjson::kObjectType);
    for (int j = 0; j < item->getChildCount(); ++j) {
      const CsbNode* member = item->getChild(document, j);
      const char* text = member->getValue(document);
      // The key is recognised by its name, the value by its type alone, whatever its name. Members
      // of other types are left out.
      if (named(document, member, "key")) {
        entry.AddMember("key", textValue(text, allocator), allocator);
      } else if (member->getType(document) == cocostudio::CSB_NUMBER) {
        entry.AddMember("value", numberValue(text), allocator);
      } else if (member->getType(document) == cocostudio::CSB_STRING) {
        entry.AddMember("value", textValue(text, allocator), allocator);
      }
    }
    // PushBack and AddMember move their argument and leave it null, so each round builds a new
    // entry.
    items.PushBack(entry, allocator);
  }
  return items;
}

rapidjson::Value classList(const CsbDocument& document, const CsbNode* list,
                           rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value array(rapidjson::kArrayType);
  for (int i = 0; i < list->getChildCount(); ++i) {
    const CsbNode* element = list->getChild(document, i);
    rapidjson::Value entry(rapidjson::kObjectType);
    for (int j = 0; j < element->getChildCount(); ++j) {
      const CsbNode* member = element->getChild(document, j);
      // Only these two members are carried over. An element with neither still adds an empty
      // object, so the list keeps its length.
      if (named(document, member, "classname")) {
        entry.AddMember("classname", textValue(member->getValue(document), allocator), allocator);
      } else if (named(document, member, "dataitems")) {
        entry.AddMember("dataitems", dataItems(document, member, allocator), allocator);
      }
    }
    array.PushBack(entry, allocator);
  }
  return array;
}

// The JSON form of one binary trigger, members in the order of its children.
rapidjson::Value triggerAsJson(const CsbDocument& document, const CsbNode* trigger,
                               rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value object(rapidjson::kObjectType);
  for (int i = 0; i < trigger->getChildCount(); ++i) {
    const CsbNode* child = trigger->getChild(document, i);
    if (named(document, child, "id")) {
      const char* text = child->getValue(document);
      // An empty id text leaves the member out altogether instead of writing 0.
      if (text[0] != '\0') object.AddMember("id", cocostudio::csbTextToInt(text), allocator);
    } else if (named(document, child, "conditions")) {
      object.AddMember("conditions", classList(document, child, allocator), allocator);
    } else if (named(document, child, "actions")) {
      object.AddMember("actions", classList(document, child, allocator), allocator);
    } else if (named(document, child, "events")) {
      rapidjson::Value events(rapidjson::kArrayType);
      for (int j = 0; j < child->getChildCount(); ++j) {
        // The id of an event is its first child. Events without that child, or with an empty text
        // in it, add nothing to the list.
        const CsbNode* first = child->getChild(document, j)->getChild(document, 0);
        if (first == nullptr || !named(document, first, "id") || first->getValue(document)[0] == '\0') continue;
        rapidjson::Value event(rapidjson::kObjectType);
        event.AddMember("id", cocostudio::csbTextToInt(first->getValue(document)), allocator);
        events.PushBack(event, allocator);
      }
      object.AddMember("events", events, allocator);
    }
  }
  return object;
}

}  // namespace

TriggerMng::TriggerMng() { m_triggerObjs = new CCDictionary(); }

TriggerMng::~TriggerMng() {
  // Must run before the releases, because it reaches the triggers through m_eventTriggers.
  removeAll();
  CC_SAFE_RELEASE_NULL(m_eventTriggers);
  CC_SAFE_RELEASE_NULL(m_triggerObjs);
}

TriggerMng* TriggerMng::getInstance() {
  if (s_sharedManager == nullptr) {
    s_sharedManager = new TriggerMng();
    // Registered on each creation, so an instance made after destroyInstance is purged as well.
    ccRegisterSharedPurge(destroyInstance);
  }
  return s_sharedManager;
}

void TriggerMng::destroyInstance() {
  TriggerMng* manager = s_sharedManager;
  // Cleared before the delete, so that getInstance, if called while the triggers are torn down,
  // does not answer the manager being destroyed.
  s_sharedManager = nullptr;
  delete manager;
}

// Call it after serialize, which supplies the events and the id. A trigger with events 3 and 7
// joins both lists and is stored once by id. It arrives autoreleased; the references held by these
// containers keep it alive.
void TriggerMng::keep(TriggerObj* trigger) {
  for (int event : trigger->getEvents()) addEventTrigger(event, trigger);
  m_triggerObjs->setObject(trigger, static_cast<intptr_t>(trigger->getId()));
}

void TriggerMng::parse(const rapidjson::Value& root) {
  const rapidjson::Value& triggers = cocostudio::JsonReadHelper::shared()->getMember(root, "Triggers");
  if (!triggers.IsArray()) return;
  if (CCScriptEngineHolder::installedEngine() != nullptr) {
    // An empty list is not worth a call into the scripts, so they hear nothing of it.
    if (triggers.Size() == 0) return;
    // Checked before writing, since the writer's recursion follows the nesting of the file.
    if (!withinDepth(triggers, cocostudio::kEditorFileMaxDepth)) {
      ccSayOnceHere("TriggerMng: the trigger list nests deeper than %d levels; not handed to the scripts",
                    cocostudio::kEditorFileMaxDepth);
      return;
    }
    handToScripts(triggers);
    return;
  }
  for (const rapidjson::Value& element : triggers.GetArray()) {
    TriggerObj* trigger = TriggerObj::create();
    if (trigger == nullptr) continue;
    trigger->serialize(element);
    keep(trigger);
  }
}

void TriggerMng::parse(const CsbDocument& document, const CsbNode* root) {
  const CsbNode* triggers = root != nullptr ? root->getChild(document, kBinaryTriggersChild) : nullptr;
  if (triggers == nullptr) return;
  if (CCScriptEngineHolder::installedEngine() != nullptr) {
    if (triggers->getChildCount() == 0) return;
    rapidjson::Document json;
    json.SetArray();
    for (int i = 0; i < triggers->getChildCount(); ++i) {
      // No depth check is needed here: the conversion builds a fixed shape, at most seven levels
      // from the list down to the value of a data item. All parts live in the allocator of json,
      // which therefore has to outlast the handover.
      json.PushBack(triggerAsJson(document, triggers->getChild(document, i), json.GetAllocator()), json.GetAllocator());
    }
    handToScripts(json);
    return;
  }
  for (int i = 0; i < triggers->getChildCount(); ++i) {
    TriggerObj* trigger = TriggerObj::create();
    if (trigger == nullptr) continue;
    trigger->serialize(document, triggers->getChild(document, i));
    keep(trigger);
  }
}

void TriggerMng::addEventTrigger(int event, TriggerObj* trigger) {
  if (trigger == nullptr) return;
  if (m_eventTriggers == nullptr) m_eventTriggers = new CCDictionary();
  auto* list = static_cast<CCArray*>(m_eventTriggers->objectForKey(static_cast<intptr_t>(event)));
  if (list == nullptr) {
    list = CCArray::create();
    // The new array is autoreleased; the dictionary's reference is what keeps it.
    m_eventTriggers->setObject(list, static_cast<intptr_t>(event));
  }
  // Events 4 and 4 in one trigger would otherwise put it in the list twice.
  if (!list->containsObject(trigger)) list->addObject(trigger);
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const {
  return static_cast<TriggerObj*>(m_triggerObjs->objectForKey(static_cast<intptr_t>(id)));
}

CCArray* TriggerMng::getEventTriggers(int event) const {
  if (m_eventTriggers == nullptr) return nullptr;
  return static_cast<CCArray*>(m_eventTriggers->objectForKey(static_cast<intptr_t>(event)));
}

void TriggerMng::removeAll() {
  if (m_eventTriggers == nullptr) return;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_eventTriggers, element) {
    auto* list = static_cast<CCArray*>(element->getObject());
    // A trigger listed under two events is reached twice; the second call finds its conditions and
    // actions already emptied and does nothing.
    for (unsigned int i = 0; i < list->count(); ++i) static_cast<TriggerObj*>(list->objectAtIndex(i))->removeAll();
  }
  m_eventTriggers->removeAllObjects();
}

}  // namespace cocos2d::extension
