// SPDX-License-Identifier: MIT
#include "tvdemo_fixture.h"

#include <sstream>

#include "wait.h"

namespace e2e {

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. launch() and without_display() both unset these names; launch() then supplies its own
// server's display.
const std::vector<std::string>& foreign_display_variables() {
  static const std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  return names;
}

// The directory must outlive the program started with these options, because only its path goes
// into them.
testx::SpawnOptions without_display(const testx::TempDirectory& runtime_dir) {
  testx::SpawnOptions options;
  options.unset_env = foreign_display_variables();
  // Nor the user's session bus: SDL connects to it, and without an address
  // libdbus tries to start one through the X display (and, failing, leaks).
  options.set_env = {"XDG_RUNTIME_DIR=" + runtime_dir.path(),
                     "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime_dir.path() + "/no-bus"};
  return options;
}

// Releasing leaves x_ null, so the connection is not closed with the fixture and the destructor
// skips its close request. x() returns null from then on.
void TvdemoSession::abandon_display() {
  // Never destroyed, so the connection stays reachable for LeakSanitizer.
  static auto* abandoned = new std::vector<Display*>;
  abandoned->push_back(x_.release());
}

// A final newline adds no empty line, while blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Asks for a normal close only if a window was found, the connection is still held and the program
// still runs. This body runs before the members are destroyed, so the server is still there to
// carry the request.
TvdemoSession::~TvdemoSession() {
  if (demo_ && window_ && x_ && !demo_->has_exited()) close_and_wait();
  demo_.reset();  // stops it if the close request did not
}

void TvdemoSession::launch(const std::vector<std::string>& args) {
  // A test may launch repeatedly; the old program has to end before its stderr file is replaced
  // below.
  if (demo_) {
    demo_->stop();
    demo_.reset();
  }
  std::vector<std::string> argv = {TVDEMO_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  testx::SpawnOptions options;
  options.unset_env = foreign_display_variables();
  options.set_env = {server_.display_env()};
  demo_stderr_ = std::make_unique<testx::TempFile>("tvdemo-stderr");
  options.stderr_path = demo_stderr_->path();
  window_ = 0;
  demo_ = std::make_unique<testx::ChildProcess>(argv, options);

  window_ = testx::wait_for_client(x(), demo_->pid(), 15000);
  // The message is evaluated only on failure, and the exit status is read only once has_exited()
  // is true, so the zero wait has a result to return.
  ASSERT_NE(window_, 0u) << "no window from tvdemo; it "
                         << (demo_->has_exited() ? "ended with " + testx::describe_wait_status(
                                                                       *demo_->wait_for_exit(0ms))
                                                 : std::string("still runs"))
                         << "; stderr:\n"
                         << demo_stderr_->contents();
  const bool managed = testx::wait_until_managed(x(), window_, 10s);
  ASSERT_TRUE(managed) << "openbox did not take on tvdemo's window";
}

// On a timeout the program is left running; the next launch() or the destructor stops it.
int TvdemoSession::close_and_wait() {
  testx::send_close_request(x(), window_);
  return demo_->wait_for_exit(10s).value_or(-1);
}

bool TvdemoSession::eventually_shows(Place place, std::chrono::milliseconds timeout,
                                     testx::Picture* last) {
  return wait_for_chomper(x(), window_, place, timeout, last);
}

// The wait is used in reverse: its condition is the unwanted sighting, so running out the full
// duration is the good result. A failed grab leaves seen false and polling goes on.
bool TvdemoSession::stays_free(Place place, std::chrono::milliseconds duration) {
  bool seen = false;
  testx::wait_until(
      [&] {
        const auto picture = testx::grab(x(), window_);
        seen = picture && !free_of_chomper(*picture, place);
        return seen;
      },
      duration);
  return !seen;
}

void TvdemoSession::focus() {
  ASSERT_TRUE(testx::give_focus(x(), window_, 5s)) << "tvdemo's window did not get the focus";
}

void TvdemoSession::xdotool(const std::vector<std::string>& commands) {
  ASSERT_EQ(testx::run_xdotool(server_.display_env(), commands), 0) << "xdotool failed";
}

}  // namespace e2e
