// SPDX-License-Identifier: MIT
// The window thread seen from the drawing side, in-process on the real
// window: how often and how fast it presents while the game draws, how long
// a drawing call takes to reach the screen (drawing, and after idle), and
// what the thread costs while the picture stands still.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "graphics.h"
#include "proc_info.h"
#include "report.h"
#include "sketch.h"

namespace bench {
namespace {

constexpr double refresh_hz = 60;  // Xvfb's only mode, and SDL's fallback
constexpr int64_t ms = 1000000;

// The game's own frames until end_ns.
void draw_until(int64_t end_ns) {
  run_sketch_while(real_sketch_loop, [end_ns] { return now_ns() < end_ns; });
}

// Follows present_stats() poll by poll. A poll that finds exactly one new
// present knows that present's own times; more than one and the earlier are
// lost.
class PresentWatch {
 public:
  PresentWatch() : last_(bgi::present_stats()) {}
  uint64_t poll() {
    const bgi::PresentStats now = bgi::present_stats();
    const uint64_t fresh = now.count - last_.count;
    last_ = now;
    return fresh;
  }
  const bgi::PresentStats& last() const { return last_; }

 private:
  bgi::PresentStats last_;
};

void measure_presents(double seconds) {
  PresentWatch watch;
  const bgi::PresentStats first = watch.last();
  const int64_t start = now_ns(), end = start + int64_t(seconds * 1e9);
  std::vector<double> durations_ms, gaps_ms;
  int64_t previous_start = 0;
  uint64_t lost = 0;
  // Looked at after each of the game's frames.
  run_sketch_while(real_sketch_loop, [&] {
    const uint64_t fresh = watch.poll();
    if (fresh != 0) {
      const bgi::PresentStats& seen = watch.last();
      if (fresh == 1) {
        durations_ms.push_back(double(seen.last_end_ns - seen.last_start_ns) / ms);
        if (previous_start) gaps_ms.push_back(double(seen.last_copy_start_ns - previous_start) / ms);
      } else {
        lost += fresh - 1;
      }
      previous_start = fresh == 1 ? seen.last_copy_start_ns : 0;
    }
    return now_ns() < end;
  });
  const bgi::PresentStats last = watch.last();
  const double elapsed = double(now_ns() - start) / 1e9;
  const double rate = double(last.count - first.count) / elapsed;
  const double mean_ms = double(last.total_ns - first.total_ns) / double(last.count - first.count) / ms;
  const std::string rate_text = format("%.1f/s over %.0f s; gap between copies median %.2f ms, min %.2f ms", rate,
                                       elapsed, median(gaps_ms), percentile(gaps_ms, 0));
  const std::string time_text =
      format("p99 %.3f ms, median %.3f, mean %.3f (total/count), max %.3f, n %zu%s", percentile(durations_ms, 0.99),
             median(durations_ms), mean_ms, percentile(durations_ms, 1), durations_ms.size(),
             lost ? format(", %llu unseen", (unsigned long long)lost).c_str() : "");
  print_row("presents while drawing", rate_text, "<= 1 per refresh (60/s)",
            rate <= refresh_hz * 1.005 && percentile(gaps_ms, 0) >= 1000 / refresh_hz * 0.9);
  // For information: the target is the median against SDL's own present
  // (bench_present_pair); on a shared machine the tail is scheduling noise.
  print_info("present time 600x480 (copy + show)", time_text);
}

// Each present seen on its own while the game draws, as "@present<TAB>ms"
// (copy + show), for bench_present_pair to set beside SDL's own.
void print_present_samples(double seconds) {
  PresentWatch watch;
  const int64_t end = now_ns() + int64_t(seconds * 1e9);
  run_sketch_while(real_sketch_loop, [&] {
    const uint64_t fresh = watch.poll();
    if (fresh == 1)
      std::printf("@present\t%.6f\n", double(watch.last().last_end_ns - watch.last().last_start_ns) / ms);
    return now_ns() < end;
  });
}

// A sketch that clears the picture and draws it again every frame: the
// window thread must still get the picture once per refresh, however often
// the drawing thread takes the lock.
void measure_presents_clearing(double seconds) {
  const uint64_t before = bgi::present_stats().count;
  const int64_t start = now_ns(), end = start + int64_t(seconds * 1e9);
  long frames = 0;
  for (int x = 0; now_ns() < end; ++frames, x = (x + 5) % 560) {
    cleardevice();
    setcolor(WHITE);
    circle(20 + x, 240, 20);
  }
  const double elapsed = double(now_ns() - start) / 1e9;
  const double rate = double(bgi::present_stats().count - before) / elapsed;
  print_row("presents while clearing every frame",
            format("%.1f/s over %.0f s, %.0f frames/s", rate, elapsed, double(frames) / elapsed),
            ">= 0.9 per refresh (54/s)", rate >= refresh_hz * 0.9);
}

// Time from a putpixel to the end of the first present whose copy began
// after it; -1 when that present was not seen on its own or never came.
double latency_of_one_call(bool keep_drawing) {
  PresentWatch watch;
  const int64_t call = now_ns();
  putpixel(1, 1, (call & 1) ? WHITE : BLACK);
  const int64_t deadline = call + 1000 * ms;
  double latency = -1;
  // False once the present is seen (or cannot be told apart) or time is up.
  auto look = [&] {
    const uint64_t fresh = watch.poll();
    if (fresh == 0) return now_ns() < deadline;
    const bgi::PresentStats& seen = watch.last();
    if (seen.last_copy_start_ns < call) return now_ns() < deadline;  // began before the call: does not contain it
    if (fresh == 1) latency = double(seen.last_end_ns - call) / ms;  // else an earlier present may have been the one
    return false;
  };
  if (keep_drawing) {
    run_sketch_while(real_sketch_loop, look);  // looked at after each of the game's frames
  } else {
    while (look()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return latency;
}

// Latencies of `samples` single calls, each after before_each(); calls that
// could not be told apart from an earlier present are counted, not kept.
struct Latencies {
  std::vector<double> ms;
  std::string unusable_note;
};

template <class BeforeEach>
Latencies sample_latencies(int samples, bool drawing, BeforeEach before_each) {
  Latencies result;
  int unusable = 0;
  for (int i = 0; i < samples; ++i) {
    before_each();
    const double latency = latency_of_one_call(drawing);
    if (latency < 0)
      ++unusable;
    else
      result.ms.push_back(latency);
  }
  if (unusable) result.unusable_note = format(", %d unusable", unusable);
  return result;
}

void measure_latency_drawing(int samples) {
  std::mt19937 random(12345);
  // A random stretch of drawing before each call spreads the calls evenly
  // over the refresh period.
  std::uniform_int_distribution<int64_t> pause(0, int64_t(1e9 / refresh_hz));
  const Latencies latencies = sample_latencies(samples, true, [&] { draw_until(now_ns() + pause(random)); });
  const std::vector<double>& ms_taken = latencies.ms;
  print_row("latency call -> present end, drawing",
            format("p99 %.2f ms, median %.2f, max %.2f, n %zu%s", percentile(ms_taken, 0.99), median(ms_taken),
                   percentile(ms_taken, 1), ms_taken.size(), latencies.unusable_note.c_str()),
            "p99 <= 17.5 ms", !ms_taken.empty() && percentile(ms_taken, 0.99) <= 17.5);
}

void measure_latency_after_idle(int samples, int idle_ms) {
  const Latencies latencies = sample_latencies(samples, false, [&] {
    draw_until(now_ns() + 50 * ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  });
  const std::vector<double>& ms_taken = latencies.ms;
  print_row(format("latency call -> present end, after %d ms idle", idle_ms),
            format("median %.3f ms, p90 %.3f, max %.3f, n %zu%s", median(ms_taken), percentile(ms_taken, 0.9),
                   percentile(ms_taken, 1), ms_taken.size(), latencies.unusable_note.c_str()),
            "median <= 1 ms", !ms_taken.empty() && median(ms_taken) <= 1.0);
}

void measure_idle_cpu(double seconds) {
  const char* measure = "window thread CPU, picture unchanged";
  const int thread = find_thread(0, "bgi-window");
  if (thread < 0) {
    print_failure(measure, "no bgi-window thread", "<= 0.1% of a core");
    return;
  }
  run_sketch_frames(real_sketch_loop, 1);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // past the settle copy
  const uint64_t presents_before = bgi::present_stats().count;
  const ThreadCpu before = read_thread_cpu(0, thread);
  const int64_t start = now_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(seconds * 1000)));
  const ThreadCpu after = read_thread_cpu(0, thread);
  const double wall = double(now_ns() - start);
  const uint64_t presents = bgi::present_stats().count - presents_before;
  const double percent = 100.0 * double(after.run_ns - before.run_ns) / wall;
  const double stat_percent = 100.0 * double(after.stat_ns - before.stat_ns) / wall;
  print_row(measure,
            format("%.4f%% over %.0f s (schedstat; stat ticks %.2f%%), %lld wake-ups, %llu presents", percent,
                   wall / 1e9, stat_percent, (long long)(after.wakeups - before.wakeups),
                   (unsigned long long)presents),
            "<= 0.1% of a core", before.ok && after.ok && percent <= 0.1);
}

}  // namespace
}  // namespace bench

//   bench_window                 every row, against its target
//   bench_window --present-samples SECONDS   each present's time, no rows
int main(int argc, char** argv) {
  using namespace bench;
  const bool samples_only = argc == 3 && std::string(argv[1]) == "--present-samples";
  if (!start_sketch()) {
    print_failure("window timing", "no window", "-");
    return 1;
  }
  draw_until(now_ns() + 500 * ms);  // warm up
  if (samples_only) {
    print_present_samples(std::atof(argv[2]));
    std::fflush(nullptr);
    _exit(0);
  }
  measure_presents(double(env_number("BENCH_PRESENT_SECONDS", 5)));
  measure_presents_clearing(double(env_number("BENCH_PRESENT_SECONDS", 5)));
  measure_latency_drawing(int(env_number("BENCH_LATENCY_SAMPLES", 400)));
  measure_latency_after_idle(int(env_number("BENCH_IDLE_SAMPLES", 30)), 200);
  measure_idle_cpu(double(env_number("BENCH_IDLE_SECONDS", 5)));
  // The window thread still runs: end without static destructors under it.
  std::fflush(nullptr);
  _exit(0);
}
