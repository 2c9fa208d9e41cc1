#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/engine/CDProtocols.h"

namespace CocosDenshion {

class CDSoundSource;
class OpenALDevice;

struct CDBufferLoadRequest {
  int soundId;
  std::string filePath;
};

// Short sounds through OpenAL: one device and context, up to 32 sources
// divided into source groups, and the table of effect buffers (sound ids are
// its indices). Playing and the transport run on the main thread; buffers may
// also be loaded by a batch on a thread of its own.
// Made with std::make_shared: sound-source objects keep a weak reference.
class CDSoundEngine : public CDAudioInterruptProtocol, public std::enable_shared_from_this<CDSoundEngine> {
 public:
  // The mixing rate of the next engine made; 44100 until set.
  static void setMixerSampleRate(float rate);
  static float mixerSampleRate();

  CDSoundEngine();
  ~CDSoundEngine() override;
  CDSoundEngine(const CDSoundEngine&) = delete;
  CDSoundEngine& operator=(const CDSoundEngine&) = delete;

  // The source name now playing the sound, or CD_NOT_PLAYED / CD_NO_FREE_SOURCE.
  // Allocates nothing.
  unsigned int playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
  // A source of the group held for the caller until the object is released;
  // null when there is none or the sound cannot be attached.
  std::shared_ptr<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);

  void stopSound(ALuint sourceId);
  void pauseSound(ALuint sourceId);
  void resumeSound(ALuint sourceId);
  void stopAllSounds();
  void pauseAllSounds();
  void resumeAllSounds();
  void stopSourceGroup(int sourceGroupId);

  // Group k takes the next counts[k] sources. The counts together must not
  // exceed sourceTotal(); larger counts are cut to what is left.
  void defineSourceGroups(const int* counts, int total);
  void defineSourceGroups(const std::vector<int>& counts);
  void setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible);
  // The flag is the group's silencing, whatever the name says: true silences
  // the group (its sources stop, plays are refused), false lets it play.
  // Games written for this engine rely on that polarity.
  void setSourceGroupEnabled(int sourceGroupId, bool enabled);
  // Whether the group is silenced.
  bool sourceGroupEnabled(int sourceGroupId) const;

  // The effects volume: the listener gain.
  float masterGain() const;
  void setMasterGain(float gain);
  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  bool functioning() const { return functioning_; }
  ALenum lastErrorCode() const { return lastErrorCode_; }
  bool getGainWorks() const { return getGainWorks_; }
  int sourceTotal() const { return sourceTotal_; }
  int sourceGroupTotal() const { return static_cast<int>(sourceGroups_.size()); }
  ALCcontext* openALContext() const { return context_; }
  const std::shared_ptr<OpenALDevice>& device() const { return device_; }
  // The OpenAL source name of a source index; 0 for an index without a source.
  ALuint sourceIdForIndex(int sourceIndex) const;

  float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
  virtual void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }

  // Effect buffers (CDSoundEngineBuffers.cpp).
  bool loadBuffer(int soundId, const std::string& filePath);
  bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int frequency);
  bool unloadBuffer(int soundId);
  bool validateBufferId(int soundId) const;
  float bufferDurationInSeconds(int soundId) const;
  int bufferSizeInBytes(int soundId) const;
  int bufferFrequencyInHertz(int soundId) const;
  int bufferTotal() const { return bufferTotal_.load(); }
  // Loads the batch in order on a thread of its own, raising the progress by
  // 1/n after each request; at the end progress 1 and "kCDN_AsynchLoadComplete".
  void loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> requests);
  // Returns once every batch started so far has ended.
  void waitForAsynchronousLoads();

 private:
  friend class CDSoundSource;

  struct SourceInfo {
    bool usable = false;
    ALuint sourceId = 0;
    std::atomic<ALuint> attachedBufferId{0};
  };
  struct SourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool silenced = false;
    bool nonInterruptible = false;
    // Source index << 1; the low bit set while a sound-source object holds it.
    std::vector<int> sourceStatuses;
  };
  struct BufferInfo {
    std::atomic<ALuint> bufferId{0};
    std::atomic<int> state{CD_BS_EMPTY};
    std::atomic<int> format{0};
    std::atomic<int> sizeInBytes{0};
    std::atomic<int> frequencyInHertz{0};
  };
  static constexpr int kBufferChunks = CD_BUFFERS_MAX / CD_BUFFERS_INCREMENT;

  void setUpOpenAL();
  void createSources();
  void freeSourceGroups();
  // A source index of the group, or -1.
  int chooseSource(int sourceGroupId);
  void setSourceLocked(int sourceIndex, bool locked);
  bool sourceIsPlaying(ALuint sourceId) const;
  void postBadContextWhenNone();

  // Records live in chunks that never move or go away while the engine
  // lives, so a batch growing the table never frees what playing reads.
  BufferInfo* bufferRecord(int soundId) const;
  bool growBufferTable(int minimumTotal);
  bool unloadBufferLocked(int soundId);
  void attachFreshName(BufferInfo* record);
  void soundSourcePreRelease(CDSoundSource* source);
  bool soundSourceAttachToBuffer(int sourceIndex, int soundId);

  SourceInfo sources_[CD_SOURCE_LIMIT];
  int sourceTotal_ = 0;
  std::vector<SourceGroup> sourceGroups_;
  std::unique_ptr<std::atomic<BufferInfo*>[]> bufferChunks_;
  std::atomic<int> bufferTotal_{0};
  std::shared_ptr<OpenALDevice> device_;
  ALCcontext* context_ = nullptr;
  float preMuteGain_ = 1.0f;
  bool mute_ = false;
  bool enabled_ = true;
  bool functioning_ = false;
  ALenum lastErrorCode_ = AL_NO_ERROR;
  bool getGainWorks_ = false;
  std::atomic<float> asynchLoadProgress_{0.0f};
  mutable std::mutex mutexBufferLoad_;
  std::mutex loadersLock_;
  std::vector<std::thread> loaders_;
};

}  // namespace CocosDenshion
