/*
 * Reads interface actions from JSON or binary documents and hands them out by file name and action
 * name. Both readers build a list of ActionObject from the "actionlist" entry, let each object
 * look for its widgets under the given root, and store the list in the one dictionary m_actions.
 * Lookup and playback go through that dictionary, so a file has to be read before its actions can
 * be found. The shared instance is made on first use and stays until purge.
 */
#include "extensions/studio/actions/ActionManager.h"

#include <cstring>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/ccMacros.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/actions/ActionObject.h"

namespace cocostudio {

using namespace cocos2d;

namespace {

ActionManager* s_sharedManager = nullptr;

// Keys hold no directory: "ui/menu.json" gives "menu.json", and a path without a slash is kept
// whole. Two files of one name in different folders therefore share a key.
std::string fileNameOf(const char* path) {
  const std::string full = path != nullptr ? path : "";
  const size_t slash = full.rfind('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

}  // namespace

ActionManager* ActionManager::shareManager() {
  if (s_sharedManager == nullptr) s_sharedManager = new ActionManager();
  return s_sharedManager;
}

void ActionManager::purge() { CC_SAFE_RELEASE_NULL(s_sharedManager); }

// The null test matters before the first shareManager call and after purge, when a null argument
// would otherwise equal the empty shared pointer.
bool ActionManager::isShared(const ActionManager* manager) { return manager != nullptr && manager == s_sharedManager; }

ActionManager::ActionManager() {
  m_actions = CCDictionary::create();
  m_actions->retain();
}

ActionManager::~ActionManager() {
  m_actions->removeAllObjects();
  m_actions->release();
}

void ActionManager::initWithDictionary(const char* filePath, const rapidjson::Value& animation, CCObject* root) {
  JsonReadHelper* json = JsonReadHelper::shared();
  CCArray* objects = CCArray::create();
  const rapidjson::Value& list = json->getMember(animation, "actionlist");
  const int count = json->getArraySize(animation, "actionlist", 0);
  for (int i = 0; i < count; ++i) {
    auto* object = new ActionObject();
    object->initWithDictionary(json->getElement(list, i), root);
    objects->addObject(object);
    // The array holds its own reference, so this gives up the one from new and leaves the object
    // to the list.
    object->release();
  }
  m_actions->setObject(objects, fileNameOf(filePath));
}

void ActionManager::initWithBinary(const char* filePath, CCObject* root, const CsbDocument& document,
                                   const CsbNode* animation) {
  CCArray* objects = CCArray::create();
  const CsbNode* list = nullptr;
  // The first child named "actionlist" ends the search. With a null animation or no such child an
  // empty list is still stored, displacing an earlier one for the file.
  for (int i = 0; animation != nullptr && i < animation->getChildCount() && list == nullptr; ++i) {
    const CsbNode* child = animation->getChild(document, i);
    if (std::strcmp(child->getName(document), "actionlist") == 0) list = child;
  }
  for (int i = 0; list != nullptr && i < list->getChildCount(); ++i) {
    auto* object = new ActionObject();
    object->initWithBinary(document, list->getChild(document, i), root);
    objects->addObject(object);
    object->release();
  }
  m_actions->setObject(objects, fileNameOf(filePath));
}

ActionObject* ActionManager::getActionByName(const char* fileName, const char* actionName) {
  if (fileName == nullptr || actionName == nullptr) return nullptr;
  // Keys were cut to the bare file name when stored, so a name with a '/' in it finds nothing.
  auto* objects = dynamic_cast<CCArray*>(m_actions->objectForKey(fileName));
  if (objects == nullptr) return nullptr;
  for (unsigned int i = 0; i < objects->count(); ++i) {
    auto* object = static_cast<ActionObject*>(objects->objectAtIndex(i));
    if (std::strcmp(object->getName(), actionName) == 0) return object;
  }
  return nullptr;
}

ActionObject* ActionManager::playActionByName(const char* fileName, const char* actionName) {
  ActionObject* object = getActionByName(fileName, actionName);
  if (object != nullptr) object->play();
  return object;
}

void ActionManager::releaseActions() { m_actions->removeAllObjects(); }

}  // namespace cocostudio
