#pragma once
// Start-up of the setup program.
#include "commands.hpp"

#include <korvan/host.hpp>

#include <functional>
#include <string>
#include <vector>

namespace korvan::setup {

/** Registers the command handler and the setup hook that focuses the card. */
void configure(builder &b, const command_services &services);

/** `focus_setup_window`: gives the window "main" the keyboard focus; a
 *  missing window or a failed focus is ignored. */
status focus_setup_window(app &application);

/** Builds the configuration on an 8 MiB thread and waits for it; stops the
 *  program when that fails. */
context build_setup_context_on_worker();

/** The process entry: logs the start, builds the application and runs the
 *  event loop until quit; never returns. */
[[noreturn]] void setup_main();

/** setup_main, with `after_setup` run once the card's window exists (the
 *  end-to-end driver adds its control channel there). */
[[noreturn]] void run_setup(const std::function<void(app &)> &after_setup);

} // namespace korvan::setup
