// SPDX-License-Identifier: MIT
// A program with no window yet, for what only a fresh process can show:
//   window_child size W H   initwindow(W, H), then initwindow(600, 480);
//                           prints both results and ends
//   window_child keep-open  a window with closeflag false, drawing on
//   window_child flush      prints a line to a buffered stdout, then draws
//                           on until a close request ends the process
//   window_child compose    initwindow, then prints XCOMPOSEFILE as the
//                           sketch finds it, and ends
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "graphics.h"

namespace {

[[noreturn]] void draw_forever() {
  for (int frame = 0;; ++frame) {
    putpixel(0, 0, frame % 2 ? YELLOW : LIGHTBLUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "size") == 0) {
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::printf("first %d\n", initwindow(width, height, "child"));
    std::printf("second %d\n", initwindow(600, 480, "child"));
    std::fflush(nullptr);
    _exit(0);  // the window thread may be running
  }
  if (argc == 2 && std::strcmp(argv[1], "keep-open") == 0) {
    if (initwindow(600, 480, "child", 0, 0, false, false) != 0) return 2;
    draw_forever();
  }
  if (argc == 2 && std::strcmp(argv[1], "flush") == 0) {
    if (initwindow(600, 480, "child") != 0) return 2;
    std::printf("drawn before the close request\n");
    draw_forever();
  }
  if (argc == 2 && std::strcmp(argv[1], "compose") == 0) {
    const int result = initwindow(600, 480, "child");
    const char* setting = std::getenv("XCOMPOSEFILE");
    std::printf("initwindow %d, XCOMPOSEFILE %s\n", result, setting ? setting : "unset");
    std::fflush(nullptr);
    _exit(0);  // the window thread is running
  }
  std::fprintf(stderr, "usage: %s size W H | keep-open | flush | compose\n", argv[0]);
  return 2;
}
