// SPDX-License-Identifier: MIT
// framewait in the browser (paced_wait_web.cpp): the frame is published
// for the page's next animation frame, and the sketch sleeps on a timer
// until the game's clock (pacer.h) releases it. A timer, not the animation
// frames: on a display of any rate, even a browser that gives a thousand
// animation frames a second, the sketch wakes once a frame of its own.
// The window feeds in the refresh it measures.
#ifndef TVHOST_BGI_WEB_PACING_H
#define TVHOST_BGI_WEB_PACING_H

#include <chrono>

#include "canvas.h"

namespace bgi {

// framewait publishes canvas's frames and waits from now on.
void start_web_pacing(Canvas* canvas);
// An animation frame's timestamp (performance.now(), ms), and the time
// since the one before when that one asked for this one (else 0): two
// consecutive frames measure the refresh.
void note_animation_frame(double time_ms, double interval_ms);
// Whether the sketch paces itself at `now`: it sleeps in framewait's wait,
// or drew for less than `patience` since it came back from it, however
// long its waits. Such a sketch's frames need no asking.
bool paced_at(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration patience);
// When a sketch that is drawing and has stopped waiting stops counting as
// paced.
std::chrono::steady_clock::time_point paced_until(std::chrono::steady_clock::duration patience);

}  // namespace bgi

#endif
