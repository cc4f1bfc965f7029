// SPDX-License-Identifier: MIT
// The sketch's two ways of letting the page run, both Asyncify suspensions
// of the sketch's loop: the short turns of entry_hook.h, and the paced
// wait of framewait.
#ifndef TVHOST_BGI_WEB_TURNS_H
#define TVHOST_BGI_WEB_TURNS_H

#include <chrono>

namespace bgi {

// Suspends the sketch on a timer until `release` (at once when it has
// passed). In a hidden tab the browser holds timers back, to a second or
// more; the page's events go on being handled meanwhile.
void sleep_until(std::chrono::steady_clock::time_point release);

}  // namespace bgi

#endif
