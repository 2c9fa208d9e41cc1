#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>

namespace CocosDenshion {

// The one place where the audio engine opens an OpenAL device. Three kinds:
//   System    the default device; absent on a machine without a sound card,
//             and the sound engine is then not functioning
//   Null      OpenAL Soft's null back end: everything works, nothing is heard
//   Loopback  ALC_SOFT_loopback: nothing is mixed until render() is called,
//             so tests hear exactly the frames they ask for
// The kind comes from setKind, else from the host setting "audio.device"
// ("system", "null", "loopback"), else System.
// A device is shared by the sound engine's context and the music players'
// contexts and closes when the last of them lets it go.
class OpenALDevice {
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

  ~OpenALDevice();
  OpenALDevice(const OpenALDevice&) = delete;
  OpenALDevice& operator=(const OpenALDevice&) = delete;

  ALCdevice* device() const { return device_; }
  Kind deviceKind() const { return kind_; }
  int rate() const { return rate_; }

  // A new context on this device (loopback devices need the render format in
  // its attributes); null when OpenAL refuses.
  ALCcontext* createContext();

  // Loopback only: mixes frames stereo frames of 32-bit floats into out
  // (2 * frames values). False on any other kind.
  bool render(float* out, int frames);

 private:
  OpenALDevice(ALCdevice* device, Kind kind, int rate) : device_(device), kind_(kind), rate_(rate) {}

  ALCdevice* device_;
  Kind kind_;
  int rate_;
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
