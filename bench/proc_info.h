// SPDX-License-Identifier: MIT
// What /proc tells about a process and its threads: CPU time per thread and
// resident memory. pid 0 means this process.
#ifndef TVHOST_BENCH_PROC_INFO_H
#define TVHOST_BENCH_PROC_INFO_H

#include <cstdint>

namespace bench {

// The id of the thread of process pid whose name is comm, or -1.
int find_thread(int pid, const char* comm);

struct ThreadCpu {
  bool ok = false;
  int64_t stat_ns = 0;      // utime + stime from stat: clock-tick resolution
  int64_t run_ns = 0;       // time on a CPU from schedstat: nanoseconds
  int64_t wakeups = 0;      // voluntary context switches: each sleep that ended
};
ThreadCpu read_thread_cpu(int pid, int tid);
// Every thread's utime + stime together (clock-tick resolution), or -1.
int64_t read_process_cpu_ns(int pid);

struct Memory {
  bool ok = false;
  long rss_kib = 0;   // VmRSS
  long peak_kib = 0;  // VmHWM
};
Memory read_memory(int pid);

}  // namespace bench

#endif
