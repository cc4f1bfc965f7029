// SPDX-License-Identifier: MIT
#include <chrono>

#include "backend.h"
#include "pacer.h"
#include "refresh_meter.h"
#include "web_pacing.h"
#include "web_turns.h"

namespace bgi {
namespace {

using Clock = std::chrono::steady_clock;

Canvas* paced_canvas = nullptr;
FramePacer pacer{FramePacer::kTvFrame};
RefreshMeter refresh_meter;
bool waiting = false;
bool ever_waited = false;
Clock::time_point came_back{};  // from the last wait

Clock::duration measured_refresh() {
  const double ms = refresh_meter.period_ms();
  if (ms <= 0) return FramePacer::kTvFrame;  // none measured yet: the TV's own rate
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// Close and the page's other events are handled during the sleep; Close
// ends the program there as anywhere.
void wait_for_frames(int frames) {
  paced_canvas->publish_frame();
  pacer.set_refresh(measured_refresh());
  waiting = true;
  ever_waited = true;
  sleep_until(pacer.release_at(Clock::now(), frames));
  waiting = false;
  came_back = Clock::now();
}

}  // namespace

void start_web_pacing(Canvas* canvas) {
  paced_canvas = canvas;
  set_frame_waiter(wait_for_frames);
}

void note_refresh_interval(double interval_ms) { refresh_meter.add(interval_ms); }

bool paced_at(Clock::time_point now, Clock::duration patience) {
  return waiting || (ever_waited && now < came_back + patience);
}

Clock::time_point paced_until(Clock::duration patience) { return came_back + patience; }

}  // namespace bgi
