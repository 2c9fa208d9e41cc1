/*
 * Feeds small sound files to decodeAudioFile, and in one case to readWaveFile, and checks the
 * format, rate, byte count and samples that come back. The tests write their files into a scratch
 * folder, most with writeTone and some as raw or patched bytes, so nothing depends on stored
 * fixtures. Where a refusal's message matters, a CapturedStdout is opened before the decoding call
 * and its text is compared afterwards.
 */
#include "CocosDenshion/engine/AudioFileReaders.h"

#include <gtest/gtest.h>

#include <cstring>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"

namespace CocosDenshion::testing {
namespace {

using cocos2d::testing::Bytes;
using cocos2d::testing::ScratchFolder;

// The name is chosen apart from the format because the extension takes part in picking the reader.
struct Written {
  const char* name;
  int format;
  int channels;
};

TEST(AudioFileReaders, WaveReaderTakesOnlyEightAndSixteenBitPcmOfOneOrTwoChannels) {
  ScratchFolder scratch;
  struct Case {
    Written file;
    // 0 marks a file that must be refused: no samples, and a log line naming it.
    int expectedFormat;
  };
  for (auto [file, expectedFormat] : {
           Case{{"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1}, CD_FORMAT_MONO8},
           Case{{"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2}, CD_FORMAT_STEREO16},
           Case{{"NOEXT", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1}, CD_FORMAT_MONO16},
           Case{{"UPPER.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2}, CD_FORMAT_STEREO8},
           Case{{"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1}, 0},
           Case{{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1}, 0},
           Case{{"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1}, 0},
           Case{{"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3}, 0},
           // A wave file by content but not by name goes to the converting reader.
           Case{{"u8.snd", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1}, CD_FORMAT_MONO16},
       }) {
    std::string path = scratch.path(file.name);
    ASSERT_TRUE(writeTone(path, Tone{file.channels, file.format, kRate, 441})) << file.name;
    // One capture per file, so a line logged for an earlier file cannot satisfy this one's check.
    CapturedStdout log;
    DecodedAudio audio = decodeAudioFile(path);
    std::string text = log.text();
    EXPECT_EQ(audio.format, expectedFormat) << file.name;
    if (expectedFormat == 0) {
      EXPECT_TRUE(audio.data.empty()) << file.name;
      EXPECT_NE(text.find(cocos2d::ccQuoted(path)), std::string::npos) << file.name << " is named in the log";
    } else {
      EXPECT_EQ(audio.frequency, kRate) << file.name;
      // Mono 16-bit and stereo 8-bit both take 2 bytes a frame. So u8.snd, widened to 16 bits,
      // gives 882 bytes for its 441 frames, while u8.wav gives 441.
      int bytesPerFrame = (expectedFormat == CD_FORMAT_MONO8 ? 1 : expectedFormat == CD_FORMAT_STEREO16 ? 4 : 2);
      EXPECT_EQ(audio.data.size(), static_cast<std::size_t>(441 * bytesPerFrame)) << file.name;
    }
  }
}

TEST(AudioFileReaders, WaveReaderKeepsEightBitSamplesUnsigned) {
  ScratchFolder scratch;
  std::string path = scratch.path("u8.wav");
  ASSERT_TRUE(writeTone(path, Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, kRate, 100, 0.5}));
  DecodedAudio audio = readWaveFile(path);
  ASSERT_EQ(audio.data.size(), 100u);
  // Unsigned 8-bit sound rests at 128, and half of full scale is 64 steps, so the wave swings
  // between 192 and 64. Sample 50 is the first of the low half of the 100-sample period.
  EXPECT_NEAR(audio.data[0], 128 + 64, 1);
  EXPECT_NEAR(audio.data[50], 128 - 64, 1);
}

TEST(AudioFileReaders, ConvertingReaderDecodesOtherFormatsToSixteenBits) {
  ScratchFolder scratch;
  for (Written file : {Written{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
                       Written{"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1},
                       Written{"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
                       Written{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1}}) {
    std::string path = scratch.path(file.name);
    // A rate other than kRate shows that the file's own rate is reported and the sound is not
    // resampled.
    ASSERT_TRUE(writeTone(path, Tone{file.channels, file.format, 22050, 2205, 0.5})) << file.name;
    DecodedAudio audio = decodeAudioFile(path);
    EXPECT_EQ(audio.format, file.channels == 2 ? CD_FORMAT_STEREO16 : CD_FORMAT_MONO16) << file.name;
    EXPECT_EQ(audio.frequency, 22050) << file.name;
    EXPECT_EQ(audio.data.size(), static_cast<std::size_t>(2205 * 2 * file.channels)) << file.name;
    short first = 0;
    // Reads the first channel of frame 20, at byte 80 for stereo and 40 for mono. That frame lies
    // well inside the high half of the wave, away from the edges that lossy Vorbis smears; the
    // level there is half of 32768, give or take 2000.
    std::memcpy(&first, audio.data.data() + 2 * 20 * file.channels, sizeof first);
    EXPECT_NEAR(first, 16384, 2000) << file.name;
  }
}

TEST(AudioFileReaders, Mp3GoesThroughTheConvertingReaderToSixteenBits) {
  ScratchFolder scratch;
  std::string path = scratch.path("tone.mp3");
  if (!writeTone(path, Tone{2, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kRate, kRate / 2}))
    GTEST_SKIP() << "this libsndfile writes no MP3";
  DecodedAudio audio = decodeAudioFile(path);
  EXPECT_EQ(audio.format, CD_FORMAT_STEREO16);
  EXPECT_EQ(audio.frequency, kRate);
  // The encoder pads the stream a little: about half a second of 4-byte frames.
  EXPECT_NEAR(static_cast<double>(audio.data.size()), kRate / 2 * 4, kRate / 10 * 4);
  // Padding may add frames, but never part of one.
  EXPECT_EQ(audio.data.size() % 4, 0u);
}

TEST(AudioFileReaders, LengthBeyondTheSizeFieldIsRefusedBeforeDecoding) {
  ScratchFolder scratch;
  std::string path = scratch.path("huge.flac");
  ASSERT_TRUE(writeTone(path, Tone{2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, 1000}));
  Bytes bytes = cocos2d::testing::readBytes(path);
  // STREAMINFO's 36-bit sample count: the low nibble of byte 21 and bytes 22-25.
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
  // The high nibble belongs to another field, so it is kept. The count becomes 2^36 - 1 frames,
  // about 256 GiB at 4 bytes each, though only 1000 frames are stored.
  bytes[21] |= 0x0F;
  for (int i = 22; i < 26; ++i) bytes[static_cast<std::size_t>(i)] = 0xFF;
  scratch.write("huge.flac", bytes);
  CapturedStdout log;
  DecodedAudio audio = decodeAudioFile(path);
  EXPECT_FALSE(audio.ok());
  // The wording tells this refusal from an ordinary decoding failure, which would also leave the
  // result not ok.
  EXPECT_NE(log.text().find("decodes to more than"), std::string::npos);
}

TEST(AudioFileReaders, WhatLibsndfileCannotReadIsADecodingFailureWithALogLine) {
  ScratchFolder scratch;
  // The length is given because the text holds zero bytes. The literal is split since the f of
  // ftyp would otherwise be read as another hex digit of \x20.
  Bytes m4a = cocos2d::testing::bytesOf(std::string("\0\0\0\x20"
                                                    "ftypM4A \0\0\0\0",
                                                    16) +
                                        std::string(64, 'x'));
  for (const char* name : {"music.m4a", "effect.caf", "noise.wav", "empty.wav"}) {
    std::string path = scratch.write(name, std::string(name) == "empty.wav" ? Bytes{} : m4a);
    CapturedStdout log;
    DecodedAudio audio = decodeAudioFile(path);
    EXPECT_FALSE(audio.ok()) << name;
    EXPECT_NE(log.text().find(cocos2d::ccQuoted(path)), std::string::npos) << name;
  }
  // A missing file is said by the call that named it, not called corrupt here.
  CapturedStdout log;
  EXPECT_FALSE(decodeAudioFile(scratch.path("absent.wav")).ok());
  EXPECT_EQ(log.text(), "");
}

TEST(AudioFileReaders, WaveHeaderClaimingMoreThanTheFileHoldsCostsNoMoreThanTheFile) {
  ScratchFolder scratch;
  std::string path = scratch.path("liar.wav");
  ASSERT_TRUE(writeTone(path, Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1000}));
  Bytes bytes = cocos2d::testing::readBytes(path);
  // The data chunk's size field: "data" then 4 bytes of little-endian length.
  std::string text(bytes.begin(), bytes.end());
  std::size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  // The header now claims 4294967295 bytes where 2000 are stored.
  for (int i = 0; i < 4; ++i) bytes[data + 4 + static_cast<std::size_t>(i)] = 0xFF;
  scratch.write("liar.wav", bytes);
  DecodedAudio audio = decodeAudioFile(path);
  // Only the size is bounded: an empty result would pass as well as the 2000 real bytes.
  EXPECT_LE(audio.data.size(), bytes.size());
}

}  // namespace
}  // namespace CocosDenshion::testing
