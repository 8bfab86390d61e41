/*
 * Shows an icon with a menu in the notification area and passes clicks, menu choices and changes
 * of visibility to the callbacks of its spec. create() builds the image and menu that both kinds
 * of icon share, then makes a status icon where an XEmbed area exists, or else an indicator. An
 * indicator that connects drops the status icon, and one that falls back borrows it or has it
 * made. Handlers get the gtk_tray as a raw pointer, so they must be disconnected before it goes. A
 * one-shot timer reports an icon still unseen, and a later embedding or connection reports it
 * seen.
 */
#include "gtk_tray.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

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
bool status_icon_embedded(GtkStatusIcon *icon) { return gtk_status_icon_is_embedded(icon) == TRUE; }
void popup_menu_at_icon(GtkMenu *menu, GtkStatusIcon *icon, guint button, guint32 time) {
  gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
}
G_GNUC_END_IGNORE_DEPRECATIONS
} // namespace compat

/** An XEmbed notification area is present on the default screen. */
bool has_xembed_tray(GdkDisplay *display) {
  // The X11 calls below are valid only on an X11 display; on another, false sends create() to the
  // indicator.
  if (!GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  Display *x = gdk_x11_display_get_xdisplay(display);
  const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
  // A running tray manager owns the selection named after its screen, _NET_SYSTEM_TRAY_S0 for
  // screen 0; without an owner there is no area.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom atom = XInternAtom(x, name.c_str(), False);
  return XGetSelectionOwner(x, atom) != None;
}

/** The key under which an indicator of ours keeps its gtk_tray. */
constexpr const char *owner_key = "korvan-tray";

} // namespace

// Only stores its arguments. The app is held by reference and must outlive the tray.
gtk_tray::gtk_tray(app &owner, tray_spec spec) : m_app(owner), m_spec(std::move(spec)) {}

gtk_tray::~gtk_tray() {
  // A timer left running would call on_unseen_check() with a freed pointer.
  if (m_unseen_timer != 0) {
    g_source_remove(m_unseen_timer);
  }
  // The indicator may outlive this (a reference held elsewhere); its fallback calls then find no owner.
  if (m_indicator) {
    g_object_set_data(G_OBJECT(m_indicator.get()), owner_key, nullptr);
  }
  // Disconnected before the icon is hidden, as hiding can change its embedded state and would call
  // on_embedded() in the middle of destruction.
  m_signals.clear();
  m_icon_signals.clear();
  if (m_icon) {
    compat::status_icon_set_visible(m_icon.get(), false);
  }
  if (!m_icon_dir.empty()) {
    // The error_code overload is used so that a folder that cannot be removed does not throw out
    // of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_icon_dir, ec);
  }
}

// On failure, whatever was made so far stays in the members, and the destructor cleans it up.
status gtk_tray::create(GdkDisplay *display) {
  const auto &img = m_spec.icon;
  // Four bytes a pixel: a 16 by 16 icon needs exactly 1024. The product is taken in std::size_t,
  // so large sides do not wrap in a narrower type and pass the check.
  if (img.width == 0 || img.height == 0 || img.pixels.size() != std::size_t{img.width} * img.height * 4) {
    return fail("the tray icon image is not RGBA of its stated size");
  }
  m_pixels = img.pixels; // the pixbuf borrows these bytes
  // With no destroy function given, the pixbuf never frees the bytes. m_pixels is declared before
  // m_pixbuf and so is destroyed after it.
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
    // The item owns a copy of its id, freed with the item; on_menu_item() reads it back from
    // there.
    g_object_set_data_full(G_OBJECT(w), "korvan-id", g_strdup(item.id.c_str()), g_free);
    m_signals.push_back(std::make_unique<signal_connection>(w, "activate", G_CALLBACK(&gtk_tray::on_menu_item), this));
    gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), w);
  }
  gtk_widget_show_all(m_menu.get());
  auto made = has_xembed_tray(display) ? create_status_icon() : create_indicator();
  // No area yet: our status icon waits for an XEmbed one to start, unless an indicator area takes the icon first.
  if (made && m_indicator && GDK_IS_X11_DISPLAY(display)) {
    made = create_status_icon();
  }
  // No check is scheduled without a callback or with a delay that is not positive.
  if (made && m_spec.on_unseen && m_spec.unseen_after.count() > 0) {
    m_unseen_timer = g_timeout_add(static_cast<guint>(m_spec.unseen_after.count()), &gtk_tray::on_unseen_check, this);
  }
  return made;
}

// The status icon counts only once an area has embedded it; merely existing or being set visible
// is not enough.
bool gtk_tray::shown() const { return m_indicator_connected || (m_icon && compat::status_icon_embedded(m_icon.get())); }

gboolean gtk_tray::on_unseen_check(gpointer data) noexcept {
  auto *self = static_cast<gtk_tray *>(data);
  // Cleared first, because returning G_SOURCE_REMOVE ends this source and the destructor must not
  // remove it a second time.
  self->m_unseen_timer = 0;
  guarded("checking that the tray icon is shown", [&] {
    if (!self->shown()) {
      // Set before the callback, so a later sighting is still reported if the callback throws.
      self->m_told_unseen = true;
      self->m_spec.on_unseen(self->m_app);
    }
  });
  return G_SOURCE_REMOVE;
}

void gtk_tray::tell_if_seen_late() {
  if (!m_told_unseen || !shown()) {
    return;
  }
  // Cleared before the call, so the next embedding or connection signal does not report again. An
  // icon seen before the timer ran never set the flag and reports nothing.
  m_told_unseen = false;
  if (m_spec.on_seen_late) {
    m_spec.on_seen_late(m_app);
  }
}

void gtk_tray::on_embedded(GObject * /*icon*/, GParamSpec * /*pspec*/, gpointer data) noexcept {
  auto *self = static_cast<gtk_tray *>(data);
  // The property also changes when an area lets go of the icon; tell_if_seen_late() checks shown()
  // and then does nothing.
  guarded("an area taking the tray icon", [&] { self->tell_if_seen_late(); });
}

void gtk_tray::on_indicator_connection(AppIndicator * /*indicator*/, gboolean connected, gpointer data) noexcept {
  auto *self = static_cast<gtk_tray *>(data);
  // A lost connection only clears the flag; bringing back a status icon is left to on_fallback().
  self->m_indicator_connected = connected == TRUE;
  if (self->m_indicator_connected) {
    self->drop_status_icon();
    guarded("an indicator area taking the tray icon", [&] { self->tell_if_seen_late(); });
  }
}

void gtk_tray::drop_status_icon() noexcept {
  if (!m_icon) {
    return;
  }
  // The handlers go first, so hiding the icon does not call on_embedded(). The reset gives up only
  // our reference: an icon lent by on_fallback() lives on, hidden, until on_unfallback() returns
  // the other one.
  m_icon_signals.clear();
  compat::status_icon_set_visible(m_icon.get(), false);
  m_icon.reset();
}

status gtk_tray::create_status_icon() {
  m_icon = gobject_ptr<GtkStatusIcon>(compat::status_icon_new(m_pixbuf.get()));
  if (!m_icon) {
    return fail("cannot make the tray icon");
  }
  compat::status_icon_set_tooltip(m_icon.get(), m_spec.tooltip.c_str());
  m_icon_signals.push_back(
      std::make_unique<signal_connection>(m_icon.get(), "button-press-event", G_CALLBACK(&gtk_tray::on_button), this));
  // Press and release share one handler, which tells them apart by the event type.
  m_icon_signals.push_back(std::make_unique<signal_connection>(m_icon.get(), "button-release-event",
                                                               G_CALLBACK(&gtk_tray::on_button), this));
  m_icon_signals.push_back(
      std::make_unique<signal_connection>(m_icon.get(), "notify::embedded", G_CALLBACK(&gtk_tray::on_embedded), this));
  compat::status_icon_set_visible(m_icon.get(), true);
  return ok_status();
}

status gtk_tray::create_indicator() {
  // An indicator takes its image from a file; it lives in a private folder of
  // the runtime directory for as long as the icon does.
  gchar *dir = g_dir_make_tmp("korvan-tray-XXXXXX", nullptr);
  if (dir == nullptr) {
    return fail("cannot make a folder for the tray icon");
  }
  // Kept before anything else can fail, so the destructor removes the folder on the error paths
  // too.
  m_icon_dir = dir;
  g_free(dir);
  // The file's stem must equal the icon-name given below, which is looked up in icon-theme-path:
  // the id "mail" is saved as mail.png and found as "mail".
  const auto file = m_icon_dir / (m_spec.id + ".png");
  if (gdk_pixbuf_save(m_pixbuf.get(), file.c_str(), "png", nullptr, nullptr) == FALSE) {
    return fail("cannot write the tray icon image");
  }
  // Built with g_object_new because app_indicator_new would make the library's base type, without
  // our fallback functions.
  m_indicator = gobject_ptr<AppIndicator>(
      APP_INDICATOR(g_object_new(indicator_type(), "id", m_spec.id.c_str(), "category", "ApplicationStatus",
                                 "icon-name", m_spec.id.c_str(), "icon-theme-path", m_icon_dir.c_str(), nullptr)));
  if (!m_indicator) {
    return fail("cannot make the tray icon");
  }
  // Set before the loop runs: the indicator looks for its area, and falls back, only from there.
  g_object_set_data(G_OBJECT(m_indicator.get()), owner_key, this);
  m_signals.push_back(std::make_unique<signal_connection>(m_indicator.get(), "connection-changed",
                                                          G_CALLBACK(&gtk_tray::on_indicator_connection), this));
  app_indicator_set_title(m_indicator.get(), m_spec.tooltip.c_str());
  app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
  // A new indicator starts passive, which hides it, so it is activated once its menu and title are
  // in place.
  app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
  return ok_status();
}

// A type name can be registered only once in a process, so the static keeps the result for later
// trays. The sizes are the parent's because the subclass adds no fields; its owner is kept as
// object data instead.
GType gtk_tray::indicator_type() {
  static const GType type =
      g_type_register_static_simple(APP_INDICATOR_TYPE, "KorvanTrayIndicator", sizeof(AppIndicatorClass),
                                    &gtk_tray::indicator_class_init, sizeof(AppIndicator), nullptr, GTypeFlags{});
  return type;
}

void gtk_tray::indicator_class_init(gpointer klass, gpointer /*data*/) noexcept {
  auto *indicator = APP_INDICATOR_CLASS(klass);
  indicator->fallback = &gtk_tray::on_fallback;
  indicator->unfallback = &gtk_tray::on_unfallback;
}

// The library's own fallback icon opens the menu on any click and never tells
// whether an area shows it; ours toggles the panel and answers shown().
GtkStatusIcon *gtk_tray::on_fallback(AppIndicator *indicator) noexcept {
  auto *self = static_cast<gtk_tray *>(g_object_get_data(G_OBJECT(indicator), owner_key));
  GtkStatusIcon *made = nullptr;
  guarded("falling back to a status icon", [&] {
    // The tray is already gone, so there is no icon to lend and null is returned.
    if (self == nullptr) {
      return;
    }
    // On X11 create() has already made a status icon beside the indicator; it is reused, since a
    // second one would show twice.
    if (!self->m_icon && !log_if_failed(self->create_status_icon(), "making the tray icon without an indicator area")) {
      return;
    }
    // The indicator keeps a reference of its own, which its unfallback gives back.
    made = GTK_STATUS_ICON(g_object_ref(self->m_icon.get()));
  });
  return made;
}

void gtk_tray::on_unfallback(AppIndicator *indicator, GtkStatusIcon *icon) noexcept {
  auto *self = static_cast<gtk_tray *>(g_object_get_data(G_OBJECT(indicator), owner_key));
  // If on_indicator_connection() has already dropped the icon, m_icon is empty and does not match;
  // only the lent reference is left to give back.
  if (self != nullptr && icon == self->m_icon.get()) {
    self->drop_status_icon();
  }
  if (icon != nullptr) {
    // Returns the reference taken in on_fallback(), even when the tray itself is gone.
    g_object_unref(icon);
  }
}

void gtk_tray::on_menu_item(GtkMenuItem *item, gpointer data) noexcept {
  auto *self = static_cast<gtk_tray *>(data);
  const auto *id = static_cast<const char *>(g_object_get_data(G_OBJECT(item), "korvan-id"));
  guarded(std::string("the tray menu item ") + (id != nullptr ? id : "?"), [&] {
    if (id != nullptr && self->m_spec.on_menu) {
      self->m_spec.on_menu(self->m_app, id);
    }
  });
}

gboolean gtk_tray::on_button(GtkStatusIcon *icon, GdkEventButton *e, gpointer data) noexcept {
  auto *self = static_cast<gtk_tray *>(data);
  guarded("a click on the tray icon", [&] {
    tray_event ev;
    // GDK sends the plain presses of a double click as well, so on_event hears clicks before the
    // double_click, and the final release comes as a click again.
    ev.kind = e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS ? tray_event_kind::double_click
                                                                           : tray_event_kind::click;
    // Every button other than 1 and 3 is reported as the middle one.
    ev.button = e->button == 1 ? mouse_button::left : e->button == 3 ? mouse_button::right : mouse_button::middle;
    ev.state = e->type == GDK_BUTTON_RELEASE ? button_state::up : button_state::down;
    // GTK counts in logical units and the event in device pixels: at a scale of 2, a pointer at
    // 100 is reported as 200.
    const double s = gdk_window_get_scale_factor(e->window);
    GdkRectangle area{};
    if (compat::status_icon_geometry(icon, &area)) {
      ev.icon_rect = {area.x * s, area.y * s, area.width * s, area.height * s};
    }
    ev.pointer = {to_pixel(e->x_root * s), to_pixel(e->y_root * s)};
    // Only a plain press opens the menu, so neither the release nor the extra double-click event
    // opens it again. on_event is still called afterwards.
    const bool opens_menu =
        e->type == GDK_BUTTON_PRESS && (e->button == 3 || (e->button == 1 && self->m_spec.menu_on_left_click));
    if (opens_menu) {
      compat::popup_menu_at_icon(GTK_MENU(self->m_menu.get()), icon, e->button, e->time);
    }
    if (self->m_spec.on_event) {
      self->m_spec.on_event(self->m_app, ev);
    }
  });
  // TRUE marks the event as handled, so the status icon does not go on to its own activate or
  // popup-menu signal.
  return TRUE;
}

} // namespace korvan::detail::gtk
