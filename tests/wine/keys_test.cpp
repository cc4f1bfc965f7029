// SPDX-License-Identifier: MIT
// Arrow keys typed through XTest reach tvdemo.exe through Wine and move the
// chomper. Old sprite pictures stay on screen, so each key gets a fresh
// game and its place is checked empty before the key goes down.
#include "wine_session.h"

namespace wine {
namespace {

struct KeyCase {
  const char* key;  // X keysym name, also the case's name
  e2e::Place expected;
};

void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.key; }

class WineArrowKeys : public WineTvdemo, public testing::WithParamInterface<KeyCase> {
 protected:
  void TearDown() override {
    if (window()) xdotool({"keyup", GetParam().key});
  }
};

TEST_P(WineArrowKeys, MoveTheChomper) {
  const KeyCase& key_case = GetParam();
  ASSERT_NO_FATAL_FAILURE(launch());
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(e2e::kRest, 10s, &picture)) << "no chomper at rest";
  ASSERT_TRUE(e2e::free_of_chomper(picture, key_case.expected)) << "already drawn before the key";

  ASSERT_NO_FATAL_FAILURE(focus());
  ASSERT_NO_FATAL_FAILURE(xdotool({"keydown", key_case.key}));
  EXPECT_TRUE(eventually_shows(key_case.expected, 10s, &picture))
      << "no chomper at " << e2e::to_string(key_case.expected) << ":"
      << e2e::blocks_as_text(picture, key_case.expected);
}

// Up and Down move along x, Left and Right along y.
const KeyCase kKeyCases[] = {
    {"Up", {e2e::kXUp, e2e::kYNoKey}},
    {"Down", {e2e::kXDown, e2e::kYNoKey}},
    {"Left", {e2e::kXNoKey, e2e::kYLeft}},
    {"Right", {e2e::kXNoKey, e2e::kYRight}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WineArrowKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.key; });

}  // namespace
}  // namespace wine
