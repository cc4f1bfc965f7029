// SPDX-License-Identifier: MIT
// The way out on a page. One thread and no pipes: stdout and stderr go to
// the browser's console and never block, so nothing needs guarding against
// a stream that hangs. _Exit ends at the page's proc_exit (bgi_web.js),
// which tells the page the status and stops the program for good.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "ending.h"

namespace bgi {
namespace {
std::atomic<void (*)(const char*)> error_box{nullptr};
}  // namespace

void end_process(int status, const char* line) {
  std::fflush(nullptr);
  if (line) std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  std::_Exit(status);
}

void display_lost() { end_process(1, "The display connection was lost."); }

void tell_user(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

void report_error(const char* message) {
  tell_user(message);
  if (auto* show = error_box.load()) show(message);
}

void set_error_box(void (*show)(const char* message)) { error_box.store(show); }

}  // namespace bgi
