#include "events.hpp"

namespace korvan::shell {

void handle_window_event(app &application, window &w, window_event &event, instant now) {
  if (event.kind() == window_event_kind::close_requested) {
    event.prevent_close();
    (void)w.hide();
    return;
  }
  if (event.kind() != window_event_kind::focused || event.has_focus() || w.label() != "panel") return;

  PanelState *state = application.state<PanelState>();
  if (state != nullptr && state->widget_mode.load()) {
    // A widget only drops back below other windows: it stays shown, so its
    // page keeps running even though a widget hardly ever holds the focus.
    (void)w.set_always_on_bottom(true);
    return;
  }
  // The learn window docked beside the panel may take the focus; the
  // profiles window gets no such pass.
  if (window *learn = application.get_window("learn")) {
    auto visible = learn->is_visible();
    if (visible && visible.value()) return;
  }
  (void)w.hide();
  if (state != nullptr) state->hidden_at.record(now);
}

void handle_window_event(app &application, window &w, window_event &event) {
  handle_window_event(application, w, event, std::chrono::steady_clock::now());
}

} // namespace korvan::shell
