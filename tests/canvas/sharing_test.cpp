// SPDX-License-Identifier: MIT
// The canvas shared by a drawing thread and a copying thread, as the window
// shares it: a copy holds whole shapes only, and no way of drawing keeps a
// copy waiting. Both tests run for a fixed time, not a count of rounds, so a
// starved thread makes them fail rather than hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kWidth = 600, kHeight = 480;
constexpr uint32_t kBlue = 0x000080, kGreen = 0x008000;

// Clears the whole picture blue, green, blue, ... until stopped or until
// `end`: the longest shape there is, back to back, as a sketch that clears
// every frame. Stopping at `end` by itself lets a copy that it shuts out
// return, so that the test fails instead of hanging.
class ClearingThread {
 public:
  ClearingThread(bgi::Canvas& canvas, Clock::time_point end)
      : thread_([this, &canvas, end] {
          for (bool blue = true; !stop_.load(std::memory_order_relaxed) && Clock::now() < end; blue = !blue) {
            canvas.clear(blue ? kBlue : kGreen);
            clears_.fetch_add(1, std::memory_order_relaxed);
          }
        }) {}
  ~ClearingThread() { stop(); }
  void stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  long clears() const { return clears_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> clears_{0};
  std::thread thread_;
};

// Median time of a few runs of what, on this build and machine (a
// sanitizer makes every pixel store many times dearer).
template <class What>
Milliseconds median_time(What what) {
  std::vector<Milliseconds> times;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    what();
    times.push_back(Clock::now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

TEST(SharedCanvas, NoCopyShowsHalfAClear) {
  bgi::Canvas canvas(kWidth, kHeight);
  canvas.clear(kBlue);
  std::vector<uint32_t> copy(size_t(kWidth) * kHeight);
  int copies = 0, torn = 0;
  size_t first_torn_at = 0;
  {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300);
    ClearingThread drawing(canvas, end);
    while (Clock::now() < end) {
      canvas.copy_to(copy.data());
      ++copies;
      const uint32_t colour = copy[0];
      const auto odd = std::find_if(copy.begin(), copy.end(), [colour](uint32_t p) { return p != colour; });
      if (odd != copy.end() || (colour != kBlue && colour != kGreen)) {
        if (torn++ == 0) first_torn_at = size_t(odd - copy.begin());
      }
    }
  }
  EXPECT_EQ(torn, 0) << torn << " of " << copies << " copies mixed two clears; the first changes colour at pixel "
                     << first_torn_at;
}

TEST(SharedCanvas, CopyGetsThePictureWithinAboutOneClear) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> copy(size_t(kWidth) * kHeight);
  const Milliseconds one_clear = median_time([&] { canvas.clear(kBlue); });
  const Milliseconds one_copy = median_time([&] { canvas.copy_to(copy.data()); });
  // A fair copy waits for at most the clear under way, then copies. The
  // bound allows a few of both, for a thread that loses its core for a
  // while on a busy or two-core machine, plus a fixed 50 ms for the
  // scheduler; measured costs keep it honest under a sanitizer, which makes
  // each clear many times slower. An unfair lock kept copies waiting for
  // hundreds of clears.
  const Milliseconds bound = 4 * (one_clear + one_copy) + Milliseconds(50);
  // Long enough that a copy shut out for part of the run overstays the
  // bound, and long enough to give an unfair lock its chances.
  const Milliseconds run = std::max(Milliseconds(1000), 4 * bound);

  Milliseconds longest{0};
  int copies = 0, not_a_clear = 0, blue = 0, green = 0;
  long clears = 0;
  {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(run);
    ClearingThread drawing(canvas, end);
    while (Clock::now() < end) {
      const Clock::time_point start = Clock::now();
      canvas.copy_to(copy.data());
      longest = std::max(longest, Milliseconds(Clock::now() - start));
      ++copies;
      // What the copy got: one whole clear, of either colour.
      const uint32_t colour = copy[0];
      blue += colour == kBlue;
      green += colour == kGreen;
      not_a_clear += (colour != kBlue && colour != kGreen) ||
                     std::any_of(copy.begin(), copy.end(), [colour](uint32_t p) { return p != colour; });
    }
    drawing.stop();
    clears = drawing.clears();
  }
  EXPECT_LE(longest.count(), bound.count())
      << "one clear takes " << one_clear.count() << " ms and one copy " << one_copy.count() << " ms; " << copies
      << " copies against " << clears << " clears in " << run.count() << " ms";
  EXPECT_EQ(not_a_clear, 0) << not_a_clear << " of " << copies << " copies were not one whole clear";
  EXPECT_TRUE(blue > 0 && green > 0) << "the copies show one colour only: " << blue << " blue, " << green
                                     << " green";
}

}  // namespace
