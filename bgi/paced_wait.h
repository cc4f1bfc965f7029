// SPDX-License-Identifier: MIT
// framewait on the desktop: the frame is published to the window, and the
// sketch sleeps on its own thread until the game's clock releases it
// (pacer.h). The window thread only tells the display's refresh period.
#ifndef TVHOST_BGI_PACED_WAIT_H
#define TVHOST_BGI_PACED_WAIT_H

#include <chrono>

#include "canvas.h"

namespace bgi {

// Any thread, whenever the display's rate is learned or changes.
void set_display_refresh(std::chrono::steady_clock::duration refresh);
// framewait publishes canvas's frames and waits from now on.
void start_pacing(Canvas* canvas);

}  // namespace bgi

#endif
