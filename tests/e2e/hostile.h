// SPDX-License-Identifier: MIT
// What the hostile-environment tests share: the time bound, the lines a
// failed start prints, and how they are compared.
#ifndef TVHOST_TESTS_E2E_HOSTILE_H
#define TVHOST_TESTS_E2E_HOSTILE_H

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_listener.h"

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

// A fake X server at a free display number, on the abstract socket Xlib
// tries first (no file of ours in /tmp/.X11-unix); display gets ":N".
std::unique_ptr<testx::FakeListener> fake_x_server(std::function<void(testx::FakeListener&, int)> serve,
                                                   std::string& display);

// The sanitizers' runtimes need descriptors of their own, and come first
// among the libraries: no preloaded one may stand before them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace e2e

#endif
