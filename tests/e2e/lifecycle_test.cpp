// SPDX-License-Identifier: MIT
// Starting and ending tvdemo: close requests at any moment, command-line
// arguments, and no display at all.
#include <algorithm>
#include <random>
#include <thread>

#include "tvdemo_fixture.h"

namespace e2e {
namespace {

using Lifecycle = TvdemoSession;

// Runs ten launches through one fixture object, relying on launch() to stop and drop the previous
// program. The seed is new on every run, so a failing delay can only be repeated from the seed in
// the trace.
TEST_F(Lifecycle, CloseRequestAtAnyMomentEndsWithStatusZero) {
  std::random_device entropy;
  const unsigned seed = entropy();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_ms(0, 400);
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int delay = delay_ms(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", attempt " + std::to_string(attempt) +
                 ", closed " + std::to_string(delay) + " ms after the window showed");
    // A fatal failure inside launch() returns only from launch() itself. Without this wrapper the
    // loop would go on to close a window that was never found.
    ASSERT_NO_FATAL_FAILURE(launch());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const int status = close_and_wait();
    ASSERT_TRUE(testx::exited_with(status, 0))
        << testx::describe_wait_status(status) << "; stderr:\n" << demo_stderr_->contents();
  }
}

TEST_F(Lifecycle, CommandLineArgumentsAreIgnored) {
  // Had the geometry been obeyed, the size check below would see 100 by 100 instead of 600 by 480.
  ASSERT_NO_FATAL_FAILURE(launch({"--help", "-geometry", "100x100+50+50", "fullscreen", ""}));
  EXPECT_EQ(testx::utf8_property(x(), window(), "_NET_WM_NAME"), "Windows BGI");
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 480);
  testx::Picture picture;
  EXPECT_TRUE(eventually_shows(kRest, 5s, &picture));
  const int status = close_and_wait();
  EXPECT_TRUE(testx::exited_with(status, 0)) << testx::describe_wait_status(status);
}


TEST(WithoutDisplay, ReportsTheFailureAndEndsWithStatusOne) {
  testx::TempFile errors("tvdemo-stderr");
  testx::TempDirectory runtime_dir("tvdemo-runtime");
  // The directory and the stderr file are declared before the child process, so they are destroyed
  // after it.
  testx::SpawnOptions options = without_display(runtime_dir);
  options.stderr_path = errors.path();
  testx::ChildProcess demo({TVDEMO_PATH}, options);
  const auto status = demo.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << "tvdemo still runs with no display";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);

  const std::vector<std::string> lines = lines_of(errors.contents());
  size_t could_not = 0;
  // rfind with position 0 matches only at the start of a line, so whatever follows the prefix is
  // accepted. With no match the index stops at lines.size(), which the assertion catches.
  while (could_not < lines.size() && lines[could_not].rfind("Could not open the window", 0) != 0)
    ++could_not;
  ASSERT_LT(could_not, lines.size()) << "stderr:\n" << errors.contents();
  // Searching from the line just found also checks the order: the same message printed earlier
  // would not count. Here the whole line must match.
  const auto drawing = std::find(lines.begin() + static_cast<long>(could_not), lines.end(),
                                 "Drawing operation was attempted when there was no current window.");
  EXPECT_NE(drawing, lines.end()) << "stderr:\n" << errors.contents();
}

}  // namespace
}  // namespace e2e
