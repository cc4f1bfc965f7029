// SPDX-License-Identifier: MIT
// The sketch's two ways of letting the page run, both Asyncify suspensions
// of the sketch's loop: the short turns of entry_hook.h, and the paced
// wait of framewait.
#ifndef TVHOST_BGI_WEB_TURNS_H
#define TVHOST_BGI_WEB_TURNS_H

namespace bgi {

// Suspends the sketch on a timer until the page's time (performance.now(),
// in ms) is `release_ms`; not at all when that has passed. In a hidden tab
// it sleeps until the tab is shown. The page's events go on being handled
// meanwhile.
void sleep_until_ms(double release_ms);

}  // namespace bgi

#endif
