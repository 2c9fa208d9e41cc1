#pragma once

#include <map>
#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {
class CCAction;
class CCActionInterval;
class CCArray;
class CCDictionary;
class CCNode;
}  // namespace cocos2d

namespace cocos2d::extension {

class CCBKeyframe;
class CCBNodeLink;
class CCBSequence;
class CCBSequenceProperty;

class CCBAnimationManagerDelegate {
 public:
  virtual ~CCBAnimationManagerDelegate() = default;
  virtual void animationSequenceCompleted(const char* name) = 0;
};

// Plays the timelines of one loaded document: keyframes become actions on
// the animated nodes; callbacks and sounds run on the root node; completion
// records the name, tells the delegate and starts the chained sequence.
// Animated nodes are retained, so that a node taken out of the tree never
// leaves a dangling entry, except the root and former roots: the root keeps
// the manager as its user object, so those are watched instead, through a
// component the manager adds to each. When such a node goes (or a script
// removes that component from any node) the manager forgets it with its
// timelines and base values. An owner that is a node is watched the same
// way; any other owner is retained. The running sequence is retained, so a
// script that empties or replaces the sequence list leaves it intact.
// Scripts can put any object in the sequence list and in the timelines they
// give addNode: those are read with checked casts, and a stranger is skipped
// with a log line. A call that can let go of the manager's last holder keeps
// the manager alive until it returns.
class CCBAnimationManager : public CCObject, public CCPartHolder {
 public:
  CCBAnimationManager();
  ~CCBAnimationManager() override;
  virtual bool init();

  CCArray* getSequences() const { return m_pSequences; }
  void setSequences(CCArray* sequences);
  // The id of the first sequence of that name, or -1.
  int getSequenceId(const char* sequenceName) const;
  CCBSequence* getSequence(int sequenceId) const;
  int getAutoPlaySequenceId() const { return m_nAutoPlaySequenceId; }
  void setAutoPlaySequenceId(int sequenceId) { m_nAutoPlaySequenceId = sequenceId; }
  // Null when no sequence runs.
  const char* getRunningSequenceName() const;
  std::string getLastCompletedSequenceName() const { return m_sLastCompletedSequenceName; }

  CCNode* getRootNode() const { return m_pRootNode; }
  // Timelines of a former root stay, and it stays watched while it has some.
  void setRootNode(CCNode* rootNode);
  const CCSize& getRootContainerSize() const { return m_rootContainerSize; }
  void setRootContainerSize(const CCSize& size) { m_rootContainerSize = size; }
  // The node's content size; the root container size for no node.
  CCSize getContainerSize(CCNode* node) const;

  // The node's per-sequence dictionary: sequence id -> property name -> CCBSequenceProperty.
  void addNode(CCNode* node, CCDictionary* sequences);
  void setBaseValue(CCObject* value, CCNode* node, const char* propertyName);
  CCObject* getBaseValue(CCNode* node, const char* propertyName) const;
  void moveAnimationsFromNode(CCNode* fromNode, CCNode* toNode);

  // An id or name that names no sequence does nothing.
  void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
  void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
  void runAnimationsForSequenceNamed(const char* name);

  void setDocumentControllerName(const std::string& name) { m_sDocumentControllerName = name; }
  const std::string& getDocumentControllerName() const { return m_sDocumentControllerName; }
  void addDocumentOutletName(const std::string& name);
  void addDocumentOutletNode(CCNode* node);
  CCArray* getDocumentOutletNames() const { return m_pDocumentOutletNames; }
  CCArray* getDocumentOutletNodes() const { return m_pDocumentOutletNodes; }
  void addDocumentCallbackName(const std::string& name);
  void addDocumentCallbackNode(CCNode* node);
  void addDocumentCallbackControlEvents(unsigned int controlEvents);
  CCArray* getDocumentCallbackNames() const { return m_pDocumentCallbackNames; }
  CCArray* getDocumentCallbackNodes() const { return m_pDocumentCallbackNodes; }
  CCArray* getDocumentCallbackControlEvents() const { return m_pDocumentCallbackControlEvents; }
  // Keys "<target type>:<name>" of the callback keyframes of a script-controlled document.
  CCArray* getKeyframeCallbacks() const { return m_pKeyframeCallbacks; }
  void setCallFuncForLuaCallbackNamed(CCAction* action, const std::string& key);

  // Retains the new delegate (through its object side) and releases the old one.
  void setDelegate(CCBAnimationManagerDelegate* delegate);
  CCBAnimationManagerDelegate* getDelegate() const { return m_pDelegate; }

  bool isScriptControlled() const { return m_bScriptControlled; }
  void setScriptControlled(bool scriptControlled) { m_bScriptControlled = scriptControlled; }
  CCObject* getOwner() const { return m_pOwner; }
  void setOwner(CCObject* owner);

  void debug() {}

 private:
  friend class CCBNodeLink;

  void sequenceCompleted();
  void setRunningSequence(CCBSequence* sequence);
  // A component of node that tells this manager when the node goes, or null
  // (logged) when the node refuses it.
  CCBNodeLink* linkTo(CCNode* node, const char* role);
  // Takes the link off its node without a word back.
  static void unlink(CCBNodeLink** link);
  // The link left its node: the node is dying, or a script removed the link.
  void linkCut(CCBNodeLink* link, bool nodeDying);
  bool watch(CCNode* node);
  void unwatch(CCNode* node);
  bool hasTimelines(CCNode* node) const;
  void setFirstFrame(CCNode* node, CCBSequenceProperty* property, float tweenDuration);
  void runKeyframes(CCNode* node, CCBSequenceProperty* property, float tweenDuration);
  void setAnimatedProperty(const char* name, CCNode* node, CCObject* value, float tweenDuration);
  CCActionInterval* actionFromKeyframes(CCBKeyframe* start, CCBKeyframe* end, const char* name, CCNode* node);
  CCActionInterval* easedAction(CCActionInterval* action, int easingType, float easingOpt);
  CCAction* callbackChannelAction(CCBSequenceProperty* channel);
  CCAction* soundChannelAction(CCBSequenceProperty* channel);
  // The type stored as element 2 of the node's base value, or -1 when it is missing or malformed.
  int baseValueType(CCNode* node, const char* name) const;
  CCSize parentContainerSize(CCNode* node) const;
  // False, with a log line, for a node that holds the manager.
  bool keepNode(CCNode* node);

  CCHeldPart<CCArray> m_pSequences{this, "sequences"};
  CCHeldPart<CCDictionary> m_pNodeSequences{this, "node sequences"};
  CCHeldPart<CCDictionary> m_pBaseValues{this, "base values"};
  CCHeldPart<CCArray> m_pAnimatedNodes{this, "animated nodes"};
  int m_nAutoPlaySequenceId = 0;
  CCNode* m_pRootNode = nullptr;
  // The root and former roots with timelines, held through their links.
  std::map<CCNode*, CCBNodeLink*> m_watchedNodes;
  CCSize m_rootContainerSize;
  CCBAnimationManagerDelegate* m_pDelegate = nullptr;
  CCHeldPart<CCBSequence> m_pRunningSequence{this, "running sequence"};
  CCHeldPart<CCArray> m_pDocumentOutletNames{this, "document outlet names"};
  CCHeldPart<CCArray> m_pDocumentOutletNodes{this, "document outlet nodes"};
  CCHeldPart<CCArray> m_pDocumentCallbackNames{this, "document callback names"};
  CCHeldPart<CCArray> m_pDocumentCallbackNodes{this, "document callback nodes"};
  CCHeldPart<CCArray> m_pDocumentCallbackControlEvents{this, "document callback control events"};
  CCHeldPart<CCArray> m_pKeyframeCallbacks{this, "keyframe callbacks"};
  CCHeldPart<CCDictionary> m_pKeyframeCallFuncs{this, "keyframe call funcs"};
  std::string m_sDocumentControllerName;
  std::string m_sLastCompletedSequenceName;
  bool m_bScriptControlled = false;
  CCObject* m_pOwner = nullptr;
  CCBNodeLink* m_pOwnerLink = nullptr;
  bool m_bOwnerRetained = false;
};

}  // namespace cocos2d::extension
