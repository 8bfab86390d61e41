#include "quit.hpp"

#include "host_state.hpp"

#include <korvan/dialog.hpp>
#include <korvan/log.hpp>

#include <cstdlib>
#include <cstring>

namespace korvan::shell {

std::string held_quit_text(const write_state &writes, const std::string &folder) {
  const std::string why = writes.reason.empty() ? "" : " (" + writes.reason + ")";
  if (!writes.failure) return "Changes made in KORVAN are still being saved. If you quit now, they may be lost.";
  if (*writes.failure == store_failure::full)
    return "Changes made in KORVAN could not be saved: the disk that holds " + folder + " is full" + why +
           ". If you quit now, they are lost.\n\nKeep KORVAN running and make room on that disk: they are saved as "
           "soon as there is room.";
  return "Changes made in KORVAN could not be saved: KORVAN cannot write to " + folder + why +
         ". If you quit now, they are lost.";
}

namespace {

/** Set once a stop signal has ended the loop: a Quit still waiting then asks nothing more. */
bool stopping = false;
/** Set while a Quit waits or asks: a second one adds nothing. */
bool busy = false;

} // namespace

bool quit_under_way() { return busy || stopping; }

void request_quit(app &application) {
  // A second Quit while this one waits or asks adds nothing.
  if (busy || stopping) return;
  busy = true;
  struct done_t {
    ~done_t() { busy = false; }
  } done;
  if (auto *state = application.state<HostState>(); state != nullptr && state->held_records() > 0) {
    const std::string folder = state->store_folder.value_or("the data folder");
    auto writes = state->store_folder ? probe_store_writes(*state->store_folder)
                                      : write_state{store_failure::unavailable, "cannot find a home folder"};
    if (!writes.failure) {
      // Room again: the pages store what they held as soon as they hear of it.
      application.emit(host_state_event, nullptr);
      application.run_until([state] { return stopping || state->held_records() == 0; }, held_store_limit);
      if (stopping) return;
      if (state->held_records() > 0 && state->store_folder) writes = probe_store_writes(*state->store_folder);
    }
    if (state->held_records() > 0) {
      const auto choice =
          ask("KORVAN — Quit", held_quit_text(writes, folder), {"_Keep KORVAN running", "_Quit anyway"});
      // A stop signal or the display's end answered it: the program is ending already.
      if (stopping || choice != 1) return;
    }
  }
  // When the loop cannot be asked to end, end the process all the same: Quit must always quit, with 0.
  if (!log_if_failed(application.exit(0), "quitting: ending the event loop")) std::exit(0);
}

void quit_on_signal(app &application, int signo) {
  if (stopping) return;
  stopping = true;
  const char *name = ::strsignal(signo);
  log_failure("quitting", std::string("asked to end by ") + (name != nullptr ? name : "a signal"));
  if (const auto *state = application.state<HostState>(); state != nullptr && state->held_records() > 0)
    log_failure("quitting", "the pages hold " + std::to_string(state->held_records()) +
                                " records with changes that could not be stored; they are lost");
  if (!log_if_failed(application.exit(0), "quitting: ending the event loop")) std::exit(0);
  // A Quit's question may be up, turning a loop of its own: it goes, and the end goes on.
  dismiss_questions();
}

} // namespace korvan::shell
