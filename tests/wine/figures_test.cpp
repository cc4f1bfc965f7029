// Figures of the game under Wine, printed for the README and never
// asserted: how busy its window thread is and how much memory it holds.
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "wine_session.h"

namespace wine {
namespace {

// utime + stime of each thread of pid, in clock ticks.
std::map<pid_t, long> thread_ticks(pid_t pid) {
  std::map<pid_t, long> ticks;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return ticks;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3..13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    fields >> utime >> stime;
    ticks[static_cast<pid_t>(std::stol(entry->d_name))] = utime + stime;
  }
  closedir(dir);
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
  std::cout << "Wine figure: window thread CPU, game running: " << window_thread << " % of one core over "
            << seconds << " s (game thread " << game_thread << " %, " << after.size() << " threads)\n"
            << "Wine figure: RSS of the running game: " << rss << " KiB, peak " << peak << " KiB\n";
  RecordProperty("window_thread_cpu_percent", std::to_string(window_thread));
  RecordProperty("rss_kib", std::to_string(rss));
}

}  // namespace
}  // namespace wine
