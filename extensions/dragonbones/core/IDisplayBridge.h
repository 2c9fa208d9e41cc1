#pragma once

#include <string>

#include "extensions/dragonbones/core/DBGeometry.h"

namespace dragonBones {

// What a slot needs of the engine object it shows.
class IDisplayBridge {
 public:
  virtual ~IDisplayBridge() = default;
  virtual bool getVisible() = 0;
  virtual void setVisible(bool visible) = 0;
  virtual Object* getDisplay() = 0;
  virtual void setDisplay(Object* display) = 0;
  virtual void dispose() = 0;
  virtual void updateTransform(const AffineMatrix& matrix, const DBTransform& transform) = 0;
  virtual void updateColor(float aOffset, float rOffset, float gOffset, float bOffset, float aMultiplier,
                           float rMultiplier, float gMultiplier, float bMultiplier, bool changed) = 0;
  virtual void updateBlendMode(const std::string& blendMode) = 0;
  // zIndex -1 asks for the next value of the process-wide display order.
  virtual void addDisplay(Object* container, int zIndex) = 0;
  virtual void removeDisplay() = 0;
};

}  // namespace dragonBones
