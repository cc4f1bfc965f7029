// SPDX-License-Identifier: MIT
// Tiny ASCII pictures of a canvas region: '.' for black, '#' for anything else.
#ifndef TVHOST_TESTS_PICTURE_H
#define TVHOST_TESTS_PICTURE_H

#include <string>
#include <vector>

#include "canvas.h"

inline std::vector<std::string> picture_of(const bgi::Canvas& canvas) {
  std::vector<std::string> rows;
  for (int y = 0; y < canvas.height(); ++y) {
    std::string row;
    for (int x = 0; x < canvas.width(); ++x) row += canvas.pixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

#endif
