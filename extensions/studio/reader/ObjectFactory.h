#pragma once

#include <map>
#include <string>

namespace cocos2d {
class CCObject;
class CCComponent;
namespace ui {
class Widget;
}
}  // namespace cocos2d

namespace cocostudio {

// The process-wide registry that turns a class name read from an editor file
// into a live object. Each creatable class registers itself once at start-up
// through a static TypeEntry in its own source file; the first registration of
// a name wins. A name looked up before anything registered it stays mapped to
// an empty record and keeps yielding null.
class ObjectFactory {
 public:
  typedef cocos2d::CCObject* (*Instance)();

  struct TypeEntry {
    TypeEntry() = default;
    // Registers a copy of itself with the shared factory.
    TypeEntry(const std::string& name, Instance function);
    TypeEntry(const TypeEntry& other) = default;
    TypeEntry& operator=(const TypeEntry& other) = default;
    ~TypeEntry();

    std::string className;
    Instance creator = nullptr;
  };

  virtual ~ObjectFactory();

  // Made on first use and never destroyed.
  static ObjectFactory* shared();

  void registerEntry(const TypeEntry& entry);
  // What the name's creator returns, or null.
  cocos2d::CCObject* create(const std::string& className);
  // After the component aliases; null with a log line when the object made is
  // not a component.
  cocos2d::CCComponent* createComponentByName(std::string className);
  // After the widget aliases ("Panel" is "Layout"); null with a log line when
  // the object made is not a widget.
  cocos2d::ui::Widget* createWidgetByName(std::string className);

 private:
  ObjectFactory() = default;

  std::map<std::string, TypeEntry> m_entries;
};

}  // namespace cocostudio
