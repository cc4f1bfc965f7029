// SPDX-License-Identifier: MIT
#include "recording_host.h"

#include <cstdlib>

#include "TVoutemul.h"

// Implements the TV, serial, random and pin functions by appending each drawing or setup call to
// one shared log, while random numbers and readings come from the script. delay_frame counts the
// frames and ends the run by throwing. The state is global, so reset has to come before each run.
extern TVout TV;

namespace recording {
Script script;
std::vector<Call> calls;
namespace {
int frames_started = 0;
void log(std::string op, std::vector<int> args, const uint8_t* bitmap = nullptr) {
  calls.push_back({std::move(op), std::move(args), bitmap, frames_started, TV.scale});
}
// The caller has already computed fallback, so rand() advances even when a scripted number is
// returned.
int next_random(int fallback) {
  if (script.random_results.empty()) return fallback;
  const int r = script.random_results.front();
  script.random_results.pop_front();
  return r;
}
}  // namespace

// Leaves TV alone: its scale and size carry over from the previous run until set again.
void reset(Script next) {
  script = std::move(next);
  calls.clear();
  frames_started = 0;
}
}  // namespace recording

using recording::log;

void TVout::begin(int ntsc, int x, int y) {
  with = x;
  height = y;
  log("begin", {ntsc, x, y});
}
void TVout::bitmap(int xorg, int yorg, const uint8_t* a) { log("bitmap", {xorg, yorg}, a); }
void TVout::set_pixel(int x, int y, int c) { log("set_pixel", {x, y, c}); }
void TVout::draw_circle(int x, int y, int r, int c) { log("circle", {x, y, r, c}); }
void TVout::draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors c2) {
  log("rect", {x, y, xx, yy, c1, c2});
}
void TVout::clear_screen() { log("clear_screen", {}); }
void TVout::delay_frame(int frame) {
  // Tested before counting and logging: with frames = 3 the fourth call throws and leaves no
  // entry.
  if (recording::frames_started == recording::script.frames) throw recording::FramesDone{};
  ++recording::frames_started;
  log("delay_frame", {frame});
}
int TVout::hres() { return with; }
int TVout::vres() { return height; }

void SerialCL::begin(int baud) { log("serial_begin", {baud}); }

int random(int maxr) { return recording::next_random(std::rand() % maxr); }
int random(int minr, int maxr) { return recording::next_random(minr + std::rand() % maxr); }

uint16_t analogRead(int PIN) { return recording::script.reading(recording::frames_started, PIN); }
