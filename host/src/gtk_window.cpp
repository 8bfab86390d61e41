#include "gtk_window.hpp"

#include "gtk_backend.hpp"
#include "gtk_bridge_script.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace korvan::detail::gtk {
namespace {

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

monitor to_monitor(GdkMonitor *m) {
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  const double s = gdk_monitor_get_scale_factor(m);
  GdkRectangle work;
  gdk_monitor_get_workarea(m, &work);
  const char *model = gdk_monitor_get_model(m);
  return monitor{model != nullptr ? model : "",
                 {to_pixel(g.x * s), to_pixel(g.y * s)},
                 {to_extent(g.width * s), to_extent(g.height * s)},
                 s,
                 rect{work.x * s, work.y * s, work.width * s, work.height * s}};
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

} // namespace

gtk_window::gtk_window(gtk_backend &owner, const WindowDef &def)
    : m_owner(owner), m_label(def.label), m_token(random_token()) {
  // GTK keeps its own reference to a toplevel until it is destroyed; this is ours.
  m_window = gobject_ptr<GtkWidget>(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  GtkWindow *w = native();
  gtk_window_set_title(w, def.title.c_str());
  gtk_window_set_decorated(w, def.decorations ? TRUE : FALSE);
  // A window of fixed size is held by equal minimum and maximum size hints,
  // not by the toolkit's own fixed size: that is taken from the page's natural
  // size, cut to the monitor, and no resize or size request brings it below.
  gtk_window_set_resizable(w, TRUE);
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
  const std::string script =
      injected_script(m_token, static_cast<const host_core &>(m_owner.core()).bridge_script(*this));
  const std::string pattern = std::string(asset_origin) + "/*";
  const gchar *allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript *user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(m_content.get(), user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), message_handler, nullptr);

  m_settings = gobject_ptr<WebKitSettings>(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(m_settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(m_settings.get(), FALSE);
  webkit_settings_set_hardware_acceleration_policy(m_settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (!def.resizable) {
    m_fixed_size = true;
    hold_size(static_cast<int>(std::lround(def.width)), static_cast<int>(std::lround(def.height)));
  }

  auto connect = [this](gpointer instance, const char *signal, GCallback cb) {
    m_signals.push_back(std::make_unique<signal_connection>(instance, signal, cb, this));
  };
  connect(m_window.get(), "delete-event", G_CALLBACK(&gtk_window::on_delete));
  connect(m_window.get(), "focus-in-event", G_CALLBACK(&gtk_window::on_focus_in));
  connect(m_window.get(), "focus-out-event", G_CALLBACK(&gtk_window::on_focus_out));
  connect(m_window.get(), "configure-event", G_CALLBACK(&gtk_window::on_configure));
  const std::string message_signal = std::string("script-message-with-reply-received::") + message_handler;
  connect(m_content.get(), message_signal.c_str(), G_CALLBACK(&gtk_window::on_script_message));

  m_uri = std::string(asset_origin) + "/" + def.url;
  make_view();
  gtk_widget_realize(m_window.get());
  m_owner.add_live(this);
  if (def.visible) {
    gtk_widget_show(m_window.get());
  }
}

void gtk_window::make_view() noexcept {
  // Our pages are of one origin: a view related to an earlier one shares its
  // web process (and context) instead of starting one of its own. Each view
  // keeps its own content manager, so each page gets its own bridge token.
  if (WebKitWebView *related = m_owner.related_view()) {
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", m_settings.get(),
                                          "user-content-manager", m_content.get(), nullptr));
  } else {
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_owner.web(), "settings",
                                          m_settings.get(), "user-content-manager", m_content.get(), nullptr));
  }
  m_process_gone = false;
  gtk_container_add(GTK_CONTAINER(m_window.get()), GTK_WIDGET(m_view));
  auto connect = [this](gpointer instance, const char *signal, GCallback cb) {
    m_view_signals.push_back(std::make_unique<signal_connection>(instance, signal, cb, this));
  };
  // "event" runs before the view's own press handler, which stops the press signal.
  connect(m_view, "event", G_CALLBACK(&gtk_window::on_view_event));
  connect(m_view, "decide-policy", G_CALLBACK(&gtk_window::on_decide_policy));
  connect(m_view, "create", G_CALLBACK(&gtk_window::on_create));
  connect(m_view, "web-process-terminated", G_CALLBACK(&gtk_window::on_web_process_terminated));
  connect(m_view, "notify::uri", G_CALLBACK(&gtk_window::on_uri_changed));
  gtk_widget_show(GTK_WIDGET(m_view));
  webkit_web_view_load_uri(m_view, m_uri.c_str());
}

void gtk_window::replace_view() noexcept {
  if (m_destroyed || m_view == nullptr || !m_process_gone) return;
  guarded("loading the page of the window " + m_label + " again", [&] {
    const bool had_focus = gtk_widget_has_focus(GTK_WIDGET(m_view)) != FALSE;
    m_view_signals.clear();
    // The window holds the view's only reference: it goes with its dead page.
    gtk_container_remove(GTK_CONTAINER(m_window.get()), GTK_WIDGET(m_view));
    m_view = nullptr;
    make_view();
    if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(m_view));
  });
}

gtk_window::~gtk_window() { destroy(); }

void gtk_window::hold_size(int width, int height) noexcept {
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(native(), nullptr, &hints,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void gtk_window::destroy() noexcept {
  if (m_destroyed) {
    return;
  }
  m_destroyed = true;
  m_owner.remove_live(this);
  m_view_signals.clear();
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
  guarded("an event of the window " + m_label, [&] { m_owner.core().on_window_event(*this, event); });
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
    return physical_position{to_pixel(frame.x * s), to_pixel(frame.y * s)};
  }
  int x = 0;
  int y = 0;
  gtk_window_get_position(native(), &x, &y);
  return physical_position{to_pixel(x * s), to_pixel(y * s)};
}

result<physical_size> gtk_window::outer_size() const {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  GdkWindow *gw = gtk_widget_get_window(m_window.get());
  if (gw != nullptr && gtk_widget_get_mapped(m_window.get())) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gw, &frame);
    return physical_size{to_extent(frame.width * s), to_extent(frame.height * s)};
  }
  return inner_size();
}

result<physical_size> gtk_window::inner_size() const {
  KORVAN_NEED_WINDOW();
  const double s = scale();
  int w = 0;
  int h = 0;
  gtk_window_get_size(native(), &w, &h);
  return physical_size{to_extent(w * s), to_extent(h * s)};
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
  const int width = std::max(1, static_cast<int>(std::lround(size.width / s)));
  const int height = std::max(1, static_cast<int>(std::lround(size.height / s)));
  if (m_fixed_size) hold_size(width, height);
  gtk_window_resize(native(), width, height);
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
  const physical_size size{to_extent(e->width * s), to_extent(e->height * s)};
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

void gtk_window::on_web_process_terminated(WebKitWebView * /*view*/, WebKitWebProcessTerminationReason reason,
                                           gpointer data) noexcept {
  auto *self = static_cast<gtk_window *>(data);
  // Ended on purpose by the program itself: nothing to bring back.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  guarded("the end of the page of the window " + self->m_label, [&] { self->m_owner.core().on_page_gone(*self); });
  if (self->m_owner.display_gone()) {
    // Its process ended with the display; without one no page can be loaded again.
    self->m_process_gone = true;
    return;
  }
  // A dead page stays blank and answers nothing; loaded again, it reads what storage holds,
  // and the writes it left waiting are taken up as a closed window's are.
  self->page_lost(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "web process ran out of memory"
                                                                     : "web process crashed",
                  true);
}

void gtk_window::on_uri_changed(WebKitWebView *view, GParamSpec * /*spec*/, gpointer data) noexcept {
  const char *uri = webkit_web_view_get_uri(view);
  if (uri != nullptr && *uri != '\0') return;
  // Judged once WebKit has finished: a crash empties the address too, and by then its
  // handler has begun a reload. The window may have gone meanwhile.
  auto *self = static_cast<gtk_window *>(data);
  self->m_owner.dispatch([owner = &self->m_owner, self] {
    if (owner->is_live(self)) self->recover_if_blank();
  });
}

void gtk_window::recover_if_blank() noexcept {
  if (m_view == nullptr || m_owner.display_gone()) return;
  const char *uri = webkit_web_view_get_uri(m_view);
  if (uri != nullptr && *uri != '\0') return;
  // On a loaded machine WebKit has been seen to end the web process our views share while
  // one of them was still starting its load, report no crash, and leave every view with no
  // page at all: without this they would stay blank until the program is started again.
  page_lost("page was dropped with no crash reported", false);
}

void gtk_window::page_lost(const std::string &what, bool reload) noexcept {
  guarded("loading the page of the window " + m_label + " again", [&] {
    // A page that keeps failing is left blank rather than loaded in a loop.
    if (++m_page_restarts > max_page_restarts) {
      log_failure("showing the page of the window " + m_label, "its " + what + " again; it stays blank");
      return;
    }
    log_failure("showing the page of the window " + m_label, "its " + what + "; loading it again");
    if (reload) {
      // Reloaded, each view would start a web process of its own. A new view
      // shares one again, as at start: the backend replaces every view that
      // lost its process once all of them have heard (see replace_dead_views).
      m_process_gone = true;
      m_owner.replace_dead_views_soon();
    } else {
      webkit_web_view_load_uri(m_view, m_uri.c_str());
    }
  });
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
    log_current_exception("a bridge request of the window " + self->m_label);
    webkit_script_message_reply_return_error_message(reply, "the bridge failed to answer");
  }
  return TRUE;
}

} // namespace korvan::detail::gtk
