#include "cocos2dx/node/ActionSharing.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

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

void unlist(CCAction* action, const CCNode* node) {
  auto& lists = listsByNode();
  auto found = lists.find(node);
  if (found == lists.end()) return;
  std::vector<CCAction*>& listed = found->second;
  listed.erase(std::remove(listed.begin(), listed.end(), action), listed.end());
  if (listed.empty()) lists.erase(found);
}

}  // namespace

void ActionSharing::startTargetChanged(CCAction* action, CCNode* next) {
  if (action->m_bListed) {
    unlist(action, action->m_pOriginalTarget);
    action->m_bListed = false;
  }
  // The first start, and a start on no node, hand nothing over.
  if (action->m_pOriginalTarget == nullptr || next == nullptr) return;
  listsByNode()[next].push_back(action);
  action->m_bListed = true;
}

void ActionSharing::forget(CCAction* action) { unlist(action, action->m_pOriginalTarget); }

void ActionSharing::nodeEnds(CCNode* node, CCActionManager* manager, bool destroyed) {
  auto& lists = listsByNode();
  if (lists.empty()) return;
  auto found = lists.find(node);
  if (found == lists.end()) return;
  std::vector<CCAction*> listed = std::move(found->second);
  lists.erase(found);

  // Each listed action is alive (its destructor unlists it); held while the
  // records let go of it.
  for (CCAction* action : listed) action->retain();
  for (CCAction* action : listed) {
    if (action->getTarget() != node) {
      // It moves no node now, or another. A live node keeps it listed: a
      // holder may start it here again.
      if (destroyed) {
        action->m_bListed = false;
      } else {
        lists[node].push_back(action);
      }
      continue;
    }
    action->m_bListed = false;
    if (manager != nullptr) manager->removeActionFromEveryTarget(action);
    // A start on no node reaches its inner actions too, and no action's start
    // touches a node when given none.
    action->startWithTarget(nullptr);
  }
  for (CCAction* action : listed) action->release();
}

}  // namespace cocos2d
