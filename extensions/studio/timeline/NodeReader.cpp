/*
 * Builds a tree of engine nodes from a JSON node file and hands the same parsed document to the
 * action cache. A load sets the resource folder, refuses include loops, parses the text, registers
 * the sprite sheets and then walks the tree, where each object's class name picks a creator from
 * m_funcs. A creator makes the node and passes it through initNode for the common properties; the
 * walk then attaches the children. A plain node may name another file, which re-enters createNode
 * on the same reader, so the depth, file count and list of open files span nested loads. init has
 * to fill m_funcs before anything is loaded.
 */
#include "extensions/studio/timeline/NodeReader.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/editor_files/EditorFileLimits.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/InterfaceFileReport.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/TimelineFiles.h"

namespace cocostudio::timeline {

using namespace cocos2d;

namespace {

// Holds the reference that came with new; destroyInstance gives it up, and a later getInstance
// builds a fresh reader.
NodeReader* s_sharedReader = nullptr;

// Node files naming node files could multiply without end even without a
// loop; one outermost load reads at most this many files.
constexpr int kMaxFilesPerLoad = 256;

// Used twice: init registers a creator for these names, and loadNode uses them to decide where a
// node's properties lie. A widget class missing here would be left out as unknown.
const char* const kWidgetClasses[] = {"Button",     "CheckBox", "ImageView", "LabelAtlas", "LabelBMFont", "Text",
                                      "LoadingBar", "Slider",   "Layout",    "ScrollView", "ListView",    "PageView",
                                      "Widget",     "Panel",    "Label",     "TextField"};

// Exact, case-sensitive match. The name must not be null; loadNode asks only after a creator was
// found under it.
bool isWidgetClass(const char* className) {
  for (const char* name : kWidgetClasses) {
    if (std::strcmp(name, className) == 0) return true;
  }
  return false;
}

// Keeps the trailing slash: "ui/menu.json" gives "ui/", while "menu.json" gives an empty string.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255. Going through unsigned keeps the
// masking well defined for negative numbers.
GLubyte lowByte(int value) { return static_cast<GLubyte>(static_cast<unsigned int>(value) & 0xFFu); }

// "of the Sprite node with "actionTag" 2", for the report's lines.
std::string nodePlace(const char* className, const rapidjson::Value& object) {
  const rapidjson::Value& tag = JsonReadHelper::shared()->getMember(object, "actionTag");
  const std::string kind = std::string(className) + " node";
  if (!tag.IsNumber()) return "of a " + kind + " without \"actionTag\"";
  return "of the " + kind + " with \"actionTag\" " +
         std::to_string(JsonReadHelper::shared()->getInt(object, "actionTag", 0));
}

// Does nothing when no report is open, so callers needn't check.
void setReportPlace(const std::string& place) {
  if (InterfaceFileReport* report = InterfaceFileReport::current()) report->setPlace(place);
}

// The action tags the nodes of a tree carry, as the action's
// startWithTarget finds them.
std::set<int> actionTagsIn(CCNode* root) {
  std::set<int> tags;
  // An explicit stack replaces recursion. The visiting order doesn't matter, as the tags end up in
  // a sorted set where duplicates merge.
  std::vector<CCNode*> pending{root};
  while (!pending.empty()) {
    CCNode* node = pending.back();
    pending.pop_back();
    if (auto* data = dynamic_cast<TimelineActionData*>(node->getUserObject())) tags.insert(data->getActionTag());
    CCArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i)
      pending.push_back(static_cast<CCNode*>(children->objectAtIndex(i)));
  }
  return tags;
}

std::string listed(const std::set<int>& tags) {
  std::string text;
  int shown = 0;
  for (int tag : tags) {
    // Tested before adding, so exactly eight tags are listed in full and a ninth turns into the
    // ellipsis.
    if (shown == 8) return text + " …";
    text += (shown++ == 0 ? "" : ", ") + std::to_string(tag);
  }
  return text;
}

// The timelines of the file's action whose tag no node of the tree carries:
// they change nothing when the action runs on the tree.
void reportTimelinesWithoutNode(const rapidjson::Value& document, CCNode* root) {
  InterfaceFileReport* report = InterfaceFileReport::current();
  JsonReadHelper* json = JsonReadHelper::shared();
  const rapidjson::Value& timelines = json->getMember(json->getMember(document, "action"), "timelines");
  if (report == nullptr || root == nullptr || !timelines.IsArray()) return;
  const std::set<int> tags = actionTagsIn(root);
  for (rapidjson::SizeType i = 0; i < timelines.Size(); ++i) {
    const rapidjson::Value& timeline = timelines[i];
    if (!timeline.IsObject()) continue;
    // A timeline without a tag counts as 0, the same default initNode gives a node without one, so
    // those two match and aren't reported.
    const int tag = json->getInt(timeline, "actionTag", 0);
    if (tags.count(tag) != 0) continue;
    // The lambda captures locals of this loop pass by reference, so it must not be kept and run
    // later.
    report->note(InterfaceFileReport::Cause::TimelineWithoutNode, [&] {
      const char* frameType = json->getString(timeline, "frameType", nullptr);
      return "the " + ccOrdinal(i + 1) + " timeline of \"action\"" +
             (frameType != nullptr ? " (\"" + std::string(frameType) + "\")" : "") + " has \"actionTag\" " +
             std::to_string(tag) + ", which no node of \"nodeTree\" carries (they carry " + listed(tags) +
             "), so its key frames do nothing";
    });
  }
}

}  // namespace

// Has to mirror the factory used: releasing a target that was never retained would take away a
// reference someone else owns.
NodeCreateCallFunc::~NodeCreateCallFunc() {
  if (m_retainsTarget) CC_SAFE_RELEASE(m_target);
}

NodeCreateCallFunc* NodeCreateCallFunc::create(CCObject* target, SEL_NodeCreateFunc func) {
  if (target == nullptr) return nullptr;
  auto* call = new NodeCreateCallFunc();
  call->m_target = target;
  target->retain();
  call->m_func = func;
  call->autorelease();
  return call;
}

// The caller must make sure the owner outlives any call of execute, since the pointer stays as it
// is when the owner dies.
NodeCreateCallFunc* NodeCreateCallFunc::createForOwner(CCObject* owner, SEL_NodeCreateFunc func) {
  if (owner == nullptr) return nullptr;
  auto* call = new NodeCreateCallFunc();
  call->m_target = owner;
  call->m_retainsTarget = false;
  call->m_func = func;
  call->autorelease();
  return call;
}

// The function was cast down to a CCObject member, so the target must really be of the class it
// came from; otherwise the call is undefined. A null function gives a null node.
CCNode* NodeCreateCallFunc::execute(const rapidjson::Value& json) {
  return m_func != nullptr ? (m_target->*m_func)(json) : nullptr;
}

NodeReader* NodeReader::getInstance() {
  if (s_sharedReader == nullptr) {
    s_sharedReader = new NodeReader();
    s_sharedReader->init();
  }
  return s_sharedReader;
}

// The null test matters before the shared reader exists: without it a null argument would equal
// the null pointer and count as shared.
bool NodeReader::isShared(const NodeReader* reader) { return reader != nullptr && reader == s_sharedReader; }

void NodeReader::destroyInstance() {
  if (s_sharedReader == nullptr) return;
  NodeReader* reader = s_sharedReader;
  // Cleared before the release, so code running during destruction doesn't find a dying reader
  // here. Anyone who retained the reader keeps it, but it no longer counts as the shared one.
  s_sharedReader = nullptr;
  reader->release();
}

NodeReader::~NodeReader() { CC_SAFE_RELEASE(m_funcs); }

// May run again: the old table is released and a full one built. The dictionary comes
// autoreleased, hence the retain. The creators don't retain this reader, so the table it owns
// can't keep it alive.
bool NodeReader::init() {
  CC_SAFE_RELEASE(m_funcs);
  m_funcs = CCDictionary::create();
  m_funcs->retain();
  m_funcs->setObject(
      NodeCreateCallFunc::createForOwner(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadSimpleNode)), "Node");
  m_funcs->setObject(NodeCreateCallFunc::createForOwner(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadSprite)),
                     "Sprite");
  m_funcs->setObject(
      NodeCreateCallFunc::createForOwner(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadParticle)), "Particle");
  for (const char* name : kWidgetClasses) {
    m_funcs->setObject(
        NodeCreateCallFunc::createForOwner(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadWidget)), name);
  }
  return true;
}

CCNode* NodeReader::createNode(const std::string& fileName) {
  // Nested files are created from inside a node of the file naming them.
  const bool outermost = m_depth == 0;
  GUIReader* interfaceReader = GUIReader::shareReader();
  // Saved for nested loads. If "ui/a.json" includes "fx/b.json", the folder goes from "ui/" to
  // "fx/" and back; without the way back, sprites after the included node would be looked for in
  // "fx/". After an outermost load the new folder stays set, replacing an earlier setJsonPath.
  const std::string outerJsonPath = m_jsonPath;
  const std::string outerInterfacePath = interfaceReader->getFilePath();
  m_jsonPath = m_recordJsonPath ? directoryOf(fileName) : std::string();
  interfaceReader->setFilePath(m_jsonPath);

  CCNode* node = loadNodeWithFile(fileName);

  // A nested file's folder names only that file's resources.
  if (!outermost) {
    m_jsonPath = outerJsonPath;
    interfaceReader->setFilePath(outerInterfacePath);
  }
  return node;
}

CCNode* NodeReader::loadNodeWithFile(const std::string& fileName) {
  // A nested load runs inside an open node, so its depth is above 0 and the count goes on.
  // Resetting it there would defeat the limit.
  if (m_depth == 0) m_filesRead = 0;
  if (m_filesRead >= kMaxFilesPerLoad) {
    ccSayOnceOfFile(fileName, ccFormat("%s: more than %d node files in one load; not loaded",
                                       nodeFileLogPrefix(fileName).c_str(), kMaxFilesPerLoad));
    return nullptr;
  }
  // Loops are detected on the full path, so two spellings that resolve to one file count as the
  // same.
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(fileName.c_str());
  // Searches only the files still open. A file included twice side by side has been closed in
  // between and is simply read again.
  const auto open = std::find_if(m_loadingFiles.begin(), m_loadingFiles.end(),
                                 [&](const LoadingFile& file) { return file.fullPath == fullPath; });
  if (open != m_loadingFiles.end()) {
    if (open + 1 == m_loadingFiles.end()) {
      ccSayOnceOfFile(fileName, nodeFileLogPrefix(fileName) + " includes itself; not loaded");
    } else {
      std::string loop = open->name;
      // With a, b and c open and c naming a, the text becomes "a includes b, which includes c,
      // which includes a".
      for (auto file = open + 1; file != m_loadingFiles.end(); ++file) loop += " includes " + file->name + ", which";
      ccSayOnceOfFile(fileName, "Node files include one another: " + loop + " includes " + fileName + "; not loaded");
    }
    // Marks the members of the loop, from the file met again to the innermost. A file further out
    // that merely includes the loop isn't marked and can still build, without that node.
    for (auto file = open; file != m_loadingFiles.end(); ++file) m_filesInLoop.push_back(file->fullPath);
    return nullptr;
  }
  ++m_filesRead;
  const std::string content = readTimelineFile(fileName, nullptr);
  rapidjson::Document document;
  const bool parsed =
      !content.empty() && JsonReadHelper::parse(document, content.data(), content.size(), fileName.c_str());

  InterfaceFileReport report(nodeFileLogPrefix(fileName));
  // The counter is never reset, so only the change during this load tells whether a node was left
  // out here or in a nested file.
  const int leftOutBefore = m_nodesLeftOut;
  // Must be open exactly while the tree is built: that is when nested loads search the list, and
  // an entry left behind would make the next load of this file look like a loop.
  m_loadingFiles.push_back({fullPath, fileName});
  CCNode* node = parsed ? loadNodeWithDocument(document) : nullptr;
  m_loadingFiles.pop_back();
  const auto inLoop = std::find(m_filesInLoop.begin(), m_filesInLoop.end(), fullPath);
  if (inLoop != m_filesInLoop.end()) {
    // Removes all copies, since several loops through this file may each have marked it, and a
    // leftover would fail a later load. In a loop of a and b, the mark drops first b and then a,
    // each as its own read ends.
    m_filesInLoop.erase(std::remove(m_filesInLoop.begin(), m_filesInLoop.end(), fullPath), m_filesInLoop.end());
    node = nullptr;
  } else if (parsed && node == nullptr && hasKnownClass(JsonReadHelper::shared()->getMember(document, "nodeTree"))) {
    // A tree that is missing, or whose root is of no known class, was said as it was read.
    report.sayNow("the node tree builds no node");
  }

  // Called even when no node was built, with null for text that couldn't be read or parsed. One
  // parse serves both tree and action, so the document has to live until here.
  ActionTimelineCache::getInstance()->loadAnimationActionWithDocument(fileName, parsed ? &document : nullptr);
  // A node left out was said with its cause; the timelines of its tag follow from it.
  if (node != nullptr && m_nodesLeftOut == leftOutBefore) reportTimelinesWithoutNode(document, node);
  return node;
}

// Leaves m_jsonPath alone: resources are named from whatever folder setJsonPath or an earlier load
// left. The text has no path, so it doesn't join the list of open files.
CCNode* NodeReader::loadNodeWithContent(const std::string& content) {
  if (m_depth == 0) m_filesRead = 0;
  rapidjson::Document document;
  if (content.empty() || !JsonReadHelper::parse(document, content.data(), content.size(), "(node content)"))
    return nullptr;
  InterfaceFileReport report("Node content");
  return loadNodeWithDocument(document);
}

bool NodeReader::hasKnownClass(const rapidjson::Value& json) const {
  const char* className = JsonReadHelper::shared()->getString(json, "classname", nullptr);
  return className != nullptr && m_funcs != nullptr && m_funcs->objectForKey(className) != nullptr;
}

CCNode* NodeReader::loadNodeWithDocument(const rapidjson::Value& document) {
  JsonReadHelper* json = JsonReadHelper::shared();
  // Sheets come before the tree because loadSprite looks its frames up by name. The two arrays
  // pair by index: with three plists and two images, the third plist is skipped.
  const int textures = json->getArraySize(document, "textures", 0);
  for (int i = 0; i < textures; ++i) {
    const char* plistName = json->getStringAt(document, "textures", i, nullptr);
    const char* imageName = json->getStringAt(document, "texturesPng", i, nullptr);
    if (plistName == nullptr || imageName == nullptr) continue;
    const std::string plist = pathInsideResources(m_jsonPath, plistName, "sprite sheet");
    const std::string image = pathInsideResources(m_jsonPath, imageName, "sprite sheet image");
    // An empty path means the name was refused; that costs this sheet only, and the rest of the
    // file still loads.
    if (plist.empty() || image.empty()) continue;
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str(), image.c_str());
  }
  const rapidjson::Value& tree = json->getMember(document, "nodeTree");
  if (!tree.IsObject()) {
    // Read as a node, the tree would be said to lack "classname".
    const std::string why = tree.IsNull() ? "the top level has no \"nodeTree\", the root node"
                                          : "\"nodeTree\" is " + JsonReadHelper::describe(tree) +
                                                " where the root node, an object, is needed";
    if (InterfaceFileReport* report = InterfaceFileReport::current())
      report->sayNow(why + ", so the file builds no node");
    return nullptr;
  }
  return loadNode(tree, nullptr);
}

// Returns the node for the caller to attach, except that a widget below a parent is already
// attached through its touch group. Null means that the object and everything below it are
// skipped.
CCNode* NodeReader::loadNode(const rapidjson::Value& json, CCNode* parent) {
  if (m_depth >= kEditorFileMaxDepth) {
    InterfaceFileReport::sayOfCurrentFile(
        "Node file", "nodes nested deeper than " + std::to_string(kEditorFileMaxDepth) + " levels are skipped");
    return nullptr;
  }
  JsonReadHelper* reader = JsonReadHelper::shared();
  const char* className = reader->getString(json, "classname", nullptr);
  if (m_funcs == nullptr) {
    ccSayOnce(this, "no node creators", [] { return std::string("NodeReader: no node creators before init"); });
    return nullptr;
  }
  // The cast relies on m_funcs holding nothing but NodeCreateCallFunc objects, which a subclass
  // adding its own creators has to respect.
  auto* creator = className != nullptr ? static_cast<NodeCreateCallFunc*>(m_funcs->objectForKey(className)) : nullptr;
  if (creator == nullptr) {
    ++m_nodesLeftOut;
    reportLeftOut(json, className);
    return nullptr;
  }

  // Raised before the creator runs, because a creator may load another file whose nodes must count
  // as deeper. Each return below has to lower it again, or later loads would no longer look
  // outermost.
  ++m_depth;
  const bool widget = isWidgetClass(className);
  // Widgets keep their fields in the node object itself, the other classes under "options".
  const rapidjson::Value& properties = widget ? json : reader->getMember(json, "options");
  setReportPlace(nodePlace(className, properties));
  CCNode* node = creator->execute(properties);
  if (node == nullptr) {
    ++m_nodesLeftOut;
    --m_depth;
    return nullptr;
  }
  // Tests the object built, not the class name: a "Node" whose file has a widget as its root lands
  // here too, and the children listed beside it are not read.
  if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
    // Widgets reach touches only through a touch group; their children were
    // built by the widget reader.
    if (parent != nullptr) {
      ui::TouchGroup* group = ui::TouchGroup::create();
      // The group takes the widget's place among the parent's children, so it needs the same
      // order: a widget at 5 in a group at 0 would be drawn among the zeros.
      group->setZOrder(widget->getZOrder());
      group->addWidget(widget);
      parent->addChild(group);
    }
    --m_depth;
    return widget;
  }
  const rapidjson::Value& children = reader->getMember(json, "children");
  const int count = reader->getArraySize(json, "children", 0);
  for (int i = 0; i < count; ++i) {
    CCNode* child = loadNode(reader->getElement(children, i), node);
    // A widget comes back with its touch group as parent; adding it again would put one node under
    // two parents.
    if (child != nullptr && child->getParent() == nullptr) node->addChild(child);
  }
  --m_depth;
  return node;
}

// Sets most values only when they differ from the default, so what the creator set up survives: an
// included root at x 30 stays there if the including node gives no position. A missing "visible"
// reads as false and hides the node.
void NodeReader::initNode(CCNode* node, const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  const float x = reader->getFloat(json, "x", 0);
  const float y = reader->getFloat(json, "y", 0);
  const float scaleX = reader->getFloat(json, "scaleX", 1);
  const float scaleY = reader->getFloat(json, "scaleY", 1);
  const float rotation = reader->getFloat(json, "rotation", 0);
  const float rotationSkewX = reader->getFloat(json, "rotationSkewX", 0);
  const float rotationSkewY = reader->getFloat(json, "rotationSkewY", 0);
  const float skewX = reader->getFloat(json, "skewX", 0);
  const float skewY = reader->getFloat(json, "skewY", 0);
  const float anchorX = reader->getFloat(json, "anchorPointX", 0.5f);
  const float anchorY = reader->getFloat(json, "anchorPointY", 0.5f);
  const int zOrder = reader->getInt(json, "ZOrder", 0);
  const bool visible = reader->getBool(json, "visible", false);
  const GLubyte opacity = lowByte(reader->getInt(json, "opacity", 255));
  const GLubyte red = lowByte(reader->getInt(json, "colorR", 255));
  const GLubyte green = lowByte(reader->getInt(json, "colorG", 255));
  const GLubyte blue = lowByte(reader->getInt(json, "colorB", 255));
  const int tag = reader->getInt(json, "tag", 0);
  const int actionTag = reader->getInt(json, "actionTag", 0);

  if (x != 0 || y != 0) node->setPosition(CCPoint(x, y));
  if (scaleX != 1) node->setScaleX(scaleX);
  if (scaleY != 1) node->setScaleY(scaleY);
  // Comes before the per-axis rotations because setRotation in cocos2d-x writes both axes and
  // would undo them.
  if (rotation != 0) node->setRotation(rotation);
  if (rotationSkewX != 0) node->setRotationX(rotationSkewX);
  if (rotationSkewY != 0) node->setRotationY(rotationSkewY);
  if (skewX != 0) node->setSkewX(skewX);
  if (skewY != 0) node->setSkewY(skewY);
  if (anchorX != 0.5f || anchorY != 0.5f) node->setAnchorPoint(CCPoint(anchorX, anchorY));
  if (zOrder != 0) node->setZOrder(zOrder);
  if (!visible) node->setVisible(false);
  if (opacity != 255) node->setOpacity(opacity);
  if (red != 255 || green != 255 || blue != 255) node->setColor(ccc3(red, green, blue));
  // Tag and action data are set unconditionally, so an included file's root takes the tags of the
  // node that includes it, and timelines find it under those.
  node->setTag(tag);
  node->setUserObject(TimelineActionData::create(actionTag));
}

CCNode* NodeReader::loadSimpleNode(const rapidjson::Value& json) {
  const char* fileName = JsonReadHelper::shared()->getString(json, "fileName", nullptr);
  CCNode* node = nullptr;
  if (fileName != nullptr) {
    // The empty base makes node files named from the resource root, unlike sprite images, which
    // are named from the current file's folder.
    const std::string path = pathInsideResources("", fileName, "node file");
    if (path.empty()) return nullptr;
    node = createNode(path);
  } else {
    node = CCNode::create();
  }
  if (node != nullptr) initNode(node, json);
  return node;
}

CCNode* NodeReader::loadSprite(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  const char* fileName = reader->getString(json, "fileName", nullptr);
  CCSprite* sprite = nullptr;
  if (fileName != nullptr) {
    // A loaded sprite frame wins over an image file of the same name. If neither gives a sprite,
    // the node is left out with its children; a sprite without "fileName" is still made, empty,
    // and can carry them.
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(fileName);
    if (frame != nullptr) {
      sprite = CCSprite::createWithSpriteFrame(frame);
    } else {
      const std::string path = pathInsideResources(m_jsonPath, fileName, "sprite image");
      if (!path.empty()) sprite = CCSprite::create(path.c_str());
    }
  } else {
    sprite = CCSprite::create();
  }
  if (sprite == nullptr) return nullptr;
  initNode(sprite, json);
  if (reader->getBool(json, "flipX", false)) sprite->setFlipX(true);
  if (reader->getBool(json, "flipY", false)) sprite->setFlipY(true);
  return sprite;
}

// The particle file is the whole content, so without a usable one there is no node. Like node
// files, it is named from the resource root.
CCNode* NodeReader::loadParticle(const rapidjson::Value& json) {
  const char* plistFile = JsonReadHelper::shared()->getString(json, "plistFile", nullptr);
  if (plistFile == nullptr) return nullptr;
  const std::string path = pathInsideResources("", plistFile, "particle file");
  if (path.empty()) return nullptr;
  CCParticleSystemQuad* particle = CCParticleSystemQuad::create(path.c_str());
  if (particle == nullptr) return nullptr;
  initNode(particle, json);
  return particle;
}

// Uses a new properties reader for each widget and releases it at once. initNode then runs on the
// same object, which also gives the widget the action data that timelines look for.
CCNode* NodeReader::loadWidget(const rapidjson::Value& json) {
  auto* reader = new WidgetPropertiesReader0300();
  ui::Widget* widget = reader->widgetFromJsonNode(json);
  reader->release();
  if (widget == nullptr) return nullptr;
  // The widget reader moved the report on to the widgets it read.
  setReportPlace(nodePlace(JsonReadHelper::shared()->getString(json, "classname", ""), json));
  initNode(widget, json);
  return widget;
}

void NodeReader::reportLeftOut(const rapidjson::Value& json, const char* className) const {
  InterfaceFileReport* report = InterfaceFileReport::current();
  if (report == nullptr) return;
  report->note(InterfaceFileReport::Cause::NodeClass, [&] {
    const int children = JsonReadHelper::shared()->getArraySize(json, "children", 0);
    const std::string with = children == 0   ? ""
                             : children == 1 ? " with its child node"
                                             : " with its " + std::to_string(children) + " child nodes";
    // A null class name has two causes, a missing member or one that isn't a string; reading the
    // raw member again tells them apart.
    const rapidjson::Value& written = JsonReadHelper::shared()->getMember(json, "classname");
    const std::string why =
        className != nullptr ? "no node class is named " + ccQuoted(className)
        : written.IsNull()
            ? std::string("a node object has no \"classname\"")
            : "a node object's \"classname\" is " + JsonReadHelper::describe(written) + ", not a string naming a class";
    return why +
           " (a node is a Node, Sprite, Particle or one of the widget classes, such as Panel or Button), so the "
           "node is left out" +
           with;
  });
}

}  // namespace cocostudio::timeline
