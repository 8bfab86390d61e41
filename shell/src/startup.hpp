#pragma once
// Start-up of the desktop program.
#include <korvan/host.hpp>

namespace korvan::shell {

/** Registers the shared state and the handlers on a fresh builder. */
void configure(builder &b);

/**
 * Builds the configuration on its own thread and waits for it. Stops the
 * program with its message when the thread cannot start or the build fails.
 */
context build_context_on_worker();

/** Builds and runs the application; ends the process with the loop's exit code. */
[[noreturn]] void run();

} // namespace korvan::shell
