#pragma once

#include <string>

namespace cocostudio::timeline {

// The whole text of a node-timeline file found through the search paths;
// empty, with one log line, when it cannot be read. The full path goes to
// fullPath when given.
std::string readTimelineFile(const std::string& fileName, std::string* fullPath);

// What the log lines of a node-timeline file begin with: Node file "name".
std::string nodeFileLogPrefix(const std::string& fileName);

// folder + name, normalised; empty, with one log line naming the file being
// read, when the result leaves the resource folders or the name is empty.
std::string pathInsideResources(const std::string& folder, const std::string& name, const char* what);

}  // namespace cocostudio::timeline
