// SPDX-License-Identifier: MIT
// initwindow: the window thread and the start handshake with it. Which
// thread owns the window is decided here and nowhere else: a thread of the
// layer's own, so that the sketch keeps the main thread for its loop.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "backend.h"
#include "ending.h"
#include "graphics.h"
#include "sdl/error_box.h"
#include "sdl/platform.h"
#include "sdl/window.h"

namespace bgi {
namespace {

using namespace std::chrono_literals;

// A start that takes longer than this is told: the display is not answering.
constexpr auto patience_before_telling = 2s;
// And one that takes this long ends: the display has not answered at all.
constexpr auto patience_in_all = 30s;
// SDL opens no window wider or taller than this, on any platform; checked
// before the picture is allocated, so a huge size is told as a size.
constexpr int largest_side = 16384;

std::mutex start_mutex;
std::condition_variable start_changed;
enum class StartState { idle, starting, open, failed } start_state = StartState::idle;
std::string start_error;

void report_start(StartState state, std::string error = {}) {
  std::lock_guard<std::mutex> hold(start_mutex);
  start_state = state;
  start_error = std::move(error);
  start_changed.notify_all();
}

// Nothing leaves the window thread: what it throws before the window is
// open fails the start, and after that ends the process.
void run_window_thread(sdl::WindowRequest request) {
  bool opened = false;
  try {
    platform::name_window_thread();
    std::string error;
    if (!sdl::open_window(request, error)) {
      report_start(StartState::failed, std::move(error));
      return;
    }
    opened = true;
    report_start(StartState::open);
    sdl::serve_window();
  } catch (...) {
    if (opened) end_for_current_exception();
    std::string text;
    const char* line = line_for_current_exception(text);
    try {
      report_start(StartState::failed, line);
    } catch (...) {
      end_process(1, line);
    }
  }
}

// Memory this short fails the start's first allocations, and libstdc++
// then has no reserve to throw their bad_alloc from either (it takes one
// as the program loads, where it can): a throw would end the process by
// SIGABRT. Asked first, so that the start fails in words, without a box,
// which would need the memory too.
constexpr size_t start_room = 256 * 1024;
bool room_to_start() {
  void* room = std::malloc(start_room);
  const bool had = room != nullptr;
  std::free(room);
  return had;
}
const char no_memory_to_open[] = "Not enough memory to open the window.";

// What the start tells while it waits for the display, made before the
// window thread runs: nothing may throw once it does.
struct WaitingLines {
  std::string waiting, gave_up;
  explicit WaitingLines(const std::string& display)
      : waiting("Waiting for " + display + " to answer."),
        gave_up("Could not open the window: " + display + " did not answer within " +
                std::to_string(patience_in_all.count()) + " s.") {}
};

// Waits for the window thread's answer, telling the user once the display
// keeps it waiting, and giving up after patience_in_all. Holds start_mutex.
void wait_for_window_thread(std::unique_lock<std::mutex>& hold, const WaitingLines& lines) {
  const auto began = std::chrono::steady_clock::now();
  const auto answered = [] { return start_state != StartState::starting; };
  if (start_changed.wait_until(hold, began + patience_before_telling, answered)) return;
  hold.unlock();
  tell_user(lines.waiting.c_str());
  hold.lock();
  if (start_changed.wait_until(hold, began + patience_in_all, answered)) return;
  hold.unlock();
  end_process(1, lines.gave_up.c_str());
}

// The start itself, which may throw: initwindow turns that into its failure.
int start_window(int width, int height, const char* title, int left, int top, bool closeflag) {
  const WaitingLines lines(platform::awaited_display());
  // Never freed: the window thread reads it until the process ends.
  auto* canvas = new Canvas(width, height, sdl::wake_window_thread);
  std::thread thread;
  try {
    thread = std::thread(run_window_thread,
                         sdl::WindowRequest{width, height, title ? title : "", left, top, closeflag, canvas});
  } catch (...) {
    delete canvas;
    throw;
  }

  std::unique_lock<std::mutex> hold(start_mutex);
  wait_for_window_thread(hold, lines);
  if (start_state == StartState::failed) {
    const std::string error = std::move(start_error);
    start_state = StartState::idle;
    hold.unlock();
    thread.join();
    delete canvas;
    report_error(error.c_str());
    return -1;
  }
  hold.unlock();
  thread.detach();
  attach_canvas(canvas);
  reset_drawing_state();
  return 0;
}

}  // namespace
}  // namespace bgi

int initwindow(int width, int height, const char* title, int left, int top, bool /*dbflag*/,
               bool closeflag) {
  using namespace bgi;
  if (!room_to_start()) {
    tell_user(no_memory_to_open);
    return -1;
  }
  set_error_box(sdl::show_error_box);
  {
    std::lock_guard<std::mutex> hold(start_mutex);
    if (start_state == StartState::starting || start_state == StartState::open) {
      std::fprintf(stderr, "initwindow: a window is already open; only one is supported.\n");
      return -1;
    }
    start_state = StartState::starting;
  }
  if (width <= 0 || height <= 0) {
    report_start(StartState::idle);
    report_error("Could not open the window: its width and height must be positive.");
    return -1;
  }
  try {
    if (width > largest_side || height > largest_side) {
      const std::string line = "Could not open the window: " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels is larger than the largest window, " +
                               std::to_string(largest_side) + " x " + std::to_string(largest_side) + ".";
      report_start(StartState::idle);
      report_error(line.c_str());
      return -1;
    }
    return start_window(width, height, title, left, top, closeflag);
  } catch (...) {
    std::string text;
    const char* line = line_for_current_exception(text);
    report_start(StartState::idle);
    report_error(line);
    return -1;
  }
}
