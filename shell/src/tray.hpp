#pragma once
// The notification-area icon and its menu.
#include <korvan/app.hpp>
#include <korvan/tray.hpp>

#include <chrono>
#include <string_view>

namespace korvan::shell {

inline constexpr std::string_view tray_id = "korvan-tray";
/** How long a notification area has to show the icon before the panel shows instead. */
inline constexpr std::chrono::milliseconds tray_unseen_after{4000};
inline constexpr std::string_view tray_tooltip = "KORVAN — Vedic sky & time";

/** The icon with its menu ("Show panel", "Open full window", "Quit KORVAN"),
 *  wired to handle_menu_event and handle_tray_event. */
tray_spec make_tray_spec(const rgba_image &icon);

/** `build_tray`, the setup hook: adds the icon to the notification area. */
status build_tray(app &application);

/** `handle_menu_event`: runs the action of the item `id`; other ids are ignored. */
void handle_menu_event(app &application, std::string_view id);

/** `handle_tray_event`: a released left click toggles the panel beside the icon. */
void handle_tray_event(app &application, const tray_event &event);

} // namespace korvan::shell
