/*
 * Builds the program's configuration: identity, windows, content policy, page permissions,
 * embedded assets and icon. build_context collects the results of the other functions into one
 * context and returns an error at the first check that fails. Window labels tie the parts
 * together: window_table defines them, page_capability repeats them, and the panel, docking and
 * event code looks windows up by them. A label changed in one place has to change in the others.
 */
#include "config.hpp"

#include "generated.hpp"

#include <algorithm>
#include <cmath>

namespace korvan::shell {

korvan::identity app_identity() {
  return {
      .product_name = "KORVAN",
      .version = generated::version(),
      .identifier = "com.brenvale.korvan",
      .package_name = "korvan",
      .description = "A lightweight sidereal Vedic sky and time console",
      .authors = "BRENVALE",
  };
}

// defined_size in panel.cpp multiplies the panel's width and height by the monitor's scale, so 400
// x 640 here becomes 600 x 960 physical pixels at 1.5.
std::vector<WindowDef> window_table() {
  // Every window starts hidden; the three small ones are frameless, stay on
  // top, keep off the taskbar and drag by their page headers.
  return {
      {.label = "panel",
       .url = "index.html",
       .title = "KORVAN",
       .width = 400,
       .height = 640,
       .resizable = false,
       .decorations = false,
       .always_on_top = true,
       .skip_taskbar = true,
       .visible = false},
      {.label = "main",
       .url = "index.html",
       .title = "KORVAN",
       .width = 1080,
       .height = 780,
       .min_width = 420,
       .min_height = 520,
       .center = true,
       .visible = false},
      {.label = "learn",
       .url = "index.html#learn",
       .title = "KORVAN \u2014 Learn",
       .width = 360,
       .height = 640,
       .min_width = 300,
       .min_height = 380,
       .decorations = false,
       .always_on_top = true,
       .skip_taskbar = true,
       .visible = false},
      {.label = "profiles",
       .url = "index.html#profiles",
       .title = "KORVAN \u2014 Profiles",
       .width = 300,
       .height = 640,
       .min_width = 260,
       .min_height = 380,
       .decorations = false,
       .always_on_top = true,
       .skip_taskbar = true,
       .visible = false},
  };
}

std::string security_policy(const std::vector<std::string> &connect_origins) {
  std::string policy = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: ";
  policy += std::string(asset_scheme) + ": " + std::string(asset_origin);
  policy += "; font-src 'self'; connect-src 'self'";
  // connect-src has to stay the last directive, because the origins are appended to the open end
  // of the string: A and B give "connect-src 'self' A B", and an empty list leaves 'self' alone.
  for (const auto &origin : connect_origins) {
    policy += " " + origin;
  }
  return policy;
}

capability page_capability() {
  return {"default",
          {"main", "panel", "learn", "profiles"},
          {"app:default", "event:default", "image:default", "menu:default", "path:default", "resources:default",
           "tray:default", "webview:default", "window:default", "window:close", "window:hide", "window:show",
           "window:set_focus", "window:set_position", "window:start_dragging"}};
}

rgba_image default_icon() {
  // The product mark: a four-pointed star in the radium accent on a dark disc.
  constexpr int size = 32;
  // All bytes start at zero, so the pixels skipped below stay fully transparent.
  rgba_image icon{size, size, std::vector<std::uint8_t>(size * size * 4, 0)};
  // The centre is 15.5, between pixels 15 and 16, which keeps the mark symmetric; dx and dy are
  // never below 0.5.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = std::abs(x - c);
      const double dy = std::abs(y - c);
      const double r = std::hypot(dx, dy);
      std::uint8_t *px = &icon.pixels[static_cast<std::size_t>((y * size + x) * 4)];
      if (r > 15.5) {
        continue;
      }
      // Star: |dx|^0.5 + |dy|^0.5 below a bound gives concave arms.
      const bool star = std::sqrt(dx) + std::sqrt(dy) < 3.6;
      // At (7.5, 0.5) from the centre the sum is about 3.45, inside an arm; at (3.5, 3.5) it is
      // about 3.74, already disc.
      if (star) {
        px[0] = 0xB8, px[1] = 0xF2, px[2] = 0x4A, px[3] = 0xFF;
      } else {
        px[0] = 0x14, px[1] = 0x1A, px[2] = 0x10, px[3] = 0xFF;
      }
    }
  }
  return icon;
}

result<context> build_context() {
  context ctx;
  ctx.identity = app_identity();
  ctx.windows = window_table();
  const auto origins = generated::connect_origins();
  if (origins.size() != 5) {
    return fail("the host record must name five connect origins, found " + std::to_string(origins.size()));
  }
  ctx.security_policy = security_policy(origins);
  ctx.capabilities = {page_capability()};
  ctx.assets = &generated::assets();
  // find is a function pointer that may be null, so it is tested before the call.
  if (ctx.assets->find == nullptr || ctx.assets->find("/index.html") == nullptr) {
    return fail("the embedded asset set has no /index.html");
  }
  ctx.default_icon = default_icon();
  // 32 * 32 pixels of 4 bytes each make 4096.
  if (ctx.default_icon.pixels.size() != 4096) {
    return fail("the default window icon is not 32 x 32 RGBA");
  }
  return ctx;
}

} // namespace korvan::shell
