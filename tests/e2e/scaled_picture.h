// SPDX-License-Identifier: MIT
// A grab of a window whose desktop scales, read back as the picture it
// shows: each picture pixel a block of the grab, by the layer's rule
// (screen x shows picture x * picture width / screen width, floored).
#ifndef TVHOST_TESTS_E2E_SCALED_PICTURE_H
#define TVHOST_TESTS_E2E_SCALED_PICTURE_H

#include <chrono>
#include <string>

#include "xwindow.h"

namespace e2e {

// The picture of the given size that the grab shows, one screen pixel of
// each block read (the block's first).
testx::Picture unscaled(const testx::Picture& shown, testx::Size picture);
// The picture scaled to the given size by the rule.
testx::Picture scaled(const testx::Picture& picture, testx::Size shown);
// Screen pixels of shown that differ from picture scaled by the rule, with
// the first few named in where.
int pixels_off_rule(const testx::Picture& shown, const testx::Picture& picture, std::string* where);

// The rectangle of green and blue screen pixels around the chomper at
// rest (its 8 x 7 blocks are all one or the other), searched within the
// sprite's place at the given factor, one block to each side.
struct Box {
  int left, top, width, height;
};
Box chomper_box(const testx::Picture& shown, double factor);

// Whether the sprite's top row, 0x3C in every animation frame, is two blue
// blocks, four green and two blue, each block 5 x f screen pixels wide
// (within one where f is not whole); why says what it found.
bool top_row_blocks_right(const testx::Picture& shown, const Box& box, double factor, std::string* why);

// The grab of a window at factor that shows the chomper at rest, sharp
// (the picture it shows left in picture); false if none did in timeout.
bool wait_for_sharp_chomper(Display* x, Window window, testx::Size client, std::chrono::milliseconds timeout,
                            testx::Picture& shown, testx::Picture& picture, std::string& why);

// The checks of a sharp grab at the client area's size: the sprite 8 x 7
// blocks of 5 x f where the rule puts them, every screen pixel the picture
// scaled by the rule, and only the game's colours.
void expect_sharp(const testx::Picture& shown, const testx::Picture& picture);

}  // namespace e2e

#endif
