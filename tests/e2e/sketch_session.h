// SPDX-License-Identifier: MIT
// A program on a private X server with openbox, its window found and
// managed, and what its grabs show: the game's balls, the small sketches'
// circles.
#ifndef TVHOST_TESTS_E2E_SKETCH_SESSION_H
#define TVHOST_TESTS_E2E_SKETCH_SESSION_H

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "xserver.h"
#include "xwindow.h"

namespace e2e {

constexpr int kGrabs = 200;
constexpr uint32_t kYellow = 0xFFFF00;

// Closed at the end, which must end the program with status 0.
class SketchSession : public testing::Test {
 protected:
  void start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  void TearDown() override;
  // count grabs about a refresh apart: each shows the present standing then.
  std::vector<testx::Picture> grab_many(int count = kGrabs);

  testx::XServer server_{true};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  std::unique_ptr<testx::TempFile> stderr_;
  std::unique_ptr<testx::ChildProcess> program_;
  Window window_ = 0;
};

// The game's balls on a picture, by their centres in TV pixels: outlines of
// radius 4 TV pixels centred on a TV pixel, nearly all of whose pixels not
// painted over by the chomper and its erase are white. A ball between its
// erase and its redraw has none.
std::vector<testx::Point> ball_centres(const testx::Picture& picture);

// The small sketches' circle (frames_sketch.cpp): where a whole circle of
// its radius on its row, of the colour, is centred (screen x); -1 when there
// is none.
int circle_at(const testx::Picture& picture, uint32_t rgb);
// Where the window first shows that circle within 5 s; -1 when it never does.
int wait_for_circle(Display* x, Window w, uint32_t rgb);

}  // namespace e2e

#endif
