// SPDX-License-Identifier: MIT
// The browser's measure of the display's refresh, from the intervals
// between two animation frames in a row: the single refresh whatever the
// browser skips or rounds, a new rate taken at once, and a period that
// does not wobble with every interval (each change restarts the pacer's
// count of refreshes).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "web/refresh_meter.h"

namespace {

using bgi::RefreshMeter;

// Intervals as Firefox gives them: both timestamps rounded to whole
// milliseconds, the pairs at phases spread evenly over a millisecond.
std::vector<double> rounded_intervals(double period_ms, int count) {
  std::vector<double> intervals;
  for (int i = 0; i < count; ++i) {
    const double start = 1000.0 + i * 7.0 + (i * 0.618034 - std::floor(i * 0.618034));
    intervals.push_back(std::round(start + period_ms) - std::round(start));
  }
  return intervals;
}

void add_all(RefreshMeter& meter, const std::vector<double>& intervals) {
  for (double interval : intervals) meter.add(interval);
}

struct Case {
  const char* what;
  double period_ms;
  bool rounded;
  int skipped_every;  // every n-th interval is two refreshes; 0: none
};

TEST(RefreshMeter, FindsTheSingleRefreshWithinAFifthOfAPerCent) {
  const Case cases[] = {
      {"60 Hz", 1000.0 / 60, false, 0},
      {"59.94 Hz", 1001.0 / 60, false, 0},
      {"60 Hz, rounded to whole ms", 1000.0 / 60, true, 0},
      {"120 Hz, rounded", 1000.0 / 120, true, 0},
      {"144 Hz, rounded, every 4th a skipped frame", 1000.0 / 144, true, 4},
      {"30 Hz, every 3rd a skipped frame", 1000.0 / 30, false, 3},
      {"a thousand a second", 1.0, false, 0},
  };
  for (const Case& c : cases) {
    RefreshMeter meter;
    std::vector<double> intervals =
        c.rounded ? rounded_intervals(c.period_ms, 400) : std::vector<double>(400, c.period_ms);
    for (size_t i = 0; c.skipped_every && i < intervals.size(); i += c.skipped_every) intervals[i] *= 2;
    add_all(meter, intervals);
    EXPECT_NEAR(meter.period_ms(), c.period_ms, c.period_ms * 0.002) << c.what;
  }
}

TEST(RefreshMeter, NoPeriodBeforeAFewIntervalsAndNoneFromPauses) {
  RefreshMeter meter;
  for (size_t i = 1; i < RefreshMeter::kFirst; ++i) meter.add(1000.0 / 60);
  EXPECT_EQ(meter.period_ms(), 0) << "a period from fewer than kFirst intervals";
  // A hidden tab between two frames, or no time at all: no refresh.
  for (double pause : {0.0, -5.0, 300.0, 5000.0}) meter.add(pause);
  EXPECT_EQ(meter.period_ms(), 0);
  meter.add(1000.0 / 60);
  EXPECT_NEAR(meter.period_ms(), 1000.0 / 60, 1e-9);
}

TEST(RefreshMeter, AnotherDisplaysRateIsTakenOnceMostIntervalsAreOfIt) {
  RefreshMeter meter;
  add_all(meter, std::vector<double>(RefreshMeter::kKept, 1000.0 / 60));
  int taken_after = -1;
  for (int i = 1; i <= static_cast<int>(RefreshMeter::kKept) && taken_after < 0; ++i) {
    meter.add(1000.0 / 144);
    const double now = meter.period_ms();
    if (std::abs(now - 1000.0 / 144) < 0.01) {
      taken_after = i;
    } else {
      ASSERT_NEAR(now, 1000.0 / 60, 0.01) << "a period between the two rates after " << i << " intervals";
    }
  }
  EXPECT_EQ(taken_after, static_cast<int>(RefreshMeter::kKept) / 2 + 1) << "intervals of the new rate before it was taken";
}

TEST(RefreshMeter, ThePeriodChangesOnlyOnceAWindowOfIntervalsHasCome) {
  RefreshMeter meter;
  std::set<double> periods;
  for (double interval : rounded_intervals(1000.0 / 144, 20 * RefreshMeter::kKept)) {
    meter.add(interval);
    if (meter.period_ms() > 0) periods.insert(meter.period_ms());
  }
  EXPECT_LE(periods.size(), 22u) << "the period wobbles with the rounded intervals";
}

}  // namespace
