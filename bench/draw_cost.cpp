// Drawing cost through the real layer, its window thread live, against the
// floor: the same pixel writes into a plain array, in the same run. Google
// Benchmark times each; the rows compare medians over the repetitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "graphics.h"
#include "painters.h"
#include "report.h"

namespace bench {
namespace {

PlainPicture floor_store(screen_width, screen_height);
const Raster floor_picture = floor_store.raster();
TVout* game_tv = nullptr;

// Walks (x, y) over the picture, so a run touches every row.
struct Sweep {
  int x = 0, y = 0;
  void next(int margin) {
    if (++x >= screen_width - margin) {
      x = margin;
      if (++y >= screen_height - margin) y = margin;
    }
    if (y < margin) y = margin;
  }
};

void floor_putpixel(benchmark::State& state) {
  Sweep at;
  for (auto _ : state) {
    floor_picture.put(at.x, at.y, white_rgb);
    benchmark::ClobberMemory();
    at.next(0);
  }
}
void layer_putpixel(benchmark::State& state) {
  Sweep at;
  for (auto _ : state) {
    putpixel(at.x, at.y, WHITE);
    at.next(0);
  }
}

void floor_circle(benchmark::State& state) {
  Sweep at;
  for (auto _ : state) {
    plain_circle(floor_picture, at.x, at.y, 20, white_rgb);
    benchmark::ClobberMemory();
    at.next(20);
  }
}
void layer_circle(benchmark::State& state) {
  Sweep at;
  setcolor(WHITE);
  for (auto _ : state) {
    circle(at.x, at.y, 20);
    at.next(20);
  }
}

// The game's rectangle with the chomper in the middle: (310, 250) to (40, 35).
void floor_rectangle(benchmark::State& state) {
  for (auto _ : state) {
    plain_rectangle(floor_picture, 310, 250, 40, 35, black_rgb);
    benchmark::ClobberMemory();
  }
}
void layer_rectangle(benchmark::State& state) {
  setcolor(BLACK);
  for (auto _ : state) rectangle(310, 250, 40, 35);
}

void floor_clear(benchmark::State& state) {
  for (auto _ : state) {
    plain_clear(floor_picture, black_rgb);
    benchmark::ClobberMemory();
  }
}
void layer_clear(benchmark::State& state) {
  for (auto _ : state) cleardevice();
}

void floor_frame(benchmark::State& state) {
  GameState game = start_game();
  FloorPainter paint{floor_picture};
  for (auto _ : state) {
    draw_frame(game, paint);
    benchmark::ClobberMemory();
  }
}
void layer_frame(benchmark::State& state) {
  GameState game = start_game();
  LayerPainter paint{*game_tv};
  for (auto _ : state) draw_frame(game, paint);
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
constexpr const char* copy_name = "canvas copy_to 600x480";

struct Pair {
  const char* name;   // row name
  const char* label;  // what one iteration is
  void (*floor)(benchmark::State&);
  void (*layer)(benchmark::State&);
};
const Pair pairs[] = {
    {"putpixel", "per call", floor_putpixel, layer_putpixel},
    {"circle r20", "per call", floor_circle, layer_circle},
    {"rectangle 271x216", "per call", floor_rectangle, layer_rectangle},
    {"cleardevice 600x480", "per call", floor_clear, layer_clear},
    {"game frame", "20 circles + rectangle + 1,400 putpixel", floor_frame, layer_frame},
};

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

void report_pair(const Pair& pair, Collector& results) {
  const std::vector<double>& floor = results.ns[std::string("floor/") + pair.name];
  const std::vector<double>& layer = results.ns[std::string("layer/") + pair.name];
  const std::string measure = std::string("draw: ") + pair.name + " (" + pair.label + ")";
  const bool is_frame = std::string(pair.name) == "game frame";
  const std::string target = is_frame ? "<= 2x floor" : "-";
  if (floor.empty() || layer.empty()) {
    print_failure(measure, "benchmark did not run", target);
    return;
  }
  // Repetitions interleave at random, so the i-th of each ran close in time.
  std::vector<double> ratios;
  for (size_t i = 0; i < floor.size() && i < layer.size(); ++i) ratios.push_back(layer[i] / floor[i]);
  const double ratio = median(layer) / median(floor);
  const std::string text =
      format("layer %s, floor %s: %.2fx (paired %.2f-%.2fx, n %zu)", figure(median(layer)).c_str(),
             figure(median(floor)).c_str(), ratio, percentile(ratios, 0), percentile(ratios, 1), ratios.size());
  if (is_frame)
    print_row(measure, text, target, ratio <= 2.0);
  else
    print_info(measure, text);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  game_tv = open_game_window();
  if (!game_tv) {
    print_failure("draw: game frame", "no window", "<= 2x floor");
    return 1;
  }
  for (const Pair& pair : pairs) {
    benchmark::RegisterBenchmark((std::string("floor/") + pair.name).c_str(), pair.floor)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark((std::string("layer/") + pair.name).c_str(), pair.layer)->Unit(benchmark::kNanosecond);
  }
  benchmark::RegisterBenchmark(copy_name, canvas_copy)->Unit(benchmark::kNanosecond);
  // Defaults first, so the command line can override them.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_min_time=0.05",
                            "--benchmark_enable_random_interleaving=true"};
  for (std::string& option : defaults) args.push_back(option.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  Collector results;
  benchmark::RunSpecifiedBenchmarks(&results);
  benchmark::Shutdown();
  for (const Pair& pair : pairs) report_pair(pair, results);
  const std::vector<double>& copies = results.ns[copy_name];
  if (!copies.empty())
    print_info(std::string(copy_name) + " (the copy in each present)", "median " + figure(median(copies)));
  // The window thread still runs: end without static destructors under it.
  std::fflush(nullptr);
  _exit(0);
}
