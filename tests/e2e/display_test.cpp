// SPDX-License-Identifier: MIT
// The displays a player may have and the ways they fail: X screens of any
// depth, a display lost mid-game, no display at all, and video drivers that
// show no window.
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "raw_picture.h"
#include "scaled_picture.h"
#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

// The game's colours exactly as the window's visual must hold them: each
// channel at its nearest level, so on a screen of few bits per channel a
// rounding fault shows as a wrong pixel. Every pixel that is one of them
// becomes that colour, any other kNotAGameColour; the picture can then be
// checked as on a 24-bit screen. first_stray describes the first other one.
// (At depth 16 SDL's blit converts, dropping low bits; for these four
// colours that gives the nearest levels too.)
constexpr uint32_t kNotAGameColour = 0xFF00FF;

testx::Picture as_game_colours(const RawPicture& raw, std::string* first_stray) {
  const uint32_t colours[] = {kBlack, kWhite, kGreen, kBlue};
  unsigned long pixels[4];
  for (int i = 0; i < 4; ++i) pixels[i] = pixel_of(raw, colours[i]);
  testx::Picture picture;
  picture.width = raw.width;
  picture.height = raw.height;
  picture.rgb.assign(raw.pixels.size(), kNotAGameColour);
  first_stray->clear();
  for (size_t at = 0; at < raw.pixels.size(); ++at) {
    for (int i = 0; i < 4; ++i)
      if (raw.pixels[at] == pixels[i]) picture.rgb[at] = colours[i];
    if (picture.rgb[at] == kNotAGameColour && first_stray->empty()) {
      std::ostringstream text;
      text << "pixel 0x" << std::hex << raw.pixels[at] << " at (" << std::dec << at % raw.width << ", "
           << at / raw.width << ") where black, white, green and blue are 0x" << std::hex << pixels[0] << ", 0x"
           << pixels[1] << ", 0x" << pixels[2] << ", 0x" << pixels[3] << " (" << describe_visual(raw) << ")";
      *first_stray = text.str();
    }
  }
  return picture;
}

class AnyDepth : public TvdemoSession, public testing::WithParamInterface<int> {
 protected:
  AnyDepth() : TvdemoSession(GetParam()) {}
};

TEST_P(AnyDepth, OpensTheWindowAndDraws) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 480);
  testx::Picture picture;
  std::string first_stray;
  int window_depth = 0;
  const bool drawn = testx::wait_until(
      [&] {
        const auto grabbed = grab_raw(x(), window());
        if (!grabbed) return false;
        window_depth = grabbed->depth;
        picture = as_game_colours(*grabbed, &first_stray);
        return shows_chomper(picture, kRest) && count_colour(picture, kWhite) > 0;
      },
      5s);
  EXPECT_TRUE(drawn) << "no chomper at rest and ball outlines:" << blocks_as_text(picture, kRest)
                     << "\nstderr:\n" << demo_stderr_->contents();
  EXPECT_EQ(count_foreign(picture), 0) << "the first: " << first_stray;
  // Only a visual of few bits per channel shows a rounding fault.
  if (GetParam() <= 16) {
    EXPECT_EQ(window_depth, GetParam());
  }
  const int status = close_and_wait();
  EXPECT_TRUE(testx::exited_with(status, 0)) << testx::describe_wait_status(status);
  EXPECT_EQ(demo_stderr_->contents(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, AnyDepth, testing::Values(30, 24, 16, 8),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Depth" + std::to_string(info.param);
                         });

// The same at 200 % (Xft.dpi 192): each depth's present path (SDL's
// surface straight, SDL's converting blit, the window's own presenter)
// scaled, sharp, to 1200 x 960.
class AnyDepthScaled : public AnyDepth {};

TEST_P(AnyDepthScaled, ShowsThePictureScaledSharp) {
  testx::set_resources(x(), "Xft.dpi:\t192\n");
  ASSERT_NO_FATAL_FAILURE(launch());
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 1200);
  EXPECT_EQ(size.height, 960);
  testx::Picture shown, picture;
  std::string first_stray;
  const bool drawn = testx::wait_until(
      [&] {
        const auto grabbed = grab_raw(x(), window());
        if (!grabbed || grabbed->width != 1200 || grabbed->height != 960) return false;
        shown = as_game_colours(*grabbed, &first_stray);
        picture = unscaled(shown, {600, 480});
        return shows_chomper(picture, kRest) && count_colour(picture, kWhite) > 0;
      },
      5s);
  ASSERT_TRUE(drawn) << "no chomper at rest and ball outlines:" << blocks_as_text(picture, kRest)
                     << "\nstderr:\n" << demo_stderr_->contents();
  EXPECT_EQ(count_foreign(shown), 0) << "the first: " << first_stray;
  std::string where;
  EXPECT_EQ(pixels_off_rule(shown, picture, &where), 0) << "screen pixels off the scaled picture at" << where;
}

INSTANTIATE_TEST_SUITE_P(Depths, AnyDepthScaled, testing::Values(30, 24, 16, 8),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Depth" + std::to_string(info.param);
                         });

// Ways the display goes away under a running game.
class LostDisplay;
struct LossCase {
  const char* name;
  void (*take_away)(LostDisplay& test);
};

void PrintTo(const LossCase& loss, std::ostream* out) { *out << loss.name; }

class LostDisplay : public TvdemoSession, public testing::WithParamInterface<LossCase> {
 public:
  void kill_server() {
    abandon_display();
    server_.kill_server();
  }
  void kill_connection() { testx::kill_client(x(), window()); }
  void destroy_window() { testx::destroy_window(x(), window()); }
};

const LossCase kLosses[] = {
    {"ServerKilled", [](LostDisplay& test) { test.kill_server(); }},
    {"ConnectionKilledByAnotherClient", [](LostDisplay& test) { test.kill_connection(); }},
    {"WindowDestroyedByAnotherClient", [](LostDisplay& test) { test.destroy_window(); }},
};

TEST_P(LostDisplay, EndsWithItsMessageAndStatusOne) {
  ASSERT_NO_FATAL_FAILURE(launch());
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(kRest, 5s, &picture)) << "the game does not run";
  GetParam().take_away(*this);
  const auto status = demo_->wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "tvdemo still runs without its display";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  EXPECT_EQ(demo_stderr_->contents(), "The display connection was lost.\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, LostDisplay, testing::ValuesIn(kLosses),
                         [](const testing::TestParamInfo<LossCase>& info) { return info.param.name; });

// A display number with no server: none has its socket.
std::string unused_display() {
  for (int number = 5000;; ++number) {
    struct stat info;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0) return ":" + std::to_string(number);
  }
}

struct NoWindowCase {
  const char* name;
  std::vector<std::string> environment;  // besides no display and an empty runtime directory
  bool with_x_server;                    // DISPLAY names a running server
  // The first line starts with this and ends with tail; the second line is
  // the drawing call's complaint, and nothing else is printed.
  std::string start;
  std::string tail;
};

void PrintTo(const NoWindowCase& c, std::ostream* out) { *out << c.name; }

class NoWindow : public testing::TestWithParam<NoWindowCase> {};

const char kDrawingLine[] = "Drawing operation was attempted when there was no current window.";


TEST_P(NoWindow, PrintsOnlyTheCauseAndEndsWithStatusOne) {
  const NoWindowCase& c = GetParam();
  std::unique_ptr<testx::XServer> server;
  testx::TempDirectory runtime_dir("tvdemo-runtime");
  testx::SpawnOptions options = without_display(runtime_dir);
  std::string start = c.start;
  if (c.with_x_server) {
    server = std::make_unique<testx::XServer>(false);
    options.set_env.push_back(server->display_env());
  } else if (start.find("{display}") != std::string::npos) {
    const std::string display = unused_display();
    options.set_env.push_back("DISPLAY=" + display);
    start.replace(start.find("{display}"), 9, display);
  }
  options.set_env.insert(options.set_env.end(), c.environment.begin(), c.environment.end());
  testx::TempFile errors("tvdemo-stderr");
  options.stderr_path = errors.path();

  testx::ChildProcess demo({TVDEMO_PATH}, options);
  const auto status = demo.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << "tvdemo still runs";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  const std::vector<std::string> lines = lines_of(errors.contents());
  ASSERT_EQ(lines.size(), 2u) << "stderr:\n" << errors.contents();
  EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
  EXPECT_TRUE(lines[0].size() >= c.tail.size() &&
              lines[0].compare(lines[0].size() - c.tail.size(), c.tail.size(), c.tail) == 0)
      << lines[0];
  EXPECT_EQ(lines[1], kDrawingLine);
}

const char kFindDisplay[] = ". Run it in a desktop session, or under xvfb-run.";
const char kShowsNoWindow[] =
    " shows no window. Unset SDL_VIDEODRIVER, or set it to a display's driver (x11, wayland).";

const NoWindowCase kNoWindowCases[] = {
    {"NoDisplaySet", {}, false,
     "Could not open the window: no display could be reached: DISPLAY is not set; WAYLAND_DISPLAY is not set",
     kFindDisplay},
    {"NoServerAtDisplay", {}, false,
     "Could not open the window: no display could be reached: no X server is running at DISPLAY={display}; "
     "WAYLAND_DISPLAY is not set",
     kFindDisplay},
    {"UsersVideoDriverFails", {"SDL_VIDEODRIVER=wayland"}, false,
     "Could not open the window: the video driver set in SDL_VIDEODRIVER=wayland could not start (",
     "). Unset SDL_VIDEODRIVER to let the game find a display."},
    {"DummyDriver", {"SDL_VIDEODRIVER=dummy"}, true,
     "Could not open the window: the video driver set in SDL_VIDEODRIVER=dummy", kShowsNoWindow},
    {"OffscreenDriver", {"SDL_VIDEODRIVER=offscreen"}, true,
     "Could not open the window: the video driver set in SDL_VIDEODRIVER=offscreen", kShowsNoWindow},
};

INSTANTIATE_TEST_SUITE_P(Causes, NoWindow, testing::ValuesIn(kNoWindowCases),
                         [](const testing::TestParamInfo<NoWindowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
