/*
 * Writes one-line failure reports to a replaceable sink, or to stderr while none is set; a single
 * mutex guards both the sink and the writing.
 */
#include <korvan/log.hpp>

#include <cstdio>
#include <exception>
#include <mutex>

namespace korvan {
namespace {

std::mutex sink_mutex;
std::function<void(const std::string &)> &sink() {
  static std::function<void(const std::string &)> s;
  return s;
}

} // namespace

void log_failure(std::string_view doing, std::string_view message) noexcept {
  try {
    std::string line;
    line.append(doing).append(": ").append(message);
    // Held through the sink call as well, so a sink must not log or set a sink itself.
    const std::lock_guard lock(sink_mutex);
    if (sink()) {
      sink()(line);
      return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  } catch (...) {
    // Logging is the last resort; it has nowhere to report its own failure.
  }
}

// Call it only inside a catch handler: the bare throw picks up the exception being handled, and
// with none it ends the process.
void log_current_exception(std::string_view doing) noexcept {
  try {
    throw;
  } catch (const std::exception &e) {
    log_failure(doing, e.what());
  } catch (...) {
    log_failure(doing, "an unknown exception");
  }
}

void set_log_sink(std::function<void(const std::string &line)> s) {
  const std::lock_guard lock(sink_mutex);
  sink() = std::move(s);
}

} // namespace korvan
