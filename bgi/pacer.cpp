// SPDX-License-Identifier: MIT
#include "pacer.h"

#include <algorithm>

namespace bgi {

void FramePacer::set_refresh(Clock::duration refresh) {
  if (refresh <= Clock::duration::zero()) refresh = kTvFrame;
  if (refresh == refresh_) return;
  refresh_ = refresh;
  locked_refreshes_ = 0;
  for (int k = 1; k <= 4; ++k) {
    const Clock::duration off = k * refresh - kTvFrame;
    if (std::max(off, -off) * 200 <= kTvFrame) locked_refreshes_ = k;
  }
  // The refreshes of the new rate start at the last shown frame's, and the
  // clock from there, so that a locked display's frames fall on refreshes.
  grid_ = shown_;
  due_ = shown_;
}

FramePacer::Clock::duration FramePacer::margin() const {
  return std::min<Clock::duration>(longest_frame_ + kSlack, frame_period() / 2);
}

FramePacer::Clock::time_point FramePacer::nearest_refresh(Clock::time_point t) const {
  const Clock::duration from_half_before = t - grid_ + refresh_ / 2;
  Clock::duration::rep periods = from_half_before / refresh_;
  if (from_half_before % refresh_ < Clock::duration::zero()) --periods;  // down, also before the grid's origin
  return grid_ + periods * refresh_;
}

FramePacer::Clock::time_point FramePacer::refresh_from(Clock::time_point t) const {
  const Clock::time_point nearest = nearest_refresh(t);
  return nearest < t ? nearest + refresh_ : nearest;
}

FramePacer::Clock::time_point FramePacer::release_at(Clock::time_point now, int frames) {
  const Clock::duration period = frame_period();
  if (!started_) {
    started_ = true;
    grid_ = due_ = shown_ = now;
  } else {
    // From the planned release: a late wake-up counts against the frame.
    // A frame longer than a whole period is a stop or a slow frame, which
    // no margin can help.
    const Clock::duration frame = now - released_;
    const Clock::duration decayed = longest_frame_ - longest_frame_ / 64;
    longest_frame_ = frame < period ? std::max(frame, decayed) : decayed;
  }
  const Clock::duration margin = this->margin();
  due_ += frames * period;
  shown_ = nearest_refresh(due_);
  if (due_ + period < now) {
    // More than a frame behind: start again from the first refresh the
    // sketch can still make, owing nothing.
    shown_ = due_ = refresh_from(now + margin);
  }
  released_ = std::max(now, shown_ - margin);
  return released_;
}

}  // namespace bgi
