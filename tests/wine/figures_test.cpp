// SPDX-License-Identifier: MIT
// Figures of the game under Wine, printed for the docs: how busy its window
// thread is and how much memory it holds. Only that the game waits between
// its frames is asserted.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "wine_session.h"

namespace wine {
namespace {

// utime + stime of each thread of pid, in clock ticks.
std::map<pid_t, long> thread_ticks(pid_t pid) {
  std::map<pid_t, long> ticks;
  std::error_code gone;  // the process may have ended
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    std::ifstream in(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    // After the name come fields 3 (state) onwards; utime and stime are 14 and 15.
    std::istringstream rest(stat.substr(after_name + 2));
    const std::vector<std::string> fields{std::istream_iterator<std::string>(rest),
                                          std::istream_iterator<std::string>()};
    if (fields.size() < 13) continue;
    const long utime = std::stol(fields[11]), stime = std::stol(fields[12]);
    ticks[static_cast<pid_t>(std::stol(task.path().filename().string()))] = utime + stime;
  }
  return ticks;
}

long status_kib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

using WineFigures = WineTvdemo;

TEST_F(WineFigures, WindowThreadCpuAndMemory) {
  ASSERT_NO_FATAL_FAILURE(launch());
  std::this_thread::sleep_for(2s);  // past start-up
  const auto before = thread_ticks(pid());
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(10s);
  const auto after = thread_ticks(pid());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_FALSE(after.empty()) << "cannot read the threads of " << pid();

  // Wine runs the program's main thread, the game's, on the process's first
  // thread; its threads carry no names of their own, so the window thread
  // is taken to be the busiest of the others.
  double window_thread = 0, game_thread = 0;
  for (const auto& [tid, ticks] : after) {
    const auto old = before.find(tid);
    const double share =
        100.0 * static_cast<double>(ticks - (old == before.end() ? 0 : old->second)) /
        static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    if (tid == pid()) game_thread = share;
    else window_thread = std::max(window_thread, share);
  }
  const long rss = status_kib(pid(), "VmRSS"), peak = status_kib(pid(), "VmHWM");
  std::cout << std::fixed << std::setprecision(1)
            << "Wine figure: window thread CPU, game running: " << window_thread << " % of one core over "
            << seconds << " s (game thread " << game_thread << " %, " << after.size() << " threads)\n"
            << "Wine figure: RSS of the running game: " << rss << " KiB, peak " << peak << " KiB\n";
  RecordProperty("window_thread_cpu_percent", std::to_string(window_thread));
  EXPECT_LT(game_thread, 50.0) << "the game does not wait between frames";
  RecordProperty("rss_kib", std::to_string(rss));
}

}  // namespace
}  // namespace wine
