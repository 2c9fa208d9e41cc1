#pragma once

// What the engine says of a fault once per cause. The causes said live in one
// set that is never destroyed: a line may be said, and causes forgotten, from
// any thread and from code that runs while the process exits.

#include <string>

namespace cocos2d {

// True the first time a cause is given, until it is forgotten: a line about a
// game's mistake is said once however often the game repeats it. Every cause
// is forgotten when the engine's shared instances are purged (the end of a run).
bool ccFirstTimeSaid(const std::string& cause);
// Whether the cause was given and not forgotten since, without giving it.
bool ccAlreadySaid(const std::string& cause);
// Forgets every cause that begins with the prefix, so that each is said again:
// for what ends before the run does (the audio stack, a purged cache).
void ccForgetSaid(const std::string& prefix);

}  // namespace cocos2d
