// SPDX-License-Identifier: MIT
// When the window presents, as a pure decision over a clock it is given:
// at once when the window lost its pixels; for a changed picture at most
// once a refresh; and once more a refresh after the last present of a
// change (the settle copy, which brings a pixel stored while that copy ran).
// Nothing to do: sleep until an event comes.
#ifndef TVHOST_BGI_SCHEDULE_H
#define TVHOST_BGI_SCHEDULE_H

#include <chrono>
#include <optional>

namespace bgi {

class PresentSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PresentSchedule(Clock::duration refresh) : refresh_(refresh) {}
  void set_refresh(Clock::duration refresh) { refresh_ = refresh; }
  Clock::duration refresh() const { return refresh_; }

  void picture_changed() { present_wanted_ = true; }
  void pixels_lost() { present_now_ = true; }

  // When to look again at the latest; nothing: wait for the next event.
  std::optional<Clock::time_point> wake_at(Clock::time_point now) const;
  // Whether to present at now; when it says so, the present counts as
  // started at now. The period runs from copy to copy, so the present's own
  // time does not stretch it.
  bool take_present(Clock::time_point now);
  // When a present counts as made: the first present, made outside the
  // schedule, and every present whose copy waited for the sketch's frame
  // boundary.
  void presented(Clock::time_point start) { last_present_ = start; }

 private:
  Clock::duration refresh_;
  Clock::time_point last_present_{};
  bool present_wanted_ = false;  // the picture changed: present when the refresh allows
  bool present_now_ = false;     // the window lost its pixels: present at once
  bool settle_wanted_ = false;   // one late copy after drawing stops
};

}  // namespace bgi

#endif
