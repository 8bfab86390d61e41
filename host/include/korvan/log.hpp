#pragma once
// Failures that nobody answers (a dropped window error, an exception stopped
// at a toolkit callback) are written down once, where they are dropped, with
// what was being done, to the error output.
#include <korvan/result.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace korvan {

/** Writes one line "<doing>: <message>". */
void log_failure(std::string_view doing, std::string_view message) noexcept;

/** Inside a catch block: logs the exception being handled, with `doing`. */
void log_current_exception(std::string_view doing) noexcept;

/** Logs a failed `r` with `doing`; answers whether `r` succeeded. */
template <typename T> bool log_if_failed(const result<T> &r, std::string_view doing) noexcept {
  if (r) {
    return true;
  }
  log_failure(doing, r.message());
  return false;
}

/** Sends log lines to `sink` instead of the error output (tests read them); an empty sink restores it. */
void set_log_sink(std::function<void(const std::string &line)> sink);

} // namespace korvan
