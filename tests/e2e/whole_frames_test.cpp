// SPDX-License-Identifier: MIT
// What the window shows of sketches that draw frame after frame, grabbed
// from outside on a private X server: the game's every grab a whole frame
// (the whole chomper, all the balls), a sketch that clears each frame
// showing its drawing, and sketches that mark no frames, or stop marking,
// still showing what they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chomper.h"
#include "sketch_session.h"
#include "process.h"
#include "wait.h"
#include "xserver.h"
#include "xwindow.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// --- the game ---

// The sprite's blocks, one animation frame whole: in a whole frame the
// sprite is the last thing painted, so nothing lies over it.
constexpr uint8_t kChomperFrames[3][kSpriteRows] = {
    {0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
    {0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
    {0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C},
};

bool shows_one_whole_chomper_frame(const testx::Picture& picture) {
  for (const auto& frame : kChomperFrames) {
    bool all = true;
    for (int row = 0; row < kSpriteRows && all; ++row)
      for (int column = 0; column < kSpriteColumns && all; ++column) {
        const bool set = frame[row] >> (7 - column) & 1;
        all = block_colour(picture, kRest, row, column) == (set ? kGreen : kBlue);
      }
    if (all) return true;
  }
  return false;
}

TEST_F(SketchSession, EveryGrabOfTheGameShowsTheWholeChomperAndAllTheBalls) {
  start({TVDEMO_PATH});
  testx::Picture first;
  ASSERT_TRUE(wait_for_chomper(x_.get(), window_, kRest, 10s, &first)) << "the game never showed its chomper";
  const std::vector<testx::Picture> grabs = grab_many();
  ASSERT_EQ(int(grabs.size()), kGrabs) << "grabs failed";

  std::vector<int> balls;
  int partial_chompers = 0;
  std::string first_partial;
  for (const testx::Picture& picture : grabs) {
    balls.push_back(int(ball_centres(picture).size()));
    if (!shows_one_whole_chomper_frame(picture) && partial_chompers++ == 0) first_partial = blocks_as_text(picture, kRest);
  }
  // The most balls any grab shows is how many the game has apart.
  const int most = *std::max_element(balls.begin(), balls.end());
  const auto lacking = std::count_if(balls.begin(), balls.end(), [most](int n) { return n < most; });
  EXPECT_EQ(most, 10) << "no grab shows the ten balls";
  // A frame itself lacks a ball when a ball's erase wipes another ball on
  // the same spot, about one frame in a hundred.
  EXPECT_LE(lacking, 5) << lacking << " of " << grabs.size() << " grabs lack a ball";
  EXPECT_EQ(partial_chompers, 0) << partial_chompers << " grabs show no whole chomper, the first:\n"
                                 << first_partial;
}

// --- the small sketches ---

struct ClearingCase {
  const char* name;
  const char* mode;
};

class ClearingSketch : public SketchSession, public testing::WithParamInterface<ClearingCase> {};

TEST_P(ClearingSketch, ShowsItsCircleMovingInNearlyEveryGrab) {
  start({FRAMES_SKETCH_PATH, GetParam().mode});
  const std::vector<testx::Picture> grabs = grab_many();
  ASSERT_EQ(int(grabs.size()), kGrabs) << "grabs failed";
  int with_circle = 0;
  std::set<int> places;
  for (const testx::Picture& picture : grabs) {
    const int at = circle_at(picture, kWhite);
    if (at < 0) continue;
    ++with_circle;
    places.insert(at);
  }
  EXPECT_GE(with_circle * 100, kGrabs * 95) << "the circle shows in " << with_circle << " of " << kGrabs << " grabs";
  EXPECT_GE(places.size(), 10u) << "the circle stands still: " << places.size() << " places in " << with_circle
                                << " grabs";
}

INSTANTIATE_TEST_SUITE_P(WholeFrames, ClearingSketch,
                         testing::Values(ClearingCase{"Cleared", "clear"},
                                         ClearingCase{"ClearedAndMarked", "clear-mark"}),
                         [](const testing::TestParamInfo<ClearingCase>& info) { return info.param.name; });

TEST_F(SketchSession, ASketchThatDrawsOnceAndSleepsIsShown) {
  start({FRAMES_SKETCH_PATH, "once"});
  EXPECT_EQ(wait_for_circle(x_.get(), window_, kWhite), 60 * kScale) << "the circle drawn once never showed";
}

// Once the sketch stops marking frames, the window goes back to showing
// the picture between calls: when it draws on, the picture keeps moving;
// when it stops, its last drawing shows.
TEST_F(SketchSession, ASketchThatStopsMarkingFramesStillShowsWhatItDraws) {
  start({FRAMES_SKETCH_PATH, "mark-then-draw"});
  // Yellow from the moment it stops marking.
  ASSERT_GE(wait_for_circle(x_.get(), window_, kYellow), 0) << "the circle drawn after the marks stopped never showed";
  std::set<int> places;
  for (const testx::Picture& picture : grab_many(60)) places.insert(circle_at(picture, kYellow));
  places.erase(-1);
  EXPECT_GE(places.size(), 10u) << "the picture stands still after the marks stopped";
}

TEST_F(SketchSession, ASketchThatStopsMarkingAndRestsShowsItsLastDrawing) {
  start({FRAMES_SKETCH_PATH, "mark-then-rest"});
  const int at = wait_for_circle(x_.get(), window_, kYellow);
  EXPECT_GE(at, 0) << "the last circle, drawn after the marks stopped, never showed";
  // It stays: the window's later copies show it too.
  std::this_thread::sleep_for(200ms);
  const auto later = testx::grab(x_.get(), window_);
  ASSERT_TRUE(later);
  EXPECT_EQ(circle_at(*later, kYellow), at);
}

}  // namespace
}  // namespace e2e
