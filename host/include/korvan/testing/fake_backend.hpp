#pragma once
// An in-memory backend for unit tests: windows are records whose fields the
// test sets and reads; every call is logged; nothing touches a display.
#include <korvan/builder.hpp>
#include <korvan/detail/backend.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvan::testing {

/** The state of one fake window. Sizes and positions in physical pixels. */
struct fake_window_state {
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  physical_position position;
  physical_size inner;
  /** Decoration sizes added to `inner` to give the outer size. */
  physical_size frame;
  /** The window's monitor; none makes current_monitor() answer nothing. */
  std::optional<monitor> current;
  std::vector<monitor> monitors;
  /** Operation names ("show", "set_position", ...) that fail with `fail_message`. */
  std::vector<std::string> failing;
  std::string fail_message = "the window layer refused";
};

class fake_window final : public window {
public:
  explicit fake_window(const WindowDef &def);

  [[nodiscard]] const std::string &label() const noexcept override { return m_label; }
  status show() override;
  status show_without_focus() override;
  status hide() override;
  status unminimize() override;
  status minimize() override;
  status set_focus() override;
  [[nodiscard]] result<bool> is_visible() const override;
  [[nodiscard]] result<physical_position> outer_position() const override;
  [[nodiscard]] result<physical_size> outer_size() const override;
  [[nodiscard]] result<physical_size> inner_size() const override;
  status set_position(physical_position pos) override;
  status set_size(physical_size size) override;
  status set_always_on_top(bool on) override;
  status set_always_on_bottom(bool on) override;
  status set_skip_taskbar(bool skip) override;
  [[nodiscard]] result<std::optional<monitor>> current_monitor() const override;
  [[nodiscard]] result<std::vector<monitor>> available_monitors() const override;
  status start_dragging() override;

  fake_window_state state;
  /** Every operation called, in order, by name (queries included). */
  mutable std::vector<std::string> calls;

private:
  [[nodiscard]] bool fails(const char *op) const;
  std::string m_label;
};

class fake_backend final : public detail::backend {
public:
  status init(detail::host_core &core, const context &ctx) override;
  result<std::unique_ptr<window>> create_window(const WindowDef &def) override;
  void destroy_window(window &w) override;
  status add_tray(app &owner, tray_spec spec) override;
  int run_loop() override;
  /** Calls on_run_until (a page answering, say), drains the queue and answers done(). */
  bool run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) override;
  status quit(int code) override;
  void watch_stop_signals() override { watching_stop_signals = true; }
  void dispatch(std::function<void()> work) override;
  bool deliver(window &to, const std::string &message) override;

  /** Runs the queued dispatches in order. */
  void drain();

  /** Page side, as a backend sees it: a message from `from`'s document at `uri`. */
  command_result page_message(window &from, const std::string &message,
                              std::string_view uri = "korvan://localhost/index.html");
  /** Feeds a window event to the host, as the toolkit would. */
  void raise(window &from, window_event &event);
  /** Asks the host for an asset path, as the web view would. */
  result<served_asset> request(std::string_view path);
  /** Tells the host that the page of `from` is gone, as the web view would. */
  void page_gone(window &from);
  /** Delivers a stop signal, as the loop would once watch_stop_signals was called. */
  void stop_signal(int signo);

  /** Labels that create_window refuses, and the message it refuses them with. */
  std::vector<std::string> refuse_windows;
  /** When set, add_tray fails with it. */
  std::optional<std::string> refuse_tray;

  std::vector<fake_window *> windows;
  std::vector<std::string> destroyed;
  std::optional<tray_spec> tray;
  std::vector<std::pair<std::string, std::string>> delivered; // (label, message)
  /** Labels whose pages are gone: deliver() refuses them. */
  std::vector<std::string> dead_pages;
  std::optional<int> exit_code;
  bool watching_stop_signals = false;
  /** Runs at the start of each run_until. */
  std::function<void(fake_backend &)> on_run_until;

private:
  detail::host_core *m_core = nullptr;
  std::deque<std::function<void()>> m_queue;
};

struct fake_app {
  std::unique_ptr<app> application;
  fake_backend *backend = nullptr; // owned by the application
};

/** Builds `b` on a fake backend and runs start-up (windows, then the setup hook). */
result<fake_app> start_fake(builder &b, context ctx);

/** Starting a fake window at `monitor_rect` with the def's logical size (scale 1). */
monitor fake_monitor(std::string name, physical_position pos, physical_size size, double scale = 1.0);

} // namespace korvan::testing
