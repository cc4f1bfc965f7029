// SPDX-License-Identifier: MIT
// A grab of a window whose desktop scales, read back as the picture it
// shows: each picture pixel a block of the grab, by the layer's rule
// (screen x shows picture x * picture width / screen width, floored).
#ifndef TVHOST_TESTS_E2E_SCALED_PICTURE_H
#define TVHOST_TESTS_E2E_SCALED_PICTURE_H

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

}  // namespace e2e

#endif
