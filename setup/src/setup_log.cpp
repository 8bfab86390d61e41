/*
 * Creates the run's log file and formats the lines that go into it. create_setup_log has to come
 * first: its path is what log_line opens anew for each line, and an empty path turns logging off
 * without a check by the callers. The formatting functions return text and touch no file.
 */
#include "setup_log.hpp"

#include "identity.hpp"
#include "paths.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace korvan::setup {

setup_log create_setup_log(file_system &files, const platform::environment &env) {
  const std::string folder = scratch_folder(env);
  auto made = files.create_unique(folder, setup_log_prefix, setup_log_suffix, 0600);
  if (!made) return {"", "cannot create the setup log in " + folder + ": " + made.error().message()};
  files.abandon(made.value().fd);
  return {made.value().path, ""};
}

void log_line(const std::string &log_path, std::string_view text) {
  if (log_path.empty()) return;
  // Only the file made at start: nothing that has since taken its name is made or followed.
  const int fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  std::string line(text);
  line += '\n';
  std::string_view rest(line);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // A signal before any byte went out is retried; a short write moves `rest` on and the loop
    // sends what is left.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string progress_line(double pct, std::string_view step) {
  char figure[32];
  // Padding to five places keeps the steps in one column: 5 gives "  5.0" and 100 gives "100.0".
  std::snprintf(figure, sizeof figure, "%5.1f", pct);
  return "  " + std::string(figure) + "%  " + std::string(step);
}

std::string quoted_list(const std::vector<std::string> &args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : args[i]) {
      // Escaping the backslash too keeps a closing quote distinct from one inside an argument.
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

std::string start_line(const std::vector<std::string> &args) {
  return "--- korvan-setup " + std::string(setup_version) + "  args " + quoted_list(args);
}

} // namespace korvan::setup
