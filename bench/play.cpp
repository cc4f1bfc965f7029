// SPDX-License-Identifier: MIT
// What a player gets from the real game (build/tvdemo), watched from outside
// through Xlib and XTest, with nothing asked of the game:
//   frames a second: the chomper's mouth steps once every 4 of the game's
//     frames (game/loop.cpp), so grabs of the chomper at rest count frames;
//   key to picture: an arrow key pressed through XTest -> the first grab
//     that shows the chomper whole at its new place; the same for a plain
//     SDL program (bench_sdl_floor --keys) in the same run, turn about.
//
//   frames a second on displays of other rates: the same, with a preloaded
//     library making SDL report 30, 144 and 240 Hz;
//
//   bench_play path/to/tvdemo path/to/bench_sdl_floor path/to/librefresh_preload.so
//
// The presses alternate Down and Right. Their places lie on the outline the
// game draws in black from the chomper's place at rest to TV (8, 7) each
// frame, so an old chomper picture left there is never whole while the
// chomper is at rest: a whole one is the new one. BENCH_PLAY_SECONDS (6)
// and BENCH_KEY_PRESSES (60 for each program, in turns of 10) set the sizes.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "report.h"
#include "x_watch.h"

namespace bench {
namespace {

constexpr int64_t ms = 1000000;
constexpr int sprite_width = 40, sprite_height = 35;  // the chomper at scale 5
struct Place {
  int x, y;
};
constexpr Place at_rest{310, 250}, down_place{10, 250}, right_place{310, 10};
constexpr uint32_t green_rgb = 0x008000, blue_rgb = 0x000080;

std::vector<uint32_t> grab_sprite(Display* display, Window window, Place place) {
  return grab_area(display, window, place.x, place.y, sprite_width, sprite_height);
}

// The chomper paints every pixel of its place green or blue; nothing else
// in either program's picture is either colour.
bool shows_chomper(const std::vector<uint32_t>& pixels) {
  if (pixels.empty()) return false;
  for (uint32_t pixel : pixels)
    if (pixel != green_rgb && pixel != blue_rgb) return false;
  return true;
}

// Which of the game's three mouth pictures the grab shows (0 closed, 1
// half open, 2 open), or -1.
int mouth_of(const std::vector<uint32_t>& pixels) {
  static const uint8_t mouths[3][7] = {{0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
                                       {0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
                                       {0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C}};
  if (!shows_chomper(pixels)) return -1;
  uint8_t rows[7] = {};
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 8; ++column)  // the middle of each 5 x 5 block
      if (pixels[size_t(row * 5 + 2) * sprite_width + size_t(column * 5 + 2)] == green_rgb)
        rows[row] |= uint8_t(0x80 >> column);
  for (int mouth = 0; mouth < 3; ++mouth)
    if (std::equal(rows, rows + 7, mouths[mouth])) return mouth;
  return -1;
}

// A program started, its window mapped and given the keyboard, and its
// chomper (or marker) drawn at rest.
struct Running {
  std::unique_ptr<testx::ChildProcess> process;
  Window window = 0;
};

Running start(Display* display, const std::vector<std::string>& command, const testx::SpawnOptions& options = {}) {
  XSync(display, True);  // drop the map events of earlier runs
  Running running;
  running.process = std::make_unique<testx::ChildProcess>(command, options);
  running.window = wait_for_map(display, now_ns() + 5000 * ms);
  if (!running.window) throw std::runtime_error(command[0] + ": no window mapped in 5 s");
  XSetInputFocus(display, running.window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  const int64_t deadline = now_ns() + 5000 * ms;
  while (!shows_chomper(grab_sprite(display, running.window, at_rest))) {
    if (now_ns() > deadline) throw std::runtime_error(command[0] + ": nothing drawn at rest in 5 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start
  return running;
}

// The mouth goes closed, half, open, half, closed...: each change seen moves
// on by the fewest steps that reach it, and one of more than a step means
// the picture missed frames (a frame rate beyond the refresh).
struct FrameRate {
  double per_second = 0;
  long steps = 0, changes = 0, skips = 0;
  double seconds = 0;
};
FrameRate measure_frame_rate(Display* display, Window window, double seconds) {
  static const int cycle[4] = {0, 1, 2, 1};
  FrameRate rate;
  int position = -1, mouth = -1;
  long counted = 0;
  int64_t first_change = 0, last_change = 0;
  const int64_t end = now_ns() + int64_t(seconds * 1e9);
  while (now_ns() < end) {
    const int seen = mouth_of(grab_sprite(display, window, at_rest));
    const int64_t at = now_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (seen < 0 || seen == mouth) continue;
    if (position < 0) {  // half open says nothing of the way the mouth goes
      if (seen != 1) position = seen, mouth = seen;
      continue;
    }
    int step = 1;
    while (cycle[(position + step) % 4] != seen) ++step;
    position = (position + step) % 4;
    mouth = seen;
    rate.skips += step > 1;
    if (first_change == 0) {
      first_change = at;
      continue;
    }
    counted += step;
    ++rate.changes;
    last_change = at;
  }
  rate.steps = counted;
  rate.seconds = double(last_change - first_change) / 1e9;
  if (rate.seconds > 0) rate.per_second = 4.0 * double(counted) / rate.seconds;
  return rate;
}

struct KeyResults {
  std::vector<double> ms;
  int unusable = 0;
};

// presses key presses, Down and Right by turns, each held until its place
// shows the chomper whole and released once it is back at rest.
void press_keys(Display* display, Window window, long presses, std::mt19937& random, KeyResults& results) {
  const KeyCode down = XKeysymToKeycode(display, XK_Down), right = XKeysymToKeycode(display, XK_Right);
  std::uniform_int_distribution<int> pause_us(0, 50000);  // spreads the presses over the refresh period
  for (long i = 0; i < presses; ++i) {
    const KeyCode key = i % 2 ? right : down;
    const Place place = i % 2 ? right_place : down_place;
    int64_t deadline = now_ns() + 2000 * ms;
    while (shows_chomper(grab_sprite(display, window, place)) && now_ns() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    const int64_t pressed = now_ns();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    deadline = pressed + 1000 * ms;
    double latency = -1;
    while (now_ns() < deadline) {
      if (shows_chomper(grab_sprite(display, window, place))) {
        latency = double(now_ns() - pressed) / ms;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    if (latency < 0)
      ++results.unusable;
    else
      results.ms.push_back(latency);
  }
}

std::string key_figures(const KeyResults& results) {
  return format("median %.1f ms, p90 %.1f, max %.1f, n %zu%s", median(results.ms), percentile(results.ms, 0.9),
                percentile(results.ms, 1), results.ms.size(),
                results.unusable ? format(", %d never shown", results.unusable).c_str() : "");
}

// The frames a second the game shows, at the display's rate as SDL
// reports it (hz 0: as the server reports it).
void frame_rate_row(Display* display, const std::vector<std::string>& game, const char* preload, int hz) {
  testx::SpawnOptions options;
  if (hz > 0) options.set_env = {std::string("LD_PRELOAD=") + preload, "DISPLAY_REFRESH_HZ=" + std::to_string(hz)};
  Running running = start(display, game, options);
  const FrameRate rate = measure_frame_rate(display, running.window, double(env_number("BENCH_PLAY_SECONDS", 6)));
  const bool whole = rate.skips == 0;
  const std::string measure = hz > 0 ? format("frames a second, tvdemo, display reported at %d Hz", hz)
                                     : std::string("frames a second, tvdemo (the chomper's mouth in window grabs)");
  // A display slower than 60 Hz shows some frames never: mouth steps are skipped there.
  const bool whole_expected = hz == 0 || hz >= 60;
  print_row(measure.c_str(),
            format("%s%.1f frames/s (%ld mouth steps of 4 frames over %.1f s%s)", whole ? "" : "at least ",
                   rate.per_second, rate.steps, rate.seconds,
                   whole ? "" : format("; %ld of %ld changes skipped steps", rate.skips, rate.changes).c_str()),
            "55-65 frames/s",
            (whole || !whole_expected) && rate.changes > 0 && rate.per_second >= 55 && rate.per_second <= 65);
}

int run(const char* tvdemo, const char* sdl_floor, const char* preload) {
  Display* display = XOpenDisplay(nullptr);
  const char* key_measure = "key to picture, tvdemo (XTest press -> chomper seen at its new place)";
  const char* key_target = "median <= 14 ms, p90 <= 22 ms";
  int event, error, major, minor;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    print_failure(key_measure, display ? "no XTest extension" : "no X display", key_target);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const std::vector<std::string> game{tvdemo}, peer{sdl_floor, "--keys"};
  try {
    for (const int hz : {0, 30, 144, 240}) frame_rate_row(display, game, preload, hz);
    std::mt19937 random(12345);
    KeyResults game_keys, peer_keys;
    const long presses = env_number("BENCH_KEY_PRESSES", 60), turn = 10;
    for (long done = 0; done < presses; done += turn) {
      const long count = std::min(turn, presses - done);
      // Which goes first alternates, so neither always follows the other.
      for (int side = 0; side < 2; ++side) {
        const bool game_now = (side == 0) == ((done / turn) % 2 == 0);
        Running running = start(display, game_now ? game : peer);
        press_keys(display, running.window, count, random, game_now ? game_keys : peer_keys);
        running.process->stop(std::chrono::seconds(2));
      }
    }
    const bool met = game_keys.unusable == 0 && !game_keys.ms.empty() && median(game_keys.ms) <= 14 &&
                     percentile(game_keys.ms, 0.9) <= 22;
    print_row(key_measure,
              key_figures(game_keys) + "; the plain SDL program in the same run: " +
                  format("median %.1f, p90 %.1f", median(peer_keys.ms), percentile(peer_keys.ms, 0.9)),
              key_target, met);
    print_info("key to picture, a plain SDL program presenting every frame 16 ms apart", key_figures(peer_keys));
  } catch (const std::runtime_error& failure) {
    print_failure("play: tvdemo and the plain SDL program", failure.what(), "-");
    return 1;
  }
  XCloseDisplay(display);
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s path/to/tvdemo path/to/bench_sdl_floor path/to/librefresh_preload.so\n", argv[0]);
    return 2;
  }
  return bench::run(argv[1], argv[2], argv[3]);
}
