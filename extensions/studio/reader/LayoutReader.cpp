/*
 * Fills a layout's clipping, background colour or gradient, background image and way of arranging
 * children, from JSON or binary options. JSON options are looked up by name, and missing
 * background colours get defaults that depend on the widget's class. The binary path sees one node
 * per colour channel or coordinate, so it collects them in locals and applies them after its loop.
 * The shared readers for layouts and page views are both made and registered here.
 */
#include "extensions/studio/reader/LayoutReader.h"

#include <cstring>
#include <string>

#include "cocos2dx/scene/CCDirector.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;

namespace {

LayoutReader* s_layoutReader = nullptr;
PageViewReader* s_pageViewReader = nullptr;

CCObject* createLayoutReaderObject() { return LayoutReader::shared(); }
CCObject* createPageViewReaderObject() { return PageViewReader::shared(); }

ObjectFactory::TypeEntry s_layoutReaderEntry("LayoutReader", &createLayoutReaderObject);
ObjectFactory::TypeEntry s_pageViewReaderEntry("PageViewReader", &createPageViewReaderObject);

// Wraps rather than clamps: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }

bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// colour is the plain background; start and end are the two ends of the gradient.
struct ColourDefaults {
  ccColor3B colour, start, end;
};

// The order of the tests matters: a list view is also a scroll view, so testing for ScrollView
// first would give it the scroll view's colours. Any other layout gets the last set.
ColourDefaults coloursFor(ui::Widget* widget) {
  if (dynamic_cast<ui::PageView*>(widget) != nullptr) return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  if (dynamic_cast<ui::ListView*>(widget) != nullptr) return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
  if (dynamic_cast<ui::ScrollView*>(widget) != nullptr) return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

// Each channel falls back by itself: with a fallback of (150, 200, 255) and only the red option
// written as 10, the result is (10, 200, 255).
ccColor3B jsonColour(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                     const ccColor3B& fallback) {
  JsonReadHelper* json = JsonReadHelper::shared();
  return ccc3(lowByte(json->getInt(options, r, fallback.r)), lowByte(json->getInt(options, g, fallback.g)),
              lowByte(json->getInt(options, b, fallback.b)));
}

// Expects an object, which the caller checks. Type 1 passes the sprite frame's name without a
// folder, type 0 passes a file path, and any other type leaves the background image alone.
void readJsonBackGroundImage(ui::Layout* layout, const rapidjson::Value& data) {
  JsonReadHelper* json = JsonReadHelper::shared();
  const int type = json->getInt(data, "resourceType", 0);
  const char* path = json->getString(data, "path", nullptr);
  if (type == 1) {
    layout->setBackGroundImage(path, ui::UI_TEX_TYPE_PLIST);
  } else if (type == 0) {
    // Stays empty for a missing path, an empty one, or one that leads out of the resource folders;
    // the layout is then given an empty name instead of being skipped.
    std::string file;
    if (path != nullptr && path[0] != '\0') {
      if (!leavesResources(GUIReader::shareReader()->getFilePath(), path, "backGroundImageData"))
        file = GUIReader::shareReader()->getFilePath() + path;
    }
    layout->setBackGroundImage(file.c_str(), ui::UI_TEX_TYPE_LOCAL);
  }
}

}  // namespace

LayoutReader* LayoutReader::shared() {
  if (s_layoutReader == nullptr) s_layoutReader = new LayoutReader();
  return s_layoutReader;
}

// Separate from the layout reader's instance, so the two do not share member values.
PageViewReader* PageViewReader::shared() {
  if (s_pageViewReader == nullptr) s_pageViewReader = new PageViewReader();
  return s_pageViewReader;
}

void LayoutReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  WidgetReader::readJsonOptions(widget, options);
  auto* layout = dynamic_cast<ui::Layout*>(widget);
  // The common options are applied by now, but a widget that is no layout gets no colour options
  // from here either.
  if (layout == nullptr) return;
  JsonReadHelper* json = JsonReadHelper::shared();
  // With adaptScreen the file's "width" and "height" are not used: a 300 x 200 layout in a 960 x
  // 640 window becomes 960 x 640.
  if (json->getBool(options, "adaptScreen", false)) {
    layout->setSize(CCDirector::sharedDirector()->getWinSize());
  } else {
    layout->setSize(CCSize(json->getFloat(options, "width", 0), json->getFloat(options, "height", 0)));
  }
  layout->setClippingEnabled(json->getBool(options, "clipAble", false));
  // Kept in a local because it also decides, further down, whether the cap insets are read.
  const bool scale9 = json->getBool(options, "backGroundScale9Enable", false);
  layout->setBackGroundImageScale9Enabled(scale9);

  const ColourDefaults defaults = coloursFor(widget);
  const ccColor3B colour = jsonColour(options, "bgColorR", "bgColorG", "bgColorB", defaults.colour);
  const ccColor3B start = jsonColour(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
  const ccColor3B end = jsonColour(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
  layout->setBackGroundColorVector(
      CCPoint(json->getFloat(options, "vectorX", 0), json->getFloat(options, "vectorY", -0.5f)));
  const int colourOpacity = json->getInt(options, "bgColorOpacity", 100);
  // The number is cast straight to the enum, so the values in the files and those of the enum must
  // stay in step.
  layout->setBackGroundColorType(
      static_cast<ui::LayoutBackGroundColorType>(json->getInt(options, "colorType", ui::LAYOUT_COLOR_SOLID)));
  // The two-colour call sets the gradient and the next one the plain colour; both are made
  // whatever colour type was chosen.
  layout->setBackGroundColor(start, end);
  layout->setBackGroundColor(colour);
  layout->setBackGroundColorOpacity(lowByte(colourOpacity));

  const rapidjson::Value& image = json->getMember(options, "backGroundImageData");
  noteImageEntry(image, "backGroundImageData");
  // An image written as a bare string, such as "bg.png", is not an object and so sets no
  // background image.
  if (image.IsObject()) readJsonBackGroundImage(layout, image);

  // Missing channels default to 255, as does the opacity, which leaves the image in its own
  // colours and fully opaque.
  layout->setBackGroundImageColor(jsonColour(options, "colorR", "colorG", "colorB", ccc3(255, 255, 255)));
  layout->setBackGroundImageOpacity(lowByte(json->getInt(options, "opacity", 255)));
  if (scale9) {
    layout->setBackGroundImageCapInsets(
        CCRect(json->getFloat(options, "capInsetsX", 0), json->getFloat(options, "capInsetsY", 0),
               json->getFloat(options, "capInsetsWidth", 1), json->getFloat(options, "capInsetsHeight", 1)));
  }
  layout->setLayoutType(static_cast<ui::LayoutType>(json->getInt(options, "layoutType", ui::LAYOUT_ABSOLUTE)));
  readJsonColorOptions(widget, options);
}

void LayoutReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  // Comes before the null and class checks, so a widget that is no layout still gets the base
  // reader's options.
  WidgetReader::readBinaryOptions(widget, document, options);
  auto* layout = dynamic_cast<ui::Layout*>(widget);
  if (layout == nullptr || options == nullptr) return;
  beginBinaryBasics(widget);
  // Everything starts at zero here, so a binary file that leaves out a channel gets 0 for it, not
  // the default of the widget's class as in JSON.
  ccColor3B colour = {0, 0, 0}, start = {0, 0, 0}, end = {0, 0, 0};
  int colourOpacity = 0, colourType = 0, layoutType = 0;
  CCPoint vector;
  CCRect capInsets;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    if (readBinaryBasicKey(widget, document, node)) continue;
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (is(key, "clipAble")) {
      layout->setClippingEnabled(textToBool(value));
    } else if (is(key, "backGroundScale9Enable")) {
      // Applied at once, unlike the insets, and asked of the layout again after the loop.
      layout->setBackGroundImageScale9Enabled(textToBool(value));
    } else if (is(key, "backGroundImageData")) {
      const int type = binaryResourceType(document, node);
      // The path is the value of the node's first child. It is taken raw because leavesResources
      // wants folder and path apart; binaryResourcePath makes the final name below.
      const CsbNode* pathNode = node->getChild(document, 0);
      const char* raw = pathNode != nullptr ? pathNode->getValue(document) : "";
      // Only type 0 names a file, so only then is the path tested; a refused one sets an empty
      // image name, as in the JSON path.
      if (type == 0 && leavesResources(GUIReader::shareReader()->getFilePath(), raw, "backGroundImageData")) {
        layout->setBackGroundImage("", ui::UI_TEX_TYPE_LOCAL);
      } else {
        layout->setBackGroundImage(binaryResourcePath(document, node, type).c_str(),
                                   static_cast<ui::TextureResType>(type));
      }
    } else if (is(key, "bgColorR")) {
      colour.r = lowByte(textToInt(value));
    } else if (is(key, "bgColorG")) {
      colour.g = lowByte(textToInt(value));
    } else if (is(key, "bgColorB")) {
      colour.b = lowByte(textToInt(value));
    } else if (is(key, "bgStartColorR")) {
      start.r = lowByte(textToInt(value));
    } else if (is(key, "bgStartColorG")) {
      start.g = lowByte(textToInt(value));
    } else if (is(key, "bgStartColorB")) {
      start.b = lowByte(textToInt(value));
    } else if (is(key, "bgEndColorR")) {
      end.r = lowByte(textToInt(value));
    } else if (is(key, "bgEndColorG")) {
      end.g = lowByte(textToInt(value));
    } else if (is(key, "bgEndColorB")) {
      end.b = lowByte(textToInt(value));
    } else if (is(key, "bgColorOpacity")) {
      colourOpacity = textToInt(value);
    } else if (is(key, "colorType")) {
      colourType = textToInt(value);
    } else if (is(key, "layoutType")) {
      layoutType = textToInt(value);
    } else if (is(key, "vectorX")) {
      vector.x = textToFloat(value);
    } else if (is(key, "vectorY")) {
      vector.y = textToFloat(value);
    } else if (is(key, "capInsetsX")) {
      capInsets.origin.x = textToFloat(value);
    } else if (is(key, "capInsetsY")) {
      capInsets.origin.y = textToFloat(value);
    } else if (is(key, "capInsetsWidth")) {
      capInsets.size.width = textToFloat(value);
    } else if (is(key, "capInsetsHeight")) {
      capInsets.size.height = textToFloat(value);
    }
  }
  // From here on the collected values are complete, whatever order their nodes came in.
  layout->setBackGroundColorVector(vector);
  layout->setBackGroundColorType(static_cast<ui::LayoutBackGroundColorType>(colourType));
  layout->setBackGroundColor(start, end);
  layout->setBackGroundColor(colour);
  layout->setBackGroundColorOpacity(lowByte(colourOpacity));
  // These two are members of the shared reader, not locals of this loop, so they are used before
  // the reader moves on to another widget.
  layout->setBackGroundImageColor(m_color);
  layout->setBackGroundImageOpacity(m_opacity);
  // Insets matter only to a nine-patch; for a plain image the collected values are dropped.
  if (layout->isBackGroundImageScale9Enabled()) layout->setBackGroundImageCapInsets(capInsets);
  endBinaryBasics(widget);
  // Held back until the basics have ended, so the layout type is set after the other options of
  // this widget.
  layout->setLayoutType(static_cast<ui::LayoutType>(layoutType));
}

}  // namespace cocostudio
