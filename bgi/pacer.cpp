// SPDX-License-Identifier: MIT
#include "pacer.h"

#include <algorithm>

namespace bgi {

FramePacer::Clock::duration FramePacer::margin() const {
  return std::min<Clock::duration>(longest_frame_ + kSlack, refresh_ / 2);
}

FramePacer::Clock::time_point FramePacer::release_at(Clock::time_point now, int refreshes) {
  if (!started_) {
    started_ = true;
    target_ = now;
  } else {
    // From the planned release: a late wake-up counts against the frame.
    const Clock::duration frame = now - released_;
    longest_frame_ = std::max(frame, longest_frame_ - longest_frame_ / 64);
  }
  const Clock::duration margin = this->margin();
  target_ += refreshes * refresh_;
  if (target_ - margin < now) {
    // Too late for that refresh: the first one still in reach.
    const auto behind = (now + margin - target_ + refresh_ - Clock::duration(1)) / refresh_;
    target_ += behind * refresh_;
  }
  released_ = target_ - margin;
  return released_;
}

}  // namespace bgi
