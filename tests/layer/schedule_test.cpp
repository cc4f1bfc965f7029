// SPDX-License-Identifier: MIT
// The present schedule over a stand-in clock: a window loop run in
// simulated time, as the window thread runs it (wait for an event or the
// schedule's wake time, take in what happened, ask whether to ask the
// canvas for a picture), so each case says exactly when the window asks.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "schedule.h"

namespace {

using bgi::PresentSchedule;
using Clock = PresentSchedule::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr milliseconds kRefresh{10};
const Clock::time_point kStart{};  // the window's first present

Clock::time_point at(milliseconds t) { return kStart + t; }

struct Event {
  milliseconds time;  // the picture changes
};

// When the loop presented, and how it left the schedule.
struct LoopRun {
  std::vector<milliseconds> presents;  // after the first one, at kStart
  int wakes_without_present = 0;       // a wake time that led to nothing
  bool sleeps_at_end = false;          // no wake time once all is done
};

std::string as_text(const std::vector<milliseconds>& times) {
  std::string text;
  for (const milliseconds t : times) text += (text.empty() ? "" : " ") + std::to_string(t.count());
  return "{" + text + "}";
}

// Runs the loop from kStart over the events (in time order) until the
// schedule sleeps, or at the latest until `horizon`.
LoopRun run_loop(PresentSchedule& schedule, const std::vector<Event>& events, milliseconds horizon = milliseconds(10000)) {
  LoopRun run;
  schedule.presented(kStart);
  Clock::time_point now = kStart;
  size_t next = 0;
  for (int turn = 0; turn < 100000; ++turn) {
    const std::optional<Clock::time_point> due = schedule.wake_at(now);
    const bool event_waiting = next < events.size();
    if (!due && !event_waiting) {
      run.sleeps_at_end = true;
      break;
    }
    // Woken by whichever comes first; a wake time already past is now.
    bool timed = false;
    Clock::time_point wake = event_waiting ? at(events[next].time) : Clock::time_point::max();
    if (due && *due < wake) {
      wake = std::max(*due, now);
      timed = true;
    }
    if (wake > at(horizon)) break;
    now = wake;
    for (; next < events.size() && at(events[next].time) <= now; ++next) schedule.picture_changed();
    if (schedule.take_present(now))
      run.presents.push_back(std::chrono::duration_cast<milliseconds>(now - kStart));
    else if (timed)
      ++run.wakes_without_present;
  }
  return run;
}

std::vector<Event> changes(milliseconds first, milliseconds last, milliseconds step) {
  std::vector<Event> events;
  for (milliseconds t = first; t <= last; t += step) events.push_back({t});
  return events;
}

struct ScheduleCase {
  const char* name;
  std::vector<Event> events;
  std::vector<milliseconds> presents;  // expected, in milliseconds after the first present
};

void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

class PresentTimes : public testing::TestWithParam<ScheduleCase> {};

TEST_P(PresentTimes, AreExactlyThoseExpectedAndTheWindowThenSleeps) {
  PresentSchedule schedule(kRefresh);
  const LoopRun run = run_loop(schedule, GetParam().events);
  EXPECT_EQ(as_text(run.presents), as_text(GetParam().presents));
  EXPECT_EQ(run.wakes_without_present, 0) << "the window woke for nothing";
  EXPECT_TRUE(run.sleeps_at_end) << "the schedule still wants a wake time once all is done";
}

const ScheduleCase kScheduleCases[] = {
    {"NothingHappensNothingIsPresented", {}, {}},
    // The first change after idle presents at once; the settle copy follows
    // exactly one refresh later.
    {"OneChangeAfterIdle", {{milliseconds(100)}}, {milliseconds(100), milliseconds(110)}},
    {"AChangeWithinARefreshOfTheFirstPresentWaitsForIt",
     {{milliseconds(4)}}, {milliseconds(10), milliseconds(20)}},
    // Nine changes within one refresh after a present: one present at the
    // refresh, then the settle copy.
    {"ChangesWithinARefreshCoalesce", changes(milliseconds(100), milliseconds(109), milliseconds(1)),
     {milliseconds(100), milliseconds(110), milliseconds(120)}},
    // Drawing every 3 ms for 50 ms: one present per refresh while it goes
    // on, the settle copy a refresh after the last.
    {"ContinuousDrawingPresentsOncePerRefresh", changes(milliseconds(100), milliseconds(150), milliseconds(3)),
     {milliseconds(100), milliseconds(110), milliseconds(120), milliseconds(130), milliseconds(140),
      milliseconds(150), milliseconds(160)}},
    // A change while the settle copy waits: presented then, as a change, so
    // another settle copy follows.
    {"AChangeDuringTheSettleWait",
     {{milliseconds(100)}, {milliseconds(105)}},
     {milliseconds(100), milliseconds(110), milliseconds(120)}},
    {"TwoChangesFarApart",
     {{milliseconds(100)}, {milliseconds(300)}},
     {milliseconds(100), milliseconds(110), milliseconds(300), milliseconds(310)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PresentTimes, testing::ValuesIn(kScheduleCases),
                         [](const testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

// Drawing as fast as it goes for a second, looked at every 250 us, at a
// refresh that is no whole number of milliseconds: presents never come
// closer than a refresh, and none is skipped.
TEST(PresentSchedule, NeverPresentsTwiceWithinARefresh) {
  const microseconds refresh(16667);
  PresentSchedule schedule(refresh);
  schedule.presented(kStart);
  std::vector<Clock::time_point> presents;
  for (microseconds t(0); t < std::chrono::seconds(1); t += microseconds(250)) {
    schedule.picture_changed();
    if (schedule.take_present(kStart + t)) presents.push_back(kStart + t);
  }
  ASSERT_GE(presents.size(), 2u);
  for (size_t i = 1; i < presents.size(); ++i)
    ASSERT_GE(presents[i] - presents[i - 1], refresh) << "presents " << i - 1 << " and " << i;
  // At least one per refresh: each comes within a look (250 us) of its time.
  EXPECT_GE(presents.size(), size_t(std::chrono::seconds(1) / (refresh + microseconds(250))));
}

// The refresh runs from the start of one present to the start of the next:
// a present taken late moves the next one as late.
TEST(PresentSchedule, TheRefreshCountsFromThePresentAsTaken) {
  PresentSchedule schedule(kRefresh);
  schedule.presented(kStart);
  schedule.picture_changed();
  EXPECT_EQ(schedule.wake_at(at(milliseconds(1))), at(milliseconds(10)));
  EXPECT_FALSE(schedule.take_present(at(milliseconds(9))));
  ASSERT_TRUE(schedule.take_present(at(milliseconds(13))));
  schedule.picture_changed();
  EXPECT_EQ(schedule.wake_at(at(milliseconds(14))), at(milliseconds(23)));
  EXPECT_FALSE(schedule.take_present(at(milliseconds(22))));
  EXPECT_TRUE(schedule.take_present(at(milliseconds(23))));
}

// A new refresh period (the display's own, learnt once the window stands)
// counts from then on.
TEST(PresentSchedule, FollowsANewRefreshPeriod) {
  PresentSchedule schedule(kRefresh);
  schedule.set_refresh(milliseconds(25));
  const LoopRun run = run_loop(schedule, changes(milliseconds(100), milliseconds(140), milliseconds(4)));
  EXPECT_EQ(as_text(run.presents), as_text({milliseconds(100), milliseconds(125), milliseconds(150),
                                            milliseconds(175)}));
  EXPECT_TRUE(run.sleeps_at_end);
}

// Idle is sleep: no wake time at all, however long nothing happens.
TEST(PresentSchedule, SleepsWithNoWakeTimeWhenIdle) {
  PresentSchedule schedule(kRefresh);
  schedule.presented(kStart);
  for (const milliseconds t : {milliseconds(0), milliseconds(10), milliseconds(1000), milliseconds(100000)}) {
    EXPECT_FALSE(schedule.wake_at(at(t)).has_value()) << "at " << t.count() << " ms";
    EXPECT_FALSE(schedule.take_present(at(t))) << "at " << t.count() << " ms";
  }
  // Likewise once a change and its settle copy are done.
  schedule.picture_changed();
  ASSERT_TRUE(schedule.take_present(at(milliseconds(200))));
  EXPECT_EQ(schedule.wake_at(at(milliseconds(200))), at(milliseconds(210)));
  ASSERT_TRUE(schedule.take_present(at(milliseconds(210))));
  EXPECT_FALSE(schedule.wake_at(at(milliseconds(210))).has_value());
  EXPECT_FALSE(schedule.take_present(at(milliseconds(5000))));
}

}  // namespace
