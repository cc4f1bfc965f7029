// SPDX-License-Identifier: MIT
// When a paced sketch's next frame starts, as a pure decision over times it
// is given. The game's clock runs at the TV's 60 frames a second, whatever
// the display: a sketch that waits for n frames draws the frame due n/60 s
// after the last one's due time. The display only decides when a frame is
// shown:
// - where its rate is within 0.5 % of k × 60 Hz (k = 1 to 4), a frame is
//   every k-th refresh: even motion, and the game's speed is the display's
//   over k;
// - otherwise each frame is shown at the refresh nearest its due time, so
//   on a 144 Hz display frames stay 2 or 3 refreshes, and at 50 or 30 Hz
//   some are drawn and never shown.
// The sketch is released a margin before the refresh its frame is shown at,
// so that the keys it reads are on screen then. The margin is learned: the
// longest recent time from a release to the frame's end, plus a little.
// No catch-up: a sketch more than a frame behind its clock (a slow frame, a
// stopped process, a hidden tab) starts again from now, and such a frame is
// not learned as a long one.
#ifndef TVHOST_BGI_PACER_H
#define TVHOST_BGI_PACER_H

#include <chrono>

namespace bgi {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kTvFrame = std::chrono::nanoseconds(16666667);  // 1/60 s
  // Least margin: room for the present after the frame ends.
  static constexpr Clock::duration kSlack = std::chrono::microseconds(1500);

  explicit FramePacer(Clock::duration refresh) { set_refresh(refresh); }
  // The display's refresh period; may change at any time (another display,
  // another mode). Refreshes are counted from the last shown frame's.
  void set_refresh(Clock::duration refresh);
  Clock::duration refresh() const { return refresh_; }

  // Called at the end of a frame, at `now`, by a sketch that waits for
  // `frames` (> 0) frames: when to release it.
  Clock::time_point release_at(Clock::time_point now, int frames);

  // Refreshes a frame while the display is locked to the clock; 0: not locked.
  int refreshes_per_frame() const { return locked_refreshes_; }
  // The game's frame period: k refreshes where locked, else 1/60 s.
  Clock::duration frame_period() const { return locked_refreshes_ ? locked_refreshes_ * refresh_ : kTvFrame; }
  Clock::duration margin() const;
  Clock::time_point due() const { return due_; }      // of the frame last released for
  Clock::time_point shown() const { return shown_; }  // the refresh it is shown at

 private:
  // The refresh nearest t.
  Clock::time_point nearest_refresh(Clock::time_point t) const;
  // The first refresh at or after t.
  Clock::time_point refresh_from(Clock::time_point t) const;

  Clock::duration refresh_{};
  int locked_refreshes_ = 0;
  bool started_ = false;
  Clock::time_point grid_{};  // a refresh; the others are whole periods from it
  Clock::time_point due_{};
  Clock::time_point shown_{};
  Clock::time_point released_{};
  Clock::duration longest_frame_{};  // decays, so one slow frame is forgotten
};

}  // namespace bgi

#endif
