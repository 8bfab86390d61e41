#pragma once
// Internal to the GTK backend: the backend itself, which the windows reach for
// the web context, the display and the core.
#include "gtk_support.hpp"

#include <korvan/detail/backend.hpp>

#include <webkit2/webkit2.h>

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvan::detail::gtk {

class gtk_tray;
class gtk_window;

class gtk_backend final : public backend {
public:
  gtk_backend();
  ~gtk_backend() override;

  status init(host_core &core, const context &ctx) override;
  result<std::unique_ptr<window>> create_window(const WindowDef &def) override;
  void destroy_window(window &w) override;
  status add_tray(app &owner, tray_spec spec) override;
  int run_loop() override;
  bool run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) override;
  status quit(int code) override;
  void watch_stop_signals() override;
  void dispatch(std::function<void()> work) override;
  bool deliver(window &to, const std::string &message) override;

  void add_live(gtk_window *w);
  void remove_live(gtk_window *w) noexcept;
  [[nodiscard]] bool is_live(const gtk_window *w) const noexcept;

  [[nodiscard]] host_core &core() const noexcept { return *m_core; }
  [[nodiscard]] WebKitWebContext *web() const noexcept { return m_web.get(); }
  /**
   * The view that a new window's view is made related to, so that all share one web
   * process: the first live window's that has its process; null when none has.
   */
  [[nodiscard]] WebKitWebView *related_view() const noexcept;
  /**
   * Replaces, shortly, the view of every window whose web process ended: views that
   * shared a process all hear of its end within a moment, and replaced together the
   * first starts one process and the others join it.
   */
  void replace_dead_views_soon();
  [[nodiscard]] GdkDisplay *display() const noexcept { return m_display; }
  /**
   * Whether the X server went away (pages are then neither loaded again nor waited for),
   * asked of the connection itself where Xlib has not seen it yet: the web processes, each
   * with a connection of its own, can end with the display, and be reported, before this
   * process next reads from its own. Once seen, the display is lost as on Xlib's error.
   */
  bool display_gone() noexcept;

private:
  static GdkFilterReturn on_x_event(GdkXEvent *native_event, GdkEvent *event, gpointer data) noexcept;
  static gboolean on_stop_signal(gpointer data) noexcept;
  static gboolean on_held_signal(gint fd, GIOCondition condition, gpointer data) noexcept;
  static int on_display_lost(Display *display) noexcept;
  static void after_display_lost(Display *display, void *data) noexcept;

  /** One watched stop signal. */
  struct stop_watch {
    gtk_backend *owner = nullptr;
    int signo = 0;
    guint source = 0;
  };
  static void on_asset_request(WebKitURISchemeRequest *request, gpointer data) noexcept;

  host_core *m_core = nullptr;
  const context *m_ctx = nullptr;
  GdkDisplay *m_display = nullptr;
  gobject_ptr<WebKitWebContext> m_web;
  std::vector<std::uint8_t> m_icon_pixels;
  std::unique_ptr<gtk_tray> m_tray;
  std::vector<gtk_window *> m_live; // windows not yet destroyed, for the focus filter
  int m_xi_opcode = -1;
  bool m_filtering = false;
  int m_exit_code = 0;
  bool m_running = false;
  bool m_loop_ended = false;
  guint m_replacing = 0;                      // the pending replace_dead_views_soon source
  std::array<stop_watch, 3> m_stop_watches{}; // where the signals are not held back
  int m_held_signals = -1;                    // the signalfd of the held stop signals
  guint m_held_source = 0;
  bool m_display_lost = false;
};

} // namespace korvan::detail::gtk
