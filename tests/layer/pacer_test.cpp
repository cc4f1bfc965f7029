// SPDX-License-Identifier: MIT
// The paced sketch's releases over a stand-in clock: one a refresh, a margin
// before the refresh it draws for, the margin following the frames' length,
// and no backlog after a slow frame.
#include <gtest/gtest.h>

#include <chrono>

#include "pacer.h"

namespace {

using bgi::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr microseconds kRefresh{16667};
const Clock::time_point kStart{};

// A sketch whose frames take `frame` from each release, for `count` frames;
// returns the pacer and leaves the last release in `released`.
FramePacer run_frames(microseconds frame, int count, Clock::time_point& released, int refreshes = 1) {
  FramePacer pacer(kRefresh);
  released = pacer.release_at(kStart, refreshes);
  for (int i = 1; i < count; ++i) released = pacer.release_at(released + frame, refreshes);
  return pacer;
}

TEST(FramePacer, ReleasesOnceARefreshAMarginBeforeTheRefreshItDrawsFor) {
  Clock::time_point released;
  FramePacer pacer = run_frames(microseconds(200), 100, released);
  EXPECT_EQ(pacer.target(), kStart + 100 * kRefresh);
  EXPECT_EQ(released, pacer.target() - pacer.margin());
  // A short frame: the least margin, room for the present.
  EXPECT_GE(pacer.margin(), microseconds(200) + FramePacer::kSlack - microseconds(10));
  EXPECT_LE(pacer.margin(), microseconds(200) + FramePacer::kSlack);
}

TEST(FramePacer, WaitsForAsManyRefreshesAsAsked) {
  Clock::time_point released;
  const FramePacer pacer = run_frames(microseconds(200), 10, released, 3);
  EXPECT_EQ(pacer.target(), kStart + 30 * kRefresh);
}

TEST(FramePacer, TheMarginGrowsWithLongFramesAndStaysBelowHalfARefresh) {
  Clock::time_point released;
  const FramePacer grown = run_frames(milliseconds(4), 50, released);
  EXPECT_GE(grown.margin(), milliseconds(4));
  EXPECT_EQ(released + grown.margin(), grown.target());
  const FramePacer capped = run_frames(milliseconds(12), 50, released);
  EXPECT_EQ(capped.margin(), Clock::duration(kRefresh) / 2);
}

TEST(FramePacer, AFrameTooLateForItsRefreshDrawsForTheNextItCanMake) {
  FramePacer pacer(kRefresh);
  Clock::time_point released = pacer.release_at(kStart, 1);
  released = pacer.release_at(released + microseconds(100), 1);
  // This frame takes two and a half refreshes: no frames are owed for them.
  const Clock::time_point late = released + kRefresh * 5 / 2;
  released = pacer.release_at(late, 1);
  EXPECT_GE(released, late);
  EXPECT_LT(released, late + kRefresh);
  EXPECT_EQ((pacer.target() - kStart) % kRefresh, Clock::duration::zero()) << "off the refreshes";
  // The next frame, short again, draws for the refresh after.
  const Clock::time_point target = pacer.target();
  pacer.release_at(released + microseconds(100), 1);
  EXPECT_EQ(pacer.target(), target + kRefresh);
}

}  // namespace
