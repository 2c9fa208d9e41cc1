/*
 * Turns a progress value into an eased one through fixed formulas and keeps no state, so the
 * result depends on the arguments alone. easeProgress picks the curve by number: the simple ones
 * are computed in its switch, the bounce, elastic and custom ones in the helpers above it. Params
 * wraps the optional parameter array so that those helpers can read an entry without checking the
 * length first. Some curves leave the range 0 to 1 on the way.
 */
#include "extensions/armature/utils/CCTweenFunction.h"

#include <cmath>

#include "extensions/armature/utils/CCTweenType.h"

namespace cocostudio {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

float power(float base, int exponent) {
  float result = 1.0f;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// Four parabolas of equal steepness, lifted so that neighbours meet at 1: at x = 1/2.75 the first
// gives 1 and the second 7.5625 * 0.1818 * 0.1818 + 0.75, also 1. Changing one offset alone would
// make the curve jump.
float bounce(float x) {
  const double t = x;
  if (t < 1 / 2.75) return 7.5625f * x * x;
  if (t < 2 / 2.75) {
    const float v = x - 0.54545456f;
    return 7.5625f * v * v + 0.75f;
  }
  if (t < 2.5 / 2.75) {
    const float v = x - 0.8181818f;
    return 7.5625f * v * v + 0.9375f;
  }
  const float v = x - 0.95454544f;
  return 7.5625f * v * v + 0.984375f;
}

struct Params {
  const float* values;
  int count;
  bool given() const { return values != nullptr; }
  float operator[](int index) const { return values != nullptr && index < count ? values[index] : 0.0f; }
};

// A zero period would divide by zero; a fixed period stands in.
float elasticPeriod(const Params& p, float forZero) {
  // Without parameters the period is 0.3 for all three elastic curves. An array whose first entry
  // is 0 or absent takes forZero instead, which is 0.45 for in-out.
  const float period = p.given() ? p[0] : 0.3f;
  return period == 0.0f ? forZero : period;
}

float elasticIn(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  // The quarter-period shift puts the sine at -1 when v is 0, so the curve runs into 1 at the end.
  // At t = 0 the formula could leave a remainder of up to 2^-10, hence the early return.
  const float s = period / 4;
  const float v = t - 1;
  return -std::pow(2.0f, 10 * v) * std::sin((v - s) * kPi * 2 / period);
}

float elasticOut(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  const float s = period / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}

float elasticInOut(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  const float s = period / 4;
  const float v = t * 2 - 1;
  if (v < 0) return -0.5f * std::pow(2.0f, 10 * v) * std::sin((v - s) * kPi * 2 / period);
  return std::pow(2.0f, -10 * v) * std::sin((v - s) * kPi * 2 / period) * 0.5f + 1;
}

float bezier(float t, const Params& p) {
  if (!p.given()) return t;
  const float u = 1 - t;
  // A cubic Bezier over the odd entries, with t itself as the curve parameter. With p[1] = p[3] =
  // 0 and p[5] = p[7] = 1, t = 0.5 gives 0.375 + 0.125 = 0.5.
  return p[1] * u * u * u + 3 * p[3] * t * u * u + 3 * p[5] * t * t * u + p[7] * t * t * t;
}

}  // namespace

float CCTweenFunction::easeProgress(int easingType, float t, const float* params, int paramCount) {
  const Params p{params, paramCount};
  const float u = t * 2;
  switch (easingType) {
    case TWEEN_EASING_CUSTOM:
      return bezier(t, p);
    case TWEEN_LINEAR:
      return t;
    case TWEEN_SINE_IN:
      return 1 - std::cos(t * kHalfPi);
    case TWEEN_SINE_OUT:
      return std::sin(t * kHalfPi);
    case TWEEN_QUAD_IN:
      return t * t;
    case TWEEN_QUAD_OUT:
      return -t * (t - 2);
    case TWEEN_QUAD_IN_OUT:
      return u < 1 ? 0.5f * u * u : -0.5f * ((u - 1) * (u - 3) - 1);
    case TWEEN_CUBIC_IN:
      return power(t, 3);
    case TWEEN_CUBIC_OUT:
      return power(t - 1, 3) + 1;
    case TWEEN_CUBIC_IN_OUT:
      return u < 1 ? 0.5f * power(u, 3) : 0.5f * (power(u - 2, 3) + 2);
    case TWEEN_QUART_IN:
      return power(t, 4);
    case TWEEN_QUART_OUT:
      return -(power(t - 1, 4) - 1);
    case TWEEN_QUART_IN_OUT:
      return u < 1 ? 0.5f * power(u, 4) : -0.5f * (power(u - 2, 4) - 2);
    case TWEEN_QUINT_IN:
      return power(t, 5);
    case TWEEN_QUINT_OUT:
      return power(t - 1, 5) + 1;
    case TWEEN_QUINT_IN_OUT:
      return u < 1 ? 0.5f * power(u, 5) : 0.5f * (power(u - 2, 5) + 2);
    case TWEEN_EXPO_IN:
      // The formula gives about -0.00002 at 0, so the start is returned as an exact 0.
      return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
    case TWEEN_EXPO_OUT:
      return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case TWEEN_EXPO_IN_OUT:
      return u < 1 ? 0.5f * std::pow(2.0f, 10 * (u - 1)) : 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    case TWEEN_CIRC_IN:
      return static_cast<float>(-(std::sqrt(1.0 - double(t) * t) - 1));
    case TWEEN_CIRC_OUT:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case TWEEN_CIRC_IN_OUT:
      if (u < 1) return static_cast<float>(-0.5 * (std::sqrt(1.0 - double(u) * u) - 1));
      return static_cast<float>(0.5 * (std::sqrt(1.0 - double(u - 2) * (u - 2)) + 1));
    case TWEEN_ELASTIC_IN:
      return elasticIn(t, elasticPeriod(p, 0.3f));
    case TWEEN_ELASTIC_OUT:
      return elasticOut(t, elasticPeriod(p, 0.3f));
    case TWEEN_ELASTIC_IN_OUT:
      return elasticInOut(t, elasticPeriod(p, 0.45000002f));
    case TWEEN_BACK_IN:
      // Dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
      return t * t * (2.70158f * t - 1.70158f);
    case TWEEN_BACK_OUT: {
      const float v = t - 1;
      return v * v * (2.70158f * v + 1.70158f) + 1;
    }
    case TWEEN_BACK_IN_OUT: {
      if (u < 1) return 0.5f * u * u * (3.5949094f * u - 2.5949094f);
      const float v = u - 2;
      return 0.5f * v * v * (3.5949094f * v + 2.5949094f) + 1;
    }
    case TWEEN_BOUNCE_IN:
      return 1 - bounce(1 - t);
    case TWEEN_BOUNCE_OUT:
      return bounce(t);
    case TWEEN_BOUNCE_IN_OUT:
      return t < 0.5f ? 0.5f * (1 - bounce(1 - u)) : 0.5f * bounce(u - 1) + 0.5f;
    case TWEEN_SINE_IN_OUT:
    default:
      return -0.5f * (std::cos(kPi * t) - 1);
  }
}

}  // namespace cocostudio
