// SPDX-License-Identifier: MIT
// The way out on a page. One thread and no pipes: stdout and stderr go to
// the browser's console and never block, so nothing needs guarding against
// a stream that hangs. _Exit ends at the page's proc_exit (bgi_web.js),
// which tells the page the status and stops the program for good.
#include <cstdio>
#include <cstdlib>

#include "ending.h"

namespace bgi {

void end_process(int status, const char* line) {
  std::fflush(nullptr);
  if (line) std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  std::_Exit(status);
}

void tell_user(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

}  // namespace bgi
