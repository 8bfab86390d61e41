#include "dock.hpp"

#include <algorithm>
#include <limits>

namespace korvan::shell {

namespace {

std::int32_t to_i32(std::int64_t v) noexcept {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

} // namespace

dock_plan plan_dock(dock_side side, physical_position anchor_pos, physical_size anchor_outer,
                    physical_size target_outer, physical_size target_inner, const std::optional<monitor> &monitor) {
  const std::int64_t ax = anchor_pos.x;
  const std::int64_t aw = anchor_outer.width;
  const std::int64_t tw = target_outer.width;
  const std::int64_t right_x = ax + aw + dock_gap_px;
  const std::int64_t left_x = ax - tw - dock_gap_px;

  std::int64_t x = side == dock_side::right ? right_x : left_x;
  if (monitor) {
    const std::int64_t mx = monitor->position.x;
    const std::int64_t mw = monitor->size.width;
    const bool leaves = side == dock_side::right ? x + tw > mx + mw : x < mx;
    if (leaves) x = side == dock_side::right ? left_x : right_x;
    x = std::min(std::max(x, mx), mx + mw - tw);
  }

  // The frame's height comes off the anchor's, so the outer heights match.
  const std::uint32_t frame = target_outer.height > target_inner.height ? target_outer.height - target_inner.height : 0;
  const std::uint32_t outer = std::max<std::uint32_t>(anchor_outer.height, 360);
  const std::uint32_t inner = std::max<std::uint32_t>(outer > frame ? outer - frame : 0, 200);
  return dock_plan{physical_position{to_i32(x), anchor_pos.y}, physical_size{target_inner.width, inner}};
}

void dock_window(app &application, std::string_view label, dock_side side) {
  window *target = application.get_window(label);
  if (target == nullptr) return;

  window *anchor = application.get_window("panel");
  if (anchor != nullptr) {
    auto visible = anchor->is_visible();
    if (!visible || !visible.value()) anchor = nullptr;
  }
  if (anchor == nullptr) anchor = application.get_window("main");
  if (anchor == nullptr) anchor = target;

  auto anchor_pos = anchor->outer_position();
  auto anchor_outer = anchor->outer_size();
  auto target_outer = target->outer_size();
  auto target_inner = target->inner_size();
  if (!anchor_pos || !anchor_outer || !target_outer || !target_inner) return;

  std::optional<monitor> m;
  if (auto current = anchor->current_monitor(); current) m = current.value();

  const dock_plan plan =
      plan_dock(side, anchor_pos.value(), anchor_outer.value(), target_outer.value(), target_inner.value(), m);
  (void)target->set_position(plan.position);
  (void)target->set_size(plan.inner);
}

} // namespace korvan::shell
