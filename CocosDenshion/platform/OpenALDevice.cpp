#include "CocosDenshion/platform/OpenALDevice.h"

#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"

using cocos2d::CCLog;

namespace CocosDenshion {

namespace {

// Never destroyed: the audio stack may end from a static destructor at exit.
struct DeviceState {
  std::mutex lock;
  std::optional<OpenALDevice::Kind> kind;
  std::weak_ptr<OpenALDevice> current;
};

DeviceState& state() {
  static DeviceState* shared = new DeviceState();
  return *shared;
}

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
  static auto function =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  return function;
}

LPALCRENDERSAMPLESSOFT loopbackRender() {
  static auto function = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  return function;
}

PFNALCSETTHREADCONTEXTPROC setThreadContext() {
  static auto function =
      reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
  return function;
}

PFNALCGETTHREADCONTEXTPROC getThreadContext() {
  static auto function =
      reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
  return function;
}

// ALSA's error handler type; declared here so that nothing links ALSA itself.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Opening the default device without a sound card makes OpenAL Soft and the
// ALSA library it loads print their own reasons to stderr, about ten lines,
// before the one line the engine writes. They stay quiet unless the setting
// "audio.log" asks for them. Both must be told before OpenAL Soft reads its
// configuration, at its first call; an ALSOFT_LOGLEVEL the environment sets
// is kept.
void quietenAudioLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (cocos2d::HostSettings::shared().values().audioLog) return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Never closed: OpenAL Soft opens the same library and calls the handler
    // for as long as the process lives.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(dropAlsaError);
  });
}

}  // namespace

void OpenALDevice::setKind(Kind kind) {
  std::lock_guard<std::mutex> lock(state().lock);
  state().kind = kind;
}

void OpenALDevice::clearKind() {
  std::lock_guard<std::mutex> lock(state().lock);
  state().kind.reset();
}

OpenALDevice::Kind OpenALDevice::kind() {
  {
    std::lock_guard<std::mutex> lock(state().lock);
    if (state().kind) return *state().kind;
  }
  // The settings let only the three names through.
  const std::string& name = cocos2d::HostSettings::shared().values().audioDevice;
  if (name == "null") return Kind::Null;
  if (name == "loopback") return Kind::Loopback;
  return Kind::System;
}

std::shared_ptr<OpenALDevice> OpenALDevice::open(int rate) {
  quietenAudioLibraries();
  Kind wanted = kind();
  const bool clocked = wanted != Kind::Loopback && !cocos2d::RunLoop::main().isPaced();
  const auto openLoopback = [] { return loopbackOpen() ? loopbackOpen()(nullptr) : nullptr; };
  ALCdevice* device = nullptr;
  switch (wanted) {
    case Kind::System:
      device = alcOpenDevice(nullptr);
      // Without a sound card sound stays off, headless or not.
      if (device && clocked) {
        alcCloseDevice(device);
        device = openLoopback();
      }
      break;
    case Kind::Null:
      // OpenAL Soft picks its back ends once per process, at its first call;
      // the null back end must be chosen before that, clocked or not.
      setenv("ALSOFT_DRIVERS", "null", 0);
      device = clocked ? openLoopback() : alcOpenDevice(nullptr);
      break;
    case Kind::Loopback:
      device = openLoopback();
      break;
  }
  if (!device) {
    CCLog("audio: no OpenAL device could be opened; sound is off");
    return nullptr;
  }
  std::shared_ptr<OpenALDevice> opened(new OpenALDevice(device, clocked ? Kind::Loopback : wanted, rate, clocked));
  if (clocked) AudioFramePump::addMixer(opened.get());
  std::lock_guard<std::mutex> lock(state().lock);
  state().current = opened;
  return opened;
}

std::shared_ptr<OpenALDevice> OpenALDevice::current() {
  std::lock_guard<std::mutex> lock(state().lock);
  return state().current.lock();
}

OpenALDevice::OpenALDevice(ALCdevice* device, Kind kind, int rate, bool clocked)
    : device_(device), kind_(kind), rate_(rate), clocked_(clocked) {
  if (clocked_) {
    mixed_.resize(static_cast<std::size_t>(kMixChunk) * 2);
    mixedToRefresh_ = static_cast<std::int64_t>(cocos2d::RunLoop::main().refreshCount());
  }
}

OpenALDevice::~OpenALDevice() {
  if (clocked_) AudioFramePump::removeMixer(this);
  if (!alcCloseDevice(device_)) CCLog("audio: the OpenAL device still had contexts when it closed");
}

ALCcontext* OpenALDevice::createContext() {
  if (kind_ == Kind::Loopback) {
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate_, 0};
    return alcCreateContext(device_, attributes);
  }
  return alcCreateContext(device_, nullptr);
}

bool OpenALDevice::render(float* out, int frames) {
  if (kind_ != Kind::Loopback || clocked_ || !loopbackRender() || frames <= 0) return false;
  mix(out, frames);
  return true;
}

void OpenALDevice::mix(float* out, int frames) { loopbackRender()(device_, out, frames); }

void OpenALDevice::audioFrame() {
  if (!loopbackRender()) return;
  // The sound stands where the run loop's clock does: at refresh n, n / 60 s
  // past the refresh the device opened on. A clock set back (a test's fresh
  // run loop) counts on from where it stands.
  const std::int64_t refresh = static_cast<std::int64_t>(cocos2d::RunLoop::main().refreshCount());
  if (refresh < mixedToRefresh_) mixedToRefresh_ = refresh;
  std::int64_t frames = rate_ * refresh / 60 - rate_ * mixedToRefresh_ / 60;
  mixedToRefresh_ = refresh;
  while (frames > 0) {
    const int chunk = static_cast<int>(std::min<std::int64_t>(frames, kMixChunk));
    mix(mixed_.data(), chunk);
    frames -= chunk;
  }
}

ScopedThreadContext::ScopedThreadContext(ALCcontext* context) {
  previous_ = getThreadContext() ? getThreadContext()() : nullptr;
  if (setThreadContext()) setThreadContext()(context);
}

ScopedThreadContext::~ScopedThreadContext() {
  if (setThreadContext()) setThreadContext()(previous_);
}

}  // namespace CocosDenshion
