// SPDX-License-Identifier: MIT
// Runs the real game (build/tvdemo) for a while and watches it from /proc:
// the CPU of the whole process and of its window thread, its peak memory, and whether its resident
// memory stays flat. The length comes from BENCH_SOAK_SECONDS.
//   bench_game_run path/to/tvdemo
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "proc_info.h"
#include "process.h"
#include "report.h"

namespace bench {
namespace {

// Starts the game as a child process, lets it settle, then reads CPU counters on both sides of a
// timed soak and turns the differences into report rows. CPU spent during start-up and warm-up is
// therefore left out. Resident memory is sampled about once a second in between, which feeds the
// fitted trend. The readings must come before the child is stopped, and the measured rows are
// printed only once the game is known to have lasted the run.
constexpr double warm_up_seconds = 3;  // past start-up allocations and the first presents
constexpr long flat_kib = 64;          // allowed RSS growth after warm-up: 16 pages

// Least-squares slope of rss against time, in KiB per minute.
double growth_per_minute(const std::vector<double>& seconds, const std::vector<double>& rss) {
  // For times 0, 1, 2 s and sizes 100, 101, 102 KiB, covariance and variance are both 2, so the
  // slope is 1 KiB/s and the result 60.
  const size_t n = seconds.size();
  if (n < 2) return 0;
  double mean_t = 0, mean_r = 0;
  for (size_t i = 0; i < n; ++i) mean_t += seconds[i] / n, mean_r += rss[i] / n;
  double covariance = 0, variance = 0;
  for (size_t i = 0; i < n; ++i) {
    covariance += (seconds[i] - mean_t) * (rss[i] - mean_r);
    variance += (seconds[i] - mean_t) * (seconds[i] - mean_t);
  }
  return variance > 0 ? 60 * covariance / variance : 0;
}

int run(const char* path, long soak_seconds) {
  const char* cpu_measure = "window thread CPU, game running (tvdemo)";
  const char* peak_measure = "peak RSS, game running (tvdemo VmHWM)";
  const std::string flat_measure = format("RSS flat over %ld s (tvdemo VmRSS)", soak_seconds);
  std::unique_ptr<testx::ChildProcess> game;
  try {
    game = std::make_unique<testx::ChildProcess>(std::vector<std::string>{path});
  } catch (const std::runtime_error& failure) {
    print_failure(cpu_measure, failure.what(), "<= 3% of a core");
    return 1;
  }
  const pid_t pid = game->pid();
  std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(warm_up_seconds * 1000)));
  // Looked up by name after the warm-up, since the game has to create the thread first; a negative
  // result counts as a failed start.
  const int thread = find_thread(pid, "bgi-window");
  if (game->has_exited() || thread < 0) {
    print_failure(cpu_measure, "tvdemo did not come up", "<= 3% of a core");
    return 1;
  }

  const int64_t start = now_ns();
  const ThreadCpu cpu_before = read_thread_cpu(pid, thread);
  // On Linux the main thread's id equals the pid.
  const ThreadCpu main_before = read_thread_cpu(pid, pid);
  const int64_t process_before = read_process_cpu_ns(pid);
  std::vector<double> seconds, rss;
  Memory memory = read_memory(pid);
  const long first_rss = memory.rss_kib;
  for (long tick = 0; tick <= soak_seconds && memory.ok; ++tick) {
    if (tick > 0) {
      // Deadlines are counted from start, so the time the readings take does not add up over the
      // run. This relies on now_ns() counting from Clock's epoch.
      std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(start)) + std::chrono::seconds(tick));
      memory = read_memory(pid);
    }
    seconds.push_back(double(now_ns() - start) / 1e9);
    rss.push_back(double(memory.rss_kib));
  }
  const ThreadCpu cpu_after = read_thread_cpu(pid, thread);
  const ThreadCpu main_after = read_thread_cpu(pid, pid);
  const int64_t process_after = read_process_cpu_ns(pid);
  const double wall = double(now_ns() - start);
  const Memory last = read_memory(pid);
  // Asked before stop(), after which a game that lasted could not be told from one that ended
  // early.
  const bool survived = !game->has_exited();
  game->stop(std::chrono::seconds(2));
  if (!survived || !cpu_after.ok || !last.ok || process_before < 0 || process_after < 0) {
    print_failure(cpu_measure, "tvdemo ended during the run", "<= 3% of a core");
    return 1;
  }

  // Both sides are in nanoseconds: 0.5 s of CPU in a 25 s run gives 2%. This figure is held to the
  // limit; the schedstat one is only printed beside it.
  const double stat_percent = 100.0 * double(cpu_after.stat_ns - cpu_before.stat_ns) / wall;
  const double run_percent = 100.0 * double(cpu_after.run_ns - cpu_before.run_ns) / wall;
  const double main_percent = 100.0 * double(main_after.run_ns - main_before.run_ns) / wall;
  print_row(cpu_measure,
            format("%.2f%% over %.0f s (stat utime+stime; schedstat %.2f%%); drawing thread %.0f%%", stat_percent,
                   wall / 1e9, run_percent, main_percent),
            "<= 3% of a core", stat_percent <= 3.0);
  const double process_percent = 100.0 * double(process_after - process_before) / wall;
  print_row("process CPU, game running (tvdemo, every thread)",
            format("%.2f%% of a core over %.0f s (stat utime+stime)", process_percent, wall / 1e9),
            "<= 5% of a core", process_percent <= 5.0);
  print_row(peak_measure, format("%.2f MiB", double(last.peak_kib) / 1024), "<= 16 MiB", last.peak_kib <= 16 * 1024);
  // Compares the first and last readings, so a process that shrank passes and a spike in between
  // does not count; the trend is shown but not judged.
  const long growth = last.rss_kib - first_rss;
  print_row(flat_measure,
            format("%+ld KiB (%ld -> %ld KiB; trend %+.1f KiB/min)", growth, first_rss, last.rss_kib,
                   growth_per_minute(seconds, rss)),
            format("flat: growth <= %ld KiB after %.0f s warm-up", flat_kib, warm_up_seconds), growth <= flat_kib);
  // A row over its limit does not change this status: it says that the run was measured.
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s path/to/tvdemo\n", argv[0]);
    return 2;
  }
  return bench::run(argv[1], bench::env_number("BENCH_SOAK_SECONDS", 25));
}
