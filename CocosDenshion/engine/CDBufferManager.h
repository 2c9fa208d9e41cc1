#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace CocosDenshion {

class CDSoundEngine;

// Maps file paths to sound ids: the audio facade's cache of loaded effects.
// Main thread only. Does not own the engine.
class CDBufferManager {
 public:
  explicit CDBufferManager(CDSoundEngine* engine);

  // The id of the loaded path; otherwise, when create is true, a new or freed
  // id with the file loaded into it. -1 when the file cannot be loaded (the id
  // is kept for the next load) or when create is false.
  int bufferForFile(const std::string& filePath, bool create);
  // Unloads the path's buffer (stopping sources that play it) and frees its id.
  void releaseBufferForFile(const std::string& filePath);

 private:
  CDSoundEngine* soundEngine_;
  std::unordered_map<std::string, int> loadedBuffers_;
  std::vector<int> freedBuffers_;
  int nextBufferId_ = 0;
};

}  // namespace CocosDenshion
