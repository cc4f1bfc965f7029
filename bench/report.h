// SPDX-License-Identifier: MIT
// Rows of the benchmark table and the order statistics they quote. Each
// program prints its rows on stdout as "@row<TAB>measure<TAB>figure<TAB>
// target<TAB>verdict"; run.sh gathers them into one table.
#ifndef TVHOST_BENCH_REPORT_H
#define TVHOST_BENCH_REPORT_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

int64_t now_ns();  // steady_clock, as bgi::present_stats() counts it

// q in [0, 1], linear between order statistics; 0 for no values.
double percentile(std::vector<double> values, double q);
double median(const std::vector<double>& values);

// "4.10 us (min 4.02, max 4.31, n 15)": values are in the given unit.
std::string median_and_range(const std::vector<double>& values, const char* unit);
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

void print_row(const std::string& measure, const std::string& figure, const std::string& target, bool pass);
void print_info(const std::string& measure, const std::string& figure);
// A measure that could not be taken: counts as a miss.
void print_failure(const std::string& measure, const std::string& why, const std::string& target);

// A whole number from the environment, or fallback when unset or malformed.
long env_number(const char* name, long fallback);

}  // namespace bench

#endif
