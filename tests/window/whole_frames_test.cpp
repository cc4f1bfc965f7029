// SPDX-License-Identifier: MIT
// Every present of a sketch that marks its frames is exactly a picture the
// sketch held at a frame boundary: never the moment between a ball's erase
// and its redraw, never a cleared picture. Seen through the layer's present
// observer, which gets each presented picture on the window thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "backend.h"
#include "graphics.h"
#include "wait.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

constexpr int kCycle = 12;  // frames before the animation repeats
constexpr int kPresents = 200;
// How long the window waits for a slow frame before it copies between
// calls (the window's own bound).
constexpr auto kFramePatience = std::chrono::milliseconds(100);

size_t hash_of(const uint32_t* pixels) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(pixels), size_t(kWidth) * kHeight * sizeof(uint32_t)));
}

// How the sketch shows where its frames end, as a TV sketch can.
struct Marking {
  const char* name;
  bool clears;  // each frame starts with cleardevice (TV.clear_screen)
  bool marks;   // each frame ends with framedone (TV.delay_frame)
};

// Ball i's place in frame `frame`: back and forth along a line, so that
// the picture repeats every kCycle frames and balls pass over each other.
int ball_x(int i, int frame) {
  const int step = frame % kCycle;
  return 60 + i * 48 + 6 * std::min(step, kCycle - step);
}
int ball_y(int i) { return 120 + (i % 3) * 30; }

// One frame much as the game draws it: each ball erased and drawn again,
// then a sprite of 1,400 single pixels. Clearing sketches skip the erase.
void draw_frame(const Marking& marking, int frame) {
  if (marking.clears) cleardevice();
  for (int i = 0; i < 10; ++i) {
    if (!marking.clears) {
      setcolor(BLACK);
      circle(ball_x(i, frame - 1), ball_y(i), 20);
    }
    setcolor(WHITE);
    circle(ball_x(i, frame), ball_y(i), 20);
  }
  const int sprite_x = 200 + frame % kCycle * 5;
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 40; ++x) putpixel(sprite_x + x, 300 + y, (x / 5 + y / 5 + frame) % 2 ? GREEN : BLUE);
  if (marking.marks) framedone();
}

// The pictures the sketch holds at its boundaries, drawn with the same
// calls into a canvas of the test's own from black.
std::set<size_t> pictures_at_boundaries(const Marking& marking) {
  bgi::Canvas* const window_canvas = bgi::attached_canvas();
  bgi::Canvas offscreen(kWidth, kHeight);
  std::vector<uint32_t> picture(size_t(kWidth) * kHeight);
  bgi::attach_canvas(&offscreen);
  std::set<size_t> hashes;
  cleardevice();
  for (int frame = 0; frame < 3 * kCycle; ++frame) {
    draw_frame(marking, frame);
    offscreen.copy_to(picture.data());
    hashes.insert(hash_of(picture.data()));
  }
  bgi::attach_canvas(window_canvas);
  return hashes;
}

// What the window presented, as seen on its thread.
std::mutex seen_mutex;
std::vector<size_t> seen_hashes;  // of the presents taken at a boundary
int seen_between_calls = 0;
std::atomic<bool> recording{false};

void record_present(const uint32_t* pixels, bool whole_frame) {
  if (!recording.load()) return;
  const size_t hash = whole_frame ? hash_of(pixels) : 0;
  std::lock_guard<std::mutex> hold(seen_mutex);
  if (whole_frame)
    seen_hashes.push_back(hash);
  else
    ++seen_between_calls;
}

size_t presents_seen() {
  std::lock_guard<std::mutex> hold(seen_mutex);
  return seen_hashes.size() + size_t(seen_between_calls);
}



class WholeFrames : public testing::TestWithParam<Marking> {
 protected:
  void SetUp() override { bgi::set_present_observer(record_present); }
  void TearDown() override {
    recording.store(false);
    bgi::set_present_observer(nullptr);
  }
};

TEST_P(WholeFrames, EveryPresentIsAPictureTheSketchHeldAtABoundary) {
  const Marking& marking = GetParam();
  const std::set<size_t> boundaries = pictures_at_boundaries(marking);
  cleardevice();
  // A present can show a frame published up to the window's patience and a
  // refresh earlier: the picture before the first frame must be long gone.
  int frame = 0;
  for (const auto warm = std::chrono::steady_clock::now() + 3 * kFramePatience;
       frame < kCycle || std::chrono::steady_clock::now() < warm; ++frame)
    draw_frame(marking, frame);
  {
    std::lock_guard<std::mutex> hold(seen_mutex);
    seen_hashes.clear();
    seen_between_calls = 0;
  }
  recording.store(true);
  // Drawing until the presents are in, but never for ever.
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  Clock::duration longest_frame{};
  for (auto start = Clock::now(); presents_seen() < kPresents && start < give_up;) {
    draw_frame(marking, frame++);
    const auto end = Clock::now();
    longest_frame = std::max(longest_frame, end - start);
    start = end;
  }
  recording.store(false);

  std::lock_guard<std::mutex> hold(seen_mutex);
  const size_t presents = seen_hashes.size() + size_t(seen_between_calls);
  ASSERT_GE(presents, size_t(kPresents)) << "too few presents while drawing " << frame << " frames";
  const auto not_a_frame = std::count_if(seen_hashes.begin(), seen_hashes.end(),
                                         [&](size_t hash) { return boundaries.count(hash) == 0; });
  EXPECT_EQ(not_a_frame, 0) << not_a_frame << " of " << seen_hashes.size()
                            << " presents taken at a boundary showed a picture the sketch never held at one";
  // Only a frame the window gave up waiting for (a loaded machine, a
  // sanitizer build) lets it copy between calls.
  const double longest_ms = std::chrono::duration<double, std::milli>(longest_frame).count();
  if (longest_frame < kFramePatience) {
    EXPECT_EQ(seen_between_calls, 0) << seen_between_calls << " of " << presents
                                     << " presents copied between calls; the longest frame took " << longest_ms
                                     << " ms";
  }
  // The picture moves: the presents show several of the cycle's frames.
  const std::set<size_t> distinct(seen_hashes.begin(), seen_hashes.end());
  EXPECT_GE(distinct.size(), 3u) << "the presents show a still picture";
}

INSTANTIATE_TEST_SUITE_P(Window, WholeFrames,
                         testing::Values(Marking{"MarkedWithFramedone", false, true},
                                         Marking{"ClearedEachFrame", true, false},
                                         Marking{"ClearedAndMarked", true, true}),
                         [](const testing::TestParamInfo<Marking>& info) { return info.param.name; });

}  // namespace
}  // namespace windowtest
