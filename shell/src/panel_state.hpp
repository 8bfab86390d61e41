#pragma once
// `PanelState`: the one piece of native state that the shell's handlers
// share, registered with the application's state store at start-up.
#include <korvan/geometry.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace korvan::shell {

using instant = std::chrono::steady_clock::time_point;

/** A tray click this soon after the panel hid itself on losing the focus is
 *  the click that took the focus away: it must not open the panel again. */
inline constexpr std::chrono::milliseconds refocus_guard{300};

/** The moment the panel last hid itself on losing the focus. Every access
 *  takes the lock for one read-and-clear or one write, never longer. */
class hide_mark {
public:
  void record(instant now) {
    std::lock_guard lock(m_mutex);
    m_at = now;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_at.reset();
  }
  /** True, and the mark cleared, when it is less than refocus_guard old at
   *  `now`; an older mark is left in place. */
  bool consume_recent(instant now) {
    std::lock_guard lock(m_mutex);
    if (m_at && now - *m_at < refocus_guard) {
      m_at.reset();
      return true;
    }
    return false;
  }
  [[nodiscard]] std::optional<instant> peek() const {
    std::lock_guard lock(m_mutex);
    return m_at;
  }

private:
  mutable std::mutex m_mutex;
  std::optional<instant> m_at;
};

/** Where the widget was left: the window manager forgets a hidden window's
 *  place, so a widget shown again is put back here. */
class place_mark {
public:
  void record(physical_position at) {
    std::lock_guard lock(m_mutex);
    m_at = at;
  }
  [[nodiscard]] std::optional<physical_position> peek() const {
    std::lock_guard lock(m_mutex);
    return m_at;
  }

private:
  mutable std::mutex m_mutex;
  std::optional<physical_position> m_at;
};

struct PanelState {
  hide_mark hidden_at;
  /** The widget's last place: set by set_widget_position and by its moves while pinned. */
  place_mark widget_place;
  /** True while the panel is pinned to the desktop as a widget. Plain atomic
   *  loads and stores; nothing is ordered against it. */
  std::atomic<bool> widget_mode{false};
};

} // namespace korvan::shell
