#pragma once
// Events of a window, delivered to the one window-event handler.
#include <korvan/geometry.hpp>

#include <functional>

namespace korvan {

class app;
class window;

enum class window_event_kind {
  close_requested, // the user or the window manager asked to close
  focused,         // keyboard focus gained or lost: see has_focus
  moved,           // the frame's top-left corner moved: see position
  resized,         // the inner size changed: see size
};

class window_event {
public:
  explicit window_event(window_event_kind kind) noexcept : m_kind(kind) {}
  static window_event focus(bool gained) noexcept {
    window_event e(window_event_kind::focused);
    e.m_focus = gained;
    return e;
  }
  static window_event moved(physical_position pos) noexcept {
    window_event e(window_event_kind::moved);
    e.m_position = pos;
    return e;
  }
  static window_event resized(physical_size size) noexcept {
    window_event e(window_event_kind::resized);
    e.m_size = size;
    return e;
  }

  [[nodiscard]] window_event_kind kind() const noexcept { return m_kind; }
  [[nodiscard]] bool has_focus() const noexcept { return m_focus; }
  [[nodiscard]] physical_position position() const noexcept { return m_position; }
  [[nodiscard]] physical_size size() const noexcept { return m_size; }

  /** On close_requested: keep the window. Without it the window is destroyed. */
  void prevent_close() noexcept { m_prevented = true; }
  [[nodiscard]] bool close_prevented() const noexcept { return m_prevented; }

private:
  window_event_kind m_kind;
  bool m_focus = false;
  physical_position m_position;
  physical_size m_size;
  bool m_prevented = false;
};

/** Receives every window's events, with the application the window belongs to. */
using window_event_handler = std::function<void(app &, window &, window_event &)>;

} // namespace korvan
