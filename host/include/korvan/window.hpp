#pragma once
// A native window with a web view, looked up by its label. Windows are owned by
// the application; handlers receive references and never copy or move them.
// Every operation runs on the event-loop thread (use app::dispatch elsewhere).
#include <korvan/geometry.hpp>
#include <korvan/result.hpp>

#include <optional>
#include <string>
#include <vector>

namespace korvan {

class window {
public:
  window() = default;
  window(const window &) = delete;
  window &operator=(const window &) = delete;
  window(window &&) = delete;
  window &operator=(window &&) = delete;
  virtual ~window() = default;

  [[nodiscard]] virtual const std::string &label() const noexcept = 0;

  /** Maps the window; it may take the focus as the window manager decides. */
  virtual status show() = 0;
  /** Maps the window without giving it the keyboard focus. */
  virtual status show_without_focus() = 0;
  virtual status hide() = 0;
  virtual status unminimize() = 0;
  /** Iconifies the window (to its taskbar button). */
  virtual status minimize() = 0;
  /** Raises the window and gives it the keyboard focus. */
  virtual status set_focus() = 0;
  [[nodiscard]] virtual result<bool> is_visible() const = 0;

  /** Top-left corner of the frame (decorations included). */
  [[nodiscard]] virtual result<physical_position> outer_position() const = 0;
  /** Size with decorations. */
  [[nodiscard]] virtual result<physical_size> outer_size() const = 0;
  /** Size of the web view area, without decorations. */
  [[nodiscard]] virtual result<physical_size> inner_size() const = 0;
  /** Moves the frame's top-left corner. */
  virtual status set_position(physical_position pos) = 0;
  /** Sets the inner size. */
  virtual status set_size(physical_size size) = 0;

  virtual status set_always_on_top(bool on) = 0;
  virtual status set_always_on_bottom(bool on) = 0;
  virtual status set_skip_taskbar(bool skip) = 0;

  /** The monitor that holds most of the window; none when it lies on no monitor. */
  [[nodiscard]] virtual result<std::optional<monitor>> current_monitor() const = 0;
  [[nodiscard]] virtual result<std::vector<monitor>> available_monitors() const = 0;

  /** Starts a window move driven by the pointer button that is held down. */
  virtual status start_dragging() = 0;
};

} // namespace korvan
