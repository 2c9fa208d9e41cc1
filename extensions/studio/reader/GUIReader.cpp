/*
 * Reads an interface file, JSON or binary, into a tree of widgets. The entry points resolve the
 * path, record the file's directory, load the bytes and check the version, then pass the parsed
 * document to a property reader that is released as soon as the tree is built. The current reader
 * walks the nodes depth first: it makes a widget from the class name, applies the options through
 * a widget reader, then builds and attaches the children. Sprite sheets have to be loaded before
 * widgets that name their frames, and actions are set up last because they take the finished root.
 * The directory and the design sizes live in GUIReader, and property readers reach them through
 * the shared instance.
 */
#include "extensions/studio/reader/GUIReader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/InterfaceFileReport.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ReaderResources.h"
#include "extensions/studio/reader/WidgetPropertiesReader0250.h"
#include "extensions/studio/reader/WidgetReader.h"

namespace cocostudio {

using namespace cocos2d;
using cocos2d::ui::Widget;

namespace {

GUIReader* s_sharedReader = nullptr;

// Keeps the last '/', so a file name can be appended directly: "ui/menu/a.json" gives "ui/menu/",
// and "a.json" gives an empty text.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Returns the first child with the name. A null node gives null, so callers can look inside an
// "options" node that may be absent without checking it first.
const CsbNode* childNamed(const CsbDocument& document, const CsbNode* node, const char* name) {
  for (int i = 0; node != nullptr && i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    if (std::strcmp(child->getName(document), name) == 0) return child;
  }
  return nullptr;
}

// Why a file gave no bytes: where its name was looked for, or why the file
// found cannot be read (it is empty, too large, a folder...).
std::string whyNotRead(const char* fileName, const std::string& fullPath, bool opened) {
  if (opened) return " (" + ccQuoted(fullPath) + " is empty)";
  const std::string why = CCFileUtils::whyPathNotRead(fullPath);
  const std::string places = CCFileUtils::sharedFileUtils()->describeLookup(fileName);
  // For a missing file the places searched say more than the one resolved path, so they replace it
  // when the lookup can describe them.
  if (why == "it is missing" && !places.empty()) return places;
  return " (" + ccQuoted(fullPath) + ": " + (why.empty() ? "it cannot be read" : why) + ")";
}

// How a "version" falls short of the current layout; null: there is none.
std::string versionShortfall(const char* version) {
  if (version == nullptr) return "it has no \"version\"";
  std::string text = "its \"version\" \"" + std::string(version) + "\" reads as " +
                     std::to_string(GUIReader::getVersionInteger(version));
  if (std::strlen(version) < 7) text += " (a text shorter than 7 characters reads as 0)";
  return text + ", below 250";
}

const char kCurrentLayoutVersion[] = "\"version\": \"0.2.5.0\" or later (such as \"1.0.0.0\")";

// Page views and list views take children through their own calls, as pages and items; any other
// parent gets a plain child. Neither pointer is checked here, so callers pass a parent that exists
// and leave out children that came back null.
void attachChild(Widget* parent, Widget* child) {
  if (auto* pages = dynamic_cast<ui::PageView*>(parent)) {
    pages->addPage(child);
  } else if (auto* list = dynamic_cast<ui::ListView*>(parent)) {
    list->pushBackCustomItem(child);
  } else {
    parent->addChild(child);
  }
}

}  // namespace

// Made on first use. The static pointer owns the reference that new gives, and purge drops it; a
// later call then makes a new reader that has no design sizes stored.
GUIReader* GUIReader::shareReader() {
  if (s_sharedReader == nullptr) s_sharedReader = new GUIReader();
  return s_sharedReader;
}

void GUIReader::purge() { CC_SAFE_RELEASE_NULL(s_sharedReader); }

bool GUIReader::isShared(const GUIReader* reader) { return reader != nullptr && reader == s_sharedReader; }

GUIReader::GUIReader() {
  m_designSizes = CCDictionary::create();
  // create() returns an autoreleased dictionary, so without this retain it would go when the pool
  // drains. The destructor releases it.
  m_designSizes->retain();
}

GUIReader::~GUIReader() {
  m_designSizes->removeAllObjects();
  m_designSizes->release();
}

int GUIReader::getVersionInteger(const char* version) {
  if (version == nullptr || std::strlen(version) < 7) return 0;
  std::string rest = version;
  int64_t fields[4] = {0, 0, 0, 0};
  for (int64_t& field : fields) {
    const size_t dot = rest.find('.');
    std::string text;
    if (dot != std::string::npos) {
      text = rest.substr(0, dot);
      rest = rest.substr(dot + 1);
    } else {
      text = rest;
      // Once the dots run out, each further field reads the same text with one more character cut
      // from its end. "0.10.25" therefore gives 0, 10, 25 and 2, which makes 1000 + 250 + 2 =
      // 1252.
      if (!rest.empty()) rest.pop_back();
    }
    field = csbTextToInt(text.c_str());
  }
  // Summed in 64 bits so that large fields can be clamped to the int range below instead of
  // overflowing.
  const int64_t number = 1000 * fields[0] + 100 * fields[1] + 10 * fields[2] + fields[3];
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return static_cast<int>(number);
}

void GUIReader::storeFileDesignSize(const char* fileName, const CCSize& size) {
  if (m_designSizes == nullptr || fileName == nullptr) return;
  // Kept as text in the form CCSizeFromString reads back: 960 by 640 becomes
  // "{960.000000,640.000000}". The key is the name as the caller gave it, not the full path, so
  // lookups must use the same spelling. Storing a name again replaces its size.
  m_designSizes->setObject(CCString::createWithFormat("{%f,%f}", size.width, size.height), fileName);
}

CCSize GUIReader::getFileDesignSize(const char* fileName) const {
  if (m_designSizes == nullptr || fileName == nullptr) return CCSizeZero;
  auto* text = dynamic_cast<CCString*>(m_designSizes->objectForKey(fileName));
  return text != nullptr ? CCSizeFromString(text->getCString()) : CCSizeZero;
}

// Tells a name that was never stored from one stored with a zero size; getFileDesignSize returns
// the same value for both.
bool GUIReader::hasFileDesignSize(const char* fileName) const {
  return m_designSizes != nullptr && fileName != nullptr &&
         dynamic_cast<CCString*>(m_designSizes->objectForKey(fileName)) != nullptr;
}

// Needs both a target and a callback under the class name. If either is absent or null, nothing is
// called and the result is false.
bool GUIReader::applyCustomCallback(const std::string& className, Widget* widget, const rapidjson::Value& value) {
  const auto target = m_customTargets.find(className);
  const auto callback = m_customCallbacks.find(className);
  if (target == m_customTargets.end() || callback == m_customCallbacks.end() || target->second == nullptr ||
      callback->second == nullptr)
    return false;
  (target->second->*(callback->second))(className, widget, value);
  return true;
}

Widget* GUIReader::widgetFromJsonFile(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string fullPath = files->fullPathForFilename(fileName);
  // Set before anything is built, because sprite sheet names in the file are relative to this
  // directory.
  m_filePath = directoryOf(fullPath);
  unsigned long size = 0;
  // The array form of unique_ptr frees the buffer with delete[] on every return path. It is
  // declared before the document, so it also outlives it.
  std::unique_ptr<unsigned char[]> bytes(files->getFileData(fullPath.c_str(), "r", &size));
  // A first byte of zero counts as unreadable too, since no JSON text begins with one.
  if (bytes == nullptr || size == 0 || bytes[0] == 0) {
    ccSayOnceOfFile(fileName, ccFormat("read json file[%s] error!%s", ccShownName(fileName).c_str(),
                                       whyNotRead(fileName, fullPath, bytes != nullptr).c_str()));
    return nullptr;
  }
  rapidjson::Document document;
  if (!JsonReadHelper::parse(document, reinterpret_cast<const char*>(bytes.get()), size, fileName)) return nullptr;
  if (!document.IsObject()) {
    ccSayOnceOfFile(fileName, "Interface file " + ccQuoted(fileName) + ": the top level is not an object");
    return nullptr;
  }
  // The null default stands for a "version" that is absent or not text; reportOlderLayout tells
  // the two apart.
  const char* version = JsonReadHelper::shared()->getString(document, "version", nullptr);
  WidgetPropertiesReader* reader = nullptr;
  // 249 is the last number of the older layout. Older JSON files are still read, by the 0250
  // reader and with a log line, while widgetFromBinaryFile refuses such versions.
  if (version != nullptr && getVersionInteger(version) > 249) {
    reader = new WidgetPropertiesReader0300();
  } else {
    reportOlderLayout(fileName, document, version);
    reader = new WidgetPropertiesReader0250();
  }
  Widget* root = reader->buildFromJson(document, m_filePath.c_str(), fileName);
  // Drops the reference that new gave, which ends the property reader; the root is returned
  // separately.
  reader->release();
  return root;
}

Widget* GUIReader::widgetFromBinaryFile(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string fullPath = files->fullPathForFilename(fileName);
  m_filePath = directoryOf(fullPath);
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(files->getFileData(fullPath.c_str(), "rb", &size));
  if (bytes == nullptr || size == 0) {
    ccSayOnceOfFile(fileName, "Interface file " + ccQuoted(fileName) + " is not read" +
                                  whyNotRead(fileName, fullPath, bytes != nullptr));
    return nullptr;
  }
  CsbDocument document;
  if (!document.load(bytes.get(), size, fileName)) return nullptr;
  const CsbNode* root = document.getRoot();
  const int type = root->getType(document);
  if (type != CSB_OBJECT && type != CSB_ARRAY) return nullptr;
  const CsbNode* versionNode = childNamed(document, root, "version");
  // Without a version node the empty text reads as 0, so the file is refused below. The message is
  // given null in that case, so that it says the version is missing rather than too low.
  const char* version = versionNode != nullptr ? versionNode->getValue(document) : "";
  if (getVersionInteger(version) <= 249) {
    ccSayOnceOfFile(fileName, "Interface file " + ccQuoted(fileName) +
                                  " is not read: " + versionShortfall(versionNode != nullptr ? version : nullptr) +
                                  ", and binary files are read only in the current layout; " + kCurrentLayoutVersion +
                                  " reads it");
    return nullptr;
  }
  auto* reader = new WidgetPropertiesReader0300();
  Widget* widget = reader->buildFromBinary(document, root, fileName);
  reader->release();
  return widget;
}

void GUIReader::reportOlderLayout(const char* fileName, const rapidjson::Value& document, const char* version) {
  ccSayOnceOfFile(fileName, "older layout", [&] {
    // A null version while the member exists means the value is of another type, such as a number,
    // so the line says that instead of calling it missing.
    const bool other = version == nullptr && JsonReadHelper::shared()->hasMember(document, "version");
    return ccFormat(
        "Interface file %s is read in the older layout, which knows fewer classes and reads other keys: %s; %s "
        "reads the current layout (said once per file)",
        ccQuoted(fileName).c_str(), other ? "its \"version\" is not text" : versionShortfall(version).c_str(),
        kCurrentLayoutVersion);
  });
}

std::string WidgetPropertiesReader::guiClassName(const std::string& className) {
  if (className == "Panel") return "Layout";
  if (className == "TextArea") return "Label";
  if (className == "TextButton") return "Button";
  return className;
}

// The alias is resolved first, so "Panel" gives "LayoutReader" and "TextButton" gives
// "ButtonReader".
std::string WidgetPropertiesReader::readerNameForClass(const std::string& className) {
  return guiClassName(className) + "Reader";
}

// Chooses a reader by what the widget is, for classes without a reader of their own name. An exact
// description match comes first; otherwise anything derived from Layout gets "LayoutReader" and
// the rest "WidgetReader". A custom panel with its own description is thus still read as a layout.
std::string WidgetPropertiesReader::readerNameForWidget(Widget* widget) {
  if (widget == nullptr) return "";
  // Each widget class names itself in its description.
  static const char* const kReadByOwnReader[] = {"Button",     "CheckBox",   "ImageView", "LabelAtlas", "LabelBMFont",
                                                 "Label",      "LoadingBar", "Slider",    "TextField",  "ListView",
                                                 "ScrollView", "PageView",   "Layout"};
  const std::string description = widget->getDescription();
  for (const char* name : kReadByOwnReader) {
    if (description == name) return description + "Reader";
  }
  if (dynamic_cast<ui::Layout*>(widget) != nullptr) return "LayoutReader";
  return "WidgetReader";
}

// Gives null when the object the factory returns is not a Widget.
Widget* WidgetPropertiesReader::createWidgetForClass(const std::string& className) {
  return dynamic_cast<Widget*>(ObjectFactory::shared()->create(guiClassName(className)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName) {
  return dynamic_cast<WidgetReaderProtocol*>(ObjectFactory::shared()->create(readerName));
}

void WidgetPropertiesReader::loadTextures(const char* entry) {
  if (entry == nullptr || entry[0] == '\0') return;
  // Checked before the path is joined, so that an entry such as one climbing out through "../" is
  // logged and skipped. The remaining sheets are still loaded.
  if (!staysInside(m_filePath, entry)) {
    sayOfFile("sprite sheet \"" + std::string(entry) +
              "\" in \"textures\" leaves the resource folders and is not loaded");
    return;
  }
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_filePath + entry).c_str());
}

Widget* WidgetPropertiesReader0300::buildFromJson(const rapidjson::Value& document, const char* directory,
                                                  const char* fileName) {
  return buildJsonTree(document, directory, fileName);
}

// Holds the steps for JSON files that do not depend on the layout. The nodes go through the
// virtual widgetFromJsonNode, so the derived reader decides how a widget is read.
Widget* WidgetPropertiesReader::buildJsonTree(const rapidjson::Value& document, const char* directory,
                                              const char* fileName) {
  JsonReadHelper* json = JsonReadHelper::shared();
  m_filePath = directory != nullptr ? directory : "";
  m_fileName = fileName != nullptr ? fileName : "";
  const int textures = json->getArraySize(document, "textures", 0);
  for (int i = 0; i < textures; ++i) loadTextures(json->getStringAt(document, "textures", i, nullptr));

  const float width = json->getFloat(document, "designWidth", 0);
  const float height = json->getFloat(document, "designHeight", 0);
  GUIReader::shareReader()->storeFileDesignSize(fileName, designSizeOf(width, height));
  // Must exist before the tree is built: the widget code finds it through
  // InterfaceFileReport::current() to note problems and the place they occur.
  InterfaceFileReport report(logPrefix());
  const rapidjson::Value& tree = json->getMember(document, "widgetTree");
  Widget* root = nullptr;
  if (tree.IsObject()) {
    root = widgetFromJsonNode(tree);
  } else {
    // Read as a widget node, the tree would be said to lack "classname".
    sayOfFile((tree.IsNull() ? "the top level has no \"widgetTree\", the root widget node"
                             : "\"widgetTree\" is " + JsonReadHelper::describe(tree) +
                                   " where the root widget node, an object, is needed") +
              ", so the file holds no widget");
  }
  // Uses the numbers read from the file, not the window size designSizeOf may have stored in their
  // place. A file that gives neither number passes 0 by 0 here.
  if (root != nullptr && root->getContentSize().equals(CCSizeZero)) root->setSize(CCSize(width, height));
  report.setPlace("in \"animation\"");
  // Comes after the tree because the actions are given its root. The call is made even when the
  // root is null.
  ActionManager::shareManager()->initWithDictionary(fileName, json->getMember(document, "animation"), root);
  return root;
}

// An absent or null "children" is an ordinary leaf and passes silently; a value of another kind is
// noted in the report, if one is open. Both count as 0, so the caller's loop never indexes
// something that is not an array.
int WidgetPropertiesReader::childCountOf(const rapidjson::Value& node) const {
  const rapidjson::Value& children = JsonReadHelper::shared()->getMember(node, "children");
  if (children.IsArray()) return static_cast<int>(children.Size());
  InterfaceFileReport* report = InterfaceFileReport::current();
  if (!children.IsNull() && report != nullptr) report->noteChildrenNotListed(children);
  return 0;
}

CCSize WidgetPropertiesReader::designSizeOf(float width, float height) const {
  // Both numbers must be above 0. With 960 by 0 the width is dropped as well, and the whole window
  // size is used, so the two sides always come from the same source.
  if (width > 0 && height > 0) return CCSize(width, height);
  const CCSize window = CCDirector::sharedDirector()->getWinSize();
  ccSayOnceOfFile(
      logPrefix(),
      ccFormat("Read design size error! %s: its design size is \"designWidth\" by \"designHeight\", numbers above 0 at "
               "the top level of the file (read: %g by %g); the window size, %g by %g, stands in",
               logPrefix().c_str(), width, height, window.width, window.height));
  return window;
}

void WidgetPropertiesReader::sayOfFile(const std::string& words) const {
  const std::string prefix = logPrefix();
  ccSayOnceOfFile(prefix, prefix + ": " + words);
}

std::string WidgetPropertiesReader::logPrefix() const {
  return m_fileName.empty() ? "Interface widget node" : "Interface file " + ccQuoted(m_fileName);
}

// The count covers direct children only. Deeper descendants are lost with them but are not counted
// in the message.
void WidgetPropertiesReader::reportLeftOut(const char* className, int childCount) const {
  const std::string children = childCount == 0   ? ""
                               : childCount == 1 ? " with its child widget"
                                                 : " with its " + std::to_string(childCount) + " child widgets";
  if (className == nullptr) {
    sayOfFile("a widget node without \"classname\" is left out" + children);
  } else {
    sayOfFile("no widget class is named \"" + std::string(className) + "\"; the widget is left out" + children);
  }
}

// Collects the misplaced keys into one line. If "width" and "height" are both common keys and
// stand beside "classname", the list reads "width", "height". Null values are passed over.
void WidgetPropertiesReader::reportKeysBesideClassName(const rapidjson::Value& node, const char* className) const {
  if (m_fileName.empty() || !node.IsObject()) return;
  std::string keys;
  for (auto member = node.MemberBegin(); member != node.MemberEnd(); ++member) {
    if (member->value.IsNull() || !member->name.IsString()) continue;
    const char* key = member->name.GetString();
    if (!WidgetReader::isCommonJsonKey(key)) continue;
    keys += (keys.empty() ? "\"" : ", \"") + std::string(key) + "\"";
  }
  if (keys.empty()) return;
  sayOfFile(keys + " beside \"classname\" \"" + className +
            "\" is not read: a widget's options are read only inside its \"options\"");
}

void WidgetPropertiesReader::reportNegativeSize(Widget* widget) const {
  InterfaceFileReport* report = InterfaceFileReport::current();
  if (report == nullptr) return;
  // The size the widget took, not the keys: one that follows its content
  // never uses them, and one below 0 is kept as given.
  const CCSize& size = widget->getSize();
  if (size.width < 0) report->noteNegativeSize("width", size.width);
  if (size.height < 0) report->noteNegativeSize("height", size.height);
}

Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node) { return jsonWidget(node, 0); }

// Builds a widget and, through recursion, its subtree. The depth starts at 0 for the root and the
// limit itself is still allowed, which bounds the recursion for deeply nested files. A null result
// removes only this branch; the parent goes on with the next child.
Widget* WidgetPropertiesReader0300::jsonWidget(const rapidjson::Value& node, int depth) {
  if (depth > kEditorFileMaxDepth) {
    sayOfFile("widgets nested deeper than " + std::to_string(kEditorFileMaxDepth) + " levels are skipped");
    return nullptr;
  }
  JsonReadHelper* json = JsonReadHelper::shared();
  const char* className = json->getString(node, "classname", nullptr);
  Widget* widget = className != nullptr ? ObjectFactory::shared()->createWidgetByName(className) : nullptr;
  if (widget == nullptr) {
    reportLeftOut(className, json->getArraySize(node, "children", 0));
    return nullptr;
  }
  reportKeysBesideClassName(node, className);
  const rapidjson::Value& options = json->getMember(node, "options");
  // Set before the options are applied, so that anything noted while reading them names this
  // widget.
  if (InterfaceFileReport* report = InterfaceFileReport::current())
    report->setPlace(InterfaceFileReport::widgetPlace(options, className));
  applyOptions(
      className, widget, [&](WidgetReaderProtocol* reader) { applyReaderJson(reader, widget, options); },
      json->getString(options, "customProperty", nullptr));
  // Has to come after the options, which set the size, and before the children, since each child
  // widget moves the report's place to itself.
  reportNegativeSize(widget);

  const rapidjson::Value& children = json->getMember(node, "children");
  const int count = childCountOf(node);
  for (int i = 0; i < count; ++i) {
    Widget* child = jsonWidget(json->getElement(children, i), depth + 1);
    if (child != nullptr) attachChild(widget, child);
  }
  return widget;
}

void WidgetPropertiesReader0300::applyOptions(const std::string& className, Widget* widget,
                                              const std::function<void(WidgetReaderProtocol*)>& apply,
                                              const char* customProperty) {
  // A reader registered under the class name handles everything, and "customProperty" is then not
  // passed on. Only the fallback by widget kind goes further: a class "MyPanel" with no
  // "MyPanelReader", made from a Layout, is read by "LayoutReader" and its custom properties are
  // applied afterwards.
  WidgetReaderProtocol* reader = createReaderByName(readerNameForClass(className));
  if (reader != nullptr) {
    apply(reader);
    return;
  }
  reader = createReaderByName(readerNameForWidget(widget));
  if (reader == nullptr) return;
  apply(reader);
  if (customProperty == nullptr || customProperty[0] == '\0') return;
  // "customProperty" is JSON text held inside a string value, hence the second parse. The document
  // is local, so a callback may use the values only during the call.
  rapidjson::Document custom;
  if (!JsonReadHelper::parse(custom, customProperty, std::strlen(customProperty), className.c_str())) return;
  applyCustomProperties(className, widget, custom);
}

void WidgetPropertiesReader0300::applyReaderJson(WidgetReaderProtocol* reader, Widget* widget,
                                                 const rapidjson::Value& options) {
  if (reader != nullptr && widget != nullptr) reader->readJsonOptions(widget, options);
}

// The result is ignored: a class with no callback simply keeps its custom properties unread.
void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className, Widget* widget,
                                                       const rapidjson::Value& customProperties) {
  GUIReader::shareReader()->applyCustomCallback(className, widget, customProperties);
}

Widget* WidgetPropertiesReader0300::buildFromBinary(const CsbDocument& document, const CsbNode* root,
                                                    const char* fileName) {
  // Unlike the JSON path, the directory is not an argument. The shared GUIReader must already hold
  // this file's directory when the call is made.
  m_filePath = GUIReader::shareReader()->getFilePath();
  m_fileName = fileName != nullptr ? fileName : "";
  InterfaceFileReport report(logPrefix());
  float width = 0;
  float height = 0;
  Widget* rootWidget = nullptr;
  // Keys are handled in the order the file holds them. "textures", "designWidth" and
  // "designHeight" therefore have to come before "widgetTree", which uses what has been read up to
  // that point; a width or height not yet seen counts as 0.
  for (int i = 0; root != nullptr && i < root->getChildCount(); ++i) {
    const CsbNode* child = root->getChild(document, i);
    const char* key = child->getName(document);
    if (std::strcmp(key, "textures") == 0) {
      for (int t = 0; t < child->getChildCount(); ++t) loadTextures(child->getChild(document, t)->getValue(document));
    } else if (std::strcmp(key, "designWidth") == 0) {
      width = csbTextToFloat(child->getValue(document));
    } else if (std::strcmp(key, "designHeight") == 0) {
      height = csbTextToFloat(child->getValue(document));
    } else if (std::strcmp(key, "widgetTree") == 0) {
      GUIReader::shareReader()->storeFileDesignSize(fileName, designSizeOf(width, height));
      // The design size is already stored by now, so a tree of the wrong type leaves the file with
      // a size but no widget.
      if (child->getType(document) != CSB_OBJECT) continue;
      rootWidget = binaryWidget(document, child, 0);
      // Only a layout takes the design size: other widgets size from their renderers.
      auto* layout = dynamic_cast<ui::Layout*>(rootWidget);
      if (layout != nullptr && layout->getContentSize().equals(CCSizeZero)) layout->setSize(CCSize(width, height));
    }
  }
  // Looked up after the loop, so the actions get the finished root even if "animation" stands
  // before "widgetTree" in the file.
  const CsbNode* animation = childNamed(document, root, "animation");
  if (animation != nullptr) ActionManager::shareManager()->initWithBinary(fileName, rootWidget, document, animation);
  return rootWidget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(const CsbDocument& document, const CsbNode* node) {
  return binaryWidget(document, node, 0);
}

// The binary counterpart of jsonWidget, with the same depth limit. A null node has no keys to read
// and is reported as a node without a class name.
Widget* WidgetPropertiesReader0300::binaryWidget(const CsbDocument& document, const CsbNode* node, int depth) {
  if (depth > kEditorFileMaxDepth) {
    sayOfFile("widgets nested deeper than " + std::to_string(kEditorFileMaxDepth) + " levels are skipped");
    return nullptr;
  }
  std::string className;
  Widget* widget = nullptr;
  const CsbNode* options = nullptr;
  const CsbNode* children = nullptr;
  // Only gathers the parts, because options and children may come before the class name and cannot
  // be used until the widget exists. If "options" or "children" is repeated, the last one counts.
  for (int i = 0; node != nullptr && i < node->getChildCount(); ++i) {
    const CsbNode* child = node->getChild(document, i);
    const char* key = child->getName(document);
    if (std::strcmp(key, "classname") == 0) {
      const char* value = child->getValue(document);
      // The first class name that yields a widget is kept and later ones are ignored. After a name
      // that yields none, a further "classname" is still tried, and the last one tried appears in
      // the message.
      if (widget == nullptr && value[0] != '\0') {
        className = value;
        widget = createWidgetForClass(className);
      }
    } else if (std::strcmp(key, "options") == 0) {
      options = child;
    } else if (std::strcmp(key, "children") == 0) {
      children = child;
    }
  }
  if (widget == nullptr) {
    const bool listed = children != nullptr && children->getType(document) == CSB_ARRAY;
    reportLeftOut(className.empty() ? nullptr : className.c_str(), listed ? children->getChildCount() : 0);
    return nullptr;
  }
  if (InterfaceFileReport* report = InterfaceFileReport::current()) {
    const CsbNode* name = childNamed(document, options, "name");
    report->setPlace(
        InterfaceFileReport::widgetPlace(name != nullptr ? name->getValue(document) : nullptr, className.c_str()));
  }
  const CsbNode* custom = childNamed(document, options, "customProperty");
  // The options node is null when the file has none, and it is passed on as it is, so
  // readBinaryOptions has to accept that.
  applyOptions(
      className, widget, [&](WidgetReaderProtocol* reader) { applyReaderBinary(reader, widget, document, options); },
      custom != nullptr ? custom->getValue(document) : nullptr);
  reportNegativeSize(widget);

  if (children == nullptr || children->getType(document) != CSB_ARRAY) return widget;
  for (int i = 0; i < children->getChildCount(); ++i) {
    const CsbNode* child = children->getChild(document, i);
    // Elements that are not objects cannot be widget nodes and are skipped without a log line.
    if (child->getType(document) != CSB_OBJECT) continue;
    Widget* made = binaryWidget(document, child, depth + 1);
    if (made != nullptr) attachChild(widget, made);
  }
  return widget;
}

void WidgetPropertiesReader0300::applyReaderBinary(WidgetReaderProtocol* reader, Widget* widget,
                                                   const CsbDocument& document, const CsbNode* options) {
  if (reader != nullptr && widget != nullptr) reader->readBinaryOptions(widget, document, options);
}

}  // namespace cocostudio
