#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCDictionary;
namespace ui {
class Widget;
}
}  // namespace cocos2d

namespace cocostudio {

class CsbDocument;
class CsbNode;
class WidgetReaderProtocol;

typedef void (cocos2d::CCObject::*SEL_ParseEvent)(const std::string& className, cocos2d::ui::Widget* widget,
                                                  const rapidjson::Value& customProperties);

// Turns an interface file, JSON or binary, into a widget tree: picks the
// property reader by the file's version, remembers the design size per file
// and hands the file's actions to the action manager. Reading is not
// re-entrant: the widget readers use the directory of the file being read.
class GUIReader : public cocos2d::CCObject {
 public:
  static GUIReader* shareReader();
  static void purge();
  // Whether the reader is the shared one (never makes one).
  static bool isShared(const GUIReader* reader);

  GUIReader();
  ~GUIReader() override;

  // 1000 × a + 100 × b + 10 × c + d for "a.b.c.d"; 0 for a text shorter than 7.
  static int getVersionInteger(const char* version);
  void storeFileDesignSize(const char* fileName, const cocos2d::CCSize& size);
  // The zero size for a name never stored.
  cocos2d::CCSize getFileDesignSize(const char* fileName) const;
  bool hasFileDesignSize(const char* fileName) const;

  // Null with one log line when the file cannot be read or holds no widget.
  cocos2d::ui::Widget* widgetFromJsonFile(const char* fileName);
  cocos2d::ui::Widget* widgetFromBinaryFile(const char* fileName);

  // The directory of the file being read, with its last '/'.
  const std::string& getFilePath() const { return m_filePath; }
  void setFilePath(const std::string& path) { m_filePath = path; }

  // Calls the callback kept for the class with the parsed "customProperty";
  // nothing in the engine keeps one.
  bool applyCustomCallback(const std::string& className, cocos2d::ui::Widget* widget, const rapidjson::Value& value);

 private:
  // The line of a JSON file read in the older layout, once per file name:
  // nothing else tells an author why the current layout's keys went unread.
  void reportOlderLayout(const char* fileName, const rapidjson::Value& document, const char* version);

  std::string m_filePath;
  cocos2d::CCDictionary* m_designSizes = nullptr;
  std::map<std::string, SEL_ParseEvent> m_customCallbacks;
  std::map<std::string, cocos2d::CCObject*> m_customTargets;
};

// Builds the widgets of one interface file. A property reader lives only
// for the reading of one file.
class WidgetPropertiesReader : public cocos2d::CCObject {
 public:
  virtual cocos2d::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* directory,
                                             const char* fileName) = 0;
  virtual cocos2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) = 0;
  virtual void applyReaderJson(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget,
                               const rapidjson::Value& options) = 0;
  virtual void applyCustomProperties(const std::string& className, cocos2d::ui::Widget* widget,
                                     const rapidjson::Value& customProperties) = 0;
  virtual cocos2d::ui::Widget* buildFromBinary(const CsbDocument& document, const CsbNode* root,
                                               const char* fileName) = 0;
  virtual cocos2d::ui::Widget* widgetFromBinaryNode(const CsbDocument& document, const CsbNode* node) = 0;
  virtual void applyReaderBinary(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget, const CsbDocument& document,
                                 const CsbNode* options) = 0;

  // "Panel" is made as "Layout", "TextArea" as "Label", "TextButton" as "Button".
  static std::string guiClassName(const std::string& className);
  static std::string readerNameForClass(const std::string& className);
  static std::string readerNameForWidget(cocos2d::ui::Widget* widget);
  static cocos2d::ui::Widget* createWidgetForClass(const std::string& className);
  static WidgetReaderProtocol* createReaderByName(const std::string& readerName);

 protected:
  // Sprite sheets, design size, the widget tree and the actions of a JSON file.
  cocos2d::ui::Widget* buildJsonTree(const rapidjson::Value& document, const char* directory, const char* fileName);
  void loadTextures(const char* entry);
  // The design size the file gives, or the window size with a log line
  // naming the file and the keys it needs.
  cocos2d::CCSize designSizeOf(float width, float height) const;
  // The log line of a widget node that makes no widget (no class name, or
  // one no widget is registered under): it is left out with its children.
  void reportLeftOut(const char* className, int childCount) const;
  // The log line of common option keys written in a widget node beside
  // "classname" instead of inside "options"; only while reading a file,
  // since node-timeline widget nodes hold such keys on purpose.
  void reportKeysBesideClassName(const rapidjson::Value& node, const char* className) const;
  // A width or height below 0 that the widget kept, for the file's report.
  void reportNegativeSize(cocos2d::ui::Widget* widget) const;
  // The number of a widget node's child nodes; "children" of another kind
  // than an array holds none, which a file's report notes.
  int childCountOf(const rapidjson::Value& node) const;
  // What log lines begin with: the file as the caller named it, when there is one.
  virtual std::string logPrefix() const;
  // A line about the file being read, after its prefix, once per line and file in a run.
  void sayOfFile(const std::string& words) const;

  std::string m_filePath;
  // Empty when a node is read outside an interface file.
  std::string m_fileName;
};

// Files of version 250 and above: widgets by class name through the object
// factory, options through the widget reader registered for the class.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
 public:
  cocos2d::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* directory,
                                     const char* fileName) override;
  cocos2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
  void applyReaderJson(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget,
                       const rapidjson::Value& options) override;
  void applyCustomProperties(const std::string& className, cocos2d::ui::Widget* widget,
                             const rapidjson::Value& customProperties) override;
  cocos2d::ui::Widget* buildFromBinary(const CsbDocument& document, const CsbNode* root, const char* fileName) override;
  cocos2d::ui::Widget* widgetFromBinaryNode(const CsbDocument& document, const CsbNode* node) override;
  void applyReaderBinary(WidgetReaderProtocol* reader, cocos2d::ui::Widget* widget, const CsbDocument& document,
                         const CsbNode* options) override;

 private:
  cocos2d::ui::Widget* jsonWidget(const rapidjson::Value& node, int depth);
  cocos2d::ui::Widget* binaryWidget(const CsbDocument& document, const CsbNode* node, int depth);
  // Reader by class name, else by the widget's kind; custom properties after.
  void applyOptions(const std::string& className, cocos2d::ui::Widget* widget,
                    const std::function<void(WidgetReaderProtocol*)>& apply, const char* customProperty);
};

}  // namespace cocostudio
