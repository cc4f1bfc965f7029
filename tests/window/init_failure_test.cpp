// SPDX-License-Identifier: MIT
// What initwindow refuses, and what a close request does when closeflag is
// off. A call that fails before any window exists needs a process of its
// own: window_child, run on this test's X server.
#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "graphics.h"
#include "process.h"
#include "wait.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

using std::chrono::milliseconds;

TEST(InitWindow, ASecondCallFailsAndLeavesTheFirstWindowDrawing) {
  testing::internal::CaptureStderr();
  const int result = initwindow(320, 200, "second");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -1);
  EXPECT_NE(said.find("already open"), std::string::npos) << "stderr: " << said;

  putpixel(kWidth - 5, 5, LIGHTGREEN);
  EXPECT_TRUE(testx::wait_until(
      [] {
        const auto picture = testx::grab(window_under_test().x, window_under_test().client);
        return picture && picture->at(kWidth - 5, 5) == 0x00FF00u;
      },
      milliseconds(3000)))
      << "the first window no longer shows what is drawn";
}

// An "Error" message box of the given process, once it shows.
Window wait_for_error_box(Display* x, pid_t pid) {
  Window box = 0;
  testx::wait_until(
      [&] {
        for (Window w : testx::all_windows(x)) {
          const auto owner = testx::cardinals(x, w, "_NET_WM_PID");
          const bool ours = owner.empty() || owner[0] == static_cast<unsigned long>(pid);
          if (ours && testx::wm_name(x, w) == "Error" && testx::is_viewable(x, w)) return (box = w) != 0;
        }
        return false;
      },
      milliseconds(10000));
  return box;
}

struct BadSize {
  const char* name;
  int width, height;
  const char* line;  // what stderr says
};

void PrintTo(const BadSize& size, std::ostream* out) { *out << size.name; }

class RefusedSize : public testing::TestWithParam<BadSize> {};

TEST_P(RefusedSize, FailsWithAMessageAndALaterWindowStillOpens) {
  Display* x = window_under_test().x;
  testx::TempFile out("child-out"), err("child-err");
  testx::SpawnOptions options;
  options.stdout_path = out.path();
  options.stderr_path = err.path();
  testx::ChildProcess child({WINDOW_CHILD_PATH, "size", std::to_string(GetParam().width),
                             std::to_string(GetParam().height)},
                            options);

  // The reason shows in a modal box too; closing it lets initwindow return.
  const Window box = wait_for_error_box(x, child.pid());
  ASSERT_NE(box, 0u) << "no Error box; stderr: " << err.contents();
  testx::send_close_request(x, box);

  const auto status = child.wait_for_exit(milliseconds(20000));
  ASSERT_TRUE(status.has_value()) << "the child did not end; stdout: " << out.contents();
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
  EXPECT_EQ(out.contents(), "first -1\nsecond 0\n");
  EXPECT_EQ(err.contents(), std::string(GetParam().line) + "\n");
}

const char kNotPositive[] = "Could not open the window: its width and height must be positive.";
const BadSize kBadSizes[] = {
    {"ZeroWidth", 0, 480, kNotPositive},
    {"ZeroHeight", 600, 0, kNotPositive},
    {"NegativeWidth", -600, 480, kNotPositive},
    {"NegativeHeight", 600, -1, kNotPositive},
    {"OnePixelTooWide", 16385, 480,
     "Could not open the window: 16385 x 480 pixels is larger than the largest window, 16384 x 16384."},
    {"OnePixelTooTall", 600, 16385,
     "Could not open the window: 600 x 16385 pixels is larger than the largest window, 16384 x 16384."},
    // What TV.scale = INT_MAX asks for: a size, not a shortage of memory.
    {"LargestInt", INT_MAX, INT_MAX,
     "Could not open the window: 2147483647 x 2147483647 pixels is larger than the largest window, 16384 x "
     "16384."},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSize, testing::ValuesIn(kBadSizes),
                         [](const testing::TestParamInfo<BadSize>& info) { return info.param.name; });

// The child's window, and its pixel (0, 0) as the child draws it on.
struct ChildWindow {
  Display* x = window_under_test().x;
  Window client = 0;

  std::optional<uint32_t> corner() const {
    const auto picture = testx::grab(x, client);
    if (!picture || picture->width < 1) return std::nullopt;
    return picture->at(0, 0);
  }
  // Both colours the child alternates seen after this call.
  bool keeps_presenting() const {
    bool yellow = false, blue = false;
    testx::wait_until(
        [&] {
          const auto rgb = corner();
          yellow |= rgb == 0xFFFF00u;
          blue |= rgb == 0x0000FFu;
          return yellow && blue;
        },
        milliseconds(5000), milliseconds(5));
    return yellow && blue;
  }
};

TEST(CloseRequest, IsIgnoredWithCloseflagOff) {
  testx::ChildProcess child({WINDOW_CHILD_PATH, "keep-open"});
  ChildWindow window;
  window.client = testx::wait_for_client(window.x, child.pid(), 10000, "child");
  ASSERT_NE(window.client, 0u) << "the child's window did not show";
  ASSERT_TRUE(window.keeps_presenting()) << "the child's drawing does not show";

  testx::send_close_request(window.x, window.client);
  // Long enough for a close request that ends the process to have done so.
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_FALSE(child.has_exited()) << "the close request ended the process";
  EXPECT_TRUE(testx::is_viewable(window.x, window.client)) << "the window went away";
  EXPECT_TRUE(window.keeps_presenting()) << "the window stopped presenting after the close request";
  child.stop();
}

TEST(CloseRequest, EndsTheProcessWithItsBufferedOutputWritten) {
  testx::TempFile out("child-out");
  testx::SpawnOptions options;
  options.stdout_path = out.path();  // a file: stdout is fully buffered
  testx::ChildProcess child({WINDOW_CHILD_PATH, "flush"}, options);
  ChildWindow window;
  window.client = testx::wait_for_client(window.x, child.pid(), 10000, "child");
  ASSERT_NE(window.client, 0u) << "the child's window did not show";
  ASSERT_TRUE(window.keeps_presenting());

  testx::send_close_request(window.x, window.client);
  const auto status = child.wait_for_exit(milliseconds(10000));
  ASSERT_TRUE(status.has_value()) << "the close request did not end the process";
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
  EXPECT_EQ(out.contents(), "drawn before the close request\n");
}

}  // namespace
}  // namespace windowtest
