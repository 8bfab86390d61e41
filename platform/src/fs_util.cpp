/*
 * Makes folders, replaces files and reads them whole on plain POSIX calls, turning errno into an
 * os_error where a call fails. The replacing path does its work on a temporary file and touches
 * the real name only with the final rename, so an error before that leaves the old content in
 * place.
 */
#include "fs_util.hpp"

#include <korvan/platform/files.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform::detail {

namespace {

// write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the remaining
// 6.
os_status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return os_ok();
}

} // namespace

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string parent_folder(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

os_status make_folders(const std::string &folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? os_ok() : os_status(errno_error(ENOTDIR));
  const std::string parent = parent_folder(folder);
  // The recursion stops at "/" and ".", which are their own parents here.
  if (parent != folder && parent != "." && parent != "/") {
    if (auto up = make_folders(parent); !up) return up;
  }
  // Another process may create the folder between stat and mkdir, so EEXIST is no failure.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno_error(errno);
  return os_ok();
}

os_status replace_file(const std::string &path, std::string_view bytes, unsigned mode) {
  // The process id keeps two processes from writing into the same temporary file.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return errno_error(errno);
  os_status written = write_all(fd, bytes);
  // The data is flushed before the rename, or a crash could leave the new name on missing content.
  if (written && ::fsync(fd) != 0) written = errno_error(errno);
  if (::close(fd) != 0 && written) written = errno_error(errno);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = errno_error(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // The rename itself must reach the disk for the new file to survive a crash.
  const int dir = ::open(parent_folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Flushing the folder is best effort: the new file is already in place, so a failure here still
  // answers success.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return os_ok();
}

} // namespace korvan::platform::detail

namespace korvan::platform {

os_result<std::string> read_file(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno_error(errno);
  std::string out;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      return errno_error(err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

} // namespace korvan::platform
