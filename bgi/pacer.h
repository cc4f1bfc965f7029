// SPDX-License-Identifier: MIT
// When a paced sketch's next frame starts, as a pure decision over times it
// is given. The display refreshes every `refresh`; a sketch that waits for n
// refreshes draws for the refresh n after the one it drew for last, and is
// released a margin before it, so that its frame (and the keys it read) is
// on screen at that refresh. The margin is learned: the longest recent time
// from a release to the frame's end, plus a little. A frame that ends too
// late for its refresh starts no backlog: the next one draws for the first
// refresh it can still make.
#ifndef TVHOST_BGI_PACER_H
#define TVHOST_BGI_PACER_H

#include <chrono>

namespace bgi {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(Clock::duration refresh) : refresh_(refresh) {}
  void set_refresh(Clock::duration refresh) { refresh_ = refresh; }

  // Called at the end of a frame, at `now`, by a sketch that waits for
  // `refreshes` (> 0) refreshes: when to release it.
  Clock::time_point release_at(Clock::time_point now, int refreshes);

  Clock::duration margin() const;
  // The refresh the last release draws for.
  Clock::time_point target() const { return target_; }

  // Least and most margin: room for the present after the frame ends, and
  // no more than half a refresh, so a slow frame costs at most that much
  // of the wait.
  static constexpr Clock::duration kSlack = std::chrono::microseconds(1500);

 private:
  Clock::duration refresh_;
  bool started_ = false;
  Clock::time_point target_{};
  Clock::time_point released_{};
  Clock::duration longest_frame_{};  // decays, so one slow frame is forgotten
};

}  // namespace bgi

#endif
