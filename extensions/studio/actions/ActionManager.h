#pragma once

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
}  // namespace cocos2d

namespace cocostudio {

class ActionObject;
class CsbDocument;
class CsbNode;

// Keeps the interface actions of every file read, by file name (the path
// after its last '/'), and plays them by name.
class ActionManager : public cocos2d::CCObject {
 public:
  static ActionManager* shareManager();
  static void purge();
  // Whether the manager is the shared one (never makes one).
  static bool isShared(const ActionManager* manager);

  ActionManager();
  ~ActionManager() override;

  // Replaces the list stored under the file name.
  void initWithDictionary(const char* filePath, const rapidjson::Value& animation, cocos2d::CCObject* root);
  void initWithBinary(const char* filePath, cocos2d::CCObject* root, const CsbDocument& document,
                      const CsbNode* animation);
  // The file name as the caller spells it; the first object of that name.
  ActionObject* getActionByName(const char* fileName, const char* actionName);
  ActionObject* playActionByName(const char* fileName, const char* actionName);
  void releaseActions();

 private:
  cocos2d::CCDictionary* m_actions = nullptr;
};

}  // namespace cocostudio
