// SPDX-License-Identifier: MIT
// What TV calls should draw, worked out per screen pixel in 128 bits with
// no clamping: the yardstick for TV coordinates far beyond the int range.
#ifndef TVHOST_TESTS_WIDE_REFERENCE_H
#define TVHOST_TESTS_WIDE_REFERENCE_H

#include <cstdint>
#include <vector>

namespace reference {

using Wide = __int128;

// lit[y * width + x] of a width x height picture.
using Picture = std::vector<bool>;

// The plain midpoint loop over its first max_steps steps, clipped per pixel.
Picture loop_circle(int width, int height, Wide cx, Wide cy, Wide radius, Wide max_steps);
// The same circle pixel by pixel: (x, y) is lit when one of its offsets
// from the centre, |dx| or |dy|, is a step the loop reaches and the other
// is the loop's y at that step.
Picture circle(int width, int height, Wide cx, Wide cy, Wide radius);
Picture rectangle(int width, int height, Wide left, Wide top, Wide right, Wide bottom);
Picture point(int width, int height, Wide x, Wide y);

// The colour of screen pixel (x, y) when the TV bitmap a is painted with
// its top-left at TV (xorg, yorg) at `scale`: 1 for a set bit, 2 for a
// clear one, 0 outside it.
int bitmap_at(const uint8_t* a, int64_t xorg, int64_t yorg, int64_t scale, int64_t x, int64_t y);

}  // namespace reference

#endif
