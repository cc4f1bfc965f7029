// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Turns samples into the wording and rows of the benchmark table. Medians go through percentile,
// figures are worded by format, and the three row printers share print_fields, which writes one
// tab-separated line to stdout.
int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double position = q * double(values.size() - 1);
  const size_t below = size_t(position);
  // With q = 1 or a single value there is no neighbour above to blend with.
  if (below + 1 >= values.size()) return values.back();
  const double part = position - double(below);
  return values[below] * (1 - part) + values[below + 1] * part;
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

std::string format(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  // Text beyond 511 characters is cut off, still terminated.
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

std::string median_and_range(const std::vector<double>& values, const char* unit) {
  if (values.empty()) return "no samples";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return format("%.3g %s (min %.3g, max %.3g, n %zu)", median(values), unit, *low, *high, values.size());
}

static void print_fields(const std::string& measure, const std::string& figure, const std::string& target,
                         const char* verdict) {
  std::printf("@row\t%s\t%s\t%s\t%s\n", measure.c_str(), figure.c_str(), target.c_str(), verdict);
  // A piped stdout is buffered in blocks; flushing gets the row out even if the program later ends
  // abruptly.
  std::fflush(stdout);
}

void print_row(const std::string& measure, const std::string& figure, const std::string& target, bool pass) {
  print_fields(measure, figure, target, pass ? "pass" : "MISS");
}

void print_info(const std::string& measure, const std::string& figure) { print_fields(measure, figure, "-", "info"); }

void print_failure(const std::string& measure, const std::string& why, const std::string& target) {
  print_fields(measure, "not measured: " + why, target, "MISS");
}

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be a positive number: "40" gives 40, while "40s", "0" and "-3" give the
  // fallback.
  return (*end == '\0' && value > 0) ? value : fallback;
}

}  // namespace bench
