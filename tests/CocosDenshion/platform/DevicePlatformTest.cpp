#include <gtest/gtest.h>

#include <vector>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace CocosDenshion::testing {
namespace {

TEST(OpenALDevice, NullBackEndFromTheHostSettingPlaysWithoutASoundCard) {
  cocos2d::HostSettings::shared().set("audio.device", "null");
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::Null);
  auto engine = std::make_shared<CDSoundEngine>();
  // The setting has done its work once the engine is built. Removing it before the assertion keeps
  // a failure here from leaving it to later tests.
  cocos2d::HostSettings::shared().remove("audio.device");
  ASSERT_TRUE(engine->functioning());
  EXPECT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
  short samples[441] = {1000};
  ASSERT_TRUE(engine->loadBufferFromData(0, samples, CD_FORMAT_MONO16, sizeof samples, kRate));
  // A result below CD_NOT_PLAYED means that a source was found and started.
  EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  float out[2];
  EXPECT_FALSE(engine->device()->render(out, 1)) << "only a loopback device renders by hand";
}

// An explicit setKind outranks the setting, and clearKind hands the choice back to it. A name that
// is not recognised, such as "speakers", gives System, just as having no setting does.
TEST(OpenALDevice, KindComesFromSetKindThenTheSettingThenSystem) {
  cocos2d::HostSettings::shared().set("audio.device", "loopback");
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::Loopback);
  OpenALDevice::setKind(OpenALDevice::Kind::System);
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::System);
  OpenALDevice::clearKind();
  cocos2d::HostSettings::shared().set("audio.device", "speakers");
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::System);
  cocos2d::HostSettings::shared().remove("audio.device");
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::System);
}

// current() finds the open device without keeping it open: once the one holder lets go, it answers
// null.
TEST(OpenALDevice, DeviceStaysOpenWhileAnythingHoldsIt) {
  OpenALDevice::setKind(OpenALDevice::Kind::Loopback);
  auto device = OpenALDevice::open(22050);
  ASSERT_TRUE(device);
  EXPECT_EQ(OpenALDevice::current(), device);
  EXPECT_EQ(device->rate(), 22050);
  ALCcontext* context = device->createContext();
  ASSERT_NE(context, nullptr);
  ALCint frequency = 0;
  alcGetIntegerv(device->device(), ALC_FREQUENCY, 1, &frequency);
  EXPECT_EQ(frequency, 22050);
  // OpenAL wants a device's contexts destroyed before the device is closed, so this comes before
  // the reset.
  alcDestroyContext(context);
  device.reset();
  EXPECT_EQ(OpenALDevice::current(), nullptr);
  OpenALDevice::clearKind();
}

// Where the run loop keeps its virtual clock (a headless run) a null device
// is a loopback device that the loop mixes up to its clock before each
// refresh, so a sound of 0.5 s played at refresh 0 ends as refresh 30 (0.5 s)
// begins; a window's null device mixes on its own thread, and a loopback
// device only when a test renders it.
TEST(OpenALDevice, AHeadlessRunMixesItsNullDeviceOnItsOwnClock) {
  // The first two fields are what is asked for: the kind and whether the run loop is paced. The
  // last two are what open() must give: whether the loop's clock drives the device, and the kind
  // that really mixes.
  struct Case {
    OpenALDevice::Kind kind;
    bool paced;
    bool clocked;
    OpenALDevice::Kind mixes;
  };
  using Kind = OpenALDevice::Kind;
  for (const Case& c : {Case{Kind::Null, false, true, Kind::Loopback}, Case{Kind::Null, true, false, Kind::Null},
                        Case{Kind::Loopback, false, false, Kind::Loopback}}) {
    cocos2d::RunLoop::main().reset();
    cocos2d::RunLoop::main().setPaced(c.paced);
    OpenALDevice::setKind(c.kind);
    auto device = OpenALDevice::open(kRate);
    // Pacing and kind matter while the device is being opened. They are put back straight away,
    // and the device must keep what it was opened with.
    cocos2d::RunLoop::main().setPaced(false);
    OpenALDevice::clearKind();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->isClocked(), c.clocked) << int(c.kind) << c.paced;
    EXPECT_EQ(device->deviceKind(), c.mixes) << int(c.kind) << c.paced;
    float out[2];
    // Rendering by hand is refused for the first two cases. The third, a plain loopback device,
    // would accept it, so it is left out.
    if (c.clocked || c.mixes != Kind::Loopback) EXPECT_FALSE(device->render(out, 1)) << "only a test's loopback";
    // From here on just the first case runs, the one device that the loop mixes.
    if (!c.clocked) continue;

    ALCcontext* context = device->createContext();
    ASSERT_NE(context, nullptr);
    {
      // OpenAL calls act on the current context. The inner block ends this scope before the
      // context is destroyed below, so it is no longer in use by then.
      ScopedThreadContext scope(context);
      // Half of kRate samples in mono, played at kRate, last exactly 0.5 s.
      std::vector<short> samples(kRate / 2, 1000);
      ALuint buffer = 0, source = 0;
      alGenBuffers(1, &buffer);
      alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(short)), kRate);
      alGenSources(1, &source);
      alSourcei(source, AL_BUFFER, ALint(buffer));
      alSourcePlay(source);
      const auto state = [source] {
        ALint value = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
      };
      // The 30th refresh begins at 29/60 s, or 0.483 s, so the sound has a little left to play.
      // The 31st begins at 30/60 s, which is its full length.
      cocos2d::RunLoop::main().runFrames(30);
      EXPECT_EQ(state(), AL_PLAYING) << "after 30 refreshes";
      cocos2d::RunLoop::main().runFrames(1);
      EXPECT_EQ(state(), AL_STOPPED) << "as the 31st begins";
      // The source goes first, since OpenAL refuses to delete a buffer that is still attached to a
      // source.
      alDeleteSources(1, &source);
      alDeleteBuffers(1, &buffer);
    }
    alcDestroyContext(context);
  }
  cocos2d::RunLoop::main().reset();
}

TEST(DefaultNotificationCenter, ObserversByNameAndOwnerAndRemovalDuringAPost) {
  DefaultNotificationCenter& center = DefaultNotificationCenter::defaultCenter();
  int first = 0, second = 0, other = 0;
  // Just the addresses of these two are used, as the keys by which observers are added and
  // removed.
  int ownerA = 0, ownerB = 0;
  center.addObserver(&ownerA, "n", [&] {
    ++first;
    center.removeObserver(&ownerB);
  });
  center.addObserver(&ownerB, "n", [&] { ++second; });
  center.addObserver(&ownerB, "m", [&] { ++other; });
  // The first observer removes ownerB in the middle of this post. The second must then be skipped
  // in the same pass, although it was registered when the post began.
  center.postNotification("n");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "removed by the first observer before its turn";
  // Removal goes by owner across all names, so ownerB's observer of "m" has gone too.
  center.postNotification("m");
  EXPECT_EQ(other, 0);
  center.removeObserver(&ownerA);
  center.postNotification("n");
  EXPECT_EQ(first, 1);
}

TEST(AudioSession, SettingsAnswerWhatThePlatformWould) {
  AudioSession& session = AudioSession::sharedInstance();
  session.reset();
  cocos2d::HostSettings::shared().set("audio.otherAudioPlaying", "true");
  // An empty route is an answer in its own right and differs from having no setting, which gives
  // "Speaker" further down.
  cocos2d::HostSettings::shared().set("audio.route", "");
  EXPECT_TRUE(session.isOtherAudioPlaying());
  EXPECT_EQ(session.audioRoute(), "");
  // Values set on the session take precedence over the host settings, which still say otherwise
  // here.
  session.setOtherAudioPlaying(false);
  session.setAudioRoute("Headphones");
  EXPECT_FALSE(session.isOtherAudioPlaying());
  EXPECT_EQ(session.audioRoute(), "Headphones");
  // The settings must go as well as the session's own values, or the route below would not be the
  // default.
  cocos2d::HostSettings::shared().remove("audio.otherAudioPlaying");
  cocos2d::HostSettings::shared().remove("audio.route");
  session.reset();
  EXPECT_EQ(session.audioRoute(), "Speaker");

  session.setCategoryFails(true);
  EXPECT_FALSE(session.setCategory(AVAudioSessionCategoryPlayback));
  session.setCategoryFails(false);
  // One failure is stored up: the first activation uses it and the second succeeds. Both count as
  // attempts.
  session.failActivations(1);
  EXPECT_FALSE(session.setActive(true));
  EXPECT_TRUE(session.setActive(true));
  EXPECT_EQ(session.activationAttempts(), 2);
  session.reset();
}

// In this process no manager was made before, so the state starts at 0.
TEST(AudioManagerCreation, AsynchronousCreationIsJoinedByTheFirstRequest) {
  OpenALDevice::setKind(OpenALDevice::Kind::Loopback);
  ASSERT_EQ(CDAudioManager::sharedManagerState(), kCDManagerUninitialised);
  int posted = 0;
  // The counter's address doubles as the owner key, so the observer can be removed at the end
  // without any other object.
  DefaultNotificationCenter::defaultCenter().addObserver(&posted, kCDN_AudioManagerInitialised,
                                                         [&posted] { ++posted; });
  CDAudioManager::initAsynchronously(kCDAudioModeMediaPlayback);
  // Creation may still be running or may already be done, so the test can rule out no more than
  // the starting state.
  EXPECT_NE(CDAudioManager::sharedManagerState(), kCDManagerUninitialised);
  CDAudioManager::initAsynchronously(kCDAudioModeEffectsOnly);
  // This joins the creation already under way instead of starting another, so the state is final
  // when it returns.
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  EXPECT_EQ(manager->mode(), kCDAudioModeMediaPlayback) << "the second request came too late";
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(manager->soundEngine()->functioning());
  CDAudioManager::end();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  // Ending the manager removes the object but does not take the state back to uninitialised.
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  DefaultNotificationCenter::defaultCenter().removeObserver(&posted);
  OpenALDevice::clearKind();
}

}  // namespace
}  // namespace CocosDenshion::testing
