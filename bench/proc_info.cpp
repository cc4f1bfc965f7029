// SPDX-License-Identifier: MIT
#include "proc_info.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::string process_dir(int pid) { return pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid); }

// A file that cannot be opened reads as an empty string, which the parsers below turn into -1 or
// 0.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after "key:" in a /proc status file, or -1.
long status_field(const std::string& status, const char* key) {
  // The newline and colon pin the whole name: voluntary_ctxt_switches must not match inside
  // nonvoluntary_ctxt_switches. A field on the very first line is therefore not found.
  const size_t at = status.find(std::string("\n") + key + ":");
  if (at == std::string::npos) return -1;
  // The 2 covers the newline and the colon; strtol skips the blanks and stops before a unit such
  // as kB.
  return std::strtol(status.c_str() + at + std::strlen(key) + 2, nullptr, 10);
}

}  // namespace

// The first match in directory order wins. Linux keeps at most 15 characters of a thread's name,
// so a longer comm finds nothing.
int find_thread(int pid, const char* comm) {
  const std::string tasks = process_dir(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string name = read_file(tasks + "/" + entry->d_name + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == comm) {
      found = std::atoi(entry->d_name);
      break;
    }
  }
  closedir(dir);
  return found;
}

namespace {

// utime + stime from a stat file, or -1.
int64_t stat_cpu_ns(const std::string& path) {
  const std::string stat = read_file(path);
  // The name in parentheses may hold spaces: count fields after its end.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  long long utime = -1, stime = -1;
  // The first field after the name is number 3, the state, which puts utime at 14 and stime at 15.
  for (int number = 3; fields >> field && number <= 15; ++number) {
    if (number == 14) utime = std::atoll(field.c_str());
    if (number == 15) stime = std::atoll(field.c_str());
  }
  if (utime < 0 || stime < 0) return -1;
  // At 100 ticks a second a tick is 10000000 ns, so utime 7 and stime 3 give 100000000 ns.
  return (utime + stime) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

}  // namespace

ThreadCpu read_thread_cpu(int pid, int tid) {
  ThreadCpu cpu;
  const std::string task = process_dir(pid) + "/task/" + std::to_string(tid);
  cpu.stat_ns = stat_cpu_ns(task + "/stat");
  // A thread that has already ended leaves here with ok false and stat_ns -1.
  if (cpu.stat_ns < 0) return cpu;
  // The time on the CPU comes first in schedstat, and atoll stops at the space after it.
  cpu.run_ns = std::atoll(read_file(task + "/schedstat").c_str());
  cpu.wakeups = status_field(read_file(task + "/status"), "voluntary_ctxt_switches");
  cpu.ok = true;
  return cpu;
}

int64_t read_process_cpu_ns(int pid) { return stat_cpu_ns(process_dir(pid) + "/stat"); }

Memory read_memory(int pid) {
  Memory memory;
  const std::string status = read_file(process_dir(pid) + "/status");
  memory.rss_kib = status_field(status, "VmRSS");
  memory.peak_kib = status_field(status, "VmHWM");
  memory.ok = memory.rss_kib >= 0 && memory.peak_kib >= 0;
  return memory;
}

}  // namespace bench
