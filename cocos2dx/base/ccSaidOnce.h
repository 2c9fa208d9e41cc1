#pragma once

// What the engine says of a fault once per cause. The causes said live in one
// set that is never destroyed: a line may be said, and causes forgotten, from
// any thread and from code that runs while the process exits.

#include <string>

namespace cocos2d {

// True the first time the cause is given, until it is forgotten.
bool ccFirstTimeSaid(const std::string& cause);

// Forgets every cause that begins with the prefix, so that each is said again.
void ccForgetSaid(const std::string& prefix);

}  // namespace cocos2d
