#pragma once
// Internal to the GTK backend: the notification-area icon with its menu.
#include "gtk_support.hpp"

#include <korvan/result.hpp>
#include <korvan/tray.hpp>

#include <libayatana-appindicator/app-indicator.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace korvan::detail::gtk {

/** The tray icon: an XEmbed status icon, or, where no XEmbed area exists at the
 *  start, an indicator beside that status icon until an indicator area takes it;
 *  an XEmbed area that starts later shows the status icon. */
class gtk_tray {
public:
  gtk_tray(app &owner, tray_spec spec);
  gtk_tray(const gtk_tray &) = delete;
  gtk_tray &operator=(const gtk_tray &) = delete;
  gtk_tray(gtk_tray &&) = delete;
  gtk_tray &operator=(gtk_tray &&) = delete;
  ~gtk_tray();

  /** Makes the menu and the icon on `display`'s default screen. */
  status create(GdkDisplay *display);

private:
  status create_status_icon();
  status create_indicator();
  static void on_menu_item(GtkMenuItem *item, gpointer data) noexcept;
  static gboolean on_button(GtkStatusIcon *icon, GdkEventButton *e, gpointer data) noexcept;
  static void on_indicator_connection(AppIndicator *indicator, gboolean connected, gpointer data) noexcept;
  static void indicator_class_init(gpointer klass, gpointer data) noexcept;
  static GtkStatusIcon *on_fallback(AppIndicator *indicator) noexcept;
  static void on_unfallback(AppIndicator *indicator, GtkStatusIcon *icon) noexcept;
  /** The indicator type whose fallback is our status icon, with its clicks and menu. */
  static GType indicator_type();
  static gboolean on_unseen_check(gpointer data) noexcept;
  static void on_embedded(GObject *icon, GParamSpec *pspec, gpointer data) noexcept;
  /** Calls on_seen_late once when the icon is shown after on_unseen said it was not. */
  void tell_if_seen_late();
  /** Hides and releases the status icon, as an indicator area shows the icon instead. */
  void drop_status_icon() noexcept;
  /** Whether a notification area shows the icon now. */
  [[nodiscard]] bool shown() const;

  app &m_app;
  tray_spec m_spec;
  std::vector<std::uint8_t> m_pixels;
  gobject_ptr<GdkPixbuf> m_pixbuf;
  gobject_ptr<GtkWidget> m_menu;
  gobject_ptr<GtkStatusIcon> m_icon;
  gobject_ptr<AppIndicator> m_indicator;
  std::filesystem::path m_icon_dir;
  std::vector<std::unique_ptr<signal_connection>> m_signals;
  std::vector<std::unique_ptr<signal_connection>> m_icon_signals;
  bool m_indicator_connected = false;
  guint m_unseen_timer = 0;
  /** `on_unseen` was called and the icon has not been shown since. */
  bool m_told_unseen = false;
};

} // namespace korvan::detail::gtk
