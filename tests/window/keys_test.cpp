// SPDX-License-Identifier: MIT
// Arrow keys from the window's own events to analogRead, through the real
// window thread. Events are handled on that thread, so each step waits for
// the readings it expects. Within a step the keys go in so that the last
// one changes the readings: seeing them means every event was taken.
#include <SDL.h>

#include <ostream>
#include <vector>

#include "TVoutemul.h"
#include "wait.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

// In the cases below pin0 follows Up and Down, pin1 follows Left and Right, and pin2 stays at 500.
struct Readings {
  uint16_t pin0, pin1, pin2;
  bool operator==(const Readings& other) const {
    return pin0 == other.pin0 && pin1 == other.pin1 && pin2 == other.pin2;
  }
};

std::ostream& operator<<(std::ostream& out, const Readings& r) {
  return out << "{" << r.pin0 << ", " << r.pin1 << ", " << r.pin2 << "}";
}

// Three separate calls, so an event handled between them can give a mix of old and new values.
// wait_for polls on past such a mix.
Readings read_pins() { return {analogRead(0), analogRead(1), analogRead(2)}; }

constexpr Readings kNoKey{500, 500, 500};

// Waits for the readings; returns the last ones seen.
Readings wait_for(const Readings& expected) {
  // Written by each poll, so after a timeout it holds the readings that were wrong. Callers
  // compare the result again, and the failure message then shows them.
  Readings seen{};
  testx::wait_until([&] { return (seen = read_pins()) == expected; }, std::chrono::seconds(5),
                    std::chrono::milliseconds(1));
  return seen;
}

SDL_Keycode keycode_of(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP: return SDLK_UP;
    case SDL_SCANCODE_DOWN: return SDLK_DOWN;
    case SDL_SCANCODE_LEFT: return SDLK_LEFT;
    case SDL_SCANCODE_RIGHT: return SDLK_RIGHT;
    default: return SDLK_UNKNOWN;
  }
}

// Only queues the event; the window thread handles it later. A failed ASSERT returns from this
// function alone, so a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
void push_key(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = window_under_test().sdl_id;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = keycode_of(code);
  // SDL_PushEvent returns 0 when an event filter drops the event and a negative value on error, so
  // only 1 means it was queued.
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_window_event(SDL_WindowEventID which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window_under_test().sdl_id;
  event.window.event = which;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

const SDL_Scancode kArrows[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};

struct KeyChange {
  SDL_Scancode key;
  bool down;
};
// The changes are pushed in order without waiting in between; expected is what the pins must read
// once all are handled.
struct Step {
  std::vector<KeyChange> changes;
  Readings expected;
};
struct KeyCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.name; }

class HeldArrows : public testing::TestWithParam<KeyCase> {
 protected:
  // The cases share one window, and some end with keys still down, so all four arrows are released
  // here, held or not. Without this the next case would not start from kNoKey.
  void TearDown() override {
    for (SDL_Scancode key : kArrows) push_key(key, false);
    EXPECT_EQ(wait_for(kNoKey), kNoKey) << "keys still held after releasing all";
  }
};

TEST_P(HeldArrows, ReadAsTheRuleSays) {
  ASSERT_EQ(wait_for(kNoKey), kNoKey);
  int number = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++number));
    for (const KeyChange& change : step.changes) ASSERT_NO_FATAL_FAILURE(push_key(change.key, change.down));
    EXPECT_EQ(wait_for(step.expected), step.expected);
  }
}

constexpr auto kUp = SDL_SCANCODE_UP, kDown = SDL_SCANCODE_DOWN, kLeft = SDL_SCANCODE_LEFT,
               kRight = SDL_SCANCODE_RIGHT;

// In UpWinsOverDown, Down goes in first: pushed after Up it would change nothing, and 10000 could
// be seen before it was handled. Releasing Up then gives 1, because Down is still held, and
// releasing Down gives 500.
const KeyCase kKeyCases[] = {
    {"Up", {{{{kUp, true}}, {10000, 500, 500}}}},
    {"Down", {{{{kDown, true}}, {1, 500, 500}}}},
    {"Left", {{{{kLeft, true}}, {500, 10000, 500}}}},
    {"Right", {{{{kRight, true}}, {500, 1, 500}}}},
    {"UpWinsOverDown",
     {{{{kDown, true}, {kUp, true}}, {10000, 500, 500}},
      {{{kUp, false}}, {1, 500, 500}},
      {{{kDown, false}}, kNoKey}}},
    {"LeftWinsOverRight",
     {{{{kRight, true}, {kLeft, true}}, {500, 10000, 500}},
      {{{kLeft, false}}, {500, 1, 500}},
      {{{kRight, false}}, kNoKey}}},
    {"UpAndLeft", {{{{kUp, true}, {kLeft, true}}, {10000, 10000, 500}}}},
    {"DownAndRight", {{{{kDown, true}, {kRight, true}}, {1, 1, 500}}}},
    {"AllFour",
     {{{{kDown, true}, {kRight, true}, {kUp, true}, {kLeft, true}}, {10000, 10000, 500}},
      {{{kUp, false}, {kLeft, false}}, {1, 1, 500}}}},
    {"ReleasingOneKeepsTheOther",
     {{{{kUp, true}, {kRight, true}}, {10000, 1, 500}},
      {{{kUp, false}}, {500, 1, 500}},
      {{{kRight, false}, {kLeft, true}}, {500, 10000, 500}}}},
};

// GoogleTest builds the test names from these, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, HeldArrows, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(FocusLoss, ReleasesHeldKeysAndLaterKeysStillCount) {
  ASSERT_EQ(wait_for(kNoKey), kNoKey);
  push_key(SDL_SCANCODE_UP, true);
  push_key(SDL_SCANCODE_LEFT, true);
  // The parentheses around Readings{...} keep the macro from splitting it at its commas.
  ASSERT_EQ(wait_for({10000, 10000, 500}), (Readings{10000, 10000, 500}));

  // No key-up is pushed for Up or Left, so only the focus loss can bring the pins back to 500.
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(wait_for(kNoKey), kNoKey) << "keys still held after the focus went";

  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  push_key(SDL_SCANCODE_DOWN, true);
  // Also shows that Up was really let go: Up wins over Down, so a leftover Up would make pin0 read
  // 10000 instead of 1.
  EXPECT_EQ(wait_for({1, 500, 500}), (Readings{1, 500, 500}));
  push_key(SDL_SCANCODE_DOWN, false);
  EXPECT_EQ(wait_for(kNoKey), kNoKey);
}

}  // namespace
}  // namespace windowtest
