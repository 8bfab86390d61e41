/*
 * Builds the application context on a thread with its own stack size, ends the process with a
 * message when that fails, and blocks the stop signals and checks that they are blocked.
 */
#include <korvan/startup.hpp>

#include <korvan/thread.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <pthread.h>

namespace korvan {

void stop(const std::string &message, int code) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // _Exit runs no destructors or exit handlers and need not flush, so all output streams are
  // flushed first.
  std::fflush(nullptr);
  std::_Exit(code);
}

context build_context_on_thread(const std::function<result<context>()> &build) {
  std::optional<result<context>> built;
  const auto started = run_on_thread(config_stack_bytes, [&] { built.emplace(build()); });
  if (!started) stop("unable to create thread with 8MiB stack: " + started.message(), exit_thread_failed);
  // Still empty when build threw: run_on_thread logs the exception and reports success all the
  // same.
  if (!built || !built->ok()) {
    stop("the generated configuration failed during its creation: " +
             (built ? built->message() : std::string("the builder ended without a result")),
         exit_config_failed);
  }
  return std::move(*built).value();
}

namespace {

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  return set;
}

} // namespace

// A new thread inherits the mask of its creator, so threads started before this call keep their
// own.
void hold_stop_signals() {
  const sigset_t set = stop_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stop_signals_held() {
  sigset_t now;
  sigemptyset(&now);
  // With a null set nothing changes; the call only reads the calling thread's mask.
  if (pthread_sigmask(SIG_BLOCK, nullptr, &now) != 0) return false;
  for (const int s : {SIGTERM, SIGINT, SIGHUP})
    if (sigismember(&now, s) != 1) return false;
  return true;
}

} // namespace korvan
