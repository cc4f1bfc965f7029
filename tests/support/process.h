// SPDX-License-Identifier: MIT
// Child processes for the display tests: external programs (Xvfb, openbox,
// xdotool, the game itself) started with a chosen environment and always
// reaped, even when a test fails halfway.
#ifndef TVHOST_TESTS_SUPPORT_PROCESS_H
#define TVHOST_TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testx {

struct SpawnOptions {
  std::vector<std::string> set_env;    // "NAME=value"
  std::vector<std::string> unset_env;  // names
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  int pass_fd = -1;  // when set, the child gets this descriptor as fd 3
};

// A started program. The child gets SIGTERM if the thread that started it
// dies, so a crashed test leaves nothing running.
class ChildProcess {
 public:
  // Throws std::runtime_error when the program is not found or cannot start.
  explicit ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
  ~ChildProcess();  // stop()
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The wait status once the child has ended, waiting at most timeout and
  // looking every step.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout,
                                   std::chrono::microseconds step = std::chrono::milliseconds(5));
  bool has_exited() { return wait_for_exit(std::chrono::milliseconds(0)).has_value(); }
  // SIGTERM, SIGKILL after grace, then reaps; returns the wait status.
  int stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The full path of a program found in PATH (or the name itself when it holds
// a slash and is executable); empty when there is none.
std::string find_program(const std::string& name);

// Runs a short command under coreutils timeout, so a stuck tool cannot hang
// a test. Returns its exit code (124 when it ran out of time).
int run_command(const std::vector<std::string>& argv, const SpawnOptions& options = {},
                std::chrono::seconds limit = std::chrono::seconds(10));

// "exit status 3" / "killed by signal 9", for failure messages.
std::string describe_wait_status(int status);
bool exited_with(int status, int code);

// A unique empty file in the temp directory, removed on destruction.
class TempFile {
 public:
  explicit TempFile(const std::string& stem);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
};

// A unique empty directory in the temp directory, removed (with whatever a
// program left in it) on destruction.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& stem);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testx

#endif
