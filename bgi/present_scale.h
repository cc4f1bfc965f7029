// SPDX-License-Identifier: MIT
// The picture on a screen whose desktop scales: the window's client area is
// the picture's size in the desktop's units, and the picture fills it by
// nearest-neighbour scaling, so it stays sharp. The picture itself, and
// everything drawn on it, keeps its own size; only the present scales.
#ifndef TVHOST_BGI_PRESENT_SCALE_H
#define TVHOST_BGI_PRESENT_SCALE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bgi {

struct ShownSize {
  int width = 0, height = 0;
  bool operator==(const ShownSize& other) const { return width == other.width && height == other.height; }
  bool operator!=(const ShownSize& other) const { return !(*this == other); }
};

// The client area for a picture at the desktop's scale factor (screen
// pixels to one of its units), never larger than the work area: the largest
// factor up to factor that fits there, but at least 1. A work area of 0 or
// less, or a factor that is no number, counts as none.
ShownSize shown_size(int width, int height, double factor, int work_width, int work_height);

// Scales a picture of one size to another, nearest neighbour: destination
// column x shows source column x * from / to, so each source pixel becomes
// a block of floor(f) or ceil(f) screen pixels, all equal where f is whole.
// The maps are made once for a size; a destination row that repeats the
// row above is copied whole.
class PresentScaler {
 public:
  void set_sizes(ShownSize from, ShownSize to);
  ShownSize from() const { return from_; }
  ShownSize to() const { return to_; }
  bool scales() const { return from_ != to_; }

  // from: from().width * from().height pixels, rows packed; to: rows of
  // to().width pixels, to_pitch bytes apart.
  void scale(const uint32_t* from, void* to, size_t to_pitch) const {
    scale_part(from, to, to_pitch, {0, 0, from_.width, from_.height});
  }
  // Only the screen pixels that show the picture's rectangle.
  struct Part {
    int left, top, right, bottom;  // picture pixels, right and bottom one past
  };
  void scale_part(const uint32_t* from, void* to, size_t to_pitch, Part part) const;
  // The first screen column (row) that shows picture column (row) i; i may
  // be the width (height), for the end of the last.
  int first_column_showing(int i) const;
  int first_row_showing(int i) const;

 private:
  ShownSize from_, to_;
  std::vector<uint32_t> source_column_;  // for each destination column
  std::vector<uint32_t> source_row_;     // for each destination row
  int whole_columns_ = 0;                // to.width / from.width when whole, else 0
};

}  // namespace bgi

#endif
