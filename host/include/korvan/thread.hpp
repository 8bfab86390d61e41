#pragma once
// A worker thread with a chosen stack size, run to its end and joined.
#include <korvan/result.hpp>

#include <cstddef>
#include <functional>

namespace korvan {

/**
 * Runs `work` on a new thread whose stack is `stack_bytes` and waits for it.
 * Fails with the system's message when the thread cannot be started.
 */
status run_on_thread(std::size_t stack_bytes, const std::function<void()> &work);

} // namespace korvan
