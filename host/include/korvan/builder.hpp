#pragma once
// Collects state, handlers and hooks, then builds the application.
#include <korvan/app.hpp>

#include <memory>
#include <utility>

namespace korvan {

class builder {
public:
  /** Registers one value of type T, built from `args`; false when a T exists already. */
  template <typename T, typename... Args> bool manage(Args &&...args) {
    return m_state.emplace<T>(std::forward<Args>(args)...);
  }

  /** The commands pages may call, with their argument schema, and the one handler. */
  builder &invoke_handler(std::vector<command_spec> commands, command_handler handler);
  /** Runs once the loop is ready and the configured windows exist; an error stops start-up. */
  builder &setup(setup_hook hook);
  /** Receives every window's events. */
  builder &on_window_event(window_event_handler handler);
  /**
   * Receives SIGTERM, SIGINT and SIGHUP on the event-loop thread while the
   * loop runs, in place of their default end of the process; without one
   * they end it at once.
   */
  builder &on_stop_signal(stop_signal_handler handler);

  /**
   * Builds on the platform's backend: opens the display and the web context.
   * Inline, so that only programs which build on the platform need its backend.
   */
  result<std::unique_ptr<app>> build(context ctx) { return build(std::move(ctx), detail::make_platform_backend()); }
  /** Builds on a given backend (tests use the fake one). */
  result<std::unique_ptr<app>> build(context ctx, std::unique_ptr<detail::backend> backend);

private:
  detail::state_store m_state;
  std::vector<command_spec> m_commands;
  command_handler m_handler;
  setup_hook m_setup;
  window_event_handler m_on_event;
  stop_signal_handler m_on_stop;
};

} // namespace korvan
