/*
 * Describes the notification-area icon and turns its events into actions on the panel, the main
 * window and the program. build_tray hands the finished description to the application, which
 * later calls back into the two handlers with a menu id or a click.
 */
#include "tray.hpp"

#include "host_state.hpp"
#include "panel.hpp"
#include "quit.hpp"

#include <korvan/log.hpp>

#include <cstdlib>

namespace korvan::shell {

tray_spec make_tray_spec(const rgba_image &icon) {
  tray_spec spec;
  spec.id = std::string(tray_id);
  spec.icon = icon;
  spec.tooltip = std::string(tray_tooltip);
  spec.menu = {
      menu_item{"panel", "Show panel", true},
      menu_item{"open", "Open full window", true},
      menu_item{"quit", "Quit KORVAN", true},
  };
  // Leaves the left click to handle_tray_event, which toggles the panel.
  spec.menu_on_left_click = false;
  spec.on_menu = [](app &a, const std::string &id) { handle_menu_event(a, id); };
  spec.on_event = [](app &a, const tray_event &e) { handle_tray_event(a, e); };
  spec.unseen_after = tray_unseen_after;
  spec.on_unseen = [](app &a) { on_tray_unseen(a); };
  spec.on_seen_late = [](app &a) { on_tray_seen_late(a); };
  return spec;
}

status build_tray(app &application) { return application.add_tray(make_tray_spec(application.config().default_icon)); }

// The ids must match those in make_tray_spec. The menu knows no icon position, so the panel is
// toggled without one.
void handle_menu_event(app &application, std::string_view id) {
  if (id == "panel") {
    toggle_panel(application, std::nullopt);
  } else if (id == "open") {
    open_main_window(application);
  } else if (id == "quit") {
    request_quit(application);
  }
}

// Acting on the release alone makes one click toggle once, not again for the press.
void handle_tray_event(app &application, const tray_event &event) {
  if (event.kind == tray_event_kind::click && event.button == mouse_button::left && event.state == button_state::up)
    toggle_panel(application, event.icon_rect);
}

} // namespace korvan::shell
