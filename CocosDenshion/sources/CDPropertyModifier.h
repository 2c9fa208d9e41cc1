#pragma once

#include <memory>

#include "CocosDenshion/engine/CDConfig.h"

namespace CocosDenshion {

class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

// A value from start to end along a curve, for a progress from 0 to 1.
class CDFloatInterpolator {
 public:
  CDFloatInterpolator(int interpolationType, float startValue, float endValue)
      : interpolationType_(interpolationType), start_(startValue), end_(endValue) {}

  // Progress not below 1 (and NaN) gives the end value; an unknown curve gives 0.
  float interpolate(float t) const;

  int interpolationType() const { return interpolationType_; }
  void setInterpolationType(int type) { interpolationType_ = type; }
  float start() const { return start_; }
  void setStart(float value) { start_ = value; }
  float end() const { return end_; }
  void setEnd(float value) { end_ = value; }

 private:
  int interpolationType_;
  float start_;
  float end_;
};

// Moves one property of its target from a start to an end value as the
// caller's progress goes from 0 to 1; it keeps no clock of its own. The base
// class has no property: it sets nothing and reads 0.
class CDPropertyModifier {
 public:
  CDPropertyModifier(std::shared_ptr<void> target, int interpolationType, float startValue, float endValue);
  virtual ~CDPropertyModifier() = default;

  // Below 1: the interpolated value; from 1 on: the end value, and the target
  // stops when stopTargetWhenComplete is set.
  void modify(float progress);

  float startValue() const { return startValue_; }
  void setStartValue(float value);
  float endValue() const { return endValue_; }
  void setEndValue(float value);
  int interpolationType() const { return interpolator_.interpolationType(); }
  void setInterpolationType(int type) { interpolator_.setInterpolationType(type); }
  bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
  void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }

 protected:
  virtual void setTargetProperty(float) {}
  virtual float getTargetProperty() const { return 0.0f; }
  virtual void stopTarget() {}

 private:
  std::shared_ptr<void> target_;
  CDFloatInterpolator interpolator_;
  float startValue_;
  float endValue_;
  bool stopTargetWhenComplete_ = false;
};

// The volume of a long-audio channel; stopping pauses it.
class CDLongAudioSourceFader : public CDPropertyModifier {
 public:
  CDLongAudioSourceFader(std::shared_ptr<CDLongAudioSource> target, int interpolationType, float startValue,
                         float endValue);

 protected:
  void setTargetProperty(float value) override;
  float getTargetProperty() const override;
  void stopTarget() override;

 private:
  CDLongAudioSource* source_;
};

// The gain, pan or pitch of a sound source; stopping stops it.
class CDSoundSourceFader : public CDPropertyModifier {
 public:
  CDSoundSourceFader(std::shared_ptr<CDSoundSource> target, int interpolationType, float startValue, float endValue);

 protected:
  void setTargetProperty(float value) override;
  float getTargetProperty() const override;
  void stopTarget() override;
  CDSoundSource* source_;
};

class CDSoundSourcePanner : public CDSoundSourceFader {
 public:
  using CDSoundSourceFader::CDSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
  float getTargetProperty() const override;
};

class CDSoundSourcePitchBender : public CDSoundSourceFader {
 public:
  using CDSoundSourceFader::CDSoundSourceFader;

 protected:
  void setTargetProperty(float value) override;
  float getTargetProperty() const override;
};

// The engine's master gain; stopping stops every sound.
class CDSoundEngineFader : public CDPropertyModifier {
 public:
  CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startValue, float endValue);

 protected:
  void setTargetProperty(float value) override;
  float getTargetProperty() const override;
  void stopTarget() override;

 private:
  CDSoundEngine* engine_;
};

}  // namespace CocosDenshion
