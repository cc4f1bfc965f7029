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
#include "process.h"
#include "wait.h"
#include "xserver.h"
#include "xwindow.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kGrabs = 200;
constexpr uint32_t kYellow = 0xFFFF00;

// A program on a private X server with openbox, its window found and
// managed; closed at the end, which must end it with status 0.
class SketchSession : public testing::Test {
 protected:
  void start(const std::vector<std::string>& argv) {
    testx::SpawnOptions options;
    options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.set_env = {server_.display_env()};
    stderr_ = std::make_unique<testx::TempFile>("sketch-stderr");
    options.stderr_path = stderr_->path();
    program_ = std::make_unique<testx::ChildProcess>(argv, options);
    window_ = testx::wait_for_client(x_.get(), program_->pid(), 15000);
    ASSERT_NE(window_, 0u) << "no window from " << argv[0] << "; stderr:\n" << stderr_->contents();
    ASSERT_TRUE(testx::wait_until_managed(x_.get(), window_, 10s)) << "openbox did not take on the window";
  }
  void TearDown() override {
    if (!program_ || !window_) return;
    testx::send_close_request(x_.get(), window_);
    const int status = program_->wait_for_exit(10s).value_or(-1);
    EXPECT_TRUE(testx::exited_with(status, 0))
        << (status == -1 ? "still running" : testx::describe_wait_status(status)) << " after the close request";
  }

  // kGrabs grabs about a refresh apart: each shows the present standing then.
  std::vector<testx::Picture> grab_many(int count = kGrabs) {
    std::vector<testx::Picture> grabs;
    for (int tries = 0; int(grabs.size()) < count && tries < 3 * count; ++tries) {
      if (auto picture = testx::grab(x_.get(), window_)) grabs.push_back(std::move(*picture));
      std::this_thread::sleep_for(17ms);
    }
    return grabs;
  }

  testx::XServer server_{true};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  std::unique_ptr<testx::TempFile> stderr_;
  std::unique_ptr<testx::ChildProcess> program_;
  Window window_ = 0;
};

// The points of a midpoint circle outline of the given radius, around (0, 0).
std::vector<testx::Point> outline_points(int radius) {
  std::set<std::pair<int, int>> points;
  for (int x = 0, y = radius, d = 1 - radius; x <= y; ++x) {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) points.insert({sx * x, sy * y}), points.insert({sx * y, sy * x});
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
  }
  std::vector<testx::Point> result;
  for (const auto& [x, y] : points) result.push_back({x, y});
  return result;
}

// --- the game ---

constexpr int kBallRadius = 4 * kScale;
constexpr int kSpriteLeft = kRest.tv_x * kScale, kSpriteTop = kRest.tv_y * kScale;
constexpr int kSpriteRight = kSpriteLeft + kSpriteColumns * kScale, kSpriteBottom = kSpriteTop + kSpriteRows * kScale;
// The game outlines in black a rectangle from the sprite to TV (8, 7)
// after drawing the balls: the balls it crosses have gaps in a whole frame.
constexpr int kFarCornerX = 8 * kScale, kFarCornerY = 7 * kScale;

// Pixels the game paints over the balls at the end of every frame.
bool painted_over_balls(int x, int y) {
  if (x >= kSpriteLeft && x < kSpriteRight && y >= kSpriteTop && y < kSpriteBottom) return true;
  const bool on_rows = (y == kFarCornerY || y == kSpriteTop) && x >= kFarCornerX && x <= kSpriteLeft;
  const bool on_columns = (x == kFarCornerX || x == kSpriteLeft) && y >= kFarCornerY && y <= kSpriteTop;
  return on_rows || on_columns;
}

// Balls on the picture: outlines of radius 4 TV pixels centred on a TV
// pixel, nearly all of whose pixels not painted over are white. A ball
// between its erase and its redraw has none.
int count_balls(const testx::Picture& picture) {
  static const std::vector<testx::Point> outline = outline_points(kBallRadius);
  int balls = 0;
  for (int cy = kBallRadius; cy + kBallRadius < picture.height; cy += kScale) {
    for (int cx = kBallRadius; cx + kBallRadius < picture.width; cx += kScale) {
      int looked = 0, white = 0;
      for (const testx::Point& p : outline) {
        if (painted_over_balls(cx + p.x, cy + p.y)) continue;
        ++looked;
        white += picture.at(cx + p.x, cy + p.y) == kWhite;
      }
      balls += looked >= 16 && white * 10 >= looked * 9;
    }
  }
  return balls;
}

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
    balls.push_back(count_balls(picture));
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

constexpr int kCircleRadius = 10 * kScale;
constexpr int kCircleRow = 48 * kScale;

// Where a whole circle of the sketch's radius on its row, of the colour,
// is centred (screen x); -1 when there is none.
int circle_at(const testx::Picture& picture, uint32_t rgb) {
  static const std::vector<testx::Point> outline = outline_points(kCircleRadius);
  for (int cx = kCircleRadius; cx + kCircleRadius < picture.width; cx += kScale) {
    const bool whole = std::all_of(outline.begin(), outline.end(), [&](const testx::Point& p) {
      return picture.at(cx + p.x, kCircleRow + p.y) == rgb;
    });
    if (whole) return cx;
  }
  return -1;
}

// Where the window first shows that circle within 5 s; -1 when it never does.
int wait_for_circle(Display* x, Window w, uint32_t rgb) {
  int at = -1;
  testx::wait_until(
      [&] {
        const auto picture = testx::grab(x, w);
        return picture && (at = circle_at(*picture, rgb)) >= 0;
      },
      5000ms);
  return at;
}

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
