// The GTK 3 + WebKitGTK backend (X11): the display, the web context that every
// window shares, the asset protocol, the loop and the raw focus filter. With
// its window, tray and bridge-script files (and the test-only gtk_testing.cpp)
// the only code that sees the toolkit.
#include "gtk_backend.hpp"

#include "gtk_bridge_script.hpp"
#include "gtk_tray.hpp"
#include "gtk_window.hpp"

#include <korvan/builder.hpp>
#include <korvan/dialog.hpp>
#include <korvan/startup.hpp>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

namespace korvan::detail::gtk {
namespace {

std::filesystem::path xdg_dir(const char *var, const char *fallback_under_home) {
  if (const char *v = g_getenv(var); v != nullptr && *v != '\0' && g_path_is_absolute(v)) {
    return v;
  }
  return std::filesystem::path(g_get_home_dir()) / fallback_under_home;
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

/** Turns the default main context until `done` answers true or `limit` has passed; answers done(). */
bool turn_loop_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(limit.count()) * G_TIME_SPAN_MILLISECOND;
  while (!done()) {
    if (g_get_monotonic_time() >= until) {
      return done();
    }
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) {
      g_usleep(2 * G_TIME_SPAN_MILLISECOND);
    }
  }
  return true;
}

/** How long the end of the program waits for the web helper processes to end. */
constexpr std::chrono::milliseconds helpers_end_limit{5000};

/** The exit code of a program whose display went away under it. */
constexpr int display_lost_exit_code = 1;

/** The backend whose display Xlib reports lost: Xlib keeps one such handler per process. */
gtk_backend *display_owner = nullptr;

struct idle_work {
  std::function<void()> work;
};

gboolean run_idle(gpointer data) noexcept {
  std::unique_ptr<idle_work> item(static_cast<idle_work *>(data));
  // Work queued onto the loop reports through its own results.
  guarded("work queued onto the event loop", [&] { item->work(); });
  return G_SOURCE_REMOVE;
}

} // namespace

gtk_backend::gtk_backend() = default;

gtk_backend::~gtk_backend() {
  if (m_replacing != 0) g_source_remove(m_replacing);
  for (const auto &watch : m_stop_watches)
    if (watch.source != 0) g_source_remove(watch.source);
  if (m_held_source != 0) g_source_remove(m_held_source);
  if (m_held_signals >= 0) ::close(m_held_signals);
  m_tray.reset();
  // Dropping the last reference to the context and its data manager closes
  // the storage session: the storage process writes local storage out and
  // ends with the other web helpers. The loop turns until they have ended,
  // or a write made just before Quit could be lost with a killed helper.
  if (m_web) {
    m_web.reset();
    if (!turn_loop_until([] { return !has_child_processes(); }, helpers_end_limit)) {
      log_failure("quitting",
                  "the web helper processes did not end within " + std::to_string(helpers_end_limit.count()) + " ms");
    }
  }
  if (m_filtering) {
    gdk_window_remove_filter(nullptr, &gtk_backend::on_x_event, this);
  }
  if (display_owner == this) display_owner = nullptr;
}

status gtk_backend::init(host_core &core, const context &ctx) {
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
    // The toolkit's own handler ends the process where the display is lost,
    // before the pages could store what they hold.
    display_owner = this;
    XSetIOErrorHandler(&gtk_backend::on_display_lost);
    XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(m_display), &gtk_backend::after_display_lost, this);
  }

  gobject_ptr<WebKitWebsiteDataManager> data;
  if (ctx.ephemeral_web_data) {
    data = gobject_ptr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
  } else {
    const auto data_dir = xdg_dir("XDG_DATA_HOME", ".local/share") / ctx.identity.package_name;
    const auto cache_dir = xdg_dir("XDG_CACHE_HOME", ".cache") / ctx.identity.package_name;
    data = gobject_ptr<WebKitWebsiteDataManager>(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  }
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

result<std::unique_ptr<window>> gtk_backend::create_window(const WindowDef &def) {
  auto w = std::make_unique<gtk_window>(*this, def);
  if (w->view() == nullptr) {
    return fail("the web view could not be made");
  }
  return std::unique_ptr<window>(std::move(w));
}

void gtk_backend::destroy_window(window &w) { static_cast<gtk_window &>(w).destroy(); }

status gtk_backend::add_tray(app &owner, tray_spec spec) {
  auto tray = std::make_unique<gtk_tray>(owner, std::move(spec));
  if (auto s = tray->create(m_display); !s) {
    return s;
  }
  m_tray = std::move(tray);
  return ok_status();
}

int gtk_backend::run_loop() {
  m_running = true;
  gtk_main();
  m_running = false;
  m_loop_ended = true;
  // The program is ending: its icon goes at once, while the pages settle.
  m_tray.reset();
  return m_exit_code;
}

bool gtk_backend::run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  return turn_loop_until(done, limit);
}

status gtk_backend::quit(int code) {
  // Once the loop has ended the program is ending already.
  if (m_loop_ended) return ok_status();
  m_exit_code = code;
  if (!m_running && gtk_main_level() == 0) {
    // Asked before the loop runs: the loop ends as soon as it starts.
    dispatch([] { gtk_main_quit(); });
    return ok_status();
  }
  gtk_main_quit();
  return ok_status();
}

void gtk_backend::watch_stop_signals() {
  if (stop_signals_held() && m_held_signals < 0) {
    // Held back in the threads and helpers started since: a signal that none
    // of the threads takes waits, and is read here.
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    m_held_signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_held_signals >= 0)
      m_held_source = g_unix_fd_add(m_held_signals, G_IO_IN, &gtk_backend::on_held_signal, this);
    else
      log_failure("watching the stop signals", "signalfd failed");
  }
  // A thread that a library started before they were held takes them as they
  // come: the handlers turn that into the same call on the loop.
  const std::array<int, 3> signals{SIGTERM, SIGINT, SIGHUP};
  for (std::size_t i = 0; i < signals.size(); ++i) {
    stop_watch &watch = m_stop_watches.at(i);
    if (watch.source != 0) continue;
    watch.owner = this;
    watch.signo = signals.at(i);
    watch.source = g_unix_signal_add(watch.signo, &gtk_backend::on_stop_signal, &watch);
  }
}

gboolean gtk_backend::on_held_signal(gint fd, GIOCondition /*condition*/, gpointer data) noexcept {
  auto *self = static_cast<gtk_backend *>(data);
  signalfd_siginfo info{};
  // Read whatever came, so the descriptor quiets down, after the loop too.
  while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (self->m_running) {
      guarded("a stop signal", [&] { self->m_core->on_stop_signal(static_cast<int>(info.ssi_signo)); });
    }
  }
  return G_SOURCE_CONTINUE;
}

gboolean gtk_backend::on_stop_signal(gpointer data) noexcept {
  const auto *watch = static_cast<const stop_watch *>(data);
  // After the loop the program is ending already, within its own bound.
  if (watch->owner->m_running) {
    guarded("a stop signal", [&] { watch->owner->m_core->on_stop_signal(watch->signo); });
  }
  return G_SOURCE_CONTINUE;
}

int gtk_backend::on_display_lost(Display * /*display*/) noexcept {
  gtk_backend *self = display_owner;
  if (self == nullptr || self->m_display_lost) return 0;
  self->m_display_lost = true;
  guarded("the end of the display", [&] {
    log_failure("the display",
                "the connection to the X server is lost; ending once the pages still running have stored their writes");
    log_if_failed(self->quit(display_lost_exit_code), "ending the loop after the display was lost");
    // A question up turns a loop of its own, which would spin on the lost connection and keep the end waiting.
    dismiss_questions();
  });
  return 0;
}

bool gtk_backend::display_gone() noexcept {
  if (m_display_lost) return true;
  if (m_display == nullptr || !GDK_IS_X11_DISPLAY(m_display)) return false;
  Display *xdisplay = gdk_x11_display_get_xdisplay(m_display);
  // A peer that closed shows as a hang-up even while events it sent before are unread.
  pollfd connection{ConnectionNumber(xdisplay), POLLIN | POLLRDHUP, 0};
  if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) {
    on_display_lost(nullptr);
    return true;
  }
  // The web processes have been seen to end with a killed server before its end reached
  // this connection: a round trip waits for the server's answer or its end (which
  // Xlib's error handler records), and costs a live server a moment.
  XSync(xdisplay, False);
  if (m_display_lost) return true;
  // A new web process opens a connection of its own, and the toolkit ends this program when
  // it cannot: a server that no longer takes one is gone for them, whatever this connection says.
  Display *probe = XOpenDisplay(DisplayString(xdisplay));
  if (probe == nullptr) {
    on_display_lost(nullptr);
    return true;
  }
  XCloseDisplay(probe);
  return false;
}

void gtk_backend::after_display_lost(Display * /*display*/, void * /*data*/) noexcept {
  // Returning lets the toolkit unwind: Xlib fails every later request at once.
  // The end of run() then settles the pages still running (those whose web
  // process held a connection of its own end with the display) and closes the
  // web context, so the storage process writes out what it holds.
}

void gtk_backend::dispatch(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_idle, new idle_work{std::move(work)}, nullptr);
}

bool gtk_backend::deliver(window &to, const std::string &message) {
  auto &w = static_cast<gtk_window &>(to);
  if (w.view() == nullptr || w.process_gone()) {
    return false;
  }
  const std::string script = deliver_script(message);
  webkit_web_view_evaluate_javascript(w.view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

GdkFilterReturn gtk_backend::on_x_event(GdkXEvent *native_event, GdkEvent * /*event*/, gpointer data) noexcept {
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

void gtk_backend::on_asset_request(WebKitURISchemeRequest *request, gpointer data) noexcept {
  auto *self = static_cast<gtk_backend *>(data);
  try {
    const char *path = webkit_uri_scheme_request_get_path(request);
    const char *uri = webkit_uri_scheme_request_get_uri(request);
    auto served = is_asset_origin(uri != nullptr ? uri : "")
                      ? self->m_core->on_asset_request(path != nullptr ? path : "/")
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
    log_current_exception("serving an asset");
    GError *err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the asset could not be served");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
  }
}

void gtk_backend::add_live(gtk_window *w) { m_live.push_back(w); }

void gtk_backend::remove_live(gtk_window *w) noexcept {
  m_live.erase(std::remove(m_live.begin(), m_live.end(), w), m_live.end());
}

WebKitWebView *gtk_backend::related_view() const noexcept {
  for (const gtk_window *w : m_live) {
    if (w->view() != nullptr && !w->process_gone()) {
      return w->view();
    }
  }
  return nullptr;
}

void gtk_backend::replace_dead_views_soon() {
  if (m_replacing != 0) return;
  /** Long enough for every view of the ended process to hear of it. */
  constexpr guint gather_ms = 100;
  m_replacing = g_timeout_add(
      gather_ms,
      [](gpointer data) noexcept -> gboolean {
        auto *self = static_cast<gtk_backend *>(data);
        self->m_replacing = 0;
        // Views that ended with the display have nowhere to be shown again.
        if (self->display_gone()) return G_SOURCE_REMOVE;
        // A copy: replacing a view changes nothing of the list, but stay safe against it.
        const std::vector<gtk_window *> live = self->m_live;
        for (gtk_window *w : live) {
          if (self->is_live(w) && w->process_gone()) w->replace_view();
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

bool gtk_backend::is_live(const gtk_window *w) const noexcept {
  return std::find(m_live.begin(), m_live.end(), w) != m_live.end();
}

} // namespace korvan::detail::gtk

namespace korvan::detail {
std::unique_ptr<backend> make_platform_backend() { return std::make_unique<gtk::gtk_backend>(); }
} // namespace korvan::detail
