#pragma once
// One running copy per user: a lock file held for the life of the process,
// with a local socket beside it on which a later start knocks to hand over.
#include <korvan/platform/os_error.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace korvan::platform {

/** The lock of the first copy, with its listening socket. Releasing it (the
 *  destructor) stops the listener, removes the socket and drops the lock. */
class instance_lock {
public:
  instance_lock(const instance_lock &) = delete;
  instance_lock &operator=(const instance_lock &) = delete;
  instance_lock(instance_lock &&) = delete;
  instance_lock &operator=(instance_lock &&) = delete;
  ~instance_lock();

  /**
   * Answers every knock from now on, on a thread of its own: `on_knock` runs
   * there (it should only queue work) and the knocking copy is told it was
   * heard. Knocks that came before are answered too. Called at most once.
   */
  void serve(std::function<void()> on_knock);
  /** Stops answering (before what `on_knock` reaches goes away); the lock stays held. */
  void stop_serving();

  [[nodiscard]] const std::string &folder() const noexcept { return m_folder; }

private:
  friend os_result<std::unique_ptr<instance_lock>> claim_instance(const std::string &folder);
  instance_lock(std::string folder, int lock_fd, int listen_fd);
  struct listener;
  std::string m_folder;
  int m_lock_fd;
  int m_listen_fd;
  std::unique_ptr<listener> m_listener;
};

/**
 * Takes the lock "instance.lock" in `folder` (made, mode 0700, when missing)
 * and listens on "instance.sock" beside it. Answers the held lock, null when
 * another process holds it, or the error that stopped it (the folder cannot
 * be made or written, the socket's path is too long).
 */
os_result<std::unique_ptr<instance_lock>> claim_instance(const std::string &folder);

/**
 * Knocks on the socket of the copy that holds the lock in `folder` and waits
 * until it says it was heard, trying again while that copy is still starting.
 * Fails with the last error once `limit` has passed.
 */
os_status knock_instance(const std::string &folder, std::chrono::milliseconds limit);

} // namespace korvan::platform
