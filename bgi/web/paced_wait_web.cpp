// SPDX-License-Identifier: MIT
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backend.h"
#include "pacer.h"
#include "refresh_meter.h"
#include "web_pacing.h"
#include "web_turns.h"

namespace bgi {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

Canvas* paced_canvas = nullptr;
FramePacer pacer{FramePacer::kTvFrame};
RefreshMeter refresh_meter;
bool waiting = false;
bool ever_waited = false;
Clock::time_point came_back{};  // from the last wait

// The pacer counts refreshes from a time of its own choosing; the page's
// come at the animation frames' timestamps. The pacer is given the page's
// time (performance.now(), in ms) plus an offset that puts its refreshes on
// the page's, so that a frame is published just before the animation frame
// that shows it, not astride one: there timer jitter would show two frames
// at one refresh and none at the next.
double offset_ms = 0;
double last_frame_ms = -1;  // the latest animation frame's timestamp
// Older than this, the page's refreshes are not counted on from it.
constexpr double kFreshFor_ms = 1000;
// The most the offset moves a frame: the pacer sees its clock jump by no
// more, which it takes as a frame that much longer or shorter.
constexpr double kMostMove_ms = 0.5;

Clock::time_point pacer_time(double page_ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Ms(page_ms + offset_ms)));
}
double page_ms_of(Clock::time_point pacer_t) { return Ms(pacer_t.time_since_epoch()).count() - offset_ms; }

Clock::duration measured_refresh() {
  const double ms = refresh_meter.period_ms();
  if (ms <= 0) return FramePacer::kTvFrame;  // none measured yet: the TV's own rate
  return std::chrono::duration_cast<Clock::duration>(Ms(ms));
}

// A quarter of the way a frame towards the page's refresh nearest the one
// the pacer plans to show the frame at.
void follow_page_refreshes(double now_ms) {
  const double period = refresh_meter.period_ms();
  if (period <= 0 || last_frame_ms < 0 || now_ms - last_frame_ms > kFreshFor_ms) return;
  const double planned = page_ms_of(pacer.shown());
  const double page_refresh = last_frame_ms + std::round((planned - last_frame_ms) / period) * period;
  offset_ms -= std::clamp((page_refresh - planned) / 4, -kMostMove_ms, kMostMove_ms);
}

// Close and the page's other events are handled during the sleep; Close
// ends the program there as anywhere.
void wait_for_frames(int frames) {
  paced_canvas->publish_frame();
  pacer.set_refresh(measured_refresh());
  const double now_ms = emscripten_get_now();
  const double release_ms = page_ms_of(pacer.release_at(pacer_time(now_ms), frames));
  follow_page_refreshes(now_ms);
  waiting = true;
  ever_waited = true;
  sleep_until_ms(release_ms);
  waiting = false;
  came_back = Clock::now();
}

}  // namespace

void start_web_pacing(Canvas* canvas) {
  paced_canvas = canvas;
  set_frame_waiter(wait_for_frames);
}

void note_animation_frame(double time_ms, double interval_ms) {
  last_frame_ms = time_ms;
  if (interval_ms > 0) refresh_meter.add(interval_ms);
}

bool paced_at(Clock::time_point now, Clock::duration patience) {
  return waiting || (ever_waited && now < came_back + patience);
}

Clock::time_point paced_until(Clock::duration patience) { return came_back + patience; }

}  // namespace bgi
