// SPDX-License-Identifier: MIT
#include "sketch_session.h"

#include <algorithm>
#include <set>
#include <thread>

#include "chomper.h"
#include "wait.h"

namespace e2e {

using namespace std::chrono_literals;

// A failed assertion returns from here only, not from the test that called: a caller that must
// stop wraps the call in ASSERT_NO_FATAL_FAILURE.
void SketchSession::start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  testx::SpawnOptions options;
  options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.set_env = env;
  options.set_env.push_back(server_.display_env());
  // The file must exist before the program is spawned, as its path goes into the options; it also
  // supplies the text of the failure message below.
  stderr_ = std::make_unique<testx::TempFile>("sketch-stderr");
  options.stderr_path = stderr_->path();
  program_ = std::make_unique<testx::ChildProcess>(argv, options);
  window_ = testx::wait_for_client(x_.get(), program_->pid(), 15000);
  ASSERT_NE(window_, 0u) << "no window from " << argv[0] << "; stderr:\n" << stderr_->contents();
  ASSERT_TRUE(testx::wait_until_managed(x_.get(), window_, 10s)) << "openbox did not take on the window";
}

void SketchSession::TearDown() {
  // A test that has already seen its program end resets program_, which skips the close request
  // here; so does a start that found no window.
  if (!program_ || !window_) return;
  testx::send_close_request(x_.get(), window_);
  const int status = program_->wait_for_exit(10s).value_or(-1);
  EXPECT_TRUE(testx::exited_with(status, 0))
      << (status == -1 ? "still running" : testx::describe_wait_status(status)) << " after the close request";
}

std::vector<testx::Picture> SketchSession::grab_many(int count) {
  std::vector<testx::Picture> grabs;
  // Failed grabs count as tries too, so a window that cannot be grabbed ends the loop after three
  // times count. The result may then be shorter than asked, even empty.
  for (int tries = 0; int(grabs.size()) < count && tries < 3 * count; ++tries) {
    if (auto picture = testx::grab(x_.get(), window_)) grabs.push_back(std::move(*picture));
    std::this_thread::sleep_for(17ms);
  }
  return grabs;
}

namespace {

constexpr int kBallRadius = 4 * kScale;
// Screen pixels of an unscaled window. Left and top belong to the sprite, right and bottom lie
// just past it.
constexpr int kSpriteLeft = kRest.tv_x * kScale, kSpriteTop = kRest.tv_y * kScale;
constexpr int kSpriteRight = kSpriteLeft + kSpriteColumns * kScale, kSpriteBottom = kSpriteTop + kSpriteRows * kScale;
// The game outlines in black a rectangle from the sprite to TV (8, 7)
// after drawing the balls: the balls it crosses have gaps in a whole frame.
constexpr int kFarCornerX = 8 * kScale, kFarCornerY = 7 * kScale;

// Pixels the game paints over the balls at the end of every frame.
bool painted_over_balls(int x, int y) {
  if (x >= kSpriteLeft && x < kSpriteRight && y >= kSpriteTop && y < kSpriteBottom) return true;
  // The outline is one screen pixel thick and includes its corners, hence equality on one axis and
  // closed ranges on the other.
  const bool on_rows = (y == kFarCornerY || y == kSpriteTop) && x >= kFarCornerX && x <= kSpriteLeft;
  const bool on_columns = (x == kFarCornerX || x == kSpriteLeft) && y >= kFarCornerY && y <= kSpriteTop;
  return on_rows || on_columns;
}

}  // namespace

std::vector<testx::Point> ball_centres(const testx::Picture& picture) {
  static const std::vector<testx::Point> outline = testx::circle_outline(kBallRadius);
  std::vector<testx::Point> balls;
  // Starting a radius in and stopping a radius short keeps each outline pixel inside the picture.
  // The steps visit only centres that lie on a TV pixel.
  for (int cy = kBallRadius; cy + kBallRadius < picture.height; cy += kScale) {
    for (int cx = kBallRadius; cx + kBallRadius < picture.width; cx += kScale) {
      int looked = 0, white = 0;
      for (const testx::Point& p : outline) {
        if (painted_over_balls(cx + p.x, cy + p.y)) continue;
        ++looked;
        white += picture.at(cx + p.x, cy + p.y) == kWhite;
      }
      // Painted-over pixels count neither way. At least 16 must remain, so that a few stray white
      // pixels do not make a ball; of 16, 15 must be white, as 14 gives 140 against 144.
      if (looked >= 16 && white * 10 >= looked * 9) balls.push_back({cx / kScale, cy / kScale});
    }
  }
  return balls;
}

constexpr int kCircleRadius = 10 * kScale;
constexpr int kCircleRow = 48 * kScale;

// Returns the leftmost match and allows no gap, unlike ball_centres. Only the width is checked, so
// the picture must reach a radius below the circle's row.
int circle_at(const testx::Picture& picture, uint32_t rgb) {
  static const std::vector<testx::Point> outline = testx::circle_outline(kCircleRadius);
  for (int cx = kCircleRadius; cx + kCircleRadius < picture.width; cx += kScale) {
    const bool whole = std::all_of(outline.begin(), outline.end(), [&](const testx::Point& p) {
      return picture.at(cx + p.x, kCircleRow + p.y) == rgb;
    });
    if (whole) return cx;
  }
  return -1;
}

int wait_for_circle(Display* x, Window w, uint32_t rgb) {
  int at = -1;
  testx::wait_until(
      [&] {
        const auto picture = testx::grab(x, w);
        // Each successful grab overwrites at, with -1 if the circle is absent, so after a timeout
        // at is still -1 and the result of wait_until is not needed.
        return picture && (at = circle_at(*picture, rgb)) >= 0;
      },
      5000ms);
  return at;
}

}  // namespace e2e
