// SPDX-License-Identifier: MIT
// Whether a Wayland compositor answers, asked before SDL touches Wayland:
// SDL's driver crashes on a socket that closes or speaks another protocol,
// and waits for ever on one that stays silent.
#ifndef TVHOST_BGI_WAYLAND_PROBE_H
#define TVHOST_BGI_WAYLAND_PROBE_H

#include <chrono>
#include <string>

namespace bgi::wayland {

// Connects where libwayland-client would (WAYLAND_DISPLAY, by default
// wayland-0, under XDG_RUNTIME_DIR unless absolute) and makes one round
// trip, all within patience. Empty when a compositor answered and offers a
// wl_compositor; otherwise why not, as words for a message (environment
// values quoted).
std::string why_no_compositor(std::chrono::milliseconds patience);

}  // namespace bgi::wayland

#endif
