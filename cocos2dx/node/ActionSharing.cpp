#include "cocos2dx/node/ActionSharing.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCActionManager.h"

namespace cocos2d {

namespace {

// Listed actions by the node they were started on last. Never destroyed:
// nodes may end after the statics are gone.
std::unordered_map<const CCNode*, std::vector<CCAction*>>& listsByNode() {
  static auto* lists = new std::unordered_map<const CCNode*, std::vector<CCAction*>>();
  return *lists;
}

}  // namespace

void ActionSharing::list(CCAction* action, const CCNode* node) {
  CCAssert(!action->m_bListed, "an action is listed once");
  listsByNode()[node].push_back(action);
  action->m_bListed = true;
}

void ActionSharing::unlist(CCAction* action) {
  auto& lists = listsByNode();
  auto found = lists.find(action->m_pOriginalTarget);
  CCAssert(action->m_bListed && found != lists.end(), "a listed action has its entry");
  action->m_bListed = false;
  if (found == lists.end()) return;
  std::vector<CCAction*>& listed = found->second;
  listed.erase(std::remove(listed.begin(), listed.end(), action), listed.end());
  if (listed.empty()) lists.erase(found);
}

void ActionSharing::startTargetChanged(CCAction* action, CCNode* next) {
  if (action->m_bListed) unlist(action);
  // A start on no node hands nothing over.
  if (next != nullptr) list(action, next);
}

void ActionSharing::forget(CCAction* action) { unlist(action); }

void ActionSharing::nodeEnds(CCNode* node, CCActionManager* manager, bool destroyed) {
  auto& lists = listsByNode();
  if (lists.empty()) return;
  auto found = lists.find(node);
  if (found == lists.end()) return;
  // A copy: starting a wrapper on no node unlists what it wraps, and the
  // records' releases may run code that lists or unlists more.
  const std::vector<CCAction*> listed = found->second;

  // Each listed action is alive (its destructor unlists it); held while the
  // records let go of it.
  for (CCAction* action : listed) action->retain();
  // Which actions move the node is settled before any is started on no node
  // (which stops a wrapper's inner actions moving it), so that an inner
  // action leaves every record whether it comes before its wrapper or after.
  std::vector<CCAction*> moving;
  for (CCAction* action : listed) {
    if (!action->m_bListed || action->m_pOriginalTarget != node) continue;
    if (action->getTarget() == node) {
      unlist(action);
      moving.push_back(action);
    } else if (destroyed) {
      // Stopped, and maybe still held by another record. Without the gone
      // node's address its next start lists it again, wherever it is.
      unlist(action);
      action->m_pOriginalTarget = nullptr;
    }
    // Otherwise stopped: a live node keeps it listed, as a holder may start it here again.
  }
  for (CCAction* action : moving) {
    // Started elsewhere meanwhile, and listed there.
    if (action->m_pOriginalTarget != node && action->m_pOriginalTarget != nullptr) continue;
    if (manager != nullptr) manager->removeActionFromEveryTarget(action);
    // A start on no node reaches its inner actions too, and touches no node
    // that may be gone.
    action->startWithTarget(nullptr);
  }
  for (CCAction* action : listed) action->release();
}

}  // namespace cocos2d
