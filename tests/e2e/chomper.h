// SPDX-License-Identifier: MIT
// What the game's picture should hold: the chomper sprite at one of its
// nine places, white ball outlines, and nothing in other colours. Checks
// work on one grab of the client area, which may catch a ball outline
// crossing the sprite, so sprite checks accept a few wrong blocks.
#ifndef TVHOST_TESTS_E2E_CHOMPER_H
#define TVHOST_TESTS_E2E_CHOMPER_H

#include <chrono>
#include <cstdint>
#include <string>

#include "xwindow.h"

namespace e2e {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x008000;  // set sprite bits
constexpr uint32_t kBlue = 0x000080;   // clear sprite bits

constexpr int kScale = 5;  // screen pixels per TV pixel
constexpr int kSpriteColumns = 8;
constexpr int kSpriteRows = 7;

// The sprite's top-left corner in TV pixels.
struct Place {
  int tv_x, tv_y;
};
// x follows Up/Down, y follows Left/Right.
constexpr int kXNoKey = 62, kXUp = 109, kXDown = 2;
constexpr int kYNoKey = 50, kYLeft = 86, kYRight = 2;
constexpr Place kRest{kXNoKey, kYNoKey};

std::string to_string(Place place);

// Block centres, of the 56, whose colour is one the sprite can have there
// in some animation frame.
int blocks_matching(const testx::Picture& picture, Place place);
bool shows_chomper(const testx::Picture& picture, Place place);
// Polls grabs of window until one shows the chomper at place, at most
// timeout; the last grab is left in last.
bool wait_for_chomper(Display* x, Window window, Place place, std::chrono::milliseconds timeout,
                      testx::Picture* last);
// No green or blue pixel anywhere in the sprite's rectangle.
bool free_of_chomper(const testx::Picture& picture, Place place);
// The colour of block (row, column)'s centre.
uint32_t block_colour(const testx::Picture& picture, Place place, int row, int column);
// The blocks as text (G green, B blue, W white, . black, ? other), for
// failure messages.
std::string blocks_as_text(const testx::Picture& picture, Place place);

int count_colour(const testx::Picture& picture, uint32_t rgb);
// Pixels that are none of black, white, green and blue.
int count_foreign(const testx::Picture& picture);

}  // namespace e2e

#endif
