#pragma once

// Private to the action sources: the operations of sequences and spawns,
// which walk their members without a nested call per level.

namespace cocos2d {

class CCActionInterval;
class CCFiniteTimeAction;
class CCNode;
class CCSequence;
class CCSpawn;

// A list of actions becomes a chain of two-action sequences or spawns, one
// level per member, and each level would pass an operation on to its member
// by a call. These walk all levels of exact CCSequence and CCSpawn class with
// a stack of their own instead, so a chain of any length runs in bounded
// native stack. Every other action is called as usual. Each member gets the
// calls, in the order and with the values, of the level-by-level algorithms.
class ActionChain {
 public:
  static void update(CCSequence* sequence, float t);
  static void update(CCSpawn* spawn, float t);
  static void start(CCSpawn* spawn, CCNode* target);
  static void stop(CCSequence* sequence);
  static void stop(CCSpawn* spawn);

  // Fills in copy (its base fields already copied) with copies of source's members.
  static void copyMembers(CCSequence* source, CCSequence* copy);
  static void copyMembers(CCSpawn* source, CCSpawn* copy);

  static CCActionInterval* reverse(CCSequence* sequence);
  static CCActionInterval* reverse(CCSpawn* spawn);

 private:
  enum class Kind : unsigned char;
  class Walk;

  static Kind kindOf(CCFiniteTimeAction* action);
  static CCFiniteTimeAction* memberOf(CCActionInterval* composite, Kind kind, int index);
  static void copyMembers(CCActionInterval* source, CCActionInterval* copy, Kind kind);
  static CCActionInterval* reverse(CCActionInterval* composite, Kind kind);
};

}  // namespace cocos2d
