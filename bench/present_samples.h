// SPDX-License-Identifier: MIT
// The "@present" samples that bench_window --present-samples prints, read
// from a command run through the shell, for the programs that set two
// kinds of present side by side.
#ifndef TVHOST_BENCH_PRESENT_SAMPLES_H
#define TVHOST_BENCH_PRESENT_SAMPLES_H

#include <string>
#include <vector>

namespace bench {

// text as one shell word.
std::string quoted(const std::string& text);
// Appends the command's samples (ms) to ms; false when it failed or printed none.
bool samples_of(const std::string& command, std::vector<double>& ms);

}  // namespace bench

#endif
