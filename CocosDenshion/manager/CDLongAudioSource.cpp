/*
 * Runs one music channel by passing requests to the AudioPlayer it owns. Volume, loop count and
 * mute are kept in the channel as well as in the player, so load can hand them to each new player
 * it opens. Events come back the other way: the end of the file goes on to the channel's delegate,
 * and the end of an interruption restarts the player unless this is a background music channel
 * whose manager will not play such music.
 */
#include "CocosDenshion/manager/CDLongAudioSource.h"

#include "CocosDenshion/engine/CDUtilities.h"
#include "CocosDenshion/manager/CDAudioManager.h"

namespace CocosDenshion {

CDLongAudioSource::~CDLongAudioSource() = default;

void CDLongAudioSource::load(const std::string& filePath) {
  if (state_ == 1 && filePath == audioSourceFilePath_) {
    pause();
    // Besides going back to the start, this clears the paused_ flag that pause() has just set.
    rewind();
  } else {
    if (state_ == 1) {
      audioSourcePlayer_.reset();
      audioSourceFilePath_.clear();
    }
    audioSourceFilePath_ = filePath;
    audioSourcePlayer_ = AudioPlayer::createWithContentsOfFile(CDUtilities::fullPathFromRelativePath(filePath));
    if (audioSourcePlayer_) {
      audioSourcePlayer_->prepareToPlay();
      audioSourcePlayer_->setDelegate(this);
      // The delegate is told before volume and loops are applied below, so values it sets on the
      // channel during this call still reach the new player.
      if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
    }
  }
  if (audioSourcePlayer_) {
    // A muted channel stays silent with a new file too.
    audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
    audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
  }
  // Set even when no player could be made, so naming the same path again takes the first branch
  // and does not try to open the file again.
  state_ = 1;
}

bool CDLongAudioSource::play() {
  if (!enabled_) return false;
  systemPaused_ = false;
  paused_ = false;
  return audioSourcePlayer_ && audioSourcePlayer_->play();
}

bool CDLongAudioSource::stop() {
  paused_ = false;
  if (audioSourcePlayer_) audioSourcePlayer_->stop();
  return true;
}

bool CDLongAudioSource::pause() {
  paused_ = true;
  if (audioSourcePlayer_) audioSourcePlayer_->pause();
  return true;
}

bool CDLongAudioSource::rewind() {
  paused_ = false;
  if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
  return true;
}

void CDLongAudioSource::resume() {
  paused_ = false;
  if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool CDLongAudioSource::isPlaying() const {
  return state_ != 0 && audioSourcePlayer_ && audioSourcePlayer_->isPlaying();
}

void CDLongAudioSource::setVolume(float volume) {
  volume_ = volume;
  // While muted, the value is just remembered: setVolume(0.5) leaves the player at 0, and
  // setMute(false) later applies the 0.5.
  if (state_ == 1 && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(volume);
}

void CDLongAudioSource::setNumberOfLoops(std::int64_t loops) {
  if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loops);
  numberOfLoops_ = loops;
}

void CDLongAudioSource::setMute(bool mute) {
  if (mute == mute_) return;
  if (audioSourcePlayer_) audioSourcePlayer_->setVolume(mute ? 0.0f : volume_);
  mute_ = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    pause();
    rewind();
  }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(AudioPlayer*, bool) {
  if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(AudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(AudioPlayer* player) {
  CDAudioManager* manager = CDAudioManager::existingManager();
  if (backgroundMusic_ && manager && !manager->willPlayBackgroundMusic()) return;
  player->play();
}

}  // namespace CocosDenshion
