// SPDX-License-Identifier: MIT
#include "present_samples.h"

#include <cstdio>

namespace bench {

std::string quoted(const std::string& text) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so each one closes the word, adds \'
  // and opens it again: a'b becomes 'a'\''b'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool samples_of(const std::string& command, std::vector<double>& ms) {
  std::fflush(nullptr);
  FILE* child = popen((command + " 2>&1").c_str(), "r");
  if (!child) return false;
  char line[256];
  double value;
  size_t before = ms.size();
  while (std::fgets(line, sizeof line, child))
    if (std::sscanf(line, "@present\t%lf", &value) == 1) ms.push_back(value);
  // ms may already hold earlier samples, so only growth past before counts.
  return pclose(child) == 0 && ms.size() > before;
}

}  // namespace bench
