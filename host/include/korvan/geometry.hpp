#pragma once
// Positions, sizes and monitors. Physical pixels unless a name says logical.
#include <cstdint>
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

/** One connected monitor: its full area (not the work area) in physical pixels. */
struct monitor {
  std::string name;
  physical_position position;
  physical_size size;
  double scale_factor = 1.0;
};

} // namespace korvan
