#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d::ui {
class Widget;
}

namespace cocostudio {

class CsbDocument;
class CsbNode;

// What the interface reader asks of every widget reader: apply the "options"
// of one widget node, JSON or binary, to a widget already made.
class WidgetReaderProtocol {
 public:
  virtual ~WidgetReaderProtocol() = default;
  virtual void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) = 0;
  virtual void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) = 0;
};

// A resource reference of the JSON options ("normalData" and the like).
struct ResourceReference {
  // False for a resource type other than 0 (file) and 1 (sprite frame).
  bool loads = false;
  // False when there is no name to load (an absent or empty path).
  bool named = false;
  std::string name;
  int type = 0;
};

// The keys every widget shares (size, position, tag, name, transform,
// visibility, layout parameter) and the colour keys; the reader of widgets
// whose class has no reader of its own. Each reader class has one shared
// instance; the binary key pass gathers values in it between begin and end.
class WidgetReader : public cocos2d::CCObject, public WidgetReaderProtocol {
 public:
  static WidgetReader* shared();

  // The common keys; as the reader of widgets without a reader of their own,
  // the colour keys too.
  void readJsonOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options) override;
  virtual void readJsonColorOptions(cocos2d::ui::Widget* widget, const rapidjson::Value& options);
  // The common keys, each applied when met; as the reader of widgets without
  // a reader of their own, a whole basic key pass with the colour keys.
  void readBinaryOptions(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* options) override;

  // Starts a binary key pass from the widget's own values: position, colour
  // (set to white), opacity, anchor, size and percentages; adaptScreen off.
  void beginBinaryBasics(cocos2d::ui::Widget* widget);
  // Applies one key of the table every reader shares; false for other keys.
  bool readBinaryBasicKey(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* key);
  void endBinaryBasics(cocos2d::ui::Widget* widget);

  // A JSON resource object ("path", "resourceType"); local paths get the
  // directory of the interface file being read.
  static ResourceReference jsonResource(const rapidjson::Value& resource);
  // Children by position: path, (unread), resource type.
  static std::string binaryResourcePath(const CsbDocument& document, const CsbNode* resource, int type);
  static int binaryResourceType(const CsbDocument& document, const CsbNode* resource);

  // Whether the key is one that readJsonOptions or readJsonColorOptions reads
  // from every widget's options.
  static bool isCommonJsonKey(const char* key);

  static int textToInt(const char* text);
  static float textToFloat(const char* text);
  // True only when textToInt gives 1.
  static bool textToBool(const char* text);

 protected:
  WidgetReader() = default;

  float m_sizePercentX = 0;
  float m_sizePercentY = 0;
  float m_positionPercentX = 0;
  float m_positionPercentY = 0;
  float m_width = 0;
  float m_height = 0;
  cocos2d::ccColor3B m_color = {255, 255, 255};
  GLubyte m_opacity = 0;
  cocos2d::CCPoint m_position;
  bool m_adaptScreen = false;
  cocos2d::CCPoint m_anchorPoint;

 private:
  // The keys both binary passes apply at once; false for other keys.
  bool readBinaryImmediateKey(cocos2d::ui::Widget* widget, const CsbDocument& document, const CsbNode* key);
};

}  // namespace cocostudio
