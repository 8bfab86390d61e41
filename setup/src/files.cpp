/*
 * Carries out the file work of an install and an uninstall through POSIX calls, handing failures
 * back as errno-based error values. To write a file, one of the create calls yields a descriptor,
 * write fills it, and finish or abandon closes it, after which the descriptor must not be used
 * again. The install then renames the finished file over its target. A folder's lock lives as long
 * as the move-only object that owns its descriptor.
 */
#include "files.hpp"

#include <korvan/platform/files.hpp>
#include <korvan/platform/known_folders.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvan::setup {

using platform::errno_error;
using platform::os_ok;
using platform::os_result;
using platform::os_status;

folder_lock::folder_lock(folder_lock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

folder_lock &folder_lock::operator=(folder_lock &&other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

folder_lock::~folder_lock() {
  if (m_fd >= 0) ::close(m_fd); // closing drops the lock
}

os_result<folder_lock> file_system::lock_folder(const std::string &folder, bool wait) {
  // flock belongs to the open file description, which a child would inherit; O_CLOEXEC keeps a
  // started program from holding on to the lock.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno_error(errno);
  int locked = 0;
  while ((locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const int err = errno;
    ::close(fd);
    return errno_error(err);
  }
  return folder_lock(fd);
}

// Works upwards by recursion: for "/a/b/c" with only "/a" there, it makes "/a/b" first, then
// "/a/b/c".
os_status file_system::make_folders(const std::string &folder) {
  if (folder.empty()) return os_ok();
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? os_ok() : os_status(errno_error(ENOTDIR));
  const auto slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto up = make_folders(folder.substr(0, slash)); !up) return up;
  }
  // EEXIST is fine: another process may have made the folder since the stat, and "/a/b/" finds the
  // "/a/b" just made by the recursion.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return errno_error(errno);
  return os_ok();
}

bool file_system::exists(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool file_system::folder_exists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

os_result<std::uint64_t> file_system::file_size(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno_error(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

os_result<std::int64_t> file_system::write_time(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno_error(errno);
  return static_cast<std::int64_t>(st.st_mtime);
}

os_result<std::string> file_system::canonical(const std::string &path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return errno_error(errno);
  return std::string(buf);
}

os_result<int> file_system::create(const std::string &path, unsigned mode) {
  // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
  // are followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno_error(errno);
  return fd;
}

os_result<int> file_system::create_new(const std::string &path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno_error(errno);
  return fd;
}

os_result<unique_file> file_system::create_unique(const std::string &folder, std::string_view prefix,
                                                  std::string_view suffix, unsigned mode) {
  std::string path = platform::join_path(folder, std::string(prefix) + "XXXXXX" + std::string(suffix));
  // mkostemps fills in the X's within path itself and needs the suffix length to find them: 4 for
  // ".tmp".
  const int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return errno_error(errno);
  // The mask strips the group and other bits, so 0755 becomes 0700.
  if (::fchmod(fd, mode & 0700) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return errno_error(err);
  }
  return unique_file{fd, std::move(path)};
}

os_status file_system::write(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    // A write may take fewer bytes than offered: 40000 of 65536 leaves 25536 for the next turn.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return os_ok();
}

os_status file_system::finish(int fd) {
  os_status done = os_ok();
  // EINVAL means the descriptor cannot be synced, which is no failure here. The close runs
  // regardless, and its error counts only when the flush succeeded.
  if (::fsync(fd) != 0 && errno != EINVAL) done = errno_error(errno);
  if (::close(fd) != 0 && done) done = errno_error(errno);
  return done;
}

void file_system::abandon(int fd) { ::close(fd); }

os_status file_system::rename(const std::string &from, const std::string &to) {
  // Replaces the target in one step only within one file system; across two it fails with EXDEV.
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_error(errno);
  return os_ok();
}

os_status file_system::remove_file(const std::string &path) {
  if (::unlink(path.c_str()) != 0) return errno_error(errno);
  return os_ok();
}

os_status file_system::remove_empty_folder(const std::string &path) {
  // rmdir fails on a folder that still holds anything, so files the setup did not put there are
  // kept.
  if (::rmdir(path.c_str()) != 0) return errno_error(errno);
  return os_ok();
}

os_result<std::string> file_system::read_all(const std::string &path) { return platform::read_file(path); }

os_result<std::vector<std::string>> file_system::folder_entries(const std::string &folder) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return errno_error(errno);
  std::vector<std::string> names;
  while (const dirent *e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

file_system &real_files() {
  static file_system files;
  return files;
}

} // namespace korvan::setup
