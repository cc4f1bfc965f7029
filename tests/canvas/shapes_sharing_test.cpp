// SPDX-License-Identifier: MIT
// Every call that touches many pixels against a copying thread: a drawing
// thread draws one whole shape over and over, in two colours by turns, and
// no copy may show that shape in both (a torn shape). Each case runs for a
// fixed time, so a copy shut out by the drawing fails it instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 600, kHeight = 480;
constexpr uint32_t kBlue = 0x000080, kGreen = 0x008000, kWhite = 0xFFFFFF;

struct ShapeCase {
  const char* name;
  std::function<void(bgi::Canvas&, uint32_t)> draw;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// The shapes are as large as the picture allows, so that each call takes
// as long as it can: a copy that does not wait for it lands inside it.
const ShapeCase kShapes[] = {
    {"Clear", [](bgi::Canvas& canvas, uint32_t rgb) { canvas.clear(rgb); }},
    {"Rectangle", [](bgi::Canvas& canvas, uint32_t rgb) { canvas.rectangle(0, 0, kWidth - 1, kHeight - 1, rgb); }},
    {"Circle", [](bgi::Canvas& canvas, uint32_t rgb) { canvas.circle(kWidth / 2, kHeight / 2, kHeight / 2 - 1, rgb); }},
    {"CircleCrossingTheEdges", [](bgi::Canvas& canvas, uint32_t rgb) { canvas.circle(kWidth / 2, kHeight / 2, kHeight / 2 + 30, rgb); }},
};

// Which pixels the shape covers: drawn once on a black picture of its own.
std::vector<size_t> pixels_of(const ShapeCase& shape) {
  bgi::Canvas alone(kWidth, kHeight);
  shape.draw(alone, kWhite);
  std::vector<size_t> covered;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (alone.pixel(x, y) == kWhite) covered.push_back(size_t(y) * kWidth + x);
  return covered;
}

class ShapeAgainstCopies : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeAgainstCopies, EveryCopyShowsTheShapeWholeInOneColour) {
  const ShapeCase& shape = GetParam();
  const std::vector<size_t> covered = pixels_of(shape);
  ASSERT_GT(covered.size(), 500u) << "the shape is too small to tear";

  bgi::Canvas canvas(kWidth, kHeight);
  shape.draw(canvas, kBlue);
  std::vector<uint32_t> copy(size_t(kWidth) * kHeight);
  int copies = 0, torn = 0;
  size_t blue_in_first_torn = 0;
  std::atomic<long> shapes_drawn{0};
  {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300);
    std::thread drawing([&] {
      for (bool blue = false; Clock::now() < end; blue = !blue) {
        shape.draw(canvas, blue ? kBlue : kGreen);
        shapes_drawn.fetch_add(1, std::memory_order_relaxed);
      }
    });
    long drawn_at_last_copy = -1;
    while (Clock::now() < end) {
      // Each copy after at least one more shape: back-to-back copies could
      // keep the drawing thread from the lock between them.
      while (shapes_drawn.load(std::memory_order_relaxed) == drawn_at_last_copy && Clock::now() < end)
        std::this_thread::yield();
      drawn_at_last_copy = shapes_drawn.load(std::memory_order_relaxed);
      canvas.copy_to(copy.data());
      ++copies;
      size_t blue = 0, green = 0;
      for (const size_t at : covered) {
        blue += copy[at] == kBlue;
        green += copy[at] == kGreen;
      }
      const bool whole = (blue == covered.size() && green == 0) || (green == covered.size() && blue == 0);
      if (!whole && torn++ == 0) blue_in_first_torn = blue;
    }
    drawing.join();
  }
  EXPECT_EQ(torn, 0) << torn << " of " << copies << " copies showed a torn " << shape.name << " (the first: "
                     << blue_in_first_torn << " of its " << covered.size() << " pixels blue, the rest not); "
                     << shapes_drawn.load() << " shapes drawn";
  EXPECT_GT(shapes_drawn.load(), 1) << "the drawing thread never got to draw";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeAgainstCopies, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace
