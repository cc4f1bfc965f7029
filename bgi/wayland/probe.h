// SPDX-License-Identifier: MIT
// Whether a Wayland compositor answers, asked before SDL touches Wayland:
// SDL's driver crashes on a socket that closes or speaks another protocol,
// or on a compositor without a seat, and waits for ever on one that stays
// silent.
#ifndef TVHOST_BGI_WAYLAND_PROBE_H
#define TVHOST_BGI_WAYLAND_PROBE_H

#include <chrono>
#include <string>

namespace bgi::wayland {

// Connects where libwayland-client would (WAYLAND_DISPLAY, by default
// wayland-0, under XDG_RUNTIME_DIR unless absolute) and makes one round
// trip, all within patience. Empty when a compositor answered and offers
// what SDL's driver needs (wl_compositor, wl_shm, wl_seat, xdg_wm_base);
// otherwise why not, as words for a message (environment values quoted):
// "it offers no ..." when it answered without some of them.
std::string why_no_compositor(std::chrono::milliseconds patience);

}  // namespace bgi::wayland

#endif
