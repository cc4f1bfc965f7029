// SPDX-License-Identifier: MIT
// Key events to held arrows, and held arrows to the board's readings, with
// no window: the events go straight into bgi::HeldArrows, the readings come
// from analogRead over the key state it publishes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "TVoutemul.h"
#include "keys.h"
#include "keystate.h"

namespace {

using bgi::Key;

// The held arrows as a word, in the order Up, Down, Left, Right: "" for
// none, "UL" for Up and Left.
std::string held_arrows() {
  std::string held;
  if (keyheld(ARROW_UP)) held += 'U';
  if (keyheld(ARROW_DOWN)) held += 'D';
  if (keyheld(ARROW_LEFT)) held += 'L';
  if (keyheld(ARROW_RIGHT)) held += 'R';
  return held;
}

enum class Event { press, press_num_lock_on, release, focus_lost };

struct Step {
  Event event;
  Key key;
  const char* held_after;
};

Step press(Key key, const char* held) { return {Event::press, key, held}; }
Step press_num_lock_on(Key key, const char* held) { return {Event::press_num_lock_on, key, held}; }
Step release(Key key, const char* held) { return {Event::release, key, held}; }
Step focus_lost(const char* held) { return {Event::focus_lost, Key::other, held}; }

struct KeysCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

class HeldArrowsFromEvents : public testing::TestWithParam<KeysCase> {
 protected:
  void SetUp() override { bgi::release_all_keys(); }
  void TearDown() override { bgi::release_all_keys(); }
};

TEST_P(HeldArrowsFromEvents, HoldWhatTheKeysHold) {
  bgi::HeldArrows arrows;
  int number = 0;
  for (const Step& step : GetParam().steps) {
    switch (step.event) {
      case Event::press: arrows.press(step.key, false); break;
      case Event::press_num_lock_on: arrows.press(step.key, true); break;
      case Event::release: arrows.release(step.key); break;
      case Event::focus_lost: arrows.release_all(); break;
    }
    ASSERT_EQ(held_arrows(), step.held_after) << "after step " << number;
    ++number;
  }
}

const KeysCase kKeysCases[] = {
    {"EachArrowKeyHoldsItsArrow",
     {press(Key::up, "U"), release(Key::up, ""), press(Key::down, "D"), release(Key::down, ""),
      press(Key::left, "L"), release(Key::left, ""), press(Key::right, "R"), release(Key::right, "")}},
    {"ArrowKeysIgnoreNumLock",
     {press_num_lock_on(Key::up, "U"), press_num_lock_on(Key::right, "UR"), release(Key::up, "R"),
      release(Key::right, "")}},
    {"KeypadIsTheArrowsWithNumLockOff",
     {press(Key::keypad_8, "U"), release(Key::keypad_8, ""), press(Key::keypad_2, "D"),
      release(Key::keypad_2, ""), press(Key::keypad_4, "L"), release(Key::keypad_4, ""),
      press(Key::keypad_6, "R"), release(Key::keypad_6, "")}},
    {"KeypadTypesDigitsWithNumLockOn",
     {press_num_lock_on(Key::keypad_8, ""), press_num_lock_on(Key::keypad_2, ""),
      press_num_lock_on(Key::keypad_4, ""), press_num_lock_on(Key::keypad_6, ""), release(Key::keypad_8, ""),
      release(Key::keypad_2, ""), release(Key::keypad_4, ""), release(Key::keypad_6, "")}},
    {"SeveralArrowsAtOnce",
     {press(Key::up, "U"), press(Key::down, "UD"), press(Key::keypad_4, "UDL"), press(Key::right, "UDLR"),
      release(Key::down, "ULR"), release(Key::keypad_4, "UR")}},
    {"TwoKeysHoldOneArrowUntilBothAreUp",
     {press(Key::up, "U"), press(Key::keypad_8, "U"), release(Key::up, "U"), release(Key::keypad_8, ""),
      press(Key::keypad_6, "R"), press(Key::right, "R"), release(Key::keypad_6, "R"), release(Key::right, "")}},
    {"KeyRepeatIsOneHold", {press(Key::left, "L"), press(Key::left, "L"), press(Key::left, "L"), release(Key::left, "")}},
    // NumLock switched on while the keypad key is held (the NumLock key is
    // another key to the mapping): its release still lets go of the arrow.
    {"KeypadReleasedAfterNumLockWentOn",
     {press(Key::keypad_2, "D"), press_num_lock_on(Key::other, "D"), release(Key::keypad_2, "")}},
    // Pressed as a digit, released as an arrow: the arrow key holding the
    // same arrow keeps it.
    {"KeypadReleasedAfterNumLockWentOffLeavesTheArrowKeyHeld",
     {press(Key::down, "D"), press_num_lock_on(Key::keypad_2, "D"), press(Key::other, "D"),
      release(Key::keypad_2, "D"), release(Key::down, "")}},
    {"OtherKeysHoldNothing",
     {press(Key::other, ""), press(Key::up, "U"), press(Key::other, "U"), release(Key::other, "U"),
      release(Key::up, "")}},
    {"ALostFocusReleasesEveryArrow",
     {press(Key::up, "U"), press(Key::keypad_6, "UR"), press(Key::left, "ULR"), focus_lost(""),
      release(Key::left, ""), press(Key::left, "L"), release(Key::left, "")}},
    // Of keys held when the focus went, none still counts: a later press
    // and release of another key for the same arrow lets it go.
    {"ALostFocusForgetsTheKeysItReleased",
     {press(Key::keypad_8, "U"), focus_lost(""), press(Key::up, "U"), release(Key::up, "")}},
};

INSTANTIATE_TEST_SUITE_P(Events, HeldArrowsFromEvents, testing::ValuesIn(kKeysCases),
                         [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

// The board's rules: pin 0 reads the Up/Down axis (Up wins), pin 1 the
// Left/Right axis (Left wins), 500 for an axis with neither; every other
// pin reads 500.
struct PinsCase {
  const char* name;
  std::initializer_list<arrow_key> held;
  uint16_t pin0, pin1;
};

void PrintTo(const PinsCase& c, std::ostream* out) { *out << c.name; }

class AnalogRead : public testing::TestWithParam<PinsCase> {
 protected:
  void SetUp() override {
    bgi::release_all_keys();
    for (const arrow_key key : GetParam().held) bgi::set_key(key, true);
  }
  void TearDown() override { bgi::release_all_keys(); }
};

TEST_P(AnalogRead, ReadsTheHeldArrows) {
  const PinsCase& c = GetParam();
  EXPECT_EQ(analogRead(0), c.pin0);
  EXPECT_EQ(analogRead(1), c.pin1);
  for (const int other_pin : {2, 3, 7, -1})
    EXPECT_EQ(analogRead(other_pin), 500) << "pin " << other_pin;
}

const PinsCase kPinsCases[] = {
    {"None", {}, 500, 500},
    {"Up", {ARROW_UP}, 10000, 500},
    {"Down", {ARROW_DOWN}, 1, 500},
    {"Left", {ARROW_LEFT}, 500, 10000},
    {"Right", {ARROW_RIGHT}, 500, 1},
    {"UpBeatsDown", {ARROW_UP, ARROW_DOWN}, 10000, 500},
    {"LeftBeatsRight", {ARROW_LEFT, ARROW_RIGHT}, 500, 10000},
    {"UpAndLeft", {ARROW_UP, ARROW_LEFT}, 10000, 10000},
    {"UpAndRight", {ARROW_UP, ARROW_RIGHT}, 10000, 1},
    {"DownAndLeft", {ARROW_DOWN, ARROW_LEFT}, 1, 10000},
    {"DownAndRight", {ARROW_DOWN, ARROW_RIGHT}, 1, 1},
    {"DownWithBothOfTheOtherAxis", {ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT}, 1, 10000},
    {"RightWithBothOfTheOtherAxis", {ARROW_RIGHT, ARROW_UP, ARROW_DOWN}, 10000, 1},
    {"AllFour", {ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT}, 10000, 10000},
};

INSTANTIATE_TEST_SUITE_P(Pins, AnalogRead, testing::ValuesIn(kPinsCases),
                         [](const testing::TestParamInfo<PinsCase>& info) { return info.param.name; });

}  // namespace
