/*
 * Gives trigger conditions and actions neutral defaults, so an application class overrides just
 * the steps it needs; both forms of serialize ignore their data here.
 */
#include "extensions/studio/trigger/TriggerBase.h"

namespace cocos2d::extension {

BaseTriggerCondition::~BaseTriggerCondition() = default;

bool BaseTriggerCondition::init() { return true; }

// TriggerObj::detect stops at the first condition that holds, so one condition without its own
// detect satisfies its trigger.
bool BaseTriggerCondition::detect() { return true; }

void BaseTriggerCondition::serialize(const rapidjson::Value& value) { (void)value; }

void BaseTriggerCondition::serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* element) {
  (void)document;
  (void)element;
}

void BaseTriggerCondition::removeAll() {}

BaseTriggerAction::~BaseTriggerAction() = default;

bool BaseTriggerAction::init() { return true; }

void BaseTriggerAction::done() {}

void BaseTriggerAction::serialize(const rapidjson::Value& value) { (void)value; }

void BaseTriggerAction::serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* element) {
  (void)document;
  (void)element;
}

void BaseTriggerAction::removeAll() {}

}  // namespace cocos2d::extension
