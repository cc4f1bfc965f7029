// SPDX-License-Identifier: MIT
// The page's side of the web backend, written in JavaScript (bgi_web.js).
#ifndef TVHOST_BGI_WEB_PAGE_H
#define TVHOST_BGI_WEB_PAGE_H

#include <cstdint>

extern "C" {
// Sizes the page's <canvas>, sets the page's title and starts listening to
// the keyboard, focus and the Close control. 0 when there is no <canvas>.
int bgi_web_open(int width, int height, const char* title);
// One call to bgi_web_animation_frame at the next animation frame, however
// often this is asked before it.
void bgi_web_request_animation_frame();
// The same, once `ms` have passed; of several such asks the earliest
// stands.
void bgi_web_animation_frame_after(double ms);
// Shows width x height RGBA pixels (bytes R, G, B, A) on the <canvas>.
void bgi_web_put_picture(const uint8_t* rgba, int width, int height);
// Gives the browser a turn: the sketch's loop is suspended until a message
// posted to the page itself comes back, after whatever the browser had to
// do. Only ever called from the sketch's own calls (Asyncify import).
void bgi_web_yield();
// Suspends the sketch's loop for `ms` on a timer (Asyncify import).
void bgi_web_sleep(double ms);
// Shows a failure on the page (the "Error" box of the web).
void bgi_web_show_error(const char* message);
}

#endif
