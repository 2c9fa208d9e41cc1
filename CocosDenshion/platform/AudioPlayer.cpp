/*
 * Streams one sound file through a small ring of OpenAL buffers, or just counts time when no
 * source could be had. Decoding moves blocks from the file into free buffers and onto the source's
 * queue; the per-refresh pump takes played buffers back and refills them. The source_ id decides
 * between the two ways of working: zero means the run loop's clock drives the position. Seeking,
 * stopping and finishing all empty the queue and reposition the file, so decodeFrame_ is the next
 * frame to decode, not the one being heard.
 */
#include "CocosDenshion/platform/AudioPlayer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "CocosDenshion/engine/AudioFileReaders.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/script/ccMistakes.h"

using cocos2d::CCLog;
using cocos2d::RunLoop;

namespace CocosDenshion {

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path) {
  // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading.
  SF_INFO info{};
  if (!soundFileMayBeOpened(path)) return nullptr;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // A missing file was said by the call that named it.
  if (!file) {
    if (access(path.c_str(), F_OK) == 0 && cocos2d::ccFirstTimeSaid(kCDAudioSaid + ("music\n" + path)))
      CCLog("audio: cannot play music %s: %s", cocos2d::ccQuoted(path).c_str(), sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("audio: cannot play music %s: %d channels at %d Hz",
                                                     cocos2d::ccQuoted(path).c_str(), info.channels, info.samplerate));
    sf_close(file);
    return nullptr;
  }
  return std::unique_ptr<AudioPlayer>(new AudioPlayer(file, info));
}

AudioPlayer::AudioPlayer(SNDFILE* file, const SF_INFO& info)
    : file_(file), info_(info), format_(info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16) {
  // Room for one whole block of interleaved samples: 4096 frames of stereo need 8192 shorts.
  scratch_.resize(static_cast<std::size_t>(kFramesPerBuffer) * info_.channels);
  device_ = OpenALDevice::current();
  if (device_) context_ = device_->createContext();
  if (context_) {
    ScopedThreadContext scope(context_);
    alGetError();
    alGenSources(1, &source_);
    alGenBuffers(kBufferCount, buffers_.data());
    if (alGetError() != AL_NO_ERROR) {
      CCLog("audio: the music player got no OpenAL source; it keeps time without sound");
      alDeleteSources(1, &source_);
      // Zero sends later calls down the clock-driven path.
      source_ = 0;
    } else {
      alSourcef(source_, AL_GAIN, volume_);
      freeBuffers_.assign(buffers_.begin(), buffers_.end());
    }
  }
  AudioSession::sharedInstance().addInterruptionListener(this);
}

AudioPlayer::~AudioPlayer() {
  // Leaves the session's and the pump's lists first, since both hold plain pointers to this
  // player.
  AudioSession::sharedInstance().removeInterruptionListener(this);
  watch(false);
  if (context_) {
    {
      ScopedThreadContext scope(context_);
      if (source_) {
        alSourceStop(source_);
        // Detaches the queued buffers; OpenAL refuses to delete a buffer that is still attached to
        // a source.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBufferCount, buffers_.data());
      }
      alGetError();
    }
    alcDestroyContext(context_);
  }
  sf_close(file_);
}

double AudioPlayer::duration() const { return static_cast<double>(info_.frames) / info_.samplerate; }

double AudioPlayer::currentTime() const {
  if (source_ && !queued_.empty()) {
    ScopedThreadContext scope(context_);
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // The sample offset counts from the head of the queue, so it is added to the file frame where
    // the front buffer starts. With a front buffer from frame 8192 and an offset of 1000, the
    // position is frame 9192. The sum is capped at the file's length because a buffer can run on
    // past the loop point.
    std::int64_t frame = queued_.front().startFrame + offset;
    return static_cast<double>(std::min<std::int64_t>(frame, info_.frames)) / info_.samplerate;
  }
  if (!source_) return clockFrame_ / info_.samplerate;
  return static_cast<double>(decodeFrame_) / info_.samplerate;
}

void AudioPlayer::setCurrentTime(double seconds) {
  // Written as a negated test so that NaN becomes 0 along with negative times.
  if (!(seconds > 0)) seconds = 0;
  std::int64_t frame =
      static_cast<std::int64_t>(std::min(seconds * info_.samplerate, static_cast<double>(info_.frames)));
  dropQueue();
  seekToFrame(frame);
  clockFrame_ = static_cast<double>(frame);
  if (playing_ && source_) {
    ScopedThreadContext scope(context_);
    prepareToPlay();
    alSourcePlay(source_);
  }
}

void AudioPlayer::setVolume(float volume) {
  volume_ = volume;
  if (!source_) return;
  ScopedThreadContext scope(context_);
  alSourcef(source_, AL_GAIN, volume);
}

void AudioPlayer::setNumberOfLoops(std::int64_t loops) {
  numberOfLoops_ = loops;
  loopsLeft_ = loops;
  // A file short enough for prepareToPlay to queue whole has met its end with
  // no loop left; with loops now it goes on from its start.
  if (loops != 0) endOfStream_ = false;
}

bool AudioPlayer::prepareToPlay() {
  if (!source_) return true;
  ScopedThreadContext scope(context_);
  while (!freeBuffers_.empty() && !endOfStream_) {
    ALuint buffer = freeBuffers_.back();
    // A buffer that could not be filled stays in the free list for a later attempt.
    if (!queueNext(buffer)) break;
    freeBuffers_.pop_back();
  }
  return true;
}

bool AudioPlayer::play() {
  interrupted_ = false;
  if (source_) {
    prepareToPlay();
    ScopedThreadContext scope(context_);
    alSourcePlay(source_);
  }
  // Restarts the clock's measure here, so time spent paused is not counted as played.
  lastClock_ = RunLoop::main().now();
  playing_ = true;
  watch(true);
  return true;
}

void AudioPlayer::pause() {
  if (source_) {
    ScopedThreadContext scope(context_);
    alSourcePause(source_);
  }
  playing_ = false;
  watch(false);
}

void AudioPlayer::stop() {
  if (source_) {
    // The position must be read before the queue is dropped. Afterwards currentTime() would give
    // decodeFrame_, which runs ahead of what was heard by the blocks still queued.
    std::int64_t frame = static_cast<std::int64_t>(std::llround(currentTime() * info_.samplerate));
    dropQueue();
    seekToFrame(frame);
  }
  playing_ = false;
  watch(false);
}

void AudioPlayer::audioFrame() {
  if (!playing_) return;
  if (source_)
    pump();
  else
    pumpWithoutDevice();
}

void AudioPlayer::pump() {
  bool finished = false;
  {
    ScopedThreadContext scope(context_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
      ALuint buffer = queued_.front().buffer;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      queued_.pop_front();
      if (endOfStream_ || !queueNext(buffer)) freeBuffers_.push_back(buffer);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // The end of the stream alone is not enough: the last blocks decoded must also have been
    // played and taken off the queue.
    if (queued_.empty() && endOfStream_) {
      finished = true;
    } else if (state != AL_PLAYING && state != AL_PAUSED) {
      // The queue ran dry between two pumps; carry on where it stopped.
      alSourcePlay(source_);
    }
    alGetError();
  }
  // Called after the scope above has closed, so the delegate does not run with this player's
  // context still made current by it.
  if (finished) finish();
}

void AudioPlayer::pumpWithoutDevice() {
  double now = RunLoop::main().now();
  clockFrame_ += (now - lastClock_) * info_.samplerate;
  lastClock_ = now;
  double frames = static_cast<double>(info_.frames);
  if (clockFrame_ < frames) return;
  // Whole runs of the file that passed since the last pump; a long stall may
  // cover many of them at once.
  double runs = frames > 0 ? std::floor(clockFrame_ / frames) : 0;
  // A negative loopsLeft_ never ends the playing. For a file of 100 frames with the clock at 250,
  // two runs have passed: with 3 loops left, 1 remains and the clock goes to 50; with 1 left, the
  // player finishes. An empty file finishes at once.
  if (frames <= 0 || (loopsLeft_ >= 0 && runs > static_cast<double>(loopsLeft_))) {
    finish();
    return;
  }
  if (loopsLeft_ > 0) loopsLeft_ -= static_cast<std::int64_t>(runs);
  clockFrame_ -= runs * frames;
}

// Fills one block, going over the loop point inside it so that no gap is heard. A file of 5000
// frames with one loop gives 4096 frames, then 904 from its end plus 3192 from its start, then the
// last 1808, which also sets endOfStream_.
bool AudioPlayer::queueNext(ALuint buffer) {
  std::int64_t start = decodeFrame_;
  sf_count_t got = 0;
  // A file that gives nothing right after going back to its start (unseekable
  // or broken) ends the stream instead of spinning here.
  bool wrapped = false;
  while (got < kFramesPerBuffer) {
    sf_count_t read = sf_readf_short(file_, scratch_.data() + got * info_.channels, kFramesPerBuffer - got);
    if (read > 0) {
      got += read;
      decodeFrame_ += read;
      wrapped = false;
      continue;
    }
    if (wrapped || loopsLeft_ == 0 || decodeFrame_ == 0) {
      endOfStream_ = true;
      break;
    }
    if (loopsLeft_ > 0) --loopsLeft_;
    seekToFrame(0);
    wrapped = true;
  }
  // A short last block is still queued; false for lack of data means that nothing at all was
  // decoded.
  if (got == 0) return false;
  alBufferData(buffer, format_, scratch_.data(), static_cast<ALsizei>(got * info_.channels * sizeof(short)),
               info_.samplerate);
  alSourceQueueBuffers(source_, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  queued_.push_back(QueuedBuffer{buffer, start});
  return true;
}

void AudioPlayer::dropQueue() {
  if (!source_) return;
  ScopedThreadContext scope(context_);
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alGetError();
  queued_.clear();
  freeBuffers_.assign(buffers_.begin(), buffers_.end());
}

void AudioPlayer::seekToFrame(std::int64_t frame) {
  // If the seek fails, asks libsndfile where the file stands, so that decodeFrame_ matches what
  // the next read will return.
  if (sf_seek(file_, frame, SEEK_SET) < 0) frame = sf_seek(file_, 0, SEEK_CUR);
  decodeFrame_ = std::max<std::int64_t>(frame, 0);
  endOfStream_ = false;
}

void AudioPlayer::finish() {
  playing_ = false;
  watch(false);
  dropQueue();
  seekToFrame(0);
  clockFrame_ = 0;
  loopsLeft_ = numberOfLoops_;
  // Comes last, when position and loop count are already reset, so a delegate that calls play()
  // here starts the file from its beginning with its full loops.
  if (delegate_) delegate_->audioPlayerDidFinishPlaying(this, true);
}

void AudioPlayer::watch(bool on) {
  if (on == watched_) return;
  watched_ = on;
  if (on)
    AudioFramePump::add(this);
  else
    AudioFramePump::remove(this);
}

// Only a player that was playing hears about an interruption, as on the platform.
void AudioPlayer::sessionInterruptionBegan() {
  if (!playing_) return;
  // Marked after pausing, so that the end of the interruption can tell this player from those that
  // were silent. A play() in between clears the mark, and the end is then not passed on.
  pause();
  interrupted_ = true;
  if (delegate_) delegate_->audioPlayerBeginInterruption(this);
}

void AudioPlayer::sessionInterruptionEnded() {
  if (!interrupted_) return;
  interrupted_ = false;
  if (delegate_) delegate_->audioPlayerEndInterruption(this);
}

}  // namespace CocosDenshion
