#pragma once

#include <string>

#include <rapidjson/document.h>

namespace cocos2d {
class CCComponent;
class CCNode;
}  // namespace cocos2d

namespace cocostudio {
class CsbDocument;
class CsbNode;
}  // namespace cocostudio

namespace cocos2d::extension {

class CCComRender;

// Builds the node tree of a scene file, JSON or binary (.csb): one node per
// game object, carrying its components, and hands the scene's triggers to the
// trigger manager. Keeps the root of its last load, retained, until the next
// load or purge.
class SceneReader {
 public:
  enum AttachComponentType {
    // Every game object is a new empty node; a render component shows its
    // node as a child.
    ATTACH_EMPTY_NODE = 0,
    // A game object with a render component is that component's node.
    ATTACH_RENDER_NODE = 1,
  };

  SceneReader();
  virtual ~SceneReader();
  SceneReader(const SceneReader&) = delete;
  SceneReader& operator=(const SceneReader&) = delete;

  static SceneReader* sharedSceneReader();
  // Releases the JSON read helper and the trigger manager, ends the shared
  // audio engine and deletes the shared reader.
  static void purge();
  // The shared reader, or null when there is none (never makes one).
  static SceneReader* existingSharedReader();
  static const char* sceneReaderVersion();

  // The root (autoreleased; the caller adds it to its scene), or null with a
  // log line when the file cannot be read or holds no scene.
  CCNode* createNodeWithSceneFile(const char* fileName, int attachComponent = ATTACH_EMPTY_NODE);
  // The root or its first descendant with the tag, depth first; null without one.
  CCNode* getNodeByTag(int tag);
  int getAttachComponentType() const { return m_attachComponent; }

 private:
  void setRoot(CCNode* root);
  CCNode* readJsonScene(const char* fileName, const char* fullPath, int attachComponent);
  CCNode* readBinaryScene(const char* fileName, const char* fullPath, int attachComponent);
  CCNode* createGameObject(const rapidjson::Value& object, CCNode* parent, int attachComponent, int depth);
  CCNode* createBinaryGameObject(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* object,
                                 CCNode* parent, int attachComponent, int depth);

  CCNode* m_pNode = nullptr;
  int m_attachComponent = ATTACH_EMPTY_NODE;
  // For log lines about the file being read.
  std::string m_loadingFile;
};

}  // namespace cocos2d::extension
