#pragma once

#include <rapidjson/document.h>

namespace cocos2d {
class CCArray;
class CCDictionary;
}  // namespace cocos2d

namespace cocostudio {
class CsbDocument;
class CsbNode;
}  // namespace cocostudio

namespace cocos2d::extension {

class TriggerObj;

// Keeps the triggers of the loaded scenes. With a script engine installed the
// scripts own trigger behaviour: the whole list goes to them as compact JSON
// text (configuration type 1) and nothing is kept here.
class TriggerMng {
 public:
  TriggerMng();
  virtual ~TriggerMng();
  TriggerMng(const TriggerMng&) = delete;
  TriggerMng& operator=(const TriggerMng&) = delete;

  static TriggerMng* getInstance();
  static void destroyInstance();

  // The "Triggers" array of a JSON scene document.
  void parse(const rapidjson::Value& root);
  // Child 13 of the root object of a binary scene.
  void parse(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* root);

  // A trigger already listed under the event is not listed twice.
  void addEventTrigger(int event, TriggerObj* trigger);
  // Null when no trigger has that id.
  TriggerObj* getTriggerObj(unsigned int id) const;
  // The triggers of an event, or null.
  CCArray* getEventTriggers(int event) const;
  void removeAll();

 private:
  void keep(TriggerObj* trigger);

  CCDictionary* m_eventTriggers = nullptr;
  CCDictionary* m_triggerObjs = nullptr;
};

}  // namespace cocos2d::extension
