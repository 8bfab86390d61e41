/*
 * Computes sizes and corners for the panel and the widget in physical pixels, without touching a
 * window. For the panel, fit_panel comes first and place_panel takes the size that results; both
 * choose above or below the anchor by the same half-of-monitor test, so they must change together.
 * The widget goes through widget_monitor, fit_widget and place_widget, which leave it more freedom
 * at the left and top edges.
 */
#include "placement.hpp"

#include <algorithm>
#include <cmath>

namespace korvan::shell {

namespace {

/** `v` kept in [lo, hi]; an empty range (lo > hi) gives lo. */
double clamp_low_wins(double v, double lo, double hi) noexcept {
  // The negated tests also catch NaN, which becomes hi. The lower bound is applied last so that it
  // wins: 100 in [6, -20] becomes -20, then 6, which keeps the left or top edge in view.
  if (!(v <= hi)) v = hi;
  if (!(v >= lo)) v = lo;
  return v;
}

/** A length `v` cut down to whole pixels, at least one. */
std::uint32_t whole_extent(double v) noexcept { return std::max<std::uint32_t>(1, to_extent(std::floor(v))); }

} // namespace

rect panel_bounds(const monitor &m) {
  // A work area without a positive width and height is ignored in favour of the full monitor.
  if (m.work_area && m.work_area->width > 0 && m.work_area->height > 0) return *m.work_area;
  return rect{static_cast<double>(m.position.x), static_cast<double>(m.position.y), static_cast<double>(m.size.width),
              static_cast<double>(m.size.height)};
}

physical_size fit_panel(const monitor &m, physical_size wanted, const std::optional<rect> &anchor) {
  const rect b = panel_bounds(m);
  const rect a = anchor.value_or(fallback_anchor(m));
  double width = std::min<double>(wanted.width, b.width - 2 * panel_gap_px);
  double height = std::min<double>(wanted.height, b.height - 2 * panel_gap_px);
  // An anchor on another monitor leaves the panel the whole of its own.
  const double my = m.position.y;
  const double mh = m.size.height;
  if (a.y < my + mh && a.y + a.height > my) {
    // The height is limited to the room between the anchor and the bounds on the side where the
    // panel will open, less a gap at both ends; otherwise place_panel's clamp would push it over
    // the anchor.
    const double side = (a.y - my < mh / 2) ? (b.y + b.height - panel_gap_px) - (a.y + a.height + panel_gap_px)
                                            : (a.y - panel_gap_px) - (b.y + panel_gap_px);
    height = std::min(height, side);
  }
  return physical_size{whole_extent(width), whole_extent(height)};
}

rect fallback_anchor(const monitor &m) {
  // On a 1920 x 1080 monitor at the origin this is (1880, 1040), ending 8 px short of both edges.
  return rect{static_cast<double>(m.position.x) + m.size.width - 40,
              static_cast<double>(m.position.y) + m.size.height - 40, 32, 32};
}

physical_position place_panel(const monitor &m, physical_size panel, const std::optional<rect> &anchor) {
  const double my = m.position.y;
  const double mh = m.size.height;
  const rect b = panel_bounds(m);
  const double pw = panel.width;
  const double ph = panel.height;
  const rect a = anchor.value_or(fallback_anchor(m));

  double x = a.x + a.width / 2 - pw / 2;
  double y = (a.y - my < mh / 2) ? a.y + a.height + panel_gap_px : a.y - ph - panel_gap_px;
  // With that fallback anchor, a 400 wide panel centres at x = 1696 and is pulled left to 1520
  // less the gap.
  x = clamp_low_wins(x, b.x + panel_gap_px, b.x + b.width - pw - panel_gap_px);
  y = clamp_low_wins(y, b.y + panel_gap_px, b.y + b.height - ph - panel_gap_px);
  return physical_position{to_pixel(x), to_pixel(y)};
}

physical_size fit_widget(const monitor &m, physical_size wanted) {
  const rect b = panel_bounds(m);
  return physical_size{whole_extent(std::min<double>(wanted.width, b.width)),
                       whole_extent(std::min<double>(wanted.height, b.height))};
}

physical_position place_widget(const monitor &m, physical_size widget, physical_position at) {
  const rect b = panel_bounds(m);
  // Pulled back from the right and bottom edges; left of or above the bounds
  // it stays where the user left it (widget_monitor's margins allow that).
  const auto along = [](double v, double lo, double hi) { return std::max(std::min(v, hi), std::min(v, lo)); };
  // The result is never greater than at.x: with bounds from 0 to 1920 and a 400 wide widget, 1800
  // becomes 1520 and -50 stays. A widget wider than the bounds goes no further left than b.x.
  const double x = along(at.x, b.x, b.x + b.width - widget.width);
  const double y = along(at.y, b.y, b.y + b.height - widget.height);
  return physical_position{to_pixel(x), to_pixel(y)};
}

std::optional<monitor> widget_monitor(const std::vector<monitor> &monitors, double x, double y) {
  for (const auto &m : monitors) {
    const double mx = m.position.x;
    const double my = m.position.y;
    const double mw = m.size.width;
    const double mh = m.size.height;
    // The first match in list order wins. A 1920 x 1080 monitor at the origin accepts x between
    // -80 and 1880 and y between -24 and 1056, limits excluded; NaN matches no monitor.
    if (mx < x + 80 && my < y + 24 && x < mx + mw - 40 && y < my + mh - 24) return m;
  }
  return std::nullopt;
}

} // namespace korvan::shell
