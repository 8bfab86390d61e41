#pragma once
// Internal to the GTK backend: the window type, shared with the test-only hooks.
#include "gtk_support.hpp"

#include <korvan/detail/backend.hpp>

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvan::detail::gtk {

class gtk_backend;

class gtk_window final : public window {
public:
  gtk_window(gtk_backend &owner, const WindowDef &def);
  ~gtk_window() override;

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

  [[nodiscard]] WebKitWebView *view() const noexcept { return m_view; }
  /** Whether the view's web process ended and the view waits to be replaced. */
  [[nodiscard]] bool process_gone() const noexcept { return m_process_gone; }
  /**
   * Replaces a view whose web process ended by a new one on the window's first
   * address, related to a view that has a process (when there is one), so the
   * windows share one web process again.
   */
  void replace_view() noexcept;
  [[nodiscard]] GtkWindow *native() const noexcept { return GTK_WINDOW(m_window.get()); }
  void destroy() noexcept;

  /** Whether X focus events on `w` are this window's. */
  [[nodiscard]] bool owns(GdkWindow *w) const noexcept;
  /**
   * A raw X focus change of this window, seen before the toolkit turns it into
   * a focus signal: `mode` and `detail` as X reports them.
   */
  void on_x_focus(bool in, int mode, int detail) noexcept;

  // Signal trampolines, bound with this window as their data.
  static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer self) noexcept;
  static gboolean on_focus_in(GtkWidget *, GdkEventFocus *, gpointer self) noexcept;
  static gboolean on_focus_out(GtkWidget *, GdkEventFocus *, gpointer self) noexcept;
  static gboolean on_configure(GtkWidget *, GdkEventConfigure *, gpointer self) noexcept;
  static gboolean on_view_event(GtkWidget *, GdkEvent *, gpointer self) noexcept;
  static gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *, WebKitPolicyDecisionType,
                                   gpointer self) noexcept;
  static GtkWidget *on_create(WebKitWebView *, WebKitNavigationAction *, gpointer self) noexcept;
  static void on_web_process_terminated(WebKitWebView *, WebKitWebProcessTerminationReason, gpointer self) noexcept;
  static void on_uri_changed(WebKitWebView *, GParamSpec *, gpointer self) noexcept;
  static gboolean on_script_message(WebKitUserContentManager *, JSCValue *, WebKitScriptMessageReply *,
                                    gpointer self) noexcept;

private:
  [[nodiscard]] double scale() const noexcept;
  /** Makes the window's view (related to a live one, see gtk_backend::related_view), wires it and loads m_uri. */
  void make_view() noexcept;
  /** Holds the window at width × height (logical pixels) by equal minimum and maximum size hints. */
  void hold_size(int width, int height) noexcept;
  void raise_event(window_event event) noexcept;

  /**
   * After the page was lost (`what` says how): loads it again, by `reload` or from its
   * first address, unless that has been done max_page_restarts times already.
   */
  void page_lost(const std::string &what, bool reload) noexcept;
  /** Loads the window's first address again when it shows no page and no reload has begun. */
  void recover_if_blank() noexcept;

  /** How often a lost page is loaded again. */
  static constexpr int max_page_restarts = 3;
  int m_page_restarts = 0;
  gtk_backend &m_owner;
  std::string m_label;
  std::string m_uri;   // the address the window was opened with
  std::string m_token; // proves a message came from the bridge script of the top document
  gobject_ptr<GtkWidget> m_window;
  WebKitWebView *m_view = nullptr; // owned by m_window
  gobject_ptr<WebKitUserContentManager> m_content;
  gobject_ptr<WebKitSettings> m_settings;
  bool m_fixed_size = false; // the user cannot resize the window: hold_size keeps it at one size
  std::vector<std::unique_ptr<signal_connection>> m_signals;      // of the window and its content manager
  std::vector<std::unique_ptr<signal_connection>> m_view_signals; // of the view now in the window
  bool m_process_gone = false;
  physical_position m_last_position{INT32_MIN, INT32_MIN};
  physical_size m_last_size;
  // The button press inside the page that is still held: a move starts from it.
  guint m_press_button = 0;
  gdouble m_press_x = 0;
  gdouble m_press_y = 0;
  guint32 m_press_time = 0;
  // A move handed to the window manager. It grabs the pointer and keyboard,
  // which X reports as a focus change; the window keeps the focus all the same,
  // so that change is held back (m_focus_held) and never reaches the handler.
  bool m_moving = false;
  bool m_focus_held = false;
  int m_last_focus_mode = 0; // of the latest focus change X reported for this window
  bool m_destroyed = false;
};

} // namespace korvan::detail::gtk
