#pragma once

#include <cstdint>

namespace cocos2d {

// The platform's time value layout.
struct cc_timeval {
  int64_t tv_sec;
  int32_t tv_usec;
};

class CCTime {
 public:
  // Fills tp from the system clock when it is not null; the time zone is
  // ignored. Always answers 0.
  static int gettimeofdayCocos2d(cc_timeval* tp, void* tzp);

  // Milliseconds from start to end; 0 when either is null.
  static double timersubCocos2d(const cc_timeval* start, const cc_timeval* end);
};

}  // namespace cocos2d
