// SPDX-License-Identifier: MIT
// How a failure reaches the user, on every platform: the line, and the error
// box where the window layer has installed one. The way out itself
// (end_process, tell_user) is the platform's (ending.cpp, web/ending.cpp).
#include <atomic>

#include "ending.h"

namespace bgi {
namespace {
std::atomic<void (*)(const char*)> error_box{nullptr};
}  // namespace

void display_lost() { end_process(1, "The display connection was lost."); }

void report_error(const char* message) {
  tell_user(message);
  if (auto* show = error_box.load()) show(message);
}

void set_error_box(void (*show)(const char* message)) { error_box.store(show); }

}  // namespace bgi
