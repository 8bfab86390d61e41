#pragma once
// What both programs' start-up shares: the configuration thread, the exit
// codes of a failed start, and the stop that reports one.
#include <korvan/context.hpp>
#include <korvan/result.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace korvan {

/** The stack of the thread that builds the generated configuration. */
inline constexpr std::size_t config_stack_bytes = 8u * 1024u * 1024u;

/** Exit codes of the start-up stops. */
inline constexpr int exit_thread_failed = 70;
inline constexpr int exit_config_failed = 101;
inline constexpr int exit_build_failed = 71;
inline constexpr int exit_setup_failed = 72;

/**
 * Writes `message` to the error output and ends the process with `code` at
 * once. No static destructors run: a stop can come while another thread or
 * the toolkit is still in the middle of its work.
 */
[[noreturn]] void stop(const std::string &message, int code);

/**
 * Runs `build` on a thread of `config_stack_bytes` and waits for it. Stops the
 * process with exit_thread_failed when the thread cannot start and with
 * exit_config_failed when the build fails or ends without a result.
 */
context build_context_on_thread(const std::function<result<context>()> &build);

/**
 * Holds SIGTERM, SIGINT and SIGHUP back in this thread and in every thread
 * and process started after it, so that a signal sent to the whole process
 * group (a logout ends a session so, and Ctrl+C) does not end the web helper
 * processes before they have stored the pages' writes: the event loop takes
 * the signal instead (builder::on_stop_signal), and the helpers end with the
 * program. Call before any other thread is started; until the loop runs, a
 * held signal waits.
 */
void hold_stop_signals();

/** Whether this thread holds all three stop signals back (hold_stop_signals). */
bool stop_signals_held();

} // namespace korvan
