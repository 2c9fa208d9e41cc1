/*
 * Builds a node tree from a scene file, JSON or binary, and keeps its root until the next load or
 * purge. For each game object the components are first made into a ComponentSet, then a node is
 * chosen or created, given its properties and the components, and the child objects are built
 * under it. The JSON path finds members by name, while the binary path finds the structural ones
 * by position and checks some of their names. Triggers are parsed from the same document once the
 * tree stands. The reader is a shared instance, and it also registers the component classes that
 * scenes name.
 */
#include "extensions/studio/reader/SceneReader.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/EditorFileLimits.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/components/CCComAttribute.h"
#include "extensions/studio/components/CCComAudio.h"
#include "extensions/studio/components/CCComController.h"
#include "extensions/studio/components/CCComRender.h"
#include "extensions/studio/components/ComponentFields.h"
#include "extensions/studio/components/ComponentSerialData.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/trigger/TriggerMng.h"

namespace cocos2d::extension {

using cocostudio::CsbDocument;
using cocostudio::CsbNode;
using cocostudio::JsonReadHelper;

namespace {

SceneReader* s_sharedReader = nullptr;

// Members of binary scenes found by their position among their parent's children.
constexpr int kRootGameObjects = 11;
// The top-level object and the nested ones order their members differently: components are child
// 15 of the root but child 13 of an object below it.
constexpr int kRootComponents = 15;
constexpr int kObjectClassName = 1;
constexpr int kObjectGameObjects = 12;
constexpr int kObjectComponents = 13;
constexpr int kComponentClassName = 1;

// The factory stores plain functions that return CCObject*, so each component class gets its own
// instantiation of this wrapper.
template <typename T>
CCObject* createComponent() {
  return T::create();
}

// At shutdown only the reader goes: its root is the last thing it holds.
void dropSharedReader() {
  // The pointer is cleared before the delete, so existingSharedReader() gives null while the
  // destructor runs. After purge() the pointer is already null and the delete does nothing.
  SceneReader* reader = s_sharedReader;
  s_sharedReader = nullptr;
  delete reader;
}

// A null node counts as a mismatch, so the result of a lookup by position can be passed in
// unchecked.
bool named(const CsbDocument& document, const CsbNode* node, const char* name) {
  return node != nullptr && std::strcmp(node->getName(document), name) == 0;
}

// The components made for one game object, held until they are added.
class ComponentSet {
 public:
  ComponentSet() = default;
  // Each pointer held stands for one reference, so a copied set would release the same components
  // twice.
  ComponentSet(const ComponentSet&) = delete;
  ComponentSet& operator=(const ComponentSet&) = delete;
  // Drops only the references taken in make(); a component that was handed to a node lives on
  // through the node's own reference.
  ~ComponentSet() {
    CC_SAFE_RELEASE(m_render);
    for (CCComponent* component : m_others) component->release();
  }

  // Makes one component and lets it read its own data. Empty names, names the factory cannot make
  // and components whose serialize() fails are left out, and the rest of the object still loads.
  void make(const char* className, const ComponentSerialData& data) {
    if (className == nullptr || className[0] == '\0') return;
    CCComponent* component = cocostudio::ObjectFactory::shared()->createComponentByName(className);
    if (component == nullptr) return;
    // This reference belongs to the set. It is given back at once if serialize() fails, and
    // otherwise by dropRender(), by a replacement or by the destructor.
    component->retain();
    if (!component->serialize(const_cast<ComponentSerialData*>(&data))) {
      component->release();
      return;
    }
    // There is a single render slot, so of two render components in one object the later one
    // replaces the earlier. The others are all kept, in file order.
    if (auto* render = dynamic_cast<CCComRender*>(component)) {
      CC_SAFE_RELEASE(m_render);
      m_render = render;
    } else {
      m_others.push_back(component);
    }
  }

  CCComRender* render() const { return m_render; }

  // The render component's node, which it gives up; the component goes.
  CCNode* takeRenderNode() {
    // A render component without a node stays in the set and is later added like the others, as
    // only a node that is really taken costs the component.
    CCNode* node = m_render != nullptr ? m_render->getNode() : nullptr;
    if (node == nullptr) return nullptr;
    // Retain and autorelease keep the node alive after the component lets go of it, until the
    // caller has added it to a parent.
    node->retain();
    node->autorelease();
    m_render->setNode(nullptr);
    dropRender();
    return node;
  }

  void dropRender() { CC_SAFE_RELEASE_NULL(m_render); }

  // The others in order, then the render component.
  void addTo(CCNode* node) {
    for (CCComponent* component : m_others) node->addComponent(component);
    if (m_render != nullptr) node->addComponent(m_render);
  }

 private:
  CCComRender* m_render = nullptr;
  std::vector<CCComponent*> m_others;
};

void jsonComponents(const rapidjson::Value& object, ComponentSet* set) {
  JsonReadHelper* json = JsonReadHelper::shared();
  const rapidjson::Value& list = json->getMember(object, "components");
  if (!list.IsArray()) return;
  for (const rapidjson::Value& entry : list.GetArray()) {
    // A null entry ends the list instead of being skipped: of [a, null, b] only a is made.
    if (entry.IsNull()) break;
    ComponentSerialData data;
    // The data only points at the entry, so it is valid no longer than the parsed document.
    data.jsonValue = &entry;
    set->make(json->getString(entry, "classname", nullptr), data);
  }
}

void binaryComponents(const CsbDocument& document, const CsbNode* list, ComponentSet* set) {
  if (!named(document, list, "components")) return;
  for (int i = 0; i < list->getChildCount(); ++i) {
    const CsbNode* entry = list->getChild(document, i);
    const CsbNode* className = entry->getChild(document, kComponentClassName);
    // An entry whose second child is not "classname" is skipped, and the loop goes on with the
    // next one.
    if (!named(document, className, "classname")) continue;
    ComponentSerialData data;
    data.binaryNode = entry;
    data.binaryDocument = &document;
    set->make(className->getValue(document), data);
  }
}

// Each property is set even when its key is missing, so the defaults also overwrite what a node
// taken from a render component had: without "scalex" its horizontal scale becomes 1.
void applyJsonProperties(const rapidjson::Value& object, CCNode* node) {
  JsonReadHelper* json = JsonReadHelper::shared();
  node->setPosition(CCPoint(json->getFloat(object, "x", 0), json->getFloat(object, "y", 0)));
  node->setVisible(json->getInt(object, "visible", 1) != 0);
  node->setTag(json->getInt(object, "objecttag", -1));
  node->setZOrder(json->getInt(object, "zorder", 0));
  node->setScaleX(json->getFloat(object, "scalex", 1.0f));
  node->setScaleY(json->getFloat(object, "scaley", 1.0f));
  node->setRotation(json->getFloat(object, "rotation", 0));
}

// Only keys that are present are applied, so unlike the JSON path a node taken from a render
// component keeps its other values. If a key occurs twice, the later one wins.
void applyBinaryProperties(const CsbDocument& document, const CsbNode* object, CCNode* node) {
  for (int i = 0; i < object->getChildCount(); ++i) {
    const CsbNode* child = object->getChild(document, i);
    const char* name = child->getName(document);
    const char* text = child->getValue(document);
    if (std::strcmp(name, "x") == 0) {
      node->setPositionX(cocostudio::csbTextToFloat(text));
    } else if (std::strcmp(name, "y") == 0) {
      node->setPositionY(cocostudio::csbTextToFloat(text));
    } else if (std::strcmp(name, "visible") == 0) {
      node->setVisible(cocostudio::csbTextToInt(text) != 0);
    } else if (std::strcmp(name, "objecttag") == 0) {
      node->setTag(cocostudio::csbTextToInt(text));
    } else if (std::strcmp(name, "zorder") == 0) {
      node->setZOrder(cocostudio::csbTextToInt(text));
    } else if (std::strcmp(name, "scalex") == 0) {
      node->setScaleX(cocostudio::csbTextToFloat(text));
    } else if (std::strcmp(name, "scaley") == 0) {
      node->setScaleY(cocostudio::csbTextToFloat(text));
    } else if (std::strcmp(name, "rotation") == 0) {
      node->setRotation(cocostudio::csbTextToFloat(text));
    }
  }
}

// The node of a game object under a parent: the render component's own node
// when asked for and there is one, else a new empty node.
CCNode* gameObjectNode(ComponentSet* components, CCNode* parent, int attachComponent) {
  // Taking the node also removes the render component from the set, so addTo() will not attach the
  // component to the node it used to own.
  CCNode* node = attachComponent != 0 ? components->takeRenderNode() : nullptr;
  if (node == nullptr) node = CCNode::create();
  parent->addChild(node);
  return node;
}

// Callers pass the depth of the children they are about to build, which bounds the recursion.
// Objects at exactly the maximum depth are built, and their children are not.
bool tooDeep(int depth, const char* fileName) {
  if (depth <= cocostudio::kEditorFileMaxDepth) return false;
  ccSayOnceOfFile(fileName,
                  ccFormat("scene file %s: game objects nest deeper than %d levels; the deeper ones are skipped",
                           fileName, cocostudio::kEditorFileMaxDepth));
  return true;
}

}  // namespace

// Scenes can name these classes once the reader exists. A reader made again after purge() repeats
// the registrations, which changes nothing because the factory keeps the first entry for a name.
SceneReader::SceneReader() {
  auto* factory = cocostudio::ObjectFactory::shared();
  factory->registerEntry(cocostudio::ObjectFactory::TypeEntry("CCComAttribute", &createComponent<CCComAttribute>));
  factory->registerEntry(cocostudio::ObjectFactory::TypeEntry("CCComRender", &createComponent<CCComRender>));
  factory->registerEntry(cocostudio::ObjectFactory::TypeEntry("CCComAudio", &createComponent<CCComAudio>));
  factory->registerEntry(cocostudio::ObjectFactory::TypeEntry("CCComController", &createComponent<CCComController>));
}

SceneReader::~SceneReader() { CC_SAFE_RELEASE_NULL(m_pNode); }

SceneReader* SceneReader::sharedSceneReader() {
  if (s_sharedReader == nullptr) {
    s_sharedReader = new SceneReader();
    ccRegisterSharedPurge(dropSharedReader);
  }
  return s_sharedReader;
}

void SceneReader::purge() {
  // The shared pointer is emptied before anything is torn down, so existingSharedReader() gives
  // null from here on, while the local pointer keeps the reader until the end.
  SceneReader* reader = s_sharedReader;
  s_sharedReader = nullptr;
  // The root goes first: its audio components stop their sound on the way out,
  // which would bring the audio engine back after it ended.
  if (reader != nullptr) reader->setRoot(nullptr);
  JsonReadHelper::purge();
  TriggerMng::destroyInstance();
  CocosDenshion::SimpleAudioEngine::end();
  delete reader;
}

// Unlike sharedSceneReader() this never creates a reader, so the result can be null.
SceneReader* SceneReader::existingSharedReader() { return s_sharedReader; }

const char* SceneReader::sceneReaderVersion() { return "1.2.0.0"; }

void SceneReader::setRoot(CCNode* root) {
  // The new root is retained before the old one is released, so passing the current root again
  // cannot destroy it in between.
  CC_SAFE_RETAIN(root);
  CC_SAFE_RELEASE(m_pNode);
  m_pNode = root;
}

CCNode* SceneReader::createNodeWithSceneFile(const char* fileName, int attachComponent) {
  // A null name returns before the old tree is touched, so the current root stays. An extension
  // that is not supported is refused only after that tree has been let go.
  if (fileName == nullptr) {
    ccSayOnceHere("SceneReader: no scene file named");
    return nullptr;
  }
  // The previous tree is let go whatever this load gives.
  setRoot(nullptr);
  const std::string extension = upperExtension(fileName);
  const bool json = extension == ".JSON";
  if (!json && extension != ".CSB") {
    ccSayOnceOfFile(fileName, ccFormat("read json file extension [%s] error!\n", ccShownName(fileName).c_str()));
    return nullptr;
  }
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(fileName);
  // Kept in a member so that the recursive builders can name the file when nesting goes too deep.
  m_loadingFile = fileName;
  CCNode* root = json ? readJsonScene(fileName, fullPath.c_str(), attachComponent)
                      : readBinaryScene(fileName, fullPath.c_str(), attachComponent);
  // The reader's reference keeps the tree alive between loads. A caller that wants the returned
  // node beyond the next load or purge() must retain it or add it to a parent. After a failed load
  // the root is simply null.
  setRoot(root);
  return root;
}

CCNode* SceneReader::readJsonScene(const char* fileName, const char* fullPath, int attachComponent) {
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(CCFileUtils::sharedFileUtils()->getFileData(fullPath, "r", &size));
  // The size is tested first, so the look at the first byte below cannot run past an empty buffer.
  if (bytes == nullptr || size == 0) {
    ccSayFileNotRead("scene file", fileName);
    return nullptr;
  }
  if (bytes[0] == 0) {
    ccSayFileOfAnotherKind("scene file", fileName, "a scene file", "it begins with a zero byte");
    return nullptr;
  }
  rapidjson::Document document;
  if (!JsonReadHelper::parse(document, reinterpret_cast<const char*>(bytes.get()), size, fileName)) return nullptr;
  m_attachComponent = attachComponent;
  // The null parent marks the top-level object, which starts at depth 0.
  CCNode* root = createGameObject(document, nullptr, attachComponent, 0);
  if (root == nullptr) {
    ccSayOnceOfFile(fileName, ccFormat("scene file %s: the top level is not a \"CCNode\" game object", fileName));
    return nullptr;
  }
  // Reached only when the tree was built, so a file refused earlier registers no triggers.
  TriggerMng::getInstance()->parse(document);
  return root;
}

CCNode* SceneReader::readBinaryScene(const char* fileName, const char* fullPath, int attachComponent) {
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(CCFileUtils::sharedFileUtils()->getFileData(fullPath, "rb", &size));
  if (bytes == nullptr || size == 0) {
    ccSayFileNotRead("scene file", fileName);
    return nullptr;
  }
  if (bytes[0] == 0) {
    ccSayFileOfAnotherKind("scene file", fileName, "a scene file", "it begins with a zero byte");
    return nullptr;
  }
  CsbDocument document;
  if (!document.load(bytes.get(), size, fileName)) return nullptr;
  const CsbNode* object = document.getRoot();
  // The type and child count are checked before members are looked up by position.
  if (object == nullptr || object->getType(document) != cocostudio::CSB_OBJECT || object->getChildCount() == 0) {
    ccSayOnceOfFile(fileName, ccFormat("scene file %s: the top level is not an object with members", fileName));
    return nullptr;
  }
  // The class name of the root is not checked here, whereas the JSON path requires "CCNode" at the
  // top level as well.
  CCNode* root = CCNode::create();
  {
    // The inner block ends the set's life before the children are built, so its references are
    // given back early.
    ComponentSet components;
    binaryComponents(document, object->getChild(document, kRootComponents), &components);
    applyBinaryProperties(document, object, root);
    // The top-level node is always a new, plain node. Its render component is dropped whatever
    // attachComponent says, as in the JSON path.
    components.dropRender();
    components.addTo(root);
  }
  if (const CsbNode* children = object->getChild(document, kRootGameObjects)) {
    for (int i = 0; i < children->getChildCount(); ++i) {
      // The root counts as depth 0, so its direct children are built at depth 1. An object that is
      // refused returns null, which is ignored, and its siblings still load.
      createBinaryGameObject(document, children->getChild(document, i), root, attachComponent, 1);
    }
  }
  TriggerMng::getInstance()->parse(document, object);
  return root;
}

// Builds one object and, through recursion, everything below it. Only the class name "CCNode" is
// accepted; for another or a missing one the object is skipped together with its whole subtree.
CCNode* SceneReader::createGameObject(const rapidjson::Value& object, CCNode* parent, int attachComponent, int depth) {
  JsonReadHelper* json = JsonReadHelper::shared();
  const char* className = json->getString(object, "classname", nullptr);
  if (className == nullptr || std::strcmp(className, "CCNode") != 0) return nullptr;
  ComponentSet components;
  jsonComponents(object, &components);
  CCNode* node = nullptr;
  if (parent == nullptr) {
    node = CCNode::create();
    components.dropRender();
  } else {
    // This already adds the node to its parent, so the properties and components below are applied
    // to a node that is part of the tree.
    node = gameObjectNode(&components, parent, attachComponent);
  }
  applyJsonProperties(object, node);
  components.addTo(node);
  const rapidjson::Value& children = json->getMember(object, "gameobjects");
  // The depth is tested only when there are children, so a leaf at the maximum depth causes no
  // message.
  if (children.IsArray() && children.Size() > 0 && !tooDeep(depth + 1, m_loadingFile.c_str())) {
    for (const rapidjson::Value& child : children.GetArray()) {
      // As with components, a null entry ends the list, and objects after it are not built.
      if (child.IsNull()) break;
      createGameObject(child, node, attachComponent, depth + 1);
    }
  }
  return node;
}

// The binary counterpart of createGameObject(). It needs a non-null parent, since
// readBinaryScene() builds the top-level node itself.
CCNode* SceneReader::createBinaryGameObject(const CsbDocument& document, const CsbNode* object, CCNode* parent,
                                            int attachComponent, int depth) {
  const CsbNode* className = object->getChild(document, kObjectClassName);
  if (!named(document, className, "classname") || std::strcmp(className->getValue(document), "CCNode") != 0) {
    return nullptr;
  }
  ComponentSet components;
  binaryComponents(document, object->getChild(document, kObjectComponents), &components);
  CCNode* node = gameObjectNode(&components, parent, attachComponent);
  // The walk compares the names of all children, so the class name, component list and nested
  // objects pass through it without effect.
  applyBinaryProperties(document, object, node);
  components.addTo(node);
  const CsbNode* children = object->getChild(document, kObjectGameObjects);
  if (children != nullptr && children->getChildCount() > 0 && !tooDeep(depth + 1, m_loadingFile.c_str())) {
    for (int i = 0; i < children->getChildCount(); ++i) {
      createBinaryGameObject(document, children->getChild(document, i), node, attachComponent, depth + 1);
    }
  }
  return node;
}

// Returns the first match when several nodes share a tag. JSON objects without "objecttag" get -1,
// so a search for -1 finds the first node with that tag, not an error value.
CCNode* SceneReader::getNodeByTag(int tag) {
  if (m_pNode == nullptr) return nullptr;
  if (m_pNode->getTag() == tag) return m_pNode;
  // Each child is tested before its own descendants, which come before the
  // next sibling; an explicit stack, as trees built later may be deep.
  std::vector<std::pair<CCNode*, unsigned int>> stack{{m_pNode, 0}};
  // Each stack entry holds a node and the index of its next child. For a root with children A and
  // B, where A has a child A1, the order is A, A1, B.
  while (!stack.empty()) {
    // These names refer into the vector, and emplace_back() below may move its storage. The index
    // is therefore advanced before the push, and neither name is used after it.
    auto& [node, next] = stack.back();
    CCArray* children = node->getChildren();
    // A node without children or with none left is popped, and the search resumes at its parent's
    // next child.
    if (children == nullptr || next >= children->count()) {
      stack.pop_back();
      continue;
    }
    CCNode* child = ui::Widget::childInArray(children, next++);
    if (child == nullptr) continue;
    if (child->getTag() == tag) return child;
    stack.emplace_back(child, 0);
  }
  return nullptr;
}

}  // namespace cocos2d::extension
