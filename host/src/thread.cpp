/*
 * Runs work on a new thread with a given stack size and waits for it to end; failures to set up or
 * start the thread come back as a status.
 */
#include <korvan/thread.hpp>

#include <korvan/log.hpp>

#include <pthread.h>

#include <cstring>
#include <string>

namespace korvan {
namespace {

extern "C" void *run_work(void *arg) noexcept {
  const auto *work = static_cast<const std::function<void()> *>(arg);
  try {
    (*work)();
  } catch (...) {
    // An exception must not cross the C boundary; the caller sees the work
    // unfinished through its own result.
    log_current_exception("work on a thread of its own");
  }
  return nullptr;
}

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

} // namespace

// Success means the thread ran, not that the work did: an exception from it is only logged.
status run_on_thread(std::size_t stack_bytes, const std::function<void()> &work) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) {
    return fail(os_error(rc));
  }
  if (const int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0) {
    pthread_attr_destroy(&attr);
    return fail(os_error(rc));
  }
  pthread_t thread{};
  // The address of work is enough because the join below holds the caller until the thread ends;
  // run_work restores the const.
  const int rc = pthread_create(&thread, &attr, &run_work, const_cast<std::function<void()> *>(&work));
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return fail(os_error(rc));
  }
  pthread_join(thread, nullptr);
  return ok_status();
}

} // namespace korvan
