#pragma once

#include "extensions/dragonbones/core/IDisplayBridge.h"

namespace dragonBones {

class CCDBNode;

// Shows a slot's display through an engine node. The slot owns the display
// objects; the bridge only points at the current one, which a script may
// also have given it and freed first: the bridge then shows nothing.
class CCDBDisplayBridge : public IDisplayBridge {
 public:
  // The next z-order that addDisplay(container, -1) gives: starts at 0 and
  // goes down by one per call, across all armatures.
  static int peekDisplayOrder();
  static void resetDisplayOrder();

  bool getVisible() override { return true; }
  void setVisible(bool visible) override;
  Object* getDisplay() override { return display; }
  void setDisplay(Object* value) override;
  void dispose() override {}
  void updateTransform(const AffineMatrix& matrix, const DBTransform& transform) override;
  void updateColor(float aOffset, float rOffset, float gOffset, float bOffset, float aMultiplier, float rMultiplier,
                   float gMultiplier, float bMultiplier, bool changed) override;
  void updateBlendMode(const std::string& blendMode) override { (void)blendMode; }
  void addDisplay(Object* container, int zIndex) override;
  void removeDisplay() override;

 private:
  Link<Object> display;
  Link<CCDBNode> node;
};

}  // namespace dragonBones
