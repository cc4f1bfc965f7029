// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "TVoutemul.h"
#include "recording_host.h"

// From the sketch, built into this test with its entry point renamed.
extern TVout TV;
int game_main();
void setup();
void loop();

namespace {

using recording::Call;
using recording::calls;

// Runs the frame loop for `frames` frames with the TV begun at 120 x 96.
void run_frames(int frames, std::deque<int> randoms = {},
                std::function<uint16_t(int, int)> reading = nullptr) {
  // setup() is not run here, so the log opens with the begin below. Nothing is kept from an
  // earlier run, since reset installs the new script and empties the log.
  recording::Script script;
  script.frames = frames;
  script.random_results = std::move(randoms);
  // Without a reading the script keeps its default, which returns 500 for every pin.
  if (reading) script.reading = std::move(reading);
  recording::reset(std::move(script));
  TV.scale = 5;
  TV.begin(1, 120, 96);
  // loop() does not return by itself: delay_frame throws on call frames + 1, before logging it, so
  // the log holds exactly the frames asked for.
  EXPECT_THROW(loop(), recording::FramesDone);
}

std::vector<Call> calls_named(const std::string& op) {
  std::vector<Call> found;
  for (const auto& call : calls)
    if (call.op == op) found.push_back(call);
  return found;
}

// Where ball `ball` was drawn (white) in each frame.
std::vector<std::array<int, 2>> ball_path(int ball) {
  std::vector<std::array<int, 2>> path;
  // Counts white circles only. Balls are drawn in the same order each frame, ten per frame, so
  // white circle 23 is ball 3 in the third frame.
  int index = 0;
  for (const auto& call : calls_named("circle")) {
    if (call.args[3] != WHITE) continue;
    if (index++ % 10 == ball) path.push_back({call.args[0], call.args[1]});
  }
  return path;
}

TEST(Game, StartsUpInOrderWithScaleSetFirst) {
  recording::Script script;
  script.frames = 1;
  recording::reset(script);
  // Goes through the sketch's entry point instead of run_frames, so the order of the startup calls
  // is the sketch's own.
  EXPECT_THROW(game_main(), recording::FramesDone);

  std::vector<std::string> order;
  for (const auto& call : calls) order.push_back(call.op);
  // Stops the test here if the log is too short, as begin() + 4 below would run past its end.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
            (std::vector<std::string>{"begin", "serial_begin", "clear_screen", "delay_frame"}));
  EXPECT_EQ(calls[0].args, (std::vector<int>{1, 120, 96}));
  // The scale was stored when begin was logged, so this is the value in force at that call, not a
  // later one.
  EXPECT_EQ(calls[0].scale, 5);
  EXPECT_EQ(calls[1].args, (std::vector<int>{9600}));
  EXPECT_TRUE(calls_named("set_pixel").empty());
}

TEST(Game, FrameErasesAndRedrawsEveryBallThenThePlayer) {
  std::deque<int> free_balls;
  // Each ball takes four random results: x, y, then the two steps, where 1 means +1 and 0 means
  // -1. Ball 3 starts at (35, 30) and is first drawn at (36, 29).
  for (int ball = 0; ball < 10; ++ball) free_balls.insert(free_balls.end(), {20 + 5 * ball, 30, 1, 0});
  run_frames(1, free_balls);
  std::vector<std::string> ops;
  for (const auto& call : calls) ops.push_back(call.op);
  // No serial_begin or clear_screen is expected, because run_frames skips setup().
  std::vector<std::string> expected{"begin", "delay_frame"};
  for (int ball = 0; ball < 10; ++ball) {
    expected.push_back("circle");
    expected.push_back("circle");
  }
  expected.push_back("rect");
  expected.push_back("bitmap");
  EXPECT_EQ(ops, expected);

  const auto circles = calls_named("circle");
  for (int ball = 0; ball < 10; ++ball) {
    // Erase and draw alternate, so ball 3 has entries 6 and 7. The erase must hit the old place,
    // before the step is applied.
    const Call& erase = circles[2 * ball];
    const Call& draw = circles[2 * ball + 1];
    EXPECT_EQ(erase.args[2], 4);
    EXPECT_EQ(erase.args[3], BLACK);
    EXPECT_EQ(draw.args[2], 4);
    EXPECT_EQ(draw.args[3], WHITE);
    EXPECT_EQ(erase.args[0], 20 + 5 * ball);
    EXPECT_EQ(erase.args[1], 30);
    EXPECT_EQ(draw.args[0], 21 + 5 * ball);
    EXPECT_EQ(draw.args[1], 29);
  }
}

struct BallCase {
  const char* what;
  int x, y, xstep, ystep;  // start place; steps as random(2) results (0: -1, 1: +1)
  std::vector<std::array<int, 2>> path;  // places drawn in frames 1, 2, 3, ...
};

class Ball : public testing::TestWithParam<BallCase> {};

TEST_P(Ball, BouncesOffTheWalls) {
  const BallCase& c = GetParam();
  // The four scripted results are used up by ball 0; the other nine balls fall back to rand().
  run_frames(static_cast<int>(c.path.size()), {c.x, c.y, c.xstep, c.ystep});
  auto path = ball_path(0);
  EXPECT_EQ(path, c.path) << c.what;
}

// On the frame where a ball turns, its coordinate stands still: from x 112 stepping +1 it is drawn
// at 112, then 111. A held ball repeats one coordinate while the other goes on moving, as in (114,
// 41), (114, 42).
INSTANTIATE_TEST_SUITE_P(Game, Ball, testing::Values(
    BallCase{"free", 50, 40, 1, 0, {{51, 39}, {52, 38}, {53, 37}}},
    BallCase{"at the left wall stepping out turns back at once", 6, 40, 0, 1,
             {{6, 41}, {7, 42}, {8, 43}}},
    BallCase{"reaching the right wall turns back", 112, 88, 1, 1, {{112, 88}, {111, 87}, {110, 86}}},
    BallCase{"at the top wall", 30, 7, 1, 0, {{31, 7}, {32, 8}, {33, 9}}},
    BallCase{"started at 114 or more is held on x", 114, 40, 0, 1,
             {{114, 41}, {114, 42}, {114, 43}, {114, 44}}},
    BallCase{"held at 118 whichever way it steps", 118, 40, 1, 1, {{118, 41}, {118, 42}, {118, 43}}},
    BallCase{"started at 90 or more is held on y", 40, 90, 1, 0,
             {{41, 90}, {42, 90}, {43, 90}, {44, 90}}}));

TEST(Game, BallsThatAreNotHeldStayInsideTheWalls) {
  run_frames(400);  // the runtime's unseeded generator places them
  for (int ball = 0; ball < 10; ++ball) {
    const auto path = ball_path(ball);
    // Judged for each axis on the first drawn place, so a ball held on x must still keep within
    // the walls on y.
    const bool held_x = path[0][0] >= 114, held_y = path[0][1] >= 90;
    // Frame 0 is left out because a ball starting at the left wall may be drawn at 6 once before
    // it comes back to 7.
    for (size_t frame = 1; frame < path.size(); ++frame) {
      if (!held_x) {
        EXPECT_GE(path[frame][0], 7) << "ball " << ball;
        EXPECT_LE(path[frame][0], 112) << "ball " << ball;
      }
      if (!held_y) {
        EXPECT_GE(path[frame][1], 7) << "ball " << ball;
        EXPECT_LE(path[frame][1], 88) << "ball " << ball;
      }
    }
  }
}

struct PlaceCase {
  uint16_t pin0, pin1;
  int px, py;
};

class PlayerPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlayerPlace, FollowsTheReadings) {
  const PlaceCase c = GetParam();
  // The readings stay the same in both frames, and the place is checked in the second. Pins other
  // than 0 and 1 read 500, the value that leaves the player at (62, 50).
  run_frames(2, {}, [c](int, int pin) { return pin == 0 ? c.pin0 : pin == 1 ? c.pin1 : uint16_t{500}; });
  const auto bitmaps = calls_named("bitmap");
  ASSERT_EQ(bitmaps.size(), 2u);
  EXPECT_EQ(bitmaps[1].args, (std::vector<int>{c.px, c.py}));
}

// Pin 0 acts on x and pin 1 on y, independently. Readings 0 and 1 both lead to 2; 1023 and 10000
// both lead to the far limit, 109 on x and 86 on y.
INSTANTIATE_TEST_SUITE_P(Game, PlayerPlace, testing::Values(
    PlaceCase{500, 500, 62, 50},
    PlaceCase{10000, 500, 109, 50},
    PlaceCase{1, 500, 2, 50},
    PlaceCase{500, 10000, 62, 86},
    PlaceCase{500, 1, 62, 2},
    PlaceCase{10000, 10000, 109, 86},
    PlaceCase{1, 1, 2, 2},
    PlaceCase{0, 0, 2, 2},
    PlaceCase{1023, 1023, 109, 86}));

TEST(Game, ErasesThePlayerAtItsPreviousPlaceWithTheFarCornerFixed) {
  // Down (pin 0 low) from frame 2 on: the player moves from (62, 50) to (2, 50).
  run_frames(3, {}, [](int frame, int pin) { return pin == 0 && frame >= 2 ? uint16_t{1} : uint16_t{500}; });
  const auto rects = calls_named("rect");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].args, (std::vector<int>{60, 48, 8, 7, BLACK, BLACK}));  // the start place, never drawn
  // Each erase uses the place drawn one frame earlier, so the move made in frame 2 first shows in
  // the third rect.
  EXPECT_EQ(rects[1].args, (std::vector<int>{62, 50, 8, 7, BLACK, BLACK}));
  EXPECT_EQ(rects[2].args, (std::vector<int>{2, 50, 8, 7, BLACK, BLACK}));
}

TEST(Game, ChomperCyclesItsFourFramesEveryFourFrames) {
  const std::array<std::array<uint8_t, 9>, 4> expected{{
      {8, 7, 0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
      {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
      {8, 7, 0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C},
      {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
  }};
  // Two full cycles of 16 frames and two frames more, so the wrap back to the first sprite is
  // covered twice.
  run_frames(34);
  const auto bitmaps = calls_named("bitmap");
  ASSERT_EQ(bitmaps.size(), 34u);
  for (int frame = 0; frame < 34; ++frame) {
    // Frames 0 to 3 give entry 0 and 4 to 7 entry 1; frame 16 gives 16 / 4 = 4, which wraps to
    // entry 0.
    const auto& sprite = expected[(frame / 4) % 4];
    // The log keeps only the sprite's pointer, so its bytes are read here, after loop() has been
    // left.
    EXPECT_TRUE(std::equal(sprite.begin(), sprite.end(), bitmaps[frame].bitmap)) << "frame " << frame;
  }
}

}  // namespace
