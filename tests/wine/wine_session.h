// SPDX-License-Identifier: MIT
// tvdemo.exe, the Windows build of the game, under Wine: one private X
// server with openbox and one private Wine prefix for the whole test
// program (making a prefix is slow), and a fresh game for each test, found
// and driven from outside as on a desktop.
#ifndef TVHOST_TESTS_WINE_WINE_SESSION_H
#define TVHOST_TESTS_WINE_WINE_SESSION_H

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "chomper.h"
#include "process.h"
#include "xserver.h"
#include "xwindow.h"

namespace wine {

using namespace std::chrono_literals;

// Finds Wine (a skip when it is missing, a failure with CI=true), starts
// the X server, makes the prefix; at the end stops every Wine process of
// the prefix and prints the start times seen.
class WineEnvironment : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// The environment for running a Windows program: the private prefix, no
// Wine debug output (so stderr is the program's own), no offers to install
// Wine's Mono or Gecko; with the display when given.
testx::SpawnOptions wine_options(const std::string& display_env);
std::vector<std::string> wine_command(const std::string& exe);
const std::string& wine_program();
const std::string& wineserver_program();
// Ends every Wine process of the private prefix (wineserver -k).
void end_wine_processes();

class WineTvdemo : public testing::Test {
 protected:
  void SetUp() override;  // skips when the environment did
  ~WineTvdemo() override;

  // Starts tvdemo.exe (with extra_env added to its environment) and waits
  // until its window is managed and shows a black picture of the client
  // area's size (600 x 480 at 96 DPI); fails the test (fatally) otherwise.
  void launch(const std::vector<std::string>& extra_env = {}, testx::Size client = {600, 480});
  // Sends a close request; the wait status (-1: still running at the end).
  int close_and_wait();

  Display* x() const;
  std::string display_env() const;  // "DISPLAY=:N" of the private X server
  Window window() const { return window_; }
  pid_t pid() const { return game_->pid(); }
  std::string game_stderr() const { return game_stderr_->contents(); }
  bool eventually_shows(e2e::Place place, std::chrono::milliseconds timeout, testx::Picture* last);
  void focus();
  void xdotool(const std::vector<std::string>& commands);

 private:
  std::unique_ptr<testx::TempFile> game_stderr_;
  std::unique_ptr<testx::ChildProcess> game_;
  Window window_ = 0;
};

}  // namespace wine

#endif
