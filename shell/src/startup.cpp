#include "startup.hpp"

#include "commands.hpp"
#include "config.hpp"
#include "events.hpp"
#include "panel_state.hpp"
#include "tray.hpp"

#include <cstdlib>

namespace korvan::shell {

void configure(builder &b) {
  b.manage<PanelState>();
  b.invoke_handler(desktop_commands(), [](app &a, std::string_view name, const nlohmann::json &args) {
    return handle_command(a, name, args);
  });
  b.setup([](app &a) { return build_tray(a); });
  b.on_window_event([](app &a, window &w, window_event &e) { handle_window_event(a, w, e); });
}

context build_context_on_worker() { return build_context_on_thread(&build_context); }

void run() {
  builder b;
  configure(b);
  context ctx = build_context_on_worker();
  auto application = b.build(std::move(ctx));
  if (!application) {
    stop("error while building KORVAN: " + application.message(), exit_build_failed);
  }
  const auto code = application.value()->run();
  if (!code) {
    stop("Failed to setup app: " + code.message(), exit_setup_failed);
  }
  // The application goes first: its teardown lets the web views write their storage.
  const int exit_code = code.value();
  application.value().reset();
  std::exit(exit_code);
}

} // namespace korvan::shell
