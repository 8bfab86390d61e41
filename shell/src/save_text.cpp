#include "save_text.hpp"

#include <korvan/platform/os_error.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace korvan::shell {

namespace {

/** How many numbered names are tried before the folder counts as full of them. */
constexpr int max_numbered_names = 1000;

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

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

/** The text of a small file; none when it cannot be read. */
std::optional<std::string> read_small_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_folder(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/** Writes `bytes` whole to `fd` and closes it; errno on failure. */
int write_and_close(int fd, std::string_view bytes) {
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

std::string without_control_characters(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool c1 = c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      out += control_replacement;
      if (c1) ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}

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
  if (last == "..") return std::string(default_reading_name);
  // A name that starts with a dot would be hidden (".bashrc", ".profile").
  last.remove_prefix(std::min(last.find_first_not_of('.'), last.size()));
  if (last.empty()) return std::string(default_reading_name);
  return without_control_characters(last);
}

std::string numbered_name(std::string_view file, int n) {
  if (n <= 1) return std::string(file);
  const auto dot = file.rfind('.');
  const auto stem_end = dot == std::string_view::npos || dot == 0 ? file.size() : dot;
  std::string out(file.substr(0, stem_end));
  out += " (" + std::to_string(n) + ")";
  out += file.substr(stem_end);
  return out;
}

std::optional<std::string> download_dir_from_user_dirs(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR=\"";
  std::size_t pos = 0;
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.substr(0, key.size()) != key) continue;
    line.remove_prefix(key.size());
    // The value up to the closing quote, with backslash escapes taken literally.
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    constexpr std::string_view home_ref = "$HOME";
    if (value.compare(0, home_ref.size(), home_ref) == 0 &&
        (value.size() == home_ref.size() || value[home_ref.size()] == '/'))
      found = std::string(home) + value.substr(home_ref.size());
    else if (!value.empty() && value.front() == '/')
      found = value;
  }
  return found;
}

std::optional<std::string> download_folder(const platform::environment &env) {
  auto home = platform::home_folder(env);
  if (!home) return std::nullopt;
  const std::string own = without_trailing_slashes(*home);
  std::optional<std::string> named;
  if (auto config = platform::xdg_config_folder(env))
    if (auto text = read_small_file(platform::join_path(*config, "user-dirs.dirs")))
      named = download_dir_from_user_dirs(*text, own);
  if (!named) {
    auto v = env("XDG_DOWNLOAD_DIR");
    if (v && !v->empty() && v->front() == '/' && platform::valid_utf8(*v)) named = *v;
  }
  // The home folder itself is how user-dirs.dirs turns the folder off; never write there.
  if (named && without_trailing_slashes(*named) != own && without_trailing_slashes(*named) != "/")
    return without_trailing_slashes(*named);
  return platform::join_path(own, "Downloads");
}

std::optional<std::string> reading_folder(const platform::environment &env) {
  auto downloads = download_folder(env);
  if (!downloads) return std::nullopt;
  if (is_folder(*downloads)) return downloads;
  return without_trailing_slashes(*platform::home_folder(env));
}

result<std::string> save_text(const platform::environment &env, std::string_view name, std::string_view text) {
  auto folder = reading_folder(env);
  if (!folder) return fail("cannot find a home folder");

  const std::string file = reading_file_name(name);
  // A NUL cannot be part of a file name; cutting the name at it would write
  // a different file than the one answered.
  if (file.find('\0') != std::string::npos)
    return fail("cannot write " + platform::join_path(*folder, file) + ": " + system_error_text(EINVAL));

  const int dir = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("cannot write " + *folder + ": " + system_error_text(errno));
  std::string path;
  int err = EEXIST;
  for (int n = 1; n <= max_numbered_names && err == EEXIST; ++n) {
    const std::string candidate = numbered_name(file, n);
    path = platform::join_path(*folder, candidate);
    // Exclusive and without following a link: an existing file, a link or a
    // dangling link of that name all answer EEXIST, and the next name is tried.
    const int fd = ::openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      err = errno;
      continue;
    }
    err = write_and_close(fd, text);
    // The file is ours: a failed write leaves no part of a reading behind.
    if (err != 0) ::unlinkat(dir, candidate.c_str(), 0);
  }
  ::close(dir);
  if (err != 0) return fail("cannot write " + path + ": " + system_error_text(err));
  return path;
}

} // namespace korvan::shell
