// SPDX-License-Identifier: MIT
// How a failure reaches the user, on every platform: the line, and the error
// box where the window layer has installed one. The way out itself
// (end_process, tell_user) is the platform's (ending.cpp, web/ending.cpp).
#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <system_error>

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

const char* line_for_current_exception(std::string& text) noexcept {
  static const char no_memory[] = "Not enough memory to open the window.";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return no_memory;
  } catch (const std::system_error& failure) {
    try {
      text = std::string("Could not start a thread of the window: ") + failure.what() + ".";
    } catch (...) {
      return no_memory;
    }
  } catch (const std::exception& failure) {
    try {
      text = std::string("Unexpected failure of the window: ") + failure.what() + ".";
    } catch (...) {
      return no_memory;
    }
  } catch (...) {
    return "Unexpected failure of the window.";
  }
  return text.c_str();
}

void end_for_current_exception() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    end_process(1, "Not enough memory to go on with the window.");
  } catch (...) {
    std::string text;
    report_error(line_for_current_exception(text));
    end_process(1);
  }
}

}  // namespace bgi
