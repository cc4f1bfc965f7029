// SPDX-License-Identifier: MIT
#include "paced_wait.h"

#include <atomic>
#include <cstdint>
#include <thread>

#include "backend.h"
#include "pacer.h"

namespace bgi {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int64_t> display_refresh_ns{0};  // 0: none reported, the TV's own 60 Hz

// On the drawing thread alone; set up before the drawing calls reach the
// canvas.
Canvas* paced_canvas = nullptr;
FramePacer pacer{FramePacer::kTvFrame};

// The window thread ends the process from its own thread whenever it must,
// also while the sketch sleeps here.
void wait_for_frames(int frames) {
  paced_canvas->publish_frame();
  const int64_t refresh_ns = display_refresh_ns.load(std::memory_order_relaxed);
  pacer.set_refresh(refresh_ns > 0 ? Clock::duration(std::chrono::nanoseconds(refresh_ns)) : FramePacer::kTvFrame);
  std::this_thread::sleep_until(pacer.release_at(Clock::now(), frames));
}

}  // namespace

void set_display_refresh(Clock::duration refresh) {
  display_refresh_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(refresh).count(),
                           std::memory_order_relaxed);
}

void start_pacing(Canvas* canvas) {
  paced_canvas = canvas;
  set_frame_waiter(wait_for_frames);
}

}  // namespace bgi
