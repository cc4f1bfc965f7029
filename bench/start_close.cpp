// SPDX-License-Identifier: MIT
// Start and close times of the real game, watched through an Xlib
// connection of our own:
//   start: fork/exec of tvdemo -> its client area reads back black. The root
//          window is painted a colour first, so the window (which has no
//          background of its own) shows that colour until its first present.
//   close: WM_DELETE_WINDOW sent -> waitpid sees the process gone.
//   bench_start_close path/to/tvdemo [path/to/bench_sdl_floor]
// runs BENCH_START_RUNS times (40 by default); with the SDL program, two
// plain SDL programs that open their window surface and present once take
// turns with the game, start for start, and the game's start is set against
// each: one as anyone writes it (D-Bus and the Compose file left on), one
// given the layer's start shortcuts (the fair floor).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <optional>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "process.h"
#include "report.h"
#include "x_watch.h"
#include "xwindow.h"

namespace bench {
namespace {

constexpr unsigned long root_colour = 0xFF00FF;  // magenta: never in the game's first picture
constexpr int64_t ms = 1000000;

int x_errors = 0;
int count_error(Display*, XErrorEvent*) {
  ++x_errors;  // e.g. a read-back of a window that went away: not fatal here
  return 0;
}

enum class Corner { unreadable, root, black, other };

// The 8 x 8 top-left corner of the client area: the game never draws there,
// and a present is one image request, so the corner turns black with it.
Corner read_corner(Display* display, Window window) {
  XImage* image = XGetImage(display, window, 0, 0, 8, 8, AllPlanes, ZPixmap);
  if (!image) return Corner::unreadable;
  int black = 0, root = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      black += pixel == 0;
      root += pixel == root_colour;
    }
  XDestroyImage(image);
  return black == 64 ? Corner::black : root == 64 ? Corner::root : Corner::other;
}

struct Results {
  std::vector<double> start_ms, map_ms, close_ms;
  int root_seen = 0;  // runs whose window showed the root colour before black
  int failures = 0;
  int bad_status = 0;
};

void one_run(Display* display, const std::vector<std::string>& command, Results& results) {
  XSync(display, True);  // drop events of earlier runs
  const int64_t launched = now_ns();
  testx::ChildProcess game(command);  // stopped and reaped on every way out
  const Window window = wait_for_map(display, launched + 5000 * ms);
  if (!window) {
    ++results.failures;
    return;
  }
  const int64_t mapped = now_ns();
  bool saw_root = false;
  Corner corner = Corner::unreadable;
  while (now_ns() < launched + 5000 * ms && (corner = read_corner(display, window)) != Corner::black)
    saw_root = saw_root || corner == Corner::root;
  if (corner != Corner::black) {
    ++results.failures;
    return;
  }
  results.start_ms.push_back(double(now_ns() - launched) / ms);
  results.map_ms.push_back(double(mapped - launched) / ms);
  results.root_seen += saw_root;

  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // close a game that is running
  const int64_t asked = now_ns();
  testx::send_close_request(display, window);
  // Looked at every 50 us: the close itself takes about 2 ms.
  const std::optional<int> status = game.wait_for_exit(std::chrono::seconds(2), std::chrono::microseconds(50));
  if (!status) {
    ++results.failures;
    return;
  }
  results.close_ms.push_back(double(now_ns() - asked) / ms);
  results.bad_status += !testx::exited_with(*status, 0);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s path/to/tvdemo [path/to/bench_sdl_floor]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> game_command{argv[1]};
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    print_failure("start: exec -> first black picture", "no X display", "median <= 100 ms");
    return 1;
  }
  XSetErrorHandler(count_error);
  const Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, root_colour);
  XClearWindow(display, root);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  // Each start of the game beside the SDL programs' next to it: a busy
  // machine changes start times by tens of per cent from second to second,
  // so each ratio is taken pair by pair, and the figure is their median.
  struct Peer {
    const char* measure;
    std::vector<std::string> command;
    Results results;
    std::vector<double> ratios;
  };
  std::vector<Peer> peers;
  if (argc == 3) {
    peers.push_back({"start against a plain SDL program's, as anyone writes it (D-Bus, Compose file on)",
                     {argv[2], "--start"}, {}, {}});
    peers.push_back({"start against an SDL program's with the layer's start shortcuts", {argv[2], "--start-shortcuts"},
                     {}, {}});
  }
  Results results;
  const long runs = env_number("BENCH_START_RUNS", 40);
  try {
    for (long i = 0; i < runs; ++i) {
      // The order turns round each run, so that none always follows another.
      const size_t programs = peers.size() + 1;
      std::vector<size_t> before(programs);
      for (size_t k = 0; k < programs; ++k) {
        const size_t which = (k + size_t(i)) % programs;  // peers.size(): the game
        Results& into = which == peers.size() ? results : peers[which].results;
        before[which] = into.start_ms.size();
        one_run(display, which == peers.size() ? game_command : peers[which].command, into);
      }
      if (results.start_ms.size() == before[peers.size()]) continue;
      for (size_t p = 0; p < peers.size(); ++p)
        if (peers[p].results.start_ms.size() > before[p])
          peers[p].ratios.push_back(results.start_ms.back() / peers[p].results.start_ms.back());
    }
  } catch (const std::runtime_error& failure) {
    print_failure("start: exec -> first black picture", failure.what(), "median <= 100 ms");
    return 1;
  }
  XCloseDisplay(display);

  const std::string notes = format("; mapped at %.1f ms; root colour read before black in %d/%zu (others presented by the first read)%s",
                                   median(results.map_ms), results.root_seen, results.start_ms.size(),
                                   results.failures ? format(", %d runs failed", results.failures).c_str() : "");
  print_row("start: exec -> first black picture", median_and_range(results.start_ms, "ms") + notes,
            "median <= 100 ms", !results.start_ms.empty() && !results.failures && median(results.start_ms) <= 100);
  for (const Peer& peer : peers) {
    const char* target = "median pair <= 1.15x SDL's";
    if (peer.results.start_ms.empty() || peer.results.failures || peer.ratios.empty()) {
      print_failure(peer.measure, format("%d of the SDL program's starts failed", peer.results.failures), target);
      continue;
    }
    const double ratio = median(peer.ratios);
    print_row(peer.measure,
              format("%.3fx (median of %zu pairs, p25-p75 %.2f-%.2fx): tvdemo median %.1f ms (mapped at %.1f), "
                     "SDL program %s (mapped at %.1f)",
                     ratio, peer.ratios.size(), percentile(peer.ratios, 0.25), percentile(peer.ratios, 0.75),
                     median(results.start_ms), median(results.map_ms),
                     median_and_range(peer.results.start_ms, "ms").c_str(), median(peer.results.map_ms)),
              target, !results.failures && ratio <= 1.15);
  }
  const std::string status_note = results.bad_status ? format("; %d exits not status 0", results.bad_status) : "";
  print_row("close: WM_DELETE_WINDOW -> process gone", median_and_range(results.close_ms, "ms") + status_note,
            "median <= 50 ms",
            !results.close_ms.empty() && !results.failures && !results.bad_status && median(results.close_ms) <= 50);
  return 0;
}
