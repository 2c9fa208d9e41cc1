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

// folder + name, normalised (an absolute name stands alone); empty when the
// name is empty or the result leaves the resource folders: a relative path
// that climbs above its start, or an absolute one outside every resource
// root. The readers of outside files resolve the names those files hold
// through it.
std::string ccPathInsideResources(const std::string& folder, const std::string& name);

// Whether a name read from a file is absolute (begins with a separator) or
// has a ".." part, splitting at any of the separators given.
bool ccPathClimbs(const std::string& path, const char* separators = "/");

}  // namespace cocos2d
