/*
 * Places one window beside another. dock_window picks the anchor, measures both windows and hands
 * the numbers to plan_dock, which computes the new place and size without touching a window. The
 * plan is then applied, position first and size second, and a failure of one does not stop the
 * other.
 */
#include "dock.hpp"

#include "panel.hpp"

#include <korvan/log.hpp>

#include <algorithm>

namespace korvan::shell {

dock_plan plan_dock(dock_side side, physical_position anchor_pos, physical_size anchor_outer,
                    physical_size target_outer, physical_size target_inner, const std::optional<monitor> &monitor) {
  // 64-bit sums keep a 32-bit position plus widths from overflowing or wrapping below zero.
  const std::int64_t ax = anchor_pos.x;
  const std::int64_t aw = anchor_outer.width;
  const std::int64_t tw = target_outer.width;
  const std::int64_t right_x = ax + aw + dock_gap_px;
  const std::int64_t left_x = ax - tw - dock_gap_px;

  std::int64_t x = side == dock_side::right ? right_x : left_x;
  if (monitor) {
    const std::int64_t mx = monitor->position.x;
    const std::int64_t mw = monitor->size.width;
    // With the anchor at 1500, 400 wide, and a 360 wide target on a monitor from 0 to 1920, the
    // right side starts at 1906 and would end at 2266, so x becomes 1134.
    const bool leaves = side == dock_side::right ? x + tw > mx + mw : x < mx;
    if (leaves) x = side == dock_side::right ? left_x : right_x;
    // The other side is not tested for room; this clamp pulls the target back instead, if need be
    // over the anchor.
    x = std::min(std::max(x, mx), mx + mw - tw);
  }

  // The frame's height comes off the anchor's, so the outer heights match.
  const std::uint32_t frame = target_outer.height > target_inner.height ? target_outer.height - target_inner.height : 0;
  // An anchor 300 high gives 360 outer; a 39 px frame then leaves 321 inner.
  const std::uint32_t outer = std::max<std::uint32_t>(anchor_outer.height, 360);
  const std::uint32_t inner = std::max<std::uint32_t>(outer > frame ? outer - frame : 0, 200);
  return dock_plan{physical_position{to_pixel(static_cast<double>(x)), anchor_pos.y},
                   physical_size{target_inner.width, inner}};
}

void dock_window(app &application, std::string_view label, dock_side side) {
  window *target = application.get_window(label);
  if (target == nullptr) return;

  window *anchor = application.get_window("panel");
  if (anchor != nullptr && !answers_visible(*anchor)) anchor = nullptr;
  if (anchor == nullptr) anchor = application.get_window("main");
  // With neither panel nor main window, the target is docked beside its own present place.
  if (anchor == nullptr) anchor = target;

  const std::string doing = "docking the window " + std::string(label);
  auto anchor_pos = anchor->outer_position();
  auto anchor_outer = anchor->outer_size();
  auto target_outer = target->outer_size();
  auto target_inner = target->inner_size();
  // Each failure is told; any one of them leaves the window where it is.
  const bool measured = log_if_failed(anchor_pos, doing + ": reading the anchor's position") &
                        log_if_failed(anchor_outer, doing + ": reading the anchor's size") &
                        log_if_failed(target_outer, doing + ": reading its outer size") &
                        log_if_failed(target_inner, doing + ": reading its inner size");
  // The single & above runs all four checks, where && would leave failures after the first
  // unlogged. The values may be read only past this point.
  if (!measured) return;

  std::optional<monitor> m;
  if (auto current = anchor->current_monitor(); log_if_failed(current, doing + ": finding the anchor's monitor"))
    m = current.value();

  const dock_plan plan =
      plan_dock(side, anchor_pos.value(), anchor_outer.value(), target_outer.value(), target_inner.value(), m);
  log_if_failed(target->set_position(plan.position), doing + ": moving it");
  log_if_failed(target->set_size(plan.inner), doing + ": sizing it");
}

} // namespace korvan::shell
