/*
 * Brings the setup program up and carries it to its end. run_setup gathers the arguments and
 * services, logs the start, registers the handlers on a builder, builds the application and runs
 * its event loop; setup_main is the same run with an empty hook. The start line is logged before
 * the build, so a failed start leaves a trace.
 */
#include "startup.hpp"

#include "config.hpp"
#include "paths.hpp"
#include "setup_log.hpp"

#include <korvan/platform/process.hpp>

#include <cstdio>
#include <cstdlib>

namespace korvan::setup {

status focus_setup_window(app &application) {
  if (window *w = application.get_window("main")) (void)w->set_focus();
  return ok_status();
}

void configure(builder &b, const command_services &services) {
  // Captures the services by value, as the handler may be called after configure has returned.
  b.invoke_handler(setup_commands(), [services](app &a, std::string_view name, const nlohmann::json &args) {
    return handle_setup_command(a, name, args, services);
  });
  b.setup(&focus_setup_window);
}

namespace {

void configure_with(builder &b, const command_services &services, const std::function<void(app &)> &after_setup) {
  configure(b, services);
  if (after_setup) {
    b.setup([after_setup](app &a) {
      auto focused = focus_setup_window(a);
      after_setup(a);
      return focused;
    });
  }
}

} // namespace

context build_setup_context_on_worker() { return build_context_on_thread(&build_setup_context); }

void setup_main() { run_setup({}); }

void run_setup(const std::function<void(app &)> &after_setup) {
  std::vector<std::string> arguments = platform::current_arguments();
  // Copied before the arguments are moved away below; the test keeps an empty list from stepping
  // past its end.
  const std::vector<std::string> after_path(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                            arguments.end());
  // Workers reach the card through the application once it exists.
  static app *running = nullptr;
  const command_services services = process_command_services(running, std::move(arguments));
  log_line(services.run.log_path, "");
  log_line(services.run.log_path, start_line(after_path));
  builder b;
  configure_with(b, services, after_setup);
  context ctx = build_setup_context_on_worker();
  auto application = b.build(std::move(ctx));
  if (!application) stop("running KORVAN setup: " + application.message(), exit_build_failed);
  running = application.value().get();
  const auto code = running->run();
  if (!code) stop("Failed to setup app: " + code.message(), exit_setup_failed);
  // A run may still be under way on its thread: the process ends here, with
  // the run wherever it stands.
  std::fflush(nullptr);
  // _Exit runs no destructors of statics or exit handlers, which could pull objects from under a
  // worker, and flushes no stdio, hence the fflush before it.
  std::_Exit(code.value());
}

} // namespace korvan::setup
