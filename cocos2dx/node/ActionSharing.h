#pragma once

namespace cocos2d {

class CCAction;
class CCActionManager;
class CCNode;

// An action started on a node after another may still be held for the
// earlier one (by that node's record in the action manager, or by an action
// that wraps it there), and every step from there moves the later node. Such
// an action is listed with the node it was started on last, until it is
// started elsewhere or destroyed. The end of that node (its cleanup, or its
// destruction without one) takes every listed action that still moves it out
// of every record and starts it on no node: nothing then steps it into a node
// that is gone. Until then the sharing nodes see the steps they always saw.
// An action's listed mark and its entry change together, in list and unlist
// alone, whatever order an end meets wrappers and what they wrap in.
class ActionSharing {
 public:
  // The action's start target becomes `next` (its previous one is still in
  // the action). Called only for an action started on a node before.
  static void startTargetChanged(CCAction* action, CCNode* next);
  // The action is destroyed while listed.
  static void forget(CCAction* action);
  // The node is cleaned up (destroyed false) or destroyed. A look-up that
  // finds nothing for a node that never received an action from another.
  static void nodeEnds(CCNode* node, CCActionManager* manager, bool destroyed);

 private:
  static void list(CCAction* action, const CCNode* node);
  static void unlist(CCAction* action);
};

}  // namespace cocos2d
