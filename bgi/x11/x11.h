// SPDX-License-Identifier: MIT
// What the X11 files share: SDL's window as Xlib sees it.
#ifndef TVHOST_BGI_X11_H
#define TVHOST_BGI_X11_H

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace bgi::x11 {

// The X11 side of SDL's window, when there is one.
bool window_info(SDL_Window* window, SDL_SysWMinfo& info);

void catch_lost_connection();   // process-wide: before SDL connects
void catch_errors();            // process-wide: after SDL's video start
void watch_window(SDL_Window* window);
void prefer_a_visual_sdl_can_show();
void offer_no_maximise(SDL_Window* window);
// Why the X server DISPLAY names does not take us (a connection of our
// own), or empty when it does.
std::string cause_of_no_connection();
void release_checking_connection();  // once SDL has connected, or failed to
std::string shortage_of_descriptors();  // the system's words, or empty
long screen_of_display();  // DISPLAY's screen number, 0 when it names none

// The start's process-wide set-up (start_guards.cpp).
void keep_standard_descriptors_open();
void keep_off_session_buses();
// Why the X authority file Xlib would read cannot be read safely (a FIFO
// or a device would hold Xlib for ever), or empty when it can.
std::string authority_file_problem();
// Whether memory is so short that an allocation of a few megabytes fails.
bool memory_short();
void skip_compose_table();        // for SDL's video start only
void give_back_compose_setting();  // once it is over

}  // namespace bgi::x11

#endif
