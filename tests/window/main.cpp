// SPDX-License-Identifier: MIT
// The X server runs in this process and the tests in a child of it: the
// library's window thread keeps its X connection until the process ends,
// and would end the process with an X I/O error if the server went first.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "window_under_test.h"
#include "xserver.h"

// ThreadSanitizer fails a process with reports only as it exits normally,
// which _exit skips: its report hook counts them instead.
std::atomic<int> sanitizer_reports{0};
extern "C" void __tsan_on_report(const void*) { sanitizer_reports.fetch_add(1); }

namespace {

bool only_lists_tests(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
  return false;
}

[[noreturn]] void run_tests(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new windowtest::WindowEnvironment);
  int result = RUN_ALL_TESTS();
  if (result == 0 && sanitizer_reports.load() > 0) {
    std::fprintf(stderr, "ThreadSanitizer reported %d problem(s)\n", sanitizer_reports.load());
    result = 66;
  }
  // The window thread is still running: leave without static destructors.
  std::fflush(nullptr);
  _exit(result);
}

}  // namespace

int main(int argc, char** argv) {
  if (only_lists_tests(argc, argv)) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  std::unique_ptr<testx::XServer> server;
  try {
    server = std::make_unique<testx::XServer>(true);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Cannot start the test X server: %s\n", failure.what());
    return 1;
  }
  setenv("DISPLAY", server->display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  std::fflush(nullptr);

  const pid_t tests = fork();
  if (tests < 0) {
    std::perror("fork");
    return 1;
  }
  if (tests == 0) run_tests(argc, argv);
  int status = 0;
  while (waitpid(tests, &status, 0) < 0 && errno == EINTR) {
  }
  server.reset();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::fprintf(stderr, "The tests were killed by signal %d\n", WTERMSIG(status));
  return 1;
}
