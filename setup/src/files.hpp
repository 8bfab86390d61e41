#pragma once
// The file operations of an install and an uninstall, behind one interface
// so that tests can make any one of them fail.
#include <korvan/platform/os_error.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::setup {

/** A file made with a name of its own. */
struct unique_file {
  int fd = -1;
  std::string path;
};

/** A lock held on a folder itself, so nothing is made in it: released when
 *  this goes, and by the system when the process ends, however it ends. */
class folder_lock {
public:
  folder_lock() = default;
  explicit folder_lock(int fd) noexcept : m_fd(fd) {}
  folder_lock(folder_lock &&other) noexcept;
  folder_lock &operator=(folder_lock &&other) noexcept;
  folder_lock(const folder_lock &) = delete;
  folder_lock &operator=(const folder_lock &) = delete;
  ~folder_lock();

private:
  int m_fd = -1;
};

class file_system {
public:
  file_system() = default;
  file_system(const file_system &) = delete;
  file_system &operator=(const file_system &) = delete;
  virtual ~file_system() = default;

  /** Creates `folder` with every missing parent; an existing folder is fine. */
  virtual platform::os_status make_folders(const std::string &folder);
  /** Whether anything exists at `path` (a link counts as itself). */
  virtual bool exists(const std::string &path);
  virtual bool folder_exists(const std::string &path);
  virtual platform::os_result<std::uint64_t> file_size(const std::string &path);
  /** The last write time in seconds since 1970. */
  virtual platform::os_result<std::int64_t> write_time(const std::string &path);
  /** The absolute path with links and "." and ".." resolved. */
  virtual platform::os_result<std::string> canonical(const std::string &path);

  /** Creates or truncates `path` for writing, never through a link; answers a descriptor. */
  virtual platform::os_result<int> create(const std::string &path, unsigned mode);
  /** Creates `path` only when nothing is there, never through a link. */
  virtual platform::os_result<int> create_new(const std::string &path, unsigned mode);
  /** Creates a new file in `folder` named `prefix`, six random characters and
   *  `suffix`, with `mode` (its owner's alone), never through a link: nobody
   *  else can have made it or can open it. */
  virtual platform::os_result<unique_file> create_unique(const std::string &folder, std::string_view prefix,
                                                         std::string_view suffix, unsigned mode);
  /** Writes all of `bytes`. */
  virtual platform::os_status write(int fd, std::span<const std::uint8_t> bytes);
  /** Flushes the file to disk and closes it (closing also on failure). */
  virtual platform::os_status finish(int fd);
  /** Closes without flushing, ignoring errors. */
  virtual void abandon(int fd);
  /** Moves `from` over `to` in one step. */
  virtual platform::os_status rename(const std::string &from, const std::string &to);
  virtual platform::os_status remove_file(const std::string &path);
  /** Removes `path` when it is an empty folder. */
  virtual platform::os_status remove_empty_folder(const std::string &path);
  virtual platform::os_result<std::string> read_all(const std::string &path);
  /** Locks `folder` for one run of the setup program at a time; unless
   *  `wait`, fails with EWOULDBLOCK at once while another run holds it. */
  virtual platform::os_result<folder_lock> lock_folder(const std::string &folder, bool wait);
  /** The names in `folder` (not "." and ".."), sorted. */
  virtual platform::os_result<std::vector<std::string>> folder_entries(const std::string &folder);
};

/** The real file system. */
file_system &real_files();

} // namespace korvan::setup
