/*
 * Reads the system clock and gives the span between two readings in milliseconds, negative when
 * end precedes start.
 */
#include "cocos2dx/base/CCTime.h"

#include <sys/time.h>

namespace cocos2d {

int CCTime::gettimeofdayCocos2d(cc_timeval* tp, void* /*tzp*/) {
  if (tp != nullptr) {
    timeval now;
    gettimeofday(&now, nullptr);
    tp->tv_sec = now.tv_sec;
    tp->tv_usec = static_cast<int32_t>(now.tv_usec);
  }
  return 0;
}

double CCTime::timersubCocos2d(const cc_timeval* start, const cc_timeval* end) {
  if (start == nullptr || end == nullptr) return 0.0;
  // From 1 s 900000 µs to 2 s 100000 µs: 2100 - 1900 = 200.
  return (static_cast<double>(end->tv_sec) * 1000.0 + end->tv_usec / 1000.0) -
         (static_cast<double>(start->tv_sec) * 1000.0 + start->tv_usec / 1000.0);
}

}  // namespace cocos2d
