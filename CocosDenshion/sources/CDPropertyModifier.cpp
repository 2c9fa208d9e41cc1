/*
 * Turns a caller's progress into a property value and writes it to an audio object. The modifier
 * asks its interpolator for a value and hands it to a virtual setter, which each subclass directs
 * at volume, gain, pan, pitch or master gain. The modifier keeps its own start and end values
 * beside the interpolator's, so the setters must update both.
 */
#include "CocosDenshion/sources/CDPropertyModifier.h"

#include <cmath>

#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/manager/CDLongAudioSource.h"
#include "CocosDenshion/sources/CDSoundSource.h"

namespace CocosDenshion {

float CDFloatInterpolator::interpolate(float t) const {
  // Written as a negation so that NaN, for which every comparison is false, also ends here.
  if (!(t < 1.0f)) return end_;
  switch (interpolationType_) {
    case kCDInterpolationLinear:
      return start_ + (end_ - start_) * t;
    case kCDInterpolationSmooth: {
      // The curve is s * s * (3 - 2s), flat at both ends: progress 0.25 gives 0.0625 * 2.5 =
      // 0.15625 of the way, and 0.5 gives exactly half.
      double s = static_cast<double>(t);
      return static_cast<float>(start_ + (static_cast<double>(end_) - start_) * s * s * (3.0 - 2.0 * s));
    }
    case kCDInterpolationExponential:
      if (end_ > start_) {
        // Without this case the formula below would give 2^-10 - 0.001, about -0.00002, and so
        // begin slightly under the start value.
        if (t == 0.0f) return start_;
        return start_ + (end_ - start_) * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
      }
      // Falling values move fast first: at 0.5 the factor is 1 - 2^-5 = 0.96875, so a fade from 1
      // to 0 already stands at about 0.031.
      return start_ + (end_ - start_) * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
      return 0.0f;
  }
}

CDPropertyModifier::CDPropertyModifier(std::shared_ptr<void> target, int interpolationType, float startValue,
                                       float endValue)
    : target_(std::move(target)),
      interpolator_(interpolationType, startValue, endValue),
      startValue_(startValue),
      endValue_(endValue) {}

void CDPropertyModifier::modify(float progress) {
  if (progress < 1.0f) {
    setTargetProperty(interpolator_.interpolate(progress));
    return;
  }
  // The end value is written before the stop, so the target halts with its final setting in place.
  setTargetProperty(endValue_);
  if (stopTargetWhenComplete_) stopTarget();
}

void CDPropertyModifier::setStartValue(float value) {
  startValue_ = value;
  interpolator_.setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
  endValue_ = value;
  interpolator_.setEnd(value);
}

CDLongAudioSourceFader::CDLongAudioSourceFader(std::shared_ptr<CDLongAudioSource> target, int interpolationType,
                                               float startValue, float endValue)
    : CDPropertyModifier(target, interpolationType, startValue, endValue), source_(target.get()) {}

void CDLongAudioSourceFader::setTargetProperty(float value) {
  if (source_) source_->setVolume(value);
}

float CDLongAudioSourceFader::getTargetProperty() const { return source_ ? source_->volume() : 0.0f; }

void CDLongAudioSourceFader::stopTarget() {
  if (source_) source_->pause();
}

CDSoundSourceFader::CDSoundSourceFader(std::shared_ptr<CDSoundSource> target, int interpolationType, float startValue,
                                       float endValue)
    : CDPropertyModifier(target, interpolationType, startValue, endValue), source_(target.get()) {}

void CDSoundSourceFader::setTargetProperty(float value) {
  if (source_) source_->setGain(value);
}

float CDSoundSourceFader::getTargetProperty() const { return source_ ? source_->gain() : 0.0f; }

void CDSoundSourceFader::stopTarget() {
  if (source_) source_->stop();
}

void CDSoundSourcePanner::setTargetProperty(float value) {
  if (source_) source_->setPan(value);
}

float CDSoundSourcePanner::getTargetProperty() const { return source_ ? source_->pan() : 0.0f; }

void CDSoundSourcePitchBender::setTargetProperty(float value) {
  if (source_) source_->setPitch(value);
}

float CDSoundSourcePitchBender::getTargetProperty() const { return source_ ? source_->pitch() : 0.0f; }

CDSoundEngineFader::CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startValue,
                                       float endValue)
    : CDPropertyModifier(target, interpolationType, startValue, endValue), engine_(target.get()) {}

void CDSoundEngineFader::setTargetProperty(float value) {
  if (engine_) engine_->setMasterGain(value);
}

float CDSoundEngineFader::getTargetProperty() const { return engine_ ? engine_->masterGain() : 0.0f; }

void CDSoundEngineFader::stopTarget() {
  if (engine_) engine_->stopAllSounds();
}

}  // namespace CocosDenshion
