#pragma once

#include <vector>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCArray;
}

namespace cocostudio {
class CsbDocument;
class CsbNode;
}  // namespace cocostudio

namespace cocos2d::extension {

// One trigger of a scene: the events that fire it, conditions asked in
// order and actions done in order.
class TriggerObj : public CCObject {
 public:
  TriggerObj();
  ~TriggerObj() override;

  // Autoreleased.
  static TriggerObj* create();

  virtual bool init();
  // True when disabled, without conditions, or as soon as one condition holds.
  virtual bool detect();
  // Every action in order, when enabled.
  virtual void done();
  virtual void removeAll();
  virtual void serialize(const rapidjson::Value& value);
  // node is the trigger's element of a binary scene.
  virtual void serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* node);

  unsigned int getId() const { return m_id; }
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool isEnabled() const { return m_bEnabled; }
  // The event ids, in file order, without negative ones.
  const std::vector<int>& getEvents() const { return m_events; }

  CCArray* getConditions() const { return m_pConditions; }
  CCArray* getActions() const { return m_pActions; }

 private:
  void addCondition(CCObject* made, const rapidjson::Value* value, const cocostudio::CsbDocument* document,
                    const cocostudio::CsbNode* element);
  void addAction(CCObject* made, const rapidjson::Value* value, const cocostudio::CsbDocument* document,
                 const cocostudio::CsbNode* element);

  CCArray* m_pConditions = nullptr;
  CCArray* m_pActions = nullptr;
  unsigned int m_id = 0xFFFFFFFFu;
  bool m_bEnabled = true;
  std::vector<int> m_events;
};

}  // namespace cocos2d::extension
