/*
 * Keeps a map from class names to creator functions and makes objects from it. Static entries add
 * themselves through their constructor, and the typed lookups first translate editor names to
 * registered ones, then call create() and check the class of the result. An unknown name gives
 * null without a log line, while an object of the wrong class gives null with one.
 */
#include "extensions/studio/reader/ObjectFactory.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/Widget.h"

namespace cocostudio {

namespace {

// Constant-initialised, so it is already null when static entries in other source files run their
// constructors, whatever order those files are initialised in.
ObjectFactory* s_sharedFactory = nullptr;

}  // namespace

ObjectFactory::TypeEntry::TypeEntry(const std::string& name, Instance function) : className(name), creator(function) {
  ObjectFactory::shared()->registerEntry(*this);
}

ObjectFactory::TypeEntry::~TypeEntry() {
  className.clear();
  creator = nullptr;
}

ObjectFactory::~ObjectFactory() = default;

ObjectFactory* ObjectFactory::shared() {
  if (s_sharedFactory == nullptr) s_sharedFactory = new ObjectFactory();
  return s_sharedFactory;
}

// emplace leaves an existing record alone, so a second registration of a name has no effect.
void ObjectFactory::registerEntry(const TypeEntry& entry) { m_entries.emplace(entry.className, entry); }

cocos2d::CCObject* ObjectFactory::create(const std::string& className) {
  // An absent name gets an empty record, as a later registration must not revive it.
  const TypeEntry& entry = m_entries[className];
  return entry.creator != nullptr ? entry.creator() : nullptr;
}

// The name is taken by value so that an alias can overwrite it: "CCSprite" becomes "CCComRender"
// before the lookup, and a name without an alias is looked up as it stands.
cocos2d::CCComponent* ObjectFactory::createComponentByName(std::string className) {
  if (className == "CCSprite" || className == "CCTMXTiledMap" || className == "CCParticleSystemQuad" ||
      className == "CCArmature" || className == "GUIComponent") {
    className = "CCComRender";
  } else if (className == "CCBackgroundAudio") {
    className = "CCComAudio";
  }
  cocos2d::CCObject* object = create(className);
  if (object == nullptr) return nullptr;
  auto* component = dynamic_cast<cocos2d::CCComponent*>(object);
  if (component == nullptr)
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("ObjectFactory: \"%s\" is not a component", className.c_str()));
  return component;
}

// Works like createComponentByName() with its own aliases, so "TextArea" is looked up as "Label".
cocos2d::ui::Widget* ObjectFactory::createWidgetByName(std::string className) {
  if (className == "Panel") {
    className = "Layout";
  } else if (className == "TextArea") {
    className = "Label";
  } else if (className == "TextButton") {
    className = "Button";
  }
  cocos2d::CCObject* object = create(className);
  if (object == nullptr) return nullptr;
  auto* widget = dynamic_cast<cocos2d::ui::Widget*>(object);
  if (widget == nullptr)
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("ObjectFactory: \"%s\" is not a widget", className.c_str()));
  return widget;
}

}  // namespace cocostudio
