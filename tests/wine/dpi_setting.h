// SPDX-License-Identifier: MIT
// Wine's system DPI, where its configuration program keeps it (96 is 100 %).
#ifndef TVHOST_TESTS_WINE_DPI_SETTING_H
#define TVHOST_TESTS_WINE_DPI_SETTING_H

#include <string>

namespace wine {

// Run on the display: the first Wine program of a session starts Wine's
// desktop process, which without a display leaves later programs unable
// to make windows. A failure fails the test (fatally).
void set_wine_dpi(const std::string& display_env, int dpi);

}  // namespace wine

#endif
