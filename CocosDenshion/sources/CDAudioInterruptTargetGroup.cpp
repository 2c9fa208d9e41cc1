/*
 * Fans mute and enable switches out to a list of shared members, so that one call on the group
 * reaches all of them. The group is itself such a target and can therefore sit inside another
 * group.
 */
#include "CocosDenshion/sources/CDAudioInterruptTargetGroup.h"

#include <algorithm>

namespace CocosDenshion {

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(std::shared_ptr<CDAudioInterruptProtocol> target) {
  if (!target) return;
  target->setMute(mute_);
  target->setEnabled(enabled_);
  children_.push_back(std::move(target));
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(const CDAudioInterruptProtocol* target) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [target](const std::shared_ptr<CDAudioInterruptProtocol>& child) {
                                   return child.get() == target;
                                 }),
                  children_.end());
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
  // An unchanged value is not passed on: a member switched on its own keeps its state until the
  // group's value really changes.
  if (mute == mute_) return;
  mute_ = mute;
  for (const auto& child : children_) child->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (const auto& child : children_) child->setEnabled(enabled);
}

}  // namespace CocosDenshion
