/*
 * Checks the time helpers: the signed difference between two values in milliseconds, and reading
 * the current time from the system clock.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "cocos2dx/base/CCTime.h"

using cocos2d::cc_timeval;
using cocos2d::CCTime;

TEST(Time, TimersubAnswersMillisecondsBetweenValues) {
  struct Case {
    cc_timeval start, end;
    double milliseconds;
  };
  // From 1.5 s to 2.25 s the microseconds fall from 500000 to 250000, so the negative part must be
  // offset by the whole second: 1000 - 250 = 750. The last row needs seconds wider than 32 bits.
  for (const Case& c : {Case{{1, 500000}, {2, 250000}, 750.0}, Case{{2, 250000}, {1, 500000}, -750.0},
                        Case{{0, 0}, {0, 1500}, 1.5}, Case{{4000000000LL, 0}, {4000000001LL, 0}, 1000.0}}) {
    EXPECT_DOUBLE_EQ(CCTime::timersubCocos2d(&c.start, &c.end), c.milliseconds)
        << c.start.tv_sec << "." << c.start.tv_usec << " -> " << c.end.tv_sec << "." << c.end.tv_usec;
  }
}

TEST(Time, TimersubAnswersZeroForMissingValue) {
  cc_timeval value{1, 0};
  EXPECT_EQ(CCTime::timersubCocos2d(nullptr, &value), 0.0);
  EXPECT_EQ(CCTime::timersubCocos2d(&value, nullptr), 0.0);
}

TEST(Time, GettimeofdayFillsValueFromSystemClock) {
  // Starting at -1 makes a field that was never written fail the range checks.
  cc_timeval value{-1, -1};
  // Not time(): it reads the coarse clock, which may still show the last second.
  const auto seconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Reading the clock before and after brackets the value, so the test holds even when a second
  // ticks over in between.
  const long long before = seconds();
  EXPECT_EQ(CCTime::gettimeofdayCocos2d(&value, nullptr), 0);
  const long long after = seconds();
  EXPECT_GE(value.tv_sec, before);
  EXPECT_LE(value.tv_sec, after);
  EXPECT_GE(value.tv_usec, 0);
  EXPECT_LT(value.tv_usec, 1000000);
  EXPECT_EQ(CCTime::gettimeofdayCocos2d(nullptr, nullptr), 0);
}
