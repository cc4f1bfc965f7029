// SPDX-License-Identifier: MIT
#include "present_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bgi {
namespace {

// Source index of each destination index: floor(i * from / to), in 64 bits
// so that no size overflows.
std::vector<uint32_t> nearest_map(int from, int to) {
  std::vector<uint32_t> map(static_cast<size_t>(to));
  // The product is taken before the division, so the error does not build up along the row: 3
  // pixels onto 5 give 0, 0, 1, 1, 2. As i stays below to, the index stays below from.
  for (int i = 0; i < to; ++i) map[static_cast<size_t>(i)] = static_cast<uint32_t>(int64_t{i} * from / to);
  return map;
}

// Each source pixel written k times side by side; the one loop the
// compiler can unroll for the common whole factors.
template <int K>
void repeat_row(const uint32_t* from, uint32_t* to, int width) {
  for (int x = 0; x < width; ++x)
    for (int i = 0; i < K; ++i) to[x * K + i] = from[x];
}

// The inverse of the map: ceil(i * to / from).
int first_showing(int i, int from, int to) {
  // Adding from - 1 rounds up: with 3 pixels on 5, pixel 1 starts at (5 + 2) / 3 = 2, and i = 3
  // gives 5, the end of the row. An empty source gives 0 instead of a division by zero.
  return from > 0 ? static_cast<int>((int64_t{i} * to + from - 1) / from) : 0;
}

}  // namespace

ShownSize shown_size(int width, int height, double factor, int work_width, int work_height) {
  // Written as a negation so that a NaN, which fails every comparison, also becomes 1.
  if (!(factor >= 1) || !std::isfinite(factor)) factor = 1;
  const bool has_work_area = work_width > 0 && work_height > 0;
  if (has_work_area) {
    // The tighter axis decides for both, which keeps the proportions: 800 x 600 at factor 2 in a
    // 1280 x 1024 area gets min(1.6, 1.70) = 1.6, so 1280 x 960.
    const double fits = std::min(double(work_width) / width, double(work_height) / height);
    factor = std::max(1.0, std::min(factor, fits));
  }
  // Rounded to the nearest pixel, but never past the work area.
  int shown_width = std::max(width, int(std::lround(width * factor)));
  int shown_height = std::max(height, int(std::lround(height * factor)));
  if (has_work_area) {
    shown_width = std::max(width, std::min(shown_width, work_width));
    shown_height = std::max(height, std::min(shown_height, work_height));
  }
  return {shown_width, shown_height};
}

void PresentScaler::set_sizes(ShownSize from, ShownSize to) {
  if (from == from_ && to == to_) return;
  from_ = from;
  to_ = to;
  source_column_ = nearest_map(from.width, to.width);
  source_row_ = nearest_map(from.height, to.height);
  whole_columns_ = from.width > 0 && to.width % from.width == 0 ? to.width / from.width : 0;
}

int PresentScaler::first_column_showing(int i) const { return first_showing(i, from_.width, to_.width); }
int PresentScaler::first_row_showing(int i) const { return first_showing(i, from_.height, to_.height); }

void PresentScaler::scale_part(const uint32_t* from, void* to, size_t to_pitch, Part part) const {
  auto* bytes = static_cast<unsigned char*>(to);
  // The part is not clipped here, so it must lie within the picture. Each end is the next pixel's
  // start, so adjoining parts neither overlap nor leave a gap.
  const int first_x = first_column_showing(part.left), end_x = first_column_showing(part.right);
  const int first_y = first_row_showing(part.top), end_y = first_row_showing(part.bottom);
  const size_t span_bytes = static_cast<size_t>(end_x - first_x) * sizeof(uint32_t);
  for (int y = first_y; y < end_y; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y) * to_pitch);
    const uint32_t source = source_row_[static_cast<size_t>(y)];
    // The part's first row is always built from the source: the row above it was not written by
    // this call and may show an older picture.
    if (y > first_y && source == source_row_[static_cast<size_t>(y) - 1]) {
      std::memcpy(row + first_x, reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y - 1) * to_pitch) + first_x,
                  span_bytes);
      continue;
    }
    const uint32_t* line = from + static_cast<size_t>(source) * from_.width;
    // At a whole factor k, first_x is exactly part.left * k, so the blocks start on a pixel's
    // edge; other factors, and whole ones above 4, go through the column map.
    switch (whole_columns_) {
      case 1: std::memcpy(row + first_x, line + part.left, span_bytes); break;
      case 2: repeat_row<2>(line + part.left, row + first_x, part.right - part.left); break;
      case 3: repeat_row<3>(line + part.left, row + first_x, part.right - part.left); break;
      case 4: repeat_row<4>(line + part.left, row + first_x, part.right - part.left); break;
      default:
        for (int x = first_x; x < end_x; ++x) row[x] = line[source_column_[static_cast<size_t>(x)]];
        break;
    }
  }
}

}  // namespace bgi
