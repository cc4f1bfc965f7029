// SPDX-License-Identifier: MIT
// One Wine prefix and one X server for all the tests of this program.
#include <gtest/gtest.h>

#include "wine_session.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new wine::WineEnvironment);
  return RUN_ALL_TESTS();
}
