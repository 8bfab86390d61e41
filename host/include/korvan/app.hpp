#pragma once
// The running application: windows by label, the state store, the bridge,
// events between windows, the tray and exit.
#include <korvan/command.hpp>
#include <korvan/context.hpp>
#include <korvan/detail/backend.hpp>
#include <korvan/detail/state_store.hpp>
#include <korvan/result.hpp>
#include <korvan/tray.hpp>
#include <korvan/window.hpp>
#include <korvan/window_event.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

class builder;
using setup_hook = std::function<status(app &)>;
/** Told of SIGTERM, SIGINT or SIGHUP (the number) on the event-loop thread. */
using stop_signal_handler = std::function<void(app &, int signo)>;

class app final : private detail::host_core {
public:
  ~app() override;

  /** The window with that label, or nullptr. */
  [[nodiscard]] window *get_window(std::string_view label) const noexcept;
  /** Every window, in creation order. */
  [[nodiscard]] std::vector<window *> windows() const;

  /** The registered value of type T, or nullptr when none was registered. */
  template <typename T> [[nodiscard]] T *state() const noexcept { return m_state.get<T>(); }

  [[nodiscard]] const context &config() const noexcept { return m_context; }

  /** Adds the notification-area icon and its menu. */
  status add_tray(tray_spec spec);

  /** Ends the event loop; run() then answers `code`. Fails when the loop cannot be asked. */
  status exit(int code);

  /**
   * Turns the event loop on this thread until `done` answers true or `limit`
   * has passed (work from the loop, pages' commands included, goes on
   * meanwhile); answers whether `done` was met. Call on the event-loop thread.
   */
  bool run_until(const std::function<bool()> &done, std::chrono::milliseconds limit);

  /** Runs `work` on the event-loop thread; the one way in from other threads. */
  void dispatch(std::function<void(app &)> work);

  /** Sends a named event with a JSON payload to every window's page. */
  void emit(std::string_view event, const nlohmann::json &payload);
  /** Sends a named event to the page of the window `label`; fails when there is none. */
  status emit_to(std::string_view label, std::string_view event, const nlohmann::json &payload);

  /** Calls a command the way the bridge does: schema check, then the handler. */
  command_result invoke(std::string_view name, const nlohmann::json &args);

  /**
   * Runs the event loop on this thread. Once it is ready, creates the configured
   * windows in order and calls the setup hook. When the loop ends (exit(), a
   * stop signal's handler, or a display that went away), hides every window
   * and waits (at most page_settle_limit) until each page has settled its
   * storage writes. Answers the exit code, or the error that stopped start-up
   * (a window that cannot be made, a failed hook).
   */
  result<int> run();

  /** How long the end of run() waits for the pages to settle. */
  static constexpr std::chrono::milliseconds page_settle_limit{3000};

  /** Start-up without the loop (windows, then the setup hook); run() calls it. */
  status start();

private:
  friend class builder;
  app(context ctx, detail::state_store state, std::vector<command_spec> commands, command_handler handler,
      setup_hook setup, window_event_handler on_event, stop_signal_handler on_stop,
      std::unique_ptr<detail::backend> backend);

  command_result on_page_message(window &from, std::string_view document_uri, std::string_view message) override;
  void on_window_event(window &from, window_event &event) override;
  void on_stop_signal(int signo) override;
  void on_page_gone(window &from) override;
  result<served_asset> on_asset_request(std::string_view path) override;
  [[nodiscard]] bool allows_navigation(std::string_view uri) const override;
  [[nodiscard]] std::string bridge_script(const window &w) const override;

  command_result run_window_op(window &from, const nlohmann::json &message);

  struct page_window_op {
    std::string_view name;
    std::string_view permission;
    bool needs_target; // acts on the window the request names (or the sender)
    command_result (*run)(app &, window &target, const nlohmann::json &args);
  };
  static const page_window_op page_window_ops[];
  void deliver_event(window &to, std::string_view event, const nlohmann::json &payload);
  void settle_pages();

  context m_context;
  detail::state_store m_state;
  std::vector<command_spec> m_commands;
  command_handler m_handler;
  setup_hook m_setup;
  window_event_handler m_on_event;
  stop_signal_handler m_on_stop;
  std::unique_ptr<detail::backend> m_backend;
  std::vector<std::unique_ptr<window>> m_windows;
  bool m_started = false;
  std::uint64_t m_settle_round = 0;
  std::vector<std::string> m_unsettled; // labels whose pages have not answered this round
  std::string m_start_error;
};

} // namespace korvan
