// SPDX-License-Identifier: MIT
#include "chomper.h"

#include "wait.h"

namespace e2e {
namespace {

// The three distinct animation frames (the fourth repeats the first); bit 7
// is the leftmost TV pixel.
constexpr uint8_t kFrames[3][kSpriteRows] = {
    {0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
    {0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
    {0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C},
};

// A block passes if any one frame explains it: row 2, column 7 is green in the first frame (0xFF)
// and blue in the second (0xFC), so both pass there. White and black never do.
bool possible_colour(uint32_t rgb, int row, int column) {
  for (const auto& frame : kFrames) {
    // Column 0 reads bit 7. In row 0, 0x3C, column 2 shifts by 5 and leaves 1, a set bit.
    const bool set = frame[row] >> (7 - column) & 1;
    if (rgb == (set ? kGreen : kBlue)) return true;
  }
  return false;
}

}  // namespace

std::string to_string(Place place) {
  return "TV (" + std::to_string(place.tv_x) + "," + std::to_string(place.tv_y) + ") = screen (" +
         std::to_string(place.tv_x * kScale) + "," + std::to_string(place.tv_y * kScale) + ")";
}

uint32_t block_colour(const testx::Picture& picture, Place place, int row, int column) {
  const int x = (place.tv_x + column) * kScale + kScale / 2;
  const int y = (place.tv_y + row) * kScale + kScale / 2;
  // No 24-bit colour has this value, so a block off the picture matches no frame and prints as
  // '?'.
  if (x >= picture.width || y >= picture.height) return 0xFFFFFFFF;
  return picture.at(x, y);
}

// Blocks are judged one by one, not against a single frame, so a picture mixing two frames can
// still score 56.
int blocks_matching(const testx::Picture& picture, Place place) {
  int matching = 0;
  for (int row = 0; row < kSpriteRows; ++row)
    for (int column = 0; column < kSpriteColumns; ++column)
      matching += possible_colour(block_colour(picture, place, row, column), row, column);
  return matching;
}

bool shows_chomper(const testx::Picture& picture, Place place) {
  // A ball outline crosses at most a handful of block centres.
  return blocks_matching(picture, place) >= kSpriteRows * kSpriteColumns - 5;
}

bool wait_for_chomper(Display* x, Window window, Place place, std::chrono::milliseconds timeout,
                      testx::Picture* last) {
  return testx::wait_until(
      [&] {
        // A failed grab only means another poll; last keeps the grab before it, so after a timeout
        // it holds the newest picture there was.
        const auto picture = testx::grab(x, window);
        if (!picture) return false;
        *last = *picture;
        return shows_chomper(*picture, place);
      },
      timeout);
}

// Looks at every pixel, not just block centres, so a thin leftover edge counts too. At kRest that
// is x 310 to 349 and y 250 to 284.
bool free_of_chomper(const testx::Picture& picture, Place place) {
  for (int y = place.tv_y * kScale; y < (place.tv_y + kSpriteRows) * kScale; ++y) {
    for (int x = place.tv_x * kScale; x < (place.tv_x + kSpriteColumns) * kScale; ++x) {
      // Parts beyond the picture count as free.
      if (x >= picture.width || y >= picture.height) continue;
      const uint32_t rgb = picture.at(x, y);
      if (rgb == kGreen || rgb == kBlue) return false;
    }
  }
  return true;
}

std::string blocks_as_text(const testx::Picture& picture, Place place) {
  std::string text;
  for (int row = 0; row < kSpriteRows; ++row) {
    // Each row starts with a line break, so the text can follow a message directly.
    text += "\n  ";
    for (int column = 0; column < kSpriteColumns; ++column) {
      const uint32_t rgb = block_colour(picture, place, row, column);
      text += rgb == kGreen ? 'G' : rgb == kBlue ? 'B' : rgb == kWhite ? 'W' : rgb == kBlack ? '.' : '?';
    }
  }
  return text;
}

int count_colour(const testx::Picture& picture, uint32_t rgb) {
  int count = 0;
  for (uint32_t pixel : picture.rgb) count += pixel == rgb;
  return count;
}

int count_foreign(const testx::Picture& picture) {
  int count = 0;
  for (uint32_t pixel : picture.rgb)
    count += pixel != kBlack && pixel != kWhite && pixel != kGreen && pixel != kBlue;
  return count;
}

}  // namespace e2e
