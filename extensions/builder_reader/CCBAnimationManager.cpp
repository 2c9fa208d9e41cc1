/*
 * Plays timelines on nodes by turning the keyframes of one sequence into actions. A run stops the
 * old actions, applies first keyframes, queues the later ones and puts properties that only other
 * sequences animate back to their base values. The root node carries the delay that leads to
 * sequenceCompleted, which tells the delegate and may start a chained sequence, so without a root
 * no completion comes. Node addresses are the table keys, so nodes are either kept in a list or
 * watched through a component link that clears their entries. Position and scale need a base value
 * first, since it holds their type.
 */
#include "extensions/builder_reader/CCBAnimationManager.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/actions/CCActionAppearance.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCheckedElements.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "extensions/builder_reader/CCBActions.h"
#include "extensions/builder_reader/CCBRelativePositioning.h"
#include "extensions/builder_reader/CCBResolvers.h"
#include "extensions/builder_reader/CCBSequence.h"
#include "extensions/builder_reader/CCBValue.h"

namespace cocos2d::extension {

namespace {

// The reference from new stays with the caller; init passes it on to adopt.
CCArray* newArray() {
  auto* array = new CCArray();
  array->init();
  return array;
}

// The run casts this key back to a node pointer, so an entry must not outlive its node.
intptr_t keyOf(CCNode* node) { return reinterpret_cast<intptr_t>(node); }

// A value of the kind the property name needs, or null with a log line:
// the file's property type and name are independent of each other.
template <typename Kind>
Kind* valueOfKind(CCObject* value, const char* name) {
  // A null value gives null without a log line; only a value of the wrong kind is reported.
  auto* typed = dynamic_cast<Kind*>(value);
  if (typed == nullptr && value != nullptr)
    ccSayOnceOfSource("",
                      ccFormat("CCBAnimationManager: the value of '%s' is not of the kind it needs; skipped", name));
  return typed;
}

// Element index of an array of CCBValue, as a float; false when missing.
bool numberAt(CCArray* array, unsigned int index, float* number) {
  if (array == nullptr || index >= array->count()) return false;
  auto* value = dynamic_cast<CCBValue*>(array->objectAtIndex(index));
  if (value == nullptr) return false;
  *number = value->getFloatValue();
  return true;
}

// Reads elements 0 and 1. x may already be written when y turns out to be missing, so callers use
// the two only after a true result. A null value fails quietly.
bool pairOf(CCObject* value, const char* name, float* x, float* y) {
  auto* array = dynamic_cast<CCArray*>(value);
  if (numberAt(array, 0, x) && numberAt(array, 1, y)) return true;
  if (value != nullptr)
    ccSayOnceOfSource("",
                      ccFormat("CCBAnimationManager: the value of '%s' is not of the kind it needs; skipped", name));
  return false;
}

// Durations from a file: a negative or non-finite one would run backwards or never end.
float sanitizedDuration(float duration) { return std::isfinite(duration) && duration > 0 ? duration : 0.0f; }

bool isRotation(const std::string& name) { return name == "rotation" || name == "rotationX" || name == "rotationY"; }

}  // namespace

// A node's component container empties itself as the node dies: this
// component, added by a manager to a node it names without holding, is how
// the manager hears of it. Scripts can give it another owner or add it to
// other nodes too, so it keeps the node it was added to and never reads its
// owner: while it has a manager no container has let it go, so that node
// still has it and is alive. Any container letting it go cuts the link.
class CCBNodeLink : public CCComponent {
 public:
  CCBNodeLink(CCBAnimationManager* manager, CCNode* node) : m_pManager(manager), m_pNode(node) {}

  CCNode* watchedNode() const { return m_pNode; }
  void forgetManager() { m_pManager = nullptr; }

  // The manager pointer is cleared before the call, so a second onExit does nothing. After
  // forgetManager it is already null, which keeps removals made by the manager itself silent.
  void onExit() override {
    CCBAnimationManager* manager = m_pManager;
    m_pManager = nullptr;
    // A node in its destructor has no reference left.
    if (manager != nullptr) manager->linkCut(this, m_pNode->retainCount() == 0);
  }

 private:
  // Neither pointer is retained. The manager clears this one through unlink before it goes away,
  // so a link left on a node cannot call into a destroyed manager.
  CCBAnimationManager* m_pManager;
  CCNode* m_pNode;
};

CCBAnimationManager::CCBAnimationManager() { init(); }

// unwatch erases the entry it is given, so the loop ends once every link has been taken off its
// node.
CCBAnimationManager::~CCBAnimationManager() {
  while (!m_watchedNodes.empty()) unwatch(m_watchedNodes.begin()->first);
  setOwner(nullptr);
  setRunningSequence(nullptr);
  // Not setDelegate: it would retain a manager that is going.
  if (auto* delegate = dynamic_cast<CCObject*>(m_pDelegate)) delegate->release();
}

bool CCBAnimationManager::init() {
  // The constructor already calls init, so a later call finds the lists in place and leaves their
  // contents alone.
  if (m_pSequences != nullptr) return true;
  m_pSequences.adopt(newArray());
  m_pNodeSequences.adopt(new CCDictionary());
  m_pBaseValues.adopt(new CCDictionary());
  m_pAnimatedNodes.adopt(newArray());
  m_pDocumentOutletNames.adopt(newArray());
  m_pDocumentOutletNodes.adopt(newArray());
  m_pDocumentCallbackNames.adopt(newArray());
  m_pDocumentCallbackNodes.adopt(newArray());
  m_pDocumentCallbackControlEvents.adopt(newArray());
  m_pKeyframeCallbacks.adopt(newArray());
  m_pKeyframeCallFuncs.adopt(new CCDictionary());
  return true;
}

void CCBAnimationManager::setSequences(CCArray* sequences) {
  // Null is ignored because the lookups below use the list without a null check.
  if (sequences == nullptr) return;
  m_pSequences.hold(sequences);
}

// Returns the id of the first sequence with that name, so a later duplicate is not reached. A null
// or unknown name gives -1.
int CCBAnimationManager::getSequenceId(const char* sequenceName) const {
  if (sequenceName == nullptr) return -1;
  // Scripts can put any object in the sequence list.
  for (unsigned int i = 0; i < m_pSequences->count(); ++i) {
    auto* sequence = ccElementOfKind<CCBSequence>(m_pSequences, i, "CCBAnimationManager::getSequenceId", "a sequence");
    if (sequence != nullptr && std::string(sequence->getName()) == sequenceName) return sequence->getSequenceId();
  }
  return -1;
}

CCBSequence* CCBAnimationManager::getSequence(int sequenceId) const {
  for (unsigned int i = 0; i < m_pSequences->count(); ++i) {
    auto* sequence = ccElementOfKind<CCBSequence>(m_pSequences, i, "CCBAnimationManager::getSequence", "a sequence");
    if (sequence != nullptr && sequence->getSequenceId() == sequenceId) return sequence;
  }
  return nullptr;
}

void CCBAnimationManager::setRunningSequence(CCBSequence* sequence) { m_pRunningSequence.hold(sequence); }

void CCBAnimationManager::setRootNode(CCNode* rootNode) {
  if (rootNode == m_pRootNode) return;
  CCNode* former = m_pRootNode;
  // Cleared before the new root is tried: if the link cannot be added, the manager has no root
  // rather than the address of a node it does not watch.
  m_pRootNode = nullptr;
  // A former root that still has timelines or base values keeps its link, because the link is what
  // removes those entries when the node dies.
  if (former != nullptr && !hasTimelines(former)) unwatch(former);
  if (rootNode == nullptr || !watch(rootNode)) return;
  m_pRootNode = rootNode;
  // Held through its link from now on: the root may keep this manager.
  m_pAnimatedNodes->removeObject(rootNode);
}

// A node owner is linked and not retained, while any other object is retained. m_bOwnerRetained
// records which case applies, so that only a retained owner is released later. If the link is
// refused, the owner stays null.
void CCBAnimationManager::setOwner(CCObject* owner) {
  if (owner == m_pOwner) return;
  unlink(&m_pOwnerLink);
  CCObject* former = m_bOwnerRetained ? m_pOwner : nullptr;
  m_pOwner = nullptr;
  m_bOwnerRetained = false;
  if (auto* node = dynamic_cast<CCNode*>(owner)) {
    m_pOwnerLink = linkTo(node, "owner");
    if (m_pOwnerLink != nullptr) m_pOwner = owner;
  } else if (owner != nullptr) {
    owner->retain();
    m_pOwner = owner;
    m_bOwnerRetained = true;
  }
  // Released last, when the fields already describe the new owner, because this release may run a
  // destructor that reaches back into the manager.
  CC_SAFE_RELEASE(former);
}

CCBNodeLink* CCBAnimationManager::linkTo(CCNode* node, const char* role) {
  // The name holds the manager's id and the role, so several managers can link to one node, and
  // one node can be both owner and root. With id 7 the owner link is named "CCBAnimationManager 7
  // owner".
  const std::string name = std::string("CCBAnimationManager ") + std::to_string(objectId) + " " + role;
  auto* link = new CCBNodeLink(this, node);
  link->setName(name.c_str());
  const bool added = node->addComponent(link);
  // Gives up the reference from new. The node's container keeps an added link alive, and a refused
  // one is destroyed here.
  link->release();
  if (added) return link;
  ccSayOnceOfSource("",
                    ccFormat("CCBAnimationManager: the node already has a component named '%s'; it is not taken as %s",
                             name.c_str(), role));
  return nullptr;
}

void CCBAnimationManager::unlink(CCBNodeLink** link) {
  CCBNodeLink* going = *link;
  if (going == nullptr) return;
  *link = nullptr;
  // The link must forget the manager before it is removed. Otherwise the onExit caused by the
  // removal would come back through linkCut and be treated as a cut made by someone else.
  going->forgetManager();
  going->watchedNode()->removeComponent(going);
}

// A node gets one timelines link however often it is watched. False means that the link was
// refused and the node's life cannot be followed.
bool CCBAnimationManager::watch(CCNode* node) {
  if (m_watchedNodes.count(node) != 0) return true;
  CCBNodeLink* link = linkTo(node, "timelines");
  if (link == nullptr) return false;
  m_watchedNodes[node] = link;
  return true;
}

void CCBAnimationManager::unwatch(CCNode* node) {
  auto found = m_watchedNodes.find(node);
  if (found == m_watchedNodes.end()) return;
  CCBNodeLink* link = found->second;
  // The link was copied out first because the iterator is invalid after the erase. Erasing before
  // unlinking means the map never names a link that has left its node.
  m_watchedNodes.erase(found);
  unlink(&link);
}

// Reached when a container drops a link without the manager having asked for it: the node is
// dying, or other code removed the component. The link is looked up among the watched nodes first
// and then compared with the owner's.
void CCBAnimationManager::linkCut(CCBNodeLink* link, bool nodeDying) {
  // Dropping the table entries can run destructors of other objects, and one of them may hold the
  // last reference to this manager.
  const CCKeepAlive keep(this);
  for (auto it = m_watchedNodes.begin(); it != m_watchedNodes.end(); ++it) {
    if (it->second != link) continue;
    CCNode* node = it->first;
    m_watchedNodes.erase(it);
    // From here the node is used only as an address for the keys and the comparison, since it may
    // already be in its destructor.
    m_pNodeSequences->removeObjectForKey(keyOf(node));
    m_pBaseValues->removeObjectForKey(keyOf(node));
    if (node == m_pRootNode) m_pRootNode = nullptr;
    if (!nodeDying)
      ccSayOnceHere("CCBAnimationManager: a node's link was removed; the manager lets the node and its timelines go");
    return;
  }
  if (link == m_pOwnerLink) {
    m_pOwnerLink = nullptr;
    m_pOwner = nullptr;
    if (!nodeDying) ccSayOnceHere("CCBAnimationManager: the owner's link was removed; the manager lets the owner go");
  }
}

// Base values count as well: they sit under the node's address and must be cleared when it dies,
// even if the node has no timelines.
bool CCBAnimationManager::hasTimelines(CCNode* node) const {
  return m_pNodeSequences->objectForKey(keyOf(node)) != nullptr || m_pBaseValues->objectForKey(keyOf(node)) != nullptr;
}

// Null when nothing runs, which includes the time of the delegate's call, because
// sequenceCompleted clears the running sequence first.
const char* CCBAnimationManager::getRunningSequenceName() const {
  return m_pRunningSequence != nullptr ? m_pRunningSequence->getName() : nullptr;
}

// A null node stands for the container around the root, whose size is stored in the manager.
CCSize CCBAnimationManager::getContainerSize(CCNode* node) const {
  return node != nullptr ? node->getContentSize() : m_rootContainerSize;
}

// Makes sure that a node used as a key is accounted for. A watched node is not added to the list,
// since its link already reports its death and listing it would retain it.
bool CCBAnimationManager::keepNode(CCNode* node) {
  if (node == nullptr || m_watchedNodes.count(node) != 0 || m_pAnimatedNodes->containsObject(node)) return true;
  if (!ccMayHoldPart(this, node, "animated node")) return false;
  m_pAnimatedNodes->addObject(node);
  return true;
}

void CCBAnimationManager::addNode(CCNode* node, CCDictionary* sequences) {
  if (node == nullptr || sequences == nullptr || !ccMayHoldPart(this, sequences, "node sequences")) return;
  // The node is kept before its entry is stored, so a refused node leaves no key behind. A second
  // call for the same node replaces its timelines.
  if (!keepNode(node)) return;
  m_pNodeSequences->setObject(sequences, keyOf(node));
}

void CCBAnimationManager::setBaseValue(CCObject* value, CCNode* node, const char* propertyName) {
  if (node == nullptr || value == nullptr || propertyName == nullptr) return;
  if (!ccMayHoldPart(this, value, "base value")) return;
  // The cast relies on this table holding only dictionaries, such as the ones created below with a
  // node's first base value.
  auto* values = static_cast<CCDictionary*>(m_pBaseValues->objectForKey(keyOf(node)));
  if (values == nullptr) {
    if (!keepNode(node)) return;
    values = CCDictionary::create();
    m_pBaseValues->setObject(values, keyOf(node));
  }
  values->setObject(value, propertyName);
}

CCObject* CCBAnimationManager::getBaseValue(CCNode* node, const char* propertyName) const {
  auto* values = static_cast<CCDictionary*>(m_pBaseValues->objectForKey(keyOf(node)));
  return values != nullptr ? values->objectForKey(propertyName) : nullptr;
}

// Entries move from one address to the other, replacing those that toNode had in the same table.
// If fromNode has none, the links and the list stay as they were.
void CCBAnimationManager::moveAnimationsFromNode(CCNode* fromNode, CCNode* toNode) {
  if (fromNode == nullptr || toNode == nullptr || fromNode == toNode) return;
  bool moved = false;
  for (CCDictionary* table : {m_pBaseValues.get(), m_pNodeSequences.get()}) {
    CCObject* entry = table->objectForKey(keyOf(fromNode));
    if (entry == nullptr) continue;
    // Stored under the new key before the old one is removed, so the table holds the entry
    // throughout and it cannot be freed in between.
    table->setObject(entry, keyOf(toNode));
    table->removeObjectForKey(keyOf(fromNode));
    moved = true;
  }
  if (!moved) return;
  keepNode(toNode);
  // The root keeps its link even without timelines, because m_pRootNode has to be cleared when
  // that node dies.
  if (fromNode != m_pRootNode) unwatch(fromNode);
  m_pAnimatedNodes->removeObject(fromNode);
}

void CCBAnimationManager::addDocumentOutletName(const std::string& name) {
  m_pDocumentOutletNames->addObject(CCString::create(name));
}

void CCBAnimationManager::addDocumentOutletNode(CCNode* node) {
  if (node != nullptr && ccMayHoldPart(this, node, "document outlet node")) m_pDocumentOutletNodes->addObject(node);
}

void CCBAnimationManager::addDocumentCallbackName(const std::string& name) {
  m_pDocumentCallbackNames->addObject(CCString::create(name));
}

void CCBAnimationManager::addDocumentCallbackNode(CCNode* node) {
  if (node != nullptr && ccMayHoldPart(this, node, "document callback node")) m_pDocumentCallbackNodes->addObject(node);
}

void CCBAnimationManager::addDocumentCallbackControlEvents(unsigned int controlEvents) {
  // CCInteger holds an int, so a mask with its top bit set is stored as a negative number. Casting
  // it back to unsigned restores the same bits.
  m_pDocumentCallbackControlEvents->addObject(CCInteger::create(static_cast<int>(controlEvents)));
}

// The key must have the form that callbackChannelAction builds, the target type, a colon and the
// name, as in "1:onHit". The action stored here serves as a template and is copied for each use.
void CCBAnimationManager::setCallFuncForLuaCallbackNamed(CCAction* action, const std::string& key) {
  if (action != nullptr) m_pKeyframeCallFuncs->setObject(action, key);
}

// Only a delegate that is also a CCObject is retained; any other must outlive its use here. The
// new one is retained before the old one is released, so setting the same delegate again is
// harmless. The manager is kept alive because the old delegate may have been its last holder.
void CCBAnimationManager::setDelegate(CCBAnimationManagerDelegate* delegate) {
  const CCKeepAlive keep(this);
  if (auto* object = dynamic_cast<CCObject*>(delegate)) object->retain();
  if (auto* old = dynamic_cast<CCObject*>(m_pDelegate)) old->release();
  m_pDelegate = delegate;
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
  runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
  runAnimationsForSequenceNamedTweenDuration(name, 0);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
  CCBSequence* sequence = getSequence(sequenceId);
  // An unknown id leaves the current animation running, since nothing has been stopped yet.
  if (sequence == nullptr) return;
  // A negative tween ends the run that much sooner; one that is not a finite
  // number would leave the completion's delay without an end.
  if (!std::isfinite(tweenDuration)) tweenDuration = 0;
  const CCKeepAlive keep(this);
  // Stopping actions may let go of a watched node's last holder: its entries must stay put while they are walked.
  std::vector<CCNode*> held;
  for (const auto& watched : m_watchedNodes) {
    watched.first->retain();
    held.push_back(watched.first);
  }
  // The root is a watched node, so the held list keeps it alive. The local copy stays usable even
  // if stopping actions cuts the link and clears m_pRootNode.
  CCNode* root = m_pRootNode;
  // This also cancels the pending completion of an earlier run, so its sequenceCompleted cannot
  // fire in the middle of the new one.
  if (root != nullptr) root->stopAllActions();

  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pNodeSequences, element) {
    auto* node = reinterpret_cast<CCNode*>(element->getIntKey());
    node->stopAllActions();
    // Timelines a script gave addNode may hold anything.
    const char* reader = "CCBAnimationManager::runAnimationsForSequenceIdTweenDuration";
    auto* sequences = ccObjectOfKind<CCDictionary>(m_pNodeSequences, element->getIntKey(), reader,
                                                   "a dictionary of timelines by sequence");
    auto* properties = ccObjectOfKind<CCDictionary>(sequences, static_cast<intptr_t>(sequenceId), reader,
                                                    "a dictionary of timelines by property");
    std::set<std::string> animated;
    ccForEachOfKind<CCBSequenceProperty>(properties, reader, "a timeline",
                                         [&](CCBSequenceProperty* property, const CCDictionaryElement* entry) {
                                           // The dictionary key is recorded, not the property's
                                           // own name, because the base value loop below compares
                                           // keys.
                                           animated.insert(entry->getStrKey());
                                           // Without a tween the first value is set at once. With
                                           // a tween of 0.5 an action reaches it in half a second,
                                           // and runKeyframes delays the remaining keyframes by
                                           // the same time.
                                           setFirstFrame(node, property, tweenDuration);
                                           runKeyframes(node, property, tweenDuration);
                                         });
    // Properties animated only by other sequences go back to their base values.
    auto* baseValues = static_cast<CCDictionary*>(m_pBaseValues->objectForKey(element->getIntKey()));
    CCDictionaryElement* baseElement = nullptr;
    CCDICT_FOREACH(baseValues, baseElement) {
      if (animated.count(baseElement->getStrKey()) != 0 || baseElement->getObject() == nullptr) continue;
      setAnimatedProperty(baseElement->getStrKey(), node, baseElement->getObject(), tweenDuration);
    }
  }

  // These actions are added after the loop because the root may itself have timelines, and the
  // loop's stopAllActions would then remove them.
  if (root != nullptr) {
    // Below 0 the sequence would end without ever calling its completion.
    const float wait = sanitizedDuration(sequence->getDuration() + tweenDuration);
    // For a sequence of 2 seconds and a tween of 0.5 the completion is called after 2.5 seconds.
    root->runAction(CCSequence::createWithTwoActions(
        CCDelayTime::create(wait),
        CCCallFunc::create(this, callfunc_selector(CCBAnimationManager::sequenceCompleted))));
    if (CCAction* callbacks = callbackChannelAction(sequence->getCallbackChannel())) root->runAction(callbacks);
    if (CCAction* sounds = soundChannelAction(sequence->getSoundChannel())) root->runAction(sounds);
  }
  setRunningSequence(sequence);
  // A node that only its stopped actions kept alive may die here. Its link then removes its table
  // entries, which is possible now that the walk over them is over.
  for (CCNode* node : held) node->release();
}

void CCBAnimationManager::sequenceCompleted() {
  if (m_pRunningSequence == nullptr) return;
  // Name and chained id are copied out because clearing the running sequence may free the object
  // they come from.
  const std::string name = m_pRunningSequence->getName();
  const int chainedId = m_pRunningSequence->getChainedSequenceId();
  // Cleared before the delegate is told, so that a run the delegate starts from its callback is
  // not wiped out afterwards.
  setRunningSequence(nullptr);
  m_sLastCompletedSequenceName = name;
  if (m_pDelegate != nullptr) m_pDelegate->animationSequenceCompleted(name.c_str());
  // An id of -1 means no chain. A chained sequence starts after the delegate has returned and so
  // takes over from a run the delegate began.
  if (chainedId != -1) runAnimationsForSequenceIdTweenDuration(chainedId, 0);
}

// A timeline without keyframes falls back to the node's base value, if there is one. The casts
// here and in runKeyframes rely on the list holding only CCBKeyframe objects.
void CCBAnimationManager::setFirstFrame(CCNode* node, CCBSequenceProperty* property, float tweenDuration) {
  CCArray* keyframes = property->getKeyframes();
  if (keyframes->count() == 0) {
    CCObject* base = getBaseValue(node, property->getName());
    if (base != nullptr) setAnimatedProperty(property->getName(), node, base, tweenDuration);
    return;
  }
  auto* first = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(0));
  if (first->getValue() != nullptr) setAnimatedProperty(property->getName(), node, first->getValue(), tweenDuration);
}

// Builds one action per pair of neighbouring keyframes. With keyframes at 1, 2 and 4 and a tween
// of 0.5 it waits 1.5 seconds, then runs actions of 1 and 2 seconds, ending at 4.5. A single
// keyframe needs no action, since setFirstFrame has applied it.
void CCBAnimationManager::runKeyframes(CCNode* node, CCBSequenceProperty* property, float tweenDuration) {
  CCArray* keyframes = property->getKeyframes();
  if (keyframes->count() < 2) return;
  CCArray* actions = CCArray::create();
  const float firstTime = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(0))->getTime() + tweenDuration;
  if (firstTime > 0) actions->addObject(CCDelayTime::create(sanitizedDuration(firstTime)));
  bool any = false;
  for (unsigned int i = 0; i + 1 < keyframes->count(); ++i) {
    auto* start = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(i));
    auto* end = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(i + 1));
    CCActionInterval* action = actionFromKeyframes(start, end, property->getName(), node);
    if (action == nullptr) continue;
    // The easing comes from the keyframe a segment leaves, not from the one it reaches.
    action = easedAction(action, start->getEasingType(), start->getEasingOpt());
    actions->addObject(action);
    any = true;
  }
  // If no segment gave an action, the list holds at most the initial delay and is not worth
  // running.
  if (any) node->runAction(CCSequence::create(actions));
}

// The type is the third element of the property's base value, not of the keyframe. Callers take -1
// as a reason to leave the property alone.
int CCBAnimationManager::baseValueType(CCNode* node, const char* name) const {
  float type = 0;
  if (!numberAt(dynamic_cast<CCArray*>(getBaseValue(node, name)), 2, &type)) return -1;
  return static_cast<int>(type);
}

// A node without a parent is measured against the stored root container size.
CCSize CCBAnimationManager::parentContainerSize(CCNode* node) const {
  return node->getParent() != nullptr ? node->getParent()->getContentSize() : m_rootContainerSize;
}

// Applies a value at once, or over tweenDuration when that is above 0. A value of the wrong kind
// leaves the property unchanged.
void CCBAnimationManager::setAnimatedProperty(const char* name, CCNode* node, CCObject* value, float tweenDuration) {
  if (tweenDuration > 0) {
    // With a null start the time counts from 0, so an end keyframe at tweenDuration gives an
    // action of just that length. Easing type 1 is the one easedAction leaves unchanged.
    auto* end = new CCBKeyframe();
    end->autorelease();
    end->setValue(value);
    end->setTime(tweenDuration);
    end->setEasingType(1);
    if (CCActionInterval* action = actionFromKeyframes(nullptr, end, name, node)) node->runAction(action);
    return;
  }
  const std::string property = name;
  float x = 0;
  float y = 0;
  if (property == "position" || property == "scale") {
    const int type = baseValueType(node, name);
    if (type < 0 || !pairOf(value, name, &x, &y)) return;
    if (property == "position") {
      node->setPosition(resolvePosition(CCPoint(x, y), type, parentContainerSize(node)));
    } else {
      applyRelativeScale(node, x, y, type);
    }
  } else if (property == "skew") {
    if (!pairOf(value, name, &x, &y)) return;
    node->setSkewX(x);
    node->setSkewY(y);
  } else if (isRotation(property)) {
    auto* angle = valueOfKind<CCBValue>(value, name);
    if (angle == nullptr) return;
    if (property == "rotation") node->setRotation(angle->getFloatValue());
    if (property == "rotationX") node->setRotationX(angle->getFloatValue());
    if (property == "rotationY") node->setRotationY(angle->getFloatValue());
  } else if (property == "opacity") {
    if (auto* opacity = valueOfKind<CCBValue>(value, name)) node->setOpacity(opacity->getByteValue());
  } else if (property == "displayFrame") {
    auto* frame = valueOfKind<CCSpriteFrame>(value, name);
    // A node that is not a sprite is skipped without a log line, as CCBSetSpriteFrame does.
    if (auto* sprite = dynamic_cast<CCSprite*>(node); sprite != nullptr && frame != nullptr)
      sprite->setDisplayFrame(frame);
  } else if (property == "color") {
    if (auto* color = valueOfKind<ccColor3BWapper>(value, name)) node->setColor(color->getColor());
  } else if (property == "visible") {
    if (auto* visible = valueOfKind<CCBValue>(value, name)) node->setVisible(visible->getBoolValue());
  } else {
    ccSayOnceOfSource("", ccFormat("unsupported property name is %s", name));
  }
}

// Only the end keyframe's value is used. The action starts from what the node shows at that
// moment, so it depends on setFirstFrame and the earlier segments having brought the property
// there. A null result means that the caller skips this segment.
CCActionInterval* CCBAnimationManager::actionFromKeyframes(CCBKeyframe* start, CCBKeyframe* end, const char* name,
                                                           CCNode* node) {
  // Keyframes at 1.5 and 2 give 0.5 seconds. If the end lies before the start, the negative
  // difference becomes 0 and the change is immediate.
  const float duration = sanitizedDuration(end->getTime() - (start != nullptr ? start->getTime() : 0.0f));
  const std::string property = name;
  CCObject* value = end->getValue();
  float x = 0;
  float y = 0;
  if (isRotation(property)) {
    auto* angle = valueOfKind<CCBValue>(value, name);
    if (angle == nullptr) return nullptr;
    if (property == "rotation") return CCBRotateTo::create(duration, angle->getFloatValue());
    if (property == "rotationX") return CCBRotateXTo::create(duration, angle->getFloatValue());
    return CCBRotateYTo::create(duration, angle->getFloatValue());
  }
  if (property == "opacity") {
    auto* opacity = valueOfKind<CCBValue>(value, name);
    return opacity != nullptr ? CCFadeTo::create(duration, opacity->getByteValue()) : nullptr;
  }
  if (property == "color") {
    auto* color = valueOfKind<ccColor3BWapper>(value, name);
    if (color == nullptr) return nullptr;
    const ccColor3B rgb = color->getColor();
    return CCTintTo::create(duration, rgb.r, rgb.g, rgb.b);
  }
  if (property == "visible") {
    auto* visible = valueOfKind<CCBValue>(value, name);
    if (visible == nullptr) return nullptr;
    CCFiniteTimeAction* change = visible->getBoolValue() ? static_cast<CCFiniteTimeAction*>(CCShow::create())
                                                         : static_cast<CCFiniteTimeAction*>(CCHide::create());
    // Visibility has no values in between, so the segment waits for its whole length and switches
    // at the end. The sprite frame below works the same way.
    return CCSequence::createWithTwoActions(CCDelayTime::create(duration), change);
  }
  if (property == "displayFrame") {
    auto* frame = valueOfKind<CCSpriteFrame>(value, name);
    if (frame == nullptr) return nullptr;
    return CCSequence::createWithTwoActions(CCDelayTime::create(duration), CCBSetSpriteFrame::create(frame));
  }
  if (property == "position") {
    const int type = baseValueType(node, name);
    if (type < 0 || !pairOf(value, name, &x, &y)) return nullptr;
    // The target is resolved when the action is built, so a later change of the parent's size does
    // not alter where the move ends.
    return CCMoveTo::create(duration, resolvePosition(CCPoint(x, y), type, parentContainerSize(node)));
  }
  if (property == "scale") {
    const int type = baseValueType(node, name);
    if (type < 0 || !pairOf(value, name, &x, &y)) return nullptr;
    // Only type 1 is multiplied here. With a resolution scale of 2 the pair (1, 1.5) becomes (2,
    // 3).
    if (type == 1) {
      x *= ccbResolutionScale();
      y *= ccbResolutionScale();
    }
    return CCScaleTo::create(duration, x, y);
  }
  if (property == "skew") {
    if (!pairOf(value, name, &x, &y)) return nullptr;
    return CCSkewTo::create(duration, x, y);
  }
  ccSayOnceOfSource("", ccFormat("CCBReader: Failed to create animation for property: %s", name));
  return nullptr;
}

CCActionInterval* CCBAnimationManager::easedAction(CCActionInterval* action, int easingType, float easingOpt) {
  // The visible and displayFrame segments are sequences that switch at their end. Easing would
  // distort the wait, and type 0 would make the switch on the first tick.
  if (dynamic_cast<CCSequence*>(action) != nullptr) return action;
  switch (easingType) {
    case 0:
      return CCBEaseInstant::create(action);
    case 1:
      return action;
    case 2:
      return CCEaseIn::create(action, easingOpt);
    case 3:
      return CCEaseOut::create(action, easingOpt);
    case 4:
      return CCEaseInOut::create(action, easingOpt);
    case 5:
      return CCEaseElasticIn::create(action, easingOpt);
    case 6:
      return CCEaseElasticOut::create(action, easingOpt);
    case 7:
      return CCEaseElasticInOut::create(action, easingOpt);
    case 8:
      return CCEaseBounceIn::create(action);
    case 9:
      return CCEaseBounceOut::create(action);
    case 10:
      return CCEaseBounceInOut::create(action);
    case 11:
      return CCEaseBackIn::create(action);
    case 12:
      return CCEaseBackOut::create(action);
    case 13:
      return CCEaseBackInOut::create(action);
    default:
      // An unknown type is logged and the action runs without easing, so the timeline keeps its
      // length.
      ccSayOnceOfSource("", ccFormat("CCBReader: Unkown easing type %d", easingType));
      return action;
  }
}

// Turns the channel's keyframes into delays and calls. Keyframes without a usable name and target
// type add no call.
CCAction* CCBAnimationManager::callbackChannelAction(CCBSequenceProperty* channel) {
  if (channel == nullptr) return nullptr;
  CCArray* actions = CCArray::create();
  float lastTime = 0;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(channel->getKeyframes(), object) {
    auto* keyframe = static_cast<CCBKeyframe*>(object);
    // Keyframe times count from the start of the sequence, while delays follow one another. Times
    // 0.5, 0.5 and 2 give a delay of 0.5, then none, then 1.5.
    const float delay = keyframe->getTime() - lastTime;
    lastTime = keyframe->getTime();
    if (delay > 0) actions->addObject(CCDelayTime::create(sanitizedDuration(delay)));
    auto* value = dynamic_cast<CCArray*>(keyframe->getValue());
    if (value == nullptr || value->count() < 2) continue;
    auto* name = dynamic_cast<CCString*>(value->objectAtIndex(0));
    auto* type = dynamic_cast<CCString*>(value->objectAtIndex(1));
    if (name == nullptr || type == nullptr) continue;
    // Text that is not a number gives 0, which stands for neither the root nor the owner.
    const int targetType = std::atoi(type->getCString());
    if (m_bScriptControlled) {
      const std::string key = std::to_string(targetType) + ":" + name->getCString();
      if (auto* action = dynamic_cast<CCFiniteTimeAction*>(m_pKeyframeCallFuncs->objectForKey(key))) {
        // Each keyframe gets its own copy, since the same stored action may be used at several
        // keyframes and an action keeps state while it runs.
        CCObject* copy = action->copy();
        if (copy != nullptr) actions->addObject(copy->autorelease());
      }
      // In script mode the native selectors below are never tried, even when no action is stored
      // under the key.
      continue;
    }
    // Type 1 is the root and type 2 the owner. Any other type, or a target that is gone, gives
    // null, and the cast to a resolver then fails and skips the call.
    CCObject* target = targetType == 1 ? static_cast<CCObject*>(m_pRootNode) : targetType == 2 ? m_pOwner : nullptr;
    auto* resolver = dynamic_cast<CCBSelectorResolver*>(target);
    if (resolver == nullptr || name->length() == 0) continue;
    if (SEL_CallFuncN selector = resolver->resolveCallFuncSelector(target, name->getCString()))
      actions->addObject(CCCallFuncN::create(target, selector));
  }
  // Null tells the caller that there is nothing to run.
  return actions->count() != 0 ? CCSequence::create(actions) : nullptr;
}

// Each keyframe needs four strings: the sound file and three numbers, passed on as pitch, pan and
// gain. Delays are computed as in callbackChannelAction.
CCAction* CCBAnimationManager::soundChannelAction(CCBSequenceProperty* channel) {
  if (channel == nullptr) return nullptr;
  CCArray* actions = CCArray::create();
  float lastTime = 0;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(channel->getKeyframes(), object) {
    auto* keyframe = static_cast<CCBKeyframe*>(object);
    const float delay = keyframe->getTime() - lastTime;
    lastTime = keyframe->getTime();
    if (delay > 0) actions->addObject(CCDelayTime::create(sanitizedDuration(delay)));
    auto* value = dynamic_cast<CCArray*>(keyframe->getValue());
    if (value == nullptr || value->count() < 4) continue;
    std::string texts[4];
    bool complete = true;
    for (unsigned int i = 0; i < 4; ++i) {
      auto* text = dynamic_cast<CCString*>(value->objectAtIndex(i));
      if (text == nullptr)
        complete = false;
      else
        texts[i] = text->getCString();
    }
    // The delay for this keyframe is already in the list, so skipping an incomplete entry does not
    // shift the sounds after it.
    if (!complete) continue;
    // strtof gives 0 for text that is not a number, so such an entry still plays its file.
    actions->addObject(CCBSoundEffect::actionWithSoundFile(texts[0], std::strtof(texts[1].c_str(), nullptr),
                                                           std::strtof(texts[2].c_str(), nullptr),
                                                           std::strtof(texts[3].c_str(), nullptr)));
  }
  return actions->count() != 0 ? CCSequence::create(actions) : nullptr;
}

}  // namespace cocos2d::extension
