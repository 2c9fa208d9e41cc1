/*
 * Keeps the one audio manager and ties together the audio session, the sound engine and two long
 * audio sources, the first of which plays the background music. The mode picks the session
 * category and whether music may play at all. Notifications about the application and
 * interruptions of the session stop the sound, drop the AL context and later bring both back,
 * retrying from a frame callback when the session refuses. A class lock guards the shared state,
 * and a manager being made on a background thread is waited for before others use it.
 */
#include "CocosDenshion/manager/CDAudioManager.h"

#include <AL/alc.h>

#include <mutex>
#include <thread>

#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"

using cocos2d::RunLoop;

namespace CocosDenshion {

namespace {

// Retries fall due 0.5 apart on the run loop's clock, so the tenth and last comes 5.0 after the
// resume.
constexpr int kActivationRetries = 10;
constexpr double kActivationRetryInterval = 0.5;

// Never destroyed: the application delegate ends the audio stack from a
// static destructor at exit, when other statics may be gone already.
struct ManagerState {
  // The lock on the class: creation posts a notification whose observers may
  // ask for the manager again on the same thread.
  std::recursive_mutex classLock;
  CDAudioManager* manager = nullptr;
  int state = kCDManagerUninitialised;
  int configuredMode = kCDAudioModeEffectsPlusMusicIfNoOtherAudio;
  bool configured = false;
  // The thread of initAsynchronously, joined before the manager is asked for
  // on any other thread and before it ends.
  std::mutex initialiserLock;
  std::thread initialiser;
  void joinInitialiser() {
    // Lets one caller at a time test and join, since a thread can be joined only once; later
    // callers find it no longer joinable and go on.
    std::lock_guard<std::mutex> guard(initialiserLock);
    if (initialiser.joinable()) initialiser.join();
  }
};

ManagerState& shared() {
  static ManagerState* state = new ManagerState();
  return *state;
}

// True only on the thread of initAsynchronously, which must not try to join itself when it, or an
// observer it notifies, calls sharedManager.
thread_local bool tInitialiserThread = false;

const char* const kWillResignActive = "UIApplicationWillResignActiveNotification";
const char* const kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
const char* const kWillTerminate = "UIApplicationWillTerminateNotification";

}  // namespace

CDAudioManager* CDAudioManager::sharedManager() {
  ManagerState& state = shared();
  // Must come before the class lock is taken: the initialiser needs that lock to make the manager,
  // so joining it with the lock held would deadlock.
  if (!tInitialiserThread) state.joinInitialiser();
  std::lock_guard<std::recursive_mutex> lock(state.classLock);
  if (!state.manager) {
    state.manager =
        new CDAudioManager(state.configured ? state.configuredMode : kCDAudioModeEffectsPlusMusicIfNoOtherAudio);
    // The pointer and state are set before the notification goes out, so an observer asking for
    // the manager gets this one instead of making a second.
    state.state = kCDManagerInitialised;
    DefaultNotificationCenter::defaultCenter().postNotification(kCDN_AudioManagerInitialised);
  }
  return state.manager;
}

// Unlike sharedManager, this makes nothing and does not join the initialiser; it gives null when
// there is no manager.
CDAudioManager* CDAudioManager::existingManager() {
  std::lock_guard<std::recursive_mutex> lock(shared().classLock);
  return shared().manager;
}

void CDAudioManager::configure(int mode) {
  std::lock_guard<std::recursive_mutex> lock(shared().classLock);
  shared().configuredMode = mode;
  shared().configured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
  ManagerState& state = shared();
  std::lock_guard<std::recursive_mutex> lock(state.classLock);
  // Lets the thread be started once at most, and not after a manager has been made. Assigning over
  // a std::thread that is still joinable would terminate the program.
  if (state.state != kCDManagerUninitialised) return;
  state.state = kCDManagerInitialising;
  configure(mode);
  std::lock_guard<std::mutex> guard(state.initialiserLock);
  // The new thread waits in sharedManager for the class lock until this method returns, then makes
  // the manager with the mode configured above.
  state.initialiser = std::thread([] {
    tInitialiserThread = true;
    sharedManager();
  });
}

int CDAudioManager::sharedManagerState() {
  std::lock_guard<std::recursive_mutex> lock(shared().classLock);
  return shared().state;
}

void CDAudioManager::end() {
  ManagerState& state = shared();
  state.joinInitialiser();
  CDAudioManager* ending = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(state.classLock);
    // The pointer is cleared under the lock and the manager deleted outside it, so existingManager
    // gives null while the destructor runs. The configured mode stays for a manager made later.
    std::swap(ending, state.manager);
  }
  delete ending;
}

CDAudioManager::CDAudioManager(int mode) : mode_(mode) {
  AudioSession::sharedInstance().setDelegate(this);
  // The session category is chosen before the sound engine is made.
  setMode(mode);
  soundEngine_ = std::make_shared<CDSoundEngine>();
  for (int channel = 0; channel < 2; ++channel) {
    auto source = std::make_shared<CDLongAudioSource>();
    // Channel 0 is the background music, and backgroundMusic_ shares that same source; channel 1
    // is a plain long source.
    source->setBackgroundMusic(channel == 0);
    audioSourceChannels_.push_back(source);
  }
  backgroundMusic_ = audioSourceChannels_[0];
  backgroundMusic_->setDelegate(this);
  DefaultNotificationCenter::defaultCenter().addObserver(this, kCDN_BadAlContext, [this] { badAlContextHandler(); });
}

// Stops the music while its source still exists, then cuts every tie that could call back into
// this object: the observers, the frame pump and the session delegate. The delegate is cleared
// only if it is still this manager, so a newer one is left in place.
CDAudioManager::~CDAudioManager() {
  stopBackgroundMusic();
  soundEngine_.reset();
  DefaultNotificationCenter::defaultCenter().removeObserver(this);
  retryActivation(false);
  if (AudioSession::sharedInstance().delegate() == this) AudioSession::sharedInstance().setDelegate(nullptr);
  audioSessionSetActive(false);
  backgroundMusic_.reset();
  audioSourceChannels_.clear();
}

void CDAudioManager::setMode(int mode) {
  mode_ = mode;
  switch (mode) {
    case kCDAudioModeEffectsOnly:
      audioSessionCategory_ = AVAudioSessionCategoryAmbient;
      willPlayBackgroundMusic_ = false;
      break;
    case kCDAudioModeEffectsPlusMusic:
      audioSessionCategory_ = AVAudioSessionCategorySoloAmbient;
      willPlayBackgroundMusic_ = true;
      break;
    case kCDAudioModeMediaPlayback:
      audioSessionCategory_ = AVAudioSessionCategoryPlayback;
      willPlayBackgroundMusic_ = true;
      break;
    case kCDAudioModePlayAndRecord:
      audioSessionCategory_ = AVAudioSessionCategoryPlayAndRecord;
      willPlayBackgroundMusic_ = true;
      break;
    // Takes kCDAudioModeEffectsPlusMusicIfNoOtherAudio and unknown values. The choice depends on
    // what is playing at this moment, so a later setMode with the same mode can turn out
    // differently.
    default:
      if (isOtherAudioPlaying()) {
        audioSessionCategory_ = AVAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
      } else {
        audioSessionCategory_ = AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
      }
      break;
  }
  audioSessionSetCategory(audioSessionCategory_);
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
  return AudioSession::sharedInstance().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
  if (!AudioSession::sharedInstance().setActive(active)) return false;
  // Changed only on success, so the flag keeps the last state the session accepted.
  audioSessionActive_ = active;
  return true;
}

bool CDAudioManager::isOtherAudioPlaying() const { return AudioSession::sharedInstance().isOtherAudioPlaying(); }

bool CDAudioManager::isDeviceMuted() const { return AudioSession::sharedInstance().audioRoute().empty(); }

const std::shared_ptr<CDLongAudioSource>& CDAudioManager::audioSourceForChannel(int channel) const {
  // The method returns a reference, so a bad channel needs a null pointer that outlives the call.
  // It is never freed and so stays valid during exit.
  static const auto* none = new std::shared_ptr<CDLongAudioSource>();
  if (channel < 0 || channel >= static_cast<int>(audioSourceChannels_.size())) return *none;
  return audioSourceChannels_[static_cast<std::size_t>(channel)];
}

const std::shared_ptr<CDLongAudioSource>& CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
  const std::shared_ptr<CDLongAudioSource>& source = audioSourceForChannel(channel);
  if (source) source->load(filePath);
  return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { backgroundMusic_->load(filePath); }

// The file is loaded and its loop count set, -1 for looping and 0 for a single pass, even when the
// mode or mute keeps it from starting.
void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
  backgroundMusic_->load(filePath);
  backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
  if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void CDAudioManager::stopBackgroundMusic() { backgroundMusic_->stop(); }

void CDAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void CDAudioManager::resumeBackgroundMusic() {
  // Only paused music is resumed; music that was stopped or never started is left alone.
  if (willPlayBackgroundMusic_ && !mute_ && backgroundMusic_->paused()) backgroundMusic_->resume();
}

void CDAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

bool CDAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_->isPlaying(); }

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
  backgroundMusicCompletionListener_ = std::move(listener);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
  if (backgroundMusicCompletionListener_) backgroundMusicCompletionListener_();
}

void CDAudioManager::setMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  soundEngine_->setMute(mute);
  for (const auto& channel : audioSourceChannels_) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  soundEngine_->setEnabled(enabled);
  for (const auto& channel : audioSourceChannels_) channel->setEnabled(enabled);
}

void CDAudioManager::setResignBehavior(int behavior, bool autoHandle) {
  // Observers are added once however often this is called. A later call with autoHandle false
  // changes the behaviour but leaves them registered.
  if (autoHandle && !isObservingAppEvents_) {
    DefaultNotificationCenter& center = DefaultNotificationCenter::defaultCenter();
    center.addObserver(this, kWillResignActive, [this] { applicationWillResignActive(); });
    center.addObserver(this, kDidBecomeActive, [this] { applicationDidBecomeActive(); });
    center.addObserver(this, kWillTerminate, [this] { applicationWillTerminate(); });
    isObservingAppEvents_ = true;
  }
  resignBehavior_ = behavior;
}

void CDAudioManager::applicationWillResignActive() {
  resigned_ = true;
  audioSessionSetCategory(AVAudioSessionCategoryAmbient);
  if (resignBehavior_ == kCDResignStop) {
    for (const auto& channel : audioSourceChannels_) channel->stop();
  } else if (resignBehavior_ == kCDResignPauseAndResume) {
    for (const auto& channel : audioSourceChannels_) {
      // Noted before stop, after which isPlaying could no longer tell which channels to bring
      // back.
      channel->setSystemPaused(channel->isPlaying());
      channel->stop();
    }
  }
}

void CDAudioManager::applicationDidBecomeActive() {
  // An activation without an earlier resign is ignored, so the mode is not applied again for
  // nothing.
  if (!resigned_) return;
  resigned_ = false;
  // Replaces the ambient category set on resigning, and decides afresh whether music may play,
  // which the test below relies on.
  setMode(mode_);
  if (resignBehavior_ == kCDResignPauseAndResume && willPlayBackgroundMusic_) {
    for (const auto& channel : audioSourceChannels_) {
      if (!channel->systemPaused()) continue;
      channel->resume();
      channel->setSystemPaused(false);
    }
  }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

// Ends any pending retries first, so that none reactivates the session during the interruption,
// then leaves no AL context current. A repeated notice does nothing.
void CDAudioManager::audioSessionInterrupted() {
  if (interrupted_) return;
  interrupted_ = true;
  retryActivation(false);
  audioSessionSetActive(false);
  if (alcGetCurrentContext()) {
    alcMakeContextCurrent(nullptr);
    alcGetError(nullptr);
  }
}

// Undoes audioSessionInterrupted. The context is made current again only after the session is
// active, or once the retries are used up.
void CDAudioManager::audioSessionResumed() {
  if (!interrupted_) return;
  interrupted_ = false;
  if (audioSessionSetActive(true)) {
    restoreContext();
    return;
  }
  // The platform may refuse for a moment after an interruption; try again
  // later on the main loop rather than holding it up.
  activationRetriesLeft_ = kActivationRetries;
  nextActivationAt_ = RunLoop::main().now() + kActivationRetryInterval;
  retryActivation(true);
}

void CDAudioManager::audioFrame() {
  // Runs on frames while a retry is pending, and does nothing until the next one is due.
  if (!retrying_ || RunLoop::main().now() < nextActivationAt_) return;
  --activationRetriesLeft_;
  // Activation is tried before the count is looked at, so the last retry is a real one. If it
  // fails too, the context is restored all the same.
  if (audioSessionSetActive(true) || activationRetriesLeft_ <= 0) {
    retryActivation(false);
    restoreContext();
    return;
  }
  // Counts from the due time, not from now, so late frames do not stretch the schedule: a resume
  // at 20.0 retries at 20.5, 21.0 and so on up to 25.0.
  nextActivationAt_ += kActivationRetryInterval;
}

void CDAudioManager::retryActivation(bool on) {
  // Keeps the manager from being added to or removed from the frame pump twice.
  if (on == retrying_) return;
  retrying_ = on;
  if (on)
    AudioFramePump::add(this);
  else
    AudioFramePump::remove(this);
}

void CDAudioManager::restoreContext() {
  // Leaves a current context alone, and does nothing when the engine is gone or has no context to
  // offer.
  if (alcGetCurrentContext() || !soundEngine_ || !soundEngine_->openALContext()) return;
  alcMakeContextCurrent(soundEngine_->openALContext());
  alcGetError(nullptr);
}

void CDAudioManager::badAlContextHandler() {
  // A bad context reported during an interruption, with none current, is taken as a sign to resume
  // without waiting for the session's own notice.
  if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace CocosDenshion
