// SPDX-License-Identifier: MIT
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "wait.h"

// Starts child programs with fork and execve, polls them with waitpid, and makes temporary files
// and directories that go away with their owner. The ChildProcess constructor resolves the program
// and builds the argument and environment arrays before the fork, so the child has just its
// descriptors to arrange before it executes. wait_for_exit stores the wait status, and stop, the
// destructor and run_command rely on that stored value, so a child is reaped once and stop sends
// no signal after that.
extern char** environ;

namespace testx {
namespace {

// Without a '=' the whole string comes back, because find gives npos; "DISPLAY=:5" gives
// "DISPLAY".
std::string name_of(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

std::vector<std::string> child_environment(const SpawnOptions& options) {
  // Names about to be set are dropped from the inherited environment as well, or the child would
  // get two entries for one name. With DISPLAY=:0 inherited and DISPLAY=:5 in set_env, just :5 is
  // left. A name in both lists ends up set.
  std::vector<std::string> removed = options.unset_env;
  for (const auto& entry : options.set_env) removed.push_back(name_of(entry));
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = name_of(*entry);
    bool drop = false;
    for (const auto& gone : removed) drop = drop || gone == name;
    if (!drop) result.emplace_back(*entry);
  }
  result.insert(result.end(), options.set_env.begin(), options.set_env.end());
  return result;
}

// The pointers lead into the given strings, so that vector must outlive the result and stay
// unchanged. The closing null is the end mark execve needs.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Between fork and exec only async-signal-safe calls: everything the child
// needs was prepared by the parent.
[[noreturn]] void become(const char* path, char* const* argv, char* const* envp,
                         const SpawnOptions& options, pid_t parent) {
  // Asked for before the parent check: a parent that died earlier triggers no signal, but then
  // getppid no longer matches and the child quits by itself.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  // Moved out of the way first: the parent may have had 0..2 closed, so
  // the descriptor could be one of them.
  const int passed = options.pass_fd >= 0 ? fcntl(options.pass_fd, F_DUPFD, 10) : -1;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0) _exit(127);
  // open returns the lowest free number, so in < out < err and no dup2 here overwrites a source
  // still to be copied. With 1 and 2 closed, for example, in is 1 and out is 2, and 1 is reused
  // after it was copied to 0.
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // Comes last because one of the files above may have been opened as 3. The copy has no
  // close-on-exec flag, so it survives execve even if the original had one.
  if (passed >= 0) dup2(passed, 3);
  // Also closes the spare copy at 10 or above; otherwise a pipe's reader would see no end of file
  // when the program closes its fd 3.
  close_range(passed >= 0 ? 4 : 3, UINT_MAX, 0);
  execve(path, argv, envp);
  // Reached when execve failed. _exit skips the exit handlers and stdio buffers inherited from the
  // parent.
  _exit(127);
}

}  // namespace

std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH element means the current directory: "/a::/b" tries /a, then ".", then /b.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) throw std::invalid_argument("ChildProcess: empty command");
  const std::string path = find_program(argv[0]);
  if (path.empty()) throw std::runtime_error(argv[0] + " not found in PATH");
  std::vector<std::string> args = argv;
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> c_args = c_strings(args);
  std::vector<char*> c_env = c_strings(env);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid_ == 0) become(path.c_str(), c_args.data(), c_env.data(), options, parent);
}

ChildProcess::~ChildProcess() { stop(); }

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout,
                                               std::chrono::microseconds step) {
  // A stored status is final; the pid may belong to another process once it has been reaped.
  if (status_ || pid_ <= 0) return status_;
  wait_until(
      [this] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs, which leaves status_ empty and the
        // polling going.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) status_ = status;
        if (done < 0 && errno != EINTR) status_ = -1;  // not ours any more
        return status_.has_value();
      },
      timeout, step);
  return status_;
}

// Can be called again after the child has ended: it then returns the stored status. -1 means that
// no status was obtained.
int ChildProcess::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return -1;
  if (!has_exited()) {
    kill(pid_, SIGTERM);
    if (!wait_for_exit(grace)) {
      kill(pid_, SIGKILL);
      wait_for_exit(std::chrono::seconds(10));
    }
  }
  return status_.value_or(-1);
}

int run_command(const std::vector<std::string>& argv, const SpawnOptions& options,
                std::chrono::seconds limit) {
  std::vector<std::string> guarded = {"timeout", "-k", "2", std::to_string(limit.count())};
  guarded.insert(guarded.end(), argv.begin(), argv.end());
  ChildProcess command(guarded, options);
  // Leaves timeout room to act first: with a limit of 10 it sends SIGTERM at 10 s and SIGKILL at
  // 12 s, and this wait gives up at 15 s.
  const auto status = command.wait_for_exit(limit + std::chrono::seconds(5));
  if (!status) return 124;
  if (WIFEXITED(*status)) return WEXITSTATUS(*status);
  // Follows the shell's convention: death by signal 9 gives 137.
  return WIFSIGNALED(*status) ? 128 + WTERMSIG(*status) : 125;
}

std::string describe_wait_status(int status) {
  if (status == -1) return "no status (not reaped)";
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

bool exited_with(int status, int code) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

TempFile::TempFile(const std::string& stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  // mkstemp replaces the X's inside pattern itself, so path_ is taken from it afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed: " + std::string(std::strerror(errno)));
  close(fd);
  path_ = pattern;
}

TempFile::~TempFile() { unlink(path_.c_str()); }

std::string TempFile::contents() const {
  std::ifstream in(path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDirectory::TempDirectory(const std::string& stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testx
