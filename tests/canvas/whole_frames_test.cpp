// SPDX-License-Identifier: MIT
// The canvas's whole frames, with a drawing thread and a taking thread as
// the window has them: a sketch that marks frames has every take equal to a
// picture it held at a boundary; a sketch that marks none, or has stopped
// marking, is copied at once, between calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kWidth = 600, kHeight = 480;
constexpr int kCycle = 8;
// How long a standing request waits for a slow frame: longer than any test.
constexpr Clock::duration kPatience = std::chrono::hours(1);  // frames before the sketch draws the same again
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGreen = 0x008000, kBlue = 0x000080;

size_t hash_of(const std::vector<uint32_t>& pixels) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(uint32_t)));
}

// How a sketch tells the canvas where its frames end.
enum class Marking {
  after_each_frame,   // erases what moves and draws it again, then marks (delay_frame)
  clear_each_frame,   // clears, then draws everything (a boundary at each clear)
};

// Frame `frame` of a small animation, much as the game draws it: ten moving
// circles, a rectangle and a bitmap of single pixels. Each frame has
// moments (a circle erased, the bitmap half painted) that are no frame.
void draw_frame(bgi::Canvas& canvas, Marking marking, int frame) {
  const int step = frame % kCycle, previous = (frame + kCycle - 1) % kCycle;
  if (marking == Marking::clear_each_frame) {
    canvas.frame_boundary();
    canvas.clear(kBlack);
  }
  for (int i = 0; i < 10; ++i) {
    const int x = 40 + i * 55, y = 100 + i * 20;
    if (marking == Marking::after_each_frame) canvas.circle(x + previous * 4, y, 20, kBlack);
    canvas.circle(x + step * 4, y, 20, kWhite);
  }
  canvas.rectangle(300, 400, 340 + step * 3, 440, kWhite);
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 40; ++x) canvas.put_pixel(500 + x, 400 + y, (x + y + step) % 3 ? kGreen : kBlue);
  if (marking == Marking::after_each_frame) canvas.frame_boundary();
}

// The pictures the sketch holds at its boundaries once it has drawn its
// first frame: two cycles, drawn alone from a black picture, as the drawing
// thread draws them. A cleared picture is none of them.
std::set<size_t> pictures_at_boundaries(Marking marking) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> picture(size_t(kWidth) * kHeight);
  std::set<size_t> hashes;
  for (int frame = 0; frame < 2 * kCycle; ++frame) {
    draw_frame(canvas, marking, frame);
    canvas.copy_to(picture.data());
    hashes.insert(hash_of(picture));
  }
  return hashes;
}

// Draws frame after frame until stopped; then, if asked, leaves the canvas
// alone or draws on without marking.
class DrawingThread {
 public:
  DrawingThread(bgi::Canvas& canvas, Marking marking)
      : thread_([this, &canvas, marking] {
          for (int frame = 0; !stop_.load(); ++frame) {
            draw_frame(canvas, marking, frame);
            frames_.fetch_add(1);
            if (!marking_.load()) {
              unmarked_.store(true);
              for (int i = 0; !stop_.load(); ++i) canvas.put_pixel(i % kWidth, 0, i & 1 ? kWhite : kGreen);
            }
          }
        }) {}
  ~DrawingThread() { stop(); }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  // From the next frame on, draws single pixels without a boundary.
  void stop_marking() { marking_.store(false); }
  long frames() const { return frames_.load(); }
  bool drawing_unmarked() const { return unmarked_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> marking_{true};
  std::atomic<bool> unmarked_{false};
  std::atomic<long> frames_{0};
  std::thread thread_;
};

class WholeFrames : public testing::TestWithParam<Marking> {};

TEST_P(WholeFrames, EveryTakeIsAPictureTheSketchHeldAtABoundary) {
  const std::set<size_t> boundaries = pictures_at_boundaries(GetParam());
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> taken(size_t(kWidth) * kHeight);
  int takes = 0, whole = 0, not_a_frame = 0;
  {
    DrawingThread drawing(canvas, GetParam());
    // Until the first boundary, takes copy between calls.
    while (drawing.frames() < 1) std::this_thread::yield();
    const Clock::time_point end = Clock::now() + milliseconds(500);
    while (Clock::now() < end || takes < 50) {
      // A deadline no drawing thread misses, however slow the build.
      const bgi::Canvas::Taken result =
          canvas.take_picture(taken.data(), Clock::now() + std::chrono::seconds(5), kPatience);
      ++takes;
      whole += result.outcome == bgi::Canvas::Outcome::whole_frame;
      not_a_frame += boundaries.count(hash_of(taken)) == 0;
    }
  }
  EXPECT_EQ(not_a_frame, 0) << not_a_frame << " of " << takes << " takes showed the picture between two calls";
  EXPECT_EQ(whole, takes) << "takes that did not wait for the boundary";
}

INSTANTIATE_TEST_SUITE_P(Canvas, WholeFrames, testing::Values(Marking::after_each_frame, Marking::clear_each_frame),
                         [](const testing::TestParamInfo<Marking>& info) {
                           return info.param == Marking::after_each_frame ? "MarkedAfterEachFrame"
                                                                          : "ClearedEachFrame";
                         });

TEST(WholeFramesUnmarked, ASketchThatMarksNoFramesIsCopiedAtOnce) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> taken(size_t(kWidth) * kHeight);
  std::atomic<bool> stop{false};
  std::thread drawing([&] {
    for (int i = 0; !stop.load(); ++i) canvas.circle(300, 240, i % 200, i & 1 ? kWhite : kGreen);
  });
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  const bgi::Canvas::Taken result = canvas.take_picture(taken.data(), deadline, kPatience);
  const Clock::time_point returned = Clock::now();
  stop.store(true);
  drawing.join();
  EXPECT_EQ(result.outcome, bgi::Canvas::Outcome::between_calls);
  EXPECT_LT(returned, deadline) << "waited for a boundary that never comes";
}

// A frame longer than the take's wait: the take says "pending", and the
// next take brings the picture of the boundary that came meanwhile, not
// the picture as it stands then.
TEST(WholeFramesSlow, AFrameEndingAfterTheDeadlineComesWithTheNextTake) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> taken(size_t(kWidth) * kHeight), at_boundary(taken.size());
  draw_frame(canvas, Marking::after_each_frame, 0);  // a boundary: the sketch marks frames
  canvas.circle(100, 100, 30, kWhite);               // half of frame 1
  EXPECT_EQ(canvas.take_picture(taken.data(), Clock::now(), kPatience).outcome, bgi::Canvas::Outcome::pending);
  // No boundary yet, and patience left.
  EXPECT_EQ(canvas.take_picture(taken.data(), Clock::now(), kPatience).outcome, bgi::Canvas::Outcome::pending);

  // The drawing thread's part, here on the test's thread.
  canvas.circle(200, 100, 30, kWhite);  // the rest of frame 1
  canvas.frame_boundary();
  canvas.copy_to(at_boundary.data());
  canvas.clear(kGreen);  // frame 2 under way
  const bgi::Canvas::Taken result = canvas.take_picture(taken.data(), Clock::now(), kPatience);
  EXPECT_EQ(result.outcome, bgi::Canvas::Outcome::whole_frame);
  EXPECT_TRUE(taken == at_boundary) << "the take is not the picture at the boundary";
}

// A sketch that marked frames and then stopped: the take after the last
// boundary has nothing to wait for and is pending; once its patience is
// over, the next one copies between calls, and so do all after it, at
// once, showing the picture as it stands.
struct StopCase {
  const char* name;
  bool draws_on;  // goes on drawing, without marks; otherwise leaves the canvas alone
};

class StoppedMarking : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedMarking, TakesFallBackToCopiesBetweenCalls) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> taken(size_t(kWidth) * kHeight), held(taken.size());
  DrawingThread drawing(canvas, Marking::after_each_frame);
  while (drawing.frames() < 3) std::this_thread::yield();
  // No patience: a standing request is given up at the next take.
  const Clock::duration patience{};
  canvas.take_picture(taken.data(), Clock::now() + std::chrono::seconds(5), patience);  // a boundary since
  if (GetParam().draws_on)
    drawing.stop_marking();
  else
    drawing.stop();
  while (GetParam().draws_on && !drawing.drawing_unmarked()) std::this_thread::yield();
  // The frame the thread was in ended with a boundary: this take waits for
  // one more until its deadline, which has passed.
  EXPECT_EQ(canvas.take_picture(taken.data(), Clock::now(), patience).outcome, bgi::Canvas::Outcome::pending);

  for (int take = 0; take < 3; ++take) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    const bgi::Canvas::Taken result = canvas.take_picture(taken.data(), deadline, patience);
    EXPECT_EQ(result.outcome, bgi::Canvas::Outcome::between_calls) << "take " << take;
    EXPECT_LT(Clock::now(), deadline) << "take " << take << " waited for a boundary although none came";
    if (!GetParam().draws_on) {
      canvas.copy_to(held.data());
      EXPECT_TRUE(taken == held) << "take " << take << " is not the picture the sketch left";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Canvas, StoppedMarking,
                         testing::Values(StopCase{"StopsDrawing", false}, StopCase{"DrawsOnUnmarked", true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
