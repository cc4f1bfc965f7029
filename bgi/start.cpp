// SPDX-License-Identifier: MIT
// initwindow: the window thread and the start handshake with it. Which
// thread owns the window is decided here and nowhere else: a thread of the
// layer's own, so that the sketch keeps the main thread for its loop.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "backend.h"
#include "ending.h"
#include "graphics.h"
#include "sdl/error_box.h"
#include "sdl/platform.h"
#include "sdl/window.h"

namespace bgi {
namespace {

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

void run_window_thread(sdl::WindowRequest request) {
  platform::name_window_thread();
  std::string error;
  if (!sdl::open_window(request, error)) {
    report_start(StartState::failed, error);
    return;
  }
  report_start(StartState::open);
  sdl::serve_window();
}

}  // namespace
}  // namespace bgi

int initwindow(int width, int height, const char* title, int left, int top, bool /*dbflag*/,
               bool closeflag) {
  using namespace bgi;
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
  // Never freed: the window thread reads it until the process ends.
  auto* canvas = new Canvas(width, height, sdl::wake_window_thread);
  std::thread thread;
  try {
    thread = std::thread(run_window_thread,
                         sdl::WindowRequest{width, height, title ? title : "", left, top, closeflag, canvas});
  } catch (const std::system_error& failure) {
    delete canvas;
    report_start(StartState::idle);
    report_error((std::string("Could not start the window thread: ") + failure.what()).c_str());
    return -1;
  }

  std::unique_lock<std::mutex> hold(start_mutex);
  start_changed.wait(hold, [] { return start_state != StartState::starting; });
  if (start_state == StartState::failed) {
    const std::string error = start_error;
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
