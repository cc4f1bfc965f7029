// SPDX-License-Identifier: MIT
// What the SDL window asks of the desktop it runs on. Each platform folder
// (x11/, windows/) implements all of it; CMake picks the folder.
#ifndef TVHOST_BGI_SDL_PLATFORM_H
#define TVHOST_BGI_SDL_PLATFORM_H

#include <SDL.h>

#include <cstdint>
#include <string>

namespace bgi::platform {

void name_window_thread();  // so tools can tell it from the drawing thread

// Before SDL_Init: the process-wide set-up that must precede any display
// connection, and the displays SDL may try. Sets drivers to SDL's
// video-driver list (nullptr: SDL's choice or the user's). False, with the
// whole message for the user in error, when no display will do: SDL is
// then not started at all (its drivers crash or hang on some).
bool prepare_video_start(const char*& drivers, std::string& error);
// SDL_Init has returned, whether or not it started: undoes what
// prepare_video_start set for the start alone.
void video_start_over();
// Why SDL's video start failed after prepare_video_start, as the whole
// message for the user.
std::string no_display_message(const std::string& sdl_reason);
// What a start that keeps waiting waits for, in words for the user ("the
// X server at DISPLAY=:0"). Asked before the window thread runs.
std::string awaited_display();
// The drivers to name to a user whose SDL_VIDEODRIVER shows no window.
const char* display_drivers();

void before_window_created(const std::string& driver);
void window_created(SDL_Window* window);       // still hidden, no surface yet
// Where SDL placed the client area at the asked position and the desktop
// does not move it, moves the window so that the outer corner of its frame
// is there instead. Still hidden.
void place_outer_corner(SDL_Window* window, int left, int top);
void before_window_shown(SDL_Window* window);  // its surface made

// The desktop's scale where the window is: screen pixels to one of the
// desktop's units (1.5 at 150 %). 1 where the desktop does not scale, or
// scales the window's pixels itself (Wayland's compositor).
double desktop_scale(SDL_Window* window);

// Whether the "Error" box can be shown even when the video start found no
// display: a desktop that always has one to show it on.
bool error_box_without_display();
// Around the "Error" box: a box that SDL shows from a process of its own
// must go when the game does.
void error_box_showing(bool showing);

// A presenter of our own, for a window whose pixels SDL's window surface
// cannot take. open() says why it cannot either. The picture is width x
// height; it is shown scaled to the client area's size, shown.
bool open_own_presenter(SDL_Window* window, int width, int height, std::string& error);
bool own_presenter_active();
void own_present(const uint32_t* rgb, int shown_width, int shown_height);  // rgb: 0x00RRGGBB, width * height

}  // namespace bgi::platform

#endif
