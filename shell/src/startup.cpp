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

start_claim claim_start() {
  const auto env = platform::process_environment();
  auto claim = claim_instance_or_hand_over(instance_folders(env, ::getuid()), hand_over_limit);
  if (claim.handed_over) std::exit(0);
  if (!claim.lock) {
    if (claim.error.rfind("KORVAN is already running", 0) == 0) {
      // Started from a menu, the error output reaches nobody: the user is told here.
      std::fprintf(stderr, "korvan: %s\n", claim.error.c_str());
      // Until that copy answers after all: then it shows its panel, and the notice goes.
      const auto knock = keep_knocking(claim.holder);
      ask("KORVAN", not_answering_note, {"_Close"}, [knock] { return knock->answered.load(); });
      knock->stop.store(true);
      if (knock->answered.load()) std::exit(0);
      std::exit(1);
    }
    std::fprintf(stderr, "korvan: %s; a second start would run beside this one\n", claim.error.c_str());
  }
  start_claim out;
  out.lock = std::move(claim.lock);
  out.store_folder = store_folder(env);
  if (out.store_folder) {
    const auto checked = check_stores(*out.store_folder, static_cast<long long>(std::time(nullptr)));
    out.store_note = store_check_note(checked);
    if (!out.store_note.empty()) std::fprintf(stderr, "korvan: %s\n", out.store_note.c_str());
  }
  return out;
}

void adopt_start(app &application, start_claim &claim) {
  if (auto *state = application.state<HostState>()) {
    state->store_folder = claim.store_folder;
    state->store_note = claim.store_note;
  }
  if (claim.lock) {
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
  std::exit(exit_code);
}

} // namespace korvan::shell
