#pragma once
// One window of a generated configuration. Sizes are inner sizes in logical
// pixels; everything not listed keeps the host's defaults (maximizable,
// minimizable, closable, focusable, opaque, no fixed position, no maximum).
#include <optional>
#include <string>

namespace korvan {

struct WindowDef {
  std::string label;
  std::string url; // relative to the asset origin; may carry a fragment
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width{};
  std::optional<double> min_height{};
  bool center = false;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool visible = true;
};

} // namespace korvan
