// SPDX-License-Identifier: MIT
#include "schedule.h"

namespace bgi {

std::optional<PresentSchedule::Clock::time_point> PresentSchedule::wake_at(Clock::time_point) const {
  if (ask_wanted_ || settle_wanted_) return last_ask_ + refresh_;
  return std::nullopt;
}

bool PresentSchedule::take_present(Clock::time_point now) {
  if (now < last_ask_ + refresh_) return false;
  if (ask_wanted_) {
    // A pixel stored while this copy starts can miss it without marking
    // the picture changed again; the settle copy a refresh later takes it.
    settle_wanted_ = true;
    ask_wanted_ = false;
  } else if (settle_wanted_) {
    settle_wanted_ = false;
  } else {
    return false;
  }
  last_ask_ = now;
  return true;
}

}  // namespace bgi
