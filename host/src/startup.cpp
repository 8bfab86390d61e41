#include <korvan/startup.hpp>

#include <korvan/thread.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace korvan {

void stop(const std::string &message, int code) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(code);
}

context build_context_on_thread(const std::function<result<context>()> &build) {
  std::optional<result<context>> built;
  const auto started = run_on_thread(config_stack_bytes, [&] { built.emplace(build()); });
  if (!started) stop("unable to create thread with 8MiB stack: " + started.message(), exit_thread_failed);
  if (!built || !built->ok()) {
    stop("the generated configuration failed during its creation: " +
             (built ? built->message() : std::string("the builder ended without a result")),
         exit_config_failed);
  }
  return std::move(*built).value();
}

} // namespace korvan
