// The GTK 3 + WebKitGTK backend (X11). The only place, with gtk_window.hpp and
// the test-only gtk_testing.cpp, that sees the toolkit.
#include "gtk_window.hpp"

#include <korvan/app.hpp>
#include <korvan/builder.hpp>

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

namespace korvan::detail::gtk {
namespace {

// Toolkit quirks live here, so that no deprecation pragma sits in logic.
namespace compat {
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkStatusIcon *status_icon_new(GdkPixbuf *pixbuf) { return gtk_status_icon_new_from_pixbuf(pixbuf); }
void status_icon_set_tooltip(GtkStatusIcon *icon, const char *text) {
  gtk_status_icon_set_tooltip_text(icon, text);
  gtk_status_icon_set_title(icon, text);
}
void status_icon_set_visible(GtkStatusIcon *icon, bool on) { gtk_status_icon_set_visible(icon, on ? TRUE : FALSE); }
bool status_icon_geometry(GtkStatusIcon *icon, GdkRectangle *area) {
  return gtk_status_icon_get_geometry(icon, nullptr, area, nullptr) == TRUE;
}
void popup_menu_at_icon(GtkMenu *menu, GtkStatusIcon *icon, guint button, guint32 time) {
  gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
}
G_GNUC_END_IGNORE_DEPRECATIONS
} // namespace compat

std::string random_token() {
  std::random_device rd;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    g_snprintf(part, sizeof part, "%08x", static_cast<unsigned>(rd()));
    token += part;
  }
  return token;
}

std::int32_t clamp_i32(double v) {
  return static_cast<std::int32_t>(std::clamp(std::round(v), static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::uint32_t clamp_u32(double v) {
  return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

monitor to_monitor(GdkMonitor *m) {
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  const double s = gdk_monitor_get_scale_factor(m);
  const char *model = gdk_monitor_get_model(m);
  return monitor{model != nullptr ? model : "", {clamp_i32(g.x * s), clamp_i32(g.y * s)},
                 {clamp_u32(g.width * s), clamp_u32(g.height * s)}, s};
}

std::filesystem::path xdg_dir(const char *var, const char *fallback_under_home) {
  if (const char *v = g_getenv(var); v != nullptr && *v != '\0' && g_path_is_absolute(v)) {
    return v;
  }
  return std::filesystem::path(g_get_home_dir()) / fallback_under_home;
}

/** An XEmbed notification area is present on the default screen. */
bool has_xembed_tray(GdkDisplay *display) {
  if (!GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  Display *x = gdk_x11_display_get_xdisplay(display);
  const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom atom = XInternAtom(x, name.c_str(), False);
  return XGetSelectionOwner(x, atom) != None;
}

/** A focus change that a grab causes, not one of the window manager's focus. */
bool is_grab_mode(int mode) {
  return mode == NotifyGrab || mode == NotifyUngrab || mode == XINotifyPassiveGrab || mode == XINotifyPassiveUngrab;
}

/** The focus details that move the focus into or out of a toplevel (the toolkit ignores the others). */
bool moves_focus(int detail) {
  return detail == NotifyAncestor || detail == NotifyVirtual || detail == NotifyNonlinear ||
         detail == NotifyNonlinearVirtual;
}

/** Whether this process still has child processes (the web helpers). */
bool has_child_processes() {
  std::error_code ec;
  for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    gchar *text = nullptr;
    const auto file = task.path() / "children";
    if (g_file_get_contents(file.c_str(), &text, nullptr, nullptr) == TRUE) {
      const bool any = text[0] != '\0' && text[0] != '\n';
      g_free(text);
      if (any) {
        return true;
      }
    }
  }
  return false;
}

struct idle_work {
  std::function<void()> work;
};

gboolean run_idle(gpointer data) noexcept {
  std::unique_ptr<idle_work> item(static_cast<idle_work *>(data));
  try {
    item->work();
  } catch (...) {
    // Work queued onto the loop reports through its own results; nothing may
    // unwind into GLib.
  }
  return G_SOURCE_REMOVE;
}

} // namespace

/** The tray icon: an XEmbed status icon, or an indicator where no XEmbed area exists. */
class gtk_tray {
public:
  gtk_tray(app &owner, tray_spec spec) : m_app(owner), m_spec(std::move(spec)) {}
  gtk_tray(const gtk_tray &) = delete;
  gtk_tray &operator=(const gtk_tray &) = delete;
  gtk_tray(gtk_tray &&) = delete;
  gtk_tray &operator=(gtk_tray &&) = delete;
  ~gtk_tray() {
    m_signals.clear();
    if (m_icon) {
      compat::status_icon_set_visible(m_icon.get(), false);
    }
    if (!m_icon_dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(m_icon_dir, ec);
    }
  }

  status create(GdkDisplay *display) {
    const auto &img = m_spec.icon;
    if (img.width == 0 || img.height == 0 || img.pixels.size() != std::size_t{img.width} * img.height * 4) {
      return fail("the tray icon image is not RGBA of its stated size");
    }
    m_pixels = img.pixels; // the pixbuf borrows these bytes
    m_pixbuf = gobject_ptr<GdkPixbuf>(gdk_pixbuf_new_from_data(m_pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                               static_cast<int>(img.width), static_cast<int>(img.height),
                                                               static_cast<int>(img.width * 4), nullptr, nullptr));
    if (!m_pixbuf) {
      return fail("cannot make the tray icon image");
    }
    m_menu = gobject_ptr<GtkWidget>(gtk_menu_new());
    for (const auto &item : m_spec.menu) {
      GtkWidget *w = gtk_menu_item_new_with_label(item.text.c_str());
      if (w == nullptr) {
        return fail("cannot make the menu item " + item.id);
      }
      gtk_widget_set_sensitive(w, item.enabled ? TRUE : FALSE);
      g_object_set_data_full(G_OBJECT(w), "korvan-id", g_strdup(item.id.c_str()), g_free);
      m_signals.push_back(
          std::make_unique<signal_connection>(w, "activate", G_CALLBACK(&gtk_tray::on_menu_item), this));
      gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), w);
    }
    gtk_widget_show_all(m_menu.get());
    return has_xembed_tray(display) ? create_status_icon() : create_indicator();
  }

private:
  status create_status_icon() {
    m_icon = gobject_ptr<GtkStatusIcon>(compat::status_icon_new(m_pixbuf.get()));
    if (!m_icon) {
      return fail("cannot make the tray icon");
    }
    compat::status_icon_set_tooltip(m_icon.get(), m_spec.tooltip.c_str());
    m_signals.push_back(std::make_unique<signal_connection>(m_icon.get(), "button-press-event",
                                                            G_CALLBACK(&gtk_tray::on_button), this));
    m_signals.push_back(std::make_unique<signal_connection>(m_icon.get(), "button-release-event",
                                                            G_CALLBACK(&gtk_tray::on_button), this));
    compat::status_icon_set_visible(m_icon.get(), true);
    return ok_status();
  }

  status create_indicator() {
    // An indicator takes its image from a file; it lives in a private folder of
    // the runtime directory for as long as the icon does.
    gchar *dir = g_dir_make_tmp("korvan-tray-XXXXXX", nullptr);
    if (dir == nullptr) {
      return fail("cannot make a folder for the tray icon");
    }
    m_icon_dir = dir;
    g_free(dir);
    const auto file = m_icon_dir / (m_spec.id + ".png");
    if (gdk_pixbuf_save(m_pixbuf.get(), file.c_str(), "png", nullptr, nullptr) == FALSE) {
      return fail("cannot write the tray icon image");
    }
    m_indicator = gobject_ptr<AppIndicator>(
        app_indicator_new_with_path(m_spec.id.c_str(), m_spec.id.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                    m_icon_dir.c_str()));
    if (!m_indicator) {
      return fail("cannot make the tray icon");
    }
    app_indicator_set_title(m_indicator.get(), m_spec.tooltip.c_str());
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    return ok_status();
  }

  static void on_menu_item(GtkMenuItem *item, gpointer data) noexcept {
    auto *self = static_cast<gtk_tray *>(data);
    try {
      const auto *id = static_cast<const char *>(g_object_get_data(G_OBJECT(item), "korvan-id"));
      if (id != nullptr && self->m_spec.on_menu) {
        self->m_spec.on_menu(self->m_app, id);
      }
    } catch (...) {
      // A handler's failure must not unwind into GTK.
    }
  }

  static gboolean on_button(GtkStatusIcon *icon, GdkEventButton *e, gpointer data) noexcept {
    auto *self = static_cast<gtk_tray *>(data);
    try {
      tray_event ev;
      ev.kind = e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS ? tray_event_kind::double_click
                                                                            : tray_event_kind::click;
      ev.button = e->button == 1 ? mouse_button::left : e->button == 3 ? mouse_button::right : mouse_button::middle;
      ev.state = e->type == GDK_BUTTON_RELEASE ? button_state::up : button_state::down;
      const double s = gdk_window_get_scale_factor(e->window);
      GdkRectangle area{};
      if (compat::status_icon_geometry(icon, &area)) {
        ev.icon_rect = {area.x * s, area.y * s, area.width * s, area.height * s};
      }
      ev.pointer = {clamp_i32(e->x_root * s), clamp_i32(e->y_root * s)};
      const bool opens_menu = e->type == GDK_BUTTON_PRESS &&
                              (e->button == 3 || (e->button == 1 && self->m_spec.menu_on_left_click));
      if (opens_menu) {
        compat::popup_menu_at_icon(GTK_MENU(self->m_menu.get()), icon, e->button, e->time);
      }
      if (self->m_spec.on_event) {
        self->m_spec.on_event(self->m_app, ev);
      }
    } catch (...) {
      // As above.
    }
    return TRUE;
  }

  app &m_app;
  tray_spec m_spec;
  std::vector<std::uint8_t> m_pixels;
  gobject_ptr<GdkPixbuf> m_pixbuf;
  gobject_ptr<GtkWidget> m_menu;
  gobject_ptr<GtkStatusIcon> m_icon;
  gobject_ptr<AppIndicator> m_indicator;
  std::filesystem::path m_icon_dir;
  std::vector<std::unique_ptr<signal_connection>> m_signals;
};

class gtk_backend final : public backend {
public:
  ~gtk_backend() override {
    m_tray.reset();
    // The web processes write local storage late; dropping the last reference
    // to the context and its data manager closes the storage session, and the
    // loop turns until the helper processes have written and ended (or 3 s
    // passed), or a change made just before Quit is lost.
    if (m_web) {
      m_web.reset();
      const gint64 until = g_get_monotonic_time() + 3000 * G_TIME_SPAN_MILLISECOND;
      while (g_get_monotonic_time() < until && has_child_processes()) {
        if (g_main_context_iteration(nullptr, FALSE) == FALSE) {
          g_usleep(5 * G_TIME_SPAN_MILLISECOND);
        }
      }
    }
    if (m_filtering) {
      gdk_window_remove_filter(nullptr, &gtk_backend::on_x_event, this);
    }
  }

  status init(host_core &core, const context &ctx) override {
    m_core = &core;
    m_ctx = &ctx;
    g_set_prgname(ctx.identity.package_name.c_str());
    g_set_application_name(ctx.identity.product_name.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
      return fail("cannot open the display");
    }
    m_display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(m_display)) {
      int first_event = 0;
      int first_error = 0;
      if (XQueryExtension(gdk_x11_display_get_xdisplay(m_display), "XInputExtension", &m_xi_opcode, &first_event,
                          &first_error) == False) {
        m_xi_opcode = -1;
      }
      // Sees each focus change with its mode before the toolkit hides the mode.
      gdk_window_add_filter(nullptr, &gtk_backend::on_x_event, this);
      m_filtering = true;
    }

    const auto data_dir = xdg_dir("XDG_DATA_HOME", ".local/share") / ctx.identity.package_name;
    const auto cache_dir = xdg_dir("XDG_CACHE_HOME", ".cache") / ctx.identity.package_name;
    gobject_ptr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    m_web = gobject_ptr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));
    if (!m_web) {
      return fail("cannot create the web context");
    }
    webkit_web_context_set_cache_model(m_web.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(asset_scheme);
    // Secure and CORS-enabled, so module scripts and fetches of our own files load.
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(m_web.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(m_web.get(), scheme.c_str(), &gtk_backend::on_asset_request, this, nullptr);

    if (!ctx.default_icon.pixels.empty() &&
        ctx.default_icon.pixels.size() == std::size_t{ctx.default_icon.width} * ctx.default_icon.height * 4) {
      m_icon_pixels = ctx.default_icon.pixels;
      gobject_ptr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
          m_icon_pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(ctx.default_icon.width),
          static_cast<int>(ctx.default_icon.height), static_cast<int>(ctx.default_icon.width * 4), nullptr, nullptr));
      gtk_window_set_default_icon(icon.get());
    }
    return ok_status();
  }

  result<std::unique_ptr<window>> create_window(const WindowDef &def) override {
    auto w = std::make_unique<gtk_window>(*this, def);
    if (w->view() == nullptr) {
      return fail("the web view could not be made");
    }
    return std::unique_ptr<window>(std::move(w));
  }

  void destroy_window(window &w) override { static_cast<gtk_window &>(w).destroy(); }

  status add_tray(app &owner, tray_spec spec) override {
    auto tray = std::make_unique<gtk_tray>(owner, std::move(spec));
    if (auto s = tray->create(m_display); !s) {
      return s;
    }
    m_tray = std::move(tray);
    return ok_status();
  }

  int run_loop() override {
    m_running = true;
    gtk_main();
    m_running = false;
    return m_exit_code;
  }

  status quit(int code) override {
    m_exit_code = code;
    if (!m_running && gtk_main_level() == 0) {
      // Asked before the loop runs: the loop ends as soon as it starts.
      dispatch([] { gtk_main_quit(); });
      return ok_status();
    }
    gtk_main_quit();
    return ok_status();
  }

  void dispatch(std::function<void()> work) override {
    g_idle_add_full(G_PRIORITY_DEFAULT, &run_idle, new idle_work{std::move(work)}, nullptr);
  }

  void deliver(window &to, const std::string &message) override {
    auto &w = static_cast<gtk_window &>(to);
    if (w.view() == nullptr) {
      return;
    }
    const std::string script = "window.__KORVAN__ && window.__KORVAN__.deliver(" + nlohmann::json(message).dump() + ");";
    webkit_web_view_evaluate_javascript(w.view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void add_live(gtk_window *w) { m_live.push_back(w); }
  void remove_live(gtk_window *w) noexcept { m_live.erase(std::remove(m_live.begin(), m_live.end(), w), m_live.end()); }
  [[nodiscard]] bool is_live(const gtk_window *w) const noexcept {
    return std::find(m_live.begin(), m_live.end(), w) != m_live.end();
  }

  [[nodiscard]] host_core &core() const noexcept { return *m_core; }
  [[nodiscard]] WebKitWebContext *web() const noexcept { return m_web.get(); }
  [[nodiscard]] GdkDisplay *display() const noexcept { return m_display; }

private:
  static GdkFilterReturn on_x_event(GdkXEvent *native_event, GdkEvent * /*event*/, gpointer data) noexcept {
    auto *self = static_cast<gtk_backend *>(data);
    const auto *xe = static_cast<const XEvent *>(native_event);
    Window xid = None;
    bool in = false;
    int mode = 0;
    int detail = 0;
    if (xe->type == FocusIn || xe->type == FocusOut) {
      xid = xe->xfocus.window;
      in = xe->type == FocusIn;
      mode = xe->xfocus.mode;
      detail = xe->xfocus.detail;
    } else if (xe->type == GenericEvent && xe->xcookie.extension == self->m_xi_opcode && xe->xcookie.data != nullptr &&
               (xe->xcookie.evtype == XI_FocusIn || xe->xcookie.evtype == XI_FocusOut)) {
      const auto *fe = static_cast<const XIFocusInEvent *>(xe->xcookie.data);
      xid = fe->event;
      in = xe->xcookie.evtype == XI_FocusIn;
      mode = fe->mode;
      detail = fe->detail;
    } else {
      return GDK_FILTER_CONTINUE;
    }
    if (GdkWindow *gw = gdk_x11_window_lookup_for_display(self->m_display, xid)) {
      for (gtk_window *w : self->m_live) {
        if (w->owns(gw)) {
          w->on_x_focus(in, mode, detail);
          break;
        }
      }
    }
    return GDK_FILTER_CONTINUE;
  }

  static void on_asset_request(WebKitURISchemeRequest *request, gpointer data) noexcept {
    auto *self = static_cast<gtk_backend *>(data);
    try {
      const char *path = webkit_uri_scheme_request_get_path(request);
      const char *uri = webkit_uri_scheme_request_get_uri(request);
      auto served = is_asset_origin(uri != nullptr ? uri : "") ? self->m_core->on_asset_request(path != nullptr ? path : "/")
                                                               : result<served_asset>(fail("not found"));
      if (!served) {
        GError *err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
        return;
      }
      auto *body = new std::vector<unsigned char>(std::move(served.value().body));
      GBytes *bytes = g_bytes_new_with_free_func(
          body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<unsigned char> *>(p); }, body);
      gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
      g_bytes_unref(bytes);
      gobject_ptr<WebKitURISchemeResponse> response(
          webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body->size())));
      webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
      webkit_uri_scheme_response_set_content_type(response.get(), served.value().mime.c_str());
      SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      soup_message_headers_append(headers, "Content-Type", served.value().mime.c_str());
      soup_message_headers_append(headers, "Content-Security-Policy", self->m_ctx->security_policy.c_str());
      soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
      webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
      webkit_uri_scheme_request_finish_with_response(request, response.get());
    } catch (...) {
      GError *err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the asset could not be served");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
    }
  }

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

  friend class gtk_window;
};

gtk_window::gtk_window(gtk_backend &owner, const WindowDef &def)
    : m_owner(owner), m_label(def.label), m_token(random_token()) {
  // GTK keeps its own reference to a toplevel until it is destroyed; this is ours.
  m_window = gobject_ptr<GtkWidget>(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  GtkWindow *w = native();
  gtk_window_set_title(w, def.title.c_str());
  gtk_window_set_decorated(w, def.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(w, def.resizable ? TRUE : FALSE);
  gtk_window_set_keep_above(w, def.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(w, def.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(w, def.skip_taskbar ? TRUE : FALSE);
  if (def.center) {
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_default_size(w, static_cast<int>(std::lround(def.width)), static_cast<int>(std::lround(def.height)));
  if (def.min_width || def.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(def.min_width.value_or(1)));
    hints.min_height = static_cast<int>(std::lround(def.min_height.value_or(1)));
    gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }

  m_content = gobject_ptr<WebKitUserContentManager>(webkit_user_content_manager_new());
  const std::string prelude =
      "(() => {\nconst handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvan;\n"
      "if (!handler) return;\nconst token = " +
      nlohmann::json(m_token).dump() + ";\nconst send = (text) => handler.postMessage(token + text);\n";
  const std::string script =
      prelude + static_cast<const host_core &>(m_owner.core()).bridge_script(*this) + "\n})();";
  const std::string pattern = std::string(asset_origin) + "/*";
  const gchar *allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript *user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(m_content.get(), user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), "korvan", nullptr);

  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_owner.web(), "user-content-manager",
                                        m_content.get(), nullptr));
  WebKitSettings *settings = webkit_web_view_get_settings(m_view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (!def.resizable) {
    // A fixed window takes its size from its content's request.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), static_cast<int>(std::lround(def.width)),
                                static_cast<int>(std::lround(def.height)));
  }
  gtk_container_add(GTK_CONTAINER(m_window.get()), GTK_WIDGET(m_view));

  auto connect = [this](gpointer instance, const char *signal, GCallback cb) {
    m_signals.push_back(std::make_unique<signal_connection>(instance, signal, cb, this));
  };
  connect(m_window.get(), "delete-event", G_CALLBACK(&gtk_window::on_delete));
  connect(m_window.get(), "focus-in-event", G_CALLBACK(&gtk_window::on_focus_in));
  connect(m_window.get(), "focus-out-event", G_CALLBACK(&gtk_window::on_focus_out));
  connect(m_window.get(), "configure-event", G_CALLBACK(&gtk_window::on_configure));
  // "event" runs before the view's own press handler, which stops the press signal.
  connect(m_view, "event", G_CALLBACK(&gtk_window::on_view_event));
  connect(m_view, "decide-policy", G_CALLBACK(&gtk_window::on_decide_policy));
  connect(m_view, "create", G_CALLBACK(&gtk_window::on_create));
  connect(m_content.get(), "script-message-with-reply-received::korvan", G_CALLBACK(&gtk_window::on_script_message));

  gtk_widget_show(GTK_WIDGET(m_view));
  gtk_widget_realize(m_window.get());
  m_owner.add_live(this);
  const std::string uri = std::string(asset_origin) + "/" + def.url;
  webkit_web_view_load_uri(m_view, uri.c_str());
  if (def.visible) {
    gtk_widget_show(m_window.get());
  }
}

gtk_window::~gtk_window() { destroy(); }

void gtk_window::destroy() noexcept {
  if (m_destroyed) {
    return;
  }
  m_destroyed = true;
  m_owner.remove_live(this);
  m_signals.clear();
  if (m_window) {
    gtk_widget_destroy(m_window.get());
  }
  m_view = nullptr;
  m_window.reset();
}

double gtk_window::scale() const noexcept {
  return m_window ? static_cast<double>(gtk_widget_get_scale_factor(m_window.get())) : 1.0;
}

void gtk_window::raise_event(window_event event) noexcept {
  try {
    m_owner.core().on_window_event(*this, event);
  } catch (...) {
    // A handler's failure must not unwind into GTK.
  }
}

#define KORVAN_NEED_WINDOW()                                                                                           \
  if (m_destroyed) {                                                                                                   \
    return fail("the window " + m_label + " no longer exists");                                                        \
  }

status gtk_window::show() {
  KORVAN_NEED_WINDOW();
  gtk_widget_show(m_window.get());
  return ok_status();
}

status gtk_window::show_without_focus() {
  KORVAN_NEED_WINDOW();
  // The hint is read when the window maps, so it can be restored at once.
  gtk_window_set_focus_on_map(native(), FALSE);
  gtk_widget_show(m_window.get());
  gtk_window_set_focus_on_map(native(), TRUE);
  return ok_status();
}

status gtk_window::hide() {
  KORVAN_NEED_WINDOW();
  gtk_widget_hide(m_window.get());
  return ok_status();
}

status gtk_window::unminimize() {
  KORVAN_NEED_WINDOW();
  gtk_window_deiconify(native());
  return ok_status();
}

status gtk_window::minimize() {
  KORVAN_NEED_WINDOW();
  gtk_window_iconify(native());
  return ok_status();
}

status gtk_window::set_focus() {
  KORVAN_NEED_WINDOW();
  GdkWindow *gw = gtk_widget_get_window(m_window.get());
  const guint32 stamp = gw != nullptr && GDK_IS_X11_WINDOW(gw) ? gdk_x11_get_server_time(gw) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(native(), stamp);
  return ok_status();
}

result<bool> gtk_window::is_visible() const {
  KORVAN_NEED_WINDOW();
  return gtk_widget_get_visible(m_window.get()) == TRUE;
}

result<physical_position> gtk_window::outer_position() const {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  GdkWindow *gw = gtk_widget_get_window(m_window.get());
  if (gw != nullptr && gtk_widget_get_mapped(m_window.get())) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gw, &frame);
    return physical_position{clamp_i32(frame.x * s), clamp_i32(frame.y * s)};
  }
  int x = 0;
  int y = 0;
  gtk_window_get_position(native(), &x, &y);
  return physical_position{clamp_i32(x * s), clamp_i32(y * s)};
}

result<physical_size> gtk_window::outer_size() const {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  GdkWindow *gw = gtk_widget_get_window(m_window.get());
  if (gw != nullptr && gtk_widget_get_mapped(m_window.get())) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gw, &frame);
    return physical_size{clamp_u32(frame.width * s), clamp_u32(frame.height * s)};
  }
  return inner_size();
}

result<physical_size> gtk_window::inner_size() const {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  int w = 0;
  int h = 0;
  gtk_window_get_size(native(), &w, &h);
  return physical_size{clamp_u32(w * s), clamp_u32(h * s)};
}

status gtk_window::set_position(physical_position pos) {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  gtk_window_move(native(), static_cast<int>(std::lround(pos.x / s)), static_cast<int>(std::lround(pos.y / s)));
  return ok_status();
}

status gtk_window::set_size(physical_size size) {
  KORVAN_NEED_WINDOW();
  if (size.width == 0 || size.height == 0) {
    return fail("a window cannot be resized to nothing");
  }
  const double s = scale();
  gtk_window_resize(native(), std::max(1, static_cast<int>(std::lround(size.width / s))),
                    std::max(1, static_cast<int>(std::lround(size.height / s))));
  return ok_status();
}

status gtk_window::set_always_on_top(bool on) {
  KORVAN_NEED_WINDOW();
  if (on) {
    gtk_window_set_keep_below(native(), FALSE);
  }
  gtk_window_set_keep_above(native(), on ? TRUE : FALSE);
  return ok_status();
}

status gtk_window::set_always_on_bottom(bool on) {
  KORVAN_NEED_WINDOW();
  if (on) {
    gtk_window_set_keep_above(native(), FALSE);
  }
  gtk_window_set_keep_below(native(), on ? TRUE : FALSE);
  return ok_status();
}

status gtk_window::set_skip_taskbar(bool skip) {
  KORVAN_NEED_WINDOW();
  gtk_window_set_skip_taskbar_hint(native(), skip ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(native(), skip ? TRUE : FALSE);
  return ok_status();
}

result<std::optional<monitor>> gtk_window::current_monitor() const {
  KORVAN_NEED_WINDOW();
  GdkWindow *gw = gtk_widget_get_window(m_window.get());
  if (gw == nullptr) {
    return std::optional<monitor>{};
  }
  GdkMonitor *m = gdk_display_get_monitor_at_window(m_owner.display(), gw);
  if (m == nullptr) {
    return std::optional<monitor>{};
  }
  return std::optional<monitor>(to_monitor(m));
}

result<std::vector<monitor>> gtk_window::available_monitors() const {
  KORVAN_NEED_WINDOW();
  std::vector<monitor> out;
  const int n = gdk_display_get_n_monitors(m_owner.display());
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor *m = gdk_display_get_monitor(m_owner.display(), i)) {
      out.push_back(to_monitor(m));
    }
  }
  return out;
}

status gtk_window::start_dragging() {
  KORVAN_NEED_WINDOW();
  if (m_press_button == 0) {
    return fail("no pointer button is held down in the window " + m_label);
  }
  // The press's own time and root position: the window manager checks the
  // time against its grabs and moves the window by the pointer's offset from there.
  gtk_window_begin_move_drag(native(), static_cast<gint>(m_press_button), static_cast<gint>(m_press_x),
                             static_cast<gint>(m_press_y), m_press_time);
  // One press starts one move; the release goes to the window manager.
  m_press_button = 0;
  m_moving = true;
  return ok_status();
}

bool gtk_window::owns(GdkWindow *w) const noexcept {
  return m_window && gtk_widget_get_window(m_window.get()) == gdk_window_get_toplevel(w);
}

void gtk_window::on_x_focus(bool in, int mode, int detail) noexcept {
  if (!moves_focus(detail)) {
    return;
  }
  m_last_focus_mode = mode;
  if (!in && mode == NotifyWhileGrabbed && m_focus_held) {
    // The focus left for good while the move's grab hid it; the toolkit says
    // nothing more, so report the loss once this event has been handled.
    m_focus_held = false;
    m_moving = false;
    gtk_backend &owner = m_owner;
    m_owner.dispatch([&owner, self = this] {
      if (owner.is_live(self)) {
        self->raise_event(window_event::focus(false));
      }
    });
  }
}

#undef KORVAN_NEED_WINDOW

gboolean gtk_window::on_delete(GtkWidget * /*widget*/, GdkEvent * /*event*/, gpointer self) noexcept {
  static_cast<gtk_window *>(self)->raise_event(window_event(window_event_kind::close_requested));
  // The core destroys the window itself when nobody kept it.
  return TRUE;
}

gboolean gtk_window::on_focus_in(GtkWidget * /*widget*/, GdkEventFocus * /*event*/, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  if (self->m_focus_held) {
    // The move's grab ended with the focus still here: nothing changed.
    self->m_focus_held = false;
    self->m_moving = false;
    return FALSE;
  }
  self->raise_event(window_event::focus(true));
  return FALSE;
}

gboolean gtk_window::on_focus_out(GtkWidget * /*widget*/, GdkEventFocus * /*event*/, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  if (self->m_moving && is_grab_mode(self->m_last_focus_mode)) {
    self->m_focus_held = true;
    return FALSE;
  }
  self->m_moving = false;
  self->raise_event(window_event::focus(false));
  return FALSE;
}

gboolean gtk_window::on_configure(GtkWidget * /*widget*/, GdkEventConfigure *e, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  const auto pos = self->outer_position();
  if (pos && pos.value() != self->m_last_position) {
    const bool first = self->m_last_position.x == INT32_MIN;
    self->m_last_position = pos.value();
    if (!first) {
      self->raise_event(window_event::moved(pos.value()));
    }
  }
  const double s = self->scale();
  const physical_size size{clamp_u32(e->width * s), clamp_u32(e->height * s)};
  if (size != self->m_last_size) {
    self->m_last_size = size;
    self->raise_event(window_event::resized(size));
  }
  return FALSE;
}

gboolean gtk_window::on_view_event(GtkWidget * /*widget*/, GdkEvent *event, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  // A button event reaching the page means no move holds the pointer.
  if (event->type == GDK_BUTTON_RELEASE) {
    self->m_press_button = 0;
    self->m_moving = false;
  } else if (event->type == GDK_BUTTON_PRESS) {
    self->m_moving = false;
    const GdkEventButton *e = &event->button;
    self->m_press_button = e->button;
    self->m_press_x = e->x_root;
    self->m_press_y = e->y_root;
    self->m_press_time = e->time;
  }
  return FALSE;
}

gboolean gtk_window::on_decide_policy(WebKitWebView * /*view*/, WebKitPolicyDecision *decision,
                                      WebKitPolicyDecisionType type, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto *nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest *request = webkit_navigation_action_get_request(action);
    const char *uri = webkit_uri_request_get_uri(request);
    if (!self->m_owner.core().allows_navigation(uri != nullptr ? uri : "")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget *gtk_window::on_create(WebKitWebView * /*view*/, WebKitNavigationAction * /*action*/,
                                 gpointer /*self*/) noexcept {
  return nullptr; // pages never open windows of their own
}

gboolean gtk_window::on_script_message(WebKitUserContentManager * /*manager*/, JSCValue *value,
                                       WebKitScriptMessageReply *reply, gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  try {
    std::string text;
    if (jsc_value_is_string(value)) {
      gchar *s = jsc_value_to_string(value);
      text = s != nullptr ? s : "";
      g_free(s);
    }
    // Only the bridge script of the window's own top document knows the token;
    // anything else (a frame, a raw handler call) is treated as a foreign sender.
    std::string uri;
    if (text.size() >= self->m_token.size() && text.compare(0, self->m_token.size(), self->m_token) == 0) {
      text.erase(0, self->m_token.size());
      const char *view_uri = webkit_web_view_get_uri(self->m_view);
      uri = view_uri != nullptr ? view_uri : "";
    }
    const auto answer = self->m_owner.core().on_page_message(*self, uri, text);
    if (!answer) {
      webkit_script_message_reply_return_error_message(reply, answer.message().c_str());
      return TRUE;
    }
    const std::string json = answer.value().dump();
    JSCValue *out = jsc_value_new_from_json(jsc_value_get_context(value), json.c_str());
    webkit_script_message_reply_return_value(reply, out);
    g_object_unref(out);
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, "the bridge failed to answer");
  }
  return TRUE;
}

} // namespace korvan::detail::gtk

namespace korvan {
namespace detail {
std::unique_ptr<backend> make_platform_backend() { return std::make_unique<gtk::gtk_backend>(); }
} // namespace detail

// Defined with the backend so that the library which provides the platform's
// backend also provides the builder that picks it.
result<std::unique_ptr<app>> builder::build(context ctx) { return build(std::move(ctx), detail::make_platform_backend()); }
} // namespace korvan
