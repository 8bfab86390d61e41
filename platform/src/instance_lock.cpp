/*
 * Lets one process per folder hold a claim, and lets later ones ask the holder to show itself. A
 * claim is an flock on one file plus a listening Unix socket beside it; the lock decides who holds
 * it, the socket only carries the message. A process that gets a null claim calls knock_instance,
 * which sends a line and waits for the reply given by the thread that serve starts. The lock is
 * taken before the socket is touched and released after it is gone.
 */
#include <korvan/platform/instance_lock.hpp>

#include "fs_util.hpp"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvan::platform {
namespace {

constexpr const char *lock_name = "instance.lock";
constexpr const char *socket_name = "instance.sock";
// Both sides compare the whole line, line feed included, so each text must end in one and fit the
// 64 bytes read_line accepts.
constexpr std::string_view knock_text = "show\n";
constexpr std::string_view heard_text = "heard\n";
/** How long either side waits on one read or write of the hand-over. */
constexpr int exchange_seconds = 2;

std::string in_folder(const std::string &folder, const char *name) { return folder + "/" + name; }

os_result<sockaddr_un> socket_address(const std::string &folder) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = in_folder(folder, socket_name);
  // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, a path of 107
  // passes and one of 108 is refused.
  if (path.size() >= sizeof(addr.sun_path)) return errno_error(ENAMETOOLONG);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Without these limits a silent peer would block the listener thread, and with it the join in
// stop_serving.
void set_timeouts(int fd) {
  timeval tv{exchange_seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool send_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a peer that has hung up into an error instead of a SIGPIPE that could end
    // the process.
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

/** Reads up to a line feed (bounded); answers what came, with the line feed. */
std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (line.size() < 64) {
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.push_back(c);
    if (c == '\n') break;
  }
  return line;
}

} // namespace

struct instance_lock::listener {
  std::thread thread;
};

instance_lock::instance_lock(std::string folder, int lock_fd, int listen_fd)
    : m_folder(std::move(folder)), m_lock_fd(lock_fd), m_listen_fd(listen_fd) {}

// The listener is joined before its descriptor is closed, as the number could otherwise be reused
// while accept still uses it. This must not run inside on_knock, since a thread can't join itself.
instance_lock::~instance_lock() {
  // The socket goes before the lock, so a copy that takes the lock next binds a fresh one.
  stop_serving();
  ::close(m_listen_fd);
  ::unlink(in_folder(m_folder, socket_name).c_str());
  ::close(m_lock_fd);
}

void instance_lock::stop_serving() {
  // Waking accept() ends the listener.
  ::shutdown(m_listen_fd, SHUT_RDWR);
  if (m_listener && m_listener->thread.joinable()) m_listener->thread.join();
}

// on_knock runs on the listener thread, one knock at a time, so it must do its own handing over to
// other threads. A second call to serve does nothing, even after stop_serving.
void instance_lock::serve(std::function<void()> on_knock) {
  if (m_listener) return;
  m_listener = std::make_unique<listener>();
  const int fd = m_listen_fd;
  m_listener->thread = std::thread([fd, on_knock = std::move(on_knock)] {
    for (;;) {
      const int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return; // shut down
      }
      set_timeouts(peer);
      if (read_line(peer) == knock_text) {
        // The reply goes out after the callback returns. A callback slower than the two-second
        // read limit makes the caller give up on that connection and knock again.
        on_knock();
        send_all(peer, heard_text);
      }
      ::close(peer);
    }
  });
}

// There are three outcomes: a claim, a null pointer when another holder has the lock, or an error.
os_result<std::unique_ptr<instance_lock>> claim_instance(const std::string &folder) {
  if (auto made = detail::make_folders(folder); !made) return made.error();
  // Checked before the lock is taken, so a folder path too long for a socket fails with nothing to
  // release.
  auto addr = socket_address(folder);
  if (!addr) return addr.error();
  const std::string lock_path = in_folder(folder, lock_name);
  const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return errno_error(errno);
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(lock_fd);
    if (err == EWOULDBLOCK) return std::unique_ptr<instance_lock>();
    return errno_error(err);
  }
  // The lock is ours: a socket left by a copy that died is stale.
  ::unlink(addr.value().sun_path);
  const int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) {
    const int err = errno;
    ::close(lock_fd);
    return errno_error(err);
  }
  // The mask makes bind create the socket for the owner only. It applies to the whole process, so
  // it is put back at once.
  const mode_t old_mask = ::umask(0077);
  const int bound = ::bind(listen_fd, reinterpret_cast<const sockaddr *>(&addr.value()), sizeof(sockaddr_un));
  ::umask(old_mask);
  if (bound != 0 || ::listen(listen_fd, 8) != 0) {
    const int err = errno;
    ::close(listen_fd);
    ::close(lock_fd);
    return errno_error(err);
  }
  return std::unique_ptr<instance_lock>(new instance_lock(folder, lock_fd, listen_fd));
}

// The limit is checked after each attempt, so even a limit of zero tries once. With 250 ms and
// connections refused at once, attempts start at about 0, 100, 200 and 300 ms.
os_status knock_instance(const std::string &folder, std::chrono::milliseconds limit) {
  auto addr = socket_address(folder);
  if (!addr) return addr.error();
  const auto until = std::chrono::steady_clock::now() + limit;
  os_error last = errno_error(ETIMEDOUT);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno_error(errno);
    set_timeouts(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr.value()), sizeof(sockaddr_un)) == 0) {
      // A copy still starting answers once its loop runs; a silent one is retried.
      const bool heard = send_all(fd, knock_text) && read_line(fd) == heard_text;
      // Taken before close can change it; EPROTO covers an exchange that failed with errno at 0.
      const int err = errno;
      ::close(fd);
      if (heard) return os_ok();
      last = errno_error(err != 0 ? err : EPROTO);
    } else {
      // Not bound yet (the holder is between its lock and its socket).
      last = errno_error(errno);
      ::close(fd);
    }
    if (std::chrono::steady_clock::now() >= until) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

} // namespace korvan::platform
