/*
 * Builds a widget tree from interface files in the older JSON layout. For each node, jsonWidget()
 * finds the class name in a table, creates the widget, runs the apply method of that table row and
 * then recurses into the children. The apply methods share one order: common options, the class's
 * own options behind a cast, colour options last. Image and font files are prefixed with
 * m_filePath, while sprite-frame names and text font names are used as stored. The overrides for
 * binary input and for separate reader objects do nothing or return null.
 */
#include "extensions/studio/reader/WidgetPropertiesReader0250.h"

#include <cstring>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/scene/CCDirector.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/gui/ImageView.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "extensions/studio/gui/LabelBMFont.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/reader/InterfaceFileReport.h"
#include "extensions/studio/reader/ReaderResources.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Widget;

namespace {

// Points at a method of this reader, so a row of the table needs an instance to run: jsonWidget()
// calls it on itself with ->*.
typedef void (WidgetPropertiesReader0250::*ApplyOptions)(Widget*, const rapidjson::Value&);

// Ties a class name in the file to the function that makes the widget and the method that fills
// it. The two must agree on the type: the method casts the widget and skips its own options when
// the cast fails.
struct LegacyClass {
  const char* name;
  Widget* (*create)();
  ApplyOptions apply;
};

// The create() functions return different pointer types, and function pointers do not convert
// between those. This wrapper turns each into a function returning Widget*, so that one table can
// hold them.
template <typename T>
Widget* make() {
  return T::create();
}

// Some names share a widget class: "TextButton" makes a button, "TextArea" a label and "DragPanel"
// a scroll view. A class name without a row here makes no widget, and its children are left out
// with it.
const LegacyClass kClasses[] = {
    {"Button", &make<ui::Button>, &WidgetPropertiesReader0250::applyButtonOptions},
    {"TextButton", &make<ui::Button>, &WidgetPropertiesReader0250::applyButtonOptions},
    {"CheckBox", &make<ui::CheckBox>, &WidgetPropertiesReader0250::applyCheckBoxOptions},
    {"Label", &make<ui::Label>, &WidgetPropertiesReader0250::applyLabelOptions},
    {"TextArea", &make<ui::Label>, &WidgetPropertiesReader0250::applyLabelOptions},
    {"LabelAtlas", &make<ui::LabelAtlas>, &WidgetPropertiesReader0250::applyLabelAtlasOptions},
    {"LabelBMFont", &make<ui::LabelBMFont>, &WidgetPropertiesReader0250::applyLabelBMFontOptions},
    {"LoadingBar", &make<ui::LoadingBar>, &WidgetPropertiesReader0250::applyLoadingBarOptions},
    {"Slider", &make<ui::Slider>, &WidgetPropertiesReader0250::applySliderOptions},
    {"TextField", &make<ui::TextField>, &WidgetPropertiesReader0250::applyTextFieldOptions},
    {"ImageView", &make<ui::ImageView>, &WidgetPropertiesReader0250::applyImageViewOptions},
    {"Panel", &make<ui::Layout>, &WidgetPropertiesReader0250::applyLayoutOptions},
    {"ScrollView", &make<ui::ScrollView>, &WidgetPropertiesReader0250::applyScrollViewOptions},
    {"DragPanel", &make<ui::ScrollView>, &WidgetPropertiesReader0250::applyScrollViewOptions},
};

// Wraps instead of clamping: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }

JsonReadHelper* json() { return JsonReadHelper::shared(); }

bool has(const rapidjson::Value& options, const char* key) { return json()->hasMember(options, key); }

// A text key read without a presence test: absent or not text is the empty text.
std::string textOf(const rapidjson::Value& options, const char* key) { return json()->getString(options, key, ""); }

// The fallback works per channel: with only the red key stored as 10 and a fallback of 255, the
// result is (10, 255, 255).
ccColor3B colorOf(const rapidjson::Value& options, const char* r, const char* g, const char* b, int absent) {
  return ccc3(lowByte(json()->getInt(options, r, absent)), lowByte(json()->getInt(options, g, absent)),
              lowByte(json()->getInt(options, b, absent)));
}

CCRect insetsOf(const rapidjson::Value& options) {
  return CCRect(json()->getFloat(options, "capInsetsX", 0), json()->getFloat(options, "capInsetsY", 0),
                json()->getFloat(options, "capInsetsWidth", 0), json()->getFloat(options, "capInsetsHeight", 0));
}

// An image option of the older layout: a sprite-frame name as stored, or a
// file of the interface file's folder. No name when absent, when empty as a
// file, or when the file would lie outside the resources.
class ImageName {
 public:
  ImageName(const std::string& directory, const rapidjson::Value& options, const char* key) {
    // The flag is read from the options, not per image, so all images of one widget agree on it.
    // That is why callers take type() from just one of them.
    merged_ = json()->getBool(options, "useMergedTexture", false);
    const char* name = json()->getString(options, key, nullptr);
    if (name == nullptr) return;
    // A sprite-frame name gets no folder and no path check, and even an empty one counts as
    // present. A file name is joined to the folder: "ui/" and "a.png" give "ui/a.png".
    if (merged_) {
      name_ = name;
      present_ = true;
    } else if (*name != '\0' && !leavesResources(directory, name, key)) {
      name_ = directory + name;
      present_ = true;
    }
  }
  // The pointer belongs to this object, so the object must outlive the call that uses it. Null
  // stands for no image.
  const char* name() const { return present_ ? name_.c_str() : nullptr; }
  bool present() const { return present_; }
  ui::TextureResType type() const { return merged_ ? ui::UI_TEX_TYPE_PLIST : ui::UI_TEX_TYPE_LOCAL; }

 private:
  bool merged_ = false;
  bool present_ = false;
  std::string name_;
};

}  // namespace

Widget* WidgetPropertiesReader0250::buildFromJson(const rapidjson::Value& document, const char* directory,
                                                  const char* fileName) {
  return buildJsonTree(document, directory, fileName);
}

std::string WidgetPropertiesReader0250::logPrefix() const {
  return WidgetPropertiesReader::logPrefix() +
         " (read in the older layout, as it has no \"version\" of \"0.2.5.0\" or above)";
}

Widget* WidgetPropertiesReader0250::widgetFromJsonNode(const rapidjson::Value& node) { return jsonWidget(node, 0); }

// Returns null for a node that is skipped, and its whole subtree goes with it. The root has depth
// 0 and each level adds 1, so widgets at depth kEditorFileMaxDepth are still built and the next
// level is not.
Widget* WidgetPropertiesReader0250::jsonWidget(const rapidjson::Value& node, int depth) {
  if (depth > kEditorFileMaxDepth) {
    sayOfFile("widgets nested deeper than " + std::to_string(kEditorFileMaxDepth) + " levels are skipped");
    return nullptr;
  }
  const char* className = json()->getString(node, "classname", nullptr);
  const LegacyClass* found = nullptr;
  // A node without a class name matches no row and is treated like one of an unknown class. The
  // loop runs on after a match, which changes nothing while the names in the table are distinct.
  for (const LegacyClass& entry : kClasses) {
    if (className != nullptr && std::strcmp(entry.name, className) == 0) found = &entry;
  }
  Widget* widget = found != nullptr ? found->create() : nullptr;
  if (widget == nullptr) {
    // The children are never visited in this case, so their number is handed to the report along
    // with the class name.
    reportLeftOut(className, json()->getArraySize(node, "children", 0));
    return nullptr;
  }
  reportKeysBesideClassName(node, className);
  const rapidjson::Value& options = json()->getMember(node, "options");
  // The place is set before the options are applied, so it already refers to this widget while
  // they are read. There may be no current report, hence the test.
  if (InterfaceFileReport* report = InterfaceFileReport::current())
    report->setPlace(InterfaceFileReport::widgetPlace(options, className));
  (this->*found->apply)(widget, options);

  // Children are built only after the parent has its own options, and are added in file order. A
  // child that comes back null is passed over and its siblings continue.
  const rapidjson::Value& children = json()->getMember(node, "children");
  const int count = childCountOf(node);
  for (int i = 0; i < count; ++i) {
    Widget* child = jsonWidget(json()->getElement(children, i), depth + 1);
    if (child != nullptr) widget->addChild(child);
  }
  return widget;
}

// In this layout the table's apply methods set all options, so there is nothing left for a
// separate reader object to do.
void WidgetPropertiesReader0250::applyReaderJson(WidgetReaderProtocol*, Widget*, const rapidjson::Value&) {}

void WidgetPropertiesReader0250::applyCustomProperties(const std::string&, Widget*, const rapidjson::Value&) {}

// This layout is read from JSON only; binary input yields no widget.
Widget* WidgetPropertiesReader0250::buildFromBinary(const CsbDocument&, const CsbNode*, const char*) { return nullptr; }

Widget* WidgetPropertiesReader0250::widgetFromBinaryNode(const CsbDocument&, const CsbNode*) { return nullptr; }

void WidgetPropertiesReader0250::applyReaderBinary(WidgetReaderProtocol*, Widget*, const CsbDocument&, const CsbNode*) {
}

// Runs first in each apply method, so class-specific options can replace what it sets. Keys tested
// with has() leave the widget's own value when absent; the others are written regardless, so a
// missing width, height, position, tag or z order becomes 0 and a missing name becomes "default".
void WidgetPropertiesReader0250::applyCommonOptions(Widget* widget, const rapidjson::Value& options) {
  JsonReadHelper* reader = json();
  // Comes before setSize(), so the size is given to a widget that already has its stored size
  // mode.
  if (has(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(reader->getBool(options, "ignoreSize", false));
  widget->setSize(CCSize(reader->getFloat(options, "width", 0), reader->getFloat(options, "height", 0)));
  widget->setTag(reader->getInt(options, "tag", 0));
  widget->setActionTag(reader->getInt(options, "actiontag", 0));
  widget->setTouchEnabled(reader->getBool(options, "touchAble", false));
  widget->setName(reader->getString(options, "name", "default"));
  widget->setPosition(CCPoint(reader->getFloat(options, "x", 0), reader->getFloat(options, "y", 0)));
  if (has(options, "scaleX")) widget->setScaleX(reader->getFloat(options, "scaleX", 1));
  if (has(options, "scaleY")) widget->setScaleY(reader->getFloat(options, "scaleY", 1));
  if (has(options, "rotation")) widget->setRotation(reader->getFloat(options, "rotation", 0));
  if (has(options, "visible")) widget->setVisible(reader->getBool(options, "visible", true));
  widget->setZOrder(reader->getInt(options, "ZOrder", 0));
}

// Absent colour channels count as 255, giving white, and absent flips as false. An absent opacity
// is the exception: the widget keeps the one it has.
void WidgetPropertiesReader0250::applyColorOptions(Widget* widget, const rapidjson::Value& options) {
  JsonReadHelper* reader = json();
  if (has(options, "opacity")) widget->setOpacity(lowByte(reader->getInt(options, "opacity", 255)));
  widget->setColor(colorOf(options, "colorR", "colorG", "colorB", 255));
  // The fallback anchor depends on the widget type: the centre (0.5, 0.5) for WidgetTypeWidget,
  // the corner (0, 0) for other types. Each axis falls back alone, so a plain widget with only
  // "anchorPointX" 1 gets (1, 0.5).
  const float anchorDefault = widget->getWidgetType() == ui::WidgetTypeWidget ? 0.5f : 0.0f;
  widget->setAnchorPoint(CCPoint(reader->getFloat(options, "anchorPointX", anchorDefault),
                                 reader->getFloat(options, "anchorPointY", anchorDefault)));
  widget->setFlipX(reader->getBool(options, "flipX", false));
  widget->setFlipY(reader->getBool(options, "flipY", false));
}

void WidgetPropertiesReader0250::applyButtonOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* button = dynamic_cast<ui::Button*>(widget)) {
    JsonReadHelper* reader = json();
    const bool scale9 = reader->getBool(options, "scale9Enable", false);
    button->setScale9Enabled(scale9);
    const ImageName normal(m_filePath, options, "normal");
    const ImageName pressed(m_filePath, options, "pressed");
    const ImageName disabled(m_filePath, options, "disabled");
    // A missing image is passed as null rather than skipped. One type serves all three, as they
    // share the merged flag.
    button->loadTextures(normal.name(), pressed.name(), disabled.name(), normal.type());
    if (scale9) {
      button->setCapInsets(insetsOf(options));
      // The common options have already set a size from "width" and "height". For a stretched
      // button this pair replaces it, but only when both keys exist.
      if (has(options, "scale9Width") && has(options, "scale9Height")) {
        button->setSize(
            CCSize(reader->getFloat(options, "scale9Width", 0), reader->getFloat(options, "scale9Height", 0)));
      }
    }
    // Without a text the title is left alone, but the title colour below is set in either case, to
    // white when its keys are absent.
    if (const char* text = reader->getString(options, "text", nullptr)) button->setTitleText(text);
    button->setTitleColor(colorOf(options, "textColorR", "textColorG", "textColorB", 255));
    if (has(options, "fontSize"))
      button->setTitleFontSize(
          reportedFontSize(static_cast<float>(reader->getInt(options, "fontSize", 0)), button->getTitleRenderer()));
    const char* fontName = reader->getString(options, "fontName", nullptr);
    // The font name is used as stored, without m_filePath, so the check also gets an empty
    // directory. A refused name keeps the current font.
    if (fontName != nullptr && !leavesResources("", fontName, "fontName")) button->setTitleFontName(fontName);
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyCheckBoxOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* box = dynamic_cast<ui::CheckBox*>(widget)) {
    const ImageName background(m_filePath, options, "backGroundBox");
    const ImageName selected(m_filePath, options, "backGroundBoxSelected");
    const ImageName cross(m_filePath, options, "frontCross");
    const ImageName disabled(m_filePath, options, "backGroundBoxDisabled");
    const ImageName crossDisabled(m_filePath, options, "frontCrossDisabled");
    // All five images go over in one call, with null for each missing one, and the background's
    // type stands for the rest.
    box->loadTextures(background.name(), selected.name(), cross.name(), disabled.name(), crossDisabled.name(),
                      background.type());
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyImageViewOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* view = dynamic_cast<ui::ImageView*>(widget)) {
    JsonReadHelper* reader = json();
    const ImageName image(m_filePath, options, "fileName");
    const bool scale9 = reader->getBool(options, "scale9Enable", false);
    view->setScale9Enabled(scale9);
    view->loadTexture(image.name(), image.type());
    if (scale9) {
      // Replaces the size from the common options: with "width" 100, "scale9Width" 160 and both
      // scale9 keys present, the view becomes 160 wide. Without stretching, these keys and the cap
      // insets are ignored.
      if (has(options, "scale9Width") && has(options, "scale9Height")) {
        view->setSize(
            CCSize(reader->getFloat(options, "scale9Width", 0), reader->getFloat(options, "scale9Height", 0)));
      }
      view->setCapInsets(insetsOf(options));
    }
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyLabelOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* label = dynamic_cast<ui::Label*>(widget)) {
    JsonReadHelper* reader = json();
    label->setTouchScaleChangeEnabled(reader->getBool(options, "touchScaleEnable", false));
    // An absent text clears the label, whereas an absent font size, font name or area size leaves
    // what the label has.
    label->setText(textOf(options, "text"));
    if (has(options, "fontSize"))
      label->setFontSize(reportedFontSize(reader->getInt(options, "fontSize", 0), label->getLabelRenderer()));
    const char* fontName = reader->getString(options, "fontName", nullptr);
    if (fontName != nullptr && !leavesResources("", fontName, "fontName")) label->setFontName(fontName);
    if (has(options, "areaWidth") && has(options, "areaHeight")) {
      label->setTextAreaSize(
          CCSize(reader->getFloat(options, "areaWidth", 0), reader->getFloat(options, "areaHeight", 0)));
    }
    // Holds no value until horizontalAlignmentOf() accepts the stored number and fills it in. The
    // && keeps the setter from reading it otherwise, and the label then keeps its alignment. The
    // vertical case works the same way.
    CCTextAlignment horizontal;
    if (has(options, "hAlignment") && horizontalAlignmentOf(reader->getInt(options, "hAlignment", 0), &horizontal)) {
      label->setTextHorizontalAlignment(horizontal);
    }
    CCVerticalTextAlignment vertical;
    if (has(options, "vAlignment") && verticalAlignmentOf(reader->getInt(options, "vAlignment", 0), &vertical)) {
      label->setTextVerticalAlignment(vertical);
    }
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyLabelAtlasOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  auto* label = dynamic_cast<ui::LabelAtlas*>(widget);
  const std::string charMapFile = textOf(options, "charMapFile");
  // setProperty() takes everything at once, so one missing key, an empty file name or a path
  // outside the resources skips the whole setup. The colour options are still applied after that.
  if (label != nullptr && has(options, "stringValue") && has(options, "charMapFile") && has(options, "itemWidth") &&
      has(options, "itemHeight") && has(options, "startCharMap") && !charMapFile.empty() &&
      !leavesResources(m_filePath, charMapFile.c_str(), "charMapFile")) {
    // Stored item sizes are divided by the content scale factor and cut to whole numbers: at a
    // factor of 2, 48 becomes 24 and 25 becomes 12.
    const double scale = CCDirector::sharedDirector()->getContentScaleFactor();
    JsonReadHelper* reader = json();
    label->setProperty(textOf(options, "stringValue"), m_filePath + charMapFile,
                       ccTruncatedInt(reader->getInt(options, "itemWidth", 0) / scale),
                       ccTruncatedInt(reader->getInt(options, "itemHeight", 0) / scale),
                       textOf(options, "startCharMap"));
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyLabelBMFontOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* label = dynamic_cast<ui::LabelBMFont*>(widget)) {
    const std::string fileName = textOf(options, "fileName");
    // The empty name has to be ruled out first, because m_filePath joined to nothing would name
    // the folder itself. The text is set below even when no font file is.
    if (!fileName.empty() && !leavesResources(m_filePath, fileName.c_str(), "fileName"))
      label->setFntFile((m_filePath + fileName).c_str());
    label->setText(textOf(options, "text").c_str());
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyLoadingBarOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* bar = dynamic_cast<ui::LoadingBar*>(widget)) {
    const ImageName image(m_filePath, options, "texture");
    // Called even without a "texture" key; the bar then receives a null name.
    bar->loadTexture(image.name(), image.type());
    bar->setDirection(static_cast<ui::LoadingBarType>(json()->getInt(options, "direction", 0)));
    bar->setPercent(json()->getInt(options, "percent", 0));
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applySliderOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* slider = dynamic_cast<ui::Slider*>(widget)) {
    JsonReadHelper* reader = json();
    const bool scale9 = reader->getBool(options, "barTextureScale9Enable", false);
    slider->setScale9Enabled(scale9);
    // The bar image and the length go together: without "barFileName" neither is touched, even if
    // "length" is stored.
    if (has(options, "barFileName")) {
      const ImageName bar(m_filePath, options, "barFileName");
      slider->loadBarTexture(bar.name(), bar.type());
      // Only the width is stored; the height is the content height after the bar image has been
      // loaded. Length 300 with a content height of 18 gives 300 by 18.
      if (scale9) slider->setSize(CCSize(reader->getFloat(options, "length", 0), slider->getContentSize().height));
    }
    const ImageName normal(m_filePath, options, "ballNormal");
    const ImageName pressed(m_filePath, options, "ballPressed");
    const ImageName disabled(m_filePath, options, "ballDisabled");
    slider->loadSlidBallTextures(normal.name(), pressed.name(), disabled.name(), normal.type());
    slider->setPercent(reader->getInt(options, "percent", 0));
    // Unlike the bar, the progress image is loaded without a presence test, so an absent key
    // reaches the slider as a null name.
    const ImageName progress(m_filePath, options, "progressBarFileName");
    slider->loadProgressBarTexture(progress.name(), progress.type());
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyTextFieldOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* field = dynamic_cast<ui::TextField*>(widget)) {
    JsonReadHelper* reader = json();
    // An absent placeholder keeps the field's own, but an absent "text" empties the field.
    if (has(options, "placeHolder")) field->setPlaceHolder(textOf(options, "placeHolder"));
    field->setText(textOf(options, "text"));
    if (has(options, "fontSize"))
      field->setFontSize(reportedFontSize(reader->getInt(options, "fontSize", 0), field->getTextFieldRenderer()));
    const char* fontName = reader->getString(options, "fontName", nullptr);
    if (fontName != nullptr && !leavesResources("", fontName, "fontName")) field->setFontName(fontName);
    if (has(options, "touchSizeWidth") && has(options, "touchSizeHeight")) {
      field->setTouchSize(
          CCSize(reader->getFloat(options, "touchSizeWidth", 0), reader->getFloat(options, "touchSizeHeight", 0)));
    }
    const bool maxLengthEnabled = reader->getBool(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit and the password text are read only when their switches are on; otherwise the
    // stored values are ignored and the field keeps its own. An enabled limit without a number is
    // set to 0.
    if (maxLengthEnabled) field->setMaxLength(reader->getInt(options, "maxLength", 0));
    const bool passwordEnabled = reader->getBool(options, "passwordEnable", false);
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) field->setPasswordStyleText(textOf(options, "passwordStyleText").c_str());
  }
  applyColorOptions(widget, options);
}

// Also the first half of applyScrollViewOptions(), so the widget here may be a scroll view as well
// as a plain layout.
void WidgetPropertiesReader0250::applyLayoutOptions(Widget* widget, const rapidjson::Value& options) {
  applyCommonOptions(widget, options);
  if (auto* layout = dynamic_cast<ui::Layout*>(widget)) {
    JsonReadHelper* reader = json();
    // Scroll and list views clip by their own rule.
    if (dynamic_cast<ui::ScrollView*>(widget) == nullptr) {
      layout->setClippingEnabled(reader->getBool(options, "clipAble", false));
    }
    layout->setBackGroundImageScale9Enabled(reader->getBool(options, "backGroundScale9Enable", false));
    layout->setBackGroundColorVector(
        CCPoint(reader->getFloat(options, "vectorX", 0), reader->getFloat(options, "vectorY", 0)));
    layout->setBackGroundColorType(static_cast<ui::LayoutBackGroundColorType>(reader->getInt(options, "colorType", 0)));
    // Both forms are handed over whatever "colorType" says: first the start and end pair, then the
    // single colour. Absent channels count as 0, which gives black.
    layout->setBackGroundColor(colorOf(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0),
                               colorOf(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0));
    layout->setBackGroundColor(colorOf(options, "bgColorR", "bgColorG", "bgColorB", 0));
    // An absent opacity counts as 0, so a background colour shows only if the file stores an
    // opacity for it.
    layout->setBackGroundColorOpacity(lowByte(reader->getInt(options, "bgColorOpacity", 0)));
    const ImageName image(m_filePath, options, "backGroundImage");
    layout->setBackGroundImage(image.name(), image.type());
    // Cap insets matter only for a stretched image, so they are read only when that mode was
    // switched on above.
    if (layout->isBackGroundImageScale9Enabled()) layout->setBackGroundImageCapInsets(insetsOf(options));
  }
  applyColorOptions(widget, options);
}

void WidgetPropertiesReader0250::applyScrollViewOptions(Widget* widget, const rapidjson::Value& options) {
  applyLayoutOptions(widget, options);
  if (auto* view = dynamic_cast<ui::ScrollView*>(widget)) {
    JsonReadHelper* reader = json();
    view->setInnerContainerSize(
        CCSize(reader->getFloat(options, "innerWidth", 0), reader->getFloat(options, "innerHeight", 0)));
    // Read as a float and cut, so a stored 1.9 selects direction 1; an absent key selects 0.
    view->setDirection(static_cast<ui::SCROLLVIEW_DIR>(ccTruncatedInt(reader->getFloat(options, "direction", 0))));
    view->setBounceEnabled(reader->getBool(options, "bounceEnable", false));
  }
  // applyLayoutOptions() has already run this step with the same options. The second run writes
  // the same values again.
  applyColorOptions(widget, options);
}

}  // namespace cocostudio
