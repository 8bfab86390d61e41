#pragma once
// Where the panel opens beside the tray icon and how large it may be there,
// and which monitor accepts a stored widget position. Pure functions on plain
// records, physical pixels.
#include <korvan/geometry.hpp>

#include <optional>
#include <vector>

namespace korvan::shell {

/** Gap between the panel and the anchor, and between the panel and the
 *  monitor's edges. */
inline constexpr double panel_gap_px = 8;

/** The box the panel opens beside when there is no tray icon rectangle (the
 *  menu's "Show panel"): 32 × 32 at 40 px in from the bottom-right corner. */
rect fallback_anchor(const monitor &m);

/** The area the panel keeps inside: the monitor's work area where it has a
 *  non-empty one, else the monitor's full rectangle. */
rect panel_bounds(const monitor &m);

/**
 * The panel's outer size beside `anchor`: at most `wanted`, 8 px inside the
 * bounds on each side and, for an anchor on the monitor, on the anchor's side
 * of it (below one in the upper half, else above) with the 8 px gap, so the
 * panel fits where place_panel puts it and never covers the anchor. At least
 * 1 × 1.
 */
physical_size fit_panel(const monitor &m, physical_size wanted, const std::optional<rect> &anchor);

/**
 * The panel's top-left corner: centred on the anchor, 8 px below it when the
 * anchor lies in the monitor's upper half, else 8 px above it, then kept
 * 8 px inside the bounds (panel_bounds). When they are too small for that
 * (less than the panel's size plus 16 px), the top and left margins win, so
 * the panel's header, its drag handle, stays on screen.
 * @param m      the monitor the panel window lies on (its full rectangle)
 * @param panel  the panel's outer size
 * @param anchor the tray icon's rectangle, or none for the fallback box
 */
physical_position place_panel(const monitor &m, physical_size panel, const std::optional<rect> &anchor);

/** The widget's outer size on `m`: at most `wanted`, within the bounds
 *  (panel_bounds). At least 1 × 1. */
physical_size fit_widget(const monitor &m, physical_size wanted);

/** The widget's top-left corner for a stored `at`: moved left and up as far
 *  as its right and bottom edges need to come inside the bounds; a corner
 *  left of or above the bounds (as widget_monitor accepts) is kept. */
physical_position place_widget(const monitor &m, physical_size widget, physical_position at);

/**
 * The first monitor, in list order, that accepts (x, y) as the widget's
 * top-left corner: up to 80 px left of and 24 px above the monitor, and at
 * least 40 px inside its right edge and 24 px inside its bottom edge, so a
 * part of the widget's header can always be grabbed. None when no monitor
 * accepts it.
 */
std::optional<monitor> widget_monitor(const std::vector<monitor> &monitors, double x, double y);

} // namespace korvan::shell
