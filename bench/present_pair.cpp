// SPDX-License-Identifier: MIT
// The window's present beside a plain SDL program's (bench_sdl_floor), on
// the same server in the same run: the two take turns, a second or two
// each, so that both see the same load. Each turn gives the ratio of the
// two medians; the figure is the median of the turns' ratios (the load of a
// shared machine moves the present's time by half from one second to the
// next, far more than the ratio moves).
//
//   bench_present_pair NAME TARGET bench_window bench_sdl_floor
//
// TARGET is the largest ratio that passes, or 0 for a row of information.
// A floor that cannot present there (no SDL window surface on the server's
// visual) leaves the layer's figure on its own, for information.
// BENCH_PAIR_TURNS (8) and BENCH_PAIR_SECONDS (1 for each side) set the sizes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "present_samples.h"
#include "report.h"

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s NAME TARGET bench_window bench_sdl_floor\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  const double target = std::atof(argv[2]);
  const long turns = env_number("BENCH_PAIR_TURNS", 8), seconds = env_number("BENCH_PAIR_SECONDS", 1);
  const std::string layer = quoted(argv[3]) + " --present-samples " + std::to_string(seconds);
  const std::string floor = quoted(argv[4]) + " --presents " + std::to_string(seconds);
  std::vector<double> layer_ms, floor_ms, turn_ratios;
  bool layer_ok = true, floor_ok = true;
  for (long turn = 0; turn < turns; ++turn) {
    std::vector<double> layer_turn, floor_turn;
    // Which goes first alternates, so neither always follows the other.
    if (turn % 2 == 0) floor_ok = samples_of(floor, floor_turn) && floor_ok;
    layer_ok = samples_of(layer, layer_turn) && layer_ok;
    if (turn % 2 == 1) floor_ok = samples_of(floor, floor_turn) && floor_ok;
    if (!layer_turn.empty() && !floor_turn.empty()) turn_ratios.push_back(median(layer_turn) / median(floor_turn));
    layer_ms.insert(layer_ms.end(), layer_turn.begin(), layer_turn.end());
    floor_ms.insert(floor_ms.end(), floor_turn.begin(), floor_turn.end());
  }
  const std::string measure = "present 600x480 (copy + show) against SDL's, " + name;
  const std::string target_text = target > 0 ? format("median turn <= %.2fx SDL's", target) : "-";
  if (!layer_ok) {
    print_failure(measure, "the layer's presents could not be measured", target_text);
    return 1;
  }
  const std::string layer_text = format("layer median %.3f ms (p99 %.3f, n %zu)", median(layer_ms),
                                        percentile(layer_ms, 0.99), layer_ms.size());
  if (!floor_ok || turn_ratios.empty()) {
    const std::string text = layer_text + "; no SDL floor: SDL has no window surface on this visual";
    if (target > 0)
      print_failure(measure, text, target_text);
    else
      print_info(measure, text);
    return target > 0 ? 1 : 0;
  }
  const double ratio = median(turn_ratios);
  const std::string text = format(
      "%.3fx (median of %zu turns of %ld s, turns %.2f-%.2fx): %s, SDL median %.3f ms (p99 %.3f, n %zu)", ratio,
      turn_ratios.size(), seconds, percentile(turn_ratios, 0), percentile(turn_ratios, 1), layer_text.c_str(),
      median(floor_ms), percentile(floor_ms, 0.99), floor_ms.size());
  if (target > 0)
    print_row(measure, text, target_text, ratio <= target);
  else
    print_info(measure, text);
  return 0;
}
