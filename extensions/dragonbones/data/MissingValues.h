#pragma once

// The values of a skeleton file that read as 0 when they are missing, and the
// bones its slots and timelines name that it lacks, where a hand-written file
// then silently draws or plays nothing.

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace dragonBones {

// One log line per kind of value the skeleton's root leaves out or bone it
// names in vain, naming the first element that does and what it makes of the
// armature; none for a file that gives them all. file is the name the lines give the skeleton.
std::vector<std::string> missingValueLines(const tinyxml2::XMLElement* root, const std::string& file);

}  // namespace dragonBones
