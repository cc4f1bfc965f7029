// SPDX-License-Identifier: MIT
// The window's present at 200 % (Xft.dpi 192: the picture scaled to a
// 1200 x 960 client area) beside the same present unscaled (600 x 480), the
// two taking turns as in bench_present_pair, so that both see the same
// load. The figure is the median of the turns' ratios of medians.
//
//   bench_present_scaled TARGET bench_window SCALED_DISPLAY
//
// bench_window runs on DISPLAY for the unscaled present and on
// SCALED_DISPLAY (a server whose resources say Xft.dpi: 192, large enough
// for the window) for the scaled one. BENCH_PAIR_TURNS (8) and
// BENCH_PAIR_SECONDS (1 for each side) set the sizes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "present_samples.h"
#include "report.h"

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TARGET bench_window SCALED_DISPLAY\n", argv[0]);
    return 2;
  }
  const double target = std::atof(argv[1]);
  const long turns = env_number("BENCH_PAIR_TURNS", 8), seconds = env_number("BENCH_PAIR_SECONDS", 1);
  const std::string samples = quoted(argv[2]) + " --present-samples " + std::to_string(seconds);
  const std::string unscaled = samples;
  const std::string scaled = "env DISPLAY=" + quoted(argv[3]) + " " + samples;
  std::vector<double> scaled_ms, unscaled_ms, turn_ratios;
  bool ok = true;
  for (long turn = 0; turn < turns; ++turn) {
    std::vector<double> scaled_turn, unscaled_turn;
    // Which goes first alternates, so neither always follows the other.
    if (turn % 2 == 0) ok = samples_of(unscaled, unscaled_turn) && ok;
    ok = samples_of(scaled, scaled_turn) && ok;
    if (turn % 2 == 1) ok = samples_of(unscaled, unscaled_turn) && ok;
    if (!scaled_turn.empty() && !unscaled_turn.empty())
      turn_ratios.push_back(median(scaled_turn) / median(unscaled_turn));
    scaled_ms.insert(scaled_ms.end(), scaled_turn.begin(), scaled_turn.end());
    unscaled_ms.insert(unscaled_ms.end(), unscaled_turn.begin(), unscaled_turn.end());
  }
  const std::string measure = "present at 200 % (1200x960, scaled) against 600x480 unscaled";
  const std::string target_text = format("median turn <= %.2fx unscaled", target);
  if (!ok || turn_ratios.empty()) {
    print_failure(measure, "the presents could not be measured", target_text);
    return 1;
  }
  const double ratio = median(turn_ratios);
  const std::string text = format(
      "%.3fx (median of %zu turns of %ld s, turns %.2f-%.2fx): scaled median %.3f ms (p99 %.3f, n %zu), "
      "unscaled median %.3f ms (p99 %.3f, n %zu)",
      ratio, turn_ratios.size(), seconds, percentile(turn_ratios, 0), percentile(turn_ratios, 1), median(scaled_ms),
      percentile(scaled_ms, 0.99), scaled_ms.size(), median(unscaled_ms), percentile(unscaled_ms, 0.99),
      unscaled_ms.size());
  print_row(measure, text, target_text, ratio <= target);
  return 0;
}
