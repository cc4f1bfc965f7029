// SPDX-License-Identifier: MIT
// The canvas's published frame, with a drawing thread and a window thread
// as the window has them: a sketch that marks frames has every published
// frame equal to a picture it held at a boundary; a sketch that marks none,
// or has stopped marking, is published at once, between calls; a paced
// sketch publishes its changed frames itself, and what was published stays
// to be shown again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kWidth = 600, kHeight = 480;
// How long a standing request waits for a slow frame: longer than any test.
constexpr Clock::duration kPatience = std::chrono::hours(1);
constexpr int kCycleFrames = 8;  // frames before the sketch draws the same again
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGreen = 0x008000, kBlue = 0x000080;

// The picture as it stands, read without a copy (which would mark it unchanged).
std::vector<uint32_t> picture_of(const bgi::Canvas& canvas) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = canvas.pixel(x, y);
  return pixels;
}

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
  const int step = frame % kCycleFrames, previous = (frame + kCycleFrames - 1) % kCycleFrames;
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
  for (int frame = 0; frame < 2 * kCycleFrames; ++frame) {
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

// The window's side: asks, and copies each new publish.
struct Shown {
  int frames = 0, whole = 0, not_a_frame = 0;
};

class WholeFrames : public testing::TestWithParam<Marking> {};

TEST_P(WholeFrames, EveryPublishedFrameIsAPictureTheSketchHeldAtABoundary) {
  const std::set<size_t> boundaries = pictures_at_boundaries(GetParam());
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> shown(size_t(kWidth) * kHeight);
  Shown seen;
  {
    DrawingThread drawing(canvas, GetParam());
    // Until the first boundary, requests copy between calls.
    while (drawing.frames() < 1) std::this_thread::yield();
    uint64_t serial = canvas.published_serial();
    const Clock::time_point end = Clock::now() + milliseconds(500);
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while ((Clock::now() < end || seen.frames < 50) && Clock::now() < give_up) {
      // As the window does on each change: a request finds nothing to ask
      // for while the picture is unchanged since the last frame.
      while (canvas.published_serial() == serial && Clock::now() < give_up) {
        canvas.request_frame(Clock::now(), kPatience);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      const bgi::Canvas::Published published = canvas.copy_published(shown.data());
      serial = published.serial;
      ++seen.frames;
      seen.whole += published.whole_frame;
      seen.not_a_frame += boundaries.count(hash_of(shown)) == 0;
    }
  }
  ASSERT_GE(seen.frames, 50);
  EXPECT_EQ(seen.not_a_frame, 0) << seen.not_a_frame << " of " << seen.frames
                                 << " frames showed the picture between two calls";
  EXPECT_EQ(seen.whole, seen.frames) << "frames not published at a boundary";
}

INSTANTIATE_TEST_SUITE_P(Canvas, WholeFrames, testing::Values(Marking::after_each_frame, Marking::clear_each_frame),
                         [](const testing::TestParamInfo<Marking>& info) {
                           return info.param == Marking::after_each_frame ? "MarkedAfterEachFrame"
                                                                          : "ClearedEachFrame";
                         });

TEST(WholeFramesUnmarked, ASketchThatMarksNoFramesIsPublishedAtOnce) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::atomic<bool> stop{false};
  std::thread drawing([&] {
    for (int i = 0; !stop.load(); ++i) canvas.circle(300, 240, i % 200, i & 1 ? kWhite : kGreen);
  });
  while (!canvas.changed()) std::this_thread::yield();
  const uint64_t before = canvas.published_serial();
  const std::optional<Clock::time_point> again = canvas.request_frame(Clock::now(), kPatience);
  const uint64_t after = canvas.published_serial();
  stop.store(true);
  drawing.join();
  EXPECT_FALSE(again.has_value()) << "waits for a boundary that never comes";
  EXPECT_EQ(after, before + 1) << "nothing published";
  std::vector<uint32_t> shown(size_t(kWidth) * kHeight);
  EXPECT_FALSE(canvas.copy_published(shown.data()).whole_frame);
}

// A frame longer than a refresh: the request stands, and the boundary that
// ends the frame publishes the picture there, not the picture after it.
TEST(WholeFramesSlow, AFrameEndingLaterIsPublishedAtItsBoundary) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> shown(size_t(kWidth) * kHeight);
  draw_frame(canvas, Marking::after_each_frame, 0);  // a boundary: the sketch marks frames
  canvas.circle(100, 100, 30, kWhite);               // half of frame 1
  const uint64_t before = canvas.published_serial();
  EXPECT_TRUE(canvas.request_frame(Clock::now(), kPatience).has_value());
  EXPECT_TRUE(canvas.request_frame(Clock::now(), kPatience).has_value()) << "no boundary yet, and patience left";
  EXPECT_EQ(canvas.published_serial(), before);

  // The drawing thread's part, here on the test's thread.
  canvas.circle(200, 100, 30, kWhite);  // the rest of frame 1
  const std::vector<uint32_t> at_boundary = picture_of(canvas);
  canvas.frame_boundary();
  canvas.clear(kGreen);  // frame 2 under way
  EXPECT_EQ(canvas.published_serial(), before + 1);
  const bgi::Canvas::Published published = canvas.copy_published(shown.data());
  EXPECT_TRUE(published.whole_frame);
  EXPECT_TRUE(shown == at_boundary) << "the published frame is not the picture at the boundary";
}

// A sketch that marked frames and then stopped: once the patience of a
// standing request is over, the window publishes between calls, and goes
// on doing so at once, showing the picture as it stands.
struct StopCase {
  const char* name;
  bool draws_on;  // goes on drawing, without marks; otherwise leaves the canvas alone
};

class StoppedMarking : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedMarking, RequestsFallBackToCopiesBetweenCalls) {
  bgi::Canvas canvas(kWidth, kHeight);
  std::vector<uint32_t> shown(size_t(kWidth) * kHeight), held(shown.size());
  DrawingThread drawing(canvas, Marking::after_each_frame);
  while (drawing.frames() < 3) std::this_thread::yield();
  if (GetParam().draws_on)
    drawing.stop_marking();
  else
    drawing.stop();
  while (GetParam().draws_on && !drawing.drawing_unmarked()) std::this_thread::yield();
  // The sketch's last boundary came after the last request: this one waits
  // for another.
  if (!GetParam().draws_on) canvas.circle(10, 10, 5, kWhite);  // changed since that boundary
  ASSERT_TRUE(canvas.request_frame(Clock::now(), kPatience).has_value());

  const Clock::duration no_patience{};
  for (int ask = 0; ask < 3; ++ask) {
    const uint64_t before = canvas.published_serial();
    if (!GetParam().draws_on && ask > 0) canvas.circle(20, 20, 5 + ask, kWhite);
    EXPECT_FALSE(canvas.request_frame(Clock::now(), no_patience).has_value()) << "ask " << ask;
    EXPECT_EQ(canvas.published_serial(), before + 1) << "ask " << ask;
    if (!GetParam().draws_on) {
      canvas.copy_published(shown.data());
      canvas.copy_to(held.data());
      EXPECT_TRUE(shown == held) << "ask " << ask << " is not the picture the sketch left";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Canvas, StoppedMarking,
                         testing::Values(StopCase{"StopsDrawing", false}, StopCase{"DrawsOnUnmarked", true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A paced sketch publishes each changed frame itself, and nothing when it
// only waits; what it published stays, to be shown again exactly whenever
// the window loses its pixels.
std::atomic<int> wakes{0};
void count_wake() { wakes.fetch_add(1); }

TEST(PublishedFrame, APacedSketchPublishesChangedFramesOnlyAndTheFrameStays) {
  bgi::Canvas canvas(kWidth, kHeight, count_wake);
  draw_frame(canvas, Marking::after_each_frame, 3);
  const std::vector<uint32_t> held = picture_of(canvas);
  std::vector<uint32_t> shown(held.size()), again(held.size());
  const uint64_t before = canvas.published_serial();
  const int wakes_before = wakes.load();
  EXPECT_TRUE(canvas.publish_frame());
  EXPECT_EQ(wakes.load(), wakes_before + 1) << "the window was not woken for the frame";
  for (int wait = 0; wait < 5; ++wait) {
    canvas.frame_boundary();
    EXPECT_FALSE(canvas.publish_frame()) << "an unchanged frame published again";
    EXPECT_FALSE(canvas.request_frame(Clock::now(), kPatience).has_value()) << "asked for an unchanged frame";
  }
  EXPECT_EQ(canvas.published_serial(), before + 1);
  EXPECT_TRUE(canvas.copy_published(shown.data()).whole_frame);
  canvas.copy_published(again.data());
  EXPECT_TRUE(shown == held);
  EXPECT_TRUE(again == held) << "the frame is lost once shown";
}

// A copy between calls may miss a single pixel stored as it starts, so an
// unchanged picture is copied once more (the settle copy); a frame the
// drawing thread published missed nothing and is not copied again.
TEST(PublishedFrame, OnlyACopyBetweenCallsIsSettled) {
  bgi::Canvas canvas(kWidth, kHeight);
  canvas.put_pixel(5, 5, kWhite);
  canvas.request_frame(Clock::now(), kPatience);  // no boundary yet: between calls
  const uint64_t between = canvas.published_serial();
  canvas.request_frame(Clock::now(), kPatience);
  EXPECT_EQ(canvas.published_serial(), between + 1) << "no settle copy after a copy between calls";

  canvas.put_pixel(6, 6, kWhite);
  EXPECT_TRUE(canvas.publish_frame());
  const uint64_t whole = canvas.published_serial();
  canvas.request_frame(Clock::now(), kPatience);
  EXPECT_EQ(canvas.published_serial(), whole) << "a whole frame copied again";
}

}  // namespace
