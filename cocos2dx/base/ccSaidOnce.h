#pragma once

#include <string>

namespace cocos2d {

// True the first time a cause is given, until the engine's shared instances
// are purged (the end of a run): a line about a game's mistake is said once
// per run however often the game repeats it.
bool ccFirstTimeSaid(const std::string& cause);
// Whether the cause was given since the last purge, without giving it.
bool ccAlreadySaid(const std::string& cause);

}  // namespace cocos2d
