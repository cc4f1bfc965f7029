// SPDX-License-Identifier: MIT
// The window shows the picture pixel for pixel, also after it was hidden.
// Xvfb keeps no copy of a hidden window's pixels, so whatever comes back
// on screen is the library's own repaint.
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics.h"
#include "wait.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

// BGI colour number of an RGB value: red in the lowest byte.
int bgi_rgb(uint32_t r, uint32_t g, uint32_t b) { return static_cast<int>(r | g << 8 | b << 16); }

// The picture the test expects, built up next to the drawing calls.
struct Expected {
  std::vector<uint32_t> rgb = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0);

  void pixel(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) rgb[static_cast<size_t>(y) * kWidth + x] = colour;
  }
  void outline(int left, int top, int right, int bottom, uint32_t colour) {
    for (int x = left; x <= right; ++x) pixel(x, top, colour), pixel(x, bottom, colour);
    for (int y = top; y <= bottom; ++y) pixel(left, y, colour), pixel(right, y, colour);
  }
};

void draw_known_picture(Expected& expected) {
  cleardevice();
  // Every classic colour, then a ramp through all 256 levels of each channel.
  const uint32_t classic[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    putpixel(20 + 2 * colour, 320, colour);
    expected.pixel(20 + 2 * colour, 320, classic[colour]);
  }
  for (uint32_t level = 0; level < 256; ++level) {
    const uint32_t g = 255 - level, b = (level * 7) & 0xFF;
    putpixel(20 + static_cast<int>(level), 300, bgi_rgb(level, g, b));
    expected.pixel(20 + static_cast<int>(level), 300, level << 16 | g << 8 | b);
  }
  // The four corners: nothing shifted or cut off.
  putpixel(0, 0, WHITE);
  putpixel(kWidth - 1, 0, LIGHTCYAN);
  putpixel(0, kHeight - 1, LIGHTMAGENTA);
  putpixel(kWidth - 1, kHeight - 1, BROWN);
  expected.pixel(0, 0, 0xFFFFFF);
  expected.pixel(kWidth - 1, 0, 0x00FFFF);
  expected.pixel(0, kHeight - 1, 0xFF00FF);
  expected.pixel(kWidth - 1, kHeight - 1, 0x808000);

  setcolor(LIGHTRED);
  rectangle(10, 10, 200, 100);
  expected.outline(10, 10, 200, 100, 0xFF0000);
  setcolor(GREEN);
  rectangle(650, 520, 590, 470);  // corners swapped, mostly off the picture
  expected.outline(590, 470, 650, 520, 0x008000);
  setcolor(bgi_rgb(0x12, 0x34, 0x56));
  rectangle(300, 200, 300, 260);
  expected.outline(300, 200, 300, 260, 0x123456);
  setcolor(YELLOW);
  circle(400, 100, 0);
  expected.pixel(400, 100, 0xFFFF00);
  circle(420, 100, 1);
  const int ring[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};  // radius 1: the centre stays clear
  for (const auto& offset : ring) expected.pixel(420 + offset[0], 100 + offset[1], 0xFFFF00);
  setcolor(WHITE);
}

void draw_while_hidden(Expected& expected) {
  setcolor(LIGHTBLUE);
  rectangle(100, 380, 500, 460);
  expected.outline(100, 380, 500, 460, 0x0000FF);
  putpixel(450, 50, bgi_rgb(1, 2, 3));
  expected.pixel(450, 50, 0x010203);
  setcolor(WHITE);
}

// How far a grab is from the expected picture, for the failure message.
std::string differences(const testx::Picture& grabbed, const Expected& expected) {
  if (grabbed.width != kWidth || grabbed.height != kHeight)
    return "grabbed " + std::to_string(grabbed.width) + "x" + std::to_string(grabbed.height);
  std::ostringstream out;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t want = expected.rgb[static_cast<size_t>(y) * kWidth + x];
      if (grabbed.at(x, y) == want) continue;
      if (++wrong <= 5)
        out << std::hex << " (" << std::dec << x << "," << y << ") is " << std::hex << grabbed.at(x, y)
            << " not " << want << ";";
    }
  }
  return wrong ? std::to_string(wrong) + " pixels differ:" + out.str() : "";
}

// Empty once the window shows exactly the expected picture, else what was
// wrong with the last grab.
std::string wait_for_picture(const Expected& expected) {
  std::string wrong = "no grab";
  testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(window_under_test().x, window_under_test().client);
        wrong = grabbed ? differences(*grabbed, expected) : "no grab";
        return wrong.empty();
      },
      std::chrono::seconds(5), std::chrono::milliseconds(50));
  return wrong;
}

enum class Hiding { unmap, iconify, cover };

// How the sketch goes on while its window is hidden and shown again.
enum class Sketch {
  resting,          // draws, then makes no call at all
  paced_still,      // draws, then only waits: for (;;) framewait(1);
  paced_redrawing,  // draws a pixel over and back each frame, then waits
  unmarked,         // sets the same pixel again and again, marking nothing
};

struct RepaintCase {
  Sketch sketch;
  Hiding hiding;
};

std::string name_of(const RepaintCase& c) {
  static const char* const sketches[] = {"Resting", "PacedStill", "PacedRedrawing", "Unmarked"};
  static const char* const hidings[] = {"Unmapped", "Iconified", "Covered"};
  return std::string(sketches[static_cast<int>(c.sketch)]) + hidings[static_cast<int>(c.hiding)];
}

void PrintTo(const RepaintCase& c, std::ostream* out) { *out << name_of(c); }

// The sketch's thread while the window is hidden and shown: the test's
// thread drew the picture, and hands the drawing calls over to it until it
// is stopped. What it draws while hidden, it draws when asked.
class SketchThread {
 public:
  SketchThread(Sketch sketch, Expected& expected) : sketch_(sketch), expected_(expected) {
    if (sketch_ != Sketch::resting) thread_ = std::thread([this] { run(); });
  }
  ~SketchThread() { stop(); }

  void draw_while_hidden() {
    if (sketch_ == Sketch::resting) {
      windowtest::draw_while_hidden(expected_);
      return;
    }
    draw_now_.store(true);
    testx::wait_until([&] { return drawn_.load(); }, std::chrono::seconds(10));
  }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    while (!stop_.load()) {
      if (draw_now_.exchange(false)) {
        windowtest::draw_while_hidden(expected_);
        drawn_.store(true);
      }
      switch (sketch_) {
        case Sketch::paced_still: framewait(1); break;
        case Sketch::paced_redrawing:
          putpixel(kWidth / 2, 1, YELLOW);
          putpixel(kWidth / 2, 1, BLACK);
          framewait(1);
          break;
        case Sketch::unmarked:
          putpixel(kWidth / 2, 1, BLACK);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          break;
        case Sketch::resting: break;
      }
    }
  }

  const Sketch sketch_;
  Expected& expected_;
  std::atomic<bool> stop_{false}, draw_now_{false}, drawn_{false};
  std::thread thread_;
};

class Repaint : public testing::TestWithParam<RepaintCase> {
 protected:
  Display* x() const { return window_under_test().x; }
  Window client() const { return window_under_test().client; }

  void hide() {
    switch (GetParam().hiding) {
      case Hiding::unmap:
        testx::unmap(x(), client());
        ASSERT_TRUE(testx::wait_until([&] { return !testx::is_viewable(x(), client()); }, std::chrono::seconds(5)))
            << "the window did not go";
        break;
      case Hiding::iconify:
        testx::iconify(x(), client());
        ASSERT_TRUE(testx::wait_until(
            [&] {
              return testx::wm_state(x(), client()) == testx::WmState::iconic && !testx::is_viewable(x(), client());
            },
            std::chrono::seconds(5)))
            << "the window did not iconify";
        break;
      case Hiding::cover: {
        cover_ = testx::map_cover(x(), testx::origin_in_root(x(), client()), {kWidth, kHeight}, 0xFF00FF);
        const auto covered = testx::grab(x(), cover_);
        ASSERT_TRUE(covered.has_value());
        ASSERT_EQ(covered->rgb.front(), 0xFF00FFu) << "the cover did not paint";
        break;
      }
    }
  }

  void show() {
    switch (GetParam().hiding) {
      case Hiding::unmap:
        testx::map(x(), client());
        ASSERT_TRUE(testx::wait_until([&] { return testx::is_viewable(x(), client()); }, std::chrono::seconds(5)))
            << "the window did not come back";
        break;
      case Hiding::iconify:
        testx::activate(x(), client());
        ASSERT_TRUE(testx::wait_until(
            [&] {
              return testx::wm_state(x(), client()) == testx::WmState::normal && testx::is_viewable(x(), client());
            },
            std::chrono::seconds(5)))
            << "the window did not come back";
        break;
      case Hiding::cover:
        testx::destroy_window(x(), cover_);
        cover_ = 0;
        break;
    }
  }

  void TearDown() override {
    if (cover_) testx::destroy_window(x(), cover_);
  }

  Window cover_ = 0;
};

TEST_P(Repaint, WindowShowsThePictureExactlyBeforeAndAfterHiding) {
  Expected expected;
  draw_known_picture(expected);
  ASSERT_EQ(wait_for_picture(expected), "") << "before hiding";

  SketchThread sketch(GetParam().sketch, expected);
  ASSERT_NO_FATAL_FAILURE(hide());
  sketch.draw_while_hidden();
  // Long enough for any late copy of the drawing to land while hidden, so
  // only a repaint on showing can bring it on screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(wait_for_picture(expected), "") << "after showing again";
  // Once more, now that the sketch has settled into its way of going on.
  ASSERT_NO_FATAL_FAILURE(hide());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(wait_for_picture(expected), "") << "after showing the second time";
}

std::vector<RepaintCase> all_cases() {
  std::vector<RepaintCase> cases;
  for (Sketch sketch : {Sketch::resting, Sketch::paced_still, Sketch::paced_redrawing, Sketch::unmarked})
    for (Hiding hiding : {Hiding::unmap, Hiding::iconify, Hiding::cover}) cases.push_back({sketch, hiding});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sketches, Repaint, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<RepaintCase>& info) { return name_of(info.param); });

}  // namespace
}  // namespace windowtest
