/*
 * Turns the option keys that widgets share, from JSON or the binary form, into setter calls on a
 * widget that already exists. The JSON path looks keys up by name and mostly falls back to
 * defaults, while the binary path walks the node's children and matches each key in turn. Binary
 * values that come in parts are gathered in members of the shared reader, so beginBinaryBasics,
 * the readBinaryBasicKey calls and endBinaryBasics must finish for one widget before the same
 * reader starts another. The resource helpers near the end turn a resource node into a loadable
 * name and a type.
 */
#include "extensions/studio/reader/WidgetReader.h"

#include <cstring>
#include <typeinfo>

#include "cocos2dx/scene/CCDirector.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/TimelineActionData.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Widget;

namespace {

// Filled by the first call of shared() and not released here, so the pointer stays valid once it
// is set.
WidgetReader* s_sharedReader = nullptr;

// Hands out the shared reader instead of a new object, so a caller that gets it by class name
// works on the same gathered members as one that calls shared().
CCObject* createWidgetReaderObject() { return WidgetReader::shared(); }

// The constructor runs during static initialisation and pairs the class name with the function
// above; no explicit call is needed. The name must stay equal to the one used to look the reader
// up.
ObjectFactory::TypeEntry s_widgetReaderEntry("WidgetReader", &createWidgetReaderObject);

// Keeps the low eight bits instead of clamping: 255 stays 255, but 256 becomes 0, 300 becomes 44
// and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }

bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// Builds the one parameter object that "type" selects, then gives it the margins, which both kinds
// share. The numbers for gravity and alignment are cast straight to the enums, so the enum values
// must keep matching those in the files.
void readJsonLayoutParameter(Widget* widget, const rapidjson::Value& data) {
  JsonReadHelper* json = JsonReadHelper::shared();
  ui::LayoutParameter* parameter = nullptr;
  switch (json->getInt(data, "type", 0)) {
    case 1: {
      ui::LinearLayoutParameter* linear = ui::LinearLayoutParameter::create();
      linear->setGravity(static_cast<ui::LinearGravity>(json->getInt(data, "gravity", 0)));
      parameter = linear;
      break;
    }
    case 2: {
      ui::RelativeLayoutParameter* relative = ui::RelativeLayoutParameter::create();
      relative->setRelativeName(json->getString(data, "relativeName", ""));
      relative->setRelativeToWidgetName(json->getString(data, "relativeToName", ""));
      relative->setAlign(static_cast<ui::RelativeAlign>(json->getInt(data, "align", 0)));
      parameter = relative;
      break;
    }
    // Type 0, which is also the fallback for a missing key, and unknown types leave before
    // setLayoutParameter, so the widget keeps the parameter it had.
    default:
      return;
  }
  parameter->setMargin(ui::Margin(json->getFloat(data, "marginLeft", 0), json->getFloat(data, "marginTop", 0),
                                  json->getFloat(data, "marginRight", 0), json->getFloat(data, "marginDown", 0)));
  widget->setLayoutParameter(parameter);
}

// The children can come in any order, so "type" may follow the fields it governs. Both kinds of
// parameter are therefore made and filled in one walk, and the choice between them is made at the
// end.
void readBinaryLayoutParameter(Widget* widget, const CsbDocument& document, const CsbNode* node) {
  ui::LinearLayoutParameter* linear = ui::LinearLayoutParameter::create();
  ui::RelativeLayoutParameter* relative = ui::RelativeLayoutParameter::create();
  ui::Margin margin;
  // Matches neither kind, so a node without a "type" child leaves the widget's layout parameter as
  // it was.
  int type = -1;
  for (int i = 0; i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    const char* key = child->getName(document);
    const char* value = child->getValue(document);
    if (is(key, "type")) {
      type = WidgetReader::textToInt(value);
    } else if (is(key, "gravity")) {
      linear->setGravity(static_cast<ui::LinearGravity>(WidgetReader::textToInt(value)));
    } else if (is(key, "relativeName")) {
      relative->setRelativeName(value);
    } else if (is(key, "relativeToName")) {
      relative->setRelativeToWidgetName(value);
    } else if (is(key, "align")) {
      relative->setAlign(static_cast<ui::RelativeAlign>(WidgetReader::textToInt(value)));
    } else if (is(key, "marginLeft")) {
      margin.left = WidgetReader::textToFloat(value);
    } else if (is(key, "marginTop")) {
      margin.top = WidgetReader::textToFloat(value);
    } else if (is(key, "marginRight")) {
      margin.right = WidgetReader::textToFloat(value);
    } else if (is(key, "marginDown")) {
      margin.bottom = WidgetReader::textToFloat(value);
    }
  }
  // Margins are collected apart from the two objects because they belong to whichever one is
  // chosen; they can be set only after the last child has been read.
  linear->setMargin(margin);
  relative->setMargin(margin);
  if (type == 2) {
    widget->setLayoutParameter(relative);
  } else if (type == 1) {
    widget->setLayoutParameter(linear);
  }
}

}  // namespace

WidgetReader* WidgetReader::shared() {
  if (s_sharedReader == nullptr) s_sharedReader = new WidgetReader();
  return s_sharedReader;
}

// Most keys are written even when absent, so the defaults here replace what the widget held:
// options without "width" and "height" set the size to 0 by 0. Only "ignoreSize", "visible" and
// "layoutParameter" leave the widget's own state alone when missing.
void WidgetReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
  if (widget == nullptr) return;
  JsonReadHelper* json = JsonReadHelper::shared();
  if (json->hasMember(options, "ignoreSize"))
    widget->ignoreContentAdaptWithSize(json->getBool(options, "ignoreSize", false));
  widget->setSizeType(static_cast<ui::SizeType>(json->getInt(options, "sizeType", 0)));
  widget->setPositionType(static_cast<ui::PositionType>(json->getInt(options, "positionType", 0)));
  widget->setSizePercent(
      CCPoint(json->getFloat(options, "sizePercentX", 0), json->getFloat(options, "sizePercentY", 0)));
  widget->setPositionPercent(
      CCPoint(json->getFloat(options, "positionPercentX", 0), json->getFloat(options, "positionPercentY", 0)));
  widget->setSize(CCSize(json->getFloat(options, "width", 0), json->getFloat(options, "height", 0)));
  widget->setTag(json->getInt(options, "tag", 0));
  // "actiontag" and "actionTag" are two separate keys that differ only in case. The first becomes
  // the widget's own action tag; the second goes into the user object, where
  // ActionTimeline::startWithTarget looks for it to bind timelines to this node. Merging them
  // would break one of the two uses.
  widget->setActionTag(json->getInt(options, "actiontag", 0));
  widget->setUserObject(TimelineActionData::create(json->getInt(options, "actionTag", 0)));
  widget->setTouchEnabled(json->getBool(options, "touchAble", false));
  widget->setName(json->getString(options, "name", "default"));
  widget->setPosition(CCPoint(json->getFloat(options, "x", 0), json->getFloat(options, "y", 0)));
  widget->setScaleX(json->getFloat(options, "scaleX", 1.0f));
  widget->setScaleY(json->getFloat(options, "scaleY", 1.0f));
  widget->setRotation(json->getFloat(options, "rotation", 0));
  // The member check matters: without it the false fallback would hide every widget whose options
  // do not mention visibility.
  if (json->hasMember(options, "visible")) widget->setVisible(json->getBool(options, "visible", false));
  widget->setZOrder(json->getInt(options, "ZOrder", 0));
  const rapidjson::Value& layout = json->getMember(options, "layoutParameter");
  if (layout.IsObject()) readJsonLayoutParameter(widget, layout);
  // Read as the reader of its own widgets, the base takes the colour keys
  // too; concrete readers call them last themselves.
  if (typeid(*this) == typeid(WidgetReader)) readJsonColorOptions(widget, options);
}

// Opacity, anchor and flips are reset to defaults when their keys are absent, so a concrete reader
// that sets any of these itself must do so after this call.
void WidgetReader::readJsonColorOptions(Widget* widget, const rapidjson::Value& options) {
  if (widget == nullptr) return;
  JsonReadHelper* json = JsonReadHelper::shared();
  widget->setOpacity(lowByte(json->getInt(options, "opacity", 255)));
  // A colour is applied only when all three parts are present. With "colorR" and "colorG" but no
  // "colorB" the widget keeps its old colour, unlike the binary pass, where each part counts
  // alone.
  if (json->hasMember(options, "colorR") && json->hasMember(options, "colorG") && json->hasMember(options, "colorB")) {
    widget->setColor(ccc3(lowByte(json->getInt(options, "colorR", 0)), lowByte(json->getInt(options, "colorG", 0)),
                          lowByte(json->getInt(options, "colorB", 0))));
  }
  // A plain widget is anchored at its centre by default, and the other widget types at their
  // bottom left corner. The default is used per axis, so a file may give only one of the two keys.
  const float anchorDefault = widget->getWidgetType() == ui::WidgetTypeWidget ? 0.5f : 0.0f;
  widget->setAnchorPoint(CCPoint(json->getFloat(options, "anchorPointX", anchorDefault),
                                 json->getFloat(options, "anchorPointY", anchorDefault)));
  widget->setFlipX(json->getBool(options, "flipX", false));
  widget->setFlipY(json->getBool(options, "flipY", false));
}

// Handles keys whose value is complete in itself and needs no partner, so it can go to the widget
// at once. The false result tells the two callers to try their own keys next. Widget and node must
// not be null. A key that is absent from the node changes nothing, since there are no defaults on
// this path.
bool WidgetReader::readBinaryImmediateKey(Widget* widget, const CsbDocument& document, const CsbNode* node) {
  const char* key = node->getName(document);
  const char* value = node->getValue(document);
  if (is(key, "ignoreSize")) {
    widget->ignoreContentAdaptWithSize(textToBool(value));
  } else if (is(key, "sizeType")) {
    widget->setSizeType(static_cast<ui::SizeType>(textToInt(value)));
  } else if (is(key, "positionType")) {
    widget->setPositionType(static_cast<ui::PositionType>(textToInt(value)));
  } else if (is(key, "tag")) {
    widget->setTag(textToInt(value));
  } else if (is(key, "actiontag")) {
    widget->setActionTag(textToInt(value));
  } else if (is(key, "touchAble")) {
    widget->setTouchEnabled(textToBool(value));
  } else if (is(key, "name")) {
    // An empty name is replaced by the same "default" that the JSON path falls back to.
    widget->setName(value[0] != '\0' ? value : "default");
  } else if (is(key, "scaleX")) {
    widget->setScaleX(textToFloat(value));
  } else if (is(key, "scaleY")) {
    widget->setScaleY(textToFloat(value));
  } else if (is(key, "rotation")) {
    widget->setRotation(textToFloat(value));
  } else if (is(key, "visible")) {
    widget->setVisible(textToBool(value));
  } else if (is(key, "ZOrder")) {
    widget->setZOrder(textToInt(value));
  } else if (is(key, "layoutParameter")) {
    // Here the node itself is passed on, not its value, because the layout fields are its
    // children.
    readBinaryLayoutParameter(widget, document, node);
  } else {
    return false;
  }
  return true;
}

// Takes one of two routes by the exact class of the reader. The base reader runs a whole begin,
// key and end pass; an object of a derived class gets the second loop, which writes straight to
// the widget and leaves the gathered members untouched. Colour, opacity, anchor, flip and
// "adaptScreen" keys are passed over in that second loop.
void WidgetReader::readBinaryOptions(Widget* widget, const CsbDocument& document, const CsbNode* options) {
  if (widget == nullptr || options == nullptr) return;
  if (typeid(*this) == typeid(WidgetReader)) {
    beginBinaryBasics(widget);
    for (int i = 0; i < options->getChildCount(); ++i)
      readBinaryBasicKey(widget, document, options->getChild(document, i));
    endBinaryBasics(widget);
    return;
  }
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryImmediateKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const float value = textToFloat(node->getValue(document));
    if (is(key, "sizePercentX")) {
      // Each key carries one half of a pair, so the other half is read back from the widget and
      // written again. A size of 10 by 20 becomes 50 by 20 after "width" 50, then 50 by 30 after
      // "height" 30, and the keys may come in either order.
      widget->setSizePercent(CCPoint(value, widget->getSizePercent().y));
    } else if (is(key, "sizePercentY")) {
      widget->setSizePercent(CCPoint(widget->getSizePercent().x, value));
    } else if (is(key, "positionPercentX")) {
      widget->setPositionPercent(CCPoint(value, widget->getPositionPercent().y));
    } else if (is(key, "positionPercentY")) {
      widget->setPositionPercent(CCPoint(widget->getPositionPercent().x, value));
    } else if (is(key, "width")) {
      widget->setSize(CCSize(value, widget->getSize().height));
    } else if (is(key, "height")) {
      widget->setSize(CCSize(widget->getSize().width, value));
    } else if (is(key, "x")) {
      widget->setPosition(CCPoint(value, widget->getPosition().y));
    } else if (is(key, "y")) {
      widget->setPosition(CCPoint(widget->getPosition().x, value));
    }
  }
}

void WidgetReader::beginBinaryBasics(Widget* widget) {
  if (widget == nullptr) return;
  m_position = widget->getPosition();
  // Colour is the one value that does not start from the widget. A node with only "colorR" 128
  // therefore ends as 128, 255, 255, and a node without colour keys ends white.
  m_color = ccc3(255, 255, 255);
  widget->setColor(m_color);
  m_opacity = widget->getOpacity();
  m_anchorPoint = widget->getAnchorPoint();
  // Taken from this widget, so that one widget's keys never leak into the next.
  m_sizePercentX = widget->getSizePercent().x;
  m_sizePercentY = widget->getSizePercent().y;
  m_positionPercentX = widget->getPositionPercent().x;
  m_positionPercentY = widget->getPositionPercent().y;
  m_width = widget->getSize().width;
  m_height = widget->getSize().height;
  // Must be reset here, since endBinaryBasics leaves it set; a later widget would otherwise also
  // be stretched to the window size.
  m_adaptScreen = false;
}

// Tries the immediate keys first, then stores the rest in members, where they stay invisible on
// the widget until endBinaryBasics; only the flips are applied directly. A false result means the
// key is not a shared one, which leaves a calling reader free to match it against its own keys.
bool WidgetReader::readBinaryBasicKey(Widget* widget, const CsbDocument& document, const CsbNode* node) {
  if (widget == nullptr || node == nullptr) return false;
  if (readBinaryImmediateKey(widget, document, node)) return true;
  const char* key = node->getName(document);
  const char* value = node->getValue(document);
  if (is(key, "sizePercentX")) {
    m_sizePercentX = textToFloat(value);
  } else if (is(key, "sizePercentY")) {
    m_sizePercentY = textToFloat(value);
  } else if (is(key, "positionPercentX")) {
    m_positionPercentX = textToFloat(value);
  } else if (is(key, "positionPercentY")) {
    m_positionPercentY = textToFloat(value);
  } else if (is(key, "width")) {
    m_width = textToFloat(value);
  } else if (is(key, "height")) {
    m_height = textToFloat(value);
  } else if (is(key, "adaptScreen")) {
    m_adaptScreen = textToBool(value);
  } else if (is(key, "x")) {
    m_position.x = textToFloat(value);
  } else if (is(key, "y")) {
    m_position.y = textToFloat(value);
  } else if (is(key, "opacity")) {
    m_opacity = lowByte(textToInt(value));
  } else if (is(key, "colorR")) {
    m_color.r = lowByte(textToInt(value));
  } else if (is(key, "colorG")) {
    m_color.g = lowByte(textToInt(value));
  } else if (is(key, "colorB")) {
    m_color.b = lowByte(textToInt(value));
  } else if (is(key, "flipX")) {
    widget->setFlipX(textToBool(value));
  } else if (is(key, "flipY")) {
    widget->setFlipY(textToBool(value));
  } else if (is(key, "anchorPointX")) {
    m_anchorPoint.x = textToFloat(value);
  } else if (is(key, "anchorPointY")) {
    m_anchorPoint.y = textToFloat(value);
  } else {
    return false;
  }
  return true;
}

// Writes the gathered values over whatever the widget holds, so a size, position, colour, opacity
// or anchor set directly on the widget since beginBinaryBasics is lost. A reader that wants its
// own value for one of these has to set it after this call.
void WidgetReader::endBinaryBasics(Widget* widget) {
  if (widget == nullptr) return;
  widget->setPositionPercent(CCPoint(m_positionPercentX, m_positionPercentY));
  widget->setSizePercent(CCPoint(m_sizePercentX, m_sizePercentY));
  // Decided only now so that the window size wins over "width" and "height" wherever the keys
  // stood in the file.
  if (m_adaptScreen) {
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    m_width = window.width;
    m_height = window.height;
  }
  widget->setOpacity(m_opacity);
  widget->setColor(m_color);
  widget->setSize(CCSize(m_width, m_height));
  widget->setAnchorPoint(m_anchorPoint);
  widget->setPosition(m_position);
}

// A linear search over a hand-kept list. A key added to or dropped from either JSON method has to
// be changed here as well. "adaptScreen" is not listed because only the binary pass reads it. A
// null key gives false.
bool WidgetReader::isCommonJsonKey(const char* key) {
  static const char* const kKeys[] = {"ignoreSize",
                                      "sizeType",
                                      "positionType",
                                      "sizePercentX",
                                      "sizePercentY",
                                      "positionPercentX",
                                      "positionPercentY",
                                      "width",
                                      "height",
                                      "tag",
                                      "actiontag",
                                      "actionTag",
                                      "touchAble",
                                      "name",
                                      "x",
                                      "y",
                                      "scaleX",
                                      "scaleY",
                                      "rotation",
                                      "visible",
                                      "ZOrder",
                                      "layoutParameter",
                                      "opacity",
                                      "colorR",
                                      "colorG",
                                      "colorB",
                                      "anchorPointX",
                                      "anchorPointY",
                                      "flipX",
                                      "flipY"};
  for (const char* known : kKeys) {
    if (key != nullptr && is(key, known)) return true;
  }
  return false;
}

// A type other than 0 or 1 returns with the type filled in but both flags false and the name
// empty, so callers should test the flags before using the name.
ResourceReference WidgetReader::jsonResource(const rapidjson::Value& resource) {
  JsonReadHelper* json = JsonReadHelper::shared();
  ResourceReference reference;
  reference.type = json->getInt(resource, "resourceType", 0);
  const char* path = json->getString(resource, "path", nullptr);
  if (reference.type == 0) {
    reference.loads = true;
    if (path != nullptr && path[0] != '\0') {
      reference.named = true;
      // Plain joining with no separator added: the directory "ui/" and the path "a.png" give
      // "ui/a.png", so the directory must already end in a slash.
      reference.name = GUIReader::shareReader()->getFilePath() + path;
    }
  } else if (reference.type == 1) {
    reference.loads = true;
    if (path != nullptr) {
      reference.named = true;
      reference.name = path;
    }
  }
  return reference;
}

// The caller supplies the type, normally from binaryResourceType on the same node. An empty string
// is the only sign of failure, and it covers a missing node, a missing path child and an unknown
// type alike.
std::string WidgetReader::binaryResourcePath(const CsbDocument& document, const CsbNode* resource, int type) {
  const CsbNode* pathNode = resource != nullptr ? resource->getChild(document, 0) : nullptr;
  if (pathNode == nullptr) return "";
  const std::string path = pathNode->getValue(document);
  // Paths of one or two characters count as no path at all; three is the shortest length accepted.
  if (path.size() < 3) return "";
  if (type == 0) return GUIReader::shareReader()->getFilePath() + path;
  if (type == 1) return path;
  return "";
}

// A missing node or a missing third child gives 0, the type for a plain file, so such a resource
// is looked up under the interface file's directory.
int WidgetReader::binaryResourceType(const CsbDocument& document, const CsbNode* resource) {
  const CsbNode* typeNode = resource != nullptr ? resource->getChild(document, 2) : nullptr;
  return typeNode != nullptr ? textToInt(typeNode->getValue(document)) : 0;
}

int WidgetReader::textToInt(const char* text) { return csbTextToInt(text); }

float WidgetReader::textToFloat(const char* text) { return csbTextToFloat(text); }

bool WidgetReader::textToBool(const char* text) { return textToInt(text) == 1; }

}  // namespace cocostudio
