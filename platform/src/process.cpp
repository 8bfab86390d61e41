/*
 * Starts programs by absolute path, reads this process's own command line and kills processes by
 * executable name, using fork, exec and /proc. Both launchers share one scheme: a close-on-exec
 * pipe is opened before the fork, a successful exec closes the child's write end, and a failed one
 * sends errno through it. The parent must close its own write end before it reads, or it would
 * never see end of file. The argument vector is built before the fork so that the child need not
 * allocate.
 */
#include <korvan/platform/process.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvan::platform {

namespace {

// The pointers borrow the strings' buffers, so `program` and `args` must stay alive and unchanged
// while the vector is in use. execv finds the end of the list by the closing null.
std::vector<char *> argv_of(const std::string &program, const std::vector<std::string> &args) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

/** In a forked child: points fds 0-2 at /dev/null. Only async-signal-safe calls. */
void null_stdio() noexcept {
  const int fd = ::open("/dev/null", O_RDWR);
  if (fd < 0) return;
  ::dup2(fd, 0);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  // If one of fds 0-2 was closed beforehand, open may have returned that very number, and closing
  // it here would undo the redirection.
  if (fd > 2) ::close(fd);
}

/** In a forked child: execs, and on failure writes errno to `report` and exits. */
[[noreturn]] void exec_or_report(const std::vector<char *> &argv, int report) noexcept {
  ::execv(argv[0], argv.data());
  const int err = errno;
  (void)!::write(report, &err, sizeof err);
  ::_exit(127);
}

/** Reads the child's exec report: 0 when the pipe closed empty (exec worked). */
int read_report(int fd) {
  int err = 0;
  ssize_t n;
  do {
    n = ::read(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// execv does not search PATH, so a bare name would be looked up in the current directory. It is
// refused here, before any fork.
os_status check_absolute(const std::string &program) {
  if (program.empty() || program.front() != '/') return errno_error(ENOENT);
  return os_ok();
}

} // namespace

// Blocks until the program ends. The result is its exit code, or 128 plus the signal number when a
// signal ended it: SIGKILL (9) gives 137.
os_result<int> run_and_wait(const std::string &program, const std::vector<std::string> &args) {
  if (auto abs = check_absolute(program); !abs) return abs.error();
  const auto argv = argv_of(program, args);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno_error(errno);
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Saved first because the two closes may overwrite errno.
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return errno_error(err);
  }
  if (pid == 0) {
    ::close(report[0]);
    null_stdio();
    exec_or_report(argv, report[1]);
  }
  ::close(report[1]);
  const int exec_error = read_report(report[0]);
  ::close(report[0]);
  int status = 0;
  // The child is reaped even when exec failed, so it leaves no zombie; the exec error is returned
  // only after this.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno_error(errno);
  }
  if (exec_error != 0) return errno_error(exec_error);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

os_status start_detached(const std::string &program, const std::vector<std::string> &args, detached_options options) {
  if (auto abs = check_absolute(program); !abs) return abs;
  const auto argv = argv_of(program, args);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno_error(errno);
  // Two forks: the middle process ends at once, so the program is adopted by
  // init and never waits as a zombie of ours.
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return errno_error(err);
  }
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    // The child of a session leader is not a leader itself, so the program cannot pick up a
    // controlling terminal by opening one.
    const pid_t pid = ::fork();
    if (pid < 0) {
      const int err = errno;
      (void)!::write(report[1], &err, sizeof err);
      ::_exit(1);
    }
    // The parent's read goes on past this exit, because the grandchild still holds a write end
    // until its exec succeeds or it exits.
    if (pid > 0) ::_exit(0);
    // A signal set to be ignored stays ignored across exec, hence the reset of SIGPIPE after this
    // line.
    if (!options.inherit_stdio) null_stdio();
    ::signal(SIGPIPE, SIG_DFL);
    exec_or_report(argv, report[1]);
  }
  ::close(report[1]);
  const int exec_error = read_report(report[0]);
  ::close(report[0]);
  int status = 0;
  // The middle process's exit status is not used: a failed second fork has already been reported
  // through the pipe.
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (exec_error != 0) return errno_error(exec_error);
  return os_ok();
}

std::vector<std::string> current_arguments() {
  std::vector<std::string> out;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  std::string all;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Each argument ends with a NUL.
  std::size_t start = 0;
  // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b". The last NUL adds no entry, since
  // `start` then equals the size.
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    out.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Matches the file name of /proc/<pid>/exe exactly, case included, so a script is found under its
// interpreter's name. The count is of signals sent; finding no match returns 0, not an error.
os_result<int> stop_by_image_name(std::string_view image) {
  DIR *proc = ::opendir("/proc");
  if (proc == nullptr) return errno_error(errno);
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  int ended = 0;
  while (const dirent *entry = ::readdir(proc)) {
    char *end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Lets through only entries that are a number to the last character: "12ab" stops at 'a' and
    // is skipped.
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
    char target[4096];
    // readlink adds no terminator, so the view below takes its length from `n`. A process that has
    // ended by now fails here and is skipped.
    const ssize_t n = ::readlink((base + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string_view path(target, static_cast<std::size_t>(n));
    // A file replaced or removed while it runs reads "<path> (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    const auto slash = path.find_last_of('/');
    if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) != image) continue;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++ended;
  }
  ::closedir(proc);
  return ended;
}

} // namespace korvan::platform
