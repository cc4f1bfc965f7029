// SPDX-License-Identifier: MIT
// Paced frames, seen from outside: the game's balls step one TV pixel a
// frame, 60 frames a second whatever the display's rate, while the process
// mostly waits; a sketch
// that only waits costs next to nothing and still ends at once on a close
// request or a lost display; delay_frame of 0 or less does not wait.
#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "chomper.h"
#include "hostile.h"
#include "sketch_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// LD_PRELOAD for the library. A sanitizer's runtime must be the first
// library a sanitized program loads: where this test runs under one (and
// so does the game), it comes first.
std::string preload_list(const std::string& library) {
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string::npos && name.find("/libtsan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(found) = name;
        return 1;
      },
      &runtime);
  return "LD_PRELOAD=" + (runtime.empty() ? library : runtime + ":" + library);
}

// CPU time (user and system) the process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing parenthesis; utime and stime
  // are the 12th and 13th of them.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of a core the process uses over the period.
double core_share(pid_t pid, std::chrono::milliseconds period) {
  const double before = cpu_seconds(pid);
  std::this_thread::sleep_for(period);
  return (cpu_seconds(pid) - before) / std::chrono::duration<double>(period).count();
}

struct Step {
  int frames;   // the diagonal step, in TV pixels: frames between the pictures
  int matched;  // balls of the first picture found that far on in the second
};

// The step that the most balls of `before` took to reach `after`: each ball
// moves one TV pixel a frame along each axis.
Step likeliest_step(const std::vector<testx::Point>& before, const std::vector<testx::Point>& after) {
  const std::set<std::pair<int, int>> later = [&] {
    std::set<std::pair<int, int>> points;
    for (const testx::Point& p : after) points.insert({p.x, p.y});
    return points;
  }();
  Step best{0, 0};
  for (int frames = 1; frames <= 6; ++frames) {
    int matched = 0;
    for (const testx::Point& p : before) {
      bool found = false;
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) found = found || later.count({p.x + sx * frames, p.y + sy * frames});
      matched += found;
    }
    if (matched > best.matched) best = {frames, matched};
  }
  return best;
}

// What consecutive pictures show of the balls' steps.
struct Steps {
  int frames = 0;          // frames between the pictures that could be matched
  double seconds = 0;      // the time those pictures spanned
  int pairs = 0;           // pairs of pictures whose balls could be matched
  int one_step_pairs = 0;  // of them, pairs one frame apart
  int clean = 0, looked = 0;  // in those, balls one step on, of all balls
  size_t pictures = 0;
};

// Grabs as fast as they come for `period`, a new picture each frame; the
// balls are looked for afterwards, so that no grab waits.
void watch_balls(Display* x, Window window, std::chrono::milliseconds period, Steps& steps) {
  struct Grab {
    Clock::time_point at;
    testx::Picture picture;
  };
  std::vector<Grab> grabs;
  for (const auto end = Clock::now() + period; Clock::now() < end;) {
    const Clock::time_point at = Clock::now();
    auto picture = testx::grab(x, window);
    if (!picture || (!grabs.empty() && picture->rgb == grabs.back().picture.rgb)) continue;
    grabs.push_back({at, std::move(*picture)});
  }
  steps.pictures += grabs.size();
  std::vector<testx::Point> before;
  for (size_t i = 0; i < grabs.size(); ++i) {
    std::vector<testx::Point> balls = ball_centres(grabs[i].picture);
    if (i > 0) {
      const Step step = likeliest_step(before, balls);
      if (step.matched * 10 >= int(before.size()) * 6) {
        ++steps.pairs;
        steps.frames += step.frames;
        steps.seconds += std::chrono::duration<double>(grabs[i].at - grabs[i - 1].at).count();
        if (step.frames == 1) {
          ++steps.one_step_pairs;
          steps.clean += step.matched;
          steps.looked += int(before.size());
        }
      }
    }
    before = std::move(balls);
  }
}

// The display's rate as SDL reports it; 0: as the X server reports it.
class GameSpeed : public SketchSession, public testing::WithParamInterface<int> {};

TEST_P(GameSpeed, TheGamesBallsStepOnceAFrameSixtyFramesASecond) {
  std::vector<std::string> env;
  if (GetParam() > 0)
    env = {preload_list(REFRESH_PRELOAD_PATH), "DISPLAY_REFRESH_HZ=" + std::to_string(GetParam())};
  start({TVDEMO_PATH}, env);
  testx::Picture first;
  ASSERT_TRUE(wait_for_chomper(x_.get(), window_, kRest, 10s, &first)) << "the game never showed its chomper";

  // A busy machine may let the grabs see few frames one after the other:
  // then watch longer, up to 15 seconds. An unpaced game shows none at all,
  // its pictures thousands of frames apart. A 30 Hz display shows every
  // other frame, so fewer pictures are one frame apart there.
  Steps steps;
  for (int round = 0; round < 10 && steps.one_step_pairs < 20 && steps.pairs < 60; ++round)
    watch_balls(x_.get(), window_, 1500ms, steps);
  ASSERT_GE(steps.pairs, 10) << "of " << steps.pictures << " pictures, few are a few frames apart: the balls jump";
  if (GetParam() == 0 || GetParam() >= 60) {
    ASSERT_GE(steps.one_step_pairs, 5) << "of " << steps.pictures << " pictures, few are one frame apart";
    EXPECT_GE(steps.clean * 10, steps.looked * 6)
        << steps.clean << " of " << steps.looked << " balls stepped one TV pixel on each axis";
  }
  const double rate = steps.frames / steps.seconds;
  // 60 a second (make bench measures it), however fast the display. Never
  // more; fewer only where the game cannot keep up. The plain build keeps
  // well above a 30 Hz display's rate even with every core busy; a
  // sanitizer build's copy of each frame alone can hold it near 30 there,
  // so only the plain suite tells a game held to a slow display.
  EXPECT_GE(rate, kSanitized ? 20.0 : 40.0) << "frames a second";
  EXPECT_LE(rate, 66.0) << "frames a second";
  // An unpaced game keeps both its threads busy; a sanitizer build's copy
  // of each frame alone takes half a core.
  EXPECT_LT(core_share(program_->pid(), 2s), 0.85) << "the game does not wait between frames";
}

INSTANTIATE_TEST_SUITE_P(Displays, GameSpeed, testing::Values(0, 30, 144, 240),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param ? "Hz" + std::to_string(info.param) : std::string("AsReported");
                         });

TEST_F(SketchSession, ASketchThatOnlyWaitsCostsNextToNothingAndEndsAtACloseRequest) {
  start({FRAMES_SKETCH_PATH, "idle"});
  ASSERT_EQ(wait_for_circle(x_.get(), window_, kWhite), 60 * kScale) << "the circle drawn before the wait never showed";
  EXPECT_LT(core_share(program_->pid(), 1s), 0.1);

  testx::send_close_request(x_.get(), window_);
  const auto status = program_->wait_for_exit(1s);
  ASSERT_TRUE(status.has_value()) << "still waiting a second after the close request";
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
  program_.reset();
}

TEST_F(SketchSession, ASketchThatWaitsEndsWithStatusOneWhenTheDisplayIsLost) {
  start({FRAMES_SKETCH_PATH, "idle"});
  ASSERT_EQ(wait_for_circle(x_.get(), window_, kWhite), 60 * kScale);
  // Never closed: the connection would need the dead server.
  static auto* abandoned = new std::vector<Display*>;
  abandoned->push_back(x_.release());
  server_.kill_server();
  const auto status = program_->wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "still waiting without its display";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  EXPECT_EQ(stderr_->contents(), "The display connection was lost.\n");
  program_.reset();
}

TEST_F(SketchSession, DelayFrameOfZeroOrLessDoesNotWait) {
  // 1,200 calls: paced, they would take 20 seconds.
  start({FRAMES_SKETCH_PATH, "no-wait"});
  EXPECT_EQ(wait_for_circle(x_.get(), window_, kWhite), 60 * kScale) << "the calls waited";
}

}  // namespace
}  // namespace e2e
