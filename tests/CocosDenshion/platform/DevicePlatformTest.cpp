#include <gtest/gtest.h>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace CocosDenshion::testing {
namespace {

TEST(OpenALDevice, NullBackEndFromTheHostSettingPlaysWithoutASoundCard) {
  cocos2d::HostSettings::shared().set("audio.device", "null");
  EXPECT_EQ(OpenALDevice::kind(), OpenALDevice::Kind::Null);
  auto engine = std::make_shared<CDSoundEngine>();
  cocos2d::HostSettings::shared().remove("audio.device");
  ASSERT_TRUE(engine->functioning());
  EXPECT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
  short samples[441] = {1000};
  ASSERT_TRUE(engine->loadBufferFromData(0, samples, CD_FORMAT_MONO16, sizeof samples, kRate));
  EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  float out[2];
  EXPECT_FALSE(engine->device()->render(out, 1)) << "only a loopback device renders by hand";
}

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
  alcDestroyContext(context);
  device.reset();
  EXPECT_EQ(OpenALDevice::current(), nullptr);
  OpenALDevice::clearKind();
}

TEST(DefaultNotificationCenter, ObserversByNameAndOwnerAndRemovalDuringAPost) {
  DefaultNotificationCenter& center = DefaultNotificationCenter::defaultCenter();
  int first = 0, second = 0, other = 0;
  int ownerA = 0, ownerB = 0;
  center.addObserver(&ownerA, "n", [&] {
    ++first;
    center.removeObserver(&ownerB);
  });
  center.addObserver(&ownerB, "n", [&] { ++second; });
  center.addObserver(&ownerB, "m", [&] { ++other; });
  center.postNotification("n");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "removed by the first observer before its turn";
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
  cocos2d::HostSettings::shared().set("audio.route", "");
  EXPECT_TRUE(session.isOtherAudioPlaying());
  EXPECT_EQ(session.audioRoute(), "");
  session.setOtherAudioPlaying(false);
  session.setAudioRoute("Headphones");
  EXPECT_FALSE(session.isOtherAudioPlaying());
  EXPECT_EQ(session.audioRoute(), "Headphones");
  cocos2d::HostSettings::shared().remove("audio.otherAudioPlaying");
  cocos2d::HostSettings::shared().remove("audio.route");
  session.reset();
  EXPECT_EQ(session.audioRoute(), "Speaker");

  session.setCategoryFails(true);
  EXPECT_FALSE(session.setCategory(AVAudioSessionCategoryPlayback));
  session.setCategoryFails(false);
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
  DefaultNotificationCenter::defaultCenter().addObserver(&posted, kCDN_AudioManagerInitialised,
                                                         [&posted] { ++posted; });
  CDAudioManager::initAsynchronously(kCDAudioModeMediaPlayback);
  EXPECT_NE(CDAudioManager::sharedManagerState(), kCDManagerUninitialised);
  CDAudioManager::initAsynchronously(kCDAudioModeEffectsOnly);
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  EXPECT_EQ(manager->mode(), kCDAudioModeMediaPlayback) << "the second request came too late";
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(manager->soundEngine()->functioning());
  CDAudioManager::end();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  DefaultNotificationCenter::defaultCenter().removeObserver(&posted);
  OpenALDevice::clearKind();
}

}  // namespace
}  // namespace CocosDenshion::testing
