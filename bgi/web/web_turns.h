// SPDX-License-Identifier: MIT
// The sketch's two ways of letting the page run, both Asyncify suspensions
// of the sketch's loop: the short turns of entry_hook.h, and the paced
// wait of framewait.
#ifndef TVHOST_BGI_WEB_TURNS_H
#define TVHOST_BGI_WEB_TURNS_H

namespace bgi {

// Suspends the sketch until `refreshes` (> 0) animation frames of the page
// have come, and resumes it inside the last one. In a hidden tab the page
// has none, so the sketch sleeps until the tab is shown again. The page's
// events go on being handled meanwhile.
void wait_for_animation_frames(int refreshes);

}  // namespace bgi

#endif
