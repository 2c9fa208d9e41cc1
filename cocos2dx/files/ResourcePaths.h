#pragma once

#include <string>

namespace cocos2d {

// Collapses "." and ".." lexically; a relative path that climbs above its
// start keeps its leading "..".
std::string ccNormalizedPath(const std::string& path);

// Whether a normalised absolute path lies in a folder resources come from:
// the bundle, the search paths or the writable folder. Readers of outside
// files use it to keep the paths those files name inside.
bool ccIsInsideResourceRoots(const std::string& path);

}  // namespace cocos2d
