#pragma once
// Start-up of the setup program.
#include "commands.hpp"

#include <korvan/host.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korvan::setup {

inline constexpr std::size_t config_stack_bytes = 8u * 1024u * 1024u;

/** Exit codes of the start-up stops. */
inline constexpr int exit_thread_failed = 70;
inline constexpr int exit_config_failed = 101;
inline constexpr int exit_build_failed = 71;
inline constexpr int exit_setup_failed = 72;

/** Registers the command handler and the setup hook that focuses the card. */
void configure(builder &b, const command_services &services);

/** `focus_setup_window`: gives the window "main" the keyboard focus; a
 *  missing window or a failed focus is ignored. */
status focus_setup_window(app &application);

/** Builds the configuration on an 8 MiB thread and waits for it; stops the
 *  program when that fails. */
context build_setup_context_on_worker();

/** Writes `message` to the error output and ends the process with `code`. */
[[noreturn]] void stop(const std::string &message, int code);

/** The process entry: logs the start, builds the application and runs the
 *  event loop until quit; never returns. */
[[noreturn]] void setup_main();

/** setup_main, with `after_setup` run once the card's window exists (the
 *  end-to-end driver adds its control channel there). */
[[noreturn]] void run_setup(const std::function<void(app &)> &after_setup);

} // namespace korvan::setup
