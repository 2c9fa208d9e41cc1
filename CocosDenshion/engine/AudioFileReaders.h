#pragma once

#include <string>
#include <vector>

namespace CocosDenshion {

// PCM data decoded whole for one OpenAL buffer.
struct DecodedAudio {
  std::vector<unsigned char> data;
  int format = 0;  // CD_FORMAT_*
  int frequency = 0;
  bool ok() const { return format != 0; }
};

// Whether path may be handed to libsndfile, asked before it opens anything:
// what is there but is not a regular file (a FIFO, whose open would wait for
// a writer for good, a folder, a device) is refused with the line every
// reader says, once per file until the audio stack ends. A path with nothing
// there passes, for the opener to say it cannot open it.
bool soundFileMayBeOpened(const std::string& path);

// "wav" files (any case) and files without an extension go to the wave
// reader, all others to the converting reader. A failure is an empty result
// and a log line naming the file.
DecodedAudio decodeAudioFile(const std::string& path);

// Uncompressed little-endian PCM wave data of 8 or 16 bits and 1 or 2
// channels, uploaded as it is stored.
DecodedAudio readWaveFile(const std::string& path);
// Anything libsndfile decodes, converted to signed 16-bit PCM.
DecodedAudio readConvertedFile(const std::string& path);

}  // namespace CocosDenshion
