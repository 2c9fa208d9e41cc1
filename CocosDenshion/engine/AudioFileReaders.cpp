/*
 * Turns an audio file into one block of PCM bytes with the OpenAL format and frequency to upload
 * it with. The file name picks one of two readers: the first copies wave data as stored, the
 * second decodes to 16-bit samples. Both open the file through openForReading, check the header,
 * bound the size and then read. The format is set only after the data has been read, so a result
 * returned early fails ok().
 */
#include "CocosDenshion/engine/AudioFileReaders.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "CocosDenshion/engine/CDConfig.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"

using cocos2d::CCLog;

namespace CocosDenshion {

namespace {

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

// A file that cannot be opened is tried again at every play, and said once;
// a missing one was said by the call that named it, and is not called corrupt.
SoundFile openForReading(const std::string& path, SF_INFO& info, const char* reader) {
  // libsndfile wants the format field zeroed before it opens a file for reading.
  info = SF_INFO{};
  if (!soundFileMayBeOpened(path)) return nullptr;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // The key holds the reader as well as the path, so a file refused by both readers gets a line
  // from each. No handle exists after a failed open, hence the null argument of sf_strerror.
  if (!file && access(path.c_str(), F_OK) == 0 && cocos2d::ccFirstTimeSaid(kCDAudioSaid + (reader + ("\n" + path))))
    CCLog("audio: the %s cannot decode %s: %s", reader, cocos2d::ccQuoted(path).c_str(), sf_strerror(nullptr));
  return SoundFile(file);
}

// Gives the lower-case text after the last dot of the file name: "fx/Boom.WAV" gives "wav", while
// "fx.v2/boom" gives an empty string because its dot lies before the last slash.
std::string extensionOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  // The unsigned char cast matters for bytes above 127: as negative values they would be outside
  // what tolower accepts.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Guards the int size field of a buffer record: larger data is refused before
// anything is allocated for it.
bool fitsSizeField(std::int64_t frames, int bytesPerFrame, const std::string& path) {
  // Dividing the limit avoids the overflow a product could have. At 4 bytes per frame up to
  // 536870911 frames pass. bytesPerFrame must not be 0, which both readers make sure of first.
  if (frames >= 0 && frames <= INT_MAX / bytesPerFrame) return true;
  cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: %s decodes to more than %d bytes; refused",
                                                   cocos2d::ccQuoted(path).c_str(), INT_MAX));
  return false;
}

}  // namespace

bool soundFileMayBeOpened(const std::string& path) {
  std::error_code absent;
  // The error_code overload does not throw; a path whose status cannot be read counts as absent
  // and passes.
  if (cocos2d::ccIsRegularFile(path) || !std::filesystem::exists(path, absent)) return true;
  if (cocos2d::ccFirstTimeSaid(kCDAudioSaid + ("not a regular file\n" + path)))
    CCLog("audio: %s is not a regular file", cocos2d::ccQuoted(path).c_str());
  return false;
}

DecodedAudio readWaveFile(const std::string& path) {
  DecodedAudio result;
  SF_INFO info;
  SoundFile file = openForReading(path, info, "wave reader");
  if (!file) return result;
  int major = info.format & SF_FORMAT_TYPEMASK;
  int subtype = info.format & SF_FORMAT_SUBMASK;
  int endian = info.format & SF_FORMAT_ENDMASK;
  // 0 marks every other sample type, and the test below refuses it.
  int bytesPerSample = subtype == SF_FORMAT_PCM_U8 ? 1 : subtype == SF_FORMAT_PCM_16 ? 2 : 0;
  // The bytes go out unswapped and undecoded, so big-endian or compressed data has to be turned
  // away here.
  if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || bytesPerSample == 0 || endian == SF_ENDIAN_BIG ||
      info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: %s is not 8- or 16-bit PCM wave data of 1 or 2 channels",
                                                     cocos2d::ccQuoted(path).c_str()));
    return result;
  }
  int bytesPerFrame = bytesPerSample * info.channels;
  if (!fitsSizeField(info.frames, bytesPerFrame, path)) return result;
  std::size_t bytes = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(bytesPerFrame);
  std::error_code sizeError;
  std::uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
  // The length comes from the header. Comparing it with the file's size keeps a small file with a
  // false header from causing a huge allocation.
  if (sizeError || bytes > fileSize) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: %s claims more wave data than the file holds",
                                                     cocos2d::ccQuoted(path).c_str()));
    return result;
  }
  // The count is a whole number of frames, as sf_read_raw needs; bytes past a short read stay
  // zero.
  result.data.assign(bytes, 0);
  // Raw bytes: 8-bit wave data is unsigned and 16-bit little-endian, as OpenAL takes them.
  sf_count_t read = sf_read_raw(file.get(), result.data.data(), static_cast<sf_count_t>(bytes));
  if (read < 0) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: reading %s failed", cocos2d::ccQuoted(path).c_str()));
    return DecodedAudio{};
  }
  // Relies on the order of the CD_FORMAT constants: stereo adds 2 and 16-bit adds 1, so 16-bit
  // stereo is 0x1100 + 3 = 0x1103.
  result.format = CD_FORMAT_MONO8 + (info.channels == 2 ? 2 : 0) + (bytesPerSample == 2 ? 1 : 0);
  result.frequency = info.samplerate;
  return result;
}

DecodedAudio readConvertedFile(const std::string& path) {
  DecodedAudio result;
  SF_INFO info;
  SoundFile file = openForReading(path, info, "converting reader");
  if (!file) return result;
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: %s has %d channels at %d Hz; 1 or 2 channels are played",
                                                     cocos2d::ccQuoted(path).c_str(), info.channels, info.samplerate));
    return result;
  }
  int bytesPerFrame = 2 * info.channels;
  if (!fitsSizeField(info.frames, bytesPerFrame, path)) return result;
  // Read in blocks rather than trusting the header's length for one
  // allocation: a file that claims more than it holds costs only what it holds.
  constexpr sf_count_t kBlockFrames = 16384;
  std::vector<short> samples;
  std::int64_t total = 0;
  for (;;) {
    std::size_t at = samples.size();
    // Room for a full block is added first and cut back to what was read. 40000 stereo frames
    // arrive as 16384, 16384 and 7232, leaving 80000 samples.
    samples.resize(at + static_cast<std::size_t>(kBlockFrames * info.channels));
    sf_count_t read = sf_readf_short(file.get(), samples.data() + at, kBlockFrames);
    if (read < 0) {
      cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: decoding %s failed", cocos2d::ccQuoted(path).c_str()));
      return DecodedAudio{};
    }
    samples.resize(at + static_cast<std::size_t>(read * info.channels));
    total += read;
    // The header's count was checked before the loop; this checks what was really decoded, should
    // the header have understated it.
    if (!fitsSizeField(total, bytesPerFrame, path)) return DecodedAudio{};
    if (read < kBlockFrames) break;
  }
  // A decoding error can also end the loop with a short read, so only the error state tells it
  // from the normal end.
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: decoding %s failed: %s", cocos2d::ccQuoted(path).c_str(),
                                                     sf_strerror(file.get())));
    return DecodedAudio{};
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
  result.data.assign(bytes, bytes + samples.size() * sizeof(short));
  // A file without frames still gets a format here: ok() is then true with empty data.
  result.format = info.channels == 2 ? CD_FORMAT_STEREO16 : CD_FORMAT_MONO16;
  result.frequency = info.samplerate;
  return result;
}

DecodedAudio decodeAudioFile(const std::string& path) {
  std::string extension = extensionOf(path);
  // The content is not consulted: a "wav" file with compressed samples is refused by the wave
  // reader, not passed on to the other.
  if (extension.empty() || extension == "wav") return readWaveFile(path);
  return readConvertedFile(path);
}

}  // namespace CocosDenshion
