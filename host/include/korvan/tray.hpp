#pragma once
// The notification-area icon with its menu.
#include <korvan/geometry.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvan {

class app;

/** Pixels in R, G, B, A byte order, rows top to bottom, width * height * 4 bytes. */
struct rgba_image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct menu_item {
  std::string id;
  std::string text;
  bool enabled = true;
};

enum class mouse_button { left, right, middle };
enum class button_state { down, up };
enum class tray_event_kind { click, double_click, enter, move, leave };

struct tray_event {
  tray_event_kind kind = tray_event_kind::click;
  mouse_button button = mouse_button::left;
  button_state state = button_state::up;
  /** The icon's rectangle in physical pixels as the notification area reports it. */
  rect icon_rect;
  /** The pointer in physical screen pixels. */
  physical_position pointer;
};

struct tray_spec {
  std::string id;
  rgba_image icon;
  std::string tooltip;
  std::vector<menu_item> menu; // in display order
  /** False: the menu opens on the right button only. */
  bool menu_on_left_click = false;
  std::function<void(app &, const std::string &item_id)> on_menu;
  std::function<void(app &, const tray_event &)> on_event;
  /** Called once when, this long after the icon was added, no notification
   *  area shows it (none is running); zero never asks. The icon stays, and
   *  still appears when an area starts later. */
  std::chrono::milliseconds unseen_after{0};
  std::function<void(app &)> on_unseen;
  /** Called once when an area shows the icon after `on_unseen` was called. */
  std::function<void(app &)> on_seen_late;
};

} // namespace korvan
