// SPDX-License-Identifier: MIT
// Whole frames on the real window, in-process: how many presents show a
// whole frame while the game's own sketch draws (game/loop.cpp, marking each
// frame with delay_frame, unpaced) and while a sketch clears and redraws
// every frame.
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "backend.h"
#include "graphics.h"
#include "report.h"
#include "sketch.h"

namespace bench {
namespace {

constexpr int64_t ms = 1000000;
constexpr int screen_width = 600;
constexpr uint32_t white_rgb = 0xFFFFFF;

// The clearing sketch's circle: a picture holds it whole or not at all.
constexpr int circle_y = 240, circle_radius = 40;
std::atomic<uint64_t> presents_seen{0}, presents_with_circle{0};

// Whether the presented picture holds a white pixel on the circle's row
// (its leftmost and rightmost points lie there).
void look_for_circle(const uint32_t* pixels, bool) {
  const uint32_t* row = pixels + size_t(circle_y) * screen_width;
  bool found = false;
  for (int x = 0; x < screen_width && !found; ++x) found = row[x] == white_rgb;
  presents_seen.fetch_add(1);
  presents_with_circle.fetch_add(found);
}

struct Run {
  uint64_t presents = 0, whole = 0;  // whole: taken at a frame boundary
  double seconds = 0, frames = 0;
  double mean_present_ms = 0;  // copy + show
};

// What the window did since `before`, at `start`, while `frames` were drawn.
Run run_since(const bgi::PresentStats& before, int64_t start, long frames) {
  const bgi::PresentStats after = bgi::present_stats();
  Run run;
  run.seconds = double(now_ns() - start) / 1e9;
  run.frames = double(frames);
  run.presents = after.count - before.count;
  run.whole = after.whole_frames - before.whole_frames;
  if (run.presents) run.mean_present_ms = double(after.total_ns - before.total_ns) / double(run.presents) / ms;
  return run;
}

// Draws frames for `seconds`: draw_frame(n) draws frame n, end_frame()
// follows each.
template <class DrawFrame, class EndFrame>
Run run_frames(double seconds, DrawFrame draw_frame, EndFrame end_frame) {
  const bgi::PresentStats before = bgi::present_stats();
  const int64_t start = now_ns(), end = start + int64_t(seconds * 1e9);
  long frames = 0;
  for (; now_ns() < end; ++frames) {
    draw_frame(frames);
    end_frame();
  }
  return run_since(before, start, frames);
}

// The game's own sketch for `seconds`.
Run run_game(double seconds) {
  const bgi::PresentStats before = bgi::present_stats();
  long frames = 0;
  const int64_t start = now_ns(), end = start + int64_t(seconds * 1e9);
  run_sketch_while(real_sketch_loop, [&] {
    ++frames;
    return now_ns() < end;
  });
  return run_since(before, start, frames);
}

void measure_game(double seconds) {
  const Run run = run_game(seconds);
  const double percent = run.presents ? 100.0 * double(run.whole) / double(run.presents) : 0;
  print_row("presents showing a whole frame, game",
            format("%.1f%% (%llu of %llu presents taken at a frame boundary; %.0f frames/s; present %.3f ms mean)",
                   percent, (unsigned long long)run.whole, (unsigned long long)run.presents,
                   run.frames / run.seconds, run.mean_present_ms),
            "100%", run.presents > 0 && run.whole == run.presents);
}

void measure_clearing(double seconds, bool mark) {
  presents_seen.store(0);
  presents_with_circle.store(0);
  bgi::set_present_observer(look_for_circle);
  const Run run = run_frames(
      seconds,
      [](long frame) {
        cleardevice();
        setcolor(WHITE);
        circle(60 + int(frame % 480), circle_y, circle_radius);
      },
      [mark] {
        if (mark) framedone();
      });
  bgi::set_present_observer(nullptr);
  const uint64_t seen = presents_seen.load(), with_circle = presents_with_circle.load();
  const double percent = seen ? 100.0 * double(with_circle) / double(seen) : 0;
  print_row(format("presents showing a whole frame, clearing sketch%s", mark ? " with delay_frame" : ""),
            format("%.1f%% show the circle (%llu of %llu; %llu taken at a boundary; %.0f frames/s)", percent,
                   (unsigned long long)with_circle, (unsigned long long)seen, (unsigned long long)run.whole,
                   run.frames / run.seconds),
            ">= 95%", seen > 0 && with_circle * 100 >= seen * 95);
}

}  // namespace
}  // namespace bench

int main() {
  using namespace bench;
  if (!start_sketch()) {
    print_failure("whole frames", "no window", "-");
    return 1;
  }
  const double seconds = double(env_number("BENCH_PRESENT_SECONDS", 5));
  measure_game(seconds);
  measure_clearing(seconds, false);
  measure_clearing(seconds, true);
  // The window thread still runs: end without static destructors under it.
  std::fflush(nullptr);
  _exit(0);
}
