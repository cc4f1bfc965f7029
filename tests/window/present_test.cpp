// SPDX-License-Identifier: MIT
// When the window presents: at once after idle, at most once per refresh
// while drawing goes on, and once more a refresh after drawing stops (the
// settle copy), which takes whatever the last copy missed. Counted through
// the layer's present counters; times only bound from below, so a slow
// (sanitizer) build cannot fail them. Once the window is idle, what it
// shows is the picture, pixel for pixel.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "graphics.h"
#include "wait.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The display's refresh period as the window sees it (60 Hz when the
// server does not say).
int64_t refresh_ns() {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return 1000000000 / mode.refresh_rate;
  return 16667000;
}

// Waits until no present has happened for ten refreshes.
bool wait_for_idle() {
  const int64_t quiet = 10 * refresh_ns();
  return testx::wait_until(
      [&] {
        const bgi::PresentStats stats = bgi::present_stats();
        return stats.count > 0 && now_ns() - stats.last_end_ns > quiet;
      },
      milliseconds(5000), milliseconds(2));
}

// Waits for the present counter to reach count; returns the stats then.
bgi::PresentStats wait_for_count(uint64_t count, milliseconds timeout = milliseconds(3000)) {
  bgi::PresentStats stats;
  testx::wait_until([&] { return (stats = bgi::present_stats()).count >= count; }, timeout,
                    std::chrono::microseconds(100));
  return stats;
}

// Pixels where the window's grab differs from the canvas, with the first
// one, for a failure message; empty when they agree.
std::string screen_differs_from_picture() {
  const auto grabbed = testx::grab(window_under_test().x, window_under_test().client);
  if (!grabbed) return "no grab";
  if (grabbed->width != kWidth || grabbed->height != kHeight) return "grabbed a window of another size";
  std::vector<uint32_t> picture(size_t(kWidth) * kHeight);
  bgi::attached_canvas()->copy_to(picture.data());
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < picture.size(); ++i)
    if (grabbed->rgb[i] != picture[i] && wrong++ == 0) first = i;
  if (wrong == 0) return {};
  return std::to_string(wrong) + " pixels differ, the first at (" + std::to_string(first % kWidth) + ", " +
         std::to_string(first / kWidth) + ")";
}

// Hashes of the pictures the window presents, taken on its thread.
std::mutex presented_mutex;
std::set<size_t> presented;

void record_present(const uint32_t* pixels, bool) {
  const size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(pixels), size_t(kWidth) * kHeight * sizeof(uint32_t)));
  std::lock_guard<std::mutex> hold(presented_mutex);
  presented.insert(hash);
}

TEST(PresentSchedule, OneCallAfterIdlePresentsOnceAndOnceMoreARefreshLater) {
  ASSERT_TRUE(wait_for_idle()) << "the window never went idle";
  const bgi::PresentStats before = bgi::present_stats();
  const int64_t called_ns = now_ns();
  putpixel(7, 7, YELLOW);

  // A starved test thread may see both presents at once; then only the
  // count says something.
  const bgi::PresentStats first = wait_for_count(before.count + 1);
  ASSERT_GE(first.count, before.count + 1) << "no present after the drawing call";
  EXPECT_GE(first.last_copy_start_ns, called_ns) << "the present did not follow the call";
  const bgi::PresentStats settle = wait_for_count(before.count + 2);
  ASSERT_GE(settle.count, before.count + 2) << "no settle copy after the drawing stopped";
  if (first.count == before.count + 1) {
    EXPECT_GE(settle.last_copy_start_ns - first.last_copy_start_ns, refresh_ns() - 100000)
        << "the settle copy came sooner than a refresh after the first";
  }

  ASSERT_TRUE(wait_for_idle());
  EXPECT_EQ(bgi::present_stats().count, before.count + 2) << "more than one present after the settle copy";
  EXPECT_EQ(screen_differs_from_picture(), "") << "the window does not show the picture";
}

TEST(PresentSchedule, WhileDrawingGoesOnAtMostOnePresentPerRefreshThenOneMore) {
  ASSERT_TRUE(wait_for_idle());
  const int64_t refresh = refresh_ns();
  const bgi::PresentStats before = bgi::present_stats();
  bgi::PresentStats last = before;
  int64_t shortest_gap = INT64_MAX;
  int gaps = 0;

  {
    std::lock_guard<std::mutex> hold(presented_mutex);
    presented.clear();
  }
  bgi::set_present_observer(record_present);
  const auto stop = Clock::now() + milliseconds(1000);
  const int64_t started_ns = now_ns();
  // Stamped as each drawing call ends: a copy that starts after the last
  // call's stamp holds it, however long this thread then waits for a core.
  int64_t last_call_ns = started_ns;
  for (int call = 0; Clock::now() < stop; ++call) {
    putpixel(call % kWidth, 200 + call / kWidth % 50, call & 0xFFFFFF);
    if (call % 64 == 0) {
      setcolor(call % 15 + 1);
      circle(300, 240, call % 100);
    }
    last_call_ns = now_ns();
    if (call % 256 != 0) continue;
    const bgi::PresentStats now = bgi::present_stats();
    if (now.count == last.count + 1 && last.count > before.count) {
      shortest_gap = std::min(shortest_gap, now.last_copy_start_ns - last.last_copy_start_ns);
      ++gaps;
    }
    last = now;
  }
  const int64_t stopped_ns = now_ns();
  const bgi::PresentStats at_stop = bgi::present_stats();
  bgi::set_present_observer(nullptr);

  ASSERT_GT(gaps, 0) << "no two presents seen one after the other while drawing";
  EXPECT_GE(shortest_gap, refresh - 100000) << "two presents less than a refresh apart";
  const int64_t presents = static_cast<int64_t>(at_stop.count - before.count);
  EXPECT_LE(presents, (stopped_ns - started_ns) / refresh + 2) << "more presents than refreshes";

  // The last drawing reaches the screen, and then the window goes quiet:
  // after the present under way at the stop (counted once it ends), the one
  // the last drawing asked for, and the settle copy.
  ASSERT_TRUE(wait_for_idle());
  const bgi::PresentStats after = bgi::present_stats();
  EXPECT_GT(after.last_copy_start_ns, last_call_ns) << "no copy after the last drawing call";
  EXPECT_GE(after.count, at_stop.count + 1);
  EXPECT_LE(after.count, at_stop.count + 3) << "presents went on after the drawing stopped";
  EXPECT_EQ(screen_differs_from_picture(), "") << "the window does not show the last picture";
  // Each present showed the drawing as it went on, not one picture again.
  // A drawing thread that loses its core for a refresh (a sanitizer build
  // on a busy machine) can leave two presents alike; a window that shows
  // one picture again and again leaves them nearly all alike.
  std::lock_guard<std::mutex> hold(presented_mutex);
  EXPECT_GE(int64_t(presented.size()), (at_stop.count - before.count) / 2)
      << "of " << at_stop.count - before.count << " presents while drawing, only " << presented.size()
      << " showed different pictures";
}

// Stands in for a store that misses both the copy running at the time and
// the "changed" mark (relaxed stores allow that): the wake-up that the mark
// sends is dropped, so only the settle copy can bring the pixel on screen.
std::atomic<bool> drop_wake_ups{false};

int drop_user_events(void*, SDL_Event* event) {
  const bool user_event = event->type >= SDL_USEREVENT && event->type < SDL_LASTEVENT;
  return !(user_event && drop_wake_ups.load());
}

class LostWakeUp : public testing::Test {
 protected:
  void SetUp() override { SDL_SetEventFilter(drop_user_events, nullptr); }
  void TearDown() override {
    drop_wake_ups.store(false);
    SDL_SetEventFilter(nullptr, nullptr);
  }
};

// Set by the test: the next present's observer, called right after its
// copy, stores this pixel with its wake-up dropped, so that only the settle
// copy can bring it. Wake-ups stay dropped until the test ends: a single
// pixel's may be sent from another thread, after the store returns.
std::atomic<uint32_t> pixel_after_copy{0};
constexpr int kLatePixelX = 3, kLatePixelY = 3;

void store_after_copy(const uint32_t*, bool) {
  const uint32_t rgb = pixel_after_copy.exchange(0);
  if (rgb == 0) return;
  drop_wake_ups.store(true);
  bgi::attached_canvas()->put_pixel(kLatePixelX, kLatePixelY, rgb);
}

TEST_F(LostWakeUp, APixelStoredAsACopyEndsReachesTheScreenWithTheSettleCopy) {
  const int px = kLatePixelX, py = kLatePixelY;
  const uint32_t rgb = 0x10E020;
  ASSERT_TRUE(wait_for_idle());
  const bgi::PresentStats before = bgi::present_stats();
  pixel_after_copy.store(rgb);
  bgi::set_present_observer(store_after_copy);
  putpixel(px + 1, py, WHITE);  // wakes the window
  const bgi::PresentStats first = wait_for_count(before.count + 1);
  bgi::set_present_observer(nullptr);
  ASSERT_EQ(pixel_after_copy.load(), 0u) << "no present stored the pixel after its copy";
  const uint64_t presents_at_store = first.count;

  uint32_t seen = 0;
  testx::wait_until(
      [&] {
        const auto picture = testx::grab(window_under_test().x, window_under_test().client);
        return picture && (seen = picture->at(px, py)) == rgb;
      },
      milliseconds(2000), milliseconds(10));
  EXPECT_EQ(seen, rgb) << "the pixel never reached the screen";
  EXPECT_EQ(bgi::present_stats().count, presents_at_store + 1) << "not the settle copy alone brought it";
}

}  // namespace
}  // namespace windowtest
