// SPDX-License-Identifier: MIT
#include "wine_session.h"

#include "dpi_setting.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "wait.h"

namespace wine {
namespace {

// The first run in a new prefix sets it up first: Wine's own programs and
// registry, which takes a minute or more on a slow machine.
constexpr std::chrono::seconds kPrefixLimit{300};
constexpr auto kWindowTimeout = 60s;

// One instance serves the whole test program: WineEnvironment fills it, and each WineTvdemo test
// reads it. The pointers server and x stay null unless ready is true, so anything that uses the
// display must come after that check.
struct Shared {
  bool ready = false;
  std::string skip_reason;
  std::string wine, wineserver;
  std::unique_ptr<testx::XServer> server;
  testx::DisplayPtr x;
  std::vector<double> start_ms;  // launch -> first black picture
};

Shared& shared() {
  static Shared state;
  return state;
}

// Only the exact value "true" counts; an unset CI or CI=1 leaves a missing Wine as a skip.
bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Debian's wine script, or straight the 64-bit loader when only wine64 is
// installed.
std::string find_first(const std::vector<std::string>& names) {
  // The order of names is the order of preference, and an empty result means none was found.
  for (const auto& name : names) {
    const std::string path = testx::find_program(name);
    if (!path.empty()) return path;
  }
  return "";
}

// The size must match exactly, and more than nine tenths of the pixels must be black: for 600 x
// 480 that is over 259200 of 288000, which leaves room for a little drawing on top.
bool mostly_black(const testx::Picture& picture, testx::Size client) {
  return picture.width == client.width && picture.height == client.height &&
         e2e::count_colour(picture, e2e::kBlack) > client.width * client.height * 9 / 10;
}

}  // namespace

testx::SpawnOptions wine_options(const std::string& display_env) {
  testx::SpawnOptions options;
  // Inherited values could send the program to the desktop's own screen or pick another Wine
  // loader or server. DISPLAY comes back only through display_env, so an empty one means running
  // with no display.
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "WINELOADER", "WINESERVER"};
  options.set_env = {"WINEPREFIX=" WINE_PREFIX, "WINEARCH=win64", "WINEDEBUG=-all",
                     "WINEDLLOVERRIDES=mscoree,mshtml="};
  if (!display_env.empty()) options.set_env.push_back(display_env);
  return options;
}

std::vector<std::string> wine_command(const std::string& exe) { return {shared().wine, exe}; }

const std::string& wine_program() { return shared().wine; }

const std::string& wineserver_program() { return shared().wineserver; }

void end_wine_processes() {
  // The path is empty when SetUp found no Wine, and TearDown still calls this after such a skip.
  // The exit status is ignored, so having nothing to stop is no failure.
  if (shared().wineserver.empty()) return;
  testx::run_command({shared().wineserver, "-k"}, wine_options(""), 30s);
}

void set_wine_dpi(const std::string& display_env, int dpi) {
  // The value goes into the registry of the prefix that all tests share, so it outlasts the
  // calling test until something sets it again. /f overwrites an old value without asking. A
  // failed assertion leaves only this function, not the caller.
  const int status = testx::run_command({wine_program(), "reg", "add", "HKCC\\Software\\Fonts", "/v", "LogPixels",
                                         "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                        wine_options(display_env), 60s);
  ASSERT_EQ(status, 0) << "wine reg could not set the DPI to " << dpi;
}

void WineEnvironment::SetUp() {
  Shared& state = shared();
  state.wine = find_first({"wine", "wine64", "/usr/lib/wine/wine64"});
  state.wineserver = find_first({"wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"});
  if (state.wine.empty() || state.wineserver.empty()) {
    state.skip_reason = "Wine is not installed (Debian packages wine and wine64)";
    // FAIL returns from SetUp here. Without CI the plain return below leaves ready false, and each
    // test then skips itself with this reason.
    if (in_ci()) FAIL() << state.skip_reason << "; CI=true needs the Windows test to run";
    std::cout << "Skipping the Windows tests: " << state.skip_reason << "\n";
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(TVDEMO_EXE)) << TVDEMO_EXE << " is missing: build it with make windows";
  end_wine_processes();  // one left by an earlier run that was cut short
  // Without a display: nothing to click away while Wine sets the prefix up.
  const int prefix = testx::run_command({state.wine, "wineboot", "--init"}, wine_options(""), kPrefixLimit);
  ASSERT_EQ(prefix, 0) << "wineboot could not make the Wine prefix " WINE_PREFIX " (exit code " << prefix
                       << (prefix == 124 ? ": out of time)" : ")");
  // wineboot can return while programs it started still run; wineserver -w blocks until the
  // prefix's server has ended, so the first game does not start amid the set-up.
  ASSERT_EQ(testx::run_command({state.wineserver, "-w"}, wine_options(""), kPrefixLimit), 0)
      << "Wine's set-up programs did not end";
  state.server = std::make_unique<testx::XServer>(true);
  state.x = testx::open_display(state.server->display());
  // Set last, so that a failed assertion above cannot leave tests running on a half-made
  // environment.
  state.ready = true;
}

void WineEnvironment::TearDown() {
  Shared& state = shared();
  // Wine's processes are clients of the X server, so they end first; then our own connection
  // closes, and only then does the server go.
  end_wine_processes();
  state.x.reset();
  state.server.reset();
  if (state.start_ms.empty()) return;
  // Sorting a copy gives the smallest, middle and largest at once. With an even count the median
  // is the upper of the two middle values: of 4 starts, the third smallest.
  std::vector<double> sorted = state.start_ms;
  std::sort(sorted.begin(), sorted.end());
  std::cout << std::fixed << std::setprecision(0)
            << "Wine figure: start, launch -> first black picture: median "
            << sorted[sorted.size() / 2] << " ms (" << sorted.front() << "-" << sorted.back() << ", "
            << sorted.size() << " starts)\n";
}

void WineTvdemo::SetUp() {
  if (!shared().ready) GTEST_SKIP() << shared().skip_reason;
}

WineTvdemo::~WineTvdemo() {
  // A polite close needs a running game with a known window; after a skip or a failed launch one
  // of these is missing, and the reset below does all the work.
  if (game_ && window_ && !game_->has_exited()) close_and_wait();
  game_.reset();  // stops it if the close request did not
}

Display* WineTvdemo::x() const { return shared().x.get(); }

std::string WineTvdemo::display_env() const { return shared().server->display_env(); }

void WineTvdemo::launch(const std::vector<std::string>& extra_env, testx::Size client) {
  testx::SpawnOptions options = wine_options(shared().server->display_env());
  options.set_env.insert(options.set_env.end(), extra_env.begin(), extra_env.end());
  game_stderr_ = std::make_unique<testx::TempFile>("tvdemo-exe-stderr");
  options.stderr_path = game_stderr_->path();
  // Cleared so that a launch that finds no window does not leave an earlier one for the destructor
  // to close.
  window_ = 0;
  const auto started = std::chrono::steady_clock::now();
  // Wine's launcher execs the loader, which runs the program in this same
  // process: the pid is the game's, and Wine reports its exit status.
  game_ = std::make_unique<testx::ChildProcess>(wine_command(TVDEMO_EXE), options);

  // Dividing the two durations gives a plain count of milliseconds, 60000. The window is looked up
  // by the game's pid, which works because of the exec described above.
  window_ = testx::wait_for_client(x(), game_->pid(), kWindowTimeout / 1ms, "Windows BGI");
  ASSERT_NE(window_, 0u) << "no window from tvdemo.exe; it "
                         << (game_->has_exited() ? "ended with " + testx::describe_wait_status(
                                                                       *game_->wait_for_exit(0ms))
                                                 : std::string("still runs"))
                         << "; stderr:\n"
                         << game_stderr();
  // Keeps the last picture grabbed, so the failure message can tell a wrong size from a
  // right-sized picture that never turned black.
  testx::Picture picture;
  const bool black = testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x(), window_);
        if (grabbed) picture = *grabbed;
        return grabbed && mostly_black(*grabbed, client);
      },
      10s, 5ms);
  ASSERT_TRUE(black) << "no black " << client.width << "x" << client.height << " picture: " << picture.width << "x"
                     << picture.height;
  // Taken before the wait for openbox, so the figure leaves out the window manager's time;
  // launches that failed above add no figure.
  shared().start_ms.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  const bool managed = testx::wait_until_managed(x(), window_, 10s);
  ASSERT_TRUE(managed) << "openbox did not take on tvdemo.exe's window";
}

int WineTvdemo::close_and_wait() {
  testx::send_close_request(x(), window_);
  // The game may outlive the 30 seconds; -1 then stands for the missing status, and game_ still
  // owns the process. Call this only after a launch that found a window.
  return game_->wait_for_exit(30s).value_or(-1);
}

bool WineTvdemo::eventually_shows(e2e::Place place, std::chrono::milliseconds timeout,
                                  testx::Picture* last) {
  return e2e::wait_for_chomper(x(), window_, place, timeout, last);
}

void WineTvdemo::focus() {
  ASSERT_TRUE(testx::give_focus(x(), window_, 10s))
      << "tvdemo.exe's window did not get the focus";
}

void WineTvdemo::xdotool(const std::vector<std::string>& commands) {
  ASSERT_EQ(testx::run_xdotool(shared().server->display_env(), commands), 0) << "xdotool failed";
}

}  // namespace wine
