// SPDX-License-Identifier: MIT
// A private X server with openbox, and tvdemo running on it as a user would
// start it, its window found through _NET_WM_PID.
#ifndef TVHOST_TESTS_E2E_TVDEMO_FIXTURE_H
#define TVHOST_TESTS_E2E_TVDEMO_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "chomper.h"
#include "process.h"
#include "xserver.h"
#include "xwindow.h"

namespace e2e {

using namespace std::chrono_literals;

// Variables that would send SDL elsewhere than the display under test.
const std::vector<std::string>& foreign_display_variables();

// The environment of a tvdemo that must reach no display at all: none named,
// and a runtime directory of its own, so that no session socket is found.
testx::SpawnOptions without_display(const testx::TempDirectory& runtime_dir);

// The lines of a program's output, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

class TvdemoSession : public testing::Test {
 protected:
  explicit TvdemoSession(int depth = 24) : server_(true, depth) {}
  ~TvdemoSession() override;

  // Starts tvdemo and waits until its window is managed and shown; fails
  // the test (fatally) when it is not.
  void launch(const std::vector<std::string>& args = {});
  // Sends a close request and returns the wait status (-1: still running
  // after the deadline).
  int close_and_wait();

  Display* x() const { return x_.get(); }
  Window window() const { return window_; }
  // Polls grabs until one shows the chomper at place; the last grab is
  // returned in last.
  bool eventually_shows(Place place, std::chrono::milliseconds timeout, testx::Picture* last);
  // Polls grabs for the whole time; false as soon as one shows green or
  // blue at place.
  bool stays_free(Place place, std::chrono::milliseconds duration);
  // Gives tvdemo the keyboard focus through the window manager.
  void focus();
  // Runs xdotool with the given commands (keydown Up keyup Up ...).
  void xdotool(const std::vector<std::string>& commands);

  // For a test that takes the server away: the connection is kept where
  // nothing uses it again (closing it would need the dead server).
  void abandon_display();

  testx::XServer server_;
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  std::unique_ptr<testx::TempFile> demo_stderr_;
  std::unique_ptr<testx::ChildProcess> demo_;
  Window window_ = 0;
};

// Launched before each test.
class RunningTvdemo : public TvdemoSession {
 protected:
  void SetUp() override { launch(); }
};

}  // namespace e2e

#endif
