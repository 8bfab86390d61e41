#pragma once
// Start-up of the desktop program.
#include "start_anew.hpp"

#include <korvan/host.hpp>
#include <korvan/platform/instance_lock.hpp>

#include <memory>
#include <optional>
#include <string>

namespace korvan::shell {

/** Registers the shared state and the handlers on a fresh builder. */
void configure(builder &b);

/**
 * Builds the configuration on its own thread and waits for it. Stops the
 * program with its message when the thread cannot start or the build fails.
 */
context build_context_on_worker();

/** What a second start tells the user when the running copy does not take the hand-over. */
inline constexpr const char *not_answering_note =
    "KORVAN is already running, but it does not answer, so it cannot be shown. Wait a moment and start KORVAN "
    "again; if it still does not answer, end the running copy (for example from a task manager) and start KORVAN.";

/** What a start holds before its application is built. */
struct start_claim {
  std::unique_ptr<platform::instance_lock> lock; // none: no folder could hold one (said on the error output)
  std::optional<std::string> store_folder;
  std::string store_note;
  std::string unread_note;
  bool held_aside = false; // a store waits aside unread (see HostState)
  anew_start anew;         // this process is a start anew, and what it shows
};

/**
 * Checks the stored data in `folder` before the web view opens it: brings
 * back what an earlier start held aside when the disk takes writes again,
 * then check_stores (holding aside what cannot be read while it does not).
 */
void check_store_data(const std::string &folder, start_claim &out);

/**
 * Claims the one copy of this user, or hands over to the running copy and
 * ends the process (0; when that copy does not answer, a dialog says so and
 * the process ends with 1 once it is closed, or with 0 once that copy answers
 * after all, which closes it); then checks the stored data before the web
 * view opens it.
 */
start_claim claim_start();

/** Gives the claim to the built application: its HostState, and the knocks
 *  of later starts, each of which shows the panel. */
void adopt_start(app &application, start_claim &claim);

/**
 * Builds and runs the application; ends the process with the loop's exit
 * code, or runs it again when the loop was ended for a start anew.
 */
[[noreturn]] void run();

} // namespace korvan::shell
