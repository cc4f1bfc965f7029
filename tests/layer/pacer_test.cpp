// SPDX-License-Identifier: MIT
// The paced sketch's releases over a stand-in clock: 60 frames a second on
// every display rate, every k-th refresh where the rate is a near-multiple
// of 60, the margin before the shown refresh following the frames' length,
// and no catch-up after a slow frame or a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pacer.h"

namespace {

using bgi::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

const Clock::time_point kStart = Clock::time_point{} + seconds(1000);
// Releases closer than this are a burst; the learned margin moves them a
// little.
constexpr Clock::duration kBurst = FramePacer::kTvFrame * 9 / 10;

Clock::duration period_of(double hz) { return nanoseconds(std::llround(1e9 / hz)); }

struct Frame {
  Clock::time_point released, due, shown;
};

// A sketch whose frames take `work` from each release, for `span` of the
// stand-in clock; every frame the pacer released.
std::vector<Frame> run(FramePacer& pacer, Clock::time_point& now, Clock::duration span,
                       Clock::duration work = microseconds(300), int frames = 1) {
  std::vector<Frame> released;
  const Clock::time_point end = now + span;
  while (now < end) {
    const Clock::time_point at = pacer.release_at(now, frames);
    released.push_back({at, pacer.due(), pacer.shown()});
    now = at + work;
  }
  return released;
}

struct RateCase {
  const char* name;
  double hz;
  int locked;  // refreshes a frame; 0: the 60 Hz clock rules
};

class EveryDisplayRate : public testing::TestWithParam<RateCase> {};

TEST_P(EveryDisplayRate, SixtyFramesASecondShownAtTheRefreshNearestTheirDueTime) {
  const RateCase c = GetParam();
  const Clock::duration refresh = period_of(c.hz);
  FramePacer pacer(refresh);
  Clock::time_point now = kStart;
  run(pacer, now, seconds(1));  // settles the margin
  const std::vector<Frame> frames = run(pacer, now, seconds(10));
  EXPECT_EQ(pacer.refreshes_per_frame(), c.locked);

  const double expected = c.locked ? 10.0 / (c.locked * std::chrono::duration<double>(refresh).count()) : 600.0;
  EXPECT_NEAR(double(frames.size()), expected, expected * 0.005 + 1);
  EXPECT_NEAR(double(frames.size()), 600.0, 3.0 + 1) << "the game's speed is not the TV's";

  const Clock::time_point grid = frames.front().shown;
  for (size_t i = 1; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE(testing::Message() << "frame " << i);
    ASSERT_EQ((f.shown - grid) % refresh, Clock::duration::zero()) << "shown off the refreshes";
    ASSERT_LE(std::abs((f.shown - f.due).count()), (refresh / 2).count()) << "not the nearest refresh";
    ASSERT_LE(f.released, f.shown) << "released after its refresh";
    if (c.locked) {
      ASSERT_EQ(f.shown - frames[i - 1].shown, c.locked * refresh) << "uneven on a locked display";
    }
    if (refresh <= FramePacer::kTvFrame) {
      ASSERT_GT(f.shown, frames[i - 1].shown) << "two frames for one refresh on a display faster than 60";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pacer, EveryDisplayRate,
    testing::Values(RateCase{"Hz30", 30, 0}, RateCase{"Hz50", 50, 0}, RateCase{"Hz59_94", 60000.0 / 1001, 1},
                    RateCase{"Hz60", 60, 1}, RateCase{"Hz75", 75, 0}, RateCase{"Hz90", 90, 0},
                    RateCase{"Hz119_88", 120000.0 / 1001, 2}, RateCase{"Hz120", 120, 2}, RateCase{"Hz144", 144, 0},
                    RateCase{"Hz165", 165, 0}, RateCase{"Hz240", 240, 4}, RateCase{"Browser1000", 1000, 0}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(Pacer, ReleasesAMarginBeforeTheShownRefreshThatFollowsTheFramesLength) {
  struct Case {
    Clock::duration work, least, most;
  };
  const Clock::duration half = FramePacer::kTvFrame / 2;
  for (const Case& c : {Case{microseconds(200), microseconds(200), microseconds(200) + FramePacer::kSlack},
                        Case{milliseconds(4), milliseconds(4), milliseconds(4) + FramePacer::kSlack},
                        Case{milliseconds(12), half, half}}) {
    FramePacer pacer(period_of(60));
    Clock::time_point now = kStart;
    const std::vector<Frame> frames = run(pacer, now, seconds(2), c.work);
    SCOPED_TRACE(testing::Message() << "frames of " << c.work.count() << " ns");
    EXPECT_GE(pacer.margin(), c.least - microseconds(10));
    EXPECT_LE(pacer.margin(), c.most);
    EXPECT_EQ(frames.back().released, frames.back().shown - pacer.margin());
  }
}

// One stretch of long frames is forgotten within a second or two.
TEST(Pacer, TheMarginShrinksAgainAfterLongFrames) {
  FramePacer pacer(period_of(60));
  Clock::time_point now = kStart;
  run(pacer, now, seconds(1), milliseconds(6));
  ASSERT_GE(pacer.margin(), milliseconds(6));
  run(pacer, now, seconds(3), microseconds(200));
  EXPECT_LE(pacer.margin(), microseconds(200) + FramePacer::kSlack + microseconds(500));
}

TEST(Pacer, WaitsForAsManyFramesAsAsked) {
  FramePacer pacer(period_of(144));
  Clock::time_point now = kStart;
  const std::vector<Frame> frames = run(pacer, now, seconds(10), microseconds(300), 3);
  EXPECT_NEAR(double(frames.size()), 200.0, 2.0);
}

// A stop of the process (or a hidden tab) starts the clock again from now:
// no burst of frames to make up for it, and the stop is not learned as a
// long frame.
TEST(Pacer, NoCatchUpAfterAStop) {
  FramePacer pacer(period_of(60));
  Clock::time_point now = kStart;
  run(pacer, now, seconds(1));
  const Clock::duration margin_before = pacer.margin();
  now += seconds(5);
  const std::vector<Frame> after = run(pacer, now, seconds(1));
  for (size_t i = 1; i < after.size(); ++i)
    ASSERT_GE(after[i].released - after[i - 1].released, kBurst) << "frame " << i;
  EXPECT_NEAR(double(after.size()), 60.0, 1.0);
  EXPECT_EQ(pacer.margin(), margin_before) << "the stop was learned as a frame";
}

// Frames slower than the clock: the game runs as fast as it can, starting
// again at the next refresh whenever it falls a frame behind, so nothing is
// owed once they are fast again.
TEST(Pacer, SlowFramesLeaveNoBacklog) {
  FramePacer pacer(period_of(60));
  Clock::time_point now = kStart;
  run(pacer, now, seconds(1));
  const std::vector<Frame> slow = run(pacer, now, seconds(2), milliseconds(25));
  EXPECT_GE(slow.size(), size_t(seconds(2) / (milliseconds(25) + period_of(60))));
  EXPECT_LE(slow.size(), size_t(seconds(2) / milliseconds(25)) + 1);
  for (const Frame& f : slow) ASSERT_LE(f.released - f.due, FramePacer::kTvFrame) << "more than a frame behind";
  const std::vector<Frame> fast = run(pacer, now, seconds(1));
  for (size_t i = 1; i < fast.size(); ++i)
    ASSERT_GE(fast[i].released - fast[i - 1].released, kBurst) << "a burst";
}

// The window moves to a display of another rate half-way: 60 frames a
// second on both, locked where the new one allows it.
TEST(Pacer, ARateChangeHalfWayKeepsTheGamesSpeed) {
  for (const double second : {144.0, 120.0, 30.0}) {
    FramePacer pacer(period_of(60));
    Clock::time_point now = kStart;
    const std::vector<Frame> first = run(pacer, now, seconds(5));
    pacer.set_refresh(period_of(second));
    const std::vector<Frame> then = run(pacer, now, seconds(5));
    SCOPED_TRACE(testing::Message() << "60 Hz, then " << second << " Hz");
    EXPECT_NEAR(double(first.size() + then.size()), 600.0, 4.0);
    EXPECT_EQ(pacer.refreshes_per_frame(), second == 120.0 ? 2 : 0);
  }
}

}  // namespace
