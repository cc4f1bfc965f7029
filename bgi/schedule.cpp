// SPDX-License-Identifier: MIT
#include "schedule.h"

namespace bgi {

std::optional<PresentSchedule::Clock::time_point> PresentSchedule::wake_at(Clock::time_point now) const {
  if (present_now_) return now;
  if (present_wanted_ || settle_wanted_) return last_present_ + refresh_;
  return std::nullopt;
}

bool PresentSchedule::take_present(Clock::time_point now) {
  const bool refresh_passed = now >= last_present_ + refresh_;
  if (present_now_ || (present_wanted_ && refresh_passed)) {
    // A pixel stored while this copy starts can miss it without marking
    // the picture changed again; the settle copy a refresh later takes it.
    settle_wanted_ = present_wanted_ || settle_wanted_;
    present_now_ = present_wanted_ = false;
  } else if (settle_wanted_ && refresh_passed) {
    settle_wanted_ = false;
  } else {
    return false;
  }
  last_present_ = now;
  return true;
}

}  // namespace bgi
