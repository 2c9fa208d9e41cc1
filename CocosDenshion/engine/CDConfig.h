#pragma once

namespace CocosDenshion {

// What the audio stack says once (cocos2dx/base/ccSaidOnce.h), until the
// facade ends it, is kept under this prefix.
constexpr char kCDAudioSaid[] = "audio\n";

// Effect results that are not source names.
constexpr unsigned int CD_NOT_PLAYED = 0xFEEDBAB;
constexpr unsigned int CD_NO_FREE_SOURCE = 0xFEEDFAC;

constexpr int CD_SOURCE_LIMIT = 32;
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;
// Past this many sound ids the table refuses to grow; it is far beyond what
// a game loads and bounds what a runaway caller can make the engine allocate.
constexpr int CD_BUFFERS_MAX = CD_BUFFERS_INCREMENT * 4096;
constexpr float CD_SAMPLE_RATE_DEFAULT = 44100.0f;

// Buffer record states.
constexpr int CD_BS_EMPTY = 0;
constexpr int CD_BS_LOADED = 1;
constexpr int CD_BS_FAILED = 2;

// OpenAL formats as the buffer records store them.
constexpr int CD_FORMAT_MONO8 = 0x1100;
constexpr int CD_FORMAT_MONO16 = 0x1101;
constexpr int CD_FORMAT_STEREO8 = 0x1102;
constexpr int CD_FORMAT_STEREO16 = 0x1103;

// Audio modes of the audio manager.
constexpr int kCDAudioModeEffectsOnly = 0;
constexpr int kCDAudioModeEffectsPlusMusic = 1;
constexpr int kCDAudioModeEffectsPlusMusicIfNoOtherAudio = 2;
constexpr int kCDAudioModeMediaPlayback = 3;
constexpr int kCDAudioModePlayAndRecord = 4;

// What the audio manager does when the application resigns active.
constexpr int kCDResignDoNothing = 0;
constexpr int kCDResignPauseAndResume = 1;
constexpr int kCDResignStop = 2;

// Audio manager creation states.
constexpr int kCDManagerUninitialised = 0;
constexpr int kCDManagerInitialising = 1;
constexpr int kCDManagerInitialised = 2;

// Interpolation curves of the property modifiers.
constexpr int kCDInterpolationLinear = 0;
constexpr int kCDInterpolationSmooth = 1;
constexpr int kCDInterpolationExponential = 2;

// Notification names on the default notification centre.
constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

}  // namespace CocosDenshion
