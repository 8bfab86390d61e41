/*
 * Runs the program from its claim to its exit. run() claims the user's one copy and checks the
 * stored data before its own application exists, then builds the application and enters its loop.
 * What the check found travels in a start_claim, which adopt_start copies into the shared
 * HostState once there is one. The order counts: the lock, where one can be had, is taken before
 * the stores are touched and is still held while the application is torn down.
 */
#include "startup.hpp"

#include "commands.hpp"
#include "config.hpp"
#include "events.hpp"
#include "host_state.hpp"
#include "panel.hpp"
#include "panel_state.hpp"
#include "quit.hpp"
#include "single_instance.hpp"
#include "store_check.hpp"
#include "tray.hpp"

#include <korvan/dialog.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace korvan::shell {

void configure(builder &b) {
  b.manage<PanelState>();
  b.manage<HostState>();
  b.invoke_handler(desktop_commands(), [](app &a, std::string_view name, const nlohmann::json &args) {
    return handle_command(a, name, args);
  });
  b.setup([](app &a) { return build_tray(a); });
  b.on_window_event([](app &a, window &w, window_event &e) { handle_window_event(a, w, e); });
  b.on_stop_signal([](app &a, int signo) { quit_on_signal(a, signo); });
}

context build_context_on_worker() { return build_context_on_thread(&build_context); }

// The write probe comes first because its answer is the last argument of check_stores: an
// unreadable store is held aside just while writes fail. Restoring comes before checking, so a
// store that is back in its place is checked like the others.
void check_store_data(const std::string &folder, start_claim &out) {
  const auto writes = probe_store_writes(folder);
  std::vector<std::string> failed;
  for (const auto &back : restore_held_stores(folder, failed))
    std::fprintf(stderr, "korvan: the stored data held aside at %s is back\n", back.from.c_str());
  for (const auto &f : failed) std::fprintf(stderr, "korvan: held stored data stays aside: %s\n", f.c_str());
  auto checked = check_stores(folder, static_cast<long long>(std::time(nullptr)), writes.failure.has_value());
  // A store still held aside is the real one: the pages write nothing over what they could not read.
  for (const auto &held : held_stores(folder)) {
    // checked.held names what this check moved, so a store held since an earlier start is missing
    // from it. Adding it makes held_aside and the unread note cover it too.
    const bool now = std::any_of(checked.held.begin(), checked.held.end(), [&](const auto &h) { return h.to == held; });
    if (!now) checked.held.push_back({held, held, writes.failure ? writes.reason : "it could not be brought back yet"});
  }
  out.held_aside = !checked.held.empty();
  out.store_note = store_check_note(checked);
  out.unread_note = store_unread_note(checked);
  for (const auto *note : {&out.store_note, &out.unread_note})
    if (!note->empty()) std::fprintf(stderr, "korvan: %s\n", note->c_str());
}

start_claim claim_start() {
  // Taken first: nothing started from here on inherits it.
  auto anew = take_start_anew_mark();
  const auto env = platform::process_environment();
  auto claim = claim_instance_or_hand_over(instance_folders(env, ::getuid()), hand_over_limit);
  if (claim.handed_over) std::exit(0);
  if (!claim.lock) {
    // The opening words of the error choose the path, so they must match the text of the claim.
    // With them the process ends after the notice; with another error it goes on without a lock.
    if (claim.error.rfind("KORVAN is already running", 0) == 0) {
      // Started from a menu, the error output reaches nobody: the user is told here.
      std::fprintf(stderr, "korvan: %s\n", claim.error.c_str());
      // Until that copy answers after all: then it shows its panel, and the notice goes.
      const auto knock = keep_knocking(claim.holder);
      ask("KORVAN", not_answering_note, {"_Close"}, [knock] { return knock->answered.load(); });
      knock->stop.store(true);
      // Read again after the dialog, so an answer that arrives just as the user closes it still
      // ends with 0.
      if (knock->answered.load()) std::exit(0);
      std::exit(1);
    }
    std::fprintf(stderr, "korvan: %s; a second start would run beside this one\n", claim.error.c_str());
  }
  start_claim out;
  out.anew = std::move(anew);
  out.lock = std::move(claim.lock);
  out.store_folder = store_folder(env);
  if (out.store_folder) check_store_data(*out.store_folder, out);
  return out;
}

void adopt_start(app &application, start_claim &claim) {
  if (auto *state = application.state<HostState>()) {
    state->store_folder = claim.store_folder;
    state->store_note = claim.store_note;
    state->unread_note = claim.unread_note;
    state->held_aside = claim.held_aside;
    state->started_anew = claim.anew.anew;
  }
  show_again(application, std::move(claim.anew.shown));
  if (claim.lock) {
    // The handler keeps a reference to the application, so run() must stop serving before it
    // resets the application.
    claim.lock->serve([&application] { application.dispatch([](app &a) { show_panel(a); }); });
  }
}

void run() {
  start_claim claim = claim_start();
  hold_stop_signals();
  builder b;
  configure(b);
  context ctx = build_context_on_worker();
  auto application = b.build(std::move(ctx));
  if (!application) {
    stop("error while building KORVAN: " + application.message(), exit_build_failed);
  }
  adopt_start(*application.value(), claim);
  const auto code = application.value()->run();
  if (claim.lock) claim.lock->stop_serving();
  if (!code) {
    stop("Failed to setup app: " + code.message(), exit_setup_failed);
  }
  // The application goes first: its teardown lets the web views write their storage.
  const int exit_code = code.value();
  application.value().reset();
  // The exit below is reached when start_anew returns; the loop's own exit code is not used then.
  if (start_anew_asked()) {
    start_anew(claim.lock);
    std::exit(1);
  }
  std::exit(exit_code);
}

} // namespace korvan::shell
