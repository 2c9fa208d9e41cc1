#pragma once

#include <memory>
#include <vector>

#include "CocosDenshion/engine/CDProtocols.h"

namespace CocosDenshion {

// Passes mute and enable switches to every member at once. A member joins
// with the group's current values.
class CDAudioInterruptTargetGroup : public CDAudioInterruptProtocol {
 public:
  CDAudioInterruptTargetGroup() { children_.reserve(32); }

  void addAudioInterruptTarget(std::shared_ptr<CDAudioInterruptProtocol> target);
  // Removes that very object (every time it was added).
  void removeAudioInterruptTarget(const CDAudioInterruptProtocol* target);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

 private:
  std::vector<std::shared_ptr<CDAudioInterruptProtocol>> children_;
  bool enabled_ = true;
  bool mute_ = false;
};

}  // namespace CocosDenshion
