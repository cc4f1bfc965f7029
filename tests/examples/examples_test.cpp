// SPDX-License-Identifier: MIT
// The sketches of examples/, each started on a private X server and its
// window grabbed: the bouncing ball inside its frame and moving, the still
// picture exactly as drawn and costing next to no CPU while it idles, and
// the drifting dots with a line on standard output for each frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "process.h"
#include "xserver.h"
#include "xwindow.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kBlack = 0x000000, kBlue = 0x000080, kGreen = 0x008000, kLightCyan = 0x00FFFF,
                   kLightRed = 0xFF0000, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

class ExampleRun : public testing::Test {
 protected:
  void start(const char* path) {
    testx::SpawnOptions options;
    options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.set_env = {server_.display_env()};
    options.stdout_path = stdout_.path();
    options.stderr_path = stderr_.path();
    program_ = std::make_unique<testx::ChildProcess>(std::vector<std::string>{path}, options);
    window_ = testx::wait_for_client(x_.get(), program_->pid(), 15000);
    ASSERT_NE(window_, 0u) << "no window from " << path << "; stderr:\n" << stderr_.contents();
  }
  // Closing the window ends a sketch with status 0.
  void close() {
    testx::send_close_request(x_.get(), window_);
    const int status = program_->wait_for_exit(10s).value_or(-1);
    EXPECT_TRUE(testx::exited_with(status, 0))
        << (status == -1 ? "still running" : testx::describe_wait_status(status)) << " after the close request";
    window_ = 0;
  }
  void TearDown() override {
    if (window_) close();
  }
  // Grabs about a refresh apart.
  std::vector<testx::Picture> grab_many(int count) {
    std::vector<testx::Picture> grabs;
    for (int tries = 0; int(grabs.size()) < count && tries < 3 * count; ++tries) {
      if (auto picture = testx::grab(x_.get(), window_)) grabs.push_back(std::move(*picture));
      std::this_thread::sleep_for(17ms);
    }
    return grabs;
  }

  testx::XServer server_{false};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  testx::TempFile stdout_{"example-stdout"};
  testx::TempFile stderr_{"example-stderr"};
  std::unique_ptr<testx::ChildProcess> program_;
  Window window_ = 0;
};

// The pixels of a midpoint circle outline of the given radius around (0, 0).
std::set<std::pair<int, int>> outline(int radius) {
  std::set<std::pair<int, int>> points;
  for (const testx::Point& p : testx::circle_outline(radius)) points.insert({p.x, p.y});
  return points;
}

// The pixels of one colour, relative to the middle of their bounding box.
std::set<std::pair<int, int>> centred(const testx::Picture& picture, uint32_t rgb, std::pair<int, int>* middle) {
  std::vector<std::pair<int, int>> found;
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) == rgb) {
        found.push_back({x, y});
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  *middle = {(left + right) / 2, (top + bottom) / 2};
  std::set<std::pair<int, int>> points;
  for (auto [x, y] : found) points.insert({x - middle->first, y - middle->second});
  return points;
}

// A rectangle outline of one colour from (left, top) to (right, bottom).
bool has_outline(const testx::Picture& picture, int left, int top, int right, int bottom, uint32_t rgb) {
  for (int x = left; x <= right; ++x)
    if (picture.at(x, top) != rgb || picture.at(x, bottom) != rgb) return false;
  for (int y = top; y <= bottom; ++y)
    if (picture.at(left, y) != rgb || picture.at(right, y) != rgb) return false;
  return true;
}

// CPU time (user and system) the process has used so far.
std::chrono::duration<double> cpu_time(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));  // the name may hold spaces
  std::string field;
  for (int i = 3; i <= 13; ++i) fields >> field;  // state .. cmajflt
  long long user = 0, system = 0;
  fields >> user >> system;
  return std::chrono::duration<double>(double(user + system) / double(sysconf(_SC_CLK_TCK)));
}

TEST_F(ExampleRun, BouncingShowsTheWholeBallMovingInsideItsFrame) {
  start(BOUNCING_PATH);
  const auto ball = outline(8 * 4);
  std::set<std::pair<int, int>> places;
  int whole = 0;
  const auto grabs = grab_many(60);
  for (const auto& picture : grabs) {
    ASSERT_EQ(picture.width, 600);
    ASSERT_EQ(picture.height, 480);
    std::pair<int, int> middle;
    if (has_outline(picture, 0, 0, 149 * 4, 119 * 4, kWhite) && centred(picture, kYellow, &middle) == ball) {
      ++whole;
      places.insert(middle);
    }
  }
  // Each frame is cleared before it is drawn: a grab shows a whole frame.
  EXPECT_GE(whole, int(grabs.size()) * 9 / 10) << "of " << grabs.size() << " grabs";
  EXPECT_GE(places.size(), 3u) << "the ball does not move";
}

TEST_F(ExampleRun, StillShowsItsPictureExactly) {
  start(STILL_PATH);
  std::this_thread::sleep_for(300ms);  // its one drawing is done and shown
  const auto picture = testx::grab(x_.get(), window_);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(has_outline(*picture, 50, 50, 109 * 5, 85 * 5, kLightRed));
  std::pair<int, int> middle;
  EXPECT_EQ(centred(*picture, kWhite, &middle), outline(30 * 5));
  EXPECT_EQ(middle, std::make_pair(300, 240));
  // The bitmap at TV (56, 44): 5 x 5 blocks, set bits green, clear ones blue.
  const uint8_t smile[] = {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C};
  int wrong = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      wrong += picture->at(280 + x, 220 + y) != ((smile[y / 5] & (0x80 >> (x / 5))) ? kGreen : kBlue);
  EXPECT_EQ(wrong, 0) << "pixels of the bitmap";
  EXPECT_EQ(picture->at(10, 10), kBlack);
}

// for (;;) TV.delay_frame(1) waits for the display: well under half a core
// (a loop that spins would take one core or more).
TEST_F(ExampleRun, StillIdlesWithNextToNoCpu) {
  start(STILL_PATH);
  std::this_thread::sleep_for(300ms);
  const auto before = cpu_time(program_->pid());
  const auto wall_start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(2s);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start;
  const auto used = cpu_time(program_->pid()) - before;
  EXPECT_LT(used.count(), 0.25 * wall.count()) << used.count() << " s of CPU in " << wall.count() << " s";
}

TEST_F(ExampleRun, DotsDriftAndPrintALineEachFrame) {
  start(DOTS_PATH);
  std::set<int> offsets;
  int whole = 0;
  const auto grabs = grab_many(40);
  for (const auto& picture : grabs) {
    // One screen pixel a dot, the top-left of its 2 x 2 block, every 8 TV
    // pixels, all shifted alike.
    int lit = 0, offset = -1;
    bool on_grid = true;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        if (picture.at(x, y) == kBlack) continue;
        ++lit;
        const int tv_x = x / 2;
        if (offset < 0) offset = tv_x % 8;
        on_grid = on_grid && picture.at(x, y) == kLightCyan && y % 16 == 0 && x % 2 == 0 && tv_x % 8 == offset;
      }
    if (on_grid && offset >= 0 && lit == 30 * (offset < 4 ? 38 : 37)) {
      ++whole;
      offsets.insert(offset);
    }
  }
  EXPECT_GE(whole, int(grabs.size()) * 9 / 10) << "of " << grabs.size() << " grabs";
  EXPECT_GE(offsets.size(), 2u) << "the dots do not drift";
  close();

  std::istringstream lines(stdout_.contents());
  std::string line;
  int frames = 0;
  while (std::getline(lines, line) && !lines.eof()) {  // a last line cut short is left out
    const int dots = 30 * (frames % 8 < 4 ? 38 : 37);
    ASSERT_EQ(line, "frame " + std::to_string(frames) + ": " + std::to_string(dots) + " dots");
    ++frames;
  }
  EXPECT_GE(frames, 10);
}

}  // namespace
