#pragma once
// Start-up of the desktop program.
#include <korvan/host.hpp>

#include <cstddef>

namespace korvan::shell {

/** The stack of the thread that builds the configuration. */
inline constexpr std::size_t config_stack_bytes = 8u * 1024u * 1024u;

/** Exit codes of the start-up stops. */
inline constexpr int exit_thread_failed = 70;
inline constexpr int exit_config_failed = 101;
inline constexpr int exit_build_failed = 71;
inline constexpr int exit_setup_failed = 72;

/** Registers the shared state and the handlers on a fresh builder. */
void configure(builder &b);

/**
 * Builds the configuration on its own thread and waits for it. Stops the
 * program with its message when the thread cannot start or the build fails.
 */
context build_context_on_worker();

/** Builds and runs the application; ends the process with the loop's exit code. */
[[noreturn]] void run();

/** Writes `message` to the error output and ends the process with `code`. */
[[noreturn]] void stop(const std::string &message, int code);

} // namespace korvan::shell
