// Accelerometer datagrams as they arrive from the network.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cocos2dx/platform/host/AccelerometerSimulation.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Datagrams are not terminated: the copy is exactly as long as the input.
  const std::vector<char> text(data, data + size);
  CCAcceleration sample;
  if (AccelerometerSimulation::parseDatagram(text.data(), text.size(), &sample)) {
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || !std::isfinite(sample.z) ||
        !std::isfinite(sample.timestamp))
      __builtin_trap();
  }
  return 0;
}
