// SPDX-License-Identifier: MIT
// What the hostile-environment tests share: the time bound, the lines a
// failed start prints, and how they are compared.
#ifndef TVHOST_TESTS_E2E_HOSTILE_H
#define TVHOST_TESTS_E2E_HOSTILE_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

constexpr auto kBound = 2s;  // every start and every end
inline const char kDrawingLine[] = "Drawing operation was attempted when there was no current window.";
inline const char kFindDisplay[] = ". Run it in a desktop session, or under xvfb-run.";

// The exact lines; an expected line ending in "*" need only start with what
// comes before it.
::testing::AssertionResult lines_match(const std::vector<std::string>& actual, const std::vector<std::string>& expected);

// The first line when no display could be reached.
std::string no_display(const std::string& x11, const std::string& wayland);

}  // namespace e2e

#endif
