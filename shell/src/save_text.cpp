#include "save_text.hpp"

#include <korvan/platform/os_error.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace korvan::shell {

namespace {

bool is_separator(char c) noexcept { return c == '/' || c == '\\'; }

bool is_drive_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string_view> components(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_separator(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_separator(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string system_error_text(int err) { return platform::errno_error(err).message(); }

/** Creates or truncates `path` and writes `bytes` whole; errno on failure. */
int write_whole_file(const std::string &path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

} // namespace

std::string reading_file_name(std::string_view name) {
  std::vector<std::string_view> parts;
  if (name.size() >= 2 && is_drive_letter(name[0]) && name[1] == ':') {
    parts = components(name.substr(2));
  } else {
    parts = components(name);
    // In "\\server\share\..." the server and the share are the root.
    if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1]))
      parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(parts.size(), 2)));
  }
  std::string_view last;
  for (auto p : parts)
    if (p != ".") last = p;
  if (last.empty() || last == "..") return std::string(default_reading_name);
  return std::string(last);
}

result<std::string> save_text(const platform::environment &env, std::string_view name, std::string_view text) {
  auto home = platform::home_folder(env);
  if (!home) return fail("cannot find a home folder");

  std::string folder = platform::join_path(*home, "Downloads");
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder = *home;

  const std::string file = reading_file_name(name);
  const std::string path = platform::join_path(folder, file);
  // A NUL cannot be part of a file name; cutting the name at it would write
  // a different file than the one answered.
  if (file.find('\0') != std::string::npos) return fail("cannot write " + path + ": " + system_error_text(EINVAL));
  if (const int err = write_whole_file(path, text); err != 0)
    return fail("cannot write " + path + ": " + system_error_text(err));
  return path;
}

} // namespace korvan::shell
