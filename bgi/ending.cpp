// SPDX-License-Identifier: MIT
// Ending the process and telling the user without ever hanging on a
// stream: the slow part runs on a thread of its own, waited for briefly.
#include "ending.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace bgi {
namespace {

// Long enough for any stream that is being read; short enough that a close
// request still feels immediate when one is not.
constexpr std::chrono::milliseconds stream_patience{250};

struct Errand {
  std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  bool ending = false;  // for end_process: flush everything, stay until the end
  std::string line;
};

std::atomic<std::FILE*> user_stream{nullptr};

std::FILE* stream_for_lines() {
  std::FILE* stream = user_stream.load();
  return stream ? stream : stderr;
}

void run(Errand& errand) {
  if (errand.ending) std::fflush(nullptr);
  if (!errand.line.empty()) {
    std::FILE* out = stream_for_lines();
    std::fputs(errand.line.c_str(), out);
    std::fflush(out);
  }
}

// Does the errand on a thread of its own and waits for it at most
// stream_patience. Where no thread can be had (no memory for it either),
// it is done here.
void do_without_hanging(const std::shared_ptr<Errand>& errand) {
  try {
    std::thread([errand] {
      run(*errand);
      {
        std::lock_guard<std::mutex> hold(errand->mutex);
        errand->finished = true;
        errand->finished_changed.notify_all();
      }
      // Before the end, stay until the process goes: a thread still on its
      // way out while the process ends has been seen to end a Wine process
      // by SIGKILL instead of its status.
      while (errand->ending) std::this_thread::sleep_for(std::chrono::hours(1));
    }).detach();
  } catch (...) {
    run(*errand);
    return;
  }
  std::unique_lock<std::mutex> hold(errand->mutex);
  errand->finished_changed.wait_for(hold, stream_patience, [&] { return errand->finished; });
}

std::shared_ptr<Errand> errand_for(const char* line, bool ending) {
  auto errand = std::make_shared<Errand>();
  errand->ending = ending;
  if (line) errand->line = std::string(line) + "\n";
  return errand;
}

// Without the memory for an errand: the same, here and now.
void tell_without_memory(const char* line, bool ending) {
  if (ending) std::fflush(nullptr);
  if (!line) return;
  std::FILE* out = stream_for_lines();
  std::fputs(line, out);
  std::fputs("\n", out);
  std::fflush(out);
}

// More than an errand takes, and than the exception that would tell of its
// failing: where memory is that short, libstdc++ may have no reserve to
// throw from either, and a throw would end the process by SIGABRT.
constexpr size_t errand_room = 64 * 1024;

void tell(const char* line, bool ending) noexcept {
  if (void* room = std::malloc(errand_room)) {
    std::free(room);
  } else {
    tell_without_memory(line, ending);
    return;
  }
  std::shared_ptr<Errand> errand;
  try {
    errand = errand_for(line, ending);
  } catch (...) {
    tell_without_memory(line, ending);
    return;
  }
  do_without_hanging(errand);
}

}  // namespace

// Once: two threads can meet an ending at the same moment (a lost display
// reaches every thread inside Xlib, the drawing thread's wake-up call
// included); the second waits for the first to end the process.
void end_process(int status, const char* line) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true))
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  tell(line, true);
  std::_Exit(status);
}

void tell_user(const char* line) { tell(line, false); }

void set_user_stream(std::FILE* stream) { user_stream.store(stream); }

}  // namespace bgi
