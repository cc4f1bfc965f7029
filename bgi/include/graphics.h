// SPDX-License-Identifier: MIT
// A small BGI-style drawing library: one window, drawn into through an
// off-screen picture that a thread of the library's own keeps on screen.
//
// Coordinates are screen pixels, (0, 0) top-left; anything outside the
// picture is clipped. All drawing calls come from one thread (the caller of
// initwindow). Each call is atomic against a repaint, and whatever is drawn
// shows in the window without any further call.
#ifndef TVHOST_BGI_GRAPHICS_H
#define TVHOST_BGI_GRAPHICS_H

// The calls a shared tvhost exports (it is built with hidden visibility):
// these and TVoutemul.h's, none of its internals.
#ifndef TVHOST_API
#if defined(__GNUC__) && !defined(_WIN32)
#define TVHOST_API __attribute__((visibility("default")))
#else
#define TVHOST_API
#endif
#endif

// Colour numbers 0..15 are the sixteen classic colours. Any number above 15
// is an RGB value in its low 24 bits: red in the lowest byte, then green,
// then blue.
enum colors {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

// Opens the window: a client area of width x height, fixed size, outer
// top-left corner at (left, top), black, drawing colour WHITE. Returns once
// the window stands and shows its picture: 0, or -1 when it could not be
// opened (the reason is shown in an "Error" box and on stderr). Only one
// window is supported. With closeflag set, closing the window ends the
// process with status 0; otherwise a close request is ignored. Drawing is
// always shown at once: dbflag is accepted for compatibility and ignored.
TVHOST_API int initwindow(int width, int height, const char* title = "Windows BGI",
                          int left = 0, int top = 0, bool dbflag = false, bool closeflag = true);

// Drawing with no window open shows an error and ends the process with
// status 1.
TVHOST_API void putpixel(int x, int y, int color);            // one pixel
TVHOST_API void setcolor(int color);                          // colour of later outlines
TVHOST_API int getcolor();
TVHOST_API void circle(int x, int y, int radius);             // 1-pixel outline; radius 0: the centre pixel
TVHOST_API void rectangle(int left, int top, int right, int bottom);  // closed outline, corners in any order
TVHOST_API void cleardevice();                                // whole picture to black

// Says that the picture is a whole frame now. The window shows whole
// frames: a sketch that draws frame after frame marks each end with this
// call (or starts each frame with cleardevice), and the window takes its
// picture at those moments. Without either, the window shows the picture
// as it stands between drawing calls. Returns at once; never waits for the
// screen. Without a window it does nothing.
TVHOST_API void framedone();

// Marks the picture a whole frame, as framedone() does, shows it, then
// waits until the next of the game's frames is due: `frames` sixtieths of a
// second after the last one was, the TV's own rate, whatever the display's.
// It returns shortly before the refresh that will show that frame, so that
// what the sketch draws next (and the keys it reads) is on screen then. A
// sketch more than a frame behind starts again from now, owing nothing.
// frames <= 0: marks the frame and returns at once. Without a window it
// does nothing.
TVHOST_API void framewait(int frames);

// Keyboard: whether an arrow key is held down at the moment of the call, as
// seen by the library's window (keys are released when it loses the focus).
// The keypad's 8, 2, 4 and 6 count as the arrows while NumLock is off.
enum arrow_key { ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT };
TVHOST_API bool keyheld(arrow_key key);

#endif
