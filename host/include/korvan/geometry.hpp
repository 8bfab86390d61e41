#pragma once
// Positions, sizes and monitors. Physical pixels unless a name says logical.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace korvan {

struct physical_position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const physical_position &) const = default;
};

struct physical_size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const physical_size &) const = default;
};

/** A rectangle with fractional coordinates, as the tray reports its icon's box. */
struct rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const rect &) const = default;
};

/** One connected monitor: its full area in physical pixels, and its work area
 *  (the full area less docks and panels) when the desktop reports one. */
struct monitor {
  std::string name;
  physical_position position;
  physical_size size;
  double scale_factor = 1.0;
  std::optional<rect> work_area{};
};

/** `v` rounded to the nearest whole pixel (halves away from zero), limited to
 *  the signed 32-bit range; NaN gives 0. */
inline std::int32_t to_pixel(double v) noexcept {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

/** A length `v` in whole pixels: rounded, limited to [0, 2^32 - 1]; NaN gives 0. */
inline std::uint32_t to_extent(double v) noexcept {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= 0) return 0;
  if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

} // namespace korvan
