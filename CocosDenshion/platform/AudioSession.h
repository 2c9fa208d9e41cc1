#pragma once

#include <string>
#include <vector>

namespace CocosDenshion {

extern const char* const AVAudioSessionCategoryAmbient;
extern const char* const AVAudioSessionCategorySoloAmbient;
extern const char* const AVAudioSessionCategoryPlayback;
extern const char* const AVAudioSessionCategoryPlayAndRecord;

// What the session tells its delegate.
class AudioSessionDelegate {
 public:
  virtual ~AudioSessionDelegate() = default;
  virtual void beginInterruption() = 0;
  virtual void endInterruption() = 0;
};

// A music player's share of an interruption.
class AudioSessionInterruptionListener {
 public:
  virtual ~AudioSessionInterruptionListener() = default;
  virtual void sessionInterruptionBegan() = 0;
  virtual void sessionInterruptionEnded() = 0;
};

// Stand-in for the platform's shared audio session. There is no other
// application here, so what the platform would report is set: by tests
// directly, or by the host settings "audio.otherAudioPlaying" (bool) and
// "audio.route" (the route name, default "Speaker") read at each question.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  bool setCategory(const std::string& category);
  const std::string& category() const { return category_; }
  bool setActive(bool active);
  bool isActive() const { return active_; }

  bool isOtherAudioPlaying() const;
  // The route the sound goes out by; "" means none (muted).
  std::string audioRoute() const;

  void setDelegate(AudioSessionDelegate* delegate) { delegate_ = delegate; }
  AudioSessionDelegate* delegate() const { return delegate_; }
  void addInterruptionListener(AudioSessionInterruptionListener* listener);
  void removeInterruptionListener(AudioSessionInterruptionListener* listener);

  // What the platform would do: an interruption (a call, an alarm) starts or ends.
  // A beginning reaches the players first, an end the delegate first.
  void beginInterruption();
  void endInterruption();

  // Settings for tests; reset() restores all of them and the counters.
  void setOtherAudioPlaying(bool playing) { otherAudioPlaying_ = playing ? 1 : 0; }
  void setAudioRoute(const std::string& route) {
    route_ = route;
    routeSet_ = true;
  }
  void setCategoryFails(bool fails) { categoryFails_ = fails; }
  // The next count activations (setActive(true)) fail.
  void failActivations(int count) { activationFailures_ = count; }
  int activationAttempts() const { return activationAttempts_; }
  int deactivations() const { return deactivations_; }
  void reset();

 private:
  std::string category_;
  bool active_ = false;
  int otherAudioPlaying_ = -1;
  std::string route_;
  bool routeSet_ = false;
  bool categoryFails_ = false;
  int activationFailures_ = 0;
  int activationAttempts_ = 0;
  int deactivations_ = 0;
  AudioSessionDelegate* delegate_ = nullptr;
  std::vector<AudioSessionInterruptionListener*> listeners_;
};

}  // namespace CocosDenshion
