/*
 * Keeps the state of the one shared audio session and spreads interruptions to its delegate and to
 * the registered players. Category and activation requests succeed unless a failure was set
 * beforehand. Questions about other audio and the route are answered from a value set directly, or
 * else from the host settings at the time of asking.
 */
#include "CocosDenshion/platform/AudioSession.h"

#include <algorithm>

#include "cocos2dx/platform/host/HostSettings.h"

namespace CocosDenshion {

const char* const AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Never destroyed: the audio stack may end from a static destructor at exit.
AudioSession& AudioSession::sharedInstance() {
  static AudioSession* session = new AudioSession();
  return *session;
}

bool AudioSession::setCategory(const std::string& category) {
  if (categoryFails_) return false;
  category_ = category;
  return true;
}

bool AudioSession::setActive(bool active) {
  if (active) {
    ++activationAttempts_;
    // A failed attempt is counted but leaves active_ as it was. After failActivations(2), two
    // calls return false and the third succeeds, with activationAttempts() up by 3.
    if (activationFailures_ > 0) {
      --activationFailures_;
      return false;
    }
  } else {
    ++deactivations_;
  }
  active_ = active;
  return true;
}

bool AudioSession::isOtherAudioPlaying() const {
  // -1 means that nothing was set directly; 0 and 1 are set answers.
  if (otherAudioPlaying_ >= 0) return otherAudioPlaying_ == 1;
  return cocos2d::HostSettings::shared().values().audioOtherAudioPlaying;
}

std::string AudioSession::audioRoute() const {
  // A separate flag is needed because an empty route is itself an answer, meaning no output.
  if (routeSet_) return route_;
  return cocos2d::HostSettings::shared().values().audioRoute;
}

void AudioSession::addInterruptionListener(AudioSessionInterruptionListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AudioSession::removeInterruptionListener(AudioSessionInterruptionListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AudioSession::beginInterruption() {
  // Goes through a copy, since a listener may add or remove listeners while it is told. The lookup
  // passes over those removed in the meantime.
  std::vector<AudioSessionInterruptionListener*> due = listeners_;
  for (AudioSessionInterruptionListener* listener : due)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->sessionInterruptionBegan();
  if (delegate_) delegate_->beginInterruption();
}

void AudioSession::endInterruption() {
  // The delegate first: it activates the session before the players resume.
  if (delegate_) delegate_->endInterruption();
  std::vector<AudioSessionInterruptionListener*> due = listeners_;
  for (AudioSessionInterruptionListener* listener : due)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->sessionInterruptionEnded();
}

// The delegate and the listeners stay registered; just the settings, the session's state and the
// counters go back to their starting values.
void AudioSession::reset() {
  category_.clear();
  active_ = false;
  otherAudioPlaying_ = -1;
  route_.clear();
  routeSet_ = false;
  categoryFails_ = false;
  activationFailures_ = 0;
  activationAttempts_ = 0;
  deactivations_ = 0;
}

}  // namespace CocosDenshion
