// SPDX-License-Identifier: MIT
// Ending the process while its output goes into a pipe that nobody reads:
// a sketch blocked writing to a full stdout, or a lost-display line meant
// for a full stderr, must not keep the process alive. The pipe is a FIFO
// that the test holds open for reading and never reads.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

class UnreadPipe {
 public:
  UnreadPipe() : path_(directory_.path() + "/pipe") {
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
    // A reader that never reads: writers open it without waiting and then
    // block once it holds what the pipe takes.
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader_ < 0) throw std::runtime_error("open: " + std::string(std::strerror(errno)));
    // As small as a pipe goes (a page), so that a slow (sanitizer) build
    // fills it soon.
    fcntl(reader_, F_SETPIPE_SZ, 4096);
  }
  ~UnreadPipe() { close(reader_); }
  UnreadPipe(const UnreadPipe&) = delete;
  UnreadPipe& operator=(const UnreadPipe&) = delete;

  const std::string& path() const { return path_; }
  int capacity() const { return fcntl(reader_, F_GETPIPE_SZ); }
  int unread() const {
    int bytes = 0;
    return ioctl(reader_, FIONREAD, &bytes) == 0 ? bytes : -1;
  }
  // Fills it to the last byte, so that any write blocks.
  void fill() {
    const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) throw std::runtime_error("open: " + std::string(std::strerror(errno)));
    const std::string block(4096, 'x');
    while (write(writer, block.data(), block.size()) > 0) {
    }
    while (write(writer, "x", 1) == 1) {
    }
    close(writer);
  }

 private:
  testx::TempDirectory directory_{"unread-pipe"};
  std::string path_;
  int reader_ = -1;
};

class FullPipe : public testing::Test {
 protected:
  // Starts the printing sketch and waits for its window.
  void start(const testx::SpawnOptions& output) {
    testx::SpawnOptions options = output;
    options.unset_env = foreign_display_variables();
    options.set_env = {server_.display_env()};
    sketch_ = std::make_unique<testx::ChildProcess>(std::vector<std::string>{PRINTING_SKETCH_PATH}, options);
    window_ = testx::wait_for_client(x_.get(), sketch_->pid(), 15000);
    ASSERT_NE(window_, 0u) << "no window from the sketch";
    ASSERT_TRUE(testx::wait_until_managed(x_.get(), window_, 10s)) << "openbox did not take on the window";
  }

  // Expects the sketch to end with status within a second of now; says how
  // it ended otherwise.
  void expect_ends_within_a_second(int status) {
    const auto start = std::chrono::steady_clock::now();
    auto ended = sketch_->wait_for_exit(1s);
    if (ended) {
      EXPECT_TRUE(testx::exited_with(*ended, status)) << testx::describe_wait_status(*ended);
      return;
    }
    ended = sketch_->wait_for_exit(4s);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ADD_FAILURE() << "the sketch did not end within 1 s; "
                  << (ended ? "it ended after " + std::to_string(waited.count()) + " ms with " +
                                  testx::describe_wait_status(*ended)
                            : "it still runs after " + std::to_string(waited.count()) + " ms");
  }

  testx::XServer server_{true};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  std::unique_ptr<testx::ChildProcess> sketch_;
  Window window_ = 0;
};

TEST_F(FullPipe, ACloseRequestEndsASketchBlockedOnItsOutputWithStatusZero) {
  UnreadPipe pipe;
  testx::SpawnOptions output;
  output.stdout_path = pipe.path();
  ASSERT_NO_FATAL_FAILURE(start(output));
  // Full, and nothing more arrives: the sketch's main thread is blocked in
  // a write, holding stdout's lock.
  const int capacity = pipe.capacity();
  ASSERT_TRUE(testx::wait_until([&] { return pipe.unread() == capacity; }, 10s))
      << "the sketch's output never filled the pipe (" << pipe.unread() << " of " << capacity << " bytes)";
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(pipe.unread(), capacity);

  testx::send_close_request(x_.get(), window_);
  expect_ends_within_a_second(0);
}

// Ways another client takes the display away from the sketch.
struct LossCase {
  const char* name;
  void (*take_away)(Display* x, Window window);
};

void PrintTo(const LossCase& loss, std::ostream* out) { *out << loss.name; }

class FullStderr : public FullPipe, public testing::WithParamInterface<LossCase> {};

TEST_P(FullStderr, ALostDisplayEndsWithStatusOne) {
  UnreadPipe pipe;
  testx::SpawnOptions output;
  output.stderr_path = pipe.path();
  ASSERT_NO_FATAL_FAILURE(start(output));
  // Filled once the window stands, so that nothing the start may print
  // blocks the start itself.
  pipe.fill();
  ASSERT_TRUE(sketch_->wait_for_exit(200ms) == std::nullopt) << "the sketch ended before it lost its display";

  GetParam().take_away(x_.get(), window_);
  expect_ends_within_a_second(1);
}

const LossCase kLosses[] = {
    {"WindowDestroyed", testx::destroy_window},
    {"ConnectionKilled", testx::kill_client},
};

INSTANTIATE_TEST_SUITE_P(Ways, FullStderr, testing::ValuesIn(kLosses),
                         [](const testing::TestParamInfo<LossCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
