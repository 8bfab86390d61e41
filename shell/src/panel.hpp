#pragma once
// Showing, hiding and placing the panel, and the widget mode.
#include "panel_state.hpp"

#include <korvan/app.hpp>

#include <optional>
#include <string>

namespace korvan::shell {

/**
 * `toggle_panel`: in widget mode lifts the widget above other windows;
 * otherwise hides a visible panel, or places it beside `anchor` (the tray
 * icon's rectangle; none for the bottom-right fallback) and shows it with
 * the focus, unless it hid itself on losing the focus less than 300 ms
 * before `now`.
 */
void toggle_panel(app &application, const std::optional<rect> &anchor, instant now);
void toggle_panel(app &application, const std::optional<rect> &anchor);

/** Shows the panel with the focus wherever it stands: a widget is lifted, a
 *  visible panel keeps its place, a hidden one is placed at the bottom-right
 *  fallback. For a second start handed over and for a missing tray. */
void show_panel(app &application);

/** Whether `w` answers that it is visible; an error in asking (logged)
 *  counts as not visible. */
bool answers_visible(const window &w);

/** `open_main_window`: shows "main" with the focus and hides the panel. */
void open_main_window(app &application);

/** `set_widget_mode`: pins the panel below other windows (shown, without
 *  the focus) or releases it to the top layer; answers the window layer's
 *  error or "no panel window". */
status set_widget_mode(app &application, bool on);

/** `set_widget_position`: moves the panel's top-left corner to (x, y) when a
 *  connected monitor accepts it. */
status set_widget_position(app &application, double x, double y);

/** The page-facing texts of these commands. */
namespace panel_text {
inline constexpr const char *no_panel = "no panel window";
inline constexpr const char *off_monitor = "that position is not on any connected monitor";
} // namespace panel_text

} // namespace korvan::shell
