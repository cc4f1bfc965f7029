// SPDX-License-Identifier: MIT
// When the window asks the canvas for a picture, as a pure decision over a
// clock it is given: for a changed picture at most once a refresh, and once
// more a refresh after the last ask of a change (the settle copy, which
// brings a pixel stored while a copy between calls ran). Nothing to do:
// sleep until an event comes.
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

  void picture_changed() { ask_wanted_ = true; }

  // When to look again at the latest; nothing: wait for the next event.
  std::optional<Clock::time_point> wake_at(Clock::time_point now) const;
  // Whether to ask at now; when it says so, the ask counts as made at now.
  bool take_present(Clock::time_point now);
  // The window's first present, made outside the schedule, counts as an ask.
  void presented(Clock::time_point at) { last_ask_ = at; }

 private:
  Clock::duration refresh_;
  Clock::time_point last_ask_{};
  bool ask_wanted_ = false;     // the picture changed: ask when the refresh allows
  bool settle_wanted_ = false;  // one late copy after drawing stops
};

}  // namespace bgi

#endif
