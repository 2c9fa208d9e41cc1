#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/builder_reader/CCBResolvers.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
class CCData;
class CCSpriteFrame;
}  // namespace cocos2d

namespace cocos2d::extension {

class CCBAnimationManager;
class CCBSequence;
class CCNodeLoader;
class CCNodeLoaderLibrary;

// The node made for a nested scene file; it holds the nested document's root
// until the reader puts that root in its place.
class CCBFile : public CCNode {
 public:
  ~CCBFile() override;
  static CCBFile* create();
  CCNode* getFileNode() const { return m_pCCBFileNode; }
  // Retains the new node and releases the old one.
  void setFileNode(CCNode* node);

 private:
  CCHeldPart<CCNode> m_pCCBFileNode{this, "file node"};
};

// Reads one binary scene file into a tree of nodes. Every read is bounds
// checked: data that ends early, an integer with more than 63 leading zero
// bits, a string reference past the table, a count larger than the bytes
// left, nodes or files nested too deep, or a file that nests itself fail the
// whole load with one log line and a null result, and so does a load that
// would read more than kMaxNestedLoads nested files.
class CCBReader : public CCObject {
 public:
  // Levels of node records, counted through nested files too.
  static constexpr int kMaxNodeDepth = 256;
  // Scene files open at once: the top-level one and the files nested in it.
  static constexpr size_t kMaxNestedFiles = 16;
  // Nested files read for one top-level load, counting every repetition.
  static constexpr int kMaxNestedLoads = 1024;

  CCBReader(CCNodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner = nullptr,
            CCBSelectorResolver* resolver = nullptr, CCNodeLoaderListener* listener = nullptr);
  // For nested files: the library, the resolvers, the root path and the
  // loaded sprite sheets of the outer reader; not its owner.
  explicit CCBReader(CCBReader* reader);
  // Finds no loaders.
  CCBReader();
  ~CCBReader() override;

  // The root node of the document, or null. A second load starts clean, with
  // a new animation manager.
  CCNode* load(const char* fileName);
  CCNode* load(const char* fileName, CCObject* owner);
  CCNode* load(const char* fileName, CCObject* owner, const CCSize& parentSize);
  CCNode* readNodeGraphFromData(CCData* data, CCObject* owner, const CCSize& parentSize);

  CCBAnimationManager* getAnimationManager() const { return m_pAnimationManager; }
  void setAnimationManagers(CCDictionary* managers) { m_pAnimationManagers = managers; }
  CCObject* getOwner() const { return m_pOwner; }
  const std::string& getCCBRootPath() const { return m_sCCBRootPath; }
  void setCCBRootPath(const char* rootPath) { m_sCCBRootPath = rootPath != nullptr ? rootPath : ""; }

  // New autoreleased arrays of CCString.
  CCArray* getOwnerOutletNames() const;
  CCArray* getOwnerCallbackNames() const;
  CCArray* getOwnerOutletNodes() const { return m_pOwnerOutletNodes; }
  CCArray* getOwnerCallbackNodes() const { return m_pOwnerCallbackNodes; }
  CCArray* getOwnerCallbackControlEvents() const { return m_pOwnerCallbackControlEvents; }
  // Null unless the document is script-controlled.
  CCArray* getNodesWithAnimationManagers() const { return m_pNodesWithAnimationManagers; }
  CCArray* getAnimationManagersForNodes() const { return m_pAnimationManagersForNodes; }

  static void setResolutionScale(float scale);
  static float getResolutionScale();

  // The cursor. After a failed check every read answers 0, false or "".
  int readInt(bool isSigned);
  float readFloat();
  unsigned char readByte();
  bool readBool();
  std::string readUTF8();
  std::string readCachedString();
  // An unsigned count that is at most the number of bytes left.
  unsigned int readCount();
  bool hasFailed() const { return m_bFailed; }
  // Fails the load with a log line (only the first failure is logged).
  void fail(const char* what);
  // The file in quotes, or words for data read without one.
  std::string shownFileName() const;

  std::set<std::string>* getAnimatedProperties() const { return m_pAnimatedProperties; }
  std::set<std::string>& getLoadedSpriteSheets() { return m_loadedSpriteSheets; }
  bool isScriptControlled() const { return m_bScriptControlled; }
  CCNodeLoaderLibrary* getNodeLoaderLibrary() const { return m_pNodeLoaderLibrary; }
  CCBMemberVariableAssigner* getCCBMemberVariableAssigner() const { return m_pMemberVariableAssigner; }
  CCBSelectorResolver* getCCBSelectorResolver() const { return m_pSelectorResolver; }
  CCNodeLoaderListener* getCCNodeLoaderListener() const { return m_pNodeLoaderListener; }

  void addOwnerOutletName(const std::string& name);
  void addOwnerOutletNode(CCNode* node);
  void addOwnerCallbackName(const std::string& name);
  void addOwnerCallbackNode(CCNode* node);
  void addOwnerCallbackControlEvents(unsigned int controlEvents);

  // The path a file name written in the scene file stands for: the root path
  // (unless underRootPath is false) and the name as they stand when the name
  // is relative without ".." parts; otherwise the path the resource resolver
  // makes of them, kept only while it stays inside the resource folders.
  // False, with a log line saying what the name was for, when it leaves them.
  bool resolveFileName(const std::string& fileName, const char* what, std::string* path,
                       bool underRootPath = true) const;
  // The frame of a sheet (loaded once per reader), or of a whole image; null when missing.
  CCSpriteFrame* spriteFrameFor(const std::string& spriteSheet, const std::string& spriteFile);
  // The root of a nested scene file, sized by the parent (or the root
  // container size at a document's root); null when it cannot be read.
  CCNode* loadNestedFile(const std::string& fileName, CCNode* parent);

 private:
  void startClean();
  void takeData(CCData* data, CCObject* owner);
  CCNode* readFile(bool cleanUp, CCDictionary* managers);
  bool readHeader();
  bool readStringCache();
  bool readSequences();
  void readCallbackKeyframes(CCBSequence* sequence);
  void readSoundKeyframes(CCBSequence* sequence);
  CCNode* readNodeGraph(CCNode* parent);
  CCNode* readNodeRecord(CCNode* parent);
  bool readAnimatedProperties(CCNode* node);
  CCObject* readKeyframe(int propertyType, bool* ok);
  void assignOutlet(CCNode* node, int assignmentType, const std::string& name);
  void assignCustomProperties(CCNode* node, CCNodeLoader* loader);
  bool readBit();
  size_t bytesLeft() const { return m_nCurrentByte < m_nSize ? m_nSize - m_nCurrentByte : 0; }

  CCData* m_pData = nullptr;
  const unsigned char* m_pBytes = nullptr;
  size_t m_nSize = 0;
  size_t m_nCurrentByte = 0;
  int m_nCurrentBit = 0;
  bool m_bFailed = false;
  bool m_bUsed = false;

  std::vector<std::string> m_stringCache;
  std::set<std::string> m_loadedSpriteSheets;
  CCObject* m_pOwner = nullptr;
  CCBAnimationManager* m_pAnimationManager = nullptr;
  CCDictionary* m_pAnimationManagers = nullptr;
  std::set<std::string>* m_pAnimatedProperties = nullptr;
  CCNodeLoaderLibrary* m_pNodeLoaderLibrary = nullptr;
  CCNodeLoaderListener* m_pNodeLoaderListener = nullptr;
  CCBMemberVariableAssigner* m_pMemberVariableAssigner = nullptr;
  CCBSelectorResolver* m_pSelectorResolver = nullptr;
  std::vector<std::string> m_ownerOutletNames;
  CCArray* m_pOwnerOutletNodes = nullptr;
  std::vector<std::string> m_ownerCallbackNames;
  CCArray* m_pOwnerCallbackNodes = nullptr;
  CCArray* m_pOwnerCallbackControlEvents = nullptr;
  CCArray* m_pNodesWithAnimationManagers = nullptr;
  CCArray* m_pAnimationManagersForNodes = nullptr;
  std::string m_sCCBRootPath;
  bool m_bScriptControlled = false;
  // The file being read, as log lines name it; empty for data given without one.
  std::string m_sFileName;
  // Full paths of the files open around this one, outermost first.
  std::vector<std::string> m_openFiles;
  int m_nNodeDepth = 0;
  // Nested files read so far for the top-level load; nested readers count into their top-level reader's.
  int m_nNestedLoads = 0;
  int* m_pNestedLoads = &m_nNestedLoads;
};

}  // namespace cocos2d::extension
