// SPDX-License-Identifier: MIT
// Drawing cost through the real layer, its window thread live, against the
// floor: the same pixel writes into a plain array.
//
// A busy machine changes the speed of everything from one millisecond to
// the next, so the two are never timed far apart: each comparison runs in
// many short rounds, and in each round the floor and the layer run one block
// of the same calls, in a shuffled order, and give one ratio. The rounds of
// all comparisons are interleaved, and they run in several processes (each
// its own window, code placement and page layout). The verdict is the median
// of all the rounds' ratios; the spread over processes and rounds is printed
// with it.
//
//   bench_draw_cost [--build=NAME] [--frame-target=X] [--call-target=X]
//                   [Google Benchmark options]   the table rows
//   bench_draw_cost --rounds                     one process's rounds (run by the above)
//
// NAME goes into each row's measure (which build this is); the targets are
// the largest ratios to the floor that pass, for the frame and for each
// per-call row (0: a row of information). The same frame drawn through
// SDL2_gfx is set beside ours the same way, round by round: a peer, not a
// floor. BENCH_DRAW_PROCESSES (5) and BENCH_DRAW_ROUNDS (300 per process)
// set the sizes. The copy out of the canvas and the cost of a huge circle
// have no floor and are timed by Google Benchmark, without a window.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "canvas.h"
#include "graphics.h"
#include "plain_picture.h"
#include "report.h"
#include "sketch.h"

namespace bench {
namespace {

constexpr int screen_width = 600, screen_height = 480;
// The BGI palette's values, so the floor writes what the layer writes.
constexpr uint32_t black_rgb = 0x000000, white_rgb = 0xFFFFFF;

PlainPicture floor_store(screen_width, screen_height);
const Raster floor_picture = floor_store.raster();

// Walks (x, y) over columns [x_first, x_last] and every row between the
// margins, so a run touches every row.
struct Sweep {
  int x_first, x_last, margin;
  int x = x_first, y = margin;
  void next() {
    if (++x > x_last) {
      x = x_first;
      if (++y >= screen_height - margin) y = margin;
    }
  }
};
constexpr int radius = 20;
Sweep whole_picture() { return Sweep{0, screen_width - 1, 0}; }
Sweep circles_inside() { return Sweep{radius, screen_width - 1 - radius, radius}; }
Sweep circles_on_edge() { return Sweep{-radius + 5, radius - 5, 0}; }  // every one crosses the left edge

// Each block runs `count` calls and carries its own position on from the
// block before, so the floor and the layer walk the same sequence. The
// position is a local during the block: a static would be stored and
// reloaded at each of the floor's ClobberMemory calls.
//
// Single pixels keep their raster in registers over a run of calls, the
// layer's as the floor's, so the floor's is a local here, with no
// ClobberMemory to reload it: its stores stay one per call all the same,
// since put() hides each x from the compiler.
void floor_putpixel(long count) {
  static Sweep saved = whole_picture();
  Sweep at = saved;
  const Raster picture = floor_picture;
  for (long i = 0; i < count; ++i) {
    picture.put(at.x, at.y, white_rgb);
    at.next();
  }
  saved = at;
}
void layer_putpixel(long count) {
  static Sweep saved = whole_picture();
  Sweep at = saved;
  for (long i = 0; i < count; ++i) {
    putpixel(at.x, at.y, WHITE);
    at.next();
  }
  saved = at;
}

template <Sweep (*start)()>
void floor_circle(long count) {
  static Sweep saved = start();
  Sweep at = saved;
  for (long i = 0; i < count; ++i) {
    plain_circle(floor_picture, at.x, at.y, radius, white_rgb);
    benchmark::ClobberMemory();
    at.next();
  }
  saved = at;
}
template <Sweep (*start)()>
void layer_circle(long count) {
  static Sweep saved = start();
  Sweep at = saved;
  setcolor(WHITE);
  for (long i = 0; i < count; ++i) {
    circle(at.x, at.y, radius);
    at.next();
  }
  saved = at;
}

// The game's rectangle with the chomper in the middle: (310, 250) to (40, 35).
void floor_rectangle(long count) {
  for (long i = 0; i < count; ++i) {
    plain_rectangle(floor_picture, 310, 250, 40, 35, black_rgb);
    benchmark::ClobberMemory();
  }
}
void layer_rectangle(long count) {
  setcolor(BLACK);
  for (long i = 0; i < count; ++i) rectangle(310, 250, 40, 35);
}

void floor_clear(long count) {
  for (long i = 0; i < count; ++i) {
    plain_clear(floor_picture, black_rgb);
    benchmark::ClobberMemory();
  }
}
void layer_clear(long count) {
  for (long i = 0; i < count; ++i) cleardevice();
}

// The game's frames: both sides seeded alike in a round, so that they draw
// the same balls along the same paths.
unsigned round_seed = 1;
void floor_frame(long count) {
  std::srand(round_seed);
  run_sketch_frames(plain_sketch_loop, count);
}
void layer_frame(long count) {
  std::srand(round_seed);
  run_sketch_frames(real_sketch_loop, count);
}
void gfx_frame(long count) {
  std::srand(round_seed);
  run_sketch_frames(gfx_sketch_loop, count);
}

struct Pair {
  const char* name;   // row name
  const char* label;  // what one call is
  void (*floor)(long);
  void (*layer)(long);
};
const Pair pairs[] = {
    {"putpixel", "per call", floor_putpixel, layer_putpixel},
    {"circle r20 inside", "per call", floor_circle<circles_inside>, layer_circle<circles_inside>},
    {"circle r20 crossing the edge", "per call", floor_circle<circles_on_edge>, layer_circle<circles_on_edge>},
    {"rectangle 271x216", "per call", floor_rectangle, layer_rectangle},
    {"cleardevice 600x480", "per call", floor_clear, layer_clear},
    {"game frame", "game/loop.cpp: 20 circles + rectangle + 1,400 putpixel", floor_frame, layer_frame},
    // Here ours is the "floor": the ratio is how many times slower SDL2_gfx is.
    {"game frame through SDL2_gfx, software renderer", "circleRGBA, rectangleRGBA, pixelRGBA; against ours",
     layer_frame, gfx_frame},
};
constexpr size_t pair_count = sizeof pairs / sizeof pairs[0];
constexpr size_t frame_pair = pair_count - 2, gfx_pair = pair_count - 1;
constexpr double gfx_least = 40;

// Set from the command line.
std::string build_name = "Release";
double frame_target = 1.35, call_target = 1.35;

constexpr double block_ns = 200e3;  // the floor's share of one round

double time_block(void (*block)(long), long count) {
  const Clock::time_point start = Clock::now();
  block(count);
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// Calls per block: as many as the floor makes in block_ns, at least one.
long calls_per_block(const Pair& pair) {
  long count = 1;
  while (count < (1L << 30)) {
    const double ns = time_block(pair.floor, count);
    if (ns >= block_ns / 4) return std::max(1L, long(double(count) * block_ns / ns));
    count *= 2;
  }
  return count;
}

// One process's rounds, printed as "@round<TAB>pair<TAB>floor ns<TAB>layer
// ns" per call.
int run_rounds() {
  if (!start_sketch() || !start_gfx_sketch()) return 1;
  start_plain_sketch(floor_picture);
  const long rounds = env_number("BENCH_DRAW_ROUNDS", 300);
  long counts[pair_count];
  for (size_t p = 0; p < pair_count; ++p) counts[p] = calls_per_block(pairs[p]);
  std::mt19937 random(std::random_device{}());
  size_t order[pair_count];
  for (size_t p = 0; p < pair_count; ++p) order[p] = p;
  constexpr long warm_up = 10;
  for (long round = -warm_up; round < rounds; ++round) {
    std::shuffle(order, order + pair_count, random);
    round_seed = unsigned(random());
    for (size_t p : order) {
      const Pair& pair = pairs[p];
      const bool floor_first = random() & 1;
      const double first = time_block(floor_first ? pair.floor : pair.layer, counts[p]);
      const double second = time_block(floor_first ? pair.layer : pair.floor, counts[p]);
      if (round < 0) continue;
      const double floor_ns = (floor_first ? first : second) / double(counts[p]);
      const double layer_ns = (floor_first ? second : first) / double(counts[p]);
      std::printf("@round\t%zu\t%.6g\t%.6g\n", p, floor_ns, layer_ns);
    }
  }
  std::fflush(nullptr);
  return 0;
}

// The copy half of a present, on a canvas of its own (no window): what the
// window thread spends under the lock before SDL shows the picture.
void canvas_copy(benchmark::State& state) {
  bgi::Canvas canvas(screen_width, screen_height);
  std::vector<uint32_t> destination(size_t(screen_width) * screen_height);
  for (auto _ : state) {
    canvas.copy_to(destination.data());
    benchmark::ClobberMemory();
  }
}
// A circle of radius a thousand million whose arc crosses the picture: its
// cost is bounded by the picture, not by the radius.
void huge_circle(benchmark::State& state) {
  bgi::Canvas canvas(screen_width, screen_height);
  for (auto _ : state) canvas.circle(-1000000000, 240, 1000000300, white_rgb);
}
constexpr const char* copy_name = "canvas copy_to 600x480";
constexpr const char* huge_name = "canvas circle(-1e9, 240, 1e9 + 300)";

// Keeps every repetition's time per iteration, by benchmark name.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_None) {}  // plain text: run.sh greps the log
  std::map<std::string, std::vector<double>> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        ns[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
};

// Times in the unit that reads best for them.
std::string figure(double ns) { return ns < 2000 ? format("%.3g ns", ns) : format("%.3g us", ns / 1000); }

struct Rounds {
  std::vector<double> floor_ns, layer_ns, ratios;
  std::vector<double> process_ratios;  // the median of each process's rounds
};

// Runs `processes` children one after another and gathers their rounds.
bool gather_rounds(const char* self, long processes, Rounds (&by_pair)[pair_count], std::string& why) {
  std::string command = "'";
  for (const char* c = self; *c; ++c) command += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
  command += "' --rounds";
  for (long process = 0; process < processes; ++process) {
    std::fflush(nullptr);
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
      why = "could not start a rounds process";
      return false;
    }
    std::vector<double> ratios[pair_count];
    char line[256];
    while (std::fgets(line, sizeof line, child)) {
      size_t p;
      double floor_ns, layer_ns;
      if (std::sscanf(line, "@round\t%zu\t%lf\t%lf", &p, &floor_ns, &layer_ns) != 3 || p >= pair_count ||
          floor_ns <= 0)
        continue;
      by_pair[p].floor_ns.push_back(floor_ns);
      by_pair[p].layer_ns.push_back(layer_ns);
      by_pair[p].ratios.push_back(layer_ns / floor_ns);
      ratios[p].push_back(layer_ns / floor_ns);
    }
    const int status = pclose(child);
    if (status != 0) {
      why = format("a rounds process failed (status %d)", status);
      return false;
    }
    for (size_t p = 0; p < pair_count; ++p) {
      if (ratios[p].empty()) {
        why = "a rounds process gave no rounds";
        return false;
      }
      by_pair[p].process_ratios.push_back(median(ratios[p]));
    }
  }
  return true;
}

void report_pair(size_t p, const Rounds& rounds) {
  const Pair& pair = pairs[p];
  const std::string measure = "draw, " + build_name + ": " + pair.name + " (" + pair.label + ")";
  const double ratio = median(rounds.ratios);
  const std::string spread = format(
      "(median of %zu rounds in %zu processes; processes %.3f-%.3fx, rounds p10-p90 %.2f-%.2fx)",
      rounds.ratios.size(), rounds.process_ratios.size(), percentile(rounds.process_ratios, 0),
      percentile(rounds.process_ratios, 1), percentile(rounds.ratios, 0.1), percentile(rounds.ratios, 0.9));
  if (p == gfx_pair) {
    print_row(measure,
              format("SDL2_gfx %s, ours %s: %.1fx slower %s", figure(median(rounds.layer_ns)).c_str(),
                     figure(median(rounds.floor_ns)).c_str(), ratio, spread.c_str()),
              format(">= %.0fx ours", gfx_least), ratio >= gfx_least);
    return;
  }
  const std::string text = format("layer %s, floor %s: %.3fx %s", figure(median(rounds.layer_ns)).c_str(),
                                  figure(median(rounds.floor_ns)).c_str(), ratio, spread.c_str());
  const double target = p == frame_pair ? frame_target : call_target;
  if (target > 0)
    print_row(measure, text, format("<= %.2fx floor (median of rounds)", target), ratio <= target);
  else
    print_info(measure, text);
}

// Takes this program's own options (--name=value) out of argv.
bool take_options(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string key = arg.substr(0, equals), value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    if (key == "--build")
      build_name = value;
    else if (key == "--frame-target")
      frame_target = std::atof(value.c_str());
    else if (key == "--call-target")
      call_target = std::atof(value.c_str());
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return !build_name.empty() && frame_target > 0 && call_target >= 0;
}

int run_table(int argc, char** argv) {
  if (!take_options(argc, argv)) {
    std::fprintf(stderr, "bench_draw_cost: --build needs a name and --frame-target a ratio above 0\n");
    return 2;
  }
  benchmark::RegisterBenchmark(copy_name, canvas_copy)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(huge_name, huge_circle)->Unit(benchmark::kMicrosecond);
  // Defaults first, so the command line can override them.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=10", "--benchmark_min_time=0.05",
                            "--benchmark_enable_random_interleaving=true"};
  for (std::string& option : defaults) args.push_back(option.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  Collector results;
  benchmark::RunSpecifiedBenchmarks(&results);
  benchmark::Shutdown();

  Rounds by_pair[pair_count];
  std::string why;
  const bool gathered = gather_rounds(argv[0], env_number("BENCH_DRAW_PROCESSES", 5), by_pair, why);
  for (size_t p = 0; p < pair_count; ++p) {
    if (gathered)
      report_pair(p, by_pair[p]);
    else if (p == frame_pair)
      print_failure("draw, " + build_name + ": " + pairs[p].name, why, format("<= %.2fx floor", frame_target));
  }
  for (const char* name : {copy_name, huge_name}) {
    const std::vector<double>& us = results.ns[name];  // in the benchmark's unit
    if (!us.empty())
      print_info(build_name + ": " + name + ", per call", format("median %s (min %s, max %s, n %zu)",
                                                          figure(median(us) * 1000).c_str(),
                                                          figure(percentile(us, 0) * 1000).c_str(),
                                                          figure(percentile(us, 1) * 1000).c_str(), us.size()));
  }
  return gathered ? 0 : 1;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--rounds") == 0) {
    const int status = bench::run_rounds();
    // The window thread still runs: end without static destructors under it.
    std::fflush(nullptr);
    _exit(status);
  }
  return bench::run_table(argc, argv);
}
