#pragma once

namespace cocostudio {

// Easing type numbers carried by armature frames and movements.
enum CCTweenType {
  TWEEN_EASING_CUSTOM = -1,
  TWEEN_LINEAR = 0,
  TWEEN_SINE_IN = 1,
  TWEEN_SINE_OUT = 2,
  TWEEN_SINE_IN_OUT = 3,
  TWEEN_QUAD_IN = 4,
  TWEEN_QUAD_OUT = 5,
  TWEEN_QUAD_IN_OUT = 6,
  TWEEN_CUBIC_IN = 7,
  TWEEN_CUBIC_OUT = 8,
  TWEEN_CUBIC_IN_OUT = 9,
  TWEEN_QUART_IN = 10,
  TWEEN_QUART_OUT = 11,
  TWEEN_QUART_IN_OUT = 12,
  TWEEN_QUINT_IN = 13,
  TWEEN_QUINT_OUT = 14,
  TWEEN_QUINT_IN_OUT = 15,
  TWEEN_EXPO_IN = 16,
  TWEEN_EXPO_OUT = 17,
  TWEEN_EXPO_IN_OUT = 18,
  TWEEN_CIRC_IN = 19,
  TWEEN_CIRC_OUT = 20,
  TWEEN_CIRC_IN_OUT = 21,
  TWEEN_ELASTIC_IN = 22,
  TWEEN_ELASTIC_OUT = 23,
  TWEEN_ELASTIC_IN_OUT = 24,
  TWEEN_BACK_IN = 25,
  TWEEN_BACK_OUT = 26,
  TWEEN_BACK_IN_OUT = 27,
  TWEEN_BOUNCE_IN = 28,
  TWEEN_BOUNCE_OUT = 29,
  TWEEN_BOUNCE_IN_OUT = 30,
  // Not a curve: no tweening, or the default, depending on the field.
  TWEEN_EASING_MAX = 10000
};

}  // namespace cocostudio
