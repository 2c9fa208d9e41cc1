#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocostudio {
class CsbDocument;
class CsbNode;
}  // namespace cocostudio

namespace cocos2d::extension {

// A condition of a scene trigger: an application class created by its class
// name through the object factory when no script engine takes the triggers.
class BaseTriggerCondition : public CCObject {
 public:
  ~BaseTriggerCondition() override;

  virtual bool init();
  // Whether the condition holds.
  virtual bool detect();
  // The condition's entry of the scene file ("classname", "dataitems" ...).
  virtual void serialize(const rapidjson::Value& value);
  // The element of a binary scene: child 0 holds the class name, the data
  // follows from child 1 on.
  virtual void serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* element);
  virtual void removeAll();

 protected:
  BaseTriggerCondition() = default;
};

// An action of a scene trigger, made like a condition.
class BaseTriggerAction : public CCObject {
 public:
  ~BaseTriggerAction() override;

  virtual bool init();
  virtual void done();
  virtual void serialize(const rapidjson::Value& value);
  virtual void serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* element);
  virtual void removeAll();

 protected:
  BaseTriggerAction() = default;
};

// Registers a condition or action class T under its name: the factory then
// makes it with new T, autoreleased like every object the factory makes.
template <typename T>
class TriggerClassEntry {
 public:
  explicit TriggerClassEntry(const std::string& className) : m_entry(className, &make) {}

 private:
  static CCObject* make() {
    T* object = new T();
    object->autorelease();
    return object;
  }

  cocostudio::ObjectFactory::TypeEntry m_entry;
};

}  // namespace cocos2d::extension
