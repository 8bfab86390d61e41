#include "placement.hpp"

namespace korvan::shell {

namespace {

/** `v` kept in [lo, hi]; an empty range (lo > hi) gives lo. */
double clamp_low_wins(double v, double lo, double hi) noexcept {
  if (!(v <= hi)) v = hi;
  if (!(v >= lo)) v = lo;
  return v;
}

} // namespace

rect fallback_anchor(const monitor &m) {
  return rect{static_cast<double>(m.position.x) + m.size.width - 40,
              static_cast<double>(m.position.y) + m.size.height - 40, 32, 32};
}

physical_position place_panel(const monitor &m, physical_size panel, const std::optional<rect> &anchor) {
  const double mx = m.position.x;
  const double my = m.position.y;
  const double mw = m.size.width;
  const double mh = m.size.height;
  const double pw = panel.width;
  const double ph = panel.height;
  const rect a = anchor.value_or(fallback_anchor(m));

  double x = a.x + a.width / 2 - pw / 2;
  double y = (a.y - my < mh / 2) ? a.y + a.height + panel_gap_px : a.y - ph - panel_gap_px;
  x = clamp_low_wins(x, mx + panel_gap_px, mx + mw - pw - panel_gap_px);
  y = clamp_low_wins(y, my + panel_gap_px, my + mh - ph - panel_gap_px);
  return physical_position{to_pixel(x), to_pixel(y)};
}

std::optional<monitor> widget_monitor(const std::vector<monitor> &monitors, double x, double y) {
  for (const auto &m : monitors) {
    const double mx = m.position.x;
    const double my = m.position.y;
    const double mw = m.size.width;
    const double mh = m.size.height;
    if (mx < x + 80 && my < y + 24 && x < mx + mw - 40 && y < my + mh - 24) return m;
  }
  return std::nullopt;
}

} // namespace korvan::shell
