#pragma once
// Docking the learn and profiles windows beside the panel (or the main window).
#include <korvan/app.hpp>
#include <korvan/geometry.hpp>

#include <optional>
#include <string_view>

namespace korvan::shell {

enum class dock_side { right, left };

/** Gap between the anchor and the docked window. */
inline constexpr std::int64_t dock_gap_px = 6;

struct dock_plan {
  physical_position position; // the target's outer top-left corner
  physical_size inner;        // the target's new inner size
};

/**
 * Where the target goes beside the anchor, all in physical pixels: on the
 * requested side with a 6 px gap, tops aligned; on the other side when the
 * requested one would leave the anchor's monitor, then kept on that monitor
 * horizontally; as high as the anchor (at least 360 px outer, at least
 * 200 px inner), as wide as it is.
 * @param monitor the anchor's current monitor, none when it cannot be had
 *                (then the side stays and nothing is clamped)
 */
dock_plan plan_dock(dock_side side, physical_position anchor_pos, physical_size anchor_outer,
                    physical_size target_outer, physical_size target_inner, const std::optional<monitor> &monitor);

/** `dock_window`: places the window `label` beside the visible panel, else
 *  beside "main" (visible or not); window errors are dropped. */
void dock_window(app &application, std::string_view label, dock_side side);

} // namespace korvan::shell
