#pragma once
// The seam between the host's shared policy and one platform's windows.
// A backend owns the toolkit; the core (app) owns every decision.
#include <korvan/assets.hpp>
#include <korvan/command.hpp>
#include <korvan/context.hpp>
#include <korvan/tray.hpp>
#include <korvan/window.hpp>
#include <korvan/window_event.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvan {
class app;
}

namespace korvan::detail {

/** What a backend reports to the core. Called on the event-loop thread. */
class host_core {
public:
  host_core() = default;
  host_core(const host_core &) = delete;
  host_core &operator=(const host_core &) = delete;
  host_core(host_core &&) = delete;
  host_core &operator=(host_core &&) = delete;
  virtual ~host_core() = default;

  /**
   * A page of `from` sent a bridge message (JSON text). `document_uri` is the
   * address of the sending document, or empty when the backend cannot tell
   * that the sender is the window's own top document.
   */
  virtual command_result on_page_message(window &from, std::string_view document_uri, std::string_view message) = 0;
  virtual void on_window_event(window &from, window_event &event) = 0;
  /** The page of `from` is gone with its web process: it answers nothing more until it is loaded again. */
  virtual void on_page_gone(window &from) = 0;
  /** The process was asked to end by the signal `signo` (see backend::watch_stop_signals). */
  virtual void on_stop_signal(int signo) = 0;
  virtual result<served_asset> on_asset_request(std::string_view path) = 0;
  /** Whether a window may navigate to `uri` (the top document or a frame). */
  [[nodiscard]] virtual bool allows_navigation(std::string_view uri) const = 0;
  /**
   * Statements the backend injects at document start into pages of our origin,
   * inside a function scope where `send(text)` posts a message and answers a
   * promise of the reply.
   */
  [[nodiscard]] virtual std::string bridge_script(const window &w) const = 0;
};

class backend {
public:
  backend() = default;
  backend(const backend &) = delete;
  backend &operator=(const backend &) = delete;
  backend(backend &&) = delete;
  backend &operator=(backend &&) = delete;
  virtual ~backend() = default;

  /** Opens the display and prepares the web context; called once, on the main thread. */
  virtual status init(host_core &core, const context &ctx) = 0;
  /** Creates one window loading `def.url` from the asset origin; shown only when `def.visible`. */
  virtual result<std::unique_ptr<window>> create_window(const WindowDef &def) = 0;
  /** Destroys the native window behind `w` (a close nobody prevented); `w` stays valid until the core drops it. */
  virtual void destroy_window(window &w) = 0;
  virtual status add_tray(app &owner, tray_spec spec) = 0;
  /** Runs the event loop until quit; answers the exit code. */
  virtual int run_loop() = 0;
  /**
   * After run_loop(): turns the loop until `done` answers true or `limit`
   * has passed, so pages can still answer; answers done().
   */
  virtual bool run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) = 0;
  virtual status quit(int code) = 0;
  /**
   * From now on SIGTERM, SIGINT and SIGHUP reach host_core::on_stop_signal on
   * the event-loop thread instead of ending the process, while the loop runs.
   */
  virtual void watch_stop_signals() = 0;
  /** Queues `work` onto the event-loop thread; safe from any thread. */
  virtual void dispatch(std::function<void()> work) = 0;
  /** Hands a message (JSON text) to the page of `to`; false when it has no live page to take it. */
  virtual bool deliver(window &to, const std::string &message) = 0;
};

/** The backend of the platform this build runs on (defined by that backend's file). */
std::unique_ptr<backend> make_platform_backend();

} // namespace korvan::detail
