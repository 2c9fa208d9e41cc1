#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CocosDenshion/platform/AudioFramePump.h"

namespace CocosDenshion {

// The one place where the audio engine opens an OpenAL device. Three kinds:
//   System    the default device; absent on a machine without a sound card,
//             and the sound engine is then not functioning
//   Null      OpenAL Soft's null back end: everything works, nothing is heard
//   Loopback  ALC_SOFT_loopback: nothing is mixed until render() is called,
//             so tests hear exactly the frames they ask for
// The kind comes from setKind, else from the host setting "audio.device"
// ("system", "null", "loopback"), else System.
// While the main run loop keeps its virtual clock (a headless run), a System
// device that opens and a Null device are clocked instead: loopback devices
// that the run loop mixes up to its clock before each refresh, and nobody
// hears. Music and effects then play and end on the run's frames, in every
// run alike, rather than on the wall clock of a mixer thread.
// A device is shared by the sound engine's context and the music players'
// contexts and closes when the last of them lets it go.
class OpenALDevice : public AudioFrameClient {
 public:
  enum class Kind { System, Null, Loopback };

  static void setKind(Kind kind);
  // Forgets setKind: the host setting decides again.
  static void clearKind();
  static Kind kind();

  // Opens a device of the current kind mixing at rate Hz; null (with a log
  // line) when none can be opened.
  static std::shared_ptr<OpenALDevice> open(int rate);
  // The device the latest open made, while anything still holds it.
  static std::shared_ptr<OpenALDevice> current();

  ~OpenALDevice() override;
  OpenALDevice(const OpenALDevice&) = delete;
  OpenALDevice& operator=(const OpenALDevice&) = delete;

  ALCdevice* device() const { return device_; }
  // How it mixes: a clocked device is a Loopback one.
  Kind deviceKind() const { return kind_; }
  // Whether the run loop mixes it.
  bool isClocked() const { return clocked_; }
  int rate() const { return rate_; }

  // A new context on this device (loopback devices need the render format in
  // its attributes); null when OpenAL refuses.
  ALCcontext* createContext();

  // Loopback only: mixes frames stereo frames of 32-bit floats into out
  // (2 * frames values). False on any other kind, and on a clocked device,
  // which only the run loop mixes.
  bool render(float* out, int frames);

  // A clocked device's refresh: the sound up to the run loop's clock, mixed
  // and dropped.
  void audioFrame() override;

 private:
  // Stereo frames mixed at a time by a clocked device.
  static constexpr int kMixChunk = 4096;

  OpenALDevice(ALCdevice* device, Kind kind, int rate, bool clocked);
  void mix(float* out, int frames);

  ALCdevice* device_;
  Kind kind_;
  int rate_;
  bool clocked_;
  // The refresh the sound has been mixed up to. Frames are counted from
  // refreshes (rate * n / 60), so no fraction of one is lost.
  std::int64_t mixedToRefresh_ = 0;
  std::vector<float> mixed_;
};

// Makes a context current for this thread only while it lives, so that the
// music players' calls never disturb the sound engine's process-wide context.
class ScopedThreadContext {
 public:
  explicit ScopedThreadContext(ALCcontext* context);
  ~ScopedThreadContext();
  ScopedThreadContext(const ScopedThreadContext&) = delete;
  ScopedThreadContext& operator=(const ScopedThreadContext&) = delete;

 private:
  ALCcontext* previous_;
};

}  // namespace CocosDenshion
