#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCDictionary;
class CCNode;
}  // namespace cocos2d

namespace cocostudio::timeline {

typedef cocos2d::CCNode* (cocos2d::CCObject::*SEL_NodeCreateFunc)(const rapidjson::Value& json);

// A node creator bound to its (retained) target.
class NodeCreateCallFunc : public cocos2d::CCObject {
 public:
  ~NodeCreateCallFunc() override;
  // Autoreleased; null for a null target.
  static NodeCreateCallFunc* create(cocos2d::CCObject* target, SEL_NodeCreateFunc func);
  // As create, for a target that holds the creator: it is not retained, or
  // the two would keep each other alive.
  static NodeCreateCallFunc* createForOwner(cocos2d::CCObject* owner, SEL_NodeCreateFunc func);
  cocos2d::CCNode* execute(const rapidjson::Value& json);

 private:
  cocos2d::CCObject* m_target = nullptr;
  SEL_NodeCreateFunc m_func = nullptr;
  bool m_retainsTarget = true;
};

// Turns the node tree of node-timeline files into engine nodes, each tagged
// with its action tag, and caches the file's action by the name given.
class NodeReader : public cocos2d::CCObject {
 public:
  static NodeReader* getInstance();
  // Whether the reader is the shared one (never makes one).
  static bool isShared(const NodeReader* reader);
  static void destroyInstance();

  NodeReader() = default;
  ~NodeReader() override;

  virtual bool init();
  void purge() {}

  // The root node, or null with a log line. With recordJsonPath the
  // resources of the file are named from its folder.
  cocos2d::CCNode* createNode(const std::string& fileName);
  cocos2d::CCNode* loadNodeWithFile(const std::string& fileName);
  // No action is cached for text given in memory.
  cocos2d::CCNode* loadNodeWithContent(const std::string& content);

  void setRecordJsonPath(bool record) { m_recordJsonPath = record; }
  bool isRecordJsonPath() const { return m_recordJsonPath; }
  void setJsonPath(const std::string& jsonPath) { m_jsonPath = jsonPath; }
  const std::string& getJsonPath() const { return m_jsonPath; }

 protected:
  cocos2d::CCNode* loadNodeWithDocument(const rapidjson::Value& document);
  cocos2d::CCNode* loadNode(const rapidjson::Value& json, cocos2d::CCNode* parent);
  void initNode(cocos2d::CCNode* node, const rapidjson::Value& json);

  cocos2d::CCNode* loadSimpleNode(const rapidjson::Value& json);
  cocos2d::CCNode* loadSprite(const rapidjson::Value& json);
  cocos2d::CCNode* loadParticle(const rapidjson::Value& json);
  cocos2d::CCNode* loadWidget(const rapidjson::Value& json);
  // A node object of no known class (or of none), said in the file's report.
  void reportLeftOut(const rapidjson::Value& json, const char* className) const;
  bool hasKnownClass(const rapidjson::Value& json) const;

  cocos2d::CCDictionary* m_funcs = nullptr;
  bool m_recordJsonPath = true;
  std::string m_jsonPath;

 private:
  // The files being read, outermost first, by full path and by the name that
  // included each: a file met again closes a loop of includes. Those found in
  // a loop fail when their read ends.
  struct LoadingFile {
    std::string fullPath;
    std::string name;
  };
  std::vector<LoadingFile> m_loadingFiles;
  std::vector<std::string> m_filesInLoop;
  // Node levels open in this load, nested files included.
  int m_depth = 0;
  // Files read since the outermost load began, nested ones included.
  int m_filesRead = 0;
  // Node objects that built no node, ever: a file's load compares it.
  int m_nodesLeftOut = 0;
};

}  // namespace cocostudio::timeline
