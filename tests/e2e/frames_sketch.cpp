// SPDX-License-Identifier: MIT
// Small TV sketches that draw frames in the ways a sketch author might, for
// the tests that look at what their window shows. The first argument picks
// one:
//   clear            clear_screen, then a circle, frame after frame
//   clear-mark       the same, each frame ended with delay_frame
//   once             one circle, then sleeps
//   mark-then-draw   a moving circle erased and redrawn with delay_frame for
//                    a second, then in yellow without it
//   mark-then-rest   the same second, then one yellow circle, then sleeps
//   idle             one circle, then waits: for (;;) TV.delay_frame(1)
//   no-wait          600 delay_frame(0) and 600 delay_frame(-1), then one
//                    circle, then sleeps
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "TVoutemul.h"

TVout TV;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRadius = 10;  // TV pixels
constexpr int kRow = 48;

// Where the moving circle is in frame `frame`: along the row, then again.
int circle_x(long frame) { return 15 + int(frame % 90); }

[[noreturn]] void sleep_for_ever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

[[noreturn]] void clear_each_frame(bool mark) {
  for (long frame = 0;; ++frame) {
    TV.clear_screen();
    TV.draw_circle(circle_x(frame), kRow, kRadius, WHITE);
    if (mark) TV.delay_frame(1);
  }
}

// Erases the circle of the frame before and draws this frame's.
void move_circle(long frame, int colour) {
  TV.draw_circle(circle_x(frame - 1), kRow, kRadius, BLACK);
  TV.draw_circle(circle_x(frame), kRow, kRadius, colour);
}

[[noreturn]] void mark_then_stop(bool draw_on) {
  long frame = 0;
  for (const auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end; ++frame) {
    move_circle(frame, WHITE);
    TV.delay_frame(1);
  }
  if (!draw_on) {
    move_circle(frame, YELLOW);
    sleep_for_ever();
  }
  for (;; ++frame) move_circle(frame, YELLOW);
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  TV.scale = 5;
  TV.begin(1, 120, 96);
  TV.clear_screen();
  if (std::strcmp(mode, "clear") == 0) clear_each_frame(false);
  if (std::strcmp(mode, "clear-mark") == 0) clear_each_frame(true);
  if (std::strcmp(mode, "mark-then-draw") == 0) mark_then_stop(true);
  if (std::strcmp(mode, "mark-then-rest") == 0) mark_then_stop(false);
  if (std::strcmp(mode, "idle") == 0) {
    TV.draw_circle(60, kRow, kRadius, WHITE);
    for (;;) TV.delay_frame(1);
  }
  if (std::strcmp(mode, "no-wait") == 0) {
    for (int i = 0; i < 600; ++i) TV.delay_frame(0), TV.delay_frame(-1);
    TV.draw_circle(60, kRow, kRadius, WHITE);
    sleep_for_ever();
  }
  if (std::strcmp(mode, "once") == 0) {
    TV.draw_circle(60, kRow, kRadius, WHITE);
    sleep_for_ever();
  }
  std::fprintf(stderr, "frames_sketch: unknown mode \"%s\"\n", mode);
  return 2;
}
