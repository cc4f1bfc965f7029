// SPDX-License-Identifier: MIT
// Arrow keys typed through XTest move the chomper. Old sprite pictures stay
// on screen, so each case runs in a fresh tvdemo, checks that its places
// are still empty before the keys go down, and that the losing key's place
// stays empty while both are held.
#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

struct KeyCase {
  const char* name;
  // "+Key" presses, "-Key" releases, in this order.
  std::vector<std::string> steps;
  Place expected;
  std::vector<Place> never;  // places the chomper must not reach
};

void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.name; }

std::vector<std::string> xdotool_commands(const std::vector<std::string>& steps) {
  std::vector<std::string> commands;
  for (const auto& step : steps) {
    commands.push_back(step[0] == '+' ? "keydown" : "keyup");
    commands.push_back(step.substr(1));
  }
  return commands;
}

class ArrowKeys : public RunningTvdemo, public testing::WithParamInterface<KeyCase> {
 protected:
  void TearDown() override {
    xdotool({"keyup", "Up", "keyup", "Down", "keyup", "Left", "keyup", "Right", "keyup", "KP_Up", "keyup",
             "KP_Down", "keyup", "KP_Left", "keyup", "KP_Right"});
  }
};

TEST_P(ArrowKeys, MoveTheChomper) {
  const KeyCase& key_case = GetParam();
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(kRest, 5s, &picture)) << "no chomper at rest";
  ASSERT_TRUE(free_of_chomper(picture, key_case.expected)) << "already drawn before the keys";
  for (const Place& place : key_case.never) ASSERT_TRUE(free_of_chomper(picture, place));

  ASSERT_NO_FATAL_FAILURE(focus());
  ASSERT_NO_FATAL_FAILURE(xdotool(xdotool_commands(key_case.steps)));

  EXPECT_TRUE(eventually_shows(key_case.expected, 5s, &picture))
      << "no chomper at " << to_string(key_case.expected) << ":"
      << blocks_as_text(picture, key_case.expected);
  for (const Place& place : key_case.never)
    EXPECT_TRUE(stays_free(place, 500ms)) << "chomper drawn at " << to_string(place);
}

const KeyCase kKeyCases[] = {
    {"Up", {"+Up"}, {kXUp, kYNoKey}, {}},
    {"Down", {"+Down"}, {kXDown, kYNoKey}, {}},
    {"Left", {"+Left"}, {kXNoKey, kYLeft}, {}},
    {"Right", {"+Right"}, {kXNoKey, kYRight}, {}},
    {"UpWinsOverDown", {"+Up", "+Down"}, {kXUp, kYNoKey}, {{kXDown, kYNoKey}}},
    {"LeftWinsOverRight", {"+Left", "+Right"}, {kXNoKey, kYLeft}, {{kXNoKey, kYRight}}},
    {"UpAndLeft", {"+Up", "+Left"}, {kXUp, kYLeft}, {}},
    {"UpAndRight", {"+Up", "+Right"}, {kXUp, kYRight}, {}},
    {"DownAndLeft", {"+Down", "+Left"}, {kXDown, kYLeft}, {}},
    {"DownAndRight", {"+Down", "+Right"}, {kXDown, kYRight}, {}},
    {"AllFour",
     {"+Up", "+Left", "+Down", "+Right"},
     {kXUp, kYLeft},
     {{kXDown, kYNoKey}, {kXDown, kYLeft}, {kXDown, kYRight}, {kXNoKey, kYRight}, {kXUp, kYRight}}},
    {"ReleasingUpKeepsLeft", {"+Up", "+Left", "-Up"}, {kXNoKey, kYLeft}, {}},
    {"ReleasingUpLetsDownThrough", {"+Up", "+Down", "-Up"}, {kXDown, kYNoKey}, {}},
    // The keypad's 8, 2, 4, 6 with NumLock off (as the server starts).
    {"KeypadUp", {"+KP_Up"}, {kXUp, kYNoKey}, {}},
    {"KeypadDown", {"+KP_Down"}, {kXDown, kYNoKey}, {}},
    {"KeypadLeft", {"+KP_Left"}, {kXNoKey, kYLeft}, {}},
    {"KeypadRight", {"+KP_Right"}, {kXNoKey, kYRight}, {}},
    {"KeypadUpWinsOverDown", {"+KP_Up", "+Down"}, {kXUp, kYNoKey}, {{kXDown, kYNoKey}}},
    // Two keys hold one arrow: it stays held until both are up.
    {"ReleasingKeypadUpKeepsUp", {"+Up", "+KP_Up", "-KP_Up", "+Down"}, {kXUp, kYNoKey}, {{kXDown, kYNoKey}}},
    {"ReleasingUpKeepsKeypadUp", {"+KP_Up", "+Up", "-Up", "+Down"}, {kXUp, kYNoKey}, {{kXDown, kYNoKey}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ArrowKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// With NumLock on the keypad types digits, which move nothing; a key held
// while NumLock goes on must still let go of its arrow when released.
class NumLock : public ArrowKeys {
 protected:
  void SetUp() override {
    ArrowKeys::SetUp();
    ASSERT_FALSE(testx::num_lock_on(x())) << "NumLock already on";
    ASSERT_TRUE(eventually_shows(kRest, 5s, &picture_)) << "no chomper at rest";
    ASSERT_NO_FATAL_FAILURE(focus());
  }
  void switch_num_lock_on() {
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Num_Lock"}));
    ASSERT_TRUE(testx::wait_until([&] { return testx::num_lock_on(x()); }, 5s)) << "NumLock stays off";
  }
  testx::Picture picture_;
};

TEST_F(NumLock, KeypadDigitsMoveNothing) {
  ASSERT_NO_FATAL_FAILURE(switch_num_lock_on());
  ASSERT_NO_FATAL_FAILURE(xdotool({"keydown", "KP_Up", "keydown", "KP_Left"}));
  EXPECT_TRUE(stays_free({kXUp, kYNoKey}, 1s)) << "keypad 8 moved the chomper";
  EXPECT_TRUE(stays_free({kXUp, kYLeft}, 200ms)) << "keypad 8 and 4 moved the chomper";
  EXPECT_TRUE(stays_free({kXNoKey, kYLeft}, 200ms)) << "keypad 4 moved the chomper";
  // The arrow keys themselves still work.
  ASSERT_NO_FATAL_FAILURE(xdotool({"keydown", "Down"}));
  EXPECT_TRUE(eventually_shows({kXDown, kYNoKey}, 5s, &picture_));
}

TEST_F(NumLock, KeypadArrowReleasedAfterNumLockWentOnLetsGo) {
  ASSERT_NO_FATAL_FAILURE(xdotool({"keydown", "KP_Up"}));
  ASSERT_TRUE(eventually_shows({kXUp, kYNoKey}, 5s, &picture_)) << "keypad 8 did not move the chomper";
  ASSERT_NO_FATAL_FAILURE(switch_num_lock_on());
  ASSERT_NO_FATAL_FAILURE(xdotool({"keyup", "KP_Up", "keydown", "Down"}));
  EXPECT_TRUE(eventually_shows({kXDown, kYNoKey}, 5s, &picture_))
      << "Up is still held after keypad 8 was released" << blocks_as_text(picture_, {kXDown, kYNoKey});
}

}  // namespace
}  // namespace e2e
