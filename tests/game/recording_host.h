// SPDX-License-Identifier: MIT
// A stand-in for the TV host that records what the sketch asks of it, feeds
// it scripted random numbers and pin readings, and ends the endless frame
// loop by throwing from delay_frame once enough frames have run.
#ifndef TVHOST_TESTS_RECORDING_HOST_H
#define TVHOST_TESTS_RECORDING_HOST_H

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace recording {

struct Call {
  std::string op;            // begin, serial_begin, clear_screen, delay_frame, circle, rect, bitmap
  std::vector<int> args;     // as passed, after the TV's own conversions
  const uint8_t* bitmap = nullptr;
  int frame = 0;             // frames started so far (1 during the first frame)
  int scale = 0;             // TV.scale at the time of the call
};

struct FramesDone {};

struct Script {
  int frames = 0;                       // delay_frame throws FramesDone when called for frame frames+1
  std::deque<int> random_results;       // returned in order, then real rand() rules
  std::function<uint16_t(int frame, int pin)> reading = [](int, int) { return uint16_t{500}; };
};

extern Script script;
extern std::vector<Call> calls;
void reset(Script next);

}  // namespace recording

#endif
